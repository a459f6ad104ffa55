#pragma once

// Ties a window of one process to a window of another on Wayland, through
// the compositor's xdg-foreign protocol (version 2, or version 1 where only
// that is offered, as on GNOME 43): the player exports its window and passes
// the handle to the picker process, whose dialog becomes that window's child
// there, kept above it as a dialog is. On X11 window ids do this job; on a
// compositor without xdg-foreign nothing can. UI thread only.

#include <QString>

#include <memory>

class QWindow;

// The player's side. While it lives, `window` (shown) is exported and
// handle() names it to other programs; the handle is revoked with it.
class ExportedWindow
{
public:
    // Asks the compositor and waits for its answer (one round trip).
    explicit ExportedWindow(QWindow *window);
    ~ExportedWindow();
    ExportedWindow(const ExportedWindow &) = delete;
    ExportedWindow &operator=(const ExportedWindow &) = delete;

    // Empty when the window could not be exported: not on Wayland, not yet
    // shown, or a compositor without xdg-foreign.
    QString handle() const;

private:
    struct Export;
    std::unique_ptr<Export> m_export;
};

// The other side. While it lives, `child` (shown) is a child of the window
// that `handle` names, as far as the compositor knows that window.
class ForeignParent
{
public:
    ForeignParent(QWindow *child, const QString &handle);
    ~ForeignParent();
    ForeignParent(const ForeignParent &) = delete;
    ForeignParent &operator=(const ForeignParent &) = delete;

    // False when nothing could be done: not on Wayland, an empty or
    // unreadable handle, or no importer for its protocol version.
    bool isSet() const;

private:
    struct Import;
    std::unique_ptr<Import> m_import;
};
