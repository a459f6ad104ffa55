/*
 * Chooses the session bus address. It keeps the environment's address, otherwise uses the runtime
 * folder's bus socket, otherwise "disabled:". useExistingSessionBusOnly() writes the choice back
 * only when it differs.
 */
#include "SessionBus.h"

#include <QFile>
#include <QtGlobal>

#include <sys/stat.h>

namespace {

bool isSocket(const QString &path)
{
    struct stat st
    { };
    // stat follows symbolic links. A missing path or any file that is not a socket gives false.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// D-Bus address values may keep [-0-9A-Za-z_/.*] as they are; any other byte
// becomes %XX, which every reader decodes.
QByteArray escapeAddressValue(const QByteArray &raw)
{
    QByteArray out;
    for (const char c : raw) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-'
            || c == '_' || c == '/' || c == '.' || c == '*';
        if (plain)
            out += c;
        else
            out += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    }
    return out;
}

} // namespace

QByteArray sessionBusAddress(const QByteArray &current, const QString &runtimeDir)
{
    if (!current.isEmpty())
        return current;
    if (!runtimeDir.isEmpty()) {
        const QString bus = runtimeDir + QStringLiteral("/bus");
        if (isSocket(bus))
            return "unix:path=" + escapeAddressValue(QFile::encodeName(bus));
    }
    return "disabled:";
}

void useExistingSessionBusOnly()
{
    const QByteArray current = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray chosen = sessionBusAddress(current, qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (chosen != current)
        qputenv("DBUS_SESSION_BUS_ADDRESS", chosen);
}
