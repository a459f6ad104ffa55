// Linked into every test program: no display, no sound card and a fixed
// locale, whether the tests run under CTest or by hand. A variable already
// set in the environment wins, so a run can choose another driver.
#include <cstdlib>

namespace {
const bool environmentSet = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LC_ALL", "C.UTF-8", 0);
    return true;
}();
} // namespace
