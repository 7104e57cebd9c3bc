#pragma once

#include "core/KQXSRecord.h"
#include "core/MessageSink.h"

#include <QDialog>
#include <vector>

class GridExport;
class QTableView;
class SaveFileDialog;
class KQXSTableModel;

// Draw results window: every loaded day with its 27 prizes, newest first.
// Shown modeless; closing frees its table and only hides the window. Its rows
// go to a spreadsheet with Ctrl+C and the grid's right-click menu.
class TfrmKQXS : public QDialog {
    Q_OBJECT
public:
    // Failures of copying and saving rows go to messages.
    explicit TfrmKQXS(MessageSink& messages, QWidget* parent = nullptr);

    // Rebuilds the window's own table from data (read only) and sets the
    // caption with the number of listed days. Throws on failure; the grid is
    // visible again afterwards either way.
    void LoadFromMemory(const std::vector<TKQXSRecord>& data);

    QTableView* DBGrid1() const { return m_grid; }
    GridExport* gridExport() const { return m_export; }
    // Where saving rows asks for a file name; nullptr: Qt's file dialog.
    void setSaveFileDialog(SaveFileDialog* dialog);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();
    void fitColumns();

    QTableView* m_grid = nullptr;
    KQXSTableModel* m_memTable = nullptr;
    GridExport* m_export = nullptr;
};
