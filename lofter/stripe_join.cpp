#include "lofter/stripe_join.h"

#include <math.h>

#include <array>
#include <memory>
#include <vector>

#include "intersct/zk_husk/query/edges_around_vertex.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/skin/skin_errmod.h"
#include "lofter/check_g1.h"
#include "lofter/limited_curve.h"
#include "lofter/skin_debug.h"
#include "lofter/wire_utils.h"
#include "outside/boolkit/partners.h"

namespace {

position vertex_position(VERTEX const *v) { return v->geometry()->coords(); }

int const section_samples = 9;

// The curve's points at equal steps of its range, ends included.
void section_points(curve const &k, position *out) {
    interval const r = k.param_range();
    for (int i = 0; i < section_samples; ++i)
        out[i] = k.eval_position(r.interpolate((double)i / (section_samples - 1)));
}

// Every one of the samples (all of a section's by default) of a on b, resabs itself included:
// sections exactly resabs apart bound a face too thin to measure.
bool lies_on(position const *a, curve const &b, int samples = section_samples) {
    double const within = nextafter(resabs, 1.0);
    for (int i = 0; i < samples; ++i)
        if (!b.test_point_tol(a[i], within))
            return false;
    return true;
}

bool point_curve(curve const &k) { return k.type() == 3; }

// The curves of the wire's coedges that are more than a point, each limited to its edge. The
// coedges are gathered both ways, each once: an open wire's ends may point at themselves.
std::vector<std::unique_ptr<curve>> wire_curves(WIRE *wire) {
    std::vector<std::unique_ptr<curve>> out;
    ENTITY_LIST seen;
    zk_coedges_of_wire(wire, seen);
    for (int i = 0; i < seen.count(); ++i) {
        EDGE *e = static_cast<COEDGE *>(seen[i])->edge();
        if (e && e->geometry()) {
            std::unique_ptr<curve> k(e->geometry()->trans_curve(NULL_REF, e->sense()));
            k->limit(interval(e->start_param(), e->end_param()));
            if (!point_curve(*k))
                out.push_back(std::move(k));
        }
    }
    return out;
}

// Every sample of every curve of a on one of b's.
bool lies_on_any(std::vector<std::unique_ptr<curve>> const &a, std::vector<std::unique_ptr<curve>> const &b) {
    position at[section_samples];
    for (auto const &k : a) {
        section_points(*k, at);
        for (int i = 0; i < section_samples; ++i) {
            bool on = false;
            for (size_t j = 0; j < b.size() && !on; ++j)
                on = lies_on(at + i, *b[j], 1);
            if (!on)
                return false;
        }
    }
    return true;
}

// The mean of a section's samples.
position samples_centre(position const *at) {
    vector sum(0, 0, 0);
    for (int i = 0; i < section_samples; ++i)
        sum += at[i] - position(0, 0, 0);
    return position(0, 0, 0) + sum / (double)section_samples;
}

// The last of n sections lies on the first and the sheet runs on through it: the first section
// is planar (its samples within resabs of their plane), the second and the one before the last
// lie on either side of that plane. Then the sheet closes into a ring; sections that go out and
// come back lie on one side.
bool closes_a_ring(int n, std::vector<std::array<position, section_samples>> const &points) {
    if (n < 4)
        return false;
    position const *first = points[0].data();
    position const c = samples_centre(first);
    // Newell's normal of the closed polygon of the samples (the last sample is the first again).
    vector normal(0, 0, 0);
    for (int i = 0; i + 1 < section_samples; ++i) {
        vector const a = first[i] - c, b = first[i + 1] - c;
        normal += a * b;
    }
    if (!(normal.len() > resabs * resabs))
        return false;
    unit_vector const N = normalise(normal);
    for (int i = 0; i < section_samples; ++i)
        if (fabs((first[i] - c) % N) > resabs)
            return false;
    double const ahead = (samples_centre(points[1].data()) - c) % N;
    double const behind = (samples_centre(points[n - 2].data()) - c) % N;
    return (ahead > resabs && behind < -resabs) || (ahead < -resabs && behind > resabs);
}

}  // namespace

COEDGE *stripe_coedge_at(WIRE *wire, int pos) {
    COEDGE *c = wire ? wire->coedge() : nullptr;
    for (int k = 0; c && k < pos; ++k)
        c = c->next();
    return c;
}

curve *stripe_section_curve(BODY *section, COEDGE *c, COEDGE const *before, int &start_collapsed,
                            int &end_collapsed) {
    if (before) {
        if ((vertex_position(c->start()) - vertex_position(before->start())).len() > resabs)
            start_collapsed = 0;
        if ((vertex_position(c->end()) - vertex_position(before->end())).len() > resabs)
            end_collapsed = 0;
    }
    curve *k = zk_limited_coedge_curve(c);
    if (k && !point_curve(*k)) {
        interval const r = k->param_range();
        if ((k->eval_position(r.start_pt()) - vertex_position(c->start())).len() > resabs ||
            (k->eval_position(r.end_pt()) - vertex_position(c->end())).len() > resabs) {
            // A curve within a few resabs of a point has no vertex parameter to speak of; a
            // large one closes no better than its size times the rounding of 2 pi.
            position at[section_samples];
            section_points(*k, at);
            double extent = 0;
            for (int i = 1; i < section_samples; ++i)
                extent = fmax(extent, (at[i] - at[0]).len());
            delete k;
            sys_error(extent < 10 * resabs ? SECTION_TOO_SMALL : SECTION_OFF_VERTEX);
        }
    }
    if (k && section->transform())
        *k *= section->transform()->transform();
    return k;
}

