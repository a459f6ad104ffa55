#pragma once

// The installation-folder question: an input box with the caller's prompt
// and title, a text field and a Browse button beside it. Modal; OK gives
// the typed text, Cancel (or Escape, or closing it) the empty text.

#include <QString>

class QWidget;

QString askForFolder(const QString &prompt, const QString &title, QWidget *parent = nullptr);
