#pragma once

// The installation-folder question: an input box with the caller's prompt
// and title, a text field and a Browse button beside it. Modal; OK gives
// the typed text, a leading "~" taken as the home folder; a full path that
// names no folder yet is created first (the dialog says so before, and stays
// open with the reason when it cannot). Cancel (or Escape, or closing it)
// gives the empty text.

#include <QString>

class QWidget;

QString askForFolder(const QString &prompt, const QString &title, QWidget *parent = nullptr);