int stripe_check_sections(int n, curve *const *curves, int ring) {
    position at[section_samples], before[section_samples];
    for (int j = 0; j < n; ++j) {
        if (curves[j] == nullptr)
            continue;
        section_points(*curves[j], at);
        if (!point_curve(*curves[j])) {
            bool sized = false;
            for (int i = 1; i < section_samples && !sized; ++i)
                sized = (at[i] - at[0]).len() > resabs;
            if (!sized)
                sys_error(SECTIONS_COINCIDE);
        }
        if (j > 0 && curves[j - 1] && lies_on(at, *curves[j - 1]) && lies_on(before, *curves[j]))
            sys_error(SECTIONS_COINCIDE);
        for (int i = 0; i < section_samples; ++i)
            before[i] = at[i];
    }
    // A section back on an earlier one that is not its neighbour: the sheet would meet itself
    // along it, and no parameter of a point there tells which of its passes it lies on.
    auto sized = [&](int j) { return curves[j] != nullptr && !point_curve(*curves[j]); };
    std::vector<std::array<position, section_samples>> points(n > 2 ? n : 0);
    int closed = 0;
    for (int j = 0; j < n && n > 2; ++j)
        if (sized(j))
            section_points(*curves[j], points[j].data());
    for (int j = 2; j < n; ++j)
        for (int i = 0; i + 1 < j && sized(j); ++i)
            if (sized(i) && lies_on(points[j].data(), *curves[i]) && lies_on(points[i].data(), *curves[j])) {
                if (!(ring && i == 0 && j == n - 1 && n >= 4 && sized(1) && sized(n - 2) && closes_a_ring(n, points)))
                    sys_error(SECTION_RETURNS);
                closed = 1;
            }
    return closed;
}

int stripe_wires_coincide(WIRE *a, WIRE *b) {
    std::vector<std::unique_ptr<curve>> const ka = wire_curves(a), kb = wire_curves(b);
    return !ka.empty() && !kb.empty() && lies_on_any(ka, kb) && lies_on_any(kb, ka);
}

COEDGE *stripe_start_side(FACE *face, int end_collapsed, int point_section) {
    COEDGE *c = face->loop()->start();
    for (int k = 3 - (end_collapsed ? 1 : 0) - (point_section ? 1 : 0); k > 0; --k)
        c = c->next();
    return c;
}

COEDGE *stripe_end_side(FACE *face, int first_is_point) {
    COEDGE *ls = face->loop()->start();
    return first_is_point ? ls : ls->next();
}

int stripe_point_section(COEDGE const *c) { return c->edge() && c->edge()->geometry() == nullptr; }

void stripe_trace_g1(COEDGE *a, COEDGE *b) {
    if (skin_tracing(DEBUG_CALLS)) {
        obri_fprintf(debug_file_ptr, "Checking the Tangency accross the border.\n");
        obri_fprintf(debug_file_ptr, "Surfaces are g1 : %d\n", zk_check_g1(a, b));
    }
}

void stripe_join_sides(COEDGE *a, COEDGE *b, BODY *body) {
    stripe_trace_g1(a, b);
    zk_make_partners(a, b, body, 1);
}

void stripe_move_end(COEDGE *c, VERTEX *old, VERTEX *keep) {
    EDGE *e = c->edge();
    if (e->start() == old)
        e->set_start(keep);
    if (e->end() == old)
        e->set_end(keep);
}

void stripe_merge_vertex(COEDGE *a, COEDGE *b, VERTEX *old, VERTEX *keep) {
    if (old == keep)
        return;
    stripe_move_end(a, old, keep);
    stripe_move_end(b, old, keep);
    keep->add_edge(b->edge());
    keep->add_edge(a->edge());
    old->lose();
}

void stripe_chain_face(FACE *prev, FACE *face) {
    SHELL *shell = prev->shell();
    face->set_shell(shell);
    face->set_next(prev->next_in_list());
    prev->set_next(face);
}

void stripe_share_vertices(COEDGE *side, COEDGE *other) {
    VERTEX *old_start = side->start(), *old_end = side->end();
    // side runs from other's end to other's start.
    VERTEX *new_start = other->end(), *new_end = other->start();
    EDGE *e = side->edge();
    COEDGE *before = side->previous(), *after = side->next();
    // An apex is the end of more sides than these (every face before at a point section).
    ENTITY_LIST at_start, at_end;
    zk_q_edges_around_vertex(old_start, &at_start);
    zk_q_edges_around_vertex(old_end, &at_end);
    if (side->sense() == 0) {
        e->set_start(new_start);
        e->set_end(new_end);
    } else {
        e->set_start(new_end);
        e->set_end(new_start);
    }
    new_start->add_edge(e);
    new_end->add_edge(e);
    if (before && before != side) {
        stripe_move_end(before, old_start, new_start);
        new_start->add_edge(before->edge());
    }
    if (after && after != side) {
        stripe_move_end(after, old_end, new_end);
        new_end->add_edge(after->edge());
    }
    bool const lose_start = old_start != new_start && old_start != new_end;
    bool const lose_end = old_end != old_start && old_end != new_start && old_end != new_end;
    auto move_rest = [](ENTITY_LIST const &edges, VERTEX *old, VERTEX *keep) {
        for (int i = 0, n = edges.count(); i < n; ++i) {
            auto *x = static_cast<EDGE *>(edges[i]);
            if (x && (x->start() == old || x->end() == old)) {
                if (x->start() == old)
                    x->set_start(keep);
                if (x->end() == old)
                    x->set_end(keep);
                keep->add_edge(x);
            }
        }
    };
    if (lose_start)
        move_rest(at_start, old_start, new_start);
    if (lose_end)
        move_rest(at_end, old_end, new_end);
    if (lose_start)
        old_start->lose();
    if (lose_end)
        old_end->lose();
}
