#pragma once

#include "KQXSRecord.h"

#include <QDialog>
#include <vector>

class QTableView;
class TKQXSTableModel;

// Draw results window: every loaded day with its 27 prizes, newest first.
// Shown modeless; closing frees its table and only hides the window.
class TfrmKQXS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKQXS(QWidget* parent = nullptr);

    // Rebuilds the window's own table from data (read only) and sets the
    // caption with the number of listed days. Throws on failure; the grid is
    // visible again afterwards either way.
    void LoadFromMemory(const std::vector<TKQXSRecord>& data);

    QTableView* DBGrid1() const { return m_grid; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();

    QTableView* m_grid = nullptr;
    TKQXSTableModel* m_memTable = nullptr;
};
