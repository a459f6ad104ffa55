// Reading the arguments: options, paths made absolute in bytes, errors.

#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct Row
{
    const char *name;
    QList<QByteArray> arguments;
    const char *expected; // action, then the paths or the error, '|'-separated
};
void PrintTo(const Row &row, std::ostream *os) { *os << row.name; }

class Arguments : public testing::TestWithParam<Row>
{
};

TEST_P(Arguments, AreRead)
{
    const CommandLine line = parseCommandLine(GetParam().arguments, "/home/u/Music");
    QByteArray got;
    switch (line.action) {
    case CommandLine::Action::Run: got = "run"; break;
    case CommandLine::Action::Help: got = "help"; break;
    case CommandLine::Action::Version: got = "version"; break;
    case CommandLine::Action::Error: got = "error|" + line.error.toUtf8(); break;
    }
    for (const QByteArray &p : line.paths)
        got += '|' + p;
    EXPECT_EQ(got.toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Arguments,
    testing::Values(
        Row{"Nothing", {}, "run"},
        Row{"PathsInOrderMadeAbsolute", {"b.mp3", "/x/a.mp3", "sub/dir", "../up.mid"},
            "run|/home/u/Music/b.mp3|/x/a.mp3|/home/u/Music/sub/dir|/home/u/Music/../up.mid"},
        Row{"DotsAndDoubledSlashesGo", {"./a.wav", "/x//y/./z.wav", ".", "/"},
            "run|/home/u/Music/a.wav|/x/y/z.wav|/home/u/Music|/"},
        Row{"BytesThatAreNoUtf8StayAsTheyAre", {"caf\xe9.mp3"}, "run|/home/u/Music/caf\xe9.mp3"},
        Row{"EmptyArgumentIsNoPath", {"", "a.wav"}, "run|/home/u/Music/a.wav"},
        Row{"Help", {"--help", "a.wav"}, "help|/home/u/Music/a.wav"},
        Row{"Version", {"--version"}, "version"},
        Row{"HelpWinsOverVersion", {"--version", "--help"}, "help"},
        Row{"UnknownLongOption", {"a.wav", "--shuffle"}, "error|unknown option '--shuffle' (see --help)"},
        Row{"UnknownShortOption", {"-h"}, "error|unknown option '-h' (see --help)"},
        Row{"QtsOwnOptionsAreNotOurs", {"-platform", "offscreen"}, "error|unknown option '-platform' (see --help)"},
        Row{"BadOptionWinsOverHelp", {"--help", "--bogus"}, "error|unknown option '--bogus' (see --help)"},
        Row{"OptionWithAValueIsUnknown", {"--help=all"}, "error|unknown option '--help=all' (see --help)"},
        Row{"DashIsAPath", {"-"}, "run|/home/u/Music/-"},
        Row{"DoubleDashEndsOptions", {"--", "--help", "-x.mp3"}, "run|/home/u/Music/--help|/home/u/Music/-x.mp3"}),
    [](const testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

TEST(Arguments, WithoutAWorkingFolderRelativePathsStayRelative)
{
    const CommandLine line = parseCommandLine({"a.wav", "/b.wav"}, QByteArray());
    EXPECT_EQ(line.paths, (QList<QByteArray>{"a.wav", "/b.wav"}));
}

} // namespace
