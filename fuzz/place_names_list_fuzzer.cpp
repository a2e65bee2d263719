// The place names list file reader on arbitrary bytes.
#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "content/place_names_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const kartavel::PlaceNamesListFile file = kartavel::ParsePlaceNamesList(bytes);
    // A refused file has no names; an accepted one only short, trimmed, one-line names.
    if (file.problem != kartavel::ListFileProblem::None && !file.names.isEmpty())
        __builtin_trap();
    for (const QString &name : file.names) {
        if (name.isEmpty() || name != name.trimmed() ||
            kartavel::PlaceNameLength(name) > kartavel::kMaxFilePlaceName ||
            name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')))
            __builtin_trap();
    }
    // What the writer makes reads back the same.
    if (file.problem == kartavel::ListFileProblem::None &&
        kartavel::ParsePlaceNamesList(kartavel::EncodePlaceNamesList(file.names)).names != file.names)
        __builtin_trap();
    return 0;
}
