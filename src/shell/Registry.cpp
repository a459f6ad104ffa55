/*
 * Reads and writes typed values under a key through the reg calls, each call opening a handle,
 * doing one query or store and closing it again. Reads ask for a value's type and size first, then
 * for its bytes, and turn them into the RegData variant. RegistryQuery combines a read and a write
 * to fetch a text once and keep what the user answers.
 */
#include "Registry.h"

#include <QByteArray>
#include <cstring>

RegData ReadRegistryValue(reg::HKEY root, const QString &subKey, const QString &valueName, const RegData &vDefault)
{
    reg::HKEY handle = 0;
    // A missing key leaves the handle null and the query below fails.
    reg::RegOpenKeyExA(root, subKey.toLocal8Bit(), 0, reg::KEY_QUERY_VALUE, &handle);
    RegData data;
    const long status = ReadValueData(handle, valueName, data);
    reg::RegCloseKey(handle);
    // Only a missing value or empty data falls back to vDefault; a text whose second query failed
    // comes back as the empty text.
    if (status == reg::ERROR_FILE_NOT_FOUND || std::holds_alternative<std::monostate>(data))
        return vDefault;
    return data;
}

long ReadValueData(reg::HKEY key, const QString &valueName, RegData &data)
{
    const QByteArray name = valueName.toLocal8Bit();
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    reg::RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);

    if (type == reg::REG_SZ) {
        if (size == 0) // not even a terminator: nothing to take
            return -1;
        // The first query gave the size with its NUL: for "abc" it is 4, so the buffer takes 4
        // bytes and left(3) keeps "abc".
        QByteArray buffer(qsizetype(size), '\0');
        const long status =
            reg::RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<unsigned char *>(buffer.data()), &size);
        // The stored text without its terminator (a text stored without one
        // loses its last character).
        data = status == reg::ERROR_SUCCESS ? QString::fromLocal8Bit(buffer.left(qsizetype(size) - 1)) : QString();
        return status;
    }
    if (type == reg::REG_DWORD) {
        quint32 number = 0;
        std::uint32_t numberSize = sizeof number;
        const long status =
            reg::RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<unsigned char *>(&number), &numberSize);
        if (status == reg::ERROR_SUCCESS)
            data = qint32(number);
        return status;
    }
    return -1;
}

long WriteRegistryValue(reg::HKEY root, const QString &subKey, const QString &valueName, const RegData &data,
                        std::uint32_t type)
{
    reg::HKEY handle = 0;
    std::uint32_t disposition = 0;
    // When creating fails the handle stays 0, and storing a text or number on it then fails with
    // an invalid handle.
    reg::RegCreateKeyExA(root, subKey.toLocal8Bit(), 0, nullptr, 0, reg::KEY_ALL_SIX_RIGHTS, nullptr, &handle,
                         &disposition);
    const long status = WriteValueData(handle, valueName, type, data);
    reg::RegCloseKey(handle);
    return status;
}

namespace {
QString asText(const RegData &data)
{
    if (const auto *s = std::get_if<QString>(&data))
        return *s;
    if (const auto *n = std::get_if<qint32>(&data))
        return QString::number(*n);
    return {};
}
} // namespace

long WriteValueData(reg::HKEY key, const QString &valueName, std::uint32_t type, const RegData &data)
{
    const QByteArray name = valueName.toLocal8Bit();
    if (type == reg::REG_SZ) {
        // The size counts bytes, so texts in a multi-byte locale keep their end.
        QByteArray bytes = asText(data).toLocal8Bit();
        bytes.append('\0');
        return reg::RegSetValueExA(key, name, 0, type, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                   std::uint32_t(bytes.size()));
    }
    if (type == reg::REG_DWORD) {
        qint32 number = 0;
        if (const auto *n = std::get_if<qint32>(&data))
            number = *n;
        else
            number = asText(data).trimmed().toInt();
        unsigned char bytes[4];
        // The number goes to the store in the machine's byte order.
        std::memcpy(bytes, &number, 4);
        return reg::RegSetValueExA(key, name, 0, type, bytes, 4);
    }
    return 0;
}

QString RegistryQuery(const QString &sValue, const std::optional<QString> &vPrompt, const InputBoxFn &inputBox)
{
    const QString stored = asText(ReadRegistryValue(reg::HKEY_LOCAL_MACHINE, kRegistryKey, sValue, kEmptyMarker));
    if (stored.compare(kEmptyMarker, Qt::CaseInsensitive) != 0)
        return stored;
    if (!vPrompt)
        return QString();
    const QString answer = inputBox ? inputBox(*vPrompt, QStringLiteral("Quorvath")) : QString();
    // An empty answer (Cancel) is stored too, so later calls return the empty text without asking
    // again.
    WriteRegistryValue(reg::HKEY_LOCAL_MACHINE, kRegistryKey, sValue, answer, reg::REG_SZ);
    return answer;
}
