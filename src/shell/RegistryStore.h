#pragma once

// The five registry calls the installation-folder lookup needs, named and
// numbered as the Windows ones (status 0 success, 2 not found), working on a
// key/value store of ours that belongs to the user, not the machine: the root
// keeps the name HKEY_LOCAL_MACHINE only because the lookup always asked for
// it. The store is one text file in the REGEDIT4 syntax
//
//     REGEDIT4
//
//     [SoftWare\VE3Zeriva]
//     "Path"="/home/me/velmora/"
//     "N"=dword:0000002a
//
// under the user's configuration folder, read afresh by every call and
// written atomically (temporary file, then rename) by every change. A damaged
// or unreadable file reads as a store without values. So does a file over
// 1 MiB, which is not even read; the first change then moves it aside to
// "registry.reg.damaged" (or, if that name is taken, fails with
// ERROR_ACCESS_DENIED and leaves both files alone). Key and value names
// compare without regard to letter case, as the registry's do. Texts are
// bytes in the locale's encoding. UI thread only.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace reg {

using HKEY = std::uintptr_t;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_MORE_DATA = 234;

inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

inline constexpr std::uint32_t KEY_QUERY_VALUE = 1;
inline constexpr std::uint32_t KEY_ALL_SIX_RIGHTS = 63;

long RegOpenKeyExA(HKEY root, const QByteArray &subKey, std::uint32_t options, std::uint32_t access, HKEY *result);
// With data null only the type and size are reported. The size is in bytes,
// a text's terminating NUL included.
long RegQueryValueExA(HKEY key, const QByteArray &valueName, std::uint32_t *reserved, std::uint32_t *type,
                      unsigned char *data, std::uint32_t *dataSize);
long RegCreateKeyExA(HKEY root, const QByteArray &subKey, std::uint32_t reserved, const char *className,
                     std::uint32_t options, std::uint32_t access, void *security, HKEY *result,
                     std::uint32_t *disposition);
long RegSetValueExA(HKEY key, const QByteArray &valueName, std::uint32_t reserved, std::uint32_t type,
                    const unsigned char *data, std::uint32_t dataSize);
long RegCloseKey(HKEY key);

// Where the store file lives. Defaults to "VelmoraPlayer/registry.reg" under
// the user's configuration folder; tests point it at a temporary folder.
QString storeFilePath();
void setStoreFilePath(const QString &path);

} // namespace reg
