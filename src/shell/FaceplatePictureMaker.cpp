// Build step: renders the faceplate at a pixel ratio of 1 and writes it as a
// C++ source defining the pixels behind faceplatePicture().
//
//   velmora-faceplate-picture OUTPUT.cpp
#include "FaceplateArt.h"

#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-faceplate-picture OUTPUT.cpp\n");
        return 2;
    }
    // As the widget did it: an opaque picture, painted once.
    QImage image(art::kFaceplateWidth, art::kFaceplateHeight, QImage::Format_RGB32);
    {
        QPainter p(&image);
        art::paintFaceplate(p);
    }
    QByteArray text = "// Made by velmora-faceplate-picture from FaceplateArt.cpp; not to be edited.\n"
                      "#include \"FaceplateArt.h\"\n#include \"FaceplatePicture.h\"\n\n"
                      "namespace {\nalignas(16) const quint32 kPixels[] = {\n";
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            text += "0x" + QByteArray::number(row[x], 16) + (x % 8 == 7 ? ",\n" : ",");
        text += '\n';
    }
    text += "};\n} // namespace\n\n"
            "QImage faceplatePicture()\n{\n"
            "    return QImage(reinterpret_cast<const uchar *>(kPixels), art::kFaceplateWidth, "
            "art::kFaceplateHeight, QImage::Format_RGB32);\n}\n";
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
        std::fprintf(stderr, "velmora-faceplate-picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
