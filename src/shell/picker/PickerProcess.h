#pragma once

// The file dialog in a process of its own: velmora-pick, installed beside the
// player's sound libraries. A file dialog pulls in code, fonts, icons, the
// MIME database and a file system model; in the player they would stay
// resident for good once it closed (about 4 MB). In the picker they leave
// with it. While the picker is up the player goes on playing, ticking and
// repainting but takes no input, as under a modal dialog.

#include "FileChooser.h"

#include <QString>

#include <optional>

class QWidget;

// Where the picker is looked for: the sound libraries' folder, reached from
// the running program's folder.
QString pickerProgram();

// Shows the request's dialog in the picker, kept above `parent`'s window and
// centred over it, and waits for the answer while the event loop runs. The
// chosen path, or empty when the user cancelled; nullopt when the picker could
// not be started or failed (died, or did not understand the request), or, on
// Wayland, when the compositor cannot tie another process's dialog to
// `parent`'s window (no xdg-foreign): the caller then shows the dialog itself.
std::optional<QString> chooseFileInPicker(const FileRequest &request, QWidget *parent,
                                          const QString &program = pickerProgram());

// Shows the dialog in the picker, or in this process when the picker fails.
QString chooseFile(const FileRequest &request, QWidget *parent);
