// The table of kept values, and how the window reads and sets each of them.
#include "KeptSettings.h"

#include "Player.h"
#include "PlaylistColumns.h"
#include "PlaylistModel.h"
#include "UserState.h"
#include "VbColor.h"
#include "WindowSystem.h"
#include "frmMain.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QSlider>
#include <QTreeView>

#include <limits>
#include <type_traits>

void KeptValues::add(const KeptValues &more)
{
    for (std::size_t i = 0; i < m_values.size(); ++i)
        if (!std::holds_alternative<std::monostate>(more.m_values[i]))
            m_values[i] = more.m_values[i];
}

bool fitsType(const KeptValue &value, KeptType type)
{
    switch (type) {
    case KeptType::Flag: return std::holds_alternative<bool>(value);
    case KeptType::Number: return std::holds_alternative<qint32>(value);
    case KeptType::Text:
    case KeptType::Family: return std::holds_alternative<QString>(value);
    case KeptType::Look:
    case KeptType::LookAndFamily: return std::holds_alternative<FontLook>(value);
    case KeptType::Place: return std::holds_alternative<QPoint>(value);
    }
    return false;
}

namespace {

// A family the system can show, itself or through a substitute; any other
// name would only be shown in some default family while keeping its name.
bool fontExists(const QString &family)
{
    return QFontDatabase::hasFamily(family) || !QFont::substitutes(family).isEmpty();
}

QList<QRect> availableScreens()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

template <class> struct SetterTakes;
template <class Owner, class Arg> struct SetterTakes<void (Owner::*)(Arg)>
{
    using type = std::remove_cvref_t<Arg>;
};

// Through a getter and a setter of the window's.
template <auto getter, auto setter> constexpr KeptBinding through()
{
    using Value = typename SetterTakes<decltype(setter)>::type;
    return {[](const frmMain &w) { return KeptValue(Value((w.*getter)())); },
            [](frmMain &w, const KeptValue &v) { (w.*setter)(std::get<Value>(v)); }};
}

// A member of the window's that holds the value as it is kept.
template <auto member> constexpr KeptBinding held()
{
    using Value = std::remove_cvref_t<decltype(std::declval<frmMain &>().*member)>;
    return {[](const frmMain &w) { return KeptValue(w.*member); },
            [](frmMain &w, const KeptValue &v) { w.*member = std::get<Value>(v); }};
}

// A slider's position; `slider` is one of frmMain::Controls.
template <auto slider> constexpr KeptBinding position()
{
    return {[](const frmMain &w) { return KeptValue(qint32((w.controls().*slider)->value())); },
            [](frmMain &w, const KeptValue &v) { (w.controls().*slider)->setValue(std::get<qint32>(v)); }};
}

} // namespace

// The window's side of the rows that need more than a getter and a setter.
// A friend of the window.
struct KeptAccess
{
    static std::span<const KeptSetting> table();

    // The playlist's font: the family from "skin.ini", the size and style
    // from "state.ini", both put ahead for one change (frmMain::showListFontAhead).
    static QFont &listFontAhead(frmMain &w)
    {
        if (!w.m_listFontAhead)
            w.m_listFontAhead = w.controls().lstPlayList1->font();
        return *w.m_listFontAhead;
    }
    static KeptValue playlistFamily(const frmMain &w) { return w.controls().lstPlayList1->font().family(); }
    static void setPlaylistFamily(frmMain &w, const KeptValue &v)
    {
        const QString &family = std::get<QString>(v);
        if (fontExists(family))
            listFontAhead(w).setFamily(family);
    }
    static KeptValue playlistFont(const frmMain &w)
    {
        const QFont f = w.controls().lstPlayList1->font();
        if (f.pointSizeF() <= 0)
            return {};
        return FontLook{QString(), f.pointSizeF(), f.bold(), f.italic()};
    }
    static void setPlaylistFont(frmMain &w, const KeptValue &v)
    {
        const FontLook &look = std::get<FontLook>(v);
        QFont &f = listFontAhead(w);
        f.setPointSizeF(look.pointSize);
        f.setBold(look.bold);
        f.setItalic(look.italic);
    }

    // The two information lines share one font.
    static KeptValue displayFont(const frmMain &w)
    {
        const QFont f = w.controls().Label1->font();
        if (f.pointSizeF() <= 0)
            return {};
        return FontLook{f.family(), f.pointSizeF(), f.bold(), f.italic()};
    }
    static void setDisplayFont(frmMain &w, const KeptValue &v)
    {
        const FontLook &look = std::get<FontLook>(v);
        const bool known = fontExists(look.family); // asks the font database: once
        for (QLabel *label : {static_cast<QLabel *>(w.controls().Label1), static_cast<QLabel *>(w.controls().Label2)}) {
            QFont f = label->font();
            if (known)
                f.setFamily(look.family);
            f.setPointSizeF(look.pointSize);
            f.setBold(look.bold);
            f.setItalic(look.italic);
            label->setFont(f);
        }
    }

