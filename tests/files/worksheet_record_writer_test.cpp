// The writer's side of the settings file, read back by a parser written here
// from the byte grammar alone (not the program's reader): which settings
// position holds what under which type code, which elements are recorded
// under which names and indexes, the last-index fields and the kind list.
// A constant swapped in the program would still round-trip through its own
// reader; it fails here.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QVariant>
#include <cstring>
#include <map>
#include <set>

#include "files/worksheet_elements.h"
#include "files/worksheet_record.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

// Little-endian reader of the grammar; any overrun fails the test.
struct Parser {
    // The bytes are held by reference, so the array given to Parse must outlive the parser; at is
    // the read offset and only ever grows.
    const QByteArray &b;
    qsizetype at = 0;

    // Checks that n more bytes remain. On an overrun it reports one failure and moves to the end,
    // so the item loop in ReadList stops instead of reading on.
    bool need(qsizetype n)
    {
        if (at + n > b.size()) {
            ADD_FAILURE() << "the file ends at " << b.size() << ", wanted " << n << " bytes at " << at;
            at = b.size();
            return false;
        }
        return true;
    }
    // Assembles n bytes lowest first, then sign-extends from the top bit of the last byte. For n =
    // 2, ff ff gives -1 and ff 7f gives 32767. An overrun yields 0.
    qint64 little(int n)
    {
        if (!need(n))
            return 0;
        quint64 v = 0;
        for (int k = 0; k < n; ++k)
            v |= quint64(quint8(b[at + k])) << (8 * k);
        at += n;
        // The test n < 8 skips extension for a full eight bytes, where a shift by 64 would be
        // undefined.
        if (n < 8 && (v >> (8 * n - 1)) & 1) // sign
            v |= ~quint64(0) << (8 * n);
        return qint64(v);
    }
    qint16 i16() { return qint16(little(2)); }
    qint32 i32() { return qint32(little(4)); }
    quint8 u8() { return quint8(little(1)); }
    // The integer is assembled first and its bits are copied afterwards, so the float comes out
    // the same whatever the host's byte order.
    float f32()
    {
        const quint32 raw = quint32(little(4));
        float f;
        std::memcpy(&f, &raw, 4);
        return f;
    }
    double f64()
    {
        const quint64 raw = quint64(little(8));
        double d;
        std::memcpy(&d, &raw, 8);
        return d;
    }
    // A flag is an I16 in which -1 is true and 0 is false. Any other value is reported but still
    // read, as false.
    bool flag()
    {
        const qint16 v = i16();
        EXPECT_TRUE(v == 0 || v == -1) << "a flag holds " << v;
        return v == -1;
    }
    QByteArray text()
    {
        // The length is unsigned: the cast drops the sign extension that little applied, so ff ff
        // means 65535 bytes, not -1.
        const qint64 n = quint16(little(2));
        // A length running past the end reports the overrun and yields an empty text.
        if (!need(n))
            return {};
        const QByteArray t = b.mid(at, n);
        at += n;
        return t;
    }
};

// A tagged setting value: the I16 type code as read, and its payload, which stays invalid for code
// 0 and for unknown codes.
struct Value {
    int type = 0;
    QVariant v;
};

// Codes map to payloads as 2 I16, 3 I32, 4 F32, 5 F64, 8 text, 11 flag and 17 one byte; code 0 has
// none. An unknown code reads no payload, so the bytes after it are taken from the wrong place.
Value ReadValue(Parser &p)
{
    Value out;
    out.type = p.i16();
    switch (out.type) {
    case 0: break;
    case 2: out.v = int(p.i16()); break;
    case 3: out.v = int(p.i32()); break;
    case 4: out.v = double(p.f32()); break;
    case 5: out.v = p.f64(); break;
    case 8: out.v = p.text(); break;
    case 11: out.v = p.flag(); break;
    // Integers and bytes are widened to int, so a byte 1 compares equal to the plain literal 1 in
    // the tests' expected tables.
    case 17: out.v = int(p.u8()); break;
    default: ADD_FAILURE() << "type code " << out.type;
    }
    return out;
}

