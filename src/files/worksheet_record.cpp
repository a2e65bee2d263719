// Bytes of the worksheet settings file. The reader trusts nothing: every
// count is checked against the bytes that are left before anything is
// allocated for it, so a damaged file costs at most a small multiple of its
// own size and ends in error 31036.
#include "files/worksheet_record.h"

#include <cerrno>

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

#include "util/ansi_text.h"
#include "util/error.h"

namespace kartavel {

// Damaged below raises this same text, so every failure of the reader carries it.
QString DamagedWorksheetText()
{
    return QStringLiteral("The file cannot be opened. It may be corrupt or not in the correct format.");
}

QString ElementKindName(ElementKind kind)
{
    // Reserved has no name and yields an empty text, as does any value outside the listed
    // enumerators, which reaches the final return.
    switch (kind) {
    case ElementKind::CheckBox: return QStringLiteral("CheckBox");
    case ElementKind::CommandButton: return QStringLiteral("CommandButton");
    case ElementKind::Label: return QStringLiteral("Label");
    case ElementKind::OptionButton: return QStringLiteral("OptionButton");
    case ElementKind::ComboBox: return QStringLiteral("ComboBox");
    case ElementKind::ListBox: return QStringLiteral("ListBox");
    case ElementKind::Reserved: return QString();
    case ElementKind::TextBox: return QStringLiteral("TextBox");
    case ElementKind::Shape: return QStringLiteral("Shape");
    case ElementKind::Line: return QStringLiteral("Line");
    case ElementKind::Image: return QStringLiteral("Image");
    case ElementKind::PictureBox: return QStringLiteral("PictureBox");
    case ElementKind::Canvas: return QStringLiteral("MDrawPro");
    case ElementKind::HScrollBar: return QStringLiteral("HScrollBar");
    }
    return QString();
}

// ------------------------------------------------------------ values

RecordValue RecordValue::string(const QString &s)
{
    // The text is stored already encoded, so Writer emits its bytes unchanged and toText turns
    // them back with DecodeAnsiText.
    RecordValue v;
    v.type = Text;
    v.text = EncodeAnsiText(s);
    return v;
}

QString RecordValue::toText() const
{
    // Boolean prints True for any nonzero number, so both -1 and 1 print True. Single uses 7
    // significant digits so that a float widened to double hides its extra digits: a stored 0.1f
    // prints 0.1 rather than 0.100000001490116. Other numeric types use 15.
    switch (type) {
    case Empty: return QString();
    case Text: return DecodeAnsiText(text);
    case Boolean: return number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    default: return QString::number(number, 'g', type == Single ? 7 : 15);
    }
}

std::optional<qint32> RecordValue::toLong() const
{
    double n = 0;
    switch (type) {
    // Empty converts to 0. A text must parse as a number after trimming, so " 3.5 " gives 3.5 and
    // then 4, while "abc" gives nothing.
    case Empty: return 0;
    case Text: {
        bool ok = false;
        n = DecodeAnsiText(text).trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        break;
    }
    default: n = number; break;
    }
    // Halves go to the even neighbour, as an assignment to a whole number does.
    n = std::nearbyint(n);
    // The range check comes after rounding, so 2147483647.4 rounds to 2147483647 and passes, while
    // 2147483647.5 rounds to the even 2147483648 and gives nothing. NaN and infinities also give
    // nothing.
    if (!std::isfinite(n) || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(n);
}

std::optional<bool> RecordValue::toBool() const
{
    switch (type) {
    case Empty: return false;
    // True and False are matched in any case. Any other text must be a number, nonzero meaning
    // true: "0" is false, "-1" and "0.5" are true, "yes" gives nothing.
    case Text: {
        const QString t = DecodeAnsiText(text).trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const double n = t.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return n != 0;
    }
    // Every numeric type and Boolean compares its number with zero.
    default: return number != 0;
    }
}

namespace {

// Visits the columns of each group in file order.
template <typename F> void Named(NamedColumns &g, F &f)
{
    f(g.Name);
    f(g.Index);
}
// The same lists drive Writer, Reader and AddSpare. Reordering or adding a field here changes the
// byte layout for reading and writing at once.
template <typename F> void Columns(LabelGroup &g, F &f)
{
    Named(g, f);
    f(g.Caption), f(g.Left), f(g.Top), f(g.Width), f(g.Height), f(g.Visible), f(g.Tag), f(g.FontName);
    f(g.FontSize), f(g.FontBold), f(g.FontItalic), f(g.WhatsThisHelpID), f(g.ForeColor);
}
template <typename F> void Columns(TextBoxGroup &g, F &f)
{
    Named(g, f);
    f(g.Text), f(g.Left), f(g.Top), f(g.Width), f(g.Height), f(g.Visible), f(g.Tag), f(g.FontName);
    f(g.FontSize), f(g.FontBold), f(g.FontItalic);
}
template <typename F> void Columns(OptionButtonGroup &g, F &f)
{
    Named(g, f);
    f(g.Value), f(g.Enabled);
}
template <typename F> void Columns(CheckBoxGroup &g, F &f)
{
    Named(g, f);
    f(g.Value);
}
template <typename F> void Columns(CommandButtonGroup &g, F &f)
{
    Named(g, f);
    f(g.Enabled);
}
template <typename F> void Columns(ComboBoxGroup &g, F &f)
{
    Named(g, f);
    f(g.Text);
}
template <typename F> void Columns(ListBoxGroup &g, F &f)
{
    Named(g, f);
    f(g.ItemCount), f(g.Items);
}
template <typename F> void Columns(ReservedGroup &g, F &f)
{
    // These fields are single values and two lists rather than named columns, so AddSpare only
    // touches first and second.
    f(g.text), f(g.number), f(g.character), f(g.first), f(g.second);
}
template <typename F> void Columns(BoxGroup &g, F &f)
{
    Named(g, f);
    f(g.Left), f(g.Top), f(g.Width), f(g.Height), f(g.Visible), f(g.Tag);
}
template <typename F> void Columns(LineGroup &g, F &f)
{
    Named(g, f);
    f(g.X1), f(g.X2), f(g.Y1), f(g.Y2), f(g.Visible), f(g.Tag);
}
template <typename F> void Columns(ScrollBarGroup &g, F &f)
{
    // The scroll bar's group has Name but no Index, so Named is not used here.
    f(g.Name), f(g.Value);
}

// The whole record after its fixed head, in file order.
template <typename F> void Groups(WorksheetRecord &r, F &f)
{
    // This group order differs from ElementKind's order. It is the file's layout; the ElementKind
    // order only indexes lastIndex.
    Columns(r.Label, f);
    Columns(r.TextBox, f);
    Columns(r.OptionButton, f);
    Columns(r.CheckBox, f);
    Columns(r.CommandButton, f);
    Columns(r.ComboBox, f);
    Columns(r.ListBox, f);
    Columns(r.Reserved, f);
    Columns(r.Shape, f);
    Columns(r.Line, f);
    Columns(r.Image, f);
    Columns(r.PictureBox, f);
    Columns(r.Canvas, f);
    Columns(r.HScrollBar, f);
}

// ------------------------------------------------------------ writing

class Writer {
public:
    // Accumulates the encoded record; EncodeWorksheetRecord moves it out at the end.
    QByteArray out;

    // Writes the value's bytes in little-endian order whatever the host's order is.
    template <typename T> void le(T v)
    {
        char b[sizeof(T)];
        qToLittleEndian(v, b);
        out.append(b, sizeof(T));
    }
    void operator()(qint16 v) { le(v); }
    void operator()(qint32 v) { le(v); }
    void operator()(quint8 v) { out.append(char(v)); }
    // memcpy reinterprets the float's bits as an integer so they can be written little-endian; the
    // double overload does the same with 8 bytes.
    void operator()(float v)
    {
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        le(bits);
    }
    void operator()(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        le(bits);
    }
    // True is written as 16-bit -1. The reader takes any nonzero value as true.
    void operator()(bool v) { le(qint16(v ? -1 : 0)); }
    void operator()(const QByteArray &text)
    {
        // The count is 16 bits: a longer text keeps its first 65535 bytes.
        const qsizetype n = std::min<qsizetype>(text.size(), 0xFFFF);
        le(quint16(n));
        out.append(text.constData(), n);
    }
    // The 16-bit type goes first, then a payload whose width follows the type: Integer 2, Long 4,
    // Single 4, Double 8, Text 2 plus its bytes, Boolean 2, Byte 1. Empty and any other type write
    // nothing after the type.
    void operator()(const RecordValue &v)
    {
        le(v.type);
        switch (v.type) {
        case RecordValue::Integer: le(qint16(v.number)); break;
        case RecordValue::Long: le(qint32(v.number)); break;
        case RecordValue::Single: (*this)(float(v.number)); break;
        case RecordValue::Double: (*this)(v.number); break;
        case RecordValue::Text: (*this)(v.text); break;
        case RecordValue::Boolean: le(qint16(v.number)); break;
        case RecordValue::Byte: (*this)(quint8(v.number)); break;
        default: break;
        }
    }
    void operator()(const ListItemSet &s)
    {
        (*this)(s.Texts);
        (*this)(s.Selected);
    }
    // An unsized list is only a 16-bit 0. A sized one is a 16-bit 1, a 32-bit count and a 32-bit
    // lower bound of 0, then the items. A sized list of two qint16 takes 2+4+4+2*2 = 14 bytes.
    template <typename T> void operator()(const RecordList<T> &list)
    {
        if (!list.sized) {
            le(qint16(0));
            return;
        }
        le(qint16(1));
        le(qint32(list.items.size()));
        le(qint32(0));
        for (const auto &item : list.items)
            (*this)(T(item));
    }
};

// ------------------------------------------------------------ reading

[[noreturn]] void Damaged()
{
    // Never returns. Every failed check of the reader ends here.
    Raise(err::kBadFileFormat, DamagedWorksheetText());
}

template <typename T> constexpr qsizetype MinSize()
{
    // The fewest bytes any encoded T can take. A text or a value takes at least its 2-byte count
    // or type, and a nested list its 2-byte dimension field. A ListItemSet is two such lists,
    // hence 4.
    if constexpr (std::is_same_v<T, quint8>)
        return 1;
    else if constexpr (std::is_same_v<T, qint32> || std::is_same_v<T, float>)
        return 4;
    else if constexpr (std::is_same_v<T, double>)
        return 8;
    else if constexpr (std::is_same_v<T, ListItemSet>)
        return 4;
    else
        return 2; // I16, Flag, Text, Value, a list
}

class Reader {
public:
    explicit Reader(QByteArrayView bytes) : mData(bytes.data()), mLeft(bytes.size()) {}

    // Every read goes through here. Asking for more than mLeft raises the damaged-file error
    // before the cursor moves, so nothing is read past the end.
    const char *need(qsizetype n)
    {
        if (n < 0 || n > mLeft)
            Damaged();
        const char *p = mData;
        mData += n;
        mLeft -= n;
        return p;
    }
    // qFromLittleEndian reads from the unaligned pointer that need returns.
    template <typename T> T le() { return qFromLittleEndian<T>(need(sizeof(T))); }
    qsizetype left() const { return mLeft; }

    void operator()(qint16 &v) { v = le<qint16>(); }
    void operator()(qint32 &v) { v = le<qint32>(); }
    void operator()(quint8 &v) { v = quint8(*need(1)); }
    void operator()(float &v)
    {
        const quint32 bits = le<quint32>();
        std::memcpy(&v, &bits, 4);
    }
    void operator()(double &v)
    {
        const quint64 bits = le<quint64>();
        std::memcpy(&v, &bits, 8);
    }
    // Any nonzero value reads as true, so 1 and -1 both load as true; writing back gives -1.
    void operator()(bool &v) { v = le<qint16>() != 0; }
    // need checks the length, at most 65535, before the QByteArray copies it, so the allocation
    // never exceeds the bytes present.
    void operator()(QByteArray &text)
    {
        const quint16 n = le<quint16>();
        const char *p = need(n);
        text = QByteArray(p, n);
    }
    void operator()(RecordValue &v)
    {
        // Resetting first leaves number and text at their defaults for types that do not set them,
        // so decoded values compare equal to freshly built ones.
        v = RecordValue{};
        v.type = le<qint16>();
        switch (v.type) {
        case RecordValue::Empty: break;
        case RecordValue::Integer: v.number = le<qint16>(); break;
        case RecordValue::Long: v.number = le<qint32>(); break;
        case RecordValue::Single: {
            float f;
            (*this)(f);
            v.number = f;
            break;
        }
        case RecordValue::Double: (*this)(v.number); break;
        case RecordValue::Text: (*this)(v.text); break;
        case RecordValue::Boolean: v.number = le<qint16>(); break;
        case RecordValue::Byte: v.number = quint8(*need(1)); break;
        // An unknown type code is damage here, although Writer writes such a code with no payload.
        default: Damaged();
        }
    }
    void operator()(ListItemSet &s)
    {
        (*this)(s.Texts);
        (*this)(s.Selected);
    }
    template <typename T> void operator()(RecordList<T> &list)
    {
        list = RecordList<T>{};
        // Dimension 0 is an unsized list and leaves it as just reset. Any dimension other than 0
        // or 1 is damage.
        const qint16 dimensions = le<qint16>();
        if (dimensions == 0)
            return;
        if (dimensions != 1)
            Damaged();
        // Read as signed, so a count with its top bit set is negative and refused. With 10 bytes
        // left, 6 qint32 items need 24 bytes and are refused, while 5 qint16 items need exactly 10
        // and are accepted.
        const qint32 count = le<qint32>();
        const qint32 lowerBound = le<qint32>();
        // Every item takes at least MinSize bytes: a count the bytes left
        // cannot hold is damage, found before anything is allocated.
        if (count < 0 || lowerBound != 0 || qint64(count) * MinSize<T>() > mLeft)
            Damaged();
        list.sized = true;
        // The count is already bounded by the bytes left, so this resize is too.
        list.items.resize(size_t(count));
        for (qint32 i = 0; i < count; ++i) {
            T item{};
            (*this)(item);
            list.items[size_t(i)] = std::move(item);
        }
    }

private:
    // mData is the read cursor and mLeft the bytes after it. need keeps the two in step.
    const char *mData;
    qsizetype mLeft;
};

struct AddSpare {
    // Appends one default entry to a list column and marks it sized, even if it was unsized
    // before. Overload resolution prefers this template over the catch-all for any RecordList.
    template <typename T> void operator()(RecordList<T> &list)
    {
        list.sized = true;
        list.items.push_back(T{});
    }
    template <typename T> void operator()(T &) {} // the reserved group's single items
};

template <typename G> void SpareIfRecorded(G &group)
{
    // size() is 0 both for an unsized Name list and for a sized empty one. A Label group with 3
    // names gets a fourth entry in every column, Index and ForeColor included.
    if (group.Name.size() == 0)
        return;
    AddSpare spare;
    Columns(group, spare);
}

} // namespace

void AppendSpareEntries(WorksheetRecord &r)
{
    // The reserved group is not passed, since SpareIfRecorded needs a Name column and that group
    // lacks one.
    SpareIfRecorded(r.Label);
    SpareIfRecorded(r.TextBox);
    SpareIfRecorded(r.OptionButton);
    SpareIfRecorded(r.CheckBox);
    SpareIfRecorded(r.CommandButton);
    SpareIfRecorded(r.ComboBox);
    SpareIfRecorded(r.ListBox);
    SpareIfRecorded(r.Shape);
    SpareIfRecorded(r.Line);
    SpareIfRecorded(r.Image);
    SpareIfRecorded(r.PictureBox);
    SpareIfRecorded(r.Canvas);
    SpareIfRecorded(r.HScrollBar);
}

QByteArray EncodeWorksheetRecord(const WorksheetRecord &record)
{
    Writer w;
    // The head is reserved1 (2 bytes), reserved2 (1), the type text, the settings list, the 14
    // last indexes of 2 bytes each and the kind list. DecodeWorksheetRecord reads the same fields
    // in the same order, so the two must change together.
    w(record.reserved1);
    w(record.reserved2);
    w(record.worksheetType);
    w(record.settings);
    for (qint16 last : record.lastIndex)
        w(last);
    w(record.kindList);
    // The visitor takes the groups by reference; writing does not change them.
    Groups(const_cast<WorksheetRecord &>(record), w);
    return std::move(w.out);
}

WorksheetRecord DecodeWorksheetRecord(QByteArrayView bytes)
{
    Reader r(bytes);
    WorksheetRecord record;
    // The first short or invalid field raises through Damaged, so no partly filled record is ever
    // returned.
    r(record.reserved1);
    r(record.reserved2);
    r(record.worksheetType);
    r(record.settings);
    for (qint16 &last : record.lastIndex)
        r(last);
    r(record.kindList);
    Groups(record, r);
    return record;
}

WorksheetRecord ReadWorksheetRecordFile(const QString &path)
{
    QFile f(path);
    // The number follows the cause (missing 53, no permission 70, ...), told
    // as a plain sentence naming the file.
    if (!f.open(QIODevice::ReadOnly))
        throw KartavelError(OpenProblem(path));
    // A settings file is never near this size; more is not worth reading.
    const QByteArray bytes = f.read(kMaxWorksheetFileSize);
    // A read failure after a successful open is reported as EIO under the Open action. A longer
    // file is cut at kMaxWorksheetFileSize, and since trailing bytes are ignored it still decodes
    // if the record fits.
    if (f.error() != QFileDevice::NoError)
        throw KartavelError(FileProblem(FileAction::Open, EIO, path));
    return DecodeWorksheetRecord(bytes);
}

} // namespace kartavel
