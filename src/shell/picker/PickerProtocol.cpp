#include "PickerProtocol.h"

#include "NativeName.h"

namespace picker {

namespace {
const QString kOpen = QStringLiteral("--open");
const QString kSave = QStringLiteral("--save");
const QString kTitle = QStringLiteral("--title");
const QString kFolder = QStringLiteral("--folder");
const QString kFilter = QStringLiteral("--filter");
const QString kSuffix = QStringLiteral("--suffix");
const QString kWindow = QStringLiteral("--parent-window");
const QString kGeometry = QStringLiteral("--parent-geometry");
} // namespace

QStringList arguments(const PickerCall &call)
{
    const FileRequest &r = call.request;
    QStringList args{r.mode == FileRequest::Mode::Open ? kOpen : kSave, kTitle, r.title, kFolder, r.folder,
                     kSuffix, r.defaultSuffix};
    for (const QString &filter : r.filters)
        args << kFilter << filter;
    if (call.parent.window != 0)
        args << kWindow << QString::number(call.parent.window);
    if (!call.parent.geometry.isEmpty()) {
        const QRect g = call.parent.geometry;
        args << kGeometry << QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    }
    return args;
}

std::optional<PickerCall> parseArguments(const QStringList &args)
{
    if (args.isEmpty() || (args[0] != kOpen && args[0] != kSave))
        return std::nullopt;
    PickerCall call;
    call.request.mode = args[0] == kOpen ? FileRequest::Mode::Open : FileRequest::Mode::Save;
    // Every option after the mode takes exactly one value.
    if (args.size() % 2 != 1)
        return std::nullopt;
    for (qsizetype i = 1; i < args.size(); i += 2) {
        const QString &option = args[i];
        const QString &value = args[i + 1];
        if (option == kTitle) {
            call.request.title = value;
        } else if (option == kFolder) {
            call.request.folder = value;
        } else if (option == kSuffix) {
            call.request.defaultSuffix = value;
        } else if (option == kFilter) {
            call.request.filters << value;
        } else if (option == kWindow) {
            bool ok = false;
            call.parent.window = value.toULongLong(&ok);
            if (!ok)
                return std::nullopt;
        } else if (option == kGeometry) {
            const QStringList n = value.split(QLatin1Char(','));
            int v[4] = {};
            bool ok = n.size() == 4;
            for (int k = 0; ok && k < 4; ++k)
                v[k] = n[k].toInt(&ok);
            if (!ok)
                return std::nullopt;
            call.parent.geometry = QRect(v[0], v[1], v[2], v[3]);
        } else {
            return std::nullopt;
        }
    }
    return call;
}

QByteArray answer(const QString &path) { return fileNameBytes(path); }

std::optional<QString> parseAnswer(const QByteArray &bytes)
{
    if (!bytes.startsWith('/') || bytes.contains('\0'))
        return std::nullopt;
    return fileNameFromBytes(bytes);
}

} // namespace picker
