/*
 * A find panel laid over the playlist view. Text typed in the field goes to search, which asks
 * SearchResults, a wrapper around PlaylistSearch, for the matching 1-based entry positions. It
 * then updates the list and the count label. The event filter lets the field's keys move through
 * the list and close the panel. choose hides the panel and emits chosen. Changes to the playlist
 * model make the cached search forget what it knew. open must be called to show the panel.
 */
#include "JumpToSong.h"

#include "PlaylistModel.h"
#include "PlaylistSearch.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

// The found entries as "number. title - artist" rows, read from the model
// when shown.
class SearchResults : public QAbstractListModel
{
public:
    explicit SearchResults(const PlaylistModel &model) : m_model(model), m_search(model) { }

    // A flat list: any valid parent has no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
            return {};
        const int k = m_rows[index.row()];
        // k is the entry's 1-based position, so a row reads like "3. Title - Artist", taken from
        // the model each time it is drawn.
        return QStringLiteral("%1. %2 - %3").arg(k).arg(m_model.title(k), m_model.artist(k));
    }
    void find(const QString &query)
    {
        // The reset around the swap makes the view drop indexes into the old rows.
        beginResetModel();
        m_rows = m_search.find(query);
        endResetModel();
    }
    // The list changed under the search: the next find reads every row.
    void forget() { m_search.reset(); }
    // A row outside the list gives 0, which is never an entry, so choose ignores it; this covers
    // row -1 when nothing is current.
    int entryAt(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row] : 0; }
    const QList<int> &rows() const { return m_rows; }

private:
    const PlaylistModel &m_model;
    PlaylistSearch m_search;
    QList<int> m_rows;
};

JumpToSong::JumpToSong(const PlaylistModel &model, QWidget *parent)
    : QFrame(parent),
      m_results(new SearchResults(model))
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setAccessibleName(QStringLiteral("Jump to a song"));
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Title, artist or file name"));
    m_field->setAccessibleName(QStringLiteral("Find a song"));
    m_field->setClearButtonEnabled(true);
    m_count = new QLabel(this);
    m_list = new QListView(this);
    m_list->setModel(m_results);
    m_list->setUniformItemSizes(true); // constant-time layout for 32,767 rows
    m_list->setFocusPolicy(Qt::NoFocus); // the keys stay in the field
    m_list->setAccessibleName(QStringLiteral("Songs found"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_field);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_count);

    // textEdited fires only for the user's edits, so the clear() in open does not start a second
    // search.
    connect(m_field, &QLineEdit::textEdited, this, &JumpToSong::search);
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex &i) { choose(i.row()); });
    m_field->installEventFilter(this);
    // The list changed: what was found may be gone or moved.
    const auto searchAgain = [this] {
        m_results->forget();
        if (isVisible())
            search();
    };
    connect(&model, &PlaylistModel::modelReset, this, searchAgain);
    connect(&model, &PlaylistModel::layoutChanged, this, searchAgain);
    connect(&model, &PlaylistModel::rowsInserted, this, searchAgain);
    connect(&model, &PlaylistModel::rowsRemoved, this, searchAgain);
    // The positions shown stay valid; only the cached search is dropped, and the next search
    // rereads the changed texts.
    connect(&model, &PlaylistModel::dataChanged, this, [this] { m_results->forget(); });
    hide();
}

JumpToSong::~JumpToSong() { delete m_results; }

void JumpToSong::open(const QRect &place)
{
    // Reopening while the panel is already shown keeps the widget that had focus first.
    if (!isVisible())
        m_focusBefore = QApplication::focusWidget();
    setGeometry(place);
    m_field->clear();
    m_results->forget();
    search();
    show();
    raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
}

QList<int> JumpToSong::shownEntries() const { return m_results->rows(); }

void JumpToSong::search()
{
    m_results->find(m_field->text());
    const int n = m_results->rowCount();
    m_count->setText(n == 1 ? QStringLiteral("1 song") : QStringLiteral("%1 songs").arg(n));
    // The first match is made current so Enter chooses it at once.
    if (n > 0)
        m_list->setCurrentIndex(m_results->index(0));
}

void JumpToSong::choose(int row)
{
    const int k = m_results->entryAt(row);
    if (k <= 0)
        return;
    // The panel is hidden before the signal so a receiver can move focus freely.
    hide();
    emit chosen(k);
}

bool JumpToSong::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_field && e->type() == QEvent::FocusOut && isVisible()
        && static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason) {
        hide();
        return false;
    }
    if (watched != m_field || e->type() != QEvent::KeyPress)
        return false;
    const auto *k = static_cast<QKeyEvent *>(e);
    const int current = m_list->currentIndex().row();
    // last is -1 when nothing matched, and moveTo then does nothing.
    const int last = m_results->rowCount() - 1;
    auto moveTo = [this, last](int row) {
        if (last >= 0)
            m_list->setCurrentIndex(m_results->index(std::clamp(row, 0, last)));
    };
    // The number of rows visible: a 200-pixel viewport with 20-pixel rows gives 10. Both max(1)
    // guards cover a zero height and an empty list.
    const int page = std::max(1, m_list->viewport()->height() / std::max(1, m_list->sizeHintForRow(0)));
    switch (k->key()) {
    case Qt::Key_Escape:
        hide();
        if (m_focusBefore)
            m_focusBefore->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: choose(current); return true;
    case Qt::Key_Down: moveTo(current + 1); return true;
    case Qt::Key_Up: moveTo(current - 1); return true;
    case Qt::Key_PageDown: moveTo(current + page); return true;
    case Qt::Key_PageUp: moveTo(current - page); return true;
    // Every other key reaches the field, to be typed.
    default: return false;
    }
}
