/*
 * Shared helpers for the playlist tests: they write and read small files, build an MP3-like file
 * ending in a 128-byte tag, attach Qt's model tester, and turn rows into number|title|artist|path
 * text for compact checks.
 */
#include "TestFiles.h"

#include "PlaylistModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file yields a marker text, so comparing it with expected bytes fails instead
    // of matching an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

void writeTaggedMp3(const QString &path, const QByteArray &title, const QByteArray &artist)
{
    QByteArray bytes(300, '\0');
    bytes[0] = char(0xFF);
    bytes[1] = char(0xFB);
    QByteArray tag("TAG");
    // leftJustified with truncation makes each field exactly 30 bytes, cutting longer input.
    tag += title.leftJustified(30, ' ', true);
    tag += artist.leftJustified(30, ' ', true);
    tag += QByteArray(30, ' '); // album
    tag += QByteArray("2001");
    tag += QByteArray(30, ' '); // comment
    tag += char(12); // genre "Other"
    // 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128, the tag's fixed size. It is written after the 300 body
    // bytes.
    EXPECT_EQ(tag.size(), 128);
    writeBytes(path, bytes + tag);
}

std::unique_ptr<QAbstractItemModelTester> checkModel(PlaylistModel &model)
{
    return std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
}

QString rowText(const PlaylistModel &model, int k)
{
    return QStringList{model.number(k), model.title(k), model.artist(k), model.path(k)}.join(u'|');
}

QStringList allRows(const PlaylistModel &model)
{
    QStringList rows;
    for (int k = 1; k <= model.rowCount(); ++k)
        rows.append(rowText(model, k));
    return rows;
}
