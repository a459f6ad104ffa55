// The Makefile as a new user meets it. Every target installs the packages
// its commands come from: the programs each target's recipe runs (read from
// `make -n`, with the scripts it calls and the helpers its tools start by
// themselves) belong to the tiers it hands scripts/install-deps, or to what
// every Debian system has. And a long build shows its progress on a terminal
// and stays quiet in a pipe and in CI.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

const QString kSource = QStringLiteral(VELMORA_SOURCE_DIR);

QString outputOf(const QString &program, const QStringList &args, const QString &folder = {},
                 const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    if (!p.waitForFinished(120000))
        ADD_FAILURE() << program.toStdString() << " did not finish";
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The environment of a plain `make TARGET`: none of the variables a `make`
// that runs this test (`make test PIPEWIRE=1`) hands its children.
QProcessEnvironment plainMakeEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *var : {"MAKEFLAGS", "MFLAGS", "MAKELEVEL", "MAKEOVERRIDES", "SANITIZE", "PIPEWIRE"})
        env.remove(QString::fromLatin1(var));
    return env;
}

// Programs a tool runs by itself, which no recipe names: CMake configures with
// the compiler and builds with Ninja; CPack's Debian generator runs file(1) on
// every file and dpkg-shlibdeps on the programs, and our pre-build step strips
// them.
const std::map<QString, QStringList> kHelpers = {
    {QStringLiteral("cmake"), {QStringLiteral("ninja"), QStringLiteral("c++"), QStringLiteral("cc")}},
    {QStringLiteral("cpack"), {QStringLiteral("file"), QStringLiteral("dpkg-shlibdeps"), QStringLiteral("strip")}},
};

const QSet<QString> kShellWords = {
    QStringLiteral("if"), QStringLiteral("then"), QStringLiteral("else"),  QStringLiteral("elif"),
    QStringLiteral("fi"), QStringLiteral("for"),  QStringLiteral("while"), QStringLiteral("until"),
    QStringLiteral("do"), QStringLiteral("done"), QStringLiteral("case"),  QStringLiteral("esac"),
    QStringLiteral("in"), QStringLiteral("!"),    QStringLiteral("exec"),  QStringLiteral("command"),
    QStringLiteral("[["), QStringLiteral("]]"),   QStringLiteral("local"), QStringLiteral("export"),
};

QString withoutComments(QString shell) { return shell.remove(QRegularExpression(QStringLiteral("(^|\\s)#[^\\n]*"))); }

