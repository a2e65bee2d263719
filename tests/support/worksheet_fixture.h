#pragma once
// A fixture for tests that build worksheet pages: private settings, recorded
// message boxes, a fixed date and fixed riddle and quotation draws, and the
// new-worksheet sequence without any window.
#include <gtest/gtest.h>

#include <QSettings>
#include <vector>

#include "layout/worksheet_setup.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "settings/worksheet_defaults.h"
#include "test_support.h"
#include "util/message_box.h"
#include "layout/map_frame.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel::test {

inline const QString kFixedRiddle =
    QStringLiteral("What has a thousand rivers but no water, and towns but no houses? A map.");
inline const QString kFixedQuotation =
    QStringLiteral("It is not down in any map; true places never are. - Herman Melville, 'Moby-Dick'");
inline const QString kFixedCustom = QStringLiteral("Our class motto: look closely.");
inline const QDate kFixedDate{2026, 3, 5};

class WorksheetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        raw().clear();
        raw().sync();
        WorksheetDefaults() = WorksheetDefaultsData{};
        AppSettings() = AppSettingsData{};
        AppSettings().CR = QStringLiteral("Copy freely for your class.  Made with Kartavel 2");
        ResetWorksheetGlobals();
        mOldSources = AutoInsert();
        AutoInsert().RandomRiddle = [] { return kFixedRiddle; };
        AutoInsert().RandomQuotation = [] { return kFixedQuotation; };
        AutoInsert().RandomCustomQuote = [] { return kFixedCustom; };
        AutoInsert().Today = [] { return kFixedDate; };
    }
    void TearDown() override
    {
        AutoInsert() = mOldSources;
        ResetWorksheetGlobals();
    }

    static QSettings &raw() { return test::RawSettings(); }
    static void put(const QString &suffix, const QString &name, const QString &text)
    {
        WriteTextSetting(suffix, name, text);
    }

    // What the worksheet window's load does for a new worksheet, page side.
    Worksheet &newWorksheet() { return NewWorksheetPage(); }

    // The picture as the worksheet's map at its 100 % size, the frame fitted to it.
    static void putPicture(Worksheet &ws, const canvas::Picture &picture)
    {
        ws.mdMap.setPicture(picture);
        ws.mdMap.setPicFit(2);
        ws.mdMap.setPicFit(0);
        ws.mlngBaseXSize = qRound(ws.mdMap.PicXSize());
        ws.mlngBaseYSize = qRound(ws.mdMap.PicYSize());
        FitFrameToMap(ws);
    }

    bool anyReport() const
    {
        for (const BoxRequest &b : boxes) {
            if (b.text.contains(QStringLiteral("Procedure:")))
                return true;
        }
        return false;
    }

    BoxRecorder recorder;
    std::vector<BoxRequest> &boxes = recorder.boxes;

private:
    AutoInsertSources mOldSources;
};

} // namespace kartavel::test
