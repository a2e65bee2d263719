/*
 * Maps registry-style key paths onto QSettings groups in the user scope. Each read or write builds
 * a SettingsKey for one path, which opens a QSettings object and enters the group formed from the
 * part of the path below the root; a path outside the root makes an invalid key, and the call
 * returns an error status without touching the store. ReadSetting keeps what it read in one
 * process-wide value that LastSettingValue returns, so a caller must take that value before the
 * next read. The conversion helpers parse numbers or text and raise type-mismatch or overflow
 * errors, and RaiseBadSetting raises them again naming the setting. ConvertLegacySettingsEncoding
 * rewrites a settings file that is not valid UTF-8.
 */
#include "settings/settings_store.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>
#include <cmath>
#include <limits>

#include "util/ansi_text.h"
#include "util/error.h"

namespace kartavel {
namespace {
QString &Root()
{
    // The default root; SetSettingsRoot replaces it, and every key path is matched against
    // whatever it holds then.
    static QString root = QStringLiteral("Software\\Tessaly\\Kartavel 2");
    return root;
}

QVariant &Last()
{
    // Shared by every read: each ReadSetting overwrites it, with an invalid variant when nothing
    // was found.
    static QVariant last;
    return last;
}

// Key paths below the root become groups; anything outside it is refused,
// because the program keeps nothing elsewhere.
bool GroupOf(const QString &keyPath, QString *group)
{
    const QString &root = Root();
    // The prefix test ignores case, so "software\..." matches a root written "Software\...".
    if (!keyPath.startsWith(root, Qt::CaseInsensitive))
        return false;
    QString rest = keyPath.mid(root.size());
    // What follows the root must start with a backslash, so root + "Extra" is refused rather than
    // taken as a sub-key.
    if (!rest.isEmpty() && rest.front() != u'\\')
        return false;
    // "\Worksheet\HdrFtr\Font" becomes the group "Worksheet/HdrFtr/Font"; the root alone gives an
    // empty group, the top level.
    rest.replace(u'\\', u'/');
    while (rest.startsWith(u'/'))
        rest.remove(0, 1);
    *group = rest;
    return true;
}

// Status values: 2 when a value is missing or its path lies outside the root, 5 when a write's
// path is refused or the store cannot be written, 13 when a REG_DWORD value is not an integer.
constexpr long kErrorFileNotFound = 2; // the registry's "not found"
constexpr long kErrorAccessDenied = 5;
constexpr long kErrorInvalidData = 13;

double ParseNumber(const QVariant &v)
{
    // Integer and floating variants convert directly; anything else, ULongLong included, goes
    // through its text.
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt)
        return v.toLongLong();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return v.toDouble();
    const QString s = v.toString().trimmed();
    bool ok = false;
    // Text is tried in the user's locale first, then in the C locale.
    double d = QLocale().toDouble(s, &ok);
    if (!ok)
        d = QLocale::c().toDouble(s, &ok);
    // Text with the "&H" prefix is read as hexadecimal: "&H10" gives 16.
    if (!ok && (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))) {
        const qlonglong h = s.mid(2).toLongLong(&ok, 16);
        d = double(h);
    }
    // Unparsable text, or a result that is infinite or not a number, raises type mismatch.
    if (!ok || !std::isfinite(d))
        Raise(err::kTypeMismatch, QString());
    return d;
}

template <typename I> I ToInteger(const QVariant &v)
{
    // Rounds half to even, as the classic integer conversions do.
    const double r = std::nearbyint(ParseNumber(v));
    // The range test comes after rounding: for qint16, 32767.4 gives 32767 and passes, while
    // 32767.6 gives 32768 and raises overflow.
    if (r < double(std::numeric_limits<I>::min()) || r > double(std::numeric_limits<I>::max()))
        Raise(err::kOverflow, QString());
    return static_cast<I>(r);
}
} // namespace

const QString &SettingsRoot()
{
    return Root();
}
void SetSettingsRoot(const QString &root)
{
    Root() = root;
}

// The group is entered only for a valid, non-empty group; an invalid key stays at the top level,
// and callers test isValid before using it.
SettingsKey::SettingsKey(const QString &keyPath)
    : mSettings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Tessaly"), QStringLiteral("Kartavel 2")))
{
    QString group;
    mValid = GroupOf(keyPath, &group);
    if (mValid && !group.isEmpty())
        mSettings->beginGroup(group);
}

// Defaulted here, where QSettings is a complete type, as the unique_ptr's deleter needs.
SettingsKey::~SettingsKey() = default;

// The root argument is ignored; building the key only checks the path.
void CreateSettingsKey(const QString &keyPath, RootKey)
{
    // Groups come into being with their first value; nothing to create.
    SettingsKey key(keyPath);
    (void)key;
}

long WriteSetting(const QString &keyPath, const QString &valueName, const QVariant &value, int valueType)
{
    SettingsKey key(keyPath);
    // A path outside the root returns 5 and writes nothing.
    if (!key.isValid())
        return kErrorAccessDenied;
    return SetRegistryValue(key, valueName, valueType, value);
}