// The commands a piece of shell runs: the first word of every simple command,
// after variable assignments and keywords. Comments, quoted messages and
// array values (scripts/install-deps's package lists) are left out, and so are
// programs used only where installed (`command -v NAME` guards them). Words
// that name no installed program (a case label, a function) are dropped by
// the caller.
QSet<QString> commandsIn(QString shell)
{
    shell = withoutComments(shell);
    shell.remove(QRegularExpression(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*\\+?=\\([^)]*\\)")));
    QSet<QString> optional;
    for (auto it = QRegularExpression(QStringLiteral("command -v ([a-z][a-z0-9+._-]*)")).globalMatch(shell);
         it.hasNext();)
        optional.insert(it.next().captured(1));
    // A case label (`pipewire) ...`) names a pattern, not a command.
    shell.remove(QRegularExpression(QStringLiteral("(?m)^\\s*[a-z][a-z0-9|*-]*\\)(?=\\s)")));
    shell.remove(QRegularExpression(QStringLiteral("'[^'\\n]*'")));
    // Double-quoted text with no substitution in it is a message, not a command.
    shell.remove(QRegularExpression(QStringLiteral("\"[^\"$\\n]*\"")));
    shell.replace(QRegularExpression(QStringLiteral("\\\\\\n")), QStringLiteral(" "));
    QSet<QString> commands;
    const QRegularExpression separators(QStringLiteral("\\n|;|&&|\\|\\||\\||\\$\\(|`|\\(|\\)|\\{|\\}"));
    for (const QString &segment : shell.split(separators)) {
        const QStringList words = segment.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (QString word : words) {
            word.remove(u'"');
            if (kShellWords.contains(word)
                || word.contains(QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\+?="))))
                continue;
            if (word.contains(QRegularExpression(QStringLiteral("^[a-z][a-z0-9+._-]*$"))) && !optional.contains(word))
                commands.insert(word);
            break;
        }
    }
    return commands;
}

// The scripts a piece of shell calls: scripts/NAME, or NAME beside the calling script.
QStringList scriptsIn(const QString &shell)
{
    QStringList scripts;
    const QRegularExpression call(QStringLiteral("(?:scripts/|\\$\\(dirname \"\\$0\"\\)/)([a-z][a-z-]*)"));
    for (auto it = call.globalMatch(withoutComments(shell)); it.hasNext();) {
        const QString path = kSource + QStringLiteral("/scripts/") + it.next().captured(1);
        if (QFile::exists(path))
            scripts << path;
    }
    return scripts;
}

// The packages the programs come from, asked of dpkg in one go. Debian's merged
// /usr: dpkg knows a file by the path its package ships, /bin or /usr/bin,
// the program's own or, for an alternative (cc, c++), its target's.
std::map<QString, QString> packagesOwning(const QSet<QString> &programs)
{
    std::map<QString, QStringList> candidates;
    QStringList paths;
    for (const QString &program : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            continue; // not a program here (a case label, a function), or from a tier not installed
        const QString real = QFileInfo(path).canonicalFilePath();
        QStringList forms;
        for (const QString &p : {path, real})
            forms << p
                  << QString(p).replace(QRegularExpression(QStringLiteral("^/usr/(s?bin)/")), QStringLiteral("/\\1/"));
        forms.removeDuplicates();
        candidates[program] = forms;
        paths << forms;
    }
    std::map<QString, QString> owner; // path -> package
    if (!paths.isEmpty()) {
        const QString found = outputOf(QStringLiteral("dpkg-query"), QStringList{QStringLiteral("-S")} + paths);
        for (const QString &line : found.split(u'\n', Qt::SkipEmptyParts)) {
            const int colon = line.indexOf(QLatin1String(": "));
            if (colon > 0 && !line.startsWith(QLatin1String("diversion")))
                owner[line.mid(colon + 2)] = line.left(colon).section(u':', 0, 0);
        }
    }
    std::map<QString, QString> packages;
    for (const auto &[program, forms] : candidates)
        for (const QString &form : forms)
            if (owner.count(form) && !owner[form].contains(u',')) {
                packages[program] = owner[form];
                break;
            }
    return packages;
}

// What every Debian system has: the Essential and required packages.
QSet<QString> basePackages()
{
    QSet<QString> base;
    const QString list = outputOf(QStringLiteral("dpkg-query"),
                                  {QStringLiteral("-W"), QStringLiteral("-f=${Package} ${Essential} ${Priority}\\n")});
    for (const QString &line : list.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u' ');
        if (f.size() == 3 && (f[1] == QLatin1String("yes") || f[2] == QLatin1String("required")))
            base.insert(f[0]);
    }
    return base;
}

// The packages the tiers install, with everything they depend on.
QSet<QString> tierClosure(const QStringList &tiers)
{
    QSet<QString> closure;
    if (tiers.isEmpty())
        return closure;
    QStringList packages =
        outputOf(kSource + QStringLiteral("/scripts/install-deps"), QStringList{QStringLiteral("--list")} + tiers)
            .split(u'\n', Qt::SkipEmptyParts);
    const QString tree = outputOf(QStringLiteral("apt-cache"),
                                  QStringList{QStringLiteral("depends"), QStringLiteral("--recurse"),
                                              QStringLiteral("--no-recommends"), QStringLiteral("--no-suggests"),
                                              QStringLiteral("--no-conflicts"), QStringLiteral("--no-breaks"),
                                              QStringLiteral("--no-replaces"), QStringLiteral("--no-enhances")}
                                      + packages);
    const QRegularExpression name(QStringLiteral("^\\s*(?:\\|?(?:Pre)?Depends: )?<?([a-z0-9][a-z0-9+.-]*)"));
    for (const QString &line : tree.split(u'\n', Qt::SkipEmptyParts)) {
        const auto m = name.match(line);
        if (m.hasMatch())
            closure.insert(m.captured(1));
    }
    return closure;
}

// Every target with the tiers it must hand scripts/install-deps.
const std::pair<const char *, const char *> kTargets[] = {
    {"run", "run"},    {"test", "run package test"}, {"bench", "run bench"}, {"fuzz", "run fuzz"}, {"install", "run"},
    {"uninstall", ""}, {"package", "run package"},
};

TEST(Makefile, EveryTargetRunsOnlyProgramsFromItsTiers)
{
    if (QStandardPaths::findExecutable(QStringLiteral("apt-cache")).isEmpty())
        GTEST_SKIP() << "apt-cache is not installed: the tiers' dependencies cannot be listed";
    std::map<QString, QSet<QString>> closures; // tier -> its packages and all they depend on
    const QSet<QString> base = basePackages();
    for (const auto &[target, expectedTiers] : kTargets) {
        SCOPED_TRACE(target);
        const QString recipe = outputOf(QStringLiteral("make"),
                                        {QStringLiteral("-n"), QStringLiteral("-B"),
                                         QStringLiteral("--no-print-directory"), QString::fromLatin1(target)},
                                        kSource, plainMakeEnvironment());
        ASSERT_FALSE(recipe.isEmpty());

        QStringList tiers;
        const auto deps = QRegularExpression(QStringLiteral("scripts/install-deps ([a-z ]+)")).match(recipe);
        if (deps.hasMatch())
            tiers = deps.captured(1).split(u' ', Qt::SkipEmptyParts);
        EXPECT_EQ(tiers.join(u' ').toStdString(), expectedTiers);

        // The recipe, the scripts it calls and the scripts they call.
        QSet<QString> commands = commandsIn(recipe);
        QStringList pending = scriptsIn(recipe);
        QSet<QString> read;
        while (!pending.isEmpty()) {
            const QString script = pending.takeFirst();
            if (read.contains(script))
                continue;
            read.insert(script);
            QFile file(script);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            commands.unite(commandsIn(text));
            pending << scriptsIn(text);
        }
        for (const auto &[tool, helpers] : kHelpers) {
            if (commands.contains(tool))
                commands.unite(QSet<QString>(helpers.begin(), helpers.end()));
        }

        QSet<QString> allowed = base;
        for (const QString &tier : tiers) {
            if (!closures.count(tier))
                closures[tier] = tierClosure({tier});
            allowed += closures[tier];
        }
        for (const auto &[command, package] : packagesOwning(commands))
            EXPECT_TRUE(allowed.contains(package))
                << "make " << target << " runs " << command.toStdString() << " from " << package.toStdString()
                << ", which its tiers (" << expectedTiers << ") do not install";
    }
}

// A project of one step that always runs, built by scripts/build as `make` builds.
class BuildProgress : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(project.isValid());
        QFile lists(project.filePath(QStringLiteral("CMakeLists.txt")));
        ASSERT_TRUE(lists.open(QIODevice::WriteOnly));
        lists.write("cmake_minimum_required(VERSION 3.25)\nproject(progress NONE)\n"
                    "add_custom_target(step ALL COMMAND true COMMENT \"one long step\")\n");
        lists.close();
        QProcess configure;
        configure.start(QStringLiteral("cmake"),
                        {QStringLiteral("-S"), project.path(), QStringLiteral("-B"),
                         project.filePath(QStringLiteral("b")), QStringLiteral("-G"), QStringLiteral("Ninja")});
        ASSERT_TRUE(configure.waitForFinished(60000));
        ASSERT_EQ(configure.exitCode(), 0) << configure.readAllStandardError().toStdString();
    }

    // The build's output on a terminal (script(1) gives it one) or in a pipe.
    static QString build(bool terminal, const QString &ci)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("CI"));
        if (!ci.isEmpty())
            env.insert(QStringLiteral("CI"), ci);
        const QString command = kSource + QStringLiteral("/scripts/build ") + project.filePath(QStringLiteral("b"));
        if (terminal)
            return outputOf(QStringLiteral("script"), {QStringLiteral("-qefc"), command, QStringLiteral("/dev/null")},
                            {}, env);
        return outputOf(QStringLiteral("sh"), {QStringLiteral("-c"), command}, {}, env);
    }

    static inline QTemporaryDir project;
};

TEST_F(BuildProgress, ShowsNinjasStatusOnATerminal)
{
    EXPECT_TRUE(build(true, {}).contains(QLatin1String("[1/1] one long step")));
    EXPECT_TRUE(build(true, QStringLiteral("false")).contains(QLatin1String("[1/1] one long step")));
}

TEST_F(BuildProgress, StaysQuietInAPipeAndInCi)
{
    EXPECT_EQ(build(false, {}).toStdString(), "");
    EXPECT_EQ(build(true, QStringLiteral("true")).trimmed().toStdString(), "");
}

} // namespace
