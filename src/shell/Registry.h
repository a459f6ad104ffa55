#pragma once

// Reading and writing the player's registry values, and the installation
// folder lookup that asks the user once when the value is missing.

#include "RegistryStore.h"

#include <QString>
#include <functional>
#include <optional>
#include <variant>

// A value's data: nothing, a text, or a 32-bit number.
using RegData = std::variant<std::monostate, QString, qint32>;

// The program's key under HKEY_LOCAL_MACHINE, spelled as it always was.
inline const QString kRegistryKey = QStringLiteral("SoftWare\\VE3Zeriva");

// Marks "no value stored" when passed as the default of ReadRegistryValue.
inline const QString kEmptyMarker = QStringLiteral("$$EMPTY$$");

// The value's data, or vDefault (the empty text when not given) when the key
// or value is missing, has a type other than text or number, or cannot be read.
RegData ReadRegistryValue(reg::HKEY root, const QString &subKey, const QString &valueName,
                          const RegData &vDefault = QString());

// Fills `data` from an open key. Returns the status of the last registry call,
// or -1 (data untouched) for an absent value or an unhandled type.
long ReadValueData(reg::HKEY key, const QString &valueName, RegData &data);

// Creates or opens the key and stores the value. Returns the status of the
// store (0 when it was kept), which callers may ignore.
long WriteRegistryValue(reg::HKEY root, const QString &subKey, const QString &valueName, const RegData &data,
                        std::uint32_t type);

// Stores text (type 1, with its terminating NUL) or a 32-bit number (type 4).
// Returns the registry call's status, or 0 for any other type (nothing stored).
long WriteValueData(reg::HKEY key, const QString &valueName, std::uint32_t type, const RegData &data);

// Asks the user; returns the typed text, the empty text on Cancel.
using InputBoxFn = std::function<QString(const QString &prompt, const QString &title)>;

// The text stored under the program's key as `sValue`. When it is absent (or
// holds "$$EMPTY$$" in any letter case) and a prompt is given, the user is
// asked in an input box titled "Quorvath" and the answer, whatever it is, is
// stored and returned; without a prompt the empty text is returned.
QString RegistryQuery(const QString &sValue, const std::optional<QString> &vPrompt, const InputBoxFn &inputBox);