// A list: never sized (nothing) or one dimension from 0.
struct Column {
    // Separates a never-sized list (dimension count 0, nothing after it) from a sized list with
    // zero items.
    bool sized = false;
    std::vector<QVariant> items;
    // Past the end it returns an invalid QVariant, whose toInt is 0 and toByteArray is empty.
    QVariant at(size_t i) const { return i < items.size() ? items[i] : QVariant(); }
};

// Reads a dimension count. For one dimension it then reads an I32 count, an I32 lower bound that
// must be 0, and count items through the callback, which reads from p itself.
template <typename F> Column ReadList(Parser &p, F &&item)
{
    Column c;
    const qint16 dims = p.i16();
    if (dims == 0)
        return c;
    EXPECT_EQ(dims, 1);
    const qint32 count = p.i32();
    EXPECT_EQ(p.i32(), 0) << "lower bound";
    EXPECT_GE(count, 0);
    c.sized = true;
    // The loop also stops at the end of the bytes, so a count such as 0x7fffffff ends after the
    // last byte.
    for (qint32 i = 0; i < count && p.at < p.b.size(); ++i)
        c.items.push_back(item());
    return c;
}

// One group: its columns by name.
struct Group {
    // Columns are keyed by the names passed to ReadGroup. Every group read here has Name, which
    // records and find need, because map::at throws for a missing key.
    std::map<QString, Column> cols;
    size_t records() const
    {
        const Column &name = cols.at(QStringLiteral("Name"));
        // A sized Name column of four entries means three records, because the last entry is the
        // spare.
        return name.sized ? name.items.size() - 1 : 0; // the spare entry at the end
    }
    // Position of the record named `name` with `index`, or -1.
    int find(const QByteArray &name, int index = 0) const
    {
        const Column &names = cols.at(QStringLiteral("Name"));
        // For a group with no Index column, such as HScrollBar, the index argument is ignored and
        // the first name match wins.
        const auto indexes = cols.find(QStringLiteral("Index"));
        // The bound i + 1 keeps the spare entry out of the search.
        for (size_t i = 0; i + 1 < names.items.size(); ++i)
            if (names.items[i].toByteArray() == name &&
                (indexes == cols.end() || indexes->second.at(i).toInt() == index))
                return int(i);
        return -1;
    }
    QVariant get(const char *col, int record) const
    {
        // A record of -1, which find returns for no match, becomes a huge size_t, so the result is
        // an invalid QVariant. A column not read for the group throws.
        return cols.at(QString::fromLatin1(col)).at(size_t(record));
    }
};

// The stored type of a column's items; Items is the ListBox's nested item set.
enum Kind { I16, I32, U8, F32, F64, Flag, Text, Items };

Group ReadGroup(Parser &p, std::initializer_list<std::pair<const char *, Kind>> columns)
{
    Group g;
    for (const auto &[name, kind] : columns) {
        // The format has no tags, so the order of the column list passed in is all that tells one
        // column from the next.
        g.cols[QString::fromLatin1(name)] = ReadList(p, [&]() -> QVariant {
            switch (kind) {
            case I16: return int(p.i16());
            case I32: return int(p.i32());
            case U8: return int(p.u8());
            case F32: return double(p.f32());
            case F64: return p.f64();
            case Flag: return p.flag();
            case Text: return p.text();
            case Items: {
                // An item set: the texts (List of Value) and the selected states (List of Flag).
                const Column texts = ReadList(p, [&] {
                    const Value v = ReadValue(p);
                    return QVariant(QVariantList{v.type, v.v});
                });
                const Column selected = ReadList(p, [&] { return QVariant(p.flag()); });
                QVariantList t, s;
                for (const QVariant &x : texts.items)
                    t << x;
                for (const QVariant &x : selected.items)
                    s << x;
                return QVariantList{QVariant(t), QVariant(s)};
            }
            }
            // Gives the lambda a return on every path; each Kind is handled in the switch.
            return {};
        });
    }
    return g;
}

// Holds the settings in file order and the 14 last-index fields in their fixed kind order. The
// groups are keyed by kind name.
struct Parsed {
    QByteArray type;
    std::vector<Value> settings;
    qint16 last[14] = {};
    Column kinds;
    std::map<QString, Group> groups;
};