    static KeptValue titleWidth(const frmMain &w) { return qint32(w.m_columns->titleWidth()); }
    // Fitted to the other columns, which are measured in the playlist's font:
    // the font kept with it goes first.
    static void setTitleWidth(frmMain &w, const KeptValue &v)
    {
        w.showListFontAhead();
        w.m_columns->setTitleWidth(std::get<qint32>(v));
    }

    // Applied by whoever shows the window, from keptPosition(). Where the
    // window system places windows itself, a program can neither read nor set
    // its place: the one kept from a session that could stays as it was.
    static KeptValue windowPlace(const frmMain &w)
    {
        if (windowSystemPlacesWindows())
            return w.m_placeAsRead ? KeptValue(*w.m_placeAsRead) : KeptValue();
        return w.pos();
    }
    static void setWindowPlace(frmMain &w, const KeptValue &v)
    {
        w.m_placeAsRead = std::get<QPoint>(v);
        if (!windowSystemPlacesWindows())
            w.m_keptPosition = keepOnScreen(QRect(std::get<QPoint>(v), w.size()), availableScreens());
    }

    // Empty: the Open dialog's own choice, which is not kept.
    static KeptValue openFolder(const frmMain &w)
    {
        return w.m_openFolder.isEmpty() ? KeptValue() : KeptValue(w.m_openFolder);
    }
    static void setOpenFolder(frmMain &w, const KeptValue &v) { w.m_openFolder = std::get<QString>(v); }

    // The rows already listed show the new choice at once.
    static void setPreferId3v2(frmMain &w, const KeptValue &v)
    {
        const bool on = std::get<bool>(v);
        if (on == w.preferId3v2())
            return;
        w.setPreferId3v2(on);
        w.m_playlist->rereadMp3Texts();
    }

    // Kept while it names an entry; made current once the kept playlist is loaded.
    static KeptValue currentEntry(const frmMain &w)
    {
        const int current = w.iCurrentSong();
        if (current < 1 || current > w.m_playlist->rowCount())
            return {};
        return qint32(current);
    }
    static void setCurrentEntry(frmMain &w, const KeptValue &v) { w.m_keptEntry = std::get<qint32>(v); }

    // The play modes are the player's; stop-after-this-track is for one track and not kept.
    static KeptValue repeat(const frmMain &w) { return qint32(w.m_player->repeat()); }
    static void setRepeat(frmMain &w, const KeptValue &v) { w.m_player->setRepeat(RepeatMode(std::get<qint32>(v))); }
    static KeptValue shufflePlay(const frmMain &w) { return w.m_player->shuffle(); }
    static void setShufflePlay(frmMain &w, const KeptValue &v) { w.m_player->setShuffle(std::get<bool>(v)); }

    // Empty: the installation folder, which is not kept here.
    static KeptValue skinFolder(const frmMain &w)
    {
        return w.skinFolder().isEmpty() ? KeptValue() : KeptValue(w.skinFolder());
    }
    static void setSkinFolder(frmMain &w, const KeptValue &v)
    {
        w.m_skinAhead |= std::get<QString>(v) != w.m_skinFolder;
        w.m_skinFolder = std::get<QString>(v);
    }
    static KeptValue skinSource(const frmMain &w) { return qint32(w.skinSource()); }
    static void setSkinSource(frmMain &w, const KeptValue &v)
    {
        const auto source = SkinSource(std::get<qint32>(v));
        w.m_skinAhead |= source != w.m_skinSource;
        w.m_skinSource = source;
    }
};

namespace {
// SkinSource's values in order.
constexpr const char *kSkinChoices[] = {"Built-in", "Built-in with lit buttons", "From a folder...", nullptr};
} // namespace

