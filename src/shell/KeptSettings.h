#pragma once

// Every value the player keeps between runs, declared once, in one table:
// the file it is kept in (a line of "skin.ini" or a key of "state.ini"), its
// type and range, its start value, how the window reads and sets it, and its
// control in the Options dialog when it has one. The readers and writers of
// both files, the Options dialog and the window's start, restore and keep
// code walk this table; a new option is its name below, its row in the
// table (KeptSettings.cpp) and the control that holds it. UI thread only.

#include <QPoint>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <ranges>
#include <span>
#include <variant>

class frmMain;

// The names of the kept values.
enum class Kept {
    // "skin.ini"
    PlaylistFontColor,
    PlaylistFamily,
    PlaylistBackColor,
    OtherBackColor,
    ConfirmDelete,
    SavePlaylist,
    SaveSettings,
    ScrollTitle,
    Balance,
    PlayerTitle,
    // "state.ini"
    Volume,
    PlaylistFont,
    PlaylistChosenColor,
    DisplayFont,
    DisplayColor,
    DisplayChosenColor,
    TitleWidth,
    WindowPlace,
    OpenFolder,
    PreferId3v2,
    MoreFormats,
    CurrentEntry,
    Repeat,
    ShufflePlay,
    SkinFolder,
    Skin,
    Count // not a value: how many there are
};

// A font as "state.ini" keeps it.
struct FontLook
{
    QString family; // empty: the family is kept elsewhere ("skin.ini")
    double pointSize = 0;
    bool bold = false;
    bool italic = false;

    bool operator==(const FontLook &) const = default;
};

// One kept value; std::monostate where there is none (not read, nothing to keep).
using KeptValue = std::variant<std::monostate, bool, qint32, QString, FontLook, QPoint>;

// A value for each name, or none.
class KeptValues
{
public:
    KeptValue &operator[](Kept name) { return m_values[std::size_t(name)]; }
    const KeptValue &operator[](Kept name) const { return m_values[std::size_t(name)]; }
    bool has(Kept name) const { return !std::holds_alternative<std::monostate>((*this)[name]); }
    // The value when it is a T; nothing otherwise.
    template <class T> std::optional<T> get(Kept name) const
    {
        if (const T *v = std::get_if<T>(&(*this)[name]))
            return *v;
        return std::nullopt;
    }
    // Takes every value `more` holds.
    void add(const KeptValues &more);

    bool operator==(const KeptValues &) const = default;

private:
    std::array<KeptValue, std::size_t(Kept::Count)> m_values;
};

enum class KeptFile { SkinIni, StateIni };

enum class KeptType {
    Flag, // bool
    Number, // qint32 from min to max
    Text, // QString; on one line in "skin.ini", never empty in "state.ini"
    Family, // QString: a font family, never empty ("skin.ini" only)
    Look, // FontLook without its family, sizes from min to max points ("state.ini" only)
    LookAndFamily, // FontLook with its family, likewise
    Place, // QPoint, each coordinate from min to max ("state.ini" only)
};

// How the window reads a value now (none: nothing to keep) and sets it. A
// setter is called only by frmMain::applyKept, with a value of the row's type.
struct KeptBinding
{
    KeptValue (*get)(const frmMain &) = nullptr;
    void (*set)(frmMain &, const KeptValue &) = nullptr;
};

struct KeptSetting
{
    Kept name;
    KeptFile file;
    // In "skin.ini" the key text after the value (" //Confirm Delete"); in
    // "state.ini" the key ("Sound/Volume"), or the group that holds a font's
    // or a place's keys ("Playlist").
    const char *key;
    KeptType type;
    qint32 min = 0, max = 0;
    // What a new player holds; none: whatever the control starts with.
    KeptValue start;
    KeptBinding window;
    // The Options dialog's control: a check box for a Flag, a line edit with
    // this caption as its label for a Text, a list of `choices` for a Number;
    // none when `caption` is null.
    const char *caption = nullptr;
    const char *accessibleName = nullptr;
    // For a Number with a caption: the Options dialog's choices, one for
    // each value from min on (a drop-down list); null-terminated.
    const char *const *choices = nullptr;
};

// The table, "skin.ini"'s rows first in the order of its lines.
std::span<const KeptSetting> keptSettings();
const KeptSetting &keptSetting(Kept name);

// The rows kept in `file`, in the table's order.
inline auto keptIn(KeptFile file)
{
    return keptSettings() | std::views::filter([file](const KeptSetting &row) { return row.file == file; });
}

// Every row's start value, or those of the rows with an Options control.
KeptValues keptStartValues();
KeptValues optionStartValues();

// `value` holds what a value of `type` holds.
bool fitsType(const KeptValue &value, KeptType type);
