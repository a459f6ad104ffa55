// Linked into every test program of a sanitizer build. LeakSanitizer asks
// for these suppressions at start-up, so they hold however the test is run.
// Only leaks inside system libraries are listed; ours still fail the test.

extern "C" const char *__lsan_default_suppressions()
{
    // fontconfig keeps its configuration and pattern caches until exit on purpose.
    // libpulse leaves a few small blocks behind when SDL's PulseAudio driver
    // is shut down after its server went away (a reconnect after a server
    // restart does exactly that); the engine never calls libpulse itself.
    // Qt's Wayland plugin leaves a few of its protocol objects to the end of
    // the process when the application goes.
    return "leak:libfontconfig.so\n"
           "leak:libpulse.so\n"
           "leak:libwayland-client.so\n";
}
