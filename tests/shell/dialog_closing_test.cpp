// Every dialog of the program closes with Esc, with its Close or Cancel
// button, and with that button's Alt key: a teacher who opened one by
// mistake always has a way out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "content/custom_quote_editor.h"
#include "content/place_names_editor.h"
#include "layout/header_footer_editor.h"
#include "layout/picture_chooser.h"
#include "printing/print_options_dialog.h"
#include "printing/print_preview.h"
#include "shell/add_place_dialog.h"
#include "shell/map_selection.h"
#include "shell/map_window.h"
#include "shell/preference_dialogs.h"
#include "shell/tips_dialog.h"
#include "test_support.h"
#include "window_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

// The button that leaves the dialog without doing anything: Close or Cancel.
QPushButton *CloseButton(QDialog &d)
{
    for (QPushButton *b : d.findChildren<QPushButton *>()) {
        const QString text = QString(b->text()).remove(u'&');
        if (b->isVisible() && (text == QLatin1String("Close") || text == QLatin1String("Cancel")))
            return b;
    }
    return nullptr;
}

// The Alt key of a button's text ("&Close" -> C), or 0.
int AccessKey(const QPushButton &b)
{
    const QString text = b.text();
    const qsizetype amp = text.indexOf(u'&');
    if (amp < 0 || amp + 1 >= text.size())
        return 0;
    return Qt::Key_A + (text.at(amp + 1).toUpper().unicode() - u'A');
}

enum class Way { Escape, Button, AltKey };

const char *Name(Way way)
{
    switch (way) {
    case Way::Escape: return "Esc";
    case Way::Button: return "Close/Cancel button";
    case Way::AltKey: return "Alt key of Close/Cancel";
    }
    return "";
}

class DialogClosing : public ProgramWindowFixture {
protected:
    void SetUp() override
    {
        resetProgram();
        test::RawSettings().clear();
        prepareMap(QStringLiteral("EUMEAlps.mw0"), test::AllFeatures());
        showMainWindow();
        w = OpenMapWorksheet(QStringLiteral("Alps"), mapPath, QFileInfo(mapPath).size());
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override { closeProgram(); }

    // Shows the dialog, closes it one way, and answers whether it went.
    // `skipped` is set when the dialog has no such way (no Close or Cancel
    // button: an About box has OK only).
    static bool closes(QDialog &d, Way way, bool &skipped)
    {
        skipped = false;
        d.show();
        d.activateWindow();
        d.raise();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
        if (!d.isVisible())
            return false;
        switch (way) {
        case Way::Escape: {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && d.isAncestorOf(focus) ? focus : &d, Qt::Key_Escape);
            break;
        }
        case Way::Button:
        case Way::AltKey: {
            QPushButton *b = CloseButton(d);
            if (!b || (way == Way::AltKey && !AccessKey(*b))) {
                skipped = true;
                d.hide();
                return true;
            }
            if (way == Way::Button)
                b->click();
            else
                QTest::keyClick(&d, Qt::Key(AccessKey(*b)), Qt::AltModifier);
            // A button's Alt key clicks it as the eye sees it: a moment later.
            QTest::qWait(300);
            break;
        }
        }
        QApplication::processEvents();
        const bool gone = !d.isVisible();
        d.hide(); // whatever happened, the next case starts afresh
        return gone;
    }

    frmMap *w = nullptr;
    BoxRecorder boxes;
};

} // namespace

TEST_F(DialogClosing, EveryDialogClosesWithEscAndItsCloseButton)
{
    Worksheet &ws = w->ws();
    QTemporaryDir userData;
    // Each dialog, and whether it has a Close or Cancel button (those that
    // have none apply nothing they are not told to: About, and the dialogs
    // whose OK only stores what they show, or that save with their own menu).
    struct Dialog {
        const char *name;
        bool closeButton;
        std::function<std::unique_ptr<QDialog>()> make;
    };
    const Dialog dialogs[] = {
        {"Print Options", true, [] { return std::make_unique<frmPrintMenu>(); }},
        {"Print Preview", true, [&ws] { return std::make_unique<frmPrintPreview>(ws); }},
        {"Preferences", false, [] { return std::make_unique<frmOptions>(nullptr); }},
        {"About", false, [] { return std::make_unique<frmAbout>(nullptr); }},
        {"Footer notice", false, [] { return std::make_unique<frmCopyright>(nullptr); }},
        {"Tips", true, [] { return std::make_unique<frmTips>(nullptr); }},
        {"Custom quotations", false,
         [&userData] { return std::make_unique<frmCustomQuote>(nullptr, userData.path()); }},
        {"Header and footer", true,
         [&userData] { return std::make_unique<frmHeaderFooter>(nullptr, userData.path()); }},
        {"Picture chooser", true, [] { return std::make_unique<frmLoadPicture>(nullptr); }},
        {"Place names", true, [] { return std::make_unique<frmPlaceNames>(PlaceNamesEditorHost{}); }},
        {"Map catalogue", true, [this] { return std::make_unique<frmMapSelection>(program.path()); }},
        {"Add Place", true,
         [&ws] {
             AddPlaceHost host;
             host.ws = &ws;
             host.style = [] { return PlaceMarkStyle{}; };
             host.changed = [](bool) {};
             return std::make_unique<frmAddPlace>(host);
         }},
    };
    for (const Dialog &dialog : dialogs) {
        for (const Way way : {Way::Escape, Way::Button, Way::AltKey}) {
            SCOPED_TRACE(std::string(dialog.name) + ", " + Name(way));
            std::unique_ptr<QDialog> d = dialog.make();
            // The test owns the dialog; closing is what is tested.
            d->setAttribute(Qt::WA_DeleteOnClose, false);
            bool skipped = false;
            EXPECT_TRUE(closes(*d, way, skipped));
            if (way == Way::Button) {
                EXPECT_EQ(!skipped, dialog.closeButton) << "a Close or Cancel button";
            }
        }
    }
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text.toStdString();
}
