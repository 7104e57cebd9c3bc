#include "ui/viewers/TfrmKQXS.h"

#include "core/NumberText.h"
#include "ui/viewers/ColumnFit.h"
#include "ui/viewers/GridExport.h"
#include "ui/viewers/KQXSTableModel.h"
#include "ui/viewers/ViewerFont.h"
#include "ui/viewers/WindowFit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kClientWidth = 1203;
constexpr int kClientHeight = 659;
// Smallest size: a screen of 1366 × 768 at 125 % has room to spare.
constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 360;
constexpr int kRowHeight = 20;

// Draws a cell's text centred on the whole cell, clipped at its edges but never
// shortened with an ellipsis: a prize keeps all its digits even in a column a
// user has narrowed.
class CentredCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        item.text.clear();
        const QWidget* view = item.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);
        painter->save();
        painter->setClipRect(item.rect);
        painter->setFont(item.font);
        painter->setPen(item.palette.color(
            item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(item.rect, Qt::AlignCenter, text);
        painter->restore();
    }
};
} // namespace

TfrmKQXS::TfrmKQXS(MessageSink& messages, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Kết Quả Xổ Số"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFont(ViewerFont(12));
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    m_memTable = new KQXSTableModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // The grid fills the window below an 8-pixel band, and grows with it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, kClientHeight - 8 - 649);
    layout->addWidget(m_grid);
    m_grid->setFont(ViewerFont(12));
    m_grid->setModel(m_memTable);
    m_grid->setItemDelegate(new CentredCellDelegate(m_grid));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setWordWrap(false);
    m_grid->setTabKeyNavigation(false); // Tab leaves the grid
    // Fixed section sizes: the view never measures rows, so 7,530 days show at once.
    QHeaderView* rows = m_grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setVisible(false);
    QHeaderView* titles = m_grid->horizontalHeader();
    titles->setFont(ViewerFont(11));
    titles->setMinimumSectionSize(10);
    titles->setSectionResizeMode(QHeaderView::Fixed);
    titles->setDefaultAlignment(Qt::AlignCenter);
    titles->setHighlightSections(false);
    for (int c = 0; c < KQXSTableModel::kColumnCount; ++c)
        m_grid->setColumnWidth(c, KQXSTableModel::columnWidth(c));
    fitColumns();
    m_export = new GridExport(m_grid, messages, QStringLiteral("KQXS"), QStringLiteral("KQXS"));

    WindowFit::Place(*this, QSize(kClientWidth, kClientHeight));
}

// Every text a column can hold is known beforehand (a date, a weekday label,
// a prize of its tier's digits), so the columns are fitted once, to the widest
// of them in the fonts this machine gives the grid.
void TfrmKQXS::fitColumns() {
    const QHeaderView* titles = m_grid->horizontalHeader();
    for (int c = 0; c < KQXSTableModel::kColumnCount; ++c)
        ColumnFit::Widen(
            *m_grid, c,
            std::max(
                ColumnFit::TitleWidth(*titles, KQXSTableModel::columnTitle(c), titles->font()),
                ColumnFit::CellWidthAnyDigits(*m_grid, KQXSTableModel::columnTextPatterns(c))));
}

void TfrmKQXS::setSaveFileDialog(SaveFileDialog* dialog) {
    m_export->setSaveFileDialog(dialog);
}

void TfrmKQXS::LoadFromMemory(const std::vector<TKQXSRecord>& data) {
    m_grid->setVisible(false);
    const auto showGrid = qScopeGuard([this] { m_grid->setVisible(true); });
    m_memTable->load(data);
    if (m_memTable->rowCount() > 0)
        m_grid->setCurrentIndex(m_memTable->index(0, 0));
    m_grid->scrollToTop();
    setWindowTitle(QStringLiteral("Kết Quả Xổ Số - Tổng: %1 ngày")
                       .arg(FormatGrouped(m_memTable->rowCount(), QLocale())));
}

void TfrmKQXS::FormClose() {
    m_memTable->clear();
}

void TfrmKQXS::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void TfrmKQXS::reject() {
    FormClose();
    QDialog::reject();
}
