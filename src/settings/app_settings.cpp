#include "settings/app_settings.h"

#include "settings/settings_store.h"
#include "util/error_reporting.h"

namespace kartavel {

AppSettingsData &AppSettings()
{
    static AppSettingsData settings;
    return settings;
}

MRUListData &MRUList()
{
    static MRUListData list;
    return list;
}

void QueryRegistrySettings()
{
    ErrorScope es(QStringLiteral("modQueryRegistry"), QStringLiteral("QueryRegistrySettings"));
    AppSettingsData &s = AppSettings();
    const QString &root = SettingsRoot();

    for (int i = 0; i < kMRUSize; ++i) {
        es.step([&] {
            ReadSetting(root + key::kMRU, QStringLiteral("FileName%1").arg(i));
            MRUList()[i] = ToText(LastSettingValue());
        });
    }
    // The colours convert without an emptiness test: a missing value is 0.
    const auto colour = [&](const QString &name, qint32 &field) {
        es.step([&] {
            ReadSetting(root + key::kPrinting, name);
            field = LastSettingValue().isValid() ? ToInt32(LastSettingValue()) : 0;
        });
    };
    colour(QStringLiteral("TextColor"), s.TextColor);
    colour(QStringLiteral("LineColor"), s.LineColor);
    es.step([&] {
        s.LineWidth = ReadSettingOr<qint16>(key::kPrinting, QStringLiteral("LineWidth"), 5, ToInt16);
    });
    es.step(
        [&] { s.LMargin = ReadSettingOr<qint32>(key::kPrinting, QStringLiteral("LMargin"), 0, ToInt32); });
    es.step(
        [&] { s.TMargin = ReadSettingOr<qint32>(key::kPrinting, QStringLiteral("TMargin"), 0, ToInt32); });
    es.step([&] {
        s.BWPrinting = ReadSettingOr<bool>(key::kPrinting, QStringLiteral("BWPrinting"), false, ToFlag);
    });
    es.step([&] {
        s.CascadeWorksheets =
            ReadSettingOr<bool>(key::kOptions, QStringLiteral("CascadeWorksheets"), false, ToFlag);
    });
    es.step([&] {
        s.MarginAdjustment =
            ReadSettingOr<bool>(key::kPrinting, QStringLiteral("MarginAdjustment"), false, ToFlag);
    });
    es.step([&] {
        s.CR = ReadSettingOr<QString>(key::kOptions, QStringLiteral("CR"), kDefaultNotice, ToText);
        // Earlier builds stored a placeholder address as the notice; it
        // must not reach paper. A notice the teacher wrote is kept as it is.
        if (s.CR == QLatin1String("www.kartavel.example"))
            s.CR = kDefaultNotice;
    });
    // Tips converts without an emptiness test: a missing value is false.
    es.step([&] {
        ReadSetting(root + key::kOptions, QStringLiteral("Tips"));
        s.Tips = LastSettingValue().isValid() && ToFlag(LastSettingValue());
    });
}

} // namespace kartavel
