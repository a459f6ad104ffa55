// `make install` and then `make uninstall` leave the prefix as they found it:
// the files go, and so do the folders and the desktop caches the install
// created, while everything that was there before stays, caches included,
// with the same content. Run through the scripts the two targets call, on
// this build, into scratch prefixes.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

const QString kScripts = QStringLiteral(VELMORA_SOURCE_DIR "/scripts/");

// Everything below `root`: each path with its kind and, for a file, its content's hash.
std::map<std::string, std::string> snapshot(const QString &root)
{
    std::map<std::string, std::string> tree;
    if (!QFileInfo::exists(root))
        return tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        std::string kind;
        if (info.isSymLink()) {
            kind = "link to " + info.symLinkTarget().toStdString();
        } else if (info.isDir()) {
            kind = "folder";
        } else {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            kind = "file " + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex().toStdString();
        }
        tree[path.mid(root.size()).toStdString()] = kind;
    }
    return tree;
}

// Runs one of the scripts; its output makes the failure message.
void run(const QString &script, const QStringList &args, const QString &destdir = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DESTDIR"));
    if (!destdir.isEmpty())
        env.insert(QStringLiteral("DESTDIR"), destdir);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kScripts + script, args);
    ASSERT_TRUE(p.waitForFinished(120000)) << script.toStdString() << " did not finish";
    ASSERT_EQ(p.exitCode(), 0) << script.toStdString() << ":\n" << p.readAll().toStdString();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Runs a desktop cache tool where it is installed; a prefix without that
// cache is as good a case.
void runIfInstalled(const QString &tool, const QStringList &args)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return;
    QProcess p;
    p.start(tool, args);
    ASSERT_TRUE(p.waitForFinished(60000));
}

// A prefix somebody has used: a program, a man page folder, another player's
// desktop entry, MIME type and icon, and the caches their tools made.
void liveIn(const QString &prefix)
{
    ASSERT_TRUE(writeFile(prefix + QStringLiteral("/bin/other-player"), "#!/bin/sh\n"));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/man/man1")));
    ASSERT_TRUE(writeFile(prefix + QStringLiteral("/share/applications/other-player.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Other\nExec=other-player %F\n"
                          "MimeType=audio/x-other-playlist;\n"));
    ASSERT_TRUE(writeFile(prefix + QStringLiteral("/share/mime/packages/other-player.xml"),
                          "<?xml version=\"1.0\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"audio/x-other-playlist\"><glob pattern=\"*.opl\"/></mime-type>\n"
                          "</mime-info>\n"));
    ASSERT_TRUE(writeFile(prefix + QStringLiteral("/share/icons/hicolor/index.theme"),
                          "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\n"));
    ASSERT_TRUE(writeFile(prefix + QStringLiteral("/share/icons/hicolor/48x48/apps/other-player.png"), "not drawn"));
    runIfInstalled(QStringLiteral("update-mime-database"), {prefix + QStringLiteral("/share/mime")});
    runIfInstalled(QStringLiteral("update-desktop-database"), {prefix + QStringLiteral("/share/applications")});
    runIfInstalled(QStringLiteral("gtk-update-icon-cache"),
                   {QStringLiteral("-q"), QStringLiteral("-f"), prefix + QStringLiteral("/share/icons/hicolor")});
}

struct Case
{
    const char *name;
    const char *prefix; // below the scratch folder, or absolute with a DESTDIR
    bool staged; // a DESTDIR below the scratch folder
    bool livedIn; // the prefix was in use before
    int installs; // `make install` runs before the one `make uninstall`
};

class Uninstall : public testing::TestWithParam<Case>
{ };

TEST_P(Uninstall, LeavesThePrefixAsItWas)
{
    const Case c = GetParam();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString destdir = c.staged ? scratch.filePath(QStringLiteral("stage")) : QString();
    const QString prefix = c.staged ? QString::fromLatin1(c.prefix) : scratch.filePath(QString::fromLatin1(c.prefix));
    const QString onDisk = destdir + prefix;
    const QString record = scratch.filePath(QStringLiteral("record/install-record.txt"));
    if (c.livedIn) {
        ASSERT_NO_FATAL_FAILURE(liveIn(onDisk));
    }
    const auto before = snapshot(scratch.path());

    for (int i = 0; i < c.installs; ++i) {
        ASSERT_NO_FATAL_FAILURE(
            run(QStringLiteral("install-prefix"), {QStringLiteral(VELMORA_BUILD_DIR), prefix, record}, destdir));
    }
    EXPECT_TRUE(QFileInfo(onDisk + QStringLiteral("/bin/velmora-player")).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(onDisk + QStringLiteral("/share/applications/org.velmora.player.desktop")));
    if (!c.staged && !QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        EXPECT_TRUE(QFileInfo::exists(onDisk + QStringLiteral("/share/mime/audio/x-velmora-playlist.xml")))
            << "the MIME database learnt the playlist type";
    }

    ASSERT_NO_FATAL_FAILURE(run(QStringLiteral("uninstall-prefix"), {record}, destdir));
    auto after = snapshot(scratch.path());
    EXPECT_FALSE(QFileInfo::exists(record)) << "the record goes with the install";
    after.erase("/record");
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Prefixes, Uninstall,
                         testing::Values(Case{"NewPrefixWithNewParents", "opt/velmora/usr", false, false, 1},
                                         Case{"LivedInPrefix", "usr/local", false, true, 1},
                                         Case{"LivedInPrefixInstalledTwice", "usr/local", false, true, 2},
                                         Case{"EmptyPrefixInstalledTwice", "usr/local", false, false, 2},
                                         Case{"StagedUnderDestdir", "/usr", true, false, 1},
                                         Case{"LivedInStagedPrefix", "/usr", true, true, 1}),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
