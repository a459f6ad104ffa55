#pragma once

// How the player hands a file request to the picker process and how the
// answer comes back. One place for both ends, so they cannot drift apart.
//
// The request travels as the picker's command line; the answer is the
// picker's exit code and, when a file was chosen, its path's bytes on
// standard output (nothing else is written there).

#include "FileChooser.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// The window the dialog belongs to: kept above it and centred over it.
struct PickerParent
{
    quint64 window = 0; // the native window (X11) id; 0 when not known
    QRect geometry; // on screen; empty when not known
    QString exported; // on Wayland, the window's xdg-foreign handle (ForeignWindow.h); empty when not known

    bool operator==(const PickerParent &) const = default;
};

struct PickerCall
{
    FileRequest request;
    PickerParent parent;

    bool operator==(const PickerCall &) const = default;
};

namespace picker {

// Exit codes: a file was chosen (its path on standard output); the user
// cancelled; the command line was not understood.
constexpr int kChosen = 0;
constexpr int kCancelled = 1;
constexpr int kBadCall = 2;

QStringList arguments(const PickerCall &call);
// nullopt for a command line that arguments() did not make.
std::optional<PickerCall> parseArguments(const QStringList &arguments);

// The chosen path as written to standard output, and back. A path goes out
// as its exact bytes (see NativeName.h), so a name that is not valid UTF-8
// survives the trip; an answer that is no absolute path gives nullopt.
QByteArray answer(const QString &path);
std::optional<QString> parseAnswer(const QByteArray &bytes);

} // namespace picker
