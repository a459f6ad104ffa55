#pragma once

// "Jump to a song": a find field laid over the playlist view with the
// entries that hold the typed words below it. Each keystroke narrows the
// list (see PlaylistSearch); Up and Down move in it, Enter chooses, Escape
// or leaving the field closes it. The rows are read from the playlist
// model as they are shown, never copied. UI thread only.

#include <QFrame>
#include <QPointer>

class PlaylistModel;
class QLabel;
class QLineEdit;
class QListView;
class SearchResults;

class JumpToSong : public QFrame
{
    Q_OBJECT
public:
    // Lies over `parent`'s area `place` (the playlist view's rectangle).
    JumpToSong(const PlaylistModel &model, QWidget *parent);
    ~JumpToSong() override;

    // Shows the field, empty, over `place` and gives it the focus.
    void open(const QRect &place);

    QLineEdit *field() const { return m_field; }
    // The entries shown now, as positions (1-based).
    QList<int> shownEntries() const;

Q_SIGNALS:
    // The user chose entry `k` (Enter, or a double click on it).
    void chosen(int k);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void search();
    void choose(int row);

    QLineEdit *m_field = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_count = nullptr;
    SearchResults *m_results = nullptr;
    QPointer<QWidget> m_focusBefore; // gets the focus back on Escape
};
