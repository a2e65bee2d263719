/*
 * Tests the settings store directly: WriteTextSetting stores text under a sub-key of the root,
 * ReadSetting looks a value up by full path and leaves it for LastSettingValue, and ReadSettingOr
 * with a converter throws a KartavelError naming the setting. It also covers which stored types
 * read as valid or empty, the one-time conversion of a legacy code-page file, keys outside the
 * root, and the text converters. The tests share the user settings file, so those that write raw
 * contents clear it and sync at the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "settings/settings_store.h"
#include "test_support.h"
#include "util/error.h"

using namespace kartavel;

namespace {
// Opens the native store at user scope with the names the code under test uses, so a test can see
// what actually landed in the file.
QSettings RawStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaly"),
                     QStringLiteral("Kartavel 2"));
}
} // namespace

TEST(SettingsStore, WritesTextAndReadsItBack)
{
    WriteTextSetting(QStringLiteral("\\Options"), QStringLiteral("CR"), QStringLiteral("Hello, world"));
    // Writing takes a sub-key under the root, while reading takes the full path built from
    // SettingsRoot().
    ReadSetting(SettingsRoot() + QStringLiteral("\\Options"), QStringLiteral("CR"));
    EXPECT_EQ(LastSettingValue().toString(), QStringLiteral("Hello, world"));
    // Stored under the group named by the sub-key, as text.
    QSettings raw = RawStore();
    EXPECT_EQ(raw.value(QStringLiteral("Options/CR")).typeId(), QMetaType::QString);
}

// Replaces the settings file with these lines, as another tool would write it.
void WriteSettingsFile(const QByteArray &contents)
{
    const QString path = RawStore().fileName();
    // Syncing first flushes pending changes so they cannot overwrite the new file later; syncing
    // after makes QSettings read the new contents.
    test::RawSettings().sync();
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contents);
    f.close();
    test::RawSettings().sync();
}

TEST(SettingsStore, ReadTypes)
{
    // Typed values as a tool that keeps types writes them: a 32-bit number
    // (the registry's DWORD), a 64-bit one too wide for it, a list and bytes.
    WriteSettingsFile("[Types]\n"
                      "Text=7\n"
                      "Dword=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\a)\n"
                      "Wide=@Variant(\\0\\0\\0\\x4\\0\\0\\0\\x1\\0\\0\\0\\0)\n"
                      "Empty=\n"
                      "List=a, b\n"
                      "Binary=@ByteArray(\\x1\\x2)\n");
    {
        // The fixture is what its names say.
        QSettings raw = RawStore();
        ASSERT_EQ(raw.value(QStringLiteral("Types/Dword")).typeId(), QMetaType::Int);
        ASSERT_EQ(raw.value(QStringLiteral("Types/Wide")).typeId(), QMetaType::LongLong);
        ASSERT_EQ(raw.value(QStringLiteral("Types/Binary")).typeId(), QMetaType::QByteArray);
    }

    struct Case {
        const char *name;
        bool valid;
        bool empty;
    };
    // Text and the 32-bit number read as valid; the 64-bit number, the list and the bytes read as
    // invalid, like a missing key; an empty value is valid yet counts as empty.
    const Case cases[] = {
        {"Text", true, false}, {"Dword", true, false},  {"Wide", false, true},    {"Empty", true, true},
        {"List", false, true}, {"Binary", false, true}, {"Missing", false, true},
    };
    for (const Case &c : cases) {
        ReadSetting(SettingsRoot() + QStringLiteral("\\Types"), QString::fromLatin1(c.name));
        EXPECT_EQ(LastSettingValue().isValid(), c.valid) << c.name;
        EXPECT_EQ(IsEmptySetting(LastSettingValue()), c.empty) << c.name;
    }
    ReadSetting(SettingsRoot() + QStringLiteral("\\Types"), QStringLiteral("Dword"));
    EXPECT_EQ(LastSettingValue().typeId(), QMetaType::Int);
    // A typed number comes back as a number, not as text.
    EXPECT_EQ(ToInt16(LastSettingValue()), 7);
    test::RawSettings().clear();
    test::RawSettings().sync();
}

TEST(SettingsStore, AValueThatDoesNotConvertNamesItsSetting)
{
    WriteTextSetting(QStringLiteral("\\Printing"), QStringLiteral("LineWidth"), QStringLiteral("wide"));
    WriteTextSetting(QStringLiteral("\\Printing"), QStringLiteral("TMargin"), QStringLiteral("99999999999"));
    struct Case {
        const char *name;
        qint32 number;
        const char *says;
    };
    // Both messages give the full key path under the root; the mismatch also quotes the bad value,
    // and 99999999999 overflows the 16-bit target.
    const Case cases[] = {
        {"LineWidth", err::kTypeMismatch,
         "Type mismatch in the setting \"Software\\Tessaly\\Kartavel "
         "2\\Printing\\LineWidth\" (\"wide\")"},
        {"TMargin", err::kOverflow,
         "Overflow in the setting \"Software\\Tessaly\\Kartavel 2\\Printing\\TMargin\""},
    };
    for (const Case &c : cases) {
        try {
            // A value that does not convert throws instead of falling back to the default 0.
            ReadSettingOr<qint16>(QStringLiteral("\\Printing"), QString::fromLatin1(c.name), 0, ToInt16);
            ADD_FAILURE() << c.name << " converted";
        } catch (const KartavelError &e) {
            EXPECT_EQ(e.error().number, c.number) << c.name;
            EXPECT_TRUE(e.error().description.startsWith(QString::fromUtf8(c.says)))
                << e.error().description.toStdString();
        }
    }
    test::RawSettings().clear();
    test::RawSettings().sync();
}

TEST(SettingsStore, AWindows1252FileKeepsItsAccents)
{
    // Written by another tool in the old code page, with one UTF-8 line too.
    WriteSettingsFile("[Options]\n"
                      "CR=Caf\xe9 \x93Kartenk\xfcnde\x94\n"
                      "Other=na\xc3\xafve\n");
    // The legacy bytes must come out as the accented letters and curly quotes expected below,
    // while the line already in UTF-8 reads as it was.
    ConvertLegacySettingsEncoding();
    test::RawSettings().sync();
    const auto read = [](const char *name) {
        ReadSetting(SettingsRoot() + QStringLiteral("\\Options"), QString::fromLatin1(name));
        return LastSettingValue().toString();
    };
    EXPECT_EQ(read("CR"), QString::fromUtf16(u"Caf\u00e9 \u201cKartenk\u00fcnde\u201d"));
    EXPECT_EQ(read("Other"), QString::fromUtf16(u"na\u00efve"));
    // Converted once: a UTF-8 file is left byte for byte.
    QFile f(RawStore().fileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray converted = f.readAll();
    f.close();
    // A second run on the converted file must leave its bytes unchanged, so the conversion never
    // applies twice.
    ConvertLegacySettingsEncoding();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), converted);
    test::RawSettings().clear();
    test::RawSettings().sync();
}

TEST(SettingsStore, KeysOutsideTheRootReadAsMissing)
{
    // Writing outside the root is refused with a nonzero result, and reading there gives an
    // invalid value.
    EXPECT_NE(WriteSetting(QStringLiteral("Software\\Other"), QStringLiteral("X"), QStringLiteral("1")), 0);
    ReadSetting(QStringLiteral("Software\\Other"), QStringLiteral("X"));
    EXPECT_FALSE(LastSettingValue().isValid());
}

TEST(SettingsStore, Conversions)
{
    EXPECT_TRUE(ToFlag(QStringLiteral("True")));
    EXPECT_TRUE(ToFlag(QStringLiteral("true")));
    EXPECT_TRUE(ToFlag(QStringLiteral("1")));
    // Both 1 and -1 read as true.
    EXPECT_TRUE(ToFlag(QStringLiteral("-1")));
    EXPECT_FALSE(ToFlag(QStringLiteral("False")));
    EXPECT_FALSE(ToFlag(QStringLiteral("0")));
    EXPECT_EQ(ToInt16(QStringLiteral("20")), 20);
    EXPECT_EQ(ToInt16(QStringLiteral("2.5")), 2); // half to even
    EXPECT_EQ(ToInt32(QStringLiteral("-1080")), -1080);
    EXPECT_FLOAT_EQ(ToSingle(QStringLiteral("7.5")), 7.5f);

    // Returns the error number a converter throws for the text, or 0 when it converts; generic, so
    // one lambda serves each converter.
    const auto number = [](auto f, const char *text) {
        try {
            f(QVariant(QString::fromLatin1(text)));
        } catch (const KartavelError &e) {
            return e.error().number;
        }
        return 0;
    };
    EXPECT_EQ(number(ToInt16, "abc"), err::kTypeMismatch);
    EXPECT_EQ(number(ToInt16, "40000"), err::kOverflow);
    EXPECT_EQ(number(ToFlag, "maybe"), err::kTypeMismatch);
    // Empty text is a type mismatch, not zero.
    EXPECT_EQ(number(ToInt32, ""), err::kTypeMismatch);
}
