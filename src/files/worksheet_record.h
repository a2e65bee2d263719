#pragma once
// The settings file of a saved worksheet (".mw1"): one WorksheetRecord, the
// worksheet's variables and the saved properties of its window's elements,
// in a fixed little-endian byte layout that earlier copies of the program
// wrote and read. docs/worksheet-files.md describes the bytes.
//
// This header is the record as data and its bytes; which elements go into
// it and how they come back is worksheet_elements.h.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace kartavel {

// A list of the record: never sized (nothing stored) or one dimension from 0.
template <typename T> struct RecordList {
    bool sized = false;
    std::vector<T> items;

    qsizetype size() const { return sized ? qsizetype(items.size()) : 0; }
    // The entry at `i`, or nothing when the list does not reach it.
    std::optional<T> get(qsizetype i) const
    {
        if (!sized || i < 0 || i >= qsizetype(items.size()))
            return std::nullopt;
        return T(items[size_t(i)]);
    }
    bool operator==(const RecordList &) const = default;
};

// One typed value of the settings list.
struct RecordValue {
    enum Type : qint16 {
        Empty = 0,
        Integer = 2, // I16
        Long = 3,    // I32
        Single = 4,  // F32
        Double = 5,  // F64
        Text = 8,
        Boolean = 11, // Flag
        Byte = 17,    // U8
    };
    qint16 type = Empty;
    double number = 0; // every numeric type; a Boolean as 0 or -1
    QByteArray text;   // Text, in the file's 8-bit encoding

    static RecordValue integer(qint16 v) { return {Integer, double(v), {}}; }
    static RecordValue longValue(qint32 v) { return {Long, double(v), {}}; }
    static RecordValue single(float v) { return {Single, double(v), {}}; }
    static RecordValue doubleValue(double v) { return {Double, v, {}}; }
    static RecordValue boolean(bool v) { return {Boolean, v ? -1.0 : 0.0, {}}; }
    static RecordValue byte(quint8 v) { return {Byte, double(v), {}}; }
    static RecordValue string(const QString &s);

    bool isNumeric() const { return type == Integer || type == Long || type == Single || type == Double; }
    QString toText() const;
    // Converted as an assignment to a variable of that type would: numbers
    // rounded to the nearest, texts read as numbers; nothing when it cannot be.
    std::optional<qint32> toLong() const;
    std::optional<bool> toBool() const;
    bool operator==(const RecordValue &) const = default;
};

// The kinds of recorded elements, in the order of the last-index fields.
enum class ElementKind {
    CheckBox,
    CommandButton,
    Label,
    OptionButton,
    ComboBox,
    ListBox,
    Reserved,
    TextBox,
    Shape,
    Line,
    Image,
    PictureBox,
    Canvas,
    HScrollBar,
};
inline constexpr int kElementKinds = 14;
// The name an element kind has in the element kind list ("MDrawPro" for the canvas).
QString ElementKindName(ElementKind kind);

// Columns shared by every group but the scroll bar's: the element's name
// and its index within its control array (0 when it is not in one).
struct NamedColumns {
    RecordList<QByteArray> Name;
    RecordList<qint16> Index;
};

struct LabelGroup : NamedColumns {
    RecordList<QByteArray> Caption;
    RecordList<qint32> Left, Top;
    RecordList<double> Width, Height;
    RecordList<bool> Visible;
    RecordList<QByteArray> Tag, FontName;
    RecordList<float> FontSize;
    RecordList<bool> FontBold, FontItalic;
    RecordList<qint16> WhatsThisHelpID;
    RecordList<qint32> ForeColor;
};

struct TextBoxGroup : NamedColumns {
    RecordList<QByteArray> Text;
    RecordList<qint32> Left, Top;
    RecordList<double> Width, Height;
    RecordList<bool> Visible;
    RecordList<QByteArray> Tag, FontName;
    RecordList<float> FontSize;
    RecordList<bool> FontBold, FontItalic;
};

struct OptionButtonGroup : NamedColumns {
    RecordList<bool> Value, Enabled;
};

struct CheckBoxGroup : NamedColumns {
    RecordList<quint8> Value; // 0 unchecked, 1 checked, 2 grey
};

struct CommandButtonGroup : NamedColumns {
    RecordList<bool> Enabled;
};

