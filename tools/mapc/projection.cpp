/*
 * Wraps a PROJ transformation for the map compiler. The constructor builds a private PROJ context
 * and a transformation from the definition string, and the destructor frees both. Forward turns
 * degrees into radians, projects the whole line in one strided call, and replaces every failed
 * point with a pair of infinities. Inverse projects one point back and returns degrees, or false
 * on any error.
 */
#include "projection.h"

#include <cmath>
#include <limits>
#include <proj.h>
#include <stdexcept>

namespace mapc {

namespace {
constexpr double kDegree = M_PI / 180.0;
}

Projection::Projection(const std::string &definition) : m_definition(definition)
{
    m_context = proj_context_create();
    m_pj = proj_create(m_context, definition.c_str());
    if (!m_pj) {
        const std::string reason = proj_context_errno_string(m_context, proj_context_errno(m_context));
        // Free the context here because the destructor does not run when the constructor throws.
        proj_context_destroy(m_context);
        throw std::runtime_error("cannot set up the projection \"" + definition + "\": " + reason);
    }
}

Projection::~Projection()
{
    proj_destroy(m_pj);
    proj_context_destroy(m_context);
}

std::vector<Point> Projection::Forward(const LineLL &line) const
{
    std::vector<Point> out(line.size());
    for (std::size_t i = 0; i < line.size(); ++i)
        out[i] = {line[i].lon * kDegree, line[i].lat * kDegree};
    if (!out.empty()) {
        proj_errno_reset(m_pj);
        // The strides of sizeof(Point) let PROJ read and write x and y in place within the array.
        proj_trans_generic(m_pj, PJ_FWD, &out[0].x, sizeof(Point), out.size(), &out[0].y, sizeof(Point),
                           out.size(), nullptr, 0, 0, nullptr, 0, 0);
    }
    // PROJ marks failures with HUGE_VAL, so callers need only check std::isfinite.
    for (Point &p : out)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x == HUGE_VAL || p.y == HUGE_VAL)
            p = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    return out;
}

Point Projection::Forward(LonLat p) const
{
    return Forward(LineLL{p}).front();
}

bool Projection::Inverse(Point p, LonLat &out) const
{
    // Reset the error number so that the check below sees only this call's error.
    proj_errno_reset(m_pj);
    PJ_COORD c = proj_coord(p.x, p.y, 0, 0);
    PJ_COORD r = proj_trans(m_pj, PJ_INV, c);
    if (proj_errno(m_pj) != 0 || !std::isfinite(r.xy.x) || !std::isfinite(r.xy.y) || r.xy.x == HUGE_VAL)
        return false;
    out = {r.lp.lam / kDegree, r.lp.phi / kDegree};
    return true;
}

} // namespace mapc
