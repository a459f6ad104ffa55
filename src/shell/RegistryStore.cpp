#include "RegistryStore.h"

#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>
#include <map>
#include <vector>

namespace reg {
namespace {

struct Value
{
    QByteArray name;
    std::uint32_t type = REG_SZ;
    QByteArray data; // raw bytes as stored, a text's NUL included
};

struct Key
{
    QByteArray path;
    std::vector<Value> values;
};

// The whole store, as read from or written to the file.
using Store = std::vector<Key>;

// The store holds a handful of values and stays within a few kilobytes. A
// file past this limit is not one we wrote: it is treated as damaged without
// being read, so that a huge file costs start-up neither time nor memory.
constexpr qint64 kMaxStoreBytes = 1024 * 1024;

QString &storePathSetting()
{
    static QString path;
    return path;
}

// Names compare as the registry compares them: letter case does not matter.
bool sameName(const QByteArray &a, const QByteArray &b) { return qstricmp(a.constData(), b.constData()) == 0; }

QByteArray joinPath(HKEY root, const QByteArray &subKey)
{
    const char *rootName = root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : nullptr;
    if (!rootName)
        return {};
    QByteArray s = subKey;
    while (s.startsWith('\\'))
        s.remove(0, 1);
    while (s.endsWith('\\'))
        s.chop(1);
    return s.isEmpty() ? QByteArray(rootName) : QByteArray(rootName) + '\\' + s;
}

QByteArray unquote(const QByteArray &quoted, bool *ok)
{
    // "..." with \\ and \" escapes
    *ok = quoted.size() >= 2 && quoted.startsWith('"') && quoted.endsWith('"');
    QByteArray out;
    for (qsizetype i = 1; *ok && i < quoted.size() - 1; ++i) {
        char c = quoted.at(i);
        if (c == '\\') {
            if (i + 1 >= quoted.size() - 1) {
                *ok = false;
                break;
            }
            c = quoted.at(++i);
        } else if (c == '"') {
            *ok = false;
        }
        out += c;
    }
    return out;
}

QByteArray quote(const QByteArray &raw)
{
    QByteArray out = "\"";
    for (const char c : raw) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

bool parseHex(const QByteArray &list, QByteArray *out)
{
    out->clear();
    if (list.trimmed().isEmpty())
        return true;
    for (const QByteArray &part : list.split(',')) {
        bool ok = false;
        const uint v = part.trimmed().toUInt(&ok, 16);
        if (!ok || v > 0xFF)
            return false;
        *out += char(v);
    }
    return true;
}

bool parseValueLine(const QByteArray &line, Value *v)
{
    // "name"=data, where the name's closing quote is the first unescaped one.
    if (!line.startsWith('"'))
        return false;
    qsizetype end = 1;
    while (end < line.size() && line.at(end) != '"') {
        if (line.at(end) == '\\')
            ++end;
        ++end;
    }
    if (end >= line.size() || end + 1 >= line.size() || line.at(end + 1) != '=')
        return false;
    bool ok = false;
    v->name = unquote(line.left(end + 1), &ok);
    if (!ok)
        return false;
    const QByteArray data = line.mid(end + 2);
    if (data.startsWith('"')) {
        v->type = REG_SZ;
        v->data = unquote(data, &ok) + '\0';
        return ok;
    }
    if (data.startsWith("dword:")) {
        const QByteArray digits = data.mid(6);
        const uint n = digits.toUInt(&ok, 16);
        if (!ok || digits.size() != 8)
            return false;
        v->type = REG_DWORD;
        v->data = QByteArray(4, '\0');
        std::memcpy(v->data.data(), &n, 4);
        return true;
    }
    if (data.startsWith("hex:")) {
        v->type = REG_BINARY;
        return parseHex(data.mid(4), &v->data);
    }
    if (data.startsWith("hex(")) {
        const qsizetype close = data.indexOf("):");
        if (close < 0)
            return false;
        v->type = data.mid(4, close - 4).toUInt(&ok, 16);
        return ok && parseHex(data.mid(close + 2), &v->data);
    }
    return false;
}

// Reads the store. A missing, unreadable or damaged file gives an empty
// store; a line that cannot be read is passed over.
Store load()
{
    Store store;
    QFile f(storeFilePath());
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxStoreBytes)
        return store;
    // The size a file reports can be wrong (special files, a file growing),
    // so the read itself stops one byte past the limit.
    const QByteArray all = f.read(kMaxStoreBytes + 1);
    if (all.size() > kMaxStoreBytes)
        return store;
    QList<QByteArray> lines = all.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != "REGEDIT4")
        return store;
    Key *current = nullptr;
    for (QByteArray line : lines.mid(1)) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            store.push_back(Key{line.mid(1, line.size() - 2), {}});
            current = &store.back();
            continue;
        }
        Value v;
        if (current && parseValueLine(line, &v))
            current->values.push_back(std::move(v));
    }
    return store;
}

QByteArray hexList(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ',';
        out += QByteArray::number(uchar(bytes.at(i)), 16).rightJustified(2, '0');
    }
    return out;
}

