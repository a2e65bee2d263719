#pragma once
// The start of a tool that makes worksheets the way a teacher would, with the
// program's own windows (make_samples, make_ready): no display, no user
// settings (everything the set-up reads is the tool's own), a fixed date, the
// default font, and any message box a failure of the run.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "layout/worksheet_setup.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "shell/main_menus.h"
#include "util/fonts.h"
#include "util/message_box.h"

namespace kartavel::tools {

// Says what went wrong, as `tool`, and ends the run.
[[noreturn]] inline void FailAs(const char *tool, const QString &what)
{
    std::fprintf(stderr, "%s: %s\n", tool, qPrintable(what));
    std::exit(1);
}

class WorksheetTool {
public:
    // `footer` is the line every page the tool makes carries at its foot.
    WorksheetTool(const char *name, int &argc, char **argv, const QString &footer)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(mHome.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(mHome.filePath(QStringLiteral("data"))));
        mApp.emplace(argc, argv);
        SetMessageBoxHandler([name](const BoxRequest &r) -> BoxAnswer {
            FailAs(name, QStringLiteral("unexpected message: %1").arg(r.text));
        });
        SetSettingsRoot(QStringLiteral("Software\\Tessaly\\Kartavel 2"));
        AppSettings().CR = footer;
        AutoInsert().Today = [] { return QDate(2026, 9, 1); };
        FillFontList(&FontList());
        ChooseDefaultFont(FontList());
    }
    WorksheetTool(const WorksheetTool &) = delete;
    WorksheetTool &operator=(const WorksheetTool &) = delete;

private:
    QTemporaryDir mHome;
    std::optional<QApplication> mApp;
};

} // namespace kartavel::tools
