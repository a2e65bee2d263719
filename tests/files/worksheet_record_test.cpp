// The settings file's bytes: a record assembled by hand from the byte
// grammar (independently of the program's writer) reads as it should and is
// written back byte for byte; damaged files of every kind end in 31036.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>

#include "files/worksheet_record.h"
#include "test_support.h"
#include "util/error.h"

using namespace kartavel;

namespace {

// Little-endian byte builder, written from the grammar alone.
struct Bytes {
    QByteArray b;
    Bytes &i16(int v)
    {
        b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        return *this;
    }
    Bytes &i32(qint64 v)
    {
        for (int k = 0; k < 4; ++k)
            b.append(char((v >> (8 * k)) & 0xFF));
        return *this;
    }
    Bytes &u8(int v)
    {
        b.append(char(v));
        return *this;
    }
    Bytes &f32(float v)
    {
        char raw[4];
        std::memcpy(raw, &v, 4); // the test machines are little-endian
        b.append(raw, 4);
        return *this;
    }
    Bytes &f64(double v)
    {
        char raw[8];
        std::memcpy(raw, &v, 8);
        b.append(raw, 8);
        return *this;
    }
    Bytes &flag(bool v) { return i16(v ? -1 : 0); }
    Bytes &text(const QByteArray &t)
    {
        i16(int(t.size()));
        b.append(t);
        return *this;
    }
    Bytes &list(int count) { return i16(1).i32(count).i32(0); }
    Bytes &unsized() { return i16(0); }
    Bytes &hex(const char *h)
    {
        b.append(QByteArray::fromHex(h));
        return *this;
    }
};

// A small worksheet made from the catalogue: two labels, one check box, the
// feature list box with two layers, a line, the canvas and the zoom bar.
QByteArray HandBuiltRecord()
{
    Bytes r;
    // 1-3: reserved I16 and Char1, empty worksheet type; then the settings
    // list's head exactly as the format's description gives it.
    r.hex("0000"
          "00"
          "0000"
          "01003300000000000000"
          "0000");
    r.i16(8).text("C:\\Pictures\\globe.bmp");    // 1 picture path
    r.i16(3).i32(7260);                          // 2 PicXSize as I32
    r.i16(5).f64(5100.5);                        // 3 PicYSize as F64
    r.i16(2).i16(-120);                          // 4 PicXOfs as I16
    r.i16(4).f32(15.5f);                         // 5 PicYOfs as F32
    r.i16(17).u8(1);                             // 6 orientation
    r.i16(2).i16(2);                             // 7 place names
    r.i16(3).i32(2415);                          // 8 page top
    r.i16(11).flag(true);                        // 9 picture visible
    r.i16(11).flag(false);                       // 10 picture left
    r.i16(11).flag(true);                        // 11 auto date
    r.i16(11).flag(false);                       // 12 auto quote
    r.i16(8).text("Quotation");                  // 13
    r.i16(8).text("Field 2");                    // 14
    r.i16(11).flag(false);                       // 15
    r.i16(2).i16(2).i16(2).i16(1).i16(2).i16(0); // 16-18 version 2.1.0
    r.i16(8).text("");                           // 19
    for (int i = 20; i <= 50; ++i)
        r.i16(0);
    // 5: last indexes: CheckBox, CommandButton, Label, OptionButton,
    // ComboBox, ListBox, reserved, TextBox, Shape, Line, Image, PictureBox,
    // canvas, HScrollBar.
    for (int v : {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        r.i16(v);
    // 6: the kind list (not read): four entries and the spare.
    r.list(5).text("Label").text("Label").text("CheckBox").text("").text("");
    // 7: Label group, two records and the spare.
    r.list(3).text("lblHeaderTextFields").text("lblNumber").text("");   // Name
    r.list(3).i16(4).i16(7).i16(0);                                     // Index
    r.list(3).text("Europe\xe2\x80\x99s Capitals").text("7.").text(""); // Caption
    r.list(3).i32(1200).i32(-30).i32(0);                                // Left
    r.list(3).i32(480).i32(6000).i32(0);                                // Top
    r.list(3).f64(2400.25).f64(180).f64(0);                             // Width
    r.list(3).f64(240).f64(165).f64(0);                                 // Height
    r.list(3).flag(true).flag(false).flag(false);                       // Visible
    r.list(3).text("").text("n7").text("");                             // Tag
    r.list(3).text("Arial").text("Liberation Serif").text("");          // FontName
    r.list(3).f32(9.75f).f32(6.75f).f32(0);                             // FontSize
    r.list(3).flag(true).flag(false).flag(false);                       // FontBold
    r.list(3).flag(false).flag(true).flag(false);                       // FontItalic
    r.list(3).i16(0).i16(12).i16(0);                                    // WhatsThisHelpID
    r.list(3).i32(0x0000C0).i32(0).i32(0);                              // ForeColor
    // TextBox and OptionButton: no records.
    for (int c = 0; c < 13; ++c)
        r.unsized();
    for (int c = 0; c < 4; ++c)
        r.unsized();
    // CheckBox: one record (chkIncludePlcNmsList, grey) and the spare.
    r.list(2).text("chkIncludePlcNmsList").text("");
    r.list(2).i16(0).i16(0);
    r.list(2).u8(2).u8(0);
    // CommandButton, ComboBox: none.
    for (int c = 0; c < 3 + 3; ++c)
        r.unsized();
    // ListBox: lstMapLayers with two items, the second unchecked.
    r.list(2).text("lstMapLayers").text("");
    r.list(2).i16(0).i16(0);
    r.list(2).i16(2).i16(0);
    r.list(2);
    r.list(3).i16(8).text("Coastlines").i16(8).text("Rivers").i16(0);
    r.list(3).flag(true).flag(false).flag(false);
    r.unsized().unsized(); // the spare item set
    // Reserved group: Text, I16, Char1, two lists.
    r.text("").i16(0).u8(0).unsized().unsized();
    // Shape: none.
    for (int c = 0; c < 8; ++c)
        r.unsized();
    // Line: linHeader(1).
    r.list(2).text("linHeader").text("");
    r.list(2).i16(1).i16(0);
    for (int v : {540, 4500, 1500, 1500}) // X1, X2, Y1, Y2
        r.list(2).i32(v).i32(0);
    r.list(2).flag(true).flag(false);
    r.list(2).text("").text("");
    // Image, PictureBox: none.
    for (int c = 0; c < 16; ++c)
        r.unsized();
    // Canvas: mdMap.
    r.list(2).text("mdMap").text("");
    r.list(2).i16(0).i16(0);
    for (int v : {570, 2430, 5040, 3900})
        r.list(2).i32(v).i32(0);
    r.list(2).flag(true).flag(false);
    r.list(2).text("").text("");
    // HScrollBar: Name and Value, no Index column.
    r.list(2).text("HScroll1").text("");
    r.list(2).i32(35).i32(0);
    return r.b;
}

TEST(WorksheetRecordBytes, HandBuiltFileReadsAsTheGrammarSays)
{
    const WorksheetRecord rec = DecodeWorksheetRecord(HandBuiltRecord());
    EXPECT_TRUE(rec.worksheetType.isEmpty());
    ASSERT_EQ(rec.settings.size(), kSettingsEntries);
    EXPECT_EQ(rec.setting(0)->type, RecordValue::Empty);
    EXPECT_EQ(rec.setting(setting::kPicturePath)->toText(), QStringLiteral("C:\\Pictures\\globe.bmp"));
    EXPECT_EQ(rec.setting(setting::kPicXSize)->toLong(), 7260);
    EXPECT_EQ(rec.setting(setting::kPicYSize)->toLong(), 5100); // 5100.5 goes to the even neighbour
    EXPECT_EQ(rec.setting(setting::kPicXOfs)->toLong(), -120);
    EXPECT_EQ(rec.setting(setting::kPicYOfs)->toLong(), 16);
    EXPECT_EQ(rec.setting(setting::kOrientation)->type, RecordValue::Byte);
    EXPECT_EQ(rec.setting(setting::kOrientation)->toLong(), 1);
    EXPECT_EQ(rec.setting(setting::kPageTop)->toLong(), 2415);
    EXPECT_EQ(rec.setting(setting::kPictureVisible)->toBool(), true);
    EXPECT_EQ(rec.setting(setting::kPictureLeft)->toBool(), false);
    EXPECT_EQ(rec.setting(setting::kComments)->toText(), QStringLiteral("Quotation"));
    EXPECT_EQ(rec.setting(setting::kDateField)->toText(), QStringLiteral("Field 2"));
    EXPECT_EQ(rec.setting(50)->type, RecordValue::Empty);

    EXPECT_EQ(rec.last(ElementKind::Label), 1);
    EXPECT_EQ(rec.last(ElementKind::CheckBox), 0);
    ASSERT_EQ(rec.Label.Name.size(), 3);
    EXPECT_EQ(rec.Label.Name.get(1), QByteArray("lblNumber"));
    EXPECT_EQ(rec.Label.Index.get(1), 7);
    EXPECT_EQ(QString::fromUtf8(*rec.Label.Caption.get(0)), QStringLiteral("Europe\u2019s Capitals"));
    EXPECT_EQ(rec.Label.Left.get(1), -30);
    EXPECT_EQ(rec.Label.Width.get(0), 2400.25);
    EXPECT_EQ(rec.Label.Visible.get(1), false);
    EXPECT_EQ(rec.Label.FontSize.get(0), 9.75f);
    EXPECT_EQ(rec.Label.FontItalic.get(1), true);
    EXPECT_EQ(rec.Label.WhatsThisHelpID.get(1), 12);
    EXPECT_EQ(rec.Label.ForeColor.get(0), 0xC0);
    EXPECT_FALSE(rec.TextBox.Name.sized);
    EXPECT_EQ(rec.CheckBox.Value.get(0), 2);
    ASSERT_EQ(rec.ListBox.Items.size(), 2);
    const ListItemSet items = *rec.ListBox.Items.get(0);
    EXPECT_EQ(items.Texts.get(1)->toText(), QStringLiteral("Rivers"));
    EXPECT_EQ(items.Texts.get(2)->type, RecordValue::Empty);
    EXPECT_EQ(items.Selected.get(0), true);
    EXPECT_EQ(items.Selected.get(1), false);
    EXPECT_FALSE(rec.ListBox.Items.get(1)->Texts.sized);
    EXPECT_FALSE(rec.Shape.Name.sized);
    EXPECT_EQ(rec.Line.X2.get(0), 4500);
    EXPECT_EQ(rec.Line.Y1.get(0), 1500);
    EXPECT_EQ(rec.Canvas.Top.get(0), 2430);
    EXPECT_EQ(rec.HScrollBar.Name.get(0), QByteArray("HScroll1"));
    EXPECT_EQ(rec.HScrollBar.Value.get(0), 35);
}

TEST(WorksheetRecordBytes, WriterReproducesTheHandBuiltBytesAndIgnoresTrailingBytes)
{
    const QByteArray bytes = HandBuiltRecord();
    EXPECT_EQ(EncodeWorksheetRecord(DecodeWorksheetRecord(bytes)).toHex(), bytes.toHex());
    // A file rewritten in place over a longer record keeps the old tail.
    static const char tail[] = "\x01\x00\xff\xff tail of an older record";
    const QByteArray longer = bytes + QByteArray(tail, sizeof(tail) - 1);
    EXPECT_EQ(EncodeWorksheetRecord(DecodeWorksheetRecord(longer)), bytes);
}

TEST(WorksheetRecordBytes, EmptyRecordIsNeverSizedListsOnly)
{
    // Nothing recorded at all: the fixed head, then one never-sized list
    // per column (and the reserved group's five items).
    const QByteArray bytes = EncodeWorksheetRecord(WorksheetRecord{});
    Bytes expect;
    expect.i16(0).u8(0).text("").unsized();
    for (int i = 0; i < 14; ++i)
        expect.i16(0);
    expect.unsized();
    const int columns[] = {15, 13, 4, 3, 3, 3, 4}; // Label .. ListBox
    for (int n : columns)
        for (int c = 0; c < n; ++c)
            expect.unsized();
    expect.text("").i16(0).u8(0).unsized().unsized();
    for (int n : {8, 8, 8, 8, 8, 2}) // Shape, Line, Image, PictureBox, canvas, HScrollBar
        for (int c = 0; c < n; ++c)
            expect.unsized();
    EXPECT_EQ(bytes.toHex(), expect.b.toHex());
}

void ExpectDamaged(const QByteArray &bytes, const char *what)
{
    SCOPED_TRACE(what);
    try {
        DecodeWorksheetRecord(bytes);
        ADD_FAILURE() << "read without complaint";
    } catch (const KartavelError &e) {
        EXPECT_EQ(e.error().number, err::kBadFileFormat);
        EXPECT_EQ(e.error().description, DamagedWorksheetText());
    }
}

TEST(WorksheetRecordBytes, TruncationAtEveryOffsetIsDamage)
{
    const QByteArray bytes = HandBuiltRecord();
    for (qsizetype n = 0; n < bytes.size(); ++n)
        ExpectDamaged(bytes.left(n), qPrintable(QStringLiteral("cut at %1").arg(n)));
}

TEST(WorksheetRecordBytes, HostileCountsAndCodesAreDamage)
{
    const QByteArray good = HandBuiltRecord();
    // The settings list's count sits at offset 7, its lower bound at 11, its
    // first value's type code at 15; the second value's code at 17.
    const auto patched = [&](qsizetype at, const QByteArray &with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    const struct {
        qsizetype at;
        const char *hex;
        const char *what;
    } cases[] = {
        {5, "0200", "two dimensions"},
        {5, "ffff", "negative dimensions"},
        {7, "ffffffff", "a 4 GB count"},
        {7, "ffffff7f", "a count past the end"},
        {7, "00000080", "a negative count"},
        {11, "01000000", "a lower bound other than 0"},
        {15, "0900", "an unknown type code"},
        {17, "0700", "a date type code"},
        {19, "ff7f", "a text longer than the file"},
    };
    for (const auto &c : cases)
        ExpectDamaged(patched(c.at, QByteArray::fromHex(c.hex)), c.what);
    ExpectDamaged(QByteArray(), "an empty file");
    ExpectDamaged(QByteArray("GIF89a not a worksheet at all"), "a foreign file");
}

TEST(WorksheetRecordBytes, ReadingAFileNamesFileErrorsAndCapsTheSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mw1"));
    try {
        ReadWorksheetRecordFile(path);
        ADD_FAILURE();
    } catch (const KartavelError &e) {
        EXPECT_EQ(e.error().number, err::kFileNotFound);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(HandBuiltRecord());
    f.close();
    EXPECT_EQ(ReadWorksheetRecordFile(path).HScrollBar.Value.get(0), 35);
}

// A well-formed record with a kind list of `kinds` entries, all groups empty.
QByteArray RecordWithKindList(int kinds)
{
    Bytes r;
    r.i16(0).u8(0).text("").list(51);
    for (int i = 0; i < 51; ++i)
        r.i16(0);
    for (int i = 0; i < 14; ++i)
        r.i16(0);
    r.list(kinds + 1);
    for (int i = 0; i < kinds; ++i)
        r.text("Label");
    r.text("");
    for (int n : {15, 13, 4, 3, 3, 3, 4})
        for (int c = 0; c < n; ++c)
            r.unsized();
    r.text("").i16(0).u8(0).unsized().unsized();
    for (int n : {8, 8, 8, 8, 8, 2})
        for (int c = 0; c < n; ++c)
            r.unsized();
    return r.b;
}

TEST(WorksheetRecordBytes, TheFileReaderReadsAtMostFourMegabytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mw1"));
    const auto put = [&](const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    // A record that is whole only past 4 MB: well formed in memory, but the
    // file reader stops at the cap and finds it cut short.
    const QByteArray huge = RecordWithKindList(700000);
    ASSERT_GT(huge.size(), kMaxWorksheetFileSize);
    EXPECT_EQ(DecodeWorksheetRecord(huge).kindList.size(), 700001);
    put(huge);
    try {
        ReadWorksheetRecordFile(path);
        ADD_FAILURE() << "a record past the cap was read";
    } catch (const KartavelError &e) {
        EXPECT_EQ(e.error().number, err::kBadFileFormat);
    }
    // A small record with megabytes after it: the tail is never needed.
    put(RecordWithKindList(3) + QByteArray(6 * 1024 * 1024, 'x'));
    EXPECT_EQ(ReadWorksheetRecordFile(path).kindList.size(), 4);
    // A file that cannot be read for permission says so, with its number.
    QFile::setPermissions(path, QFileDevice::Permissions());
    {
        test::AsOtherUser other;
        try {
            ReadWorksheetRecordFile(path);
            ADD_FAILURE();
        } catch (const KartavelError &e) {
            EXPECT_EQ(e.error().number, err::kPermissionDenied);
            EXPECT_TRUE(e.error().forUser);
        }
    }
}

TEST(WorksheetRecordValues, ConversionsFollowAssignmentRules)
{
    EXPECT_EQ(RecordValue{}.toLong(), 0);
    EXPECT_EQ(RecordValue{}.toBool(), false);
    EXPECT_EQ(RecordValue{}.toText(), QString());
    EXPECT_EQ(RecordValue::doubleValue(2.5).toLong(), 2);
    EXPECT_EQ(RecordValue::doubleValue(3.5).toLong(), 4);
    EXPECT_EQ(RecordValue::doubleValue(1e12).toLong(), std::nullopt);
    EXPECT_EQ(RecordValue::string(QStringLiteral(" 42 ")).toLong(), 42);
    EXPECT_EQ(RecordValue::string(QStringLiteral("north")).toLong(), std::nullopt);
    EXPECT_EQ(RecordValue::string(QStringLiteral("True")).toBool(), true);
    EXPECT_EQ(RecordValue::boolean(true).toLong(), -1);
    EXPECT_EQ(RecordValue::integer(0).toBool(), false);
    EXPECT_EQ(RecordValue::longValue(7).toText(), QStringLiteral("7"));
}

} // namespace