// Sections are read in the one order the grammar fixes. Any group read in the wrong place would
// shift every column after it.
Parsed Parse(const QByteArray &bytes)
{
    Parser p{bytes};
    Parsed out;
    EXPECT_EQ(p.i16(), 0);
    EXPECT_EQ(p.u8(), 0);
    out.type = p.text();
    // Settings are collected through the callback's side effect and the returned Column is
    // dropped, so a never-sized list leaves settings empty.
    ReadList(p, [&] {
        out.settings.push_back(ReadValue(p));
        return QVariant();
    });
    for (qint16 &l : out.last)
        l = p.i16();
    out.kinds = ReadList(p, [&] { return QVariant(p.text()); });
    // Eight columns shared by Shape, Image, PictureBox and the canvas, with Width and Height as
    // I32. Label and TextBox store Width and Height as F64.
    const std::initializer_list<std::pair<const char *, Kind>> box = {
        {"Name", Text}, {"Index", I16},  {"Left", I32},     {"Top", I32},
        {"Width", I32}, {"Height", I32}, {"Visible", Flag}, {"Tag", Text}};
    out.groups["Label"] = ReadGroup(p, {{"Name", Text},
                                        {"Index", I16},
                                        {"Caption", Text},
                                        {"Left", I32},
                                        {"Top", I32},
                                        {"Width", F64},
                                        {"Height", F64},
                                        {"Visible", Flag},
                                        {"Tag", Text},
                                        {"FontName", Text},
                                        {"FontSize", F32},
                                        {"FontBold", Flag},
                                        {"FontItalic", Flag},
                                        {"WhatsThisHelpID", I16},
                                        {"ForeColor", I32}});
    out.groups["TextBox"] = ReadGroup(p, {{"Name", Text},
                                          {"Index", I16},
                                          {"Text", Text},
                                          {"Left", I32},
                                          {"Top", I32},
                                          {"Width", F64},
                                          {"Height", F64},
                                          {"Visible", Flag},
                                          {"Tag", Text},
                                          {"FontName", Text},
                                          {"FontSize", F32},
                                          {"FontBold", Flag},
                                          {"FontItalic", Flag}});
    out.groups["OptionButton"] =
        ReadGroup(p, {{"Name", Text}, {"Index", I16}, {"Value", Flag}, {"Enabled", Flag}});
    out.groups["CheckBox"] = ReadGroup(p, {{"Name", Text}, {"Index", I16}, {"Value", U8}});
    out.groups["CommandButton"] = ReadGroup(p, {{"Name", Text}, {"Index", I16}, {"Enabled", Flag}});
    out.groups["ComboBox"] = ReadGroup(p, {{"Name", Text}, {"Index", I16}, {"Text", Text}});
    out.groups["ListBox"] =
        ReadGroup(p, {{"Name", Text}, {"Index", I16}, {"ItemCount", I16}, {"Items", Items}});
    // The reserved group: Text, I16, Char1 and two lists of Text, all empty.
    EXPECT_EQ(p.text(), QByteArray());
    EXPECT_EQ(p.i16(), 0);
    EXPECT_EQ(p.u8(), 0);
    // Both reserved lists must be never sized, not merely empty.
    EXPECT_FALSE(ReadList(p, [&] { return QVariant(p.text()); }).sized);
    EXPECT_FALSE(ReadList(p, [&] { return QVariant(p.text()); }).sized);
    out.groups["Shape"] = ReadGroup(p, box);
    out.groups["Line"] = ReadGroup(p, {{"Name", Text},
                                       {"Index", I16},
                                       {"X1", I32},
                                       {"X2", I32},
                                       {"Y1", I32},
                                       {"Y2", I32},
                                       {"Visible", Flag},
                                       {"Tag", Text}});
    out.groups["Image"] = ReadGroup(p, box);
    out.groups["PictureBox"] = ReadGroup(p, box);
    // The canvas group is keyed MDrawPro, the same key the last-index order table uses.
    out.groups["MDrawPro"] = ReadGroup(p, box);
    out.groups["HScrollBar"] = ReadGroup(p, {{"Name", Text}, {"Value", I32}});
    // Fails on bytes the grammar does not account for, and also on a parse that stopped short.
    EXPECT_EQ(p.at, bytes.size()) << "bytes after the record";
    return out;
}

