// The header and footer editor: its font size tables, loading the stored
// defaults, saving and applying them, the in-place editing and size menu, and
// that its preview draws exactly what a new worksheet shows.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QSettings>
#include <QTextDocument>
#include <QLocale>
#include <QTest>
#include <QUndoStack>
#include <QtMath>

#include "files/worksheet_elements.h"
#include "files/worksheet_record.h"
#include "help/help_system.h"
#include "image_comparison.h"
#include "layout/header_footer_editor.h"
#include "layout/header_footer_model.h"
#include "layout/header_picture.h"
#include "layout/map_frame.h"
#include "layout/page_geometry.h"
#include "layout/page_painter.h"
#include "layout/place_names.h"
#include "layout/worksheet_setup.h"
#include "util/utilities.h"
#include "worksheet/page_text.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

QByteArray SettingsBytes()
{
    RawSettings().sync();
    QFile f(RawSettings().fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Stored(const QString &suffix, const QString &name)
{
    ReadSetting(SettingsRoot() + suffix, name);
    return LastSettingValue().toString();
}

QString Clip(const char *name)
{
    return SourceDir() + QStringLiteral("/data/clipart/") + QLatin1String(name);
}

class HeaderFooterEditorTest : public WorksheetFixture {
protected:
    void SetUp() override
    {
        WorksheetFixture::SetUp();
        mOldQuery = SetActiveWorksheetQuery([] { return gfrmActiveWorksheet() != nullptr; });
    }
    void TearDown() override
    {
        SetActiveWorksheetQuery(mOldQuery);
        WorksheetFixture::TearDown();
    }

    // A teacher's own header: class and teacher lines, a custom riddle,
    // instructions, a clip-art picture on the left, a larger title.
    static void teachersHeader(HeaderFooterModel &m)
    {
        m.fields[2].visible = true;
        m.setCaption(2, QStringLiteral("Class: 5B Geography"));
        m.fields[3].visible = true;
        m.setCaption(3, QStringLiteral("Teacher: Ms. Okafor"));
        m.setCaption(4, QStringLiteral("Rivers of the World"));
        m.fields[4].size = FontSizeMenu()[7].previewSize; // "20"
        m.comments = QStringLiteral("Custom");
        m.GenerateQuotation();
        m.fields[5].visible = true;
        m.fields[6].visible = true;
        m.setCaption(6, QStringLiteral("Number each river and write its name in the list."));
        m.fields[kNumberField].visible = true;
        m.setShowPicture(true);
        m.setPictureLeft(true);
        m.setPicture(Clip("globe.svg"), LoadPagePicture(Clip("globe.svg")));
        m.LayoutPreview();
    }

    ActiveWorksheetQuery mOldQuery;
};

} // namespace

TEST(FontSizeTables, PreviewAndWorksheetSizes)
{
    struct Case {
        float in;
        float preview;
    };
    // Ends of every range, the gaps between ranges and values outside.
    const Case toPreview[] = {
        {1, 5.25f},     {4, 5.25f},      {4.5f, 6.75f},  {5, 6.75f},      {5.25f, 7.5f}, {5.5f, 7.5f},
        {5.55f, 9},     {5.6f, 9},       {6, 9},         {6.5f, 9},       {6.55f, 9},    {6.6f, 9.75f},
        {6.75f, 9.75f}, {7.5f, 9.75f},   {7.6f, 12},     {8.25f, 12},     {8.6f, 13.5f}, {9, 13.5f},
        {9.6f, 14.25f}, {9.75f, 14.25f}, {10.6f, 16.5f}, {11.25f, 16.5f}, {11.6f, 18},   {12, 18},
        {13, 18},       {14, 9},         {0.5f, 9},      {0, 9}};
    for (const Case &c : toPreview)
        EXPECT_EQ(PreviewFontSize(c.in), c.preview) << "worksheet size " << c.in;

    const Case toWorksheet[] = {{1, 3.75f},     {6, 3.75f},     {6.05f, 8.25f}, {6.1f, 4.5f}, {7, 4.5f},
                                {7.1f, 5.25f},  {8.5f, 5.25f},  {8.6f, 6},      {9.5f, 6},    {9.6f, 6.75f},
                                {11.5f, 6.75f}, {11.6f, 8.25f}, {12.9f, 8.25f}, {13, 8.25f},  {13.1f, 9},
                                {13.9f, 9},     {14, 9.75f},    {15.9f, 9.75f}, {16, 11.25f}, {17.5f, 11.25f},
                                {17.6f, 12},    {20, 12},       {21, 8.25f},    {0, 8.25f}};
    for (const Case &c : toWorksheet)
        EXPECT_EQ(WorksheetFontSize(c.in), c.preview) << "preview size " << c.in;

    // The ten menu sizes map one to one: printed = 2 × worksheet size.
    const float printed[] = {7.5f, 9, 10.5f, 12, 13.5f, 16.5f, 18, 19.5f, 22.5f, 24};
    for (int k = 0; k < 10; ++k) {
        const FontSizeMenuEntry &e = FontSizeMenu()[k];
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(2 * WorksheetFontSize(e.previewSize), printed[k]);
        EXPECT_EQ(PreviewFontSize(WorksheetFontSize(e.previewSize)), e.previewSize);
        EXPECT_EQ(CheckedFontSizeEntry(e.previewSize), k);
    }
    EXPECT_FALSE(CheckedFontSizeEntry(8.0f).has_value());
}

TEST_F(HeaderFooterEditorTest, OpensOnTheStoredDefaultsNotTheWorksheet)
{
    Worksheet &ws = newWorksheet();
    ws.lblHeaderTextFields[4].setCaption(QStringLiteral("Changed on the page"));
    put(key::kText, QStringLiteral("Header4"), QStringLiteral("Stored title"));
    put(key::kFont, QStringLiteral("Header0"), QStringLiteral("14"));
    put(key::kPicture, QStringLiteral("PicturePath"), QStringLiteral("/nowhere/gone.bmp"));

    HeaderFooterModel m;
    m.LoadDefaults();
    EXPECT_EQ(m.fields[4].caption, QStringLiteral("Stored title"));
    EXPECT_EQ(m.fields[0].caption, QStringLiteral("Name:"));
    // A size in no range shows at 9 ...
    EXPECT_EQ(m.fields[0].size, 9.0f);
    EXPECT_EQ(m.fields[4].size, 14.25f);
    // Auto quote is on by default: a riddle is drawn at once; no date.
    EXPECT_EQ(m.fields[5].caption, kFixedRiddle);
    EXPECT_EQ(m.fields[1].caption, QStringLiteral("Date:"));
    EXPECT_EQ(m.fields[kNoticeField].caption, AppSettings().CR);
    // The missing picture is named once; the path stays for saving.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("The previously saved picture file could not be found."));
    EXPECT_EQ(boxes[0].style, box::kOkOnly);
    EXPECT_EQ(m.mstrPicturePath, QStringLiteral("/nowhere/gone.bmp"));

    // ... and is saved back as 6.
    m.SaveDefaults();
    EXPECT_EQ(Stored(key::kFont, QStringLiteral("Header0")).toFloat(), 6.0f);
    EXPECT_EQ(Stored(key::kPicture, QStringLiteral("PicturePath")), QStringLiteral("/nowhere/gone.bmp"));
}

// What OK and Apply store, as a table of the values they write.
TEST_F(HeaderFooterEditorTest, SaveDefaultsWritesEveryValue)
{
    put(key::kAutoInsert, QStringLiteral("AutoDate"), QStringLiteral("1"));
    put(key::kAutoInsert, QStringLiteral("DateField"), QStringLiteral("Field 5"));
    HeaderFooterModel m;
    m.LoadDefaults();
    teachersHeader(m);
    m.setCaption(0, QString());
    m.SaveDefaults();

    const QString date = HeaderDate(kFixedDate);
    struct Value {
        const QString &key;
        const char *name;
        QString expected;
    };
    const Value values[] = {
        {key::kAutoInsert, "AutoDate", "1"},
        {key::kAutoInsert, "AutoQuote", "1"},
        {key::kAutoInsert, "Comments", "Custom"},
        {key::kAutoInsert, "DateField", "Field 5"},
        {key::kFont, "Font", "Arial"},
        {key::kFont, "Header4", QLocale().toString(9.75)},
        {key::kFont, "Header5", QLocale().toString(4.5)},
        {key::kFont, "Footer1", "6"},
        {key::kText, "Header0", ""},
        {key::kText, "Header2", "Class: 5B Geography"},
        {key::kText, "Header3", "Teacher: Ms. Okafor"},
        {key::kText, "Header5", kFixedCustom},
        // The stamped date becomes the default text of its field.
        {key::kText, "Footer1", date},
        {key::kVisible, "Header0", "True"},
        {key::kVisible, "Header2", "True"},
        {key::kVisible, "Header5", "True"},
        {key::kVisible, "Footer1", "True"},
        {key::kPicture, "PictureLeft", "True"},
        {key::kPicture, "PictureVisible", "1"},
        {key::kPicture, "PicturePath", Clip("globe.svg")},
    };
    for (const Value &v : values)
        EXPECT_EQ(Stored(v.key, QLatin1String(v.name)), v.expected) << v.name;
}

TEST_F(HeaderFooterEditorTest, ApplyThenANewWorksheetShowsTheSameHeader)
{
    Worksheet &active = newWorksheet();
    HeaderFooterModel m;
    m.LoadDefaults();
    teachersHeader(m);
    m.SaveDefaults();
    m.ApplyToWorksheet();

    const auto &h = active.lblHeaderTextFields;
    EXPECT_EQ(h[2].caption(), QStringLiteral("Class: 5B Geography"));
    EXPECT_TRUE(h[3].visible);
    EXPECT_EQ(h[4].font().size, 9.75);
    EXPECT_EQ(h[5].caption(), kFixedCustom);
    EXPECT_EQ(QString(active.txtWrapHeader[1].text).remove(kCRLF).remove(' '),
              QStringLiteral("Numbereachriverandwriteitsnameinthelist."));
    EXPECT_TRUE(active.lblFooterTextFields[1].visible);
    EXPECT_EQ(active.mstrComments, QStringLiteral("Custom"));
    EXPECT_EQ(active.mstrPicturePath, Clip("globe.svg"));
    EXPECT_TRUE(active.mblnPictureVisible);
    EXPECT_TRUE(active.picImageContainer.visible);
    EXPECT_EQ(active.picImageContainer.left, 540);
    EXPECT_EQ(h[0].left, 2500);
    EXPECT_EQ(active.mdMap.Top(), active.mlngPageTop);

    Worksheet &fresh = newWorksheet();
    for (int i = 0; i < kHeaderFieldCount; ++i) {
        SCOPED_TRACE(i);
        const PageLabel &a = active.lblHeaderTextFields[i];
        const PageLabel &b = fresh.lblHeaderTextFields[i];
        EXPECT_EQ(a.caption(), b.caption());
        EXPECT_EQ(a.font(), b.font());
        EXPECT_EQ(a.visible, b.visible);
        EXPECT_EQ(a.rect(), b.rect());
    }
    EXPECT_EQ(fresh.lblFooterTextFields[1].caption(), active.lblFooterTextFields[1].caption());
    EXPECT_EQ(fresh.picImageContainer.left, active.picImageContainer.left);
    EXPECT_EQ(fresh.imgPicture.picture->naturalSize(), active.imgPicture.picture->naturalSize());
    EXPECT_EQ(fresh.mlngPageTop, active.mlngPageTop);
    EXPECT_FALSE(anyReport());
}

TEST_F(HeaderFooterEditorTest, ApplyWithoutWorksheetOnlySaves)
{
    HeaderFooterModel m;
    m.LoadDefaults();
    m.setCaption(4, QStringLiteral("Capitals"));
    m.SaveDefaults();
    m.ApplyToWorksheet();
    EXPECT_EQ(Stored(key::kText, QStringLiteral("Header4")), QStringLiteral("Capitals"));
    EXPECT_EQ(gfrmActiveWorksheet(), nullptr);
    EXPECT_FALSE(anyReport());
}

TEST_F(HeaderFooterEditorTest, EmptiedFieldIsSavedEmptyAndStaysClickable)
{
    Worksheet &ws = newWorksheet();
    HeaderFooterModel m;
    m.LoadDefaults();
    m.setCaption(0, QString());
    m.LayoutPreview();
    // A small grey box remains where the field was.
    const std::optional<QRectF> r = m.fieldRect(0);
    ASSERT_TRUE(r.has_value());
    EXPECT_GT(r->width(), 50);
    EXPECT_GT(r->height(), 50);
    EXPECT_EQ(m.fieldAt(r->center()), 0);

    m.SaveDefaults();
    m.ApplyToWorksheet();
    EXPECT_EQ(ws.lblHeaderTextFields[0].caption(), QString());
    EXPECT_EQ(Stored(key::kText, QStringLiteral("Header0")), QString());
    // Read back as a default, an empty stored text gives the field's default text.
    EXPECT_EQ(newWorksheet().lblHeaderTextFields[0].caption(), QStringLiteral("Name:"));
}

TEST_F(HeaderFooterEditorTest, CancelLeavesTheSettingsFileUnchanged)
{
    put(key::kText, QStringLiteral("Header4"), QStringLiteral("Volcanoes"));
    put(key::kPicture, QStringLiteral("PictureVisible"), QStringLiteral("0"));
    const QByteArray before = SettingsBytes();
    ASSERT_FALSE(before.isEmpty());

    frmHeaderFooter editor(nullptr, TestRoot());
    editor.show();
    editor.chkPicture->click();
    editor.optAlignPicture[0]->click();
    editor.chkFields[2]->click();
    editor.EditField(4);
    QTest::keyClick(editor.txtEdit, Qt::Key_End);
    QTest::keyClicks(editor.txtEdit, QStringLiteral(" and Lava"));
    editor.cmdGenerateQuotation->click();
    EXPECT_TRUE(WorksheetDefaults().PictureVisible);
    EXPECT_EQ(editor.model().fields[4].caption, QStringLiteral("Volcanoes and Lava"));
    editor.cmdCancel->click();

    EXPECT_EQ(SettingsBytes(), before);
    // Nothing the preview changed in memory outlives the dialog either.
    EXPECT_FALSE(WorksheetDefaults().PictureVisible);
    EXPECT_FALSE(WorksheetDefaults().PictureLeft);
}

// A long title wraps in the preview as on the worksheet, and the box it is
// typed in wraps with it: the text stays inside the preview, in the lines
// the page shows.
TEST_F(HeaderFooterEditorTest, ALongTitleWrapsInThePreviewAsOnThePage)
{
    const QString title =
        QStringLiteral("Rivers, Mountains and Capital Cities of Western and Central Europe for Class 7B");
    put(key::kText, QStringLiteral("Header4"), title);
    put(key::kVisible, QStringLiteral("Header4"), QStringLiteral("1"));
    Worksheet &ws = newWorksheet();
    const auto lines = [](const PageLabel &l) { return BreakLines(l.caption(), l.font(), l.width()); };
    ASSERT_GT(lines(ws.lblHeaderTextFields[4]).size(), 1) << "the worksheet wraps it";

    frmHeaderFooter editor(nullptr, TestRoot());
    editor.show();
    QApplication::processEvents();
    const PageLabel &previewTitle = editor.model().previewPage().lblHeaderTextFields[4];
    EXPECT_EQ(lines(previewTitle), lines(ws.lblHeaderTextFields[4]));

    const struct {
        int field;
        const char *what;
    } fields[] = {{4, "title"}, {2, "one-line field"}};
    for (const auto &f : fields) {
        SCOPED_TRACE(f.what);
        editor.model().setCaption(f.field, title);
        editor.EditField(f.field);
        InPlaceEdit *box = editor.txtEdit;
        ASSERT_TRUE(box->isVisible());
        QApplication::processEvents();
        // Never wider than the preview, whatever is typed.
        EXPECT_LE(box->geometry().right(), editor.picHeader->width());
        if (f.field == 4) {
            // All of it in view: no line runs past the box.
            EXPECT_LE(box->document()->size().width(), box->viewport()->width() + 1);
            // A plain text box measures its document in lines.
            EXPECT_EQ(box->document()->documentLayout()->documentSize().height(), lines(previewTitle).size());
        }
        editor.HideEditBoxes();
    }
}

TEST_F(HeaderFooterEditorTest, OkSavesAndAppliesTheDrawnRiddleAndDate)
{
    put(key::kAutoInsert, QStringLiteral("AutoDate"), QStringLiteral("1"));
    Worksheet &ws = newWorksheet();
    ws.lblHeaderTextFields[5].setCaption(QStringLiteral("old riddle"));
    AutoInsert().RandomRiddle = [] {
        return QStringLiteral("Where do fish keep their money? In a river bank.");
    };

    frmHeaderFooter editor(nullptr, TestRoot());
    editor.chkSaveAsDefaults->setChecked(true);
    editor.cmdOK->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    const QString riddle = QStringLiteral("Where do fish keep their money? In a river bank.");
    EXPECT_EQ(Stored(key::kText, QStringLiteral("Header5")), riddle);
    EXPECT_EQ(ws.lblHeaderTextFields[5].caption(), riddle);
    EXPECT_EQ(Stored(key::kText, QStringLiteral("Header1")), HeaderDate(kFixedDate));
    EXPECT_EQ(ws.lblHeaderTextFields[1].caption(), HeaderDate(kFixedDate));
}

TEST_F(HeaderFooterEditorTest, ControlsEditThePreview)
{
    frmHeaderFooter editor(nullptr, TestRoot());
    editor.show();
    HeaderFooterModel &m = editor.model();

    // Load state: date list enabled exactly with Auto Date; picture controls with Show Picture.
    EXPECT_FALSE(editor.cboDate->isEnabled());
    EXPECT_FALSE(editor.cmdLoadPicture->isEnabled());
    EXPECT_EQ(editor.cmdHelp->isEnabled(), help::HelpAvailable()); // with the help collection only
    EXPECT_TRUE(editor.chkFields[0]->isChecked());
    EXPECT_FALSE(editor.chkFields[7]->isChecked());

    // Click a field, type; Enter adds no line.
    editor.EditField(2);
    ASSERT_TRUE(editor.txtEdit->isVisible());
    editor.txtEdit->selectAll();
    QTest::keyClicks(editor.txtEdit, QStringLiteral("Class"));
    QTest::keyClick(editor.txtEdit, Qt::Key_Return);
    QTest::keyClicks(editor.txtEdit, QStringLiteral(": 7"));
    EXPECT_EQ(m.fields[2].caption, QStringLiteral("Class: 7"));
    // The notice text is not edited here.
    editor.EditField(kNoticeField);
    EXPECT_EQ(editor.txtEdit->field, 2);
    EXPECT_FALSE(editor.txtEdit2->isVisible());
    editor.EditField(kNumberField);
    EXPECT_TRUE(editor.txtEdit2->isVisible());

    // The keyboard reaches the fields too: arrows, then F2 to type.
    QTest::keyClick(editor.picHeader, Qt::Key_Right);
    EXPECT_EQ(editor.picHeader->keyboardField(), 0);
    QTest::keyClick(editor.picHeader, Qt::Key_Right);
    QTest::keyClick(editor.picHeader, Qt::Key_F2);
    EXPECT_TRUE(editor.txtEdit->isVisible());
    EXPECT_EQ(editor.txtEdit->field, 1);
    QTest::keyClick(editor.txtEdit, Qt::Key_Escape);
    EXPECT_FALSE(editor.txtEdit->isVisible());

    // Right click on a 9.75 field: "14" checked; "20" makes it 14.25, 9.75 on the page.
    m.fields[3].size = 9.75f;
    editor.ShowFontSizeMenu(3, QPoint(10, 10));
    EXPECT_FALSE(editor.txtEdit2->isVisible());
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(editor.mnuFontSize[k]->isChecked(), k == 4) << k;
    editor.Popup->hide();
    editor.mnuFontSize[7]->trigger();
    EXPECT_EQ(m.fields[3].size, 14.25f);
    EXPECT_EQ(editor.model().previewPage().lblHeaderTextFields[3].font().size, 9.75);

    // Field boxes show and hide fields; "Field 5" is the footer number.
    editor.chkFields[7]->click();
    EXPECT_TRUE(m.fields[kNumberField].visible);
    EXPECT_TRUE(m.previewPage().lblFooterTextFields[1].visible);
    editor.chkFields[4]->click();
    EXPECT_FALSE(m.previewPage().lblHeaderTextFields[4].visible);

    // The date: stamped into "Field 2", then "Field 3" — both keep it.
    editor.chkAutoDate->click();
    EXPECT_TRUE(editor.cboDate->isEnabled());
    EXPECT_EQ(m.fields[1].caption, HeaderDate(kFixedDate));
    editor.cboDate->setCurrentText(QStringLiteral("Field 3"));
    EXPECT_EQ(m.fields[1].caption, HeaderDate(kFixedDate));
    EXPECT_EQ(m.fields[2].caption, HeaderDate(kFixedDate));
    editor.chkAutoDate->click();
    EXPECT_FALSE(editor.cboDate->isEnabled());
    EXPECT_EQ(m.fields[2].caption, HeaderDate(kFixedDate));

    // The riddle source list draws at once.
    editor.cboQuotation->setCurrentText(QStringLiteral("Quotation"));
    EXPECT_EQ(m.fields[5].caption, kFixedQuotation);

    // The option buttons act as tabs: one page, one checked button.
    editor.optTabs[2]->click();
    EXPECT_EQ(editor.fraTabsStack->currentWidget(), editor.fraTabs[2]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(editor.optTabs[i]->isChecked(), i == 2) << i;

    // Show Picture on the left moves the header text beside it.
    editor.chkPicture->click();
    EXPECT_TRUE(editor.optAlignPicture[0]->isEnabled());
    editor.optAlignPicture[0]->click();
    EXPECT_EQ(m.previewPage().picImageContainer.left, 540);
    EXPECT_EQ(m.previewPage().lblHeaderTextFields[0].left, 2500);

    // A click on the picture opens the chooser.
    int chooserOpened = 0;
    editor.openPictureChooser = [&](frmHeaderFooter &) { ++chooserOpened; };
    const PanelGeometry &box = m.previewPage().picImageContainer;
    const QPoint onPicture = editor.picHeader->toWidget(box.rect()).center().toPoint();
    QTest::mouseClick(editor.picHeader, Qt::LeftButton, {}, onPicture);
    EXPECT_EQ(chooserOpened, 1);

    // One font for every field.
    editor.cboFonts->addItem(QStringLiteral("Liberation Serif"));
    editor.cboFonts->setCurrentText(QStringLiteral("Liberation Serif"));
    for (const PreviewField &f : m.fields)
        EXPECT_EQ(f.fontName, QStringLiteral("Liberation Serif"));
    editor.cmdCancel->click();
}

// The preview and the page come from one layout and one painter: the header
// the editor shows is the header a new worksheet made from the saved
// defaults shows, pixel for pixel.
TEST_F(HeaderFooterEditorTest, PreviewMatchesTheNewWorksheetsHeader)
{
    HeaderFooterModel m;
    m.LoadDefaults();
    teachersHeader(m);
    m.SaveDefaults();
    Worksheet &ws = newWorksheet();

    const auto render = [](const std::function<void(QPainter &, const QRectF &)> &paint, const QRectF &area) {
        const double k = 96.0 / kTwipsPerInch; // pixels per preview twip
        QImage image(qCeil(area.width() * kPreviewScale * k), qCeil(area.height() * kPreviewScale * k),
                     QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter p(&image);
        p.scale(k, k);
        paint(p, area);
        return image;
    };
    const auto page = [&ws](QPainter &p, const QRectF &area) {
        p.fillRect(QRectF(QPointF(0, 0), area.size() * kPreviewScale), Qt::white);
        p.setClipRect(QRectF(QPointF(0, 0), area.size() * kPreviewScale));
        p.translate(-area.topLeft() * kPreviewScale);
        PagePaintOptions o;
        o.scale = kPreviewScale;
        o.fillBackground = false;
        o.drawMap = false;
        PaintPage(p, ws, o);
    };
    const auto preview = [&m](QPainter &p, const QRectF &area) { m.PaintSurface(p, area); };

    // The editor previews header and footer only: not the map frame below the
    // header, nor the "Answer Key" mark of the answer-key view.
    ws.mdMap.setVisible(false);
    ws.lblFooterTextFields[2].visible = false;
    int surface = 0;
    for (const QRectF &area : {HeaderPreviewArea(), FooterPreviewArea()}) {
        ++surface;
        const QImage expected = render(page, area);
        const QImage actual = render(preview, area);
        int ink = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                ink += qGray(expected.pixel(x, y)) < 128;
        const int differing = CompareImages(actual, expected, ImageTolerance{}).pixels;
        EXPECT_GT(ink, 200) << "the surface shows the header";
        EXPECT_EQ(differing, 0);
        if (differing) {
            actual.save(BinaryDir() + QStringLiteral("/preview_actual_%1.png").arg(surface));
            expected.save(BinaryDir() + QStringLiteral("/preview_expected_%1.png").arg(surface));
        }
    }

    // One missing field fails the comparison.
    m.fields[3].visible = false;
    m.LayoutPreview();
    EXPECT_NE(render(preview, HeaderPreviewArea()), render(page, HeaderPreviewArea()));
}

namespace {
// What a teacher sees of a worksheet's header, footer and map frame.
struct PageState {
    QStringList captions;
    QList<QRectF> rects;
    QList<bool> shown;
    QRectF pictureBox;
    bool pictureShown = false;
    QString picturePath;
    qint32 pageTop = 0;
    QRectF frame;
    bool operator==(const PageState &) const = default;
};

PageState StateOf(Worksheet &ws)
{
    PageState s;
    for (const PageLabel &l : ws.lblHeaderTextFields) {
        s.captions << l.caption();
        s.rects << l.rect();
        s.shown << l.visible;
    }
    for (const PageLabel &l : ws.lblFooterTextFields) {
        s.captions << l.caption();
        s.rects << l.rect();
        s.shown << l.visible;
    }
    for (const PageTextBox &t : ws.txtWrapHeader)
        s.captions << t.text;
    const PanelGeometry &p = ws.picImageContainer;
    s.pictureBox = QRectF(p.left, p.top, p.width, p.height);
    s.pictureShown = p.visible;
    s.picturePath = ws.mstrPicturePath;
    s.pageTop = ws.mlngPageTop;
    s.frame = QRectF(ws.mdMap.Left(), ws.mdMap.Top(), ws.mdMap.Width(), ws.mdMap.Height());
    return s;
}
} // namespace

// Applying the editor replaces a worksheet's own texts: it is one undo step
// that brings the page back exactly, and redo applies it again.
TEST_F(HeaderFooterEditorTest, ApplyIsOneUndoStepOfTheWorksheet)
{
    Worksheet &ws = newWorksheet();
    ws.lblHeaderTextFields[4].setCaption(QStringLiteral("European Capitals"));
    ws.lblHeaderTextFields[6].setCaption(QStringLiteral("Write each capital beside its number."));
    SetupWorksheetHeader(ws);
    AdjustLayout(ws);
    const PageState before = StateOf(ws);
    const int steps = ws.mdMap.undoStack().count();

    HeaderFooterModel m;
    m.LoadDefaults();
    teachersHeader(m);
    m.ApplyToWorksheet();
    const PageState after = StateOf(ws);
    ASSERT_NE(after, before);
    EXPECT_EQ(ws.lblHeaderTextFields[4].caption(), QStringLiteral("Rivers of the World"));
    ASSERT_EQ(ws.mdMap.undoStack().count(), steps + 1);
    EXPECT_EQ(ws.mdMap.undoStack().undoText(), QStringLiteral("Header and Footer"));

    ws.mdMap.undoStack().undo();
    EXPECT_EQ(StateOf(ws), before);
    EXPECT_EQ(ws.lblHeaderTextFields[4].caption(), QStringLiteral("European Capitals"));
    EXPECT_FALSE(ws.mblnPictureVisible);

    ws.mdMap.undoStack().redo();
    EXPECT_EQ(StateOf(ws), after);
    EXPECT_FALSE(anyReport());
}

// OK with the worksheet ticked changes that worksheet only: the next new map
// keeps its own title. Undo takes back everything OK changed on the sheet
// (the whole settings record comes back byte for byte). The defaults change
// only when the teacher ticks that separate choice.
TEST_F(HeaderFooterEditorTest, OkChangesTheWorksheetNotTheDefaultsAndUndoTakesAllOfItBack)
{
    put(key::kText, QStringLiteral("Header4"), QStringLiteral("Rivers"));
    Worksheet &ws = newWorksheet();
    ws.lblHeaderTextFields[4].setCaption(QStringLiteral("European Capitals"));
    SetupWorksheetHeader(ws);
    AdjustLayout(ws);
    const QByteArray before = EncodeWorksheetRecord(BuildWorksheetRecord(ws, nullptr));
    const QString fontBefore = WorksheetDefaults().Font;

    frmHeaderFooter editor(nullptr, TestRoot());
    EXPECT_TRUE(editor.chkApplyToWorksheet->isChecked());
    ASSERT_TRUE(editor.chkSaveAsDefaults->isEnabled());
    EXPECT_FALSE(editor.chkSaveAsDefaults->isChecked());
    teachersHeader(editor.model());
    editor.model().setFont(QStringLiteral("Liberation Serif"));
    editor.cmdOK->click();
    EXPECT_EQ(ws.lblHeaderTextFields[4].caption(), QStringLiteral("Rivers of the World"));
    EXPECT_EQ(Stored(key::kText, QStringLiteral("Header4")), QStringLiteral("Rivers"));
    EXPECT_EQ(WorksheetDefaults().Font, fontBefore);

    ws.mdMap.undoStack().undo();
    EXPECT_EQ(EncodeWorksheetRecord(BuildWorksheetRecord(ws, nullptr)), before);
    EXPECT_EQ(ws.lblHeaderTextFields[4].caption(), QStringLiteral("European Capitals"));

    // Ticked: the defaults change too.
    frmHeaderFooter again(nullptr, TestRoot());
    again.chkSaveAsDefaults->setChecked(true);
    again.model().setCaption(4, QStringLiteral("Volcanoes"));
    again.cmdOK->click();
    EXPECT_EQ(Stored(key::kText, QStringLiteral("Header4")), QStringLiteral("Volcanoes"));
    EXPECT_EQ(newWorksheet().lblHeaderTextFields[4].caption(), QStringLiteral("Volcanoes"));
}

// With "Apply to the active worksheet" unticked only the defaults change;
// the dialog names the worksheet OK and Apply will change.
TEST_F(HeaderFooterEditorTest, UntickedApplyChangesOnlyTheDefaults)
{
    Worksheet &ws = newWorksheet();
    ws.caption = QStringLiteral("Map Worksheet 1:  Europe");
    ws.lblHeaderTextFields[4].setCaption(QStringLiteral("European Capitals"));
    const PageState before = StateOf(ws);
    const int steps = ws.mdMap.undoStack().count();

    frmHeaderFooter editor(nullptr, TestRoot());
    ASSERT_TRUE(editor.chkApplyToWorksheet->isEnabled());
    EXPECT_TRUE(editor.chkApplyToWorksheet->isChecked());
    EXPECT_TRUE(editor.lblApplyTarget->text().contains(QStringLiteral("\"Map Worksheet 1:  Europe\"")));
    editor.model().setCaption(4, QStringLiteral("Volcanoes"));
    editor.chkApplyToWorksheet->setChecked(false);
    EXPECT_TRUE(
        editor.lblApplyTarget->text().startsWith(QStringLiteral("OK and Apply change only the defaults")));
    editor.cmdOK->click();

    EXPECT_EQ(Stored(key::kText, QStringLiteral("Header4")), QStringLiteral("Volcanoes"));
    EXPECT_EQ(StateOf(ws), before);
    EXPECT_EQ(ws.mdMap.undoStack().count(), steps);
}

TEST_F(HeaderFooterEditorTest, WithoutWorksheetTheDialogSaysOnlyDefaultsChange)
{
    frmHeaderFooter editor(nullptr, TestRoot());
    EXPECT_FALSE(editor.chkApplyToWorksheet->isEnabled());
    EXPECT_FALSE(editor.chkApplyToWorksheet->isChecked());
    EXPECT_EQ(
        editor.lblApplyTarget->text(),
        QStringLiteral("No worksheet is open: OK and Apply change only the defaults for new worksheets."));
}

// A title that would squeeze the map below its smallest height is refused
// with one message naming what to shorten: the worksheet, its undo history
// and the stored defaults stay as they were, and the editor stays open.
TEST_F(HeaderFooterEditorTest, AHeaderThatWouldSqueezeTheMapIsRefused)
{
    Worksheet &ws = newWorksheet();
    ws.lstPlaceNames.clear();
    for (int i = 1; i <= 100; ++i)
        ws.lstPlaceNames << QStringLiteral("Place %1").arg(i);
    EnterWords(ws);
    const PageState before = StateOf(ws);
    const int steps = ws.mdMap.undoStack().count();
    const QString storedTitle = Stored(key::kText, QStringLiteral("Header4"));

    frmHeaderFooter editor(nullptr, TestRoot());
    editor.show();
    editor.model().setCaption(
        4, QString(QStringLiteral("A long title about the rivers of the world ")).repeated(6));
    editor.model().fields[4].size = FontSizeMenu()[9].previewSize;
    boxes.clear();
    editor.cmdOK->click();
    ASSERT_EQ(boxes.size(), 1u) << "room for the map " << ws.mlngWorkspaceBottom - ws.mlngPageTop;
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Shorten the title"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(editor.isVisible()) << "the editor stays open for the teacher to shorten it";
    EXPECT_EQ(StateOf(ws), before);
    EXPECT_EQ(ws.mdMap.undoStack().count(), steps);
    EXPECT_EQ(Stored(key::kText, QStringLiteral("Header4")), storedTitle);

    // Shortened, it is taken.
    editor.model().setCaption(4, QStringLiteral("Rivers of the World"));
    boxes.clear();
    editor.cmdOK->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ws.lblHeaderTextFields[4].caption(), QStringLiteral("Rivers of the World"));
    EXPECT_GE(ws.mlngWorkspaceBottom - ws.mlngPageTop, page::kMinFrameHeight);
}
