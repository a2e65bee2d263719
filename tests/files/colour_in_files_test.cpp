// A colour-in worksheet saved and opened: its fills, its key with the
// teacher's texts and "Fills are answers" come back, through the window and
// without one; a file from before the setting opens with it off.
#include "files_fixture.h"

#include <QCheckBox>
#include <QFile>

#include "files/saved_worksheet.h"
#include "files/worksheet_record.h"
#include "worksheet/fill_palette.h"
#include "worksheet/map_key.h"
#include "worksheet/views.h"

using namespace kartavel;
using namespace kartavel::test;
using canvas::Handle;

namespace {

class ColourInFiles : public FilesFixture {
protected:
    // The world worksheet with areas to fill (the test map has none of its
    // own), two of them filled, a key named by the teacher, fills as answers.
    frmMap *colourIn()
    {
        frmMap *w = newWorksheet();
        canvas::Canvas &md = w->ws().mdMap;
        canvas::Picture p = md.picture();
        const Handle areas = p.addLayer(QStringLiteral("Areas"));
        for (int i = 0; i < 2; ++i) {
            const double x = 1000 + 1500 * i;
            area[i] = p.addArea(areas, {{{x, 1000}, {x + 1000, 1000}, {x + 1000, 2000}, {x, 2000}}});
        }
        md.pictureForEdit() = p;
        md.pictureChanged();
        const auto fillWith = [&](int i, const QString &name) {
            for (const FillChoice &f : FillPalette())
                if (f.name == name) {
                    const canvas::Canvas::EditScope step(md, QStringLiteral("Fill"));
                    md.setCurrent(area[i]);
                    md.setObjTransparent(QStringLiteral("0"));
                    md.setObjFillColor(f.color);
                }
        };
        fillWith(0, QStringLiteral("Light Blue"));
        AddMapKey(md, w->ws().mlngHndlFrame, md.visiblePictureRect());
        fillWith(1, QStringLiteral("Pale Yellow"));
        const QVector<MapKeyRow> rows = MapKeyRows(md.picture(), FindMapKey(md.picture()));
        EXPECT_EQ(rows.size(), 2);
        md.setCurrent(rows.value(0).label);
        md.setObjText(QStringLiteral("Founding members"));
        w->chkFillsAreAnswers->setChecked(true);
        return w;
    }

    static QStringList rowTexts(const Worksheet &ws)
    {
        QStringList out;
        for (const MapKeyRow &r : MapKeyRows(ws.mdMap.picture(), FindMapKey(ws.mdMap.picture())))
            out << r.text;
        return out;
    }

    Handle area[2]{};
};

TEST_F(ColourInFiles, FillsKeyAndFillsAreAnswersComeBack)
{
    frmMap *before = colourIn();
    EXPECT_TRUE(before->ws().chkFillsAreAnswers);
    const QStringList texts{QStringLiteral("Founding members"), QStringLiteral("Pale Yellow")};
    ASSERT_EQ(rowTexts(before->ws()), texts);
    const QString path = file(QStringLiteral("eu.mw1"));
    answers.push_back(path);
    menus->mnuSaveAs->trigger();
    ASSERT_TRUE(QFileInfo::exists(path));

    // A copy of the pair: the saved file itself is open already, in `before`.
    const QString copy = file(QStringLiteral("eu copy.mw1"));
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_TRUE(QFile::copy(file(QStringLiteral("eu.mw2")), file(QStringLiteral("eu copy.mw2"))));
    answers.push_back(copy);
    menus->mnuOpen->trigger();
    frmMap *after = ActiveMapWindow();
    ASSERT_NE(after, nullptr);
    ASSERT_NE(after, before);
    Worksheet &b = after->ws();
    EXPECT_TRUE(after->chkFillsAreAnswers->isChecked());
    EXPECT_TRUE(b.chkFillsAreAnswers);
    EXPECT_EQ(rowTexts(b), texts);
    const canvas::Picture &pic = b.mdMap.picture();
    EXPECT_FALSE(pic.at(area[0]).transparent);
    EXPECT_EQ(pic.at(area[1]).fillColor, before->ws().mdMap.picture().at(area[1]).fillColor);
    // The worksheet view leaves the areas to the students; the key stays.
    WorksheetView(b);
    EXPECT_FALSE(pic.at(pic.findLayer(QStringLiteral("Areas"))).visible);
    EXPECT_TRUE(pic.at(FindMapKey(pic)).visible);
    AnswerKeyView(b);

    // Without a window, as the command line opens it.
    Worksheet &headless = OpenWorksheetDocument(path);
    EXPECT_TRUE(headless.chkFillsAreAnswers);
    EXPECT_EQ(rowTexts(headless), texts);

    // Turned off, saved and opened: off.
    after->chkFillsAreAnswers->setChecked(false);
    EXPECT_FALSE(b.chkFillsAreAnswers);
    WriteWorksheetPair(b, after, path);
    EXPECT_FALSE(OpenWorksheetDocument(path).chkFillsAreAnswers);
}

TEST_F(ColourInFiles, AFileFromBeforeTheSettingOpensWithItOff)
{
    frmMap *w = colourIn();
    const QString path = file(QStringLiteral("old.mw1"));
    WriteWorksheetPair(w->ws(), w, path);
    // The record as an older program wrote it: no "chkFillsAreAnswers".
    WorksheetRecord r = DecodeWorksheetRecord(ReadAll(path));
    CheckBoxGroup &g = r.CheckBox;
    qsizetype at = -1;
    for (qsizetype k = 0; k < g.Name.size(); ++k)
        if (g.Name.get(k) == QByteArray("chkFillsAreAnswers"))
            at = k;
    ASSERT_GE(at, 0) << "the setting is a CheckBox record of its own name";
    EXPECT_EQ(g.Value.get(at), quint8(1));
    g.Name.items.erase(g.Name.items.begin() + at);
    g.Index.items.erase(g.Index.items.begin() + at);
    g.Value.items.erase(g.Value.items.begin() + at);
    r.last(ElementKind::CheckBox) = qint16(r.last(ElementKind::CheckBox) - 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(EncodeWorksheetRecord(r));
    f.close();

    Worksheet &old = OpenWorksheetDocument(path);
    EXPECT_FALSE(old.chkFillsAreAnswers);
    EXPECT_EQ(rowTexts(old).size(), 2) << "the rest opens as it was";
}

} // namespace
