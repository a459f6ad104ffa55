// Work put off until a window's first frame: it runs once, after the frame
// and never before it, or after the latest time when no frame comes.

#include "AfterFirstFrame.h"
#include "TestApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

class AfterFirstFrame : public testing::Test
{
protected:
    static void SetUpTestSuite() { needApplication<QApplication>(); }
};

// Counts the window's paints when the work runs.
class Window : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

TEST_F(AfterFirstFrame, RunsOnceRightAfterTheFirstFrame)
{
    Window w;
    int runs = 0;
    int paintsAtRun = -1;
    runAfterFirstFrame(w, 60000, [&] {
        ++runs;
        paintsAtRun = w.paints;
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "not before the window shows";
    w.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    EXPECT_EQ(paintsAtRun, 1);
    w.repaint();
    QTest::qWait(20);
    EXPECT_EQ(runs, 1);
}

TEST_F(AfterFirstFrame, RunsAtTheLatestTimeWhenNoFrameComes)
{
    Window w; // never shown
    int runs = 0;
    QElapsedTimer since;
    since.start();
    qint64 ranAfter = -1;
    runAfterFirstFrame(w, 50, [&] {
        ++runs;
        ranAfter = since.elapsed();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    EXPECT_GE(ranAfter, 50);
    w.show();
    QTest::qWait(100);
    EXPECT_EQ(runs, 1) << "the first frame after the latest time runs nothing more";
}

TEST_F(AfterFirstFrame, IsDroppedWithTheWindow)
{
    int runs = 0;
    {
        auto w = std::make_unique<Window>();
        runAfterFirstFrame(*w, 20, [&] { ++runs; });
    }
    QTest::qWait(60);
    EXPECT_EQ(runs, 0);
}

} // namespace
