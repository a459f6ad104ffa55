#pragma once
// The skin catalogue: the twenty bitmaps a skin folder may hold, in the order
// they are loaded, under their exact file names (letter case counts), and
// where the window shows each of them and when. This table is the one place
// that says so; the README's skin table repeats it for skin makers.

#include "Layout.h"

#include <QList>
#include <QRect>

#include <array>

// Where an image is shown: a part of the client area, drawn to fill it.
enum class SkinSpot {
    Faceplate, // the picture at the top, in the full view
    CompactFaceplate, // the same place in the compact view
    Client, // the client area below the faceplate (playlist, slider row, text buttons)
    Title, // the strip behind the title
    Play,
    Pause,
    Stop,
    Previous,
    Next,
    TextButtons, // behind each of the Open, Clear and Save captions
    ViewButton, // the full / compact view button
};

// When it is shown there.
enum class SkinForm {
    Always,
    Rest, // a button at rest
    Down, // while the mouse is held on the button
    Active, // while the button's state is the player's (playing, paused, stopped)
};

struct SkinEntry
{
    const char *key;
    const char *file;
    SkinSpot spot;
    SkinForm form;
};

inline constexpr std::array<SkinEntry, 20> kSkinCatalogue{{
    {"BKGRND1", "bkgrnd1.bmp", SkinSpot::Faceplate, SkinForm::Always},
    {"BKGRND2", "bkgrnd2.bmp", SkinSpot::Client, SkinForm::Always},
    {"BUTTON", "Button.bmp", SkinSpot::TextButtons, SkinForm::Rest},
    {"BUTTONDOWN", "ButtonDown.bmp", SkinSpot::TextButtons, SkinForm::Down},
    {"NEXTTRACK", "NextTrack.bmp", SkinSpot::Next, SkinForm::Rest},
    {"NEXTTRACKDOWN", "NextTrackDown.bmp", SkinSpot::Next, SkinForm::Down},
    {"PAUSE", "Pause.bmp", SkinSpot::Pause, SkinForm::Rest},
    {"PAUSEACTIVE", "PauseActive.bmp", SkinSpot::Pause, SkinForm::Active},
    {"PAUSEDOWN", "PauseDown.bmp", SkinSpot::Pause, SkinForm::Down},
    {"PLAY", "Play.bmp", SkinSpot::Play, SkinForm::Rest},
    {"PLAYACTIVE", "PlayActive.bmp", SkinSpot::Play, SkinForm::Active},
    {"PLAYDOWN", "PlayDown.bmp", SkinSpot::Play, SkinForm::Down},
    {"PREVTRACK", "PrevTrack.bmp", SkinSpot::Previous, SkinForm::Rest},
    {"PREVTRACKDOWN", "PrevTrackDown.bmp", SkinSpot::Previous, SkinForm::Down},
    {"SMALLBUTTON", "SmallButton.bmp", SkinSpot::ViewButton, SkinForm::Always},
    {"STOP", "Stop.bmp", SkinSpot::Stop, SkinForm::Rest},
    {"STOPACTIVE", "StopActive.bmp", SkinSpot::Stop, SkinForm::Active},
    {"STOPDOWN", "StopDown.bmp", SkinSpot::Stop, SkinForm::Down},
    {"TITLEBAR", "TitleBar.bmp", SkinSpot::Title, SkinForm::Always},
    {"BKGRND3", "bkgrnd3.bmp", SkinSpot::CompactFaceplate, SkinForm::Always},
}};

// The position slider's thumb, drawn at its own size. All lower case: on a
// case-sensitive file system another file than SmallButton.bmp.
inline constexpr const char *kSkinThumbFile = "smallbutton.bmp";

// Where the window's look comes from.
enum class SkinSource {
    BuiltIn, // the drawn faceplate as it always was
    BuiltInLit, // the same, with the down and active forms of its buttons
    Folder, // the catalogue's bitmaps from a folder; the built-in art for those missing
};

// The places in the client area (logical pixels) an image of `spot` fills;
// the text buttons have three.
QList<QRect> skinSpotRects(SkinSpot spot);
// The size an image of `spot` is made in by the built-in look (and exported in).
QSize skinSpotSize(SkinSpot spot);

// The catalogue index of the image for `spot` in `form`; -1 when there is none.
int skinEntryIndex(SkinSpot spot, SkinForm form);
