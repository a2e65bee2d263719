// Saving and opening a worksheet through the program's own commands: the
// library's Mercator world map (maps/ beside the benchmark) with every
// country filled ("Colour All Countries"), 100 place names and 200 drawn objects. BM_SaveWorksheet is "Save
// As" (dialog answered, disk-space test, both files, the message answered); BM_OpenWorksheet is "Open" up to
// the shown worksheet window.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "layout/word_list_layout.h"
#include "settings/settings_store.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "shell/map_window.h"
#include "shell/worksheet_files.h"
#include "util/file_dialog.h"
#include "util/fonts.h"
#include "util/message_box.h"
#include "worksheet/area_fill.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

using namespace kartavel;

namespace {

struct Stage {
    QTemporaryDir dir;
    // Never deleted, as in the program: a window may not outlive the
    // application, and this stage is torn down after it.
    MainWindow *window = nullptr;
    frmMap *worksheet = nullptr;
    QString path;
    bool ready = false;
};

Stage &TheStage(benchmark::State &state)
{
    static Stage stage;
    if (stage.ready)
        return stage;
    // Private settings: nothing here may reach the user's own.
    QStandardPaths::setTestModeEnabled(true);
    SetSettingsRoot(QStringLiteral("Software\\Tessaly\\Kartavel 2"));
    SetMessageBoxHandler([](const BoxRequest &) { return BoxAnswer::No; });
    stage.path = stage.dir.filePath(QStringLiteral("world.mw1"));
    SetFileDialogHandler([p = stage.path](const FileDialogRequest &) { return p; });
    FillFontList(&FontList());
    ChooseDefaultFont(FontList());
    stage.window = new MainWindow;
    stage.window->resize(1400, 1000);
    stage.window->show();
    SetRecentFileRecorder({});

    const QString map = QCoreApplication::applicationDirPath() + QStringLiteral("/maps/WLMEWorld.mw0");
    if (!QFileInfo::exists(map)) {
        state.SkipWithError("maps/WLMEWorld.mw0 is not beside the benchmark (build the map library)");
        return stage;
    }
    stage.worksheet =
        OpenMapWorksheet(QStringLiteral("World - Mercator Projection"), map, QFileInfo(map).size());
    Worksheet &ws = stage.worksheet->ws();
    ws.mintPlaceNameCount = kMaxPlaceNames;
    for (int k = 1; k <= kMaxPlaceNames; ++k) {
        const QString name = QStringLiteral("Place %1").arg(k);
        ws.lstPlaceNames << name;
        ws.lblWordList(k).setCaption(name);
        ws.lblNumber(k).visible = ws.lblWordList(k).visible = ws.linHorizontal(k).visible = true;
    }
    WordListLayout(ws);
    canvas::Canvas &md = ws.mdMap;
    if (ColourAll(md, kAreaKindCountry).areas == 0) {
        state.SkipWithError("the world map has no countries to fill");
        return stage;
    }
    for (int i = 0; i < 100; ++i) {
        const double x = 100 + (i % 10) * 450, y = 100 + (i / 10) * 300;
        md.AddObject(4, x, y, x + 60, y + 60);
        md.AddObject(10, x + 80, y, x + 400, y + 200);
        md.setObjText(QString::number(i + 1));
        md.setObjTag(QString::number(i + 1), QStringLiteral("NumberLabel"));
    }
    stage.ready = true;
    return stage;
}

void BM_SaveWorksheet(benchmark::State &state)
{
    Stage &stage = TheStage(state);
    if (!stage.worksheet)
        return;
    ActivateWorksheet(stage.worksheet->ws());
    for (auto _ : state) {
        const std::optional<QString> saved = SaveWorksheet();
        if (!saved)
            state.SkipWithError("the worksheet was not saved");
    }
    state.counters["mw1_bytes"] = double(QFileInfo(stage.path).size());
    state.counters["mw2_bytes"] = double(QFileInfo(stage.dir.filePath(QStringLiteral("world.mw2"))).size());
}
BENCHMARK(BM_SaveWorksheet)->Unit(benchmark::kMillisecond);

void BM_OpenWorksheet(benchmark::State &state)
{
    Stage &stage = TheStage(state);
    if (!stage.worksheet)
        return;
    if (!QFileInfo::exists(stage.path)) {
        ActivateWorksheet(stage.worksheet->ws());
        SaveWorksheet();
    }
    // A copy of the pair: the staged worksheet's own file would only bring
    // its open window to the front.
    const QString copy = stage.dir.filePath(QStringLiteral("opened.mw1"));
    if (!QFileInfo::exists(copy) &&
        (!QFile::copy(stage.path, copy) || !QFile::copy(stage.dir.filePath(QStringLiteral("world.mw2")),
                                                        stage.dir.filePath(QStringLiteral("opened.mw2"))))) {
        state.SkipWithError("the worksheet could not be copied");
        return;
    }
    for (auto _ : state) {
        OpenWorksheet(copy);
        state.PauseTiming();
        frmMap *opened = ActiveMapWindow();
        if (!opened || opened == stage.worksheet || !opened->isVisible()) {
            state.SkipWithError("the worksheet did not open");
            break;
        }
        opened->subWindow()->close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWorksheet)->Unit(benchmark::kMillisecond);

} // namespace
