#pragma once
// The faceplate as the build rendered it (FaceplatePictureMaker runs
// art::paintFaceplate at a pixel ratio of 1), so the first frame shows it
// without drawing its vectors: that took a tenth of the start-up.

#include <QImage>

// The picture at a pixel ratio of 1 (RGB32, art::kFaceplateWidth x
// art::kFaceplateHeight), over read-only data in the program: no copy is made.
QImage faceplatePicture();
