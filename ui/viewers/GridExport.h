#pragma once

#include "core/MessageSink.h"
#include "ui/viewers/SaveFileDialog.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QTableView;

// Takes a grid's rows to a spreadsheet: Ctrl+C copies the selected rows with
// the column titles as tab-separated text, and a right-click menu (or the menu
// key, or Shift+F10, at the current row) offers that copy, with its shortcut
// beside it, and saving the whole table as CSV or as an Excel workbook. The rows go
// through TableExport; failures go to the window's MessageSink.
class GridExport : public QObject {
    Q_OBJECT
public:
    // fileName: the suggested file name without its extension; sheetName: the
    // workbook's one sheet.
    GridExport(QTableView* grid, MessageSink& messages, QString fileName, QString sheetName);

    // Where the save asks for a file name; nullptr: Qt's file dialog.
    void setSaveFileDialog(SaveFileDialog* dialog);
    // The folder the save dialog opens in, kept by the window: `recall` gives
    // the folder last saved in (empty: the documents folder), `remember`
    // keeps the folder of each file saved.
    void setFolderMemory(std::function<QString()> recall,
                         std::function<void(const QString&)> remember);

    void copySelectedRows();
    void saveAsCsv();
    void saveAsXlsx();

    // An action of the window's own, shown after the export items in the
    // right-click menu (which would otherwise hide the grid's actions).
    void addMenuAction(QAction* action);

    // The right-click menu, made afresh; the caller owns it.
    QMenu* createContextMenu(QWidget* parent);
    // The model rows of the selection, top to bottom.
    QList<int> selectedRows() const;

signals:
    // The whole table went to `path`: `rows` rows below the titles.
    void saved(const QString& path, int rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Format { Csv, Xlsx };
    void save(Format format);
    void popUpMenu(const QPoint& globalPos);
    // Where the keyboard's menu opens: at the current row.
    QPoint currentRowCorner() const;

    QTableView* m_grid;
    MessageSink& m_messages;
    QString m_fileName;
    QString m_sheetName;
    QtSaveFileDialog m_qtDialog;
    SaveFileDialog* m_dialog = &m_qtDialog;
    QList<QAction*> m_menuActions;
    std::function<QString()> m_recallFolder;
    std::function<void(const QString&)> m_rememberFolder;
};
