// A logout (SIGTERM), Ctrl+C (SIGINT) or a closed terminal (SIGHUP) ends the
// real player through its normal shut-down: the leftover skin.ini is removed
// as on closing the window, and the exit status is 0.

#include "PlayerRun.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

class ShutdownSignal : public testing::TestWithParam<int>
{ };

TEST_P(ShutdownSignal, RunsTheShutDownAndExitsWithZero)
{
    PlayerRun player;
    ASSERT_TRUE(QFileInfo::exists(player.skinIni()));
    ASSERT_TRUE(player.start());
    ASSERT_TRUE(player.waitUntilReady(20000)) << player.output().toStdString();

    ASSERT_TRUE(player.signalAndWait(GetParam(), 10000)) << "still running 10 s after the signal";
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit) << "killed by the signal: " << player.output().toStdString();
    EXPECT_EQ(player.exitCode(), 0) << player.output().toStdString();
    EXPECT_FALSE(QFileInfo::exists(player.skinIni())) << "the shut-down did not run";
}

INSTANTIATE_TEST_SUITE_P(Signals, ShutdownSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int> &info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
