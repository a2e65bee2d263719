// Reading a worksheet's elements back from its settings record: each value
// checked as the control or page element it belongs to would check it, each
// step on its own, so one damaged value loses only itself.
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
#include <algorithm>
#include <cmath>
#include <limits>
#include "util/ansi_text.h"
#include "util/error.h"
#include "layout/map_frame.h"
#include "layout/word_bank.h"
#include "worksheet/worksheet.h"

namespace kartavel {
namespace {

// Values that a property refuses (as the controls do) make the step fail.
[[noreturn]] void InvalidValue()
{
    Raise(380, QStringLiteral("Invalid property value"));
}

double Extent(double v)
{
    if (!std::isfinite(v) || v < 0 || v > 1e7)
        InvalidValue();
    return v;
}

// Positions on the page are twips, a few tens of thousands at most. Stored
// values beyond this would overflow the layout's sums of positions and sizes
// (sizes are bounded by Extent), so they are refused like any bad property.
constexpr qint32 kMaxPosition = 10'000'000;

qint32 Position(qint32 v)
{
    if (v < -kMaxPosition || v > kMaxPosition)
        InvalidValue();
    return v;
}

// A map canvas narrower or lower than a twip would hide the map (printing
// it then fails on every page): such a size is refused, and the canvas
// keeps the frame the page set-up gave it.
double CanvasExtent(double v)
{
    if (!(Extent(v) >= 1))
        InvalidValue();
    return v;
}

double FontSize(float v)
{
    if (!std::isfinite(v) || v <= 0 || v > 2048)
        InvalidValue();
    return v;
}

QByteArray Text(const QString &s)
{
    return EncodeAnsiText(s);
}

QString Text(const QByteArray &b)
{
    return DecodeAnsiText(b);
}

// Runs one restoring step; a failure is passed over and the next step runs.
template <typename F> void Try(F &&f)
{
    try {
        f();
    } catch (const std::exception &) {
    }
}

} // namespace

// ------------------------------------------------------------ reading back

namespace {

// The first record of the element's kind, from position 0 to the kind's
// last index, whose Name (and Index, for an element of an array) match.
std::optional<qsizetype> FindRecord(const WorksheetRecord &r, const ElementRef &e, const NamedColumns *g,
                                    const RecordList<QByteArray> &names)
{
    const QByteArray name = Text(e.name);
    for (qsizetype k = 0; k <= r.last(e.kind); ++k) {
        const std::optional<QByteArray> n = names.get(k);
        if (!n || *n != name)
            continue;
        if (g && e.inArray) {
            const std::optional<qint16> index = g->Index.get(k);
            if (!index || *index != e.index)
                continue;
        }
        return k;
    }
    return std::nullopt;
}

template <typename T> T Need(const std::optional<T> &v)
{
    if (!v)
        Raise(err::kSubscriptOutOfRange, DescriptionOf(err::kSubscriptOutOfRange));
    return *v;
}

void RestoreLabel(const LabelGroup &g, qsizetype k, const ElementRef &e)
{
    if (!e.label) {
        // Control-panel labels take their caption back (the panel lays
        // itself out, so positions and fonts stay its own).
        Try([&] {
            const QString caption = Text(Need(g.Caption.get(k)));
            if (e.number) {
                bool ok = false;
                const int v = caption.toInt(&ok);
                if (!ok)
                    InvalidValue();
                *e.number = v;
            }
            if (e.text)
                *e.text = caption;
            if (auto *l = qobject_cast<QLabel *>(e.widget))
                l->setText(caption);
        });
        return;
    }
    PageLabel &l = *e.label;
    Try([&] { l.setCaption(Text(Need(g.Caption.get(k)))); });
    if (e.container == ElementContainer::ControlPanel)
        return;
    Try([&] { l.left = Position(Need(g.Left.get(k))); });
    Try([&] { l.top = Position(Need(g.Top.get(k))); });
    Try([&] { l.setWidth(Extent(Need(g.Width.get(k)))); });
    Try([&] { l.setHeight(Extent(Need(g.Height.get(k)))); });
    Try([&] { l.visible = Need(g.Visible.get(k)); });
    Try([&] { l.tag = Text(Need(g.Tag.get(k))); });
    Try([&] {
        const QString name = Text(Need(g.FontName.get(k)));
        if (name.isEmpty())
            InvalidValue();
        l.setFontName(name);
    });
    Try([&] { l.setFontSize(FontSize(Need(g.FontSize.get(k)))); });
    Try([&] { l.setBold(Need(g.FontBold.get(k))); });
    Try([&] { l.setItalic(Need(g.FontItalic.get(k))); });
    Try([&] { l.foreColor = ColorRef(Need(g.ForeColor.get(k))) & 0xFFFFFF; });
}

void RestoreTextBox(const TextBoxGroup &g, qsizetype k, PageTextBox &t)
{
    Try([&] { t.left = Position(Need(g.Left.get(k))); });
    Try([&] { t.top = Position(Need(g.Top.get(k))); });
    Try([&] { t.width = Extent(Need(g.Width.get(k))); });
    Try([&] { t.height = Extent(Need(g.Height.get(k))); });
    Try([&] { t.visible = Need(g.Visible.get(k)); });
    Try([&] { t.tag = Text(Need(g.Tag.get(k))); });
    Try([&] {
        const QString name = Text(Need(g.FontName.get(k)));
        if (name.isEmpty())
            InvalidValue();
        t.font.name = name;
    });
    Try([&] { t.font.size = FontSize(Need(g.FontSize.get(k))); });
    Try([&] { t.font.bold = Need(g.FontBold.get(k)); });
    Try([&] { t.font.italic = Need(g.FontItalic.get(k)); });
    Try([&] { t.text = Text(Need(g.Text.get(k))); });
}

void RestoreBox(const BoxGroup &g, qsizetype k, const ElementRef &e)
{
    double *left = nullptr, *top = nullptr, *width = nullptr, *height = nullptr;
    bool *visible = nullptr;
    if (e.image) {
        left = &e.image->left, top = &e.image->top, width = &e.image->width, height = &e.image->height;
        visible = &e.image->visible;
    } else if (e.overlay) {
        left = &e.overlay->left, top = &e.overlay->top, width = &e.overlay->width,
        height = &e.overlay->height;
        visible = &e.overlay->visible;
    } else if (e.panel) {
        left = &e.panel->left, top = &e.panel->top, width = &e.panel->width, height = &e.panel->height;
        visible = &e.panel->visible;
    }
    if (left) {
        Try([&] { *left = Position(Need(g.Left.get(k))); });
        Try([&] { *top = Position(Need(g.Top.get(k))); });
        Try([&] { *width = Extent(Need(g.Width.get(k))); });
        Try([&] { *height = Extent(Need(g.Height.get(k))); });
        Try([&] { *visible = Need(g.Visible.get(k)); });
    } else if (e.canvas) {
        canvas::Canvas &c = *e.canvas;
        Try([&] { c.setLeft(Position(Need(g.Left.get(k)))); });
        Try([&] { c.setTop(Position(Need(g.Top.get(k)))); });
        Try([&] { c.setWidth(CanvasExtent(Need(g.Width.get(k)))); });
        Try([&] { c.setHeight(CanvasExtent(Need(g.Height.get(k)))); });
        Try([&] { c.setVisible(Need(g.Visible.get(k))); });
    }
}

void RestoreList(const ListBoxGroup &g, qsizetype k, const ElementRef &e)
{
    std::optional<ListItemSet> set;
    qint16 count = 0;
    Try([&] {
        count = Need(g.ItemCount.get(k));
        set = g.Items.get(k);
    });
    if (!set || count <= 0)
        return;
    QStringList texts;
    for (qint16 i = 0; i < count; ++i) {
        const std::optional<RecordValue> v = set->Texts.get(i);
        if (!v)
            break;
        texts << v->toText();
    }
    if (auto *l = qobject_cast<QListWidget *>(e.widget)) {
        // Not blocked: the list's own handler keeps its idea of each check
        // mark and stays quiet while the window loads.
        const bool checkList = e.name == QLatin1String("lstMapLayers");
        for (const QString &t : texts) {
            auto *item = new QListWidgetItem(t, l);
            if (checkList) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
        }
        for (int i = 0; i < int(texts.size()); ++i) {
            const std::optional<bool> on = set->Selected.get(i);
            if (!on)
                break;
            QListWidgetItem *item = l->item(i);
            if (checkList)
                item->setCheckState(*on ? Qt::Checked : Qt::Unchecked);
            else
                item->setSelected(*on);
        }
    }
    if (e.list)
        *e.list += texts;
}

void RestoreElement(const WorksheetRecord &r, const ElementRef &e)
{
    using K = ElementKind;
    // The program's own changes must not run the controls' handlers.
    std::optional<QSignalBlocker> quiet;
    if (e.widget && !qobject_cast<QListWidget *>(e.widget))
        quiet.emplace(e.widget);
    switch (e.kind) {
    case K::Label:
        if (const auto k = FindRecord(r, e, &r.Label, r.Label.Name))
            RestoreLabel(r.Label, *k, e);
        break;
    case K::TextBox:
        if (const auto k = FindRecord(r, e, &r.TextBox, r.TextBox.Name))
            RestoreTextBox(r.TextBox, *k, *e.textBox);
        break;
    case K::CheckBox:
        if (const auto k = FindRecord(r, e, &r.CheckBox, r.CheckBox.Name)) {
            Try([&] {
                const quint8 v = Need(r.CheckBox.Value.get(*k));
                if (v > 2)
                    InvalidValue();
                if (auto *c = qobject_cast<QCheckBox *>(e.widget)) {
                    if (v == 2)
                        c->setTristate(true);
                    c->setCheckState(v == 0 ? Qt::Unchecked : v == 1 ? Qt::Checked : Qt::PartiallyChecked);
                } else if (auto *b = qobject_cast<QAbstractButton *>(e.widget)) {
                    b->setChecked(v == 1);
                }
                if (e.flag)
                    *e.flag = v == 1;
            });
        }
        break;
    case K::OptionButton:
        if (const auto k = FindRecord(r, e, &r.OptionButton, r.OptionButton.Name)) {
            Try([&] {
                const bool v = Need(r.OptionButton.Value.get(*k));
                if (auto *b = qobject_cast<QAbstractButton *>(e.widget))
                    b->setChecked(v);
                if (e.number && v)
                    *e.number = e.index;
            });
        }
        break;
    case K::ComboBox:
        if (const auto k = FindRecord(r, e, &r.ComboBox, r.ComboBox.Name)) {
            Try([&] {
                const QString text = Text(Need(r.ComboBox.Text.get(*k)));
                if (e.number) {
                    // A choice among fixed texts: an unknown one keeps the default.
                    const auto at = kWordBankOrderTexts.indexOf(text);
                    if (at < 0)
                        InvalidValue();
                    *e.number = int(at);
                }
                auto *c = qobject_cast<QComboBox *>(e.widget);
                if (!c)
                    return;
                const int at = c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
                if (at >= 0)
                    c->setCurrentIndex(at);
                else if (c->isEditable())
                    c->setEditText(text);
            });
        }
        break;
    case K::ListBox:
        if (const auto k = FindRecord(r, e, &r.ListBox, r.ListBox.Name))
            RestoreList(r.ListBox, *k, e);
        break;
    case K::Shape:
    case K::Image:
    case K::Canvas:
    case K::PictureBox: {
        if (e.container == ElementContainer::Window)
            break; // the window's own panels are laid out by the page set-up
        const BoxGroup &g = e.kind == K::Shape        ? r.Shape
                            : e.kind == K::Image      ? r.Image
                            : e.kind == K::PictureBox ? r.PictureBox
                                                      : r.Canvas;
        if (const auto k = FindRecord(r, e, &g, g.Name))
            RestoreBox(g, *k, e);
        break;
    }
    case K::Line:
        if (const auto k = FindRecord(r, e, &r.Line, r.Line.Name)) {
            PageLine &l = *e.line;
            Try([&] { l.visible = Need(r.Line.Visible.get(*k)); });
            Try([&] { l.tag = Text(Need(r.Line.Tag.get(*k))); });
            Try([&] { l.x1 = Position(Need(r.Line.X1.get(*k))); });
            Try([&] { l.x2 = Position(Need(r.Line.X2.get(*k))); });
            Try([&] { l.y1 = Position(Need(r.Line.Y1.get(*k))); });
            Try([&] { l.y2 = Position(Need(r.Line.Y2.get(*k))); });
        }
        break;
    case K::HScrollBar:
        if (const auto k = FindRecord(r, e, nullptr, r.HScrollBar.Name)) {
            Try([&] {
                const qint32 v = Need(r.HScrollBar.Value.get(*k));
                if (v < kZoomMin || v > kZoomMax)
                    InvalidValue();
                if (auto *s = qobject_cast<QScrollBar *>(e.widget))
                    s->setValue(v);
                if (e.number)
                    *e.number = v;
            });
        }
        break;
    case K::CommandButton: // written, never read back
    case K::Reserved: break;
    }
}

template <typename T, typename F> void Setting(const WorksheetRecord &r, int position, F &&convert, T &into)
{
    Try([&] {
        const std::optional<RecordValue> v = r.setting(position);
        if (!v)
            return;
        const auto converted = convert(*v);
        if (!converted)
            InvalidValue();
        into = T(*converted);
    });
}

} // namespace

void ApplyRecordToWorksheet(const WorksheetRecord &r, Worksheet &ws, QWidget *window)
{
    ApplyRecordToWorksheet(r, ws, WorksheetElements(ws, window));
}

void ApplyRecordToWorksheet(const WorksheetRecord &r, Worksheet &ws, const std::vector<ElementRef> &elements)
{
    ws.mstrWorksheetType = Text(r.worksheetType);
    const auto text = [](const RecordValue &v) { return std::optional<QString>(v.toText()); };
    const auto flag = [](const RecordValue &v) { return v.toBool(); };
    const auto inRange = [](qint32 lo, qint32 hi) {
        return [lo, hi](const RecordValue &v) -> std::optional<qint32> {
            const std::optional<qint32> n = v.toLong();
            if (!n || *n < lo || *n > hi)
                return std::nullopt;
            return n;
        };
    };
    Setting(r, setting::kPicturePath, text, ws.mstrPicturePath);
    // Every number is checked before it reaches the layout: the picture's
    // displayed size is at least a twip, offsets and the page top are page
    // positions.
    Setting(r, setting::kPicXSize, inRange(1, kMaxPosition), ws.mlngXSize);
    Setting(r, setting::kPicYSize, inRange(1, kMaxPosition), ws.mlngYSize);
    Setting(r, setting::kPicXOfs, inRange(-kMaxPosition, kMaxPosition), ws.mlngXOffset);
    Setting(r, setting::kPicYOfs, inRange(-kMaxPosition, kMaxPosition), ws.mlngYOffset);
    Setting(r, setting::kOrientation, inRange(kPortrait, kLandscape), ws.mbytOrientation);
    Setting(r, setting::kPlaceNameCount, inRange(0, kMaxPlaceNames), ws.mintPlaceNameCount);
    Setting(r, setting::kPageTop, inRange(-kMaxPosition, kMaxPosition), ws.mlngPageTop);
    Setting(r, setting::kPictureVisible, flag, ws.mblnPictureVisible);
    Setting(r, setting::kPictureLeft, flag, ws.mblnPictureLeft);
    Setting(r, setting::kAutoDate, flag, ws.mblnAutoDate);
    Setting(r, setting::kAutoQuote, flag, ws.mblnAutoQuote);
    Setting(r, setting::kComments, text, ws.mstrComments);
    Setting(r, setting::kDateField, text, ws.mstrDateField);

    for (const ElementRef &e : elements)
        RestoreElement(r, e);
    // The count follows the list of names: a damaged count (out of range, or
    // one that disagrees with the list) would leave names outside what the
    // two views show and hide. A file without the list keeps a count in range.
    if (!ws.lstPlaceNames.isEmpty())
        ws.mintPlaceNameCount = qint16(std::min<int>(int(ws.lstPlaceNames.size()), ws.wordListEntries()));
    // The zoom factor follows the restored zoom bar.
    ws.msngZoom = float(ws.HScroll1 * kZoomPerStep);
}

} // namespace kartavel