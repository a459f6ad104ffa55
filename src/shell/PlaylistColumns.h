#pragma once

// Keeps the playlist view's three columns showing what they hold:
//  - "Number" is exactly as wide as the wider of its header and its widest
//    number, measured in bold (the current row's cells are bold); it follows
//    the number of rows and the view's font.
//  - "SongTitle" starts at half of what Number leaves and then keeps the
//    width the user drags it to.
//  - "Artist" fills the rest of the view, so no empty band is left.
// UI thread only.

#include <QFont>
#include <QObject>

class QAbstractItemModel;
class QTreeView;

class PlaylistColumns : public QObject
{
    Q_OBJECT
public:
    PlaylistColumns(QTreeView *view, QAbstractItemModel *model);

    // The width the Number column needs now, in pixels.
    int numberWidth() const;
    int titleWidth() const;
    // A width kept from an earlier run, clamped so that Title keeps the
    // header's minimum section size and Artist still fits in the view.
    void setTitleWidth(int pixels);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void fitNumber();

    QTreeView *m_view;
    QAbstractItemModel *m_model;
    int m_digits = 0; // of the row count the width was fitted to
    QFont m_measuredFont; // the font it was fitted in
};
