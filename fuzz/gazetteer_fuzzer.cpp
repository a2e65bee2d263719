// The map gazetteer reader on arbitrary bytes: a clean refusal or places that
// keep the reader's promises.
#include <QByteArray>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "util/error.h"
#include "worksheet/gazetteer.h"

// libFuzzer calls this once per input; it returns 0 whether the bytes are refused or accepted, so
// only a trap or a crash is a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // A KartavelError is a clean refusal and is swallowed; any other exception escapes and ends
    // the run.
    try {
        const std::vector<kartavel::GazetteerPlace> places = kartavel::ParseGazetteer(bytes);
        for (const kartavel::GazetteerPlace &p : places) {
            // Traps on a blank name, a negative population, a non-finite position or a latitude
            // beyond 90 either way.
            if (p.name.trimmed().isEmpty() || p.population < 0 || !std::isfinite(p.position.x()) ||
                !std::isfinite(p.position.y()) || std::abs(p.latitude) > 90)
                __builtin_trap();
        }
        // Searches by the first place's first three characters (fewer if its name is shorter).
        if (!places.empty())
            kartavel::SearchGazetteer(places, places.front().name.left(3));
    } catch (const kartavel::KartavelError &) {
    }
    return 0;
}