long save(const Store &store)
{
    QByteArray text = "REGEDIT4\r\n";
    for (const Key &key : store) {
        text += "\r\n[" + key.path + "]\r\n";
        for (const Value &v : key.values) {
            text += quote(v.name) + '=';
            const bool plainText = v.type == REG_SZ && v.data.endsWith('\0')
                && !v.data.left(v.data.size() - 1).contains('\0') && !v.data.contains('\n') && !v.data.contains('\r');
            if (plainText) {
                text += quote(v.data.left(v.data.size() - 1));
            } else if (v.type == REG_DWORD && v.data.size() == 4) {
                quint32 n;
                std::memcpy(&n, v.data.constData(), 4);
                text += "dword:" + QByteArray::number(n, 16).rightJustified(8, '0');
            } else if (v.type == REG_BINARY) {
                text += "hex:" + hexList(v.data);
            } else {
                text += "hex(" + QByteArray::number(v.type, 16) + "):" + hexList(v.data);
            }
            text += "\r\n";
        }
    }
    const QString path = storeFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A file over the limit read as an empty store, but it may still be
    // something the user wants, so it is moved aside rather than replaced.
    // Refusing every write instead would keep the store empty for good, and
    // the installation folder would be asked for at every start. When it
    // cannot be moved (an earlier one is already there, no permission), the
    // write is refused and both files stay as they are.
    if (QFileInfo(path).size() > kMaxStoreBytes && !QFile::rename(path, path + QStringLiteral(".damaged")))
        return ERROR_ACCESS_DENIED;
    if (!writeWholeFile(path, text).isEmpty())
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

Key *findKey(Store &store, const QByteArray &path)
{
    for (Key &k : store)
        if (sameName(k.path, path))
            return &k;
    return nullptr;
}

// Open handles name a key path; 0 is never a handle.
std::map<HKEY, QByteArray> &handles()
{
    static std::map<HKEY, QByteArray> h;
    return h;
}

HKEY newHandle(const QByteArray &path)
{
    static HKEY next = 0x1000;
    const HKEY h = next++;
    handles()[h] = path;
    return h;
}

const QByteArray *handlePath(HKEY key)
{
    const auto it = handles().find(key);
    return it == handles().end() ? nullptr : &it->second;
}

} // namespace

namespace {

// What opening and creating a key share: a place for the handle, cleared
// first, and the key's full path.
long startOpening(HKEY root, const QByteArray &subKey, HKEY *result, QByteArray &path)
{
    if (!result)
        return ERROR_INVALID_HANDLE;
    *result = 0;
    path = joinPath(root, subKey);
    return path.isEmpty() ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;
}

} // namespace

QString storeFilePath()
{
    if (storePathSetting().isEmpty()) {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/VelmoraPlayer/registry.reg");
    }
    return storePathSetting();
}

void setStoreFilePath(const QString &path) { storePathSetting() = path; }

long RegOpenKeyExA(HKEY root, const QByteArray &subKey, std::uint32_t, std::uint32_t, HKEY *result)
{
    QByteArray path;
    if (const long status = startOpening(root, subKey, result, path); status != ERROR_SUCCESS)
        return status;
    Store store = load();
    Key *key = findKey(store, path);
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    *result = newHandle(key->path);
    return ERROR_SUCCESS;
}

long RegQueryValueExA(HKEY key, const QByteArray &valueName, std::uint32_t *, std::uint32_t *type, unsigned char *data,
                      std::uint32_t *dataSize)
{
    const QByteArray *path = handlePath(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    Store store = load();
    Key *k = findKey(store, *path);
    if (!k)
        return ERROR_FILE_NOT_FOUND;
    for (const Value &v : k->values) {
        if (!sameName(v.name, valueName))
            continue;
        if (type)
            *type = v.type;
        const auto needed = std::uint32_t(v.data.size());
        if (data) {
            if (!dataSize || *dataSize < needed) {
                if (dataSize)
                    *dataSize = needed;
                return ERROR_MORE_DATA;
            }
            std::memcpy(data, v.data.constData(), needed);
        }
        if (dataSize)
            *dataSize = needed;
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

long RegCreateKeyExA(HKEY root, const QByteArray &subKey, std::uint32_t, const char *, std::uint32_t, std::uint32_t,
                     void *, HKEY *result, std::uint32_t *disposition)
{
    QByteArray path;
    if (const long status = startOpening(root, subKey, result, path); status != ERROR_SUCCESS)
        return status;
    Store store = load();
    if (Key *k = findKey(store, path)) {
        if (disposition)
            *disposition = 2; // opened an existing key
        *result = newHandle(k->path);
        return ERROR_SUCCESS;
    }
    store.push_back(Key{path, {}});
    if (const long status = save(store); status != ERROR_SUCCESS)
        return status;
    if (disposition)
        *disposition = 1; // created a new key
    *result = newHandle(path);
    return ERROR_SUCCESS;
}

long RegSetValueExA(HKEY key, const QByteArray &valueName, std::uint32_t, std::uint32_t type, const unsigned char *data,
                    std::uint32_t dataSize)
{
    const QByteArray *path = handlePath(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    Store store = load();
    Key *k = findKey(store, *path);
    if (!k) {
        store.push_back(Key{*path, {}});
        k = &store.back();
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), data ? qsizetype(dataSize) : 0);
    for (Value &v : k->values) {
        if (sameName(v.name, valueName)) {
            v.type = type;
            v.data = bytes;
            return save(store);
        }
    }
    k->values.push_back(Value{valueName, type, bytes});
    return save(store);
}

long RegCloseKey(HKEY key) { return handles().erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }

} // namespace reg
