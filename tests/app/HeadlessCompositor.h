#pragma once
// GNOME's compositor, mutter, run headless with one virtual monitor and no
// XWayland, on a session bus of its own (PrivateBus): a Wayland desktop for
// the tests, as Xvfb is an X11 one. Its socket is an absolute path, so a
// client needs only WAYLAND_DISPLAY. Stopped when this goes. Bounded waits.
// VELMORA_TEST_WAYLAND_DISPLAY (a socket's absolute path) and
// VELMORA_TEST_WAYLAND_BUS name a compositor already running instead, to try
// the tests on another desktop's (KDE's kwin_wayland --virtual).

#include "ChildProcess.h"
#include "PrivateBus.h"

#include <QString>
#include <QTemporaryDir>

#include <optional>

class HeadlessCompositor
{
public:
    HeadlessCompositor();

    // For WAYLAND_DISPLAY; empty when the compositor is missing or did not start.
    QString display() const { return m_display; }
    QString whyNot() const { return m_whyNot; }
    // The compositor's session bus, where it offers remote input (org.gnome.Mutter.RemoteDesktop).
    QString busAddress() const { return m_busAddress; }

    // True when Qt has its Wayland plugin (qt6-wayland) here.
    static bool qtCanRunOnWayland();

private:
    std::optional<PrivateBus> m_bus; // mutter's own; goes after the compositor
    QTemporaryDir m_runtime;
    Child m_mutter;
    QString m_display;
    QString m_busAddress;
    QString m_whyNot;
};
