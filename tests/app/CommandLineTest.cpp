// Reading the arguments: options, paths made absolute in bytes, errors.

#include "CommandLine.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One case of the table: a test name, the raw argument bytes as they would arrive, and the
// expected flattened result.
struct Row
{
    const char *name;
    QList<QByteArray> arguments;
    // For example, {"b.mp3"} is expected as "run|/home/u/Music/b.mp3", and a rejected option as
    // "error|" followed by the message.
    const char *expected; // action, then the paths or the error, '|'-separated
};
// GoogleTest prints a failing parameter with this; printing only the name keeps raw argument
// bytes, some of them not UTF-8, out of the failure message.
void PrintTo(const Row &row, std::ostream *os) { *os << row.name; }

class Arguments : public testing::TestWithParam<Row>
{ };

// The parsed result is flattened into one string, so a single comparison covers the action, its
// folder or error text, and every path in order.
TEST_P(Arguments, AreRead)
{
    // A fixed working folder makes relative paths come out the same wherever the test runs.
    const CommandLine line = parseCommandLine(GetParam().arguments, "/home/u/Music");
    QByteArray got;
    switch (line.action) {
    case CommandLine::Action::Run: got = "run"; break;
    case CommandLine::Action::Help: got = "help"; break;
    case CommandLine::Action::Version: got = "version"; break;
    case CommandLine::Action::ExportSkin: got = "export-skin|" + line.exportFolder; break;
    case CommandLine::Action::Error: got = "error|" + line.error.toUtf8(); break;
    }
    // Paths are appended whatever the action, so the "Help" row shows that a path given beside
    // --help is still kept.
    for (const QByteArray &p : line.paths)
        got += '|' + p;
    EXPECT_EQ(got.toStdString(), GetParam().expected);
}

// The names double as test names through the generator below, so each must be unique and a valid
// identifier. Only "." components and doubled slashes are dropped ("/x//y/./z.wav" becomes
// "/x/y/z.wav", a lone "." the working folder itself), while ".." stays as given. An option wins
// over paths wherever it stands, and an unknown option wins over --help.
INSTANTIATE_TEST_SUITE_P(
    Rows, Arguments,
    testing::Values(
        Row{"Nothing", {}, "run"},
        Row{"PathsInOrderMadeAbsolute",
            {"b.mp3", "/x/a.mp3", "sub/dir", "../up.mid"},
            "run|/home/u/Music/b.mp3|/x/a.mp3|/home/u/Music/sub/dir|/home/u/Music/../up.mid"},
        Row{"DotsAndDoubledSlashesGo",
            {"./a.wav", "/x//y/./z.wav", ".", "/"},
            "run|/home/u/Music/a.wav|/x/y/z.wav|/home/u/Music|/"},
        Row{"BytesThatAreNoUtf8StayAsTheyAre", {"caf\xe9.mp3"}, "run|/home/u/Music/caf\xe9.mp3"},
        Row{"EmptyArgumentIsNoPath", {"", "a.wav"}, "run|/home/u/Music/a.wav"},
        Row{"Help", {"--help", "a.wav"}, "help|/home/u/Music/a.wav"}, Row{"Version", {"--version"}, "version"},
        Row{"HelpWinsOverVersion", {"--version", "--help"}, "help"},
        Row{"UnknownLongOption", {"a.wav", "--shuffle"}, "error|unknown option '--shuffle' (see --help)"},
        Row{"UnknownShortOption", {"-h"}, "error|unknown option '-h' (see --help)"},
        Row{"QtsOwnOptionsAreNotOurs", {"-platform", "offscreen"}, "error|unknown option '-platform' (see --help)"},
        Row{"BadOptionWinsOverHelp", {"--help", "--bogus"}, "error|unknown option '--bogus' (see --help)"},
        Row{"OptionWithAValueIsUnknown", {"--help=all"}, "error|unknown option '--help=all' (see --help)"},
        Row{"DashIsAPath", {"-"}, "run|/home/u/Music/-"},
        Row{"ExportSkinTakesTheNextArgumentAsItsFolder", {"--export-skin", "skin"}, "export-skin|/home/u/Music/skin"},
        Row{"ExportSkinFolderMayLookLikeAnOption", {"--export-skin", "--help"}, "export-skin|/home/u/Music/--help"},
        Row{"ExportSkinWithoutAFolder", {"--export-skin"}, "error|'--export-skin' needs a folder (see --help)"},
        Row{"ExportSkinTakesNoPaths",
            {"a.wav", "--export-skin", "/s"},
            "error|'--export-skin' takes no paths beside its folder"},
        Row{"DoubleDashEndsOptions", {"--", "--help", "-x.mp3"}, "run|/home/u/Music/--help|/home/u/Music/-x.mp3"}),
    [](const testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

// With an empty working folder there is nothing to join relative paths to, so they are passed
// through unchanged.
TEST(Arguments, WithoutAWorkingFolderRelativePathsStayRelative)
{
    const CommandLine line = parseCommandLine({"a.wav", "/b.wav"}, QByteArray());
    EXPECT_EQ(line.paths, (QList<QByteArray>{"a.wav", "/b.wav"}));
}

// What a start says about its paths before it adds them: nothing for those
// that are there, which is wrong with the others, and which are not scanned.
TEST(PathWarnings, MissingUnreachableAndRefusedPathsAreEachNamed)
{
    QTemporaryDir dir;
    // encodeName gives the path as file-system bytes, the form missingPathWarnings and
    // withoutRefusedPaths take.
    const QByteArray root = QFile::encodeName(dir.path());
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("closed"))));
    // Each temporary QFile creates an empty file and closes it when the statement ends.
    QFile(dir.filePath(QStringLiteral("here.wav"))).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("closed/song.wav"))).open(QIODevice::WriteOnly);
    // Mode 0 on a folder blocks reaching its files only for a user that permission bits apply to,
    // so the check runs through runUnprivileged.
    runUnprivileged(dir.path(), [&] {
        ASSERT_EQ(::chmod((root + "/closed").constData(), 0), 0);
        const QStringList warnings =
            missingPathWarnings({root + "/here.wav", root + "/gone.wav", root + "/closed/song.wav", root});
        ::chmod((root + "/closed").constData(), 0755);
        // here.wav and the root folder exist and give no warning; the two others give one each, in
        // the order they were passed, the unreachable one with the system's error text.
        EXPECT_EQ(warnings,
                  (QStringList{
                      QStringLiteral("no such file or folder: ") + dir.filePath(QStringLiteral("gone.wav")),
                      QStringLiteral("cannot reach ") + dir.filePath(QStringLiteral("closed/song.wav"))
                          + QStringLiteral(": Permission denied"),
                  }));
    });

    QStringList refusals;
    // "/procs-are-not-proc" is kept while "/proc/1/cwd" is refused, so system folders are matched
    // by whole path component, not by text prefix; the root folder and the temporary folder pass.
    const QList<QByteArray> kept =
        withoutRefusedPaths({"/", root, "/proc/1/cwd", "/sys", "/dev", "/procs-are-not-proc"}, &refusals);
    EXPECT_EQ(kept, (QList<QByteArray>{root, "/procs-are-not-proc"}));
    EXPECT_EQ(refusals,
              (QStringList{
                  QStringLiteral("not scanning /: it is the whole file system"),
                  QStringLiteral("not scanning /proc/1/cwd: it is a system folder, not music"),
                  QStringLiteral("not scanning /sys: it is a system folder, not music"),
                  QStringLiteral("not scanning /dev: it is a system folder, not music"),
              }));
}

} // namespace