struct ComboBoxGroup : NamedColumns {
    RecordList<QByteArray> Text;
};

// The items of one list box: texts (type 8 each, plus an empty spare) and
// their selected or checked states.
struct ListItemSet {
    RecordList<RecordValue> Texts;
    RecordList<bool> Selected;
    bool operator==(const ListItemSet &) const = default;
};

struct ListBoxGroup : NamedColumns {
    RecordList<qint16> ItemCount;
    RecordList<ListItemSet> Items;
};

// Written empty; kept as read so that nothing is lost on the way through.
struct ReservedGroup {
    QByteArray text;
    qint16 number = 0;
    quint8 character = 0;
    RecordList<QByteArray> first, second;
};

// Shape, Image, PictureBox and canvas: a box on its container.
struct BoxGroup : NamedColumns {
    RecordList<qint32> Left, Top, Width, Height;
    RecordList<bool> Visible;
    RecordList<QByteArray> Tag;
};

struct LineGroup : NamedColumns {
    RecordList<qint32> X1, X2, Y1, Y2;
    RecordList<bool> Visible;
    RecordList<QByteArray> Tag;
};

struct ScrollBarGroup {
    RecordList<QByteArray> Name;
    RecordList<qint32> Value;
};

inline constexpr int kSettingsEntries = 51;
// Positions of the settings list.
namespace setting {
inline constexpr int kPicturePath = 1;
inline constexpr int kPicXSize = 2;
inline constexpr int kPicYSize = 3;
inline constexpr int kPicXOfs = 4;
inline constexpr int kPicYOfs = 5;
inline constexpr int kOrientation = 6;
inline constexpr int kPlaceNameCount = 7;
inline constexpr int kPageTop = 8;
inline constexpr int kPictureVisible = 9;
inline constexpr int kPictureLeft = 10;
inline constexpr int kAutoDate = 11;
inline constexpr int kAutoQuote = 12;
inline constexpr int kComments = 13;
inline constexpr int kDateField = 14;
inline constexpr int kReservedFlag = 15;
inline constexpr int kVersionMajor = 16;
inline constexpr int kVersionMinor = 17;
inline constexpr int kVersionRevision = 18;
inline constexpr int kVersionComment = 19;
} // namespace setting

struct WorksheetRecord {
    qint16 reserved1 = 0;
    quint8 reserved2 = 0;
    QByteArray worksheetType;
    RecordList<RecordValue> settings;
    // Position of the last record of each kind (ElementKind order), 0 when none.
    std::array<qint16, kElementKinds> lastIndex{};
    RecordList<QByteArray> kindList;

    LabelGroup Label;
    TextBoxGroup TextBox;
    OptionButtonGroup OptionButton;
    CheckBoxGroup CheckBox;
    CommandButtonGroup CommandButton;
    ComboBoxGroup ComboBox;
    ListBoxGroup ListBox;
    ReservedGroup Reserved;
    BoxGroup Shape;
    LineGroup Line;
    BoxGroup Image;
    BoxGroup PictureBox;
    BoxGroup Canvas;
    ScrollBarGroup HScrollBar;

    qint16 &last(ElementKind k) { return lastIndex[size_t(k)]; }
    qint16 last(ElementKind k) const { return lastIndex[size_t(k)]; }
    // Settings position `i`, or nothing when the list does not reach it.
    std::optional<RecordValue> setting(int i) const { return settings.get(i); }
};

// The largest settings file the program reads; real ones are a few tens of
// kilobytes.
inline constexpr qint64 kMaxWorksheetFileSize = 4 * 1024 * 1024;

// Gives every group that holds records its empty spare entry at the end of
// each column, as the writer leaves them.
void AppendSpareEntries(WorksheetRecord &record);

// The record's bytes, from the first byte of the file.
QByteArray EncodeWorksheetRecord(const WorksheetRecord &record);
// Reads one record from the start of `bytes`; bytes after it are ignored.
// A damaged or foreign file raises error 31036.
WorksheetRecord DecodeWorksheetRecord(QByteArrayView bytes);
// Reads the settings file at `path`: file errors as their numbers, damage as 31036.
WorksheetRecord ReadWorksheetRecordFile(const QString &path);

// The text of error 31036 as the open command shows it.
QString DamagedWorksheetText();

} // namespace kartavel
