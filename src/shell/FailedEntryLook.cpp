/*
 * Dims the text of playlist rows the model marks as failed, averaging each text colour with its
 * background.
 */
#include "FailedEntryLook.h"

#include "PlaylistModel.h"

QColor FailedEntryLook::dimmed(const QColor &text, const QColor &background)
{
    // Integer average per channel: black text on white gives (127, 127, 127), always opaque.
    return QColor((text.red() + background.red()) / 2, (text.green() + background.green()) / 2,
                  (text.blue() + background.blue()) / 2);
}

void FailedEntryLook::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(PlaylistModel::FailureRole).isValid())
        return;
    QPalette &p = option->palette;
    // Normal and selected pairs in all three colour groups, so selected rows and inactive windows
    // dim too.
    for (const auto &[text, background] :
         {std::pair{QPalette::Text, QPalette::Base}, std::pair{QPalette::HighlightedText, QPalette::Highlight}}) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, text, dimmed(p.color(group, text), p.color(group, background)));
    }
}