long ReadSetting(const QString &keyPath, const QString &valueName)
{
    QVariant value;
    long status = kErrorFileNotFound;
    SettingsKey key(keyPath);
    // The last value is set even on failure, to an invalid variant, so a failed read never leaves
    // the previous value behind.
    if (key.isValid())
        status = GetRegistryValue(key, valueName, value);
    Last() = value;
    return status;
}

long SetRegistryValue(SettingsKey &key, const QString &valueName, int valueType, const QVariant &value)
{
    // REG_SZ goes through ToText, so a bool is stored as "True" or "False"; REG_DWORD needs a
    // value that converts to int, else 13; any other type returns 0 without writing or syncing.
    switch (valueType) {
    case REG_SZ: key.settings().setValue(valueName, ToText(value)); break;
    case REG_DWORD: {
        bool ok = false;
        const qint32 n = value.toInt(&ok);
        if (!ok)
            return kErrorInvalidData;
        key.settings().setValue(valueName, n);
        break;
    }
    default: return 0;
    }
    key.settings().sync();
    // sync flushes to the store; a store left in error after it gives 5.
    return key.settings().status() == QSettings::NoError ? 0 : kErrorAccessDenied;
}

long GetRegistryValue(SettingsKey &key, const QString &valueName, QVariant &value)
{
    // Cleared first, so every non-zero return leaves the value invalid.
    value = QVariant();
    const QVariant stored = key.settings().value(valueName);
    if (!stored.isValid())
        return kErrorFileNotFound;
    // Only text and integer values are accepted; any other stored type returns -1.
    switch (stored.typeId()) {
    case QMetaType::QString: value = stored; return 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // A 32-bit number written by another tool; anything wider is foreign.
        bool ok = false;
        const qlonglong n = stored.toLongLong(&ok);
        // The range runs from the signed minimum to the unsigned maximum, so signed and unsigned
        // 32-bit writes both fit; the cast then wraps, so 4294967295 reads as -1.
        if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<quint32>::max())
            return -1;
        value = static_cast<qint32>(static_cast<quint32>(n));
        return 0;
    }
    default: return -1;
    }
}

const QVariant &LastSettingValue()
{
    return Last();
}

bool IsEmptySetting(const QVariant &v)
{
    // A stored "" counts as empty; " " does not.
    return !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool ToFlag(const QVariant &v)
{
    // Text "true" or "FALSE", in any case, is read as a word; other text must be a number: "-1" is
    // true, "0" false, "yes" raises type mismatch.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return ParseNumber(v) != 0.0;
}

qint16 ToInt16(const QVariant &v)
{
    return ToInteger<qint16>(v);
}
qint32 ToInt32(const QVariant &v)
{
    return ToInteger<qint32>(v);
}

float ToSingle(const QVariant &v)
{
    const double d = ParseNumber(v);
    // A magnitude beyond the largest float raises overflow: 1e39 does.
    if (std::fabs(d) > double(std::numeric_limits<float>::max()))
        Raise(err::kOverflow, QString());
    return static_cast<float>(d);
}

QString ToText(const QVariant &v)
{
    // The words match those ToFlag accepts, so a flag written as text reads back the same.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

void RaiseBadSetting(const Error &e, const QString &suffix, const QString &name, const QVariant &value)
{
    QString shown = ToText(value);
    // A value longer than 60 characters is cut to 60 followed by "...", so a long value does not
    // swamp the report.
    if (shown.size() > 60)
        shown = shown.left(60) + QStringLiteral("...");
    // The error's own description is used when there is one, else the standard text for its
    // number.
    const QString what = e.description.isEmpty() ? DescriptionOf(e.number) : e.description;
    Raise(e.number, QStringLiteral("%1 in the setting \"%2\\%3\" (\"%4\")")
                        .arg(what, SettingsRoot() + suffix, name, shown));
}

void ConvertLegacySettingsEncoding()
{
    // The file behind the same native user-scope settings that SettingsKey opens.
    const QString path = QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaly"),
                                   QStringLiteral("Kartavel 2"))
                             .fileName();
    QFile file(path);
    // A settings file is small; anything else is not ours to convert.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(4) << 20))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8.decode(bytes); // the decoder works only when its result is taken
    // A file that decodes as UTF-8 without error is left as it is.
    if (!utf8.hasError())
        return;
    // Line by line: a file that both tools wrote to keeps its UTF-8 lines.
    QStringList lines;
    // Split on '\n' and joined again with '\n', so the line structure, including any '\r' before a
    // break, stays as it was.
    for (const QByteArray &line : bytes.split('\n'))
        lines.append(DecodeAnsiText(line));
    const QString text = lines.join(u'\n');
    // QSaveFile writes a temporary file and replaces the original only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(text.toUtf8());
    out.commit();
}

void WriteTextSetting(const QString &suffix, const QString &name, const QString &text)
{
    // The status of the write is not returned.
    CreateSettingsKey(SettingsRoot() + suffix);
    WriteSetting(SettingsRoot() + suffix, name, text, REG_SZ);
}

} // namespace kartavel
