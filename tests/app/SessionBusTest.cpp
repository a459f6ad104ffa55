// The session bus the player may use: the session's own, the user bus in the
// runtime folder, or none (never an autolaunched one).

#include "SessionBus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A Unix socket file at `path`, as a bus daemon leaves one.
bool makeSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd); // the socket file stays
    return ok;
}

enum class Bus { None, Socket, RegularFile };

struct Row
{
    const char *name;
    QByteArray current; // DBUS_SESSION_BUS_ADDRESS as found
    QString runtimeSub; // the runtime folder, below a temporary one; "-" for none
    Bus bus; // what <runtime>/bus is
    QByteArray expected; // a leading '@' stands for "unix:path=<temporary folder>/"
};

class SessionBusTable : public testing::TestWithParam<Row>
{ };

TEST_P(SessionBusTable, ChoosesTheAddress)
{
    const Row &row = GetParam();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QString runtime;
    if (row.runtimeSub != QLatin1String("-")) {
        runtime = tmp.filePath(row.runtimeSub);
        ASSERT_TRUE(QDir().mkpath(runtime));
        if (row.bus == Bus::Socket) {
            ASSERT_TRUE(makeSocket(runtime + QStringLiteral("/bus")));
        }
        if (row.bus == Bus::RegularFile) {
            QFile f(runtime + QStringLiteral("/bus"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    QByteArray expected = row.expected;
    if (expected.startsWith('@')) {
        // QTemporaryDir's path holds no byte that needs escaping.
        expected = "unix:path=" + QFile::encodeName(tmp.path()) + '/' + expected.mid(1);
    }
    EXPECT_EQ(sessionBusAddress(row.current, runtime).toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Rows, SessionBusTable,
                         testing::Values(Row{"SessionAddressKept", "unix:path=/run/user/1000/bus", "run", Bus::Socket,
                                             "unix:path=/run/user/1000/bus"},
                                         Row{"ExplicitAutolaunchKept", "autolaunch:", "-", Bus::None, "autolaunch:"},
                                         Row{"UserBusSocketUsed", "", "run", Bus::Socket, "@run/bus"},
                                         Row{"SpaceAndPercentEscaped", "", "my run 100%", Bus::Socket,
                                             "@my%20run%20100%25/bus"},
                                         Row{"NoBusSocketMeansNone", "", "run", Bus::None, "disabled:"},
                                         Row{"RegularFileIsNoBus", "", "run", Bus::RegularFile, "disabled:"},
                                         Row{"NoRuntimeFolderMeansNone", "", "-", Bus::None, "disabled:"}),
                         [](const testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

} // namespace
