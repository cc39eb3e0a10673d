#pragma once
// Helpers of the side-by-side programs that compare answers: points handed to the peer, the
// relative gap between two answers, freeing a chain of intersection records, and OBRI's hits of
// one ray along a body.

#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "intersct/crossings.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"

namespace peer_points {

inline gp_Pnt peer_pnt(position const &p) { return gp_Pnt(p.x(), p.y(), p.z()); }

// The distance between two answers, relative to the peer's size (at least 1).
inline double rel_gap(position const &a, gp_Pnt const &b) {
    double const d = std::hypot(a.x() - b.X(), a.y() - b.Y(), a.z() - b.Z());
    return d / std::max(1.0, std::hypot(b.X(), b.Y(), b.Z()));
}

inline double rel_gap(vector const &a, gp_Vec const &b) {
    double const d = std::hypot(a.x() - b.X(), a.y() - b.Y(), a.z() - b.Z());
    return d / std::max(1.0, b.Magnitude());
}

template <class Rec> void free_chain(Rec *r) {
    for (Rec *n; r; r = n) {
        n = r->next;
        delete r;
    }
}

// The ray parameters of OBRI's hits in order; with clear given, whether every hit passes
// through a face's inside (none at an edge, a vertex or grazing).
inline std::vector<double> obri_shot(BODY *b, position const &root, unit_vector const &dir, bool *clear = nullptr) {
    std::vector<double> t;
    ray r(root, dir, 1e-3, 0);
    hit *hits = nullptr;
    API_NOP_BEGIN
        hits = raytest_body(r, b);
    API_NOP_END
    bool faces_only = true;
    for (hit *h = hits; h; h = h->next) {
        t.push_back(h->ray_param);
        faces_only = faces_only && h->hit_kind == hit_thru && h->entity_hit->identity(1) == FACE_TYPE;
    }
    if (clear)
        *clear = faces_only;
    delete_hit_list(hits);
    return t;
}

}  // namespace peer_points
