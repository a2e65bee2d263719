#pragma once
// The application settings, loaded once at start-up and kept for the run.
#include <QString>
#include <array>

namespace kartavel {

// Sub-keys below the settings root.
namespace key {
inline const QString kMRU = QStringLiteral("\\MRU");
inline const QString kPrinting = QStringLiteral("\\Printing");
inline const QString kOptions = QStringLiteral("\\Options");
inline const QString kAutoInsert = QStringLiteral("\\Worksheet\\HdrFtr\\AutoInsert");
inline const QString kFont = QStringLiteral("\\Worksheet\\HdrFtr\\Font");
inline const QString kText = QStringLiteral("\\Worksheet\\HdrFtr\\Text");
inline const QString kVisible = QStringLiteral("\\Worksheet\\HdrFtr\\Visible");
inline const QString kPicture = QStringLiteral("\\Worksheet\\HdrFtr\\Picture");
} // namespace key

struct AppSettingsData {
    qint32 TextColor = 0;
    qint32 LineColor = 0;
    qint16 LineWidth = 5;
    qint32 LMargin = 0;
    qint32 TMargin = 0;
    bool BWPrinting = false;
    bool MarginAdjustment = false;
    bool CascadeWorksheets = false;
    QString CR;
    bool Tips = false;
};

inline constexpr int kMRUSize = 10;
using MRUListData = std::array<QString, kMRUSize>;

AppSettingsData &AppSettings();
MRUListData &MRUList();

// Fills MRUList and AppSettings from the store; conversion failures are
// reported and the setting keeps its earlier value.
void QueryRegistrySettings();

} // namespace kartavel
