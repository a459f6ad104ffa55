#pragma once
// Reading a skin bitmap (a Windows BMP file) that anyone may have made: the
// file's size and the picture's dimensions are checked against caps before
// anything is decoded, and a damaged file is a failure with a reason, never a
// crash or an unbounded allocation. QtGui only.

#include <QByteArray>
#include <QImage>
#include <QString>

// A skin bitmap's file is at most this large, and its picture at most this
// many pixels on a side (four times the faceplate's width, for sharp
// pictures on a screen with four device pixels to a pixel).
inline constexpr qint64 kMaxBitmapFileBytes = 64 * 1024 * 1024;
inline constexpr int kMaxBitmapSide = 4096;

struct BitmapRead
{
    QImage image; // null on failure
    QString error; // on failure: why (from readBitmap: the file's name, ": " and why)
};

// Decodes the bytes of a BMP file.
BitmapRead decodeBitmap(const QByteArray &bytes);

// Reads the BMP file at `path`; on failure the error names the file first.
BitmapRead readBitmap(const QString &path);
