#pragma once

// The font of the window's captions and lines: the family MS Sans Serif as
// the layout asks for it, at `points`. Where it is missing, a family of
// similar width stands in, so the captions stay inside their labels. Header only, so that
// the start-up floor in bench/ can draw in it without linking the window.

#include <QFont>
#include <QStringList>

inline QFont captionFont(double points, bool bold)
{
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                    QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans")});
        return true;
    }();
    Q_UNUSED(substituted);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}
