// The window's icon: drawn at every size a desktop asks for, not scaled from
// one picture, and not transparent.
#include "WindowFixture.h"

#include <QImage>

namespace {

class Icon : public Window, public testing::WithParamInterface<int>
{ };

TEST_P(Icon, IsDrawnAtTheSizeAskedFor)
{
    auto w = makeWindow(install);
    const int size = GetParam();
    const QIcon icon = w->windowIcon();
    ASSERT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    // The corner stays clear around the rounded plate; the middle is painted.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
    // The play glyph (green) sits in the lower half at every size.
    bool green = false;
    for (int y = size / 2; y < size && !green; ++y)
        for (int x = 0; x < size && !green; ++x) {
            const QRgb c = image.pixel(x, y);
            green = qGreen(c) > 180 && qRed(c) < 160 && qBlue(c) < 170;
        }
    EXPECT_TRUE(green) << "no play glyph at " << size;
}

INSTANTIATE_TEST_SUITE_P(Sizes, Icon, testing::Values(16, 24, 32, 48, 64, 128, 256));

} // namespace
