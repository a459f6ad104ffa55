#include "PlaylistColumns.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

namespace {
enum { NumberColumn = 0, TitleColumn = 1 };

// The widest digit of `f`, repeated: as wide as any number of that many digits.
QString widestNumber(const QFontMetrics &m, int digits)
{
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (m.horizontalAdvance(QChar(d)) > m.horizontalAdvance(widest))
            widest = QChar(d);
    return QString(digits, widest);
}
} // namespace

PlaylistColumns::PlaylistColumns(QTreeView *view, QAbstractItemModel *model)
    : QObject(view),
      m_view(view),
      m_model(model)
{
    QHeaderView *header = view->header();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(NumberColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(TitleColumn, QHeaderView::Interactive);
    fitNumber();
    const int inside = view->width() - 2 * view->frameWidth();
    view->setColumnWidth(TitleColumn, qMax(header->minimumSectionSize(), (inside - numberWidth()) / 2));

    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &PlaylistColumns::fitNumber);
    connect(model, &QAbstractItemModel::modelReset, this, &PlaylistColumns::fitNumber);
    // A font change reaches the view; its header follows it.
    view->installEventFilter(this);
}

int PlaylistColumns::numberWidth() const
{
    const int rows = m_model->rowCount();
    const int digits = int(QString::number(qMax(rows, 1)).size());
    // Measured as the view's delegate measures a cell: the style's item size
    // with its text margins.
    QStyleOptionViewItem cell;
    cell.initFrom(m_view);
    cell.font = m_view->font();
    cell.font.setBold(true);
    cell.fontMetrics = QFontMetrics(cell.font);
    cell.features = QStyleOptionViewItem::HasDisplay;
    cell.text = widestNumber(cell.fontMetrics, digits);
    const int cellWidth = m_view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), m_view).width();
    return qMax(cellWidth, m_view->header()->sectionSizeHint(NumberColumn));
}

int PlaylistColumns::titleWidth() const { return m_view->columnWidth(TitleColumn); }

void PlaylistColumns::setTitleWidth(int pixels)
{
    // Never so wide that Artist, which fills the rest, would run past the
    // view: the header keeps a stretched last section at its default size at
    // least, and a vertical scroll bar may take its share.
    const QHeaderView *header = m_view->header();
    const int minimum = header->minimumSectionSize();
    const int inside = m_view->width() - 2 * m_view->frameWidth()
        - m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    const int widest = qMax(minimum, inside - numberWidth() - qMax(minimum, header->defaultSectionSize()));
    m_view->setColumnWidth(TitleColumn, qBound(minimum, pixels, widest));
}

void PlaylistColumns::fitNumber()
{
    // Rows come and go one by one in bulk; only a new digit can change the width.
    const int digits = int(QString::number(qMax(m_model->rowCount(), 1)).size());
    if (digits == m_digits && m_view->font() == m_measuredFont)
        return;
    m_digits = digits;
    m_measuredFont = m_view->font();
    const int width = numberWidth();
    if (m_view->columnWidth(NumberColumn) != width)
        m_view->setColumnWidth(NumberColumn, width);
}

bool PlaylistColumns::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_view && e->type() == QEvent::FontChange)
        fitNumber();
    return QObject::eventFilter(watched, e);
}
