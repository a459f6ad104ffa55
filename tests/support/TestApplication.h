#pragma once
// The process's one Qt application object, for tests that need an event loop
// (QCoreApplication, the default) or widgets (QApplication; the caller
// includes <QApplication>). The first call makes it and it lives to the end
// of the process, since GoogleTest runs every suite in one process and Qt
// allows one application per process; later calls find it and do nothing.

#include <QCoreApplication>

template <class Application = QCoreApplication> void needApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "velmora_tests";
    static char *argv[] = {name, nullptr};
    new Application(argc, argv);
}
