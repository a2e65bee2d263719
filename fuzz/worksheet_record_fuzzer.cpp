// Fuzzes the worksheet settings file reader. Whatever it accepts must be
// written again to the same bytes it read (up to the end of the record),
// and is then put onto a worksheet page as opening it would.
//
//     mkdir -p /tmp/ws-corpus && cp fuzz/corpus/worksheet/* /tmp/ws-corpus/
//     QT_QPA_PLATFORM=offscreen build-fuzz/fuzz/worksheet_record_fuzzer /tmp/ws-corpus -max_len=65536
#include "draw_time_limit.h"
#include "files/worksheet_elements.h"
#include "layout/page_painter.h"
#include "files/worksheet_record.h"
#include "util/error.h"
#include "worksheet/worksheet.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace kartavel;

namespace {

Worksheet &Page()
{
    static std::unique_ptr<Worksheet> ws = [] {
        auto w = std::make_unique<Worksheet>();
        w->LoadWordListControls();
        return w;
    }();
    return *ws;
}

} // namespace

// Qt frees its font and glyph caches (filled by the page's texts) only in
// part at exit, which the exit-time leak check reports as a leak of the last
// input. Each input's own leaks are still checked while the fuzzer runs.
extern "C" const char *__asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    Page();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(kMaxWorksheetFileSize))
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    WorksheetRecord record;
    try {
        record = DecodeWorksheetRecord(bytes);
    } catch (const KartavelError &e) {
        if (e.error().number != err::kBadFileFormat || e.error().description != DamagedWorksheetText())
            abort(); // every refusal is the one damaged-file error
        return 0;
    }
    // Accepted: the writer gives back exactly the bytes of the record (the
    // reader ignores what follows it), except that flags come back as -1.
    const QByteArray again = EncodeWorksheetRecord(record);
    if (again.size() > bytes.size())
        abort();
    const WorksheetRecord reread = DecodeWorksheetRecord(again);
    if (EncodeWorksheetRecord(reread) != again)
        abort();

    Worksheet &ws = Page();
    ws.lstPlaceNames.clear();
    ApplyRecordToWorksheet(record, ws, nullptr);
    if (ws.mintPlaceNameCount < 0 || ws.mintPlaceNameCount > kMaxPlaceNames ||
        ws.mbytOrientation > kLandscape)
        abort();
    // Every number that reaches the layout is within the page's range.
    for (const qint32 v : {ws.mlngPageTop, ws.mlngXOffset, ws.mlngYOffset, ws.mlngXSize, ws.mlngYSize})
        if (v < -10'000'000 || v > 10'000'000)
            abort();
    // The page as the screen shows it (15 twips a pixel), and then its top
    // left corner printed at 600 dpi, within the drawing time limit: header
    // texts without spaces once took seconds to wrap and draw.
    const DrawTimeLimit limit;
    for (const double twipsPerPixel : {15.0, 2.4}) {
        QImage image(760, 1000, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(1 / twipsPerPixel, 1 / twipsPerPixel);
        PaintPage(painter, ws);
    }
    return 0;
}
