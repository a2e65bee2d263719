#pragma once
// What the tests of the program's windows share: a program folder with one
// map in its "maps" folder, the fonts chosen as at start-up, and the main
// window shown over that folder.
#include <gtest/gtest.h>

#include <QSize>
#include <QTemporaryDir>
#include <memory>

#include "map_fixture.h"
#include "settings/settings_store.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "util/fonts.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel::test {

class ProgramWindowFixture : public ::testing::Test {
protected:
    // No worksheets, and the program's own settings root.
    static void resetProgram()
    {
        ResetWorksheetGlobals();
        SetSettingsRoot(QStringLiteral("Software\\Tessaly\\Kartavel 2"));
    }

    // The fonts chosen as at start-up, and the map `fileName` with `features`
    // written into the program folder's maps.
    void prepareMap(const QString &fileName, const QStringList &features)
    {
        FillFontList(&FontList());
        ChooseDefaultFont(FontList());
        mapPath = WriteMap(program.filePath(QStringLiteral("maps")), fileName, features);
    }

    void showMainWindow(QSize size = QSize(1400, 1000))
    {
        window = std::make_unique<MainWindow>();
        menus = window->menus();
        menus->setProperty("programFolder", program.path());
        window->resize(size);
        window->show();
    }

    void closeProgram()
    {
        window.reset();
        ResetWorksheetGlobals();
    }

    QTemporaryDir program;
    QString mapPath;
    std::unique_ptr<MainWindow> window;
    MainMenus *menus = nullptr;
};

} // namespace kartavel::test
