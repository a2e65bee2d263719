/*
 * Builds the settings record of a worksheet from the document and, when one is given, its window.
 * WorksheetElements walks both in a fixed order and returns an ElementRef for each element,
 * pointing at a page element or at a control together with the document's copy of that control's
 * state. BuildWorksheetRecord fills the settings list and then passes each element to
 * AppendRecord. AppendRecord adds one row to that kind's group of parallel columns.
 * BuildWorksheetRecord then stores the kind's last row index and writes the kind's name at the
 * element's position in kindList. Without a window, every value comes from the document's copies,
 * and controls that have no copy are left out.
 */
#include "files/worksheet_elements.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>
#include <cmath>
#include <limits>

#include "util/ansi_text.h"
#include "util/error.h"
#include "layout/map_frame.h"
#include "layout/word_bank.h"
#include "worksheet/worksheet.h"

namespace kartavel {
namespace {

// Rounds to the nearest twip and turns NaN or infinity into 0. Results are clamped to the qint32
// range, so 1440.6 becomes 1441 and 1e12 becomes 2147483647.
qint32 Twips(double v)
{
    if (!std::isfinite(v))
        return 0;
    return qint32(std::clamp(std::round(v), double(std::numeric_limits<qint32>::min()),
                             double(std::numeric_limits<qint32>::max())));
}

QByteArray Text(const QString &s)
{
    return EncodeAnsiText(s);
}

// Each push marks the column as sized and converts the value to the column's element type T, so an
// int index passed for a qint16 column is narrowed here.
template <typename T, typename V> void Push(RecordList<T> &list, V value)
{
    list.sized = true;
    list.items.push_back(T(value));
}

// ------------------------------------------------------------ the elements

struct Walker {
    Worksheet &ws;
    QWidget *window;
    // Elements in the order they were added. That order becomes the positions in kindList, so
    // inserting an element anywhere but at the end of its group moves every later position.
    std::vector<ElementRef> out;

    // The index is narrowed to qint16. The returned reference is the vector's last element and is
    // only valid until the next push_back, so callers assign through it at once.
    ElementRef &add(ElementKind kind, const QString &name, int index, bool inArray,
                    ElementContainer container = ElementContainer::Page)
    {
        ElementRef r;
        r.kind = kind;
        r.name = name;
        r.index = qint16(index);
        r.inArray = inArray;
        r.container = container;
        out.push_back(std::move(r));
        return out.back();
    }

    // Without a window every lookup answers nullptr, so every control element gets a null widget.
    QWidget *find(const QString &objectName) const
    {
        return window ? window->findChild<QWidget *>(objectName) : nullptr;
    }

    // A control of the panel; left out when neither the window nor the
    // document has it.
    ElementRef *control(ElementKind kind, const QString &name, int index, bool inArray,
                        const QString &objectName = QString())
    {
        // An explicit object name wins: cmdResetNumbers is looked up as "cmdClearAutoNumbers".
        // Otherwise an array element appends its index, so optOrientation(1) becomes
        // "optOrientation1", and a single control uses its plain name.
        QWidget *w = find(!objectName.isEmpty() ? objectName
                          : inArray             ? name + QString::number(index)
                                                : name);
        // The element is added even when no widget was found. Callers without a document copy must
        // call drop_if_absent straight after, while this element is still last.
        ElementRef &r = add(kind, name, index, inArray, ElementContainer::ControlPanel);
        r.widget = w;
        return &r;
    }

