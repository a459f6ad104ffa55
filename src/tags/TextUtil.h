#pragma once

#include <QChar>
#include <QString>

// The folder separator of this platform: "/" here, "\" on Windows.
#ifdef _WIN32
inline constexpr QChar kFolderSeparator = u'\\';
#else
inline constexpr QChar kFolderSeparator = u'/';
#endif

// Removes the space character (and only it) at both ends: tabs and NULs stay.
inline QString trimSpaces(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == u' ')
        ++b;
    while (e > b && s.at(e - 1) == u' ')
        --e;
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}