class RecordWriter : public WorksheetFixture {
protected:
    // A worksheet whose every recorded value is told apart from its neighbours.
    Worksheet &distinctWorksheet(bool a, bool b, bool c, bool d)
    {
        Worksheet &ws = newWorksheet();
        ws.mstrPicturePath = QStringLiteral("/clip art/globe.png");
        ws.mbytOrientation = 1;
        ws.mintPlaceNameCount = 3;
        ws.mlngPageTop = 2415;
        ws.mblnPictureVisible = a;
        ws.mblnPictureLeft = b;
        ws.mblnAutoDate = c;
        ws.mblnAutoQuote = d;
        ws.mstrComments = QStringLiteral("Quotation");
        ws.mstrDateField = QStringLiteral("Field 2");
        ws.lblHeaderTextFields[4].setCaption(QStringLiteral("Capitals of Europe"));
        ws.lblHeaderTextFields[4].foreColor = 0x00A000;
        ws.lblHeaderTextFields[1].setCaption(QString()); // not recorded
        ws.lstPlaceNames = {QStringLiteral("Paris"), QStringLiteral("Roma"), QStringLiteral("Zürich")};
        // The lines' x2 values are 3001 to 3003, so the test can tell that linHorizontal index 2
        // holds 3002 and not a neighbour's value.
        for (int n = 1; n <= 3; ++n) {
            ws.lblNumber(n).setCaption(QStringLiteral("%1.").arg(n));
            ws.lblWordList(n).setCaption(ws.lstPlaceNames[n - 1]);
            ws.linHorizontal(n).x2 = 3000 + n;
        }
        // Two map-label boxes in different states, so their records at index 0 and 1 read Value 1
        // and 0.
        ws.chkMapLabels = {true, false};
        ws.chkIncludePlcNmsList = false;
        ws.chkPreviewWorksheet = true;
        // Option index 1 is chosen, so of the three optPlaceNamesList records only that one reads
        // true.
        ws.optPlaceNamesList = 1;
        ws.HScroll1 = 35;
        return ws;
    }
};

TEST_F(RecordWriter, SettingsPositionsAndTypeCodesFollowTheGrammar)
{
    // Two patterns of the four flags, so that swapping any two positions shows.
    for (const auto &flags :
         {std::array<bool, 4>{true, false, false, true}, std::array<bool, 4>{true, true, false, false}}) {
        // The pattern T,F,F,T tells position 9 from 10 and 11, and 12 from 10 and 11. The pattern
        // T,T,F,F then tells 9 from 12 and 10 from 11, so every pair differs in at least one run.
        Worksheet &ws = distinctWorksheet(flags[0], flags[1], flags[2], flags[3]);
        // The output is read by Parse, not by DecodeWorksheetRecord, so a position that the writer
        // and reader both get wrong still fails.
        const Parsed f = Parse(EncodeWorksheetRecord(BuildWorksheetRecord(ws, nullptr)));
        ASSERT_EQ(f.settings.size(), 51u);
        EXPECT_EQ(f.settings[0].type, 0);
        EXPECT_EQ(f.settings[1].type, 8);
        EXPECT_EQ(f.settings[1].v.toByteArray(), QByteArray("/clip art/globe.png"));
        const canvas::Canvas &md = ws.mdMap;
        const double canvasValues[] = {md.PicXSize(), md.PicYSize(), md.PicXOfs(), md.PicYOfs()};
        for (int i = 2; i <= 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(f.settings[i].type >= 2 && f.settings[i].type <= 5);
            // The sizes and offsets may be written under any numeric code. The 0.5 tolerance
            // admits rounding to an integer type, e.g. 5100.4 written as I32 5100.
            EXPECT_NEAR(f.settings[i].v.toDouble(), canvasValues[i - 2], 0.5);
        }
        const struct {
            int position, type;
            QVariant value;
        } fixed[] = {
            {6, 17, 1},
            {7, 2, 3},
            {8, 3, 2415},
            {9, 11, flags[0]},
            {10, 11, flags[1]},
            {11, 11, flags[2]},
            {12, 11, flags[3]},
            {13, 8, QByteArray("Quotation")},
            {14, 8, QByteArray("Field 2")},
            {15, 11, false},
            {16, 2, 2}, // version 2.1.0, as the literal text, not as the code computes it
            {17, 2, 1},
            {18, 2, 0},
            {19, 8, QByteArray()},
        };
        // Checks the code as well as the payload, so 2415 written as I16 instead of I32 fails.
        for (const auto &c : fixed) {
            SCOPED_TRACE(c.position);
            EXPECT_EQ(f.settings[size_t(c.position)].type, c.type);
            EXPECT_EQ(f.settings[size_t(c.position)].v, c.value);
        }
        for (size_t i = 20; i < 51; ++i)
            EXPECT_EQ(f.settings[i].type, 0) << i;
        ResetWorksheetGlobals();
    }
}

