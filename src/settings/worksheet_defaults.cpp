/*
 * Holds the built-in header defaults and the process-wide worksheet defaults record, which
 * QueryRegistryWorksheet refills from the settings store. Every value goes through ReadInto, which
 * runs ReadSettingOr inside one ErrorScope step, so a conversion error is handled by the scope,
 * the field keeps its earlier value and the following reads still run. Header field i pairs entry
 * i of the built-in table with the value "Header<i>" under three keys: text, visibility and font.
 * The notice footer is copied from AppSettings().CR, so it holds the stored notice only when
 * QueryRegistrySettings has run first.
 */
#include "settings/worksheet_defaults.h"

#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "util/error_reporting.h"

namespace kartavel {

const std::array<HeaderFieldDefault, kHeaderFieldCount> &HeaderFieldDefaults()
{
    // Entry i is the default for "Header<i>", so the order of the seven entries is the order of
    // the header fields.
    static const std::array<HeaderFieldDefault, kHeaderFieldCount> defaults{{
        {"Name:", true, 6.0f},
        {"Date:", true, 6.0f},
        {"Class:", false, 6.0f},
        {"Teacher:", false, 6.0f},
        {"Map", true, 9.75f},
        {"Why didn't the ocean say hello? Because it waves.", false, 4.5f},
        {"Complete the Activity.", false, 5.25f},
    }};
    return defaults;
}

WorksheetDefaultsData &WorksheetDefaults()
{
    static WorksheetDefaultsData defaults;
    return defaults;
}

namespace {
template <typename T, typename Conv>
void ReadInto(ErrorScope &es, const QString &suffix, const QString &name, T &field, const T &fallback,
              Conv conv)
{
    // The field is assigned only when the conversion returns; an error inside the step leaves it
    // untouched.
    es.step([&] { field = ReadSettingOr<T>(suffix, name, fallback, conv); });
}
} // namespace

void QueryRegistryWorksheet()
{
    ErrorScope es(QStringLiteral("modQueryRegistry"), QStringLiteral("QueryRegistryWorksheet"));
    WorksheetDefaultsData &d = WorksheetDefaults();
    const auto &fields = HeaderFieldDefaults();

    // Flags come as check box states ("1") or as true/false; any non-zero
    // number, negative included, is on.
    ReadInto(es, key::kPicture, QStringLiteral("PictureVisible"), d.PictureVisible, false, ToFlag);
    ReadInto(es, key::kPicture, QStringLiteral("PictureLeft"), d.PictureLeft, false, ToFlag);
    ReadInto(es, key::kPicture, QStringLiteral("PicturePath"), d.PicturePath, QString(), ToText);
    ReadInto(es, key::kFont, QStringLiteral("Font"), d.Font, QStringLiteral("Arial"), ToText);

    // Names "Header0" to "Header6", one per field.
    const auto header = [](int i) { return QStringLiteral("Header%1").arg(i); };
    for (int i = 0; i < kHeaderFieldCount; ++i)
        ReadInto(es, key::kText, header(i), d.HeaderText[i], QString::fromLatin1(fields[i].text), ToText);
    for (int i = 0; i < kHeaderFieldCount; ++i)
        ReadInto(es, key::kVisible, header(i), d.HeaderVisible[i], fields[i].visible, ToFlag);
    for (int i = 0; i < kHeaderFieldCount; ++i)
        ReadInto(es, key::kFont, header(i), d.HeaderFontSize[i], fields[i].fontSize, ToSingle);

    const QString footer1 = QStringLiteral("Footer1");
    // Only Footer1, the worksheet number, is read from the store.
    ReadInto(es, key::kText, footer1, d.FooterText[1], QStringLiteral("WS#:"), ToText);
    // Footer 0 is the notice, taken from the application settings rather than read here.
    d.FooterText[0] = AppSettings().CR;
    ReadInto(es, key::kVisible, footer1, d.FooterVisible[1], false, ToFlag);
    ReadInto(es, key::kFont, footer1, d.FooterFontSize[1], kFooterNumberFontSize, ToSingle);
    // The notice and answer-key sizes are fixed, not stored.
    d.FooterFontSize[0] = kFooterNoticeFontSize;
    d.FooterFontSize[2] = kAnswerKeyFontSize;

    ReadInto(es, key::kAutoInsert, QStringLiteral("AutoDate"), d.AutoDate, false, ToFlag);
    // Unlike the other flags, AutoQuote is on when nothing is stored.
    ReadInto(es, key::kAutoInsert, QStringLiteral("AutoQuote"), d.AutoQuote, true, ToFlag);
    ReadInto(es, key::kAutoInsert, QStringLiteral("Comments"), d.Comments, QStringLiteral("Riddle"), ToText);
    ReadInto(es, key::kAutoInsert, QStringLiteral("DateField"), d.DateField, QStringLiteral("Field 2"),
             ToText);
}

} // namespace kartavel
