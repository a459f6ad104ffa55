// The table of kept values against the two files that keep them: every row,
// whatever its type, comes back from its file, and a number just outside its
// row's range is not read.
#include "KeptSettings.h"
#include "SettingsFile.h"
#include "UserState.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A value for `row` at the low or the high end of its range.
KeptValue edgeValue(const KeptSetting &row, bool high)
{
    // end is the row's min or max. Number, Look and Place rows use it, and the other types ignore
    // it.
    const qint32 end = high ? row.max : row.min;
    switch (row.type) {
    case KeptType::Flag: return high;
    case KeptType::Number: return end;
    // The high text has leading and trailing spaces and slashes, so the files must keep it
    // exactly.
    case KeptType::Text: return high ? QStringLiteral(" a title / with //slashes ") : QStringLiteral("x");
    case KeptType::Family: return QStringLiteral("DejaVu Sans");
    case KeptType::Look: return FontLook{QString(), double(end), high, !high};
    case KeptType::LookAndFamily: return FontLook{QStringLiteral("Liberation Mono"), double(end), !high, high};
    // Each coordinate takes min in one pass and max in the other, swapped between x and y.
    case KeptType::Place: return high ? QPoint(row.max, row.min) : QPoint(row.min, row.max);
    }
    return {};
}

TEST(KeptTable, EveryValueComesBackFromItsFileAtBothEndsOfItsRange)
{
    for (const bool high : {false, true}) {
        SCOPED_TRACE(high ? "high ends" : "low ends");
        KeptValues values;
        for (const KeptSetting &row : keptSettings())
            values[row.name] = edgeValue(row, high);
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/', state = dir.filePath("state.ini");
        // Both writers get every value and report success with an empty optional. Reading both
        // files and merging them with add() must rebuild every row.
        ASSERT_FALSE(SaveINIFile(folder, values).has_value());
        ASSERT_FALSE(writeUserState(state, values).has_value());
        KeptValues read = ReadINIFile(folder);
        read.add(readUserState(state));
        for (const KeptSetting &row : keptSettings())
            EXPECT_EQ(read[row.name], values[row.name]) << row.key;
    }
}

TEST(KeptTable, ANumberJustOutsideItsRowsRangeIsNotRead)
{
    QTemporaryDir dir;
    const QString state = dir.filePath("state.ini");
    for (const KeptSetting &row : keptSettings()) {
        // Flag, text and family rows have no numeric range to step outside.
        if (row.type == KeptType::Flag || row.type == KeptType::Text || row.type == KeptType::Family)
            continue;
        // qint64 keeps min − 1 and max + 1 from overflowing when a range reaches the ends of
        // qint32.
        for (const qint64 outside : {qint64(row.min) - 1, qint64(row.max) + 1}) {
            SCOPED_TRACE(testing::Message() << row.key << " = " << outside);
            if (row.file == KeptFile::SkinIni) {
                // A skin.ini row is tested as a one-line text, the number followed by the key,
                // given to parseSettings.
                EXPECT_FALSE(parseSettings(QByteArray::number(outside) + row.key + "\r\n").has(row.name));
                continue;
            }
            QFile::remove(state);
            {
                QSettings ini(state, QSettings::IniFormat);
                const QString key = QString::fromLatin1(row.key);
                if (row.type == KeptType::Number) {
                    ini.setValue(key, outside);
                } else if (row.type == KeptType::Place) {
                    ini.setValue(key + QStringLiteral("/Left"), outside);
                    ini.setValue(key + QStringLiteral("/Top"), row.min); // the other one in range
                } else {
                    // Font rows get a valid name and flags, so only the out-of-range size can keep
                    // the row from being read.
                    ini.setValue(key + QStringLiteral("/FontName"), QStringLiteral("DejaVu Sans"));
                    ini.setValue(key + QStringLiteral("/FontSize"), outside);
                    ini.setValue(key + QStringLiteral("/Bold"), QStringLiteral("false"));
                    ini.setValue(key + QStringLiteral("/Italic"), QStringLiteral("false"));
                }
            }
            EXPECT_FALSE(readUserState(state).has(row.name));
        }
    }
}

} // namespace