TEST_F(RecordWriter, ElementsAreRecordedUnderTheirNamesIndexesAndKinds)
{
    Worksheet &ws = distinctWorksheet(true, false, false, true);
    const Parsed f = Parse(EncodeWorksheetRecord(BuildWorksheetRecord(ws, nullptr)));
    const Group &labels = f.groups.at(QStringLiteral("Label"));

    // Page labels by name and index; a label without a caption is not recorded.
    const int title = labels.find("lblHeaderTextFields", 4);
    ASSERT_GE(title, 0);
    EXPECT_EQ(labels.get("Caption", title).toByteArray(), QByteArray("Capitals of Europe"));
    // The Label group stores Left and Top as I32, so the worksheet's values are rounded before
    // they are compared.
    EXPECT_EQ(labels.get("Left", title).toInt(), qRound(ws.lblHeaderTextFields[4].left));
    EXPECT_EQ(labels.get("Top", title).toInt(), qRound(ws.lblHeaderTextFields[4].top));
    EXPECT_EQ(labels.get("ForeColor", title).toInt(), 0x00A000);
    // FontSize passes through F32, so the expected size is narrowed to float first; a size such as
    // 9.1 changes in that narrowing.
    EXPECT_EQ(labels.get("FontSize", title).toDouble(), double(float(ws.lblHeaderTextFields[4].font().size)));
    // Header field 1 has an empty caption, so it must be absent.
    EXPECT_EQ(labels.find("lblHeaderTextFields", 1), -1);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const int number = labels.find("lblNumber", n), word = labels.find("lblWordList", n);
        ASSERT_GE(number, 0);
        ASSERT_GE(word, 0);
        EXPECT_EQ(labels.get("Caption", number).toByteArray(), QStringLiteral("%1.").arg(n).toUtf8());
        EXPECT_EQ(labels.get("Caption", word).toByteArray(), ws.lstPlaceNames[n - 1].toUtf8());
    }
    EXPECT_GE(labels.find("lblView"), 0);
    // records() leaves out the spare, whose caption is empty.
    for (size_t i = 0; i < labels.records(); ++i)
        EXPECT_FALSE(labels.get("Caption", int(i)).toByteArray().isEmpty());

    const Group &text = f.groups.at(QStringLiteral("TextBox"));
    EXPECT_GE(text.find("txtWrapHeader", 0), 0);
    EXPECT_GE(text.find("txtWrapHeader", 1), 0);

    const Group &checks = f.groups.at(QStringLiteral("CheckBox"));
    // Check-box values are bytes: 1 for checked, 0 for unchecked.
    EXPECT_EQ(checks.get("Value", checks.find("chkMapLabels", 0)).toInt(), 1);
    EXPECT_EQ(checks.get("Value", checks.find("chkMapLabels", 1)).toInt(), 0);
    EXPECT_EQ(checks.get("Value", checks.find("chkIncludePlcNmsList")).toInt(), 0);
    EXPECT_EQ(checks.get("Value", checks.find("chkPreviewWorksheet")).toInt(), 1);

    const Group &options = f.groups.at(QStringLiteral("OptionButton"));
    for (int i = 0; i < 3; ++i) {
        const int at = options.find("optPlaceNamesList", i);
        ASSERT_GE(at, 0) << i;
        EXPECT_EQ(options.get("Value", at).toBool(), i == 1) << i;
    }

    const Group &lists = f.groups.at(QStringLiteral("ListBox"));
    const int names = lists.find("lstPlaceNames");
    ASSERT_GE(names, 0);
    EXPECT_EQ(lists.get("ItemCount", names).toInt(), 3);
    // Items holds [texts, selected] for this list box.
    const QVariantList set = lists.get("Items", names).toList();
    ASSERT_EQ(set.size(), 2);
    const QVariantList items = set[0].toList();
    ASSERT_EQ(items.size(), 4); // three and the spare
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].toList()[0].toInt(), 8);
        EXPECT_EQ(items[i].toList()[1].toByteArray(), ws.lstPlaceNames[i].toUtf8());
    }
    // The spare item is an empty value with type code 0.
    EXPECT_EQ(items[3].toList()[0].toInt(), 0);

    for (const char *name : {"imgPicture", "imgPicSize"})
        EXPECT_GE(f.groups.at(QStringLiteral("Image")).find(name), 0) << name;
    for (const char *name : {"picBottomFrame", "picWorksheet", "picImageContainer", "picControlPanel"})
        EXPECT_GE(f.groups.at(QStringLiteral("PictureBox")).find(name), 0) << name;
    const Group &canvas = f.groups.at(QStringLiteral("MDrawPro"));
    const int map = canvas.find("mdMap");
    ASSERT_GE(map, 0);
    EXPECT_EQ(canvas.get("Width", map).toInt(), qRound(ws.mdMap.Width()));
    EXPECT_EQ(canvas.get("Top", map).toInt(), qRound(ws.mdMap.Top()));
    const Group &lines = f.groups.at(QStringLiteral("Line"));
    EXPECT_GE(lines.find("linFooter"), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(lines.find("linHeader", i), 0) << i;
    EXPECT_EQ(lines.get("X2", lines.find("linHorizontal", 2)).toInt(), 3002);
    const Group &bar = f.groups.at(QStringLiteral("HScrollBar"));
    EXPECT_EQ(bar.get("Value", bar.find("HScroll1")).toInt(), 35);
    EXPECT_FALSE(f.groups.at(QStringLiteral("Shape")).cols.at(QStringLiteral("Name")).sized);

    // Last-index fields, in their own order, and the kind list.
    const char *order[] = {"CheckBox", "CommandButton", "Label",    "OptionButton", "ComboBox",
                           "ListBox",  nullptr,         "TextBox",  "Shape",        "Line",
                           "Image",    "PictureBox",    "MDrawPro", "HScrollBar"};
    std::map<QByteArray, int> recorded;
    // Each field holds the record count minus one, or 0 when there are none. So a kind with 10
    // records gives 9, and both 1 and 0 records give 0. The nullptr slot is reserved and must read
    // 0.
    for (int k = 0; k < 14; ++k) {
        SCOPED_TRACE(k);
        if (!order[k]) {
            EXPECT_EQ(f.last[k], 0);
            continue;
        }
        const size_t n = f.groups.at(QString::fromLatin1(order[k])).records();
        recorded[order[k]] = int(n);
        EXPECT_EQ(f.last[k], n ? qint16(n - 1) : 0);
    }
    ASSERT_TRUE(f.kinds.sized);
    EXPECT_EQ(f.kinds.items.back().toByteArray(), QByteArray()); // the spare
    // Counts how often each kind name appears, skipping empty entries such as the spare.
    std::map<QByteArray, int> listed;
    for (const QVariant &k : f.kinds.items)
        if (!k.toByteArray().isEmpty())
            ++listed[k.toByteArray()];
    for (auto it = recorded.begin(); it != recorded.end();) // kinds without records are not listed
        it = it->second == 0 ? recorded.erase(it) : std::next(it);
    // Equal maps mean each recorded element appears once in the kind list under its group's kind;
    // a group of three records gives its name three times.
    EXPECT_EQ(listed, recorded);
    // One entry per element that WorksheetElements returns for this worksheet, plus the spare.
    EXPECT_EQ(f.kinds.items.size(), WorksheetElements(ws, nullptr).size() + 1);
}

} // namespace
