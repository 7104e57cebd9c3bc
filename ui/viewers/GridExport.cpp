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
#include <QMenu>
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
    m_dialog = dialog ? dialog : &m_qtDialog;
}

QList<int> GridExport::selectedRows() const {
    QList<int> rows;
    if (const QItemSelectionModel* selection = m_grid->selectionModel())
        for (const QModelIndex& index : selection->selectedRows())
            rows.append(index.row());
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

void GridExport::save(Format format) {
    if (!m_grid->model() || m_grid->model()->rowCount() == 0) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu để lưu!"));
        return;
    }
    const bool csv = format == Format::Csv;
    const QString suffix = csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QString path = m_dialog->askSaveFileName(
        m_grid->window(),
        csv ? QStringLiteral("Lưu bảng ra file CSV") : QStringLiteral("Lưu bảng ra file Excel"),
        QDir(folder).filePath(m_fileName + u'.' + suffix),
        csv ? QStringLiteral("File CSV (*.csv)") : QStringLiteral("File Excel (*.xlsx)"));
    if (path.isEmpty())
        return; // cancelled
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + suffix;
    try {
        const TableExport table = TableExport::FromModel(*m_grid->model());
        TableExport::SaveFile(path, csv ? table.toCsv() : table.toXlsx(m_sheetName));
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
        menu->addActions(m_menuActions);
    }
    return menu;
}

void GridExport::addMenuAction(QAction* action) {
    m_menuActions.append(action);
}

bool GridExport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copySelectedRows();
        return true;
    }
    if (watched == m_grid->viewport() && event->type() == QEvent::ContextMenu) {
        const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
        QMenu* menu = createContextMenu(m_grid);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
