#pragma once

// How the playlist view shows an entry whose file could not be played: its
// text dimmed halfway to the background, in whatever colours the user chose
// (selected rows as well). The reason itself comes from the model, as the
// row's tooltip and accessible description. UI thread only.

#include <QStyledItemDelegate>

class FailedEntryLook : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The colour halfway between `text` and `background`.
    static QColor dimmed(const QColor &text, const QColor &background);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
