/*
 * Watches a grid and its viewport for the copy key and for menu requests, and turns them into a
 * clipboard copy or a saved file. Both ways out build a TableExport from the grid's model at that
 * moment, the copy from the selected rows and the save from the whole table. Exceptions from
 * building, copying or writing become messages, so the event filter and the menu actions need no
 * error handling of their own.
 */
#include "ui/viewers/GridExport.h"

#include "application/TableExport.h"
#include "core/KqxsError.h"
#include "ui/viewers/ClipboardText.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QModelIndex>
#include <QStandardPaths>
#include <QTableView>
#include <algorithm>

GridExport::GridExport(QTableView* grid, MessageSink& messages, QString fileName, QString sheetName)
    : QObject(grid), m_grid(grid), m_messages(messages), m_fileName(std::move(fileName)),
      m_sheetName(std::move(sheetName)) {
    // The view would copy its current cell on Ctrl+C; the filter takes the
    // key first. The menu opens over the rows only, not the titles, whose
    // clicks belong to the sort.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
}

void GridExport::setSaveFileDialog(SaveFileDialog* dialog) {
    // Null goes back to the built-in dialog, so m_dialog can be used without a test. A dialog
    // passed in is not owned and must outlive its use here.
    m_dialog = dialog ? dialog : &m_qtDialog;
}

void GridExport::setFolderMemory(std::function<QString()> recall,
                                 std::function<void(const QString&)> remember) {
    // Either function may be empty; save tests each one before calling it.
    m_recallFolder = std::move(recall);
    m_rememberFolder = std::move(remember);
}

QList<int> GridExport::selectedRows() const {
    QList<int> rows;
    // selectedRows lists a row only when all its columns are selected, so a few marked cells do
    // not count as a row.
    if (const QItemSelectionModel* selection = m_grid->selectionModel())
        for (const QModelIndex& index : selection->selectedRows())
            rows.append(index.row());
    // The selection model gives rows in the order of its ranges, not of the table; sorting makes
    // the copy read as the grid does.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void GridExport::copySelectedRows() {
    const QList<int> rows = selectedRows();
    if (!m_grid->model() || rows.isEmpty()) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu để copy!"));
        return;
    }
    try {
        // PutOnClipboard throws when the text was not taken, so that case reaches the message
        // below too.
        PutOnClipboard(TableExport::FromModel(*m_grid->model(), rows).toTsv());
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi copy vào clipboard: ") + ErrorMessage(e));
    }
}

void GridExport::saveAsCsv() {
    save(Format::Csv);
}

void GridExport::saveAsXlsx() {
    save(Format::Xlsx);
}

// Runs in a fixed order: check for rows, find a folder, ask for the name, then build and write the
// table. Nothing is exported before the user has confirmed a name.
void GridExport::save(Format format) {
    if (!m_grid->model() || m_grid->model()->rowCount() == 0) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu để lưu!"));
        return;
    }
    const bool csv = format == Format::Csv;
    const QString suffix = csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
    QString folder = m_recallFolder ? m_recallFolder() : QString();
    // The remembered folder may have been deleted or its drive removed since the last save, so it
    // is used only if it still exists; the documents folder comes next and the home folder last.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QString path = m_dialog->askSaveFileName(
        m_grid->window(),
        csv ? QStringLiteral("Lưu bảng ra file CSV") : QStringLiteral("Lưu bảng ra file Excel"),
        QDir(folder).filePath(m_fileName + u'.' + suffix),
        csv ? QStringLiteral("File CSV (*.csv)") : QStringLiteral("File Excel (*.xlsx)"));
    if (path.isEmpty())
        return; // cancelled
    // Only a name without any extension gets one: "bang" becomes "bang.csv", while "bang.txt"
    // stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + suffix;
    try {
        const TableExport table = TableExport::FromModel(*m_grid->model());
        // The grid's numbers carry the locale's decimal mark; where that is
        // "," the cells are separated by ";", as such a locale's spreadsheet
        // expects.
        const bool decimalComma = QLocale().decimalPoint() == QStringLiteral(",");
        TableExport::SaveFile(path, csv ? table.toCsv(decimalComma) : table.toXlsx(m_sheetName));
        // Reached only when SaveFile did not throw, so a failed save leaves the remembered folder
        // as it was and sends no saved signal.
        if (m_rememberFolder)
            m_rememberFolder(QFileInfo(path).absolutePath());
        emit saved(path, m_grid->model()->rowCount());
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi lưu file: ") + ErrorMessage(e));
    }
}

QMenu* GridExport::createContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* copy = menu->addAction(QStringLiteral("Copy các dòng đã chọn"), this,
                                    &GridExport::copySelectedRows);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut); // the grid's own Ctrl+C does the work
    copy->setShortcutVisibleInContextMenu(true);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Lưu cả bảng ra file CSV..."), this, &GridExport::saveAsCsv);
    menu->addAction(QStringLiteral("Lưu cả bảng ra file Excel (.xlsx)..."), this,
                    &GridExport::saveAsXlsx);
    if (!m_menuActions.isEmpty()) {
        menu->addSeparator();
        // The menu shows these actions without owning them, so they survive its deletion and
        // appear again in the next menu.
        menu->addActions(m_menuActions);
    }
    return menu;
}

void GridExport::addMenuAction(QAction* action) {
    // The list holds plain pointers; an action added here must live as long as menus are made from
    // it.
    m_menuActions.append(action);
}

void GridExport::popUpMenu(const QPoint& globalPos) {
    QMenu* menu = createContextMenu(m_grid);
    // popup returns at once, so the menu has to delete itself on closing; otherwise each opening
    // would leave one more child on the grid.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

QPoint GridExport::currentRowCorner() const {
    // Under the current cell's start, where the eye already is; on an empty
    // grid at the top of the rows.
    const QModelIndex current = m_grid->currentIndex();
    const QRect cell = current.isValid() ? m_grid->visualRect(current) : QRect();
    const QRect rows = m_grid->viewport()->rect();
    // A current cell scrolled out of view does not intersect the viewport, and the menu then opens
    // at the top left of the rows instead of off the grid.
    const QPoint at = cell.isValid() && rows.intersects(cell) ? cell.bottomLeft() : rows.topLeft();
    return m_grid->viewport()->mapToGlobal(at);
}

bool GridExport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // matches accepts whatever keys the platform binds to copying, not just Ctrl+C.
        if (key->matches(QKeySequence::Copy)) {
            copySelectedRows();
            return true;
        }
        // The menu key and Shift+F10 open the menu at the current row.
        if (key->key() == Qt::Key_Menu ||
            (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
            popUpMenu(currentRowCorner());
            // Returning true ends the key press here, so the grid does not act on it as well.
            return true;
        }
    }
    if (event->type() == QEvent::ContextMenu) {
        const auto* asked = static_cast<QContextMenuEvent*>(event);
        // A mouse asks over the rows; the keyboard asks the grid itself.
        if (watched == m_grid->viewport() && asked->reason() != QContextMenuEvent::Keyboard) {
            popUpMenu(asked->globalPos());
            return true;
        }
        if (watched == m_grid || watched == m_grid->viewport()) {
            // A keyboard request has no useful mouse position, so the menu is placed by the
            // current row.
            popUpMenu(currentRowCorner());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
