// A map projection through PROJ: longitude/latitude in degrees to projected
// metres and back. One object per thread; PROJ contexts are not shared.
#pragma once

#include "geometry.h"

#include <string>

struct PJconsts;
struct pj_ctx;

namespace mapc {

class Projection {
public:
    // `definition` is a PROJ string such as "+proj=robin +lon_0=10".
    explicit Projection(const std::string &definition);
    ~Projection();
    Projection(const Projection &) = delete;
    Projection &operator=(const Projection &) = delete;

    // Projects in place; points PROJ cannot project come back as infinities.
    std::vector<Point> Forward(const LineLL &line) const;
    Point Forward(LonLat p) const;
    // False when the point lies outside the projection's domain.
    bool Inverse(Point p, LonLat &out) const;

    const std::string &Definition() const { return m_definition; }

private:
    std::string m_definition;
    pj_ctx *m_context = nullptr;
    PJconsts *m_pj = nullptr;
};

} // namespace mapc
