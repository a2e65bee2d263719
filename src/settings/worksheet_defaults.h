#pragma once
// The header, footer and picture presets that every new worksheet takes. The
// header and footer editor writes them; every worksheet set-up re-reads them,
// so a changed preset shows on the next worksheet without a restart.
#include <QString>
#include <array>

namespace kartavel {

inline constexpr int kHeaderFieldCount = 7;
inline constexpr int kFooterFieldCount = 3;

struct WorksheetDefaultsData {
    bool PictureVisible = false;
    bool PictureLeft = false;
    QString PicturePath;
    QString Font;
    std::array<QString, kHeaderFieldCount> HeaderText;
    std::array<bool, kHeaderFieldCount> HeaderVisible{};
    std::array<float, kHeaderFieldCount> HeaderFontSize{};
    // Index 2, the "Answer Key" mark, keeps its own caption.
    std::array<QString, kFooterFieldCount> FooterText;
    // Only index 1 is read; the others keep what the page has.
    std::array<bool, kFooterFieldCount> FooterVisible{};
    std::array<float, kFooterFieldCount> FooterFontSize{};
    bool AutoDate = false;
    bool AutoQuote = false;
    QString Comments;
    QString DateField;
};

// The built-in values that stand in for a missing or empty stored value.
struct HeaderFieldDefault {
    const char *text;
    bool visible;
    float fontSize;
};
const std::array<HeaderFieldDefault, kHeaderFieldCount> &HeaderFieldDefaults();
inline constexpr float kFooterNoticeFontSize = 4.5f;
inline constexpr float kFooterNumberFontSize = 6.0f;
inline constexpr float kAnswerKeyFontSize = 6.75f;

// The one record for the whole process.
WorksheetDefaultsData &WorksheetDefaults();

// Refills WorksheetDefaults from the settings store. A value that cannot be
// converted is reported and the field keeps what it had; reading goes on.
void QueryRegistryWorksheet();

} // namespace kartavel
