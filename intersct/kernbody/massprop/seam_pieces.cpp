#include "intersct/kernbody/massprop/seam_pieces.h"

#include "intersct/kerndata/makeint/ff_int.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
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
        if (coedge->sense())
            q = -q;
        size_t j = 0;
        bool placed = false;
        for (; j < s.at.size(); ++j) {
            if (s.at[j] - tol > q) {
                s.at.insert(s.at.begin() + j, q);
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
        if (after && j + 1 < s.at.size())
            s.on_seam[j] = 1;
    }
    return s;
}

void split_closed_edge(COEDGE *coedge, seam_pieces &s) {
    EDGE *e = coedge->edge();
    if (s.at.size() != 2 || e->start() != e->end())
        return;
    s.at.insert(s.at.begin() + 1, 0.5 * (s.at[0] + s.at[1]));
    s.on_seam.insert(s.on_seam.begin() + 1, 0);
}
