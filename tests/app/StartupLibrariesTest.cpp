// The sound libraries (libpulse, SDL2, libsndfile, FluidSynth and what they pull in)
// are not part of a player that has only started: they come with the first
// play or the first WAV or MIDI file, so start-up does not pay for them.

#include "PlayerRun.h"

#include <QFile>
#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(StartupLibraries, NoSoundLibraryIsMappedAfterStart)
{
    PlayerRun player;
    ASSERT_TRUE(player.start());
    ASSERT_TRUE(player.waitUntilReady(20000)) << player.output().toStdString();

    QFile maps(QStringLiteral("/proc/%1/maps").arg(player.pid()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    ASSERT_TRUE(mapped.contains("libQt6Widgets")) << "not the player's map";
    for (const char *library :
         {"libSDL2", "libsndfile", "libfluidsynth", "libvelmora-sdl", "libvelmora-pulse", "libvelmora-formats"})
        EXPECT_FALSE(mapped.contains(library)) << library << " is loaded at start";

    EXPECT_TRUE(player.signalAndWait(SIGTERM, 10000));
}

} // namespace
