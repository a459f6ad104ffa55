// The position slider: programmatic values never raise Moved, the user's
// mouse and keys do, and a held thumb ignores the program.

#include "HCSSlider.h"
#include "TestApplication.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets a new 497 × 17 slider, shown and exposed, since mouse events and grab() need a
// mapped window.
class SliderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { needApplication<QApplication>(); }
    void SetUp() override
    {
        slider = std::make_unique<HCSSlider>();
        slider->resize(497, 17);
        slider->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(slider.get(), 5000));
    }
    // The vertical middle, 8 for a height of 17, where the mouse events hit the scale.
    int y() const { return slider->height() / 2; }

    std::unique_ptr<HCSSlider> slider;
};

// One setValue case: the scale from min to max, the value set, and the Percent() and value()
// expected back.
struct PercentCase
{
    const char *name;
    double max;
    int min;
    double value;
    int percent;
    double valueReadBack;
};

class SliderPercentTest : public SliderTest, public ::testing::WithParamInterface<PercentCase>
{ };

TEST_P(SliderPercentTest, PercentComesFromTheThumbsPlaceAndSetValueIsSilent)
{
    const PercentCase c = GetParam();
    QSignalSpy moved(slider.get(), &HCSSlider::Moved);
    // max is set before min. Nothing in this test may raise Moved, since no user acts.
    slider->setMax(c.max);
    slider->setMin(c.min);
    slider->setValue(c.value);
    EXPECT_EQ(slider->Percent(), c.percent);
    EXPECT_DOUBLE_EQ(slider->value(), c.valueReadBack);
    EXPECT_EQ(moved.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SliderPercentTest,
    ::testing::Values(PercentCase{"start", 215, 0, 0, 0, 0}, PercentCase{"half", 200, 0, 100, 50, 100},
                      PercentCase{"end", 215.7, 0, 215.7, 100, 215.7}, PercentCase{"small_step", 215, 0, 2.15, 1, 2.15},
                      PercentCase{"rounds", 300, 0, 65.2, 22, 65.2},
                      PercentCase{"beyond_end_clamped", 100, 0, 150, 100, 100},
                      PercentCase{"below_start_clamped", 100, 0, -5, 0, 0}, PercentCase{"empty_scale", 0, 0, 10, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SliderTest, DraggingTheThumbRaisesMovedAndIgnoresTheTimerWhileHeld)
{
    slider->setMax(200);
    slider->setMin(0);
    slider->setValue(0);
    QSignalSpy moved(slider.get(), &HCSSlider::Moved);

    // Pick the thumb up at its left end and drag it to the middle of the scale.
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(3, y()));
    EXPECT_EQ(moved.count(), 0) << "picking the thumb up does not move it";
    EXPECT_TRUE(slider->isSliderDown());
    const int travel = slider->width() - 9; // the drawn thumb is 9 pixels wide
    // 3 + 488 / 2 = 247 moves the thumb's left end half way along its 488-pixel travel on the
    // 497-pixel slider.
    QTest::mouseMove(slider.get(), QPoint(3 + travel / 2, y()));
    EXPECT_GE(moved.count(), 1);
    EXPECT_NEAR(slider->Percent(), 50, 1);

    slider->setValue(20); // the status timer's tick while the user holds the thumb
    // The held thumb keeps its place despite setValue.
    EXPECT_NEAR(slider->Percent(), 50, 1);

    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(3 + travel / 2, y()));
    EXPECT_FALSE(slider->isSliderDown());
    // Released at the middle of a 0..200 scale, the value is about 100. From here setValue works
    // again and still raises no Moved.
    EXPECT_NEAR(slider->value(), 100, 1);
    const int movedSoFar = moved.count();
    slider->setValue(20);
    EXPECT_DOUBLE_EQ(slider->value(), 20);
    EXPECT_EQ(moved.count(), movedSoFar);
}

TEST_F(SliderTest, ClickingTheScaleBringsTheThumbThere)
{
    slider->setMax(100);
    slider->setMin(0);
    QSignalSpy moved(slider.get(), &HCSSlider::Moved);
    // The thumb goes straight to the click: x = 4 + 488 × 3 / 4 = 370, and Percent() reads 75.
    const int travel = slider->width() - 9;
    const int x = 4 + travel * 3 / 4; // the thumb's centre at 75 %
    QTest::mouseClick(slider.get(), Qt::LeftButton, {}, QPoint(x, y()));
    EXPECT_GE(moved.count(), 1);
    EXPECT_EQ(slider->Percent(), 75);
}

// One key press on a 0..200 scale: the start value, the value after the press, and whether Moved
// fires once.
struct KeyCase
{
    const char *name;
    double start;
    Qt::Key key;
    double expected;
    bool moves;
};

class SliderKeyTest : public SliderTest, public ::testing::WithParamInterface<KeyCase>
{ };

TEST_P(SliderKeyTest, KeysMoveTheThumbAsTheUser)
{
    const KeyCase c = GetParam();
    slider->setMax(200);
    slider->setMin(0);
    slider->setValue(c.start);
    QSignalSpy moved(slider.get(), &HCSSlider::Moved);
    QTest::keyClick(slider.get(), c.key);
    EXPECT_DOUBLE_EQ(slider->value(), c.expected);
    EXPECT_EQ(moved.count(), c.moves ? 1 : 0);
}

// Arrows step by 2 and page keys by 20, and Home and End jump to 0 and 200. page_down from 10
// stops at 0. A key that changes nothing, at an end or not handled, raises no Moved.
INSTANTIATE_TEST_SUITE_P(
    Keys, SliderKeyTest,
    ::testing::Values(KeyCase{"right", 100, Qt::Key_Right, 102, true}, KeyCase{"left", 100, Qt::Key_Left, 98, true},
                      KeyCase{"page_up", 100, Qt::Key_PageUp, 120, true},
                      KeyCase{"page_down", 10, Qt::Key_PageDown, 0, true}, KeyCase{"end", 10, Qt::Key_End, 200, true},
                      KeyCase{"home", 10, Qt::Key_Home, 0, true}, KeyCase{"left_at_start", 0, Qt::Key_Left, 0, false},
                      KeyCase{"end_at_end", 200, Qt::Key_End, 200, false},
                      KeyCase{"other_key", 50, Qt::Key_A, 50, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SliderTest, DrawsTheThumbFromThePicture)
{
    // An 11-pixel red thumb replaces the drawn one, so its edges can be found by colour on row 8.
    QImage thumb(11, 17, QImage::Format_RGB32);
    thumb.fill(QColor(255, 0, 0));
    slider->setThumbImage(QPixmap::fromImage(thumb));

    slider->setMax(100);
    slider->setMin(0);
    auto isRed = [&](int x) { return slider->grab().toImage().pixelColor(x, 8) == QColor(255, 0, 0); };
    slider->setValue(0);
    EXPECT_TRUE(isRed(0));
    EXPECT_TRUE(isRed(10));
    EXPECT_FALSE(isRed(11));
    // At 100 the thumb's left edge is at 497 − 11 = 486, so it covers pixels 486 to 496.
    slider->setValue(100);
    EXPECT_FALSE(isRed(485));
    EXPECT_TRUE(isRed(486));
    EXPECT_TRUE(isRed(496));
    // The thumb's width sets the travel: half way puts its left edge at (497 - 11) / 2.
    slider->setValue(50);
    EXPECT_TRUE(isRed(243));
    EXPECT_FALSE(isRed(242));
}

} // namespace

namespace {

// The dotted focus frame is for keyboard users: Tab brings it, the focus a
// window gives its first control on showing or a click does not.
TEST_F(SliderTest, DrawsItsFocusFrameOnlyForFocusFromTheKeyboard)
{
    // A pure green highlight lets the frame be told apart from everything else in the grab.
    QPalette palette = slider->palette();
    palette.setColor(QPalette::Highlight, QColor(0, 255, 0));
    slider->setPalette(palette);
    auto framed = [&] {
        const QImage shot = slider->grab().toImage();
        // The frame's top edge, away from the thumb at the left end.
        for (int x = shot.width() / 2; x < shot.width() / 2 + 8; ++x)
            if (shot.pixelColor(x, 0) == QColor(0, 255, 0))
                return true;
        return false;
    };
    // Only the two keyboard reasons, Tab and Backtab, are expected to draw the frame.
    const struct
    {
        Qt::FocusReason reason;
        bool framed;
    } cases[] = {
        {Qt::ActiveWindowFocusReason, false}, {Qt::TabFocusReason, true},    {Qt::MouseFocusReason, false},
        {Qt::BacktabFocusReason, true},       {Qt::OtherFocusReason, false},
    };
    // The window must be active for setFocus to take, which the hasFocus assertion checks.
    slider->activateWindow();
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.reason));
        // Clearing first makes every setFocus a fresh focus-in that carries its own reason.
        slider->clearFocus();
        slider->setFocus(c.reason);
        ASSERT_TRUE(slider->hasFocus());
        EXPECT_EQ(framed(), c.framed);
    }
}

} // namespace
