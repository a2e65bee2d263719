#include <gtest/gtest.h>

#include <QSettings>

#include "settings/settings_store.h"
#include "util/error.h"

using namespace kartavel;

namespace {
QSettings RawStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaly"),
                     QStringLiteral("Kartavel 2"));
}
} // namespace

TEST(SettingsStore, WritesTextAndReadsItBack)
{
    WriteTextSetting(QStringLiteral("\\Options"), QStringLiteral("CR"), QStringLiteral("Hello, world"));
    ReadSetting(SettingsRoot() + QStringLiteral("\\Options"), QStringLiteral("CR"));
    EXPECT_EQ(LastSettingValue().toString(), QStringLiteral("Hello, world"));
    // Stored under the group named by the sub-key, as text.
    QSettings raw = RawStore();
    EXPECT_EQ(raw.value(QStringLiteral("Options/CR")).typeId(), QMetaType::QString);
}

TEST(SettingsStore, ReadTypes)
{
    QSettings raw = RawStore();
    raw.setValue(QStringLiteral("Types/Text"), QStringLiteral("7"));
    raw.setValue(QStringLiteral("Types/Dword"), 7);
    raw.setValue(QStringLiteral("Types/Empty"), QString());
    raw.setValue(QStringLiteral("Types/List"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    raw.setValue(QStringLiteral("Types/Binary"), QByteArray("\x01\x02", 2));
    raw.sync();

    struct Case {
        const char *name;
        bool valid;
        bool empty;
    };
    const Case cases[] = {
        {"Text", true, false}, {"Dword", true, false},  {"Empty", true, true},
        {"List", false, true}, {"Binary", false, true}, {"Missing", false, true},
    };
    for (const Case &c : cases) {
        ReadSetting(SettingsRoot() + QStringLiteral("\\Types"), QString::fromLatin1(c.name));
        EXPECT_EQ(LastSettingValue().isValid(), c.valid) << c.name;
        EXPECT_EQ(IsEmptySetting(LastSettingValue()), c.empty) << c.name;
    }
    ReadSetting(SettingsRoot() + QStringLiteral("\\Types"), QStringLiteral("Dword"));
    EXPECT_EQ(ToInt16(LastSettingValue()), 7);
}

TEST(SettingsStore, KeysOutsideTheRootReadAsMissing)
{
    EXPECT_NE(WriteSetting(QStringLiteral("Software\\Other"), QStringLiteral("X"), QStringLiteral("1")), 0);
    ReadSetting(QStringLiteral("Software\\Other"), QStringLiteral("X"));
    EXPECT_FALSE(LastSettingValue().isValid());
}

TEST(SettingsStore, Conversions)
{
    EXPECT_TRUE(ToFlag(QStringLiteral("True")));
    EXPECT_TRUE(ToFlag(QStringLiteral("true")));
    EXPECT_TRUE(ToFlag(QStringLiteral("1")));
    EXPECT_TRUE(ToFlag(QStringLiteral("-1")));
    EXPECT_FALSE(ToFlag(QStringLiteral("False")));
    EXPECT_FALSE(ToFlag(QStringLiteral("0")));
    EXPECT_EQ(ToInt16(QStringLiteral("20")), 20);
    EXPECT_EQ(ToInt16(QStringLiteral("2.5")), 2); // half to even
    EXPECT_EQ(ToInt32(QStringLiteral("-1080")), -1080);
    EXPECT_FLOAT_EQ(ToSingle(QStringLiteral("7.5")), 7.5f);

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
    EXPECT_EQ(number(ToInt32, ""), err::kTypeMismatch);
}
