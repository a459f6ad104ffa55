// `make package` as a new machine runs it: CPack makes the .deb from this
// build. The package holds the install tree under /usr with its copyright
// file and changelog, declares the libraries it needs, runs no maintainer
// script (its private libraries need no ldconfig, and the desktop caches have
// triggers of their own), and its programs are hardened and stripped as
// Debian's are. lintian, where it is installed, has nothing to say about it
// at any level.

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a program to its end; its standard output, or empty with `failure` set.
QByteArray output(const QString &program, const QStringList &args, QString *failure = nullptr, int seconds = 120)
{
    QProcess p;
    p.start(program, args);
    const bool finished = p.waitForFinished(seconds * 1000);
    if (failure) {
        *failure = !finished ? program + QStringLiteral(" did not finish")
            : p.exitCode() != 0
            ? program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError())
            : QString();
    }
    return p.readAllStandardOutput();
}

class Package : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!packages.isValid())
            return;
        QProcess cpack;
        cpack.setProcessChannelMode(QProcess::MergedChannels);
        cpack.start(QStringLiteral(VELMORA_CPACK),
                    {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), packages.path(),
                     QStringLiteral("--config"), QStringLiteral(VELMORA_BUILD_DIR "/CPackConfig.cmake")});
        const bool finished = cpack.waitForFinished(300000);
        cpackLog = cpack.readAll();
        const QStringList debs = QDir(packages.path()).entryList({QStringLiteral("velmora-player_*.deb")}, QDir::Files);
        if (finished && cpack.exitCode() == 0 && debs.size() == 1)
            deb = packages.filePath(debs.first());
        // The staged and unpacked files, for the checks of the programs.
        if (!deb.isEmpty())
            output(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, packages.filePath(QStringLiteral("root"))});
    }

    void SetUp() override { ASSERT_FALSE(deb.isEmpty()) << "cpack made no package:\n" << cpackLog.toStdString(); }

    static QString unpacked(const QString &path) { return packages.filePath(QStringLiteral("root/") + path); }

    static inline QTemporaryDir packages;
    static inline QByteArray cpackLog;
    static inline QString deb;
};

TEST_F(Package, HoldsTheInstallUnderUsrWithItsCopyrightAndChangelog)
{
    QString failure;
    const QString contents =
        QString::fromUtf8(output(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb}, &failure));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    for (const char *path :
         {"./usr/bin/velmora-player", "./usr/bin/velmora-info", "./usr/share/applications/org.velmora.player.desktop",
          "./usr/share/metainfo/org.velmora.player.metainfo.xml", "./usr/share/doc/velmora-player/copyright",
          "./usr/share/doc/velmora-player/changelog.gz", "./usr/" VELMORA_PRIVATE_DIR "/libvelmora-sdl.so",
          "./usr/" VELMORA_HELPER_DIR "/velmora-pick", "./usr/share/lintian/overrides/velmora-player"})
        EXPECT_TRUE(contents.contains(QLatin1String(" ") + QLatin1String(path) + QLatin1Char('\n'))) << path;
    EXPECT_FALSE(contents.contains(QLatin1String(" ./usr/local"))) << contents.toStdString();
}

TEST_F(Package, DeclaresItsLibrariesAndRunsNoMaintainerScript)
{
    QString failure;
    const QByteArray depends =
        output(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Depends")}, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    for (const char *library : {"libc6", "libqt6widgets6", "libmpg123-0", "libsdl2-2.0-0", "libfluidsynth3",
                                "libsndfile1", "libwayland-client0", "qt6-base-abi (= "})
        EXPECT_TRUE(depends.contains(library)) << library << " missing from Depends: " << depends.toStdString();
    // Recommended, not needed: without it the player runs through XWayland.
    const QByteArray recommends =
        output(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Recommends")}, &failure);
    EXPECT_TRUE(recommends.contains("qt6-wayland")) << recommends.toStdString();

    QProcess control;
    control.setStandardOutputFile(packages.filePath(QStringLiteral("control.tar")));
    control.start(QStringLiteral("dpkg-deb"), {QStringLiteral("--ctrl-tarfile"), deb});
    ASSERT_TRUE(control.waitForFinished(60000));
    QStringList members =
        QString::fromUtf8(
            output(QStringLiteral("tar"), {QStringLiteral("-tf"), packages.filePath(QStringLiteral("control.tar"))}))
            .split(u'\n', Qt::SkipEmptyParts);
    members.sort();
    EXPECT_EQ(members.join(u' ').toStdString(), "./control ./md5sums");
}

// Every ELF file: relocations resolved at start-up (BIND_NOW) and read-only
// after, no symbols or debugging information, no compiler notes; libraries
// name the C library they use.
TEST_F(Package, ProgramsAndLibrariesAreHardenedAndStripped)
{
    const QStringList elves = {QStringLiteral("usr/bin/velmora-player"), QStringLiteral("usr/bin/velmora-info"),
                               QStringLiteral("usr/" VELMORA_HELPER_DIR "/velmora-pick"),
                               QStringLiteral("usr/" VELMORA_PRIVATE_DIR "/libvelmora-sdl.so"),
                               QStringLiteral("usr/" VELMORA_PRIVATE_DIR "/libvelmora-formats.so")};
    for (const QString &elf : elves) {
        SCOPED_TRACE(elf.toStdString());
        QString failure;
        const QString dynamic = QString::fromUtf8(
            output(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), unpacked(elf)}, &failure));
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_TRUE(dynamic.contains(QRegularExpression(QStringLiteral("\\(FLAGS(_1)?\\)\\s+Flags:.*\\bNOW\\b")))
                    || dynamic.contains(QLatin1String("BIND_NOW")))
            << dynamic.toStdString();
        if (elf.endsWith(QLatin1String(".so"))) {
            EXPECT_TRUE(dynamic.contains(QLatin1String("Shared library: [libc.so.6]"))) << dynamic.toStdString();
        }

        const QString headers = QString::fromUtf8(output(QStringLiteral("readelf"),
                                                         {QStringLiteral("--wide"), QStringLiteral("--program-headers"),
                                                          QStringLiteral("--section-headers"), unpacked(elf)}));
        EXPECT_TRUE(headers.contains(QLatin1String("GNU_RELRO")));
        for (const char *section : {" .comment ", " .note ", " .symtab ", " .debug_info "})
            EXPECT_FALSE(headers.contains(QLatin1String(section))) << "keeps" << section;
    }
}

TEST_F(Package, LintianFindsNothingAtAnyLevel)
{
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        GTEST_SKIP() << "lintian is not installed (make test installs it; scripts/install-deps run package test)";
    QString failure;
    const QByteArray report = output(QStringLiteral("lintian"),
                                     {QStringLiteral("--pedantic"), QStringLiteral("--display-info"),
                                      QStringLiteral("--display-experimental"), QStringLiteral("--tag-display-limit"),
                                      QStringLiteral("0"), deb},
                                     &failure, 600);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString() << report.toStdString();
    EXPECT_EQ(report.toStdString(), "");
}

} // namespace
