#pragma once

#include "frmMain.h"

// Gives every dialog `dialogs` leaves empty its real form: Qt's message
// boxes and file, font and colour dialogs, the Options dialog, the folder
// question, each owned by `window`. Ones already set (a test's) are kept.
// `window` must outlive `dialogs`' use: the dialogs hold a reference to it.
void fillDefaultDialogs(frmMain::Dialogs &dialogs, frmMain &window);

// The Open dialog's file filters, the first one selected; with `moreFormats`
// ("Also play FLAC, Ogg and Opus files") FLAC, Ogg and Opus files have one.
QStringList openFilters(bool moreFormats);
