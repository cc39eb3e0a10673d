#pragma once
// What the mass and area calculators share in walking a face: its boundary coedges, and the
// crossings of a seam line held for one calculation.

#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/null_ref.h"

class face_face_int;
class surf_surf_int;
class surface;

inline bool has_curve(COEDGE const *c) { return c && c->edge() && c->edge()->geometry(); }

// visit(coedge, first) for every coedge of the face's loops, each loop from its first coedge
// round to it again. A loop whose first coedge has no curve is an isolated vertex: its coedges
// are not visited, and bad_iso is raised when that coedge has a partner.
template <class Visit>
void visit_face_coedges(FACE *face, int bad_iso, Visit &&visit) {
    for (LOOP *loop = face->loop(); loop; loop = loop->next()) {
        COEDGE *first = loop->start();
        if (first == nullptr)
            continue;
        if (!has_curve(first)) {
            if (first->partner())
                sys_error(bad_iso);
            continue;
        }
        COEDGE *c = first;
        do {
            visit(c, c == first);
            c = c->next();
        } while (c && c != first);
    }
}

// The crossings of a seam line with a face, freed with the holder.
struct seam_crossings {
    face_face_int *list = nullptr;
    seam_crossings() = default;
    seam_crossings(seam_crossings const &) = delete;
    seam_crossings &operator=(seam_crossings const &) = delete;
    ~seam_crossings();
    // The seam record trimmed to the face (cut: the second surface of trim_line_to_face, or
    // none): the crossings of the first header made are kept, the rest freed.
    void find(FACE *face, surface const &sf, surf_surf_int *seam, surface const &cut = NULL_REF);
};
