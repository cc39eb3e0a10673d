/*
 * Cuts a coedge's parameter range wherever the boundary meets the seam, so that no piece
 * integrated afterwards has the longitude jump in its interior. split_at_seam builds the ordered
 * cuts and seam flags, split_closed_edge may add one more, and seam_pieces_area then sums the
 * pieces. Cuts and range must both be in the coedge's direction, which coedge_param_range
 * supplies.
 */
#include "intersct/kernbody/massprop/seam_pieces.h"

#include <algorithm>

#include "intersct/kerndata/makeint/ff_int.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kernutil/vector/interval.h"

seam_pieces split_at_seam(COEDGE *coedge, interval const &range, face_face_int const *crossings, double tol,
                          bool either_side) {
    seam_pieces s;
    s.at = {range.start_pt(), range.end_pt()};
    s.on_seam = {0, 0};
    for (face_face_int const *f = crossings; f; f = f->next) {
        double q;
        if (f->in_coedge == coedge && (f->out_coedge == coedge || either_side))
            q = f->in_edge_param;
        else if (either_side && f->out_coedge == coedge)
            q = f->out_edge_param;
        else
            continue;
        // Crossing parameters are the edge's; negating them matches the negated range of a
        // reversed coedge.
        if (coedge->sense())
            q = -q;
        size_t j = 0;
        bool placed = false;
        for (; j < s.at.size(); ++j) {
            if (s.at[j] - tol > q) {
                s.at.insert(s.at.begin() + j, q);
                // The new cut divides piece j - 1, so its second half starts with the same flag.
                s.on_seam.insert(s.on_seam.begin() + j, j > 0 ? s.on_seam[j - 1] : 0);
                placed = true;
                break;
            }
            if (q <= s.at[j] + tol) {
                s.at[j] = q;
                placed = true;
                break;
            }
        }
        if (!placed) {
            s.at.push_back(q);
            s.on_seam.push_back(0);
        }
        bool before, after;
        bool const before_on = f->before_cont == cont_on, after_on = f->after_cont == cont_on;
        // The record's before and after follow the seam. A coedge tangent against it meets them in
        // the opposite order, hence the swap; without a tangent direction either side being on the
        // seam flags both neighbouring pieces.
        if (f->tangency_kind == tan_tangent) {
            before = before_on;
            after = after_on;
        } else if (f->tangency_kind == tan_antitangent) {
            before = after_on;
            after = before_on;
        } else {
            before = after = before_on || after_on;
        }
        if (before && j > 0)
            s.on_seam[j - 1] = 1;
        // The last entry only ends a piece, so it never receives a flag.
        if (after && j + 1 < s.at.size())
            s.on_seam[j] = 1;
    }
    return s;
}

void split_closed_edge(COEDGE *coedge, seam_pieces &s) {
    EDGE *e = coedge->edge();
    // One vertex at both ends marks a closed edge; a range already cut at a crossing has more than
    // two entries and is left alone. A single piece 0 to 8 becomes 0 to 4 and 4 to 8.
    if (s.at.size() != 2 || e->start() != e->end())
        return;
    s.at.insert(s.at.begin() + 1, 0.5 * (s.at[0] + s.at[1]));
    s.on_seam.insert(s.on_seam.begin() + 1, 0);
}

interval coedge_param_range(COEDGE *coedge) {
    EDGE *edge = coedge->edge();
    interval range = edge->param_range();
    if (coedge->sense())
        range = -range;
    return range;
}

area_property seam_pieces_area(curve const &cu, seam_pieces const &pieces, interval const &range,
                               surface const &surf, area_point_function point, double tol, double &error,
                               void const *context) {
    area_property sum;
    double const whole = range.end_pt() - range.start_pt();
    round_off floor;
    for (size_t i = 1; i < pieces.at.size(); ++i) {
        double const lo = pieces.at[i - 1], hi = pieces.at[i];
        // Shares are proportional to length, so they add up to tol: pieces of 4 and 6 in a range
        // of 10 get 0.4 and 0.6 of it. A range of no length gives the full tolerance instead of
        // dividing by zero.
        double const share = whole > 0 ? (hi - lo) / whole : 1.0;
        double piece_error = 0;
        floor.add(sum, area_simpson(cu, NULL_REF, interval(lo, hi), surf, point, share * tol, piece_error, context));
        // Accumulates onto the value passed in, so the caller must initialise error.
        error += piece_error;
    }
    error = std::max(error, floor.zeroth_floor());
    floor.apply(sum);
    return sum;
}
