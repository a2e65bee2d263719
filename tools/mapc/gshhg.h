// Reads shorelines, rivers and borders from the GSHHG database through GMT's
// "coast" module into memory (no temporary files).
#pragma once

#include "geometry.h"

#include <string>

namespace mapc {

struct Region {
    double west = -180, east = 180, south = -90, north = 90;
};

class Gshhg {
public:
    Gshhg();
    ~Gshhg();
    Gshhg(const Gshhg &) = delete;
    Gshhg &operator=(const Gshhg &) = delete;

    // `selection` is the coast module's layer option, e.g. "-W", "-N1", "-Ir";
    // `extra` adds options such as "-A50". Returns the raw pieces in lon/lat.
    std::vector<LineLL> Extract(const Region &region, char resolution, const std::string &selection,
                                const std::string &extra = {});

    // Polygons of the country outlines in `dcwDir` for `codes` (e.g. "CN,FR" or
    // "CN.AH,CN.BJ"), each with the name the outlines give it ("France",
    // "Anhui (China)").
    struct NamedPiece {
        std::string name;
        LineLL line;
    };
    std::vector<NamedPiece> ExtractOutlines(const std::string &dcwDir, const std::string &codes);
    // The same for any number of codes in one call: the outlines' file is read once,
    // where each call costs a good third of a second.
    std::vector<NamedPiece> ExtractOutlines(const std::string &dcwDir, const std::vector<std::string> &codes);

private:
    std::vector<NamedPiece> Run(const std::string &args);
    void *m_api = nullptr;
};

} // namespace mapc
