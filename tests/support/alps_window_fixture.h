#pragma once
// A worksheet window of the small "Alps" map opened in the main window, on
// its Tools tab; a message box that no test asked for fails the test.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTabWidget>
#include <functional>

#include "../shell/window_fixture.h"
#include "shell/map_window.h"
#include "test_support.h"

namespace kartavel::test {

class AlpsWindowFixture : public ProgramWindowFixture {
protected:
    static constexpr int kToolsTab = 2;

    // `prepare` runs once the map is in the program folder, before the
    // window opens: to put a gazetteer beside it, or another map in its place
    // (it may set mapPath).
    void openAlps(const std::function<void()> &prepare = {})
    {
        resetProgram();
        prepareMap(QStringLiteral("EUMEAlps.mw0"), AllFeatures());
        if (prepare)
            prepare();
        showMainWindow();
        w = OpenMapWorksheet(QStringLiteral("Alps"), mapPath, QFileInfo(mapPath).size());
        ASSERT_NE(w, nullptr);
        w->SSTab1->setCurrentIndex(kToolsTab);
    }
    void TearDown() override
    {
        for (const BoxRequest &b : unexpected.boxes)
            ADD_FAILURE() << "message: " << b.text.toStdString();
        closeProgram();
    }

    frmMap *w = nullptr;
    BoxRecorder unexpected;
};

} // namespace kartavel::test
