// Linked into every test program: no display, no sound card, a fixed locale
// and a scratch home, whether the tests run under CTest or by hand. A display,
// sound or locale variable already set in the environment wins, so a run can
// choose another driver; the home folders are always the scratch ones, so no
// test (nor a library it loads, like libpulse with its cookie) writes into the
// real home. The real runtime folder stays known as VELMORA_TEST_USER_RUNTIME_DIR
// for a test that looks for the session's sound server there.
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_home;
pid_t g_creator = 0;

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    ::remove(path);
    return 0;
}

void makeFolders(const std::string &path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            return;
    }
}

void removeScratchHome()
{
    // A forked child that ends through exit() leaves the home to its parent.
    if (::getpid() == g_creator && !g_home.empty())
        ::nftw(g_home.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void useScratchHome()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-test-home-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return;
    g_home = pattern;
    g_creator = ::getpid();
    std::atexit(removeScratchHome);
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"))
        setenv("VELMORA_TEST_USER_RUNTIME_DIR", runtime, 0);
    const std::pair<const char *, const char *> folders[] = {
        {"HOME", ""},
        {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_CACHE_HOME", "/.cache"},
        {"XDG_STATE_HOME", "/.local/state"},
        {"XDG_RUNTIME_DIR", "/run"},
    };
    for (const auto &[name, below] : folders) {
        const std::string path = g_home + below;
        makeFolders(path);
        setenv(name, path.c_str(), 1);
    }
    // The scratch home may be entered by a child that became "nobody".
    ::chmod(g_home.c_str(), 0755);
}

const bool environmentSet = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LC_ALL", "C.UTF-8", 0);
    useScratchHome();
    return true;
}();

} // namespace
