#include "WindowSystem.h"

#include <QGuiApplication>

namespace {

QtMessageHandler g_nextHandler = nullptr;

// Qt's Wayland plugin warns that it found no buffer integration named
// "none", and lists the ones it has, whenever that is the choice: these two
// lines say nothing wrong. Everything else goes on as before.
void withoutNoBufferWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "qt.qpa.wayland") == 0
        && (message.startsWith(QLatin1String("Failed to load client buffer integration: \"none\""))
            || message.startsWith(QLatin1String("Available client buffer integrations:"))))
        return;
    g_nextHandler(type, context, message);
}

} // namespace

bool windowSystemPlacesWindows() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void drawWithoutOpenGl()
{
    if (!qEnvironmentVariableIsSet(kWaylandBufferVariable))
        qputenv(kWaylandBufferVariable, QByteArrayLiteral("none"));
    if (qgetenv(kWaylandBufferVariable) == "none" && !g_nextHandler)
        g_nextHandler = qInstallMessageHandler(withoutNoBufferWarning);
}