std::span<const KeptSetting> KeptAccess::table()
{
    using enum KeptFile;
    using enum KeptType;
    using W = frmMain;
    // Colours are any 32-bit number (VbColor.h); font sizes outside 1 to 200
    // points are no font a user chose.
    constexpr qint32 cMin = std::numeric_limits<qint32>::min(), cMax = std::numeric_limits<qint32>::max();
    static const KeptSetting rows[] = {
        // "skin.ini": one line each, in this order.
        {Kept::PlaylistFontColor, SkinIni, " //Playlist Font Color", Number, cMin, cMax, qint32(vbcolor::kWindowText),
         held<&W::m_playlistForeColor>()},
        {Kept::PlaylistFamily,
         SkinIni,
         " //Playlist Font Name",
         Family,
         0,
         0,
         {},
         {&playlistFamily, &setPlaylistFamily}},
        {Kept::PlaylistBackColor, SkinIni, " //Playlist Background Color", Number, cMin, cMax,
         qint32(vbcolor::kWindowBackground), held<&W::m_playlistBackColor>()},
        {Kept::OtherBackColor, SkinIni, " //All Other Background Color", Number, cMin, cMax, qint32(0),
         held<&W::m_formBackColor>()},
        {Kept::ConfirmDelete, SkinIni, " //Confirm Delete", Flag, 0, 0, false,
         through<&W::bConfirmDelete, &W::setBConfirmDelete>(), "&Confirm delete", "Confirm delete"},
        {Kept::SavePlaylist, SkinIni, " //Save Playlist", Flag, 0, 0, false, held<&W::bSavePlaylist>(),
         "Save &playlist at exit", "Save playlist at exit"},
        {Kept::SaveSettings, SkinIni, " //Save Settings", Flag, 0, 0, false, held<&W::bSaveSettings>(),
         "Save &settings at exit", "Save settings at exit"},
        {Kept::ScrollTitle, SkinIni, " //Scroll Title", Flag, 0, 0, false,
         through<&W::bScrollTitle, &W::setBScrollTitle>(), "Scroll &title", "Scroll title"},
        // The balance slider, under the key the file has always had.
        {Kept::Balance, SkinIni, " //Volume", Number, -3000, 3000, qint32(0), position<&W::Controls::Slider1>()},
        {Kept::PlayerTitle, SkinIni, " //Player Title", Text, 0, 0, QString(), held<&W::sPlayerName>(),
         "Player t&itle:", "Player title"},

        // "state.ini"
        {Kept::Volume, StateIni, "Sound/Volume", Number, -3000, 0, qint32(0), position<&W::Controls::Slider3>()},
        {Kept::PlaylistFont, StateIni, "Playlist", Look, 1, 200, {}, {&playlistFont, &setPlaylistFont}},
        // The text colours last chosen in the colour dialog; -1: none.
        {Kept::PlaylistChosenColor, StateIni, "Playlist/ChosenColor", Number, cMin, cMax, qint32(-1),
         held<&W::lPlaylistFontColor>()},
        {Kept::DisplayFont, StateIni, "Display", LookAndFamily, 1, 200, {}, {&displayFont, &setDisplayFont}},
        {Kept::DisplayColor, StateIni, "Display/Color", Number, cMin, cMax, qint32(0x00FFFFFF), // white
         held<&W::m_labelsForeColor>()},
        {Kept::DisplayChosenColor, StateIni, "Display/ChosenColor", Number, cMin, cMax, qint32(-1),
         held<&W::lOtherFontColor>()},
        // In pixels.
        {Kept::TitleWidth, StateIni, "Playlist/TitleWidth", Number, 1, 10000, {}, {&titleWidth, &setTitleWidth}},
        // The window's top-left corner, in pixels.
        {Kept::WindowPlace, StateIni, "Window", Place, -100000, 100000, {}, {&windowPlace, &setWindowPlace}},
        {Kept::OpenFolder, StateIni, "Open/Folder", Text, 0, 0, {}, {&openFolder, &setOpenFolder}},
        {Kept::PreferId3v2,
         StateIni,
         "Tags/PreferId3v2",
         Flag,
         0,
         0,
         false,
         {through<&W::preferId3v2, &W::setPreferId3v2>().get, &setPreferId3v2},
         "Prefer I&D3v2 tags",
         "Prefer ID3v2 tags"},
        // Off: the player takes MP3, MIDI and WAV files only, as it always did.
        {Kept::MoreFormats, StateIni, "Formats/FlacOggOpus", Flag, 0, 0, false,
         through<&W::moreFormats, &W::setMoreFormats>(), "&Also play FLAC, Ogg and Opus files",
         "Also play FLAC, Ogg and Opus files"},
        {Kept::CurrentEntry,
         StateIni,
         "Playlist/CurrentEntry",
         Number,
         1,
         32767,
         qint32(1),
         {&currentEntry, &setCurrentEntry}},
        // RepeatMode: 0 off, 1 the list, 2 this track.
        {Kept::Repeat, StateIni, "Play/Repeat", Number, 0, 2, qint32(RepeatMode::Off), {&repeat, &setRepeat}},
        {Kept::ShufflePlay, StateIni, "Play/Shuffle", Flag, 0, 0, false, {&shufflePlay, &setShufflePlay}},
        // The skin is loaded once both are set (frmMain::applyKept).
        {Kept::Skin,
         StateIni,
         "Skin/Source",
         Number,
         0,
         2,
         qint32(SkinSource::BuiltIn),
         {&skinSource, &setSkinSource},
         "S&kin:",
         "Skin",
         kSkinChoices},
        {Kept::SkinFolder,
         StateIni,
         "Skin/Folder",
         Text,
         0,
         0,
         {},
         {&skinFolder, &setSkinFolder},
         "Skin f&older:",
         "Skin folder"},
    };
    return rows;
}

std::span<const KeptSetting> keptSettings() { return KeptAccess::table(); }

const KeptSetting &keptSetting(Kept name)
{
    for (const KeptSetting &row : keptSettings())
        if (row.name == name)
            return row;
    Q_UNREACHABLE();
}

KeptValues keptStartValues()
{
    KeptValues values;
    for (const KeptSetting &row : keptSettings())
        values[row.name] = row.start;
    return values;
}

KeptValues optionStartValues()
{
    KeptValues values;
    for (const KeptSetting &row : keptSettings())
        if (row.caption)
            values[row.name] = row.start;
    return values;
}
