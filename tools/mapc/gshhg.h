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

private:
    void *m_api = nullptr;
};

} // namespace mapc
