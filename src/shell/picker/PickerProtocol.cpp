/*
 * Turns a PickerCall into the picker's command line and back, and a chosen path into
 * standard-output bytes and back. arguments() writes the mode word first, then name=value words.
 * parseArguments() reads those words in any order. It rejects a bad mode, a word without '=', an
 * unknown name or an unreadable number, so only lines of the shape arguments() makes get through.
 */
#include "PickerProtocol.h"

#include "NativeName.h"

namespace picker {

namespace {
// Each argument is one word, "name=value", and none starts with "-", so that
// nothing on the way (Qt takes "-title", "-style" and the like for itself)
// can mistake one for an option of its own.
const QString kOpen = QStringLiteral("open");
const QString kSave = QStringLiteral("save");
const QString kChooseFolder = QStringLiteral("choose-folder");
const QString kTitle = QStringLiteral("title");
const QString kFolder = QStringLiteral("folder");
const QString kFilter = QStringLiteral("filter");
const QString kSuffix = QStringLiteral("suffix");
const QString kWindow = QStringLiteral("parent-window");
const QString kGeometry = QStringLiteral("parent-geometry");
const QString kExported = QStringLiteral("parent-exported");

QString option(const QString &name, const QString &value) { return name + QLatin1Char('=') + value; }
} // namespace

QStringList arguments(const PickerCall &call)
{
    const FileRequest &r = call.request;
    const QString mode = r.mode == FileRequest::Mode::Open ? kOpen
        : r.mode == FileRequest::Mode::Save                ? kSave
                                                           : kChooseFolder;
    // Title, folder and suffix always go out, even when empty, so the picker reads back the same
    // empty strings. Filters keep their order, so the first stays the selected one.
    QStringList args{mode, option(kTitle, r.title), option(kFolder, r.folder), option(kSuffix, r.defaultSuffix)};
    for (const QString &filter : r.filters)
        args << option(kFilter, filter);
    // A zero window, an empty rectangle and an empty handle mean "not known" and are left out; the
    // parser's defaults give them back.
    if (call.parent.window != 0)
        args << option(kWindow, QString::number(call.parent.window));
    if (!call.parent.geometry.isEmpty()) {
        const QRect g = call.parent.geometry;
        // For example, x 10, y 20 and 800 x 600 give "parent-geometry=10,20,800,600".
        args << option(kGeometry, QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
    }
    if (!call.parent.exported.isEmpty())
        args << option(kExported, call.parent.exported);
    return args;
}

std::optional<PickerCall> parseArguments(const QStringList &args)
{
    if (args.isEmpty() || (args[0] != kOpen && args[0] != kSave && args[0] != kChooseFolder))
        return std::nullopt;
    PickerCall call;
    call.request.mode = args[0] == kOpen ? FileRequest::Mode::Open
        : args[0] == kSave               ? FileRequest::Mode::Save
                                         : FileRequest::Mode::Folder;
    for (qsizetype i = 1; i < args.size(); ++i) {
        // The first '=' ends the name, so "title=a=b" gives the title "a=b", since no name holds
        // '='.
        const qsizetype equals = args[i].indexOf(QLatin1Char('='));
        if (equals < 0)
            return std::nullopt;
        const QString name = args[i].left(equals);
        const QString value = args[i].mid(equals + 1);
        if (name == kTitle) {
            call.request.title = value;
        } else if (name == kFolder) {
            call.request.folder = value;
        } else if (name == kSuffix) {
            call.request.defaultSuffix = value;
        } else if (name == kFilter) {
            call.request.filters << value;
        } else if (name == kWindow) {
            bool ok = false;
            // Reads the decimal number QString::number wrote; any other text fails the whole call.
            call.parent.window = value.toULongLong(&ok);
            if (!ok)
                return std::nullopt;
        } else if (name == kGeometry) {
            const QStringList n = value.split(QLatin1Char(','));
            int v[4] = {};
            // Exactly four comma-separated integers; the loop stops at the first that does not
            // parse, and the call fails.
            bool ok = n.size() == 4;
            for (int k = 0; ok && k < 4; ++k)
                v[k] = n[k].toInt(&ok);
            if (!ok)
                return std::nullopt;
            call.parent.geometry = QRect(v[0], v[1], v[2], v[3]);
        } else if (name == kExported) {
            call.parent.exported = value;
        } else {
            return std::nullopt;
        }
    }
    // A repeated name other than filter keeps its last value.
    return call;
}

QByteArray answer(const QString &path) { return fileNameBytes(path); }

std::optional<QString> parseAnswer(const QByteArray &bytes)
{
    // An answer must be an absolute path with no NUL byte; empty output also gives nullopt.
    if (!bytes.startsWith('/') || bytes.contains('\0'))
        return std::nullopt;
    return fileNameFromBytes(bytes);
}

} // namespace picker
