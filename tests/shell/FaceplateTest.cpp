// The faceplate the window shows at a pixel ratio of 1 is the picture the
// build rendered; it must be exactly what the art draws, pixel for pixel.
#include "Faceplate.h"
#include "FaceplatePicture.h"
#include "WindowFixture.h"

namespace {

QImage drawnFaceplate()
{
    QImage image(art::kFaceplateWidth, art::kFaceplateHeight, QImage::Format_RGB32);
    QPainter p(&image);
    art::paintFaceplate(p);
    return image;
}

// A window test: the application object and the temporary registry come with it.
class FaceplatePicture : public Window
{ };

TEST_F(FaceplatePicture, BuiltPictureIsWhatTheArtDraws)
{
    const QImage built = faceplatePicture();
    ASSERT_EQ(built.size(), QSize(art::kFaceplateWidth, art::kFaceplateHeight));
    EXPECT_TRUE(built == drawnFaceplate()) << "the picture is stale: rebuild it from FaceplateArt.cpp";
}

TEST_F(FaceplatePicture, ShownOnTheClientAreasBackColour)
{
    Faceplate plate;
    plate.setBackColor(Qt::red);
    plate.resize(art::kFaceplateWidth, art::kFaceplateHeight + 20);
    const QImage shown = plate.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.devicePixelRatio(), 1.0);
    EXPECT_TRUE(shown.copy(0, 0, art::kFaceplateWidth, art::kFaceplateHeight) == drawnFaceplate());
    // Below the picture, the client area's background colour.
    EXPECT_EQ(shown.pixel(10, art::kFaceplateHeight + 10), qRgb(255, 0, 0));
}

} // namespace
