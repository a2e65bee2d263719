#pragma once
// Save, Save As and Open through the main window: the fixture the save and
// open tests share, with a worksheet changed in every way the pair keeps.
#include "files_fixture.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>

namespace kartavel::test {

class SaveOpen : public FilesFixture {
protected:
    // A worksheet changed in every way the settings file and the picture keep.
    frmMap *editedWorksheet()
    {
        frmMap *w = newWorksheet();
        Worksheet &ws = w->ws();
        ws.lblHeaderTextFields[4].setCaption(QStringLiteral("Capitals of Europe"));
        ws.lblHeaderTextFields[4].setFontName(QStringLiteral("Liberation Serif"));
        ws.lblHeaderTextFields[4].setFontSize(11.25);
        ws.lblHeaderTextFields[4].setItalic(true);
        ws.lblHeaderTextFields[4].foreColor = RGBRef(0, 0, 160);
        ws.lblHeaderTextFields[2].visible = false;
        ws.lblFooterTextFields[0].setCaption(QStringLiteral("Class 7B, spring term"));
        ws.lblFooterTextFields[0].left = 777;
        ws.lstPlaceNames = {QStringLiteral("Paris"), QStringLiteral("Roma"), QStringLiteral("Zürich")};
        ws.mintPlaceNameCount = 3;
        for (int n = 1; n <= 3; ++n) {
            ws.lblNumber(n).setCaption(QStringLiteral("%1.").arg(n));
            ws.lblNumber(n).visible = true;
            ws.lblWordList(n).setCaption(ws.lstPlaceNames[n - 1]);
            ws.lblWordList(n).visible = true;
            ws.lblWordList(n).top = 6000 + 240 * n;
            ws.linHorizontal(n).visible = true;
            ws.linHorizontal(n).x2 = 3000 + n;
        }
        // The user's own changes in the control panel, with their handlers.
        w->lstMapLayers->item(1)->setCheckState(Qt::Unchecked); // Rivers
        w->optPlaceNamesList[1]->setChecked(true);
        w->chkMapLabels[1]->setChecked(false);
        w->chkIncludePlcNmsList->setChecked(false);
        ws.chkIncludePlcNmsList = false;
        w->HScroll1->setValue(30);
        // A label drawn on the map.
        canvas::Canvas &md = ws.mdMap;
        md.AddObject(10, 1000, 1000, 2200, 1300);
        md.setObjText(QStringLiteral("Paris"));
        md.setObjTag(QStringLiteral("Paris"), QStringLiteral("TextLabel"));
        return w;
    }

    frmMap *activeWindow() const { return ActiveMapWindow(); }

    // The main window's start-up with `path` on the command line.
    void startWith(const QString &path)
    {
        MainMenus::LoadSteps steps;
        steps.userDataFolder = dir.filePath(QStringLiteral("data"));
        steps.programFolder = program.path();
        steps.commandLineFile = path;
        menus->LoadSequence(steps);
    }
};

} // namespace kartavel::test