    void drop_if_absent()
    {
        ElementRef &r = out.back();
        // Only the element just added is checked. It is removed when neither a widget nor any
        // document copy is set.
        if (!r.widget && !r.flag && !r.number && !r.text && !r.list)
            out.pop_back();
    }
};

} // namespace

std::vector<ElementRef> WorksheetElements(Worksheet &ws, QWidget *window)
{
    Walker w{ws, window, {}};
    using K = ElementKind;
    // For controls that have no document copy: each index is added and then dropped when the
    // window lacks it, so without a window the whole group disappears.
    const auto controls = [&](K kind, const QString &name, std::initializer_list<int> indexes) {
        for (int i : indexes) {
            w.control(kind, name, i, true);
            w.drop_if_absent();
        }
    };
    const auto single = [&](K kind, const QString &name, const QString &objectName = QString()) {
        w.control(kind, name, 0, false, objectName);
        w.drop_if_absent();
    };

    // Labels of the page, then of the control panel.
    for (int i = 0; i < int(ws.lblHeaderTextFields.size()); ++i)
        w.add(K::Label, QStringLiteral("lblHeaderTextFields"), i, true).label =
            &ws.lblHeaderTextFields[size_t(i)];
    for (int i = 0; i < int(ws.lblFooterTextFields.size()); ++i)
        w.add(K::Label, QStringLiteral("lblFooterTextFields"), i, true).label =
            &ws.lblFooterTextFields[size_t(i)];
    // Word-list labels are numbered from 1 to wordListEntries(); with no entries none are added.
    for (int n = 1; n <= ws.wordListEntries(); ++n)
        w.add(K::Label, QStringLiteral("lblNumber"), n, true).label = &ws.lblNumber(n);
    for (int n = 1; n <= ws.wordListEntries(); ++n)
        w.add(K::Label, QStringLiteral("lblWordList"), n, true).label = &ws.lblWordList(n);
    // control() answers the element it just added, so the text copy is attached before any drop
    // check could run. Since a copy is set, lblZoom stays in the list even without a window.
    w.control(K::Label, QStringLiteral("lblZoom"), 0, false)->text = &ws.lblZoom;
    w.control(K::Label, QStringLiteral("lblView"), 0, false)->text = &ws.lblView;

    for (int i = 0; i < int(ws.txtWrapHeader.size()); ++i)
        w.add(K::TextBox, QStringLiteral("txtWrapHeader"), i, true).textBox = &ws.txtWrapHeader[size_t(i)];

    // The "Worksheet" tab's options are the document's too: printing a
    // worksheet opened without a window shows its views as saved.
    for (int i : {0, 1})
        w.control(K::CheckBox, QStringLiteral("chkMapLabels"), i, true)->flag = &ws.chkMapLabels[size_t(i)];
    w.control(K::CheckBox, QStringLiteral("chkIncludePlcNmsList"), 0, false)->flag = &ws.chkIncludePlcNmsList;
    w.control(K::CheckBox, QStringLiteral("chkPreviewWorksheet"), 0, false)->flag = &ws.chkPreviewWorksheet;
    // Added after the first files: older readers look records up by name and
    // pass over this one; files without it keep the default (off).
    w.control(K::CheckBox, QStringLiteral("chkFillsAreAnswers"), 0, false)->flag = &ws.chkFillsAreAnswers;

    // All three option buttons point at the same number. The writer turns it into one true Value
    // by comparing it with each button's index.
    for (int i : {0, 1, 2})
        w.control(K::OptionButton, QStringLiteral("optPlaceNamesList"), i, true)->number =
            &ws.optPlaceNamesList;
    controls(K::OptionButton, QStringLiteral("optTransparency"), {0, 1});
    controls(K::OptionButton, QStringLiteral("optOrientation"), {0, 1});

    single(K::CommandButton, QStringLiteral("cmdNamesFromMap"));
    single(K::CommandButton, QStringLiteral("cmdAddPlaceNames"));
    // "&Clear Auto Numbers" is stored under its older name.
    single(K::CommandButton, QStringLiteral("cmdResetNumbers"), QStringLiteral("cmdClearAutoNumbers"));
    controls(K::CommandButton, QStringLiteral("cmdPan"), {0, 1, 2, 3});
    single(K::CommandButton, QStringLiteral("cmdMaxFrameSize"));
    single(K::CommandButton, QStringLiteral("cmdFitFrame"));

    // These combo boxes have no document copy, so a worksheet opened without a window records none
    // of them.
    for (const char *name : {"cboFontSizeList", "cboFontsList", "cboFontSizeMap", "cboFontsMap",
                             "cboDrawLineWidth", "cboLineWidth", "cboSymbolsSize", "cboSymbols"})
        single(K::ComboBox, QString::fromLatin1(name));

    single(K::ListBox, QStringLiteral("lstMapLayers"));
    // The place-name list keeps its document copy, so its items are recorded even without a
    // window.
    w.control(K::ListBox, QStringLiteral("lstPlaceNames"), 0, false)->list = &ws.lstPlaceNames;

    w.add(K::Image, QStringLiteral("imgPicture"), 0, false, ElementContainer::PictureHolder).image =
        &ws.imgPicture;
    w.add(K::Image, QStringLiteral("imgPicSize"), 0, false).overlay = &ws.imgPicSize;

    // Window-container panels are written like any box, but the restoring side skips them.
    w.add(K::PictureBox, QStringLiteral("picBottomFrame"), 0, false, ElementContainer::Window).panel =
        &ws.picBottomFrame;
    w.add(K::PictureBox, QStringLiteral("picWorksheet"), 0, false, ElementContainer::Window).panel =
        &ws.picWorksheet;
    w.add(K::PictureBox, QStringLiteral("picImageContainer"), 0, false).panel = &ws.picImageContainer;
    w.add(K::PictureBox, QStringLiteral("picControlPanel"), 0, false, ElementContainer::Window).panel =
        &ws.picControlPanel;

    w.add(K::Canvas, QStringLiteral("mdMap"), 0, false).canvas = &ws.mdMap;

    w.add(K::Line, QStringLiteral("linFooter"), 0, false).line = &ws.linFooter;
    for (int i = 0; i < int(ws.linHeader.size()); ++i)
        w.add(K::Line, QStringLiteral("linHeader"), i, true).line = &ws.linHeader[size_t(i)];
    for (int n = 1; n <= ws.wordListEntries(); ++n)
        w.add(K::Line, QStringLiteral("linHorizontal"), n, true).line = &ws.linHorizontal(n);

    // The zoom bar's value is kept in the document. Restoring derives msngZoom from it.
    w.control(K::HScrollBar, QStringLiteral("HScroll1"), 0, false)->number = &ws.HScroll1;

    // Records added after the first files: last in their groups, so every
    // older record keeps its place; readers that do not know them match
    // records by name and pass them over.
    w.control(K::CheckBox, QStringLiteral("chkWordBank"), 0, false)->flag = &ws.chkWordBank;
    // The number indexes kWordBankOrderTexts. It is written as that text and read back by looking
    // the text up.
    w.control(K::ComboBox, QStringLiteral("cboWordBankOrder"), 0, false)->number = &ws.wordBankOrder;
    // A label backed by a number: its caption is the number in decimal, and restoring parses it
    // back.
    w.control(K::Label, QStringLiteral("lblWordBankSeed"), 0, false)->number = &ws.wordBankSeed;
    return std::move(w.out);
}

// ------------------------------------------------------------ writing

namespace {

// A check box gives 0, 1 or 2 for unchecked, checked or partly checked. Any other button gives 1
// or 0. Without a widget the document's flag decides, and a missing flag gives 0.
quint8 CheckValue(const ElementRef &e)
{
    if (auto *c = qobject_cast<QCheckBox *>(e.widget)) {
        switch (c->checkState()) {
        case Qt::Unchecked: return 0;
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        }
    }
    if (auto *b = qobject_cast<QAbstractButton *>(e.widget))
        return b->isChecked() ? 1 : 0;
    return e.flag && *e.flag ? 1 : 0;
}

// The caption a control-panel label is recorded with: the document's copy
// where there is one (a number is written in decimal), else the widget's.
QString PanelLabelCaption(const ElementRef &e)
{
    if (e.number)
        return QString::number(*e.number);
    if (e.text)
        return *e.text;
    const auto *label = qobject_cast<QLabel *>(e.widget);
    return label ? label->text() : QString();
}

// A control's own enabled state, whatever its tab's frame says.
bool OwnEnabled(const QWidget *w)
{
    // Qt sets WA_ForceDisabled only when setEnabled(false) is called on the widget itself, so a
    // control disabled only through its parent counts as enabled. A missing widget counts as
    // disabled.
    return w && !w->testAttribute(Qt::WA_ForceDisabled);
}

// Every case must push exactly one value to every column of its group. Row k is read across all
// columns with the same k, so one missing push would shift the rows of every later element of that
// kind.
void AppendRecord(WorksheetRecord &r, const ElementRef &e)
{
    using K = ElementKind;
    const auto named = [&](NamedColumns &g) {
        Push(g.Name, Text(e.name));
        Push(g.Index, e.index);
    };
    switch (e.kind) {
    case K::Label: {
        LabelGroup &g = r.Label;
        named(g);
        if (e.label) {
            const PageLabel &l = *e.label;
            Push(g.Caption, Text(l.caption()));
            Push(g.Left, Twips(l.left));
            Push(g.Top, Twips(l.top));
            Push(g.Width, l.width());
            Push(g.Height, l.height());
            Push(g.Visible, l.visible);
            Push(g.Tag, Text(l.tag));
            Push(g.FontName, Text(l.font().name));
            Push(g.FontSize, float(l.font().size));
            Push(g.FontBold, l.font().bold);
            Push(g.FontItalic, l.font().italic);
            Push(g.ForeColor, qint32(l.foreColor));
        } else {
            Push(g.Caption, Text(PanelLabelCaption(e)));
            Push(g.Left, 0);
            Push(g.Top, 0);
            Push(g.Width, 0.0);
            Push(g.Height, 0.0);
            Push(g.Visible, true);
            Push(g.Tag, QByteArray());
            Push(g.FontName, QByteArray());
            Push(g.FontSize, 0.0f);
            Push(g.FontBold, false);
            Push(g.FontItalic, false);
            Push(g.ForeColor, 0);
        }
        Push(g.WhatsThisHelpID, qint16(0));
        break;
    }
    case K::TextBox: {
        TextBoxGroup &g = r.TextBox;
        // WorksheetElements sets textBox on every TextBox element, so this dereference relies on
        // that pairing.
        const PageTextBox &t = *e.textBox;
        named(g);
        Push(g.Text, Text(t.text));
        Push(g.Left, Twips(t.left));
        Push(g.Top, Twips(t.top));
        Push(g.Width, t.width);
        Push(g.Height, t.height);
        Push(g.Visible, t.visible);
        Push(g.Tag, Text(t.tag));
        Push(g.FontName, Text(t.font.name));
        Push(g.FontSize, float(t.font.size));
        Push(g.FontBold, t.font.bold);
        Push(g.FontItalic, t.font.italic);
        break;
    }
    case K::OptionButton: {
        named(r.OptionButton);
        const auto *b = qobject_cast<QAbstractButton *>(e.widget);
        // Without a window, the document says which option of the group is on.
        Push(r.OptionButton.Value, b ? b->isChecked() : e.number && *e.number == e.index);
        // Without a window this records false.
        Push(r.OptionButton.Enabled, OwnEnabled(b));
        break;
    }
    case K::CheckBox:
        named(r.CheckBox);
        Push(r.CheckBox.Value, CheckValue(e));
        break;
    case K::CommandButton:
        named(r.CommandButton);
        Push(r.CommandButton.Enabled, OwnEnabled(e.widget));
        break;
    case K::ComboBox: {
        named(r.ComboBox);
        const auto *c = qobject_cast<QComboBox *>(e.widget);
        QString text = c ? c->currentText() : QString();
        // Without a combo box, the number picks the text. QStringList::value gives an empty string
        // for an index outside the list.
        if (!c && e.number)
            text = kWordBankOrderTexts.value(*e.number);
        Push(r.ComboBox.Text, Text(text));
        break;
    }
    case K::ListBox: {
        named(r.ListBox);
        ListItemSet set;
        set.Texts.sized = set.Selected.sized = true;
        if (auto *l = qobject_cast<QListWidget *>(e.widget)) {
            // Capped at the qint16 maximum because ItemCount is stored as qint16.
            const int count = std::min(l->count(), int(std::numeric_limits<qint16>::max()));
            for (int i = 0; i < count; ++i) {
                const QListWidgetItem *item = l->item(i);
                set.Texts.items.push_back(RecordValue::string(item->text()));
                // Checkable items, as in the layer list, record their check mark. Other items
                // record their selection.
                const bool checkable = item->flags() & Qt::ItemIsUserCheckable;
                set.Selected.items.push_back(checkable ? item->checkState() == Qt::Checked
                                                       : item->isSelected());
            }
        } else if (e.list) {
            const qsizetype count = std::min<qsizetype>(e.list->size(), std::numeric_limits<qint16>::max());
            for (qsizetype i = 0; i < count; ++i) {
                set.Texts.items.push_back(RecordValue::string(e.list->at(i)));
                set.Selected.items.push_back(false);
            }
        }
        // The count excludes the empty entry pushed next. Three names give ItemCount 3 while Texts
        // and Selected hold four items each.
        Push(r.ListBox.ItemCount, qint16(set.Texts.items.size()));
        set.Texts.items.push_back(RecordValue{});
        set.Selected.items.push_back(false);
        Push(r.ListBox.Items, set);
        break;
    }
    case K::Shape:
    case K::Image:
    case K::PictureBox:
    case K::Canvas: {
        // The four box kinds share one column layout but are written to separate groups.
        BoxGroup &g = e.kind == K::Shape        ? r.Shape
                      : e.kind == K::Image      ? r.Image
                      : e.kind == K::PictureBox ? r.PictureBox
                                                : r.Canvas;
        named(g);
        QRectF box;
        bool visible = true;
        if (e.image) {
            box = QRectF(e.image->left, e.image->top, e.image->width, e.image->height);
            visible = e.image->visible;
        } else if (e.overlay) {
            box = QRectF(e.overlay->left, e.overlay->top, e.overlay->width, e.overlay->height);
            visible = e.overlay->visible;
        } else if (e.panel) {
            box = e.panel->rect();
            visible = e.panel->visible;
        } else if (e.canvas) {
            box = QRectF(e.canvas->Left(), e.canvas->Top(), e.canvas->Width(), e.canvas->Height());
            visible = e.canvas->Visible();
        }
        Push(g.Left, Twips(box.left()));
        Push(g.Top, Twips(box.top()));
        Push(g.Width, Twips(box.width()));
        Push(g.Height, Twips(box.height()));
        Push(g.Visible, visible);
        Push(g.Tag, QByteArray());
        break;
    }
    case K::Line: {
        LineGroup &g = r.Line;
        const PageLine &l = *e.line;
        named(g);
        Push(g.X1, Twips(l.x1));
        Push(g.X2, Twips(l.x2));
        Push(g.Y1, Twips(l.y1));
        Push(g.Y2, Twips(l.y2));
        Push(g.Visible, l.visible);
        Push(g.Tag, Text(l.tag));
        break;
    }
    case K::HScrollBar: {
        // The scroll-bar group has only Name and Value, with no Index column. This is why the
        // reader matches it by name alone.
        Push(r.HScrollBar.Name, Text(e.name));
        const auto *s = qobject_cast<QScrollBar *>(e.widget);
        // The widget's value wins. Otherwise the document's copy is used, and 0 when neither
        // exists.
        Push(r.HScrollBar.Value, qint32(s ? s->value() : e.number ? *e.number : 0));
        break;
    }
    case K::Reserved: break;
    }
}

// Rows so far in a kind's group, counted from its Name column, which every case of AppendRecord
// pushes to.
qsizetype RecordCount(const WorksheetRecord &r, ElementKind k)
{
    using K = ElementKind;
    switch (k) {
    case K::CheckBox: return r.CheckBox.Name.size();
    case K::CommandButton: return r.CommandButton.Name.size();
    case K::Label: return r.Label.Name.size();
    case K::OptionButton: return r.OptionButton.Name.size();
    case K::ComboBox: return r.ComboBox.Name.size();
    case K::ListBox: return r.ListBox.Name.size();
    case K::Reserved: return 0;
    case K::TextBox: return r.TextBox.Name.size();
    case K::Shape: return r.Shape.Name.size();
    case K::Line: return r.Line.Name.size();
    case K::Image: return r.Image.Name.size();
    case K::PictureBox: return r.PictureBox.Name.size();
    case K::Canvas: return r.Canvas.Name.size();
    case K::HScrollBar: return r.HScrollBar.Name.size();
    }
    // Reached only for a value outside the listed enumerators.
    return 0;
}

} // namespace

WorksheetRecord BuildWorksheetRecord(Worksheet &ws, QWidget *window)
{
    WorksheetRecord r;
    r.worksheetType = Text(ws.mstrWorksheetType);

    r.settings.sized = true;
    // The settings list always has kSettingsEntries entries, each empty until set. Positions not
    // assigned below are written as empty values.
    r.settings.items.assign(kSettingsEntries, RecordValue{});
    auto &s = r.settings.items;
    s[setting::kPicturePath] = RecordValue::string(ws.mstrPicturePath);
    // The picture's size and offsets are taken from the canvas, not from the document's fields.
    s[setting::kPicXSize] = RecordValue::doubleValue(ws.mdMap.PicXSize());
    s[setting::kPicYSize] = RecordValue::doubleValue(ws.mdMap.PicYSize());
    s[setting::kPicXOfs] = RecordValue::doubleValue(ws.mdMap.PicXOfs());
    s[setting::kPicYOfs] = RecordValue::doubleValue(ws.mdMap.PicYOfs());
    s[setting::kOrientation] = RecordValue::byte(ws.mbytOrientation);
    s[setting::kPlaceNameCount] = RecordValue::integer(ws.mintPlaceNameCount);
    s[setting::kPageTop] = RecordValue::longValue(ws.mlngPageTop);
    s[setting::kPictureVisible] = RecordValue::boolean(ws.mblnPictureVisible);
    s[setting::kPictureLeft] = RecordValue::boolean(ws.mblnPictureLeft);
    s[setting::kAutoDate] = RecordValue::boolean(ws.mblnAutoDate);
    s[setting::kAutoQuote] = RecordValue::boolean(ws.mblnAutoQuote);
    s[setting::kComments] = RecordValue::string(ws.mstrComments);
    s[setting::kDateField] = RecordValue::string(ws.mstrDateField);
    s[setting::kReservedFlag] = RecordValue::boolean(false);
    // The version numbers come from build-time macros.
    s[setting::kVersionMajor] = RecordValue::integer(KARTAVEL_VERSION_MAJOR);
    s[setting::kVersionMinor] = RecordValue::integer(KARTAVEL_VERSION_MINOR);
    s[setting::kVersionRevision] = RecordValue::integer(KARTAVEL_VERSION_REVISION);
    s[setting::kVersionComment] = RecordValue::string(QString());

    const std::vector<ElementRef> elements = WorksheetElements(ws, window);
    r.kindList.sized = true;
    // One slot per element plus one more, all empty at first. A skipped element leaves its slot
    // empty, so slot p always belongs to element p of WorksheetElements.
    r.kindList.items.assign(elements.size() + 1, QByteArray());
    for (size_t p = 0; p < elements.size(); ++p) {
        const ElementRef &e = elements[p];
        // Labels without a caption are not recorded, nor hidden shapes.
        if (e.kind == ElementKind::Label && e.label && e.label->caption().isEmpty())
            continue;
        // A control-panel label is skipped when its caption is empty, whether it would come from
        // the number, the text copy or the widget.
        if (e.kind == ElementKind::Label && !e.label && PanelLabelCaption(e).isEmpty())
            continue;
        AppendRecord(r, e);
        // Stores the index of the row just added: after the third recorded label, last(Label) is
        // 2. The reader searches rows 0 to this value only.
        r.last(e.kind) = qint16(RecordCount(r, e.kind) - 1);
        r.kindList.items[p] = Text(ElementKindName(e.kind));
    }
    AppendSpareEntries(r);
    return r;
}

} // namespace kartavel
