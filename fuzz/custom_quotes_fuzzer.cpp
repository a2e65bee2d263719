// The custom quotations file reader on arbitrary bytes.
#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "content/riddles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList lines = kartavel::SplitCustomQuoteLines(bytes);
    // No entry may hold a line end, and there is never more than one entry per line end, plus one.
    if (lines.size() > bytes.count('\r') + bytes.count('\n') + 1)
        __builtin_trap();
    for (const QString &line : lines) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            __builtin_trap();
    }
    return 0;
}
