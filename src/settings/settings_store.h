#pragma once
// The settings store: registry-style keys and values over QSettings.
//
// The organisation "Tessaly" and application "Kartavel 2" make the root key
// itself: on Windows it is HKEY_CURRENT_USER\Software\Tessaly\Kartavel 2, here
// ~/.config/Tessaly/Kartavel 2.conf. A key path is the root followed by a
// sub-key such as "\Printing" or "\Worksheet\HdrFtr\Font"; the sub-key becomes a
// settings group. Every key is opened and closed within one call.
#include <QString>
#include <QVariant>
#include <memory>

#include "util/error.h"

class QSettings;

namespace kartavel {

inline constexpr int REG_SZ = 1;
inline constexpr int REG_DWORD = 4;

// Stands for HKEY_CURRENT_USER: the only root the program uses.
enum class RootKey { CurrentUser };

// "Software\Tessaly\Kartavel 2" once Main has set it.
const QString &SettingsRoot();
void SetSettingsRoot(const QString &root);

// One open key: a settings object positioned on the key's group.
class SettingsKey {
public:
    explicit SettingsKey(const QString &keyPath);
    ~SettingsKey();
    SettingsKey(const SettingsKey &) = delete;
    SettingsKey &operator=(const SettingsKey &) = delete;

    bool isValid() const { return mValid; }
    QSettings &settings() { return *mSettings; }

private:
    std::unique_ptr<QSettings> mSettings;
    bool mValid = false;
};

void CreateSettingsKey(const QString &keyPath, RootKey root = RootKey::CurrentUser);
long WriteSetting(const QString &keyPath, const QString &valueName, const QVariant &value,
                  int valueType = REG_SZ);
long ReadSetting(const QString &keyPath, const QString &valueName);
long SetRegistryValue(SettingsKey &key, const QString &valueName, int valueType, const QVariant &value);
long GetRegistryValue(SettingsKey &key, const QString &valueName, QVariant &value);

// The result of the latest ReadSetting: the value read, or an invalid variant.
const QVariant &LastSettingValue();

// True for the empty variant and for an empty stored text alike: the reader
// then takes its default.
bool IsEmptySetting(const QVariant &v);

// The run time's ordinary conversions; each raises 13 (type mismatch) or
// 6 (overflow) on text it cannot convert.
bool ToFlag(const QVariant &v);
qint16 ToInt16(const QVariant &v);
qint32 ToInt32(const QVariant &v);
float ToSingle(const QVariant &v);
QString ToText(const QVariant &v);

// Raises the conversion error again with the setting's key, name and value
// in its description, so that the report says which setting is bad.
[[noreturn]] void RaiseBadSetting(const Error &e, const QString &suffix, const QString &name,
                                  const QVariant &value);

// Reads root + suffix \ name and converts it, or gives the default when the
// value is missing or empty. Conversion errors propagate to the caller's
// scope, naming the setting.
template <typename T, typename Conv>
T ReadSettingOr(const QString &suffix, const QString &name, T fallback, Conv conv)
{
    ReadSetting(SettingsRoot() + suffix, name);
    const QVariant value = LastSettingValue();
    if (IsEmptySetting(value))
        return fallback;
    try {
        return conv(value);
    } catch (const KartavelError &e) {
        RaiseBadSetting(e.error(), suffix, name, value);
    }
}

// The settings file is UTF-8. One written by another tool in Windows-1252
// (the code page the settings were kept in before) is converted once, line by
// line, so that accented texts survive; a UTF-8 file is left untouched.
void ConvertLegacySettingsEncoding();

// Writes root + suffix \ name as text after creating the key.
void WriteTextSetting(const QString &suffix, const QString &name, const QString &text);

} // namespace kartavel
