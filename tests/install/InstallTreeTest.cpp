// `make install` as a packager runs it: into a scratch DESTDIR under /usr.
// Every file a desktop looks for is there and usable: the programs, the
// desktop entry and AppStream file (each passing its validator, online, with
// nothing to say even at the pedantic level), the icon at every size it
// claims, the playlist's MIME type, gzipped man pages, and the copyright file
// and changelog where Debian looks for them.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class InstallTree : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(staging.isValid());
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DESTDIR"), staging.path());
        install.setProcessEnvironment(env);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(VELMORA_CMAKE),
                      {QStringLiteral("--install"), QStringLiteral(VELMORA_BUILD_DIR), QStringLiteral("--prefix"),
                       QStringLiteral("/usr")});
        ASSERT_TRUE(install.waitForFinished(60000));
        installLog = install.readAll();
        installed = install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
    }

    void SetUp() override { ASSERT_TRUE(installed) << installLog.toStdString(); }

    static QString at(const QString &path) { return staging.path() + QStringLiteral("/usr/") + path; }

    // Runs a validator on an installed file; its complaints make the failure message.
    static void expectValid(const QString &tool, const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(tool, args);
        ASSERT_TRUE(p.waitForFinished(60000)) << tool.toStdString() << " did not finish";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << tool.toStdString() << ": " << p.readAll().toStdString();
    }

    static inline QTemporaryDir staging;
    static inline QByteArray installLog;
    static inline bool installed = false;
};

TEST_F(InstallTree, HoldsEveryFileOfTheDesktopInstall)
{
    QStringList files;
    for (QDirIterator it(staging.path() + QStringLiteral("/usr"), QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        files << it.next().mid(staging.path().size() + 5);
    files.sort();
    QStringList expected = {
        QStringLiteral("bin/velmora-info"),
        QStringLiteral("bin/velmora-player"),
        // the sound libraries the player loads at its first play and first WAV or MIDI file
        QStringLiteral(VELMORA_PRIVATE_DIR "/libvelmora-formats.so"),
        QStringLiteral(VELMORA_PRIVATE_DIR "/libvelmora-pulse.so"),
        QStringLiteral(VELMORA_PRIVATE_DIR "/libvelmora-sdl.so"),
        // the Open and Save dialogs' own process
        QStringLiteral(VELMORA_HELPER_DIR "/velmora-pick"),
        QStringLiteral("share/applications/org.velmora.player.desktop"),
        QStringLiteral("share/doc/velmora-player/changelog.gz"),
        QStringLiteral("share/doc/velmora-player/copyright"),
        QStringLiteral("share/icons/hicolor/scalable/apps/velmora-player.svg"),
        QStringLiteral("share/man/man1/velmora-info.1.gz"),
        QStringLiteral("share/man/man1/velmora-player.1.gz"),
        QStringLiteral("share/metainfo/org.velmora.player.metainfo.xml"),
        QStringLiteral("share/mime/packages/velmora-player.xml"),
    };
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/velmora-player.png").arg(size);
    expected.sort();
    EXPECT_EQ(files.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    for (const QString &program : {QStringLiteral("bin/velmora-player"), QStringLiteral("bin/velmora-info")})
        EXPECT_TRUE(QFileInfo(at(program)).isExecutable()) << program.toStdString();
}

TEST_F(InstallTree, IconsAreDrawnAtTheSizeTheirFolderNames)
{
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage icon(at(QStringLiteral("share/icons/hicolor/%1x%1/apps/velmora-player.png").arg(size)));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_TRUE(icon.hasAlphaChannel());
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "the corners stay transparent";
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }
    QSvgRenderer svg(at(QStringLiteral("share/icons/hicolor/scalable/apps/velmora-player.svg")));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBoxF(), QRectF(0, 0, 32, 32));
}

TEST_F(InstallTree, DesktopEntryAndAppStreamFilePassTheirValidators)
{
    expectValid(QStringLiteral("desktop-file-validate"),
                {at(QStringLiteral("share/applications/org.velmora.player.desktop"))});
    // No --no-net: a URL in the file must be one that answers.
    const QString metainfo = at(QStringLiteral("share/metainfo/org.velmora.player.metainfo.xml"));
    expectValid(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--pedantic"), metainfo});
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("appstreamcli"),
                   {QStringLiteral("validate"), QStringLiteral("--pedantic"), metainfo});
    ASSERT_TRUE(validate.waitForFinished(60000));
    const QString report = QString::fromUtf8(validate.readAll());
    // Errors, warnings, infos and pedantic remarks each start a line with their letter.
    EXPECT_FALSE(report.contains(QRegularExpression(QStringLiteral("^[EWIP]: "), QRegularExpression::MultilineOption)))
        << report.toStdString();
}

TEST_F(InstallTree, ManPagesAreGzippedTroff)
{
    for (const char *page : {"velmora-player.1.gz", "velmora-info.1.gz"}) {
        SCOPED_TRACE(page);
        QProcess gunzip;
        gunzip.start(QStringLiteral("gzip"),
                     {QStringLiteral("-dc"), at(QStringLiteral("share/man/man1/") + QLatin1String(page))});
        ASSERT_TRUE(gunzip.waitForFinished(10000));
        EXPECT_EQ(gunzip.exitCode(), 0);
        EXPECT_TRUE(gunzip.readAllStandardOutput().startsWith(".TH ")) << "not a man page";
    }
}

} // namespace
