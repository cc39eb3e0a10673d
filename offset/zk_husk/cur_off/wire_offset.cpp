/*
 * Offsets planar wires by a constant or varying distance and returns a new body. The API calls
 * check their input and reach zk_offset_planar_wire, which for a body handles its wires one by one
 * and unites the pieces. For one wire the coedges are offset singly in chain order, linked, and
 * their corners closed with arcs, extended tangents or natural intersections. Along the way an
 * offset_segment_list records new coedges with the originals they come from; trimming works on
 * that list, so it must follow the chain's order. Last, pieces that start too near the original
 * are removed.
 */
#include "offset/zk_husk/cur_off/wire_offset.h"

#include <math.h>
#include <stdio.h>

#include <memory>
#include <vector>

#include "intersct/zk_husk/query/edge_nearest.h"
#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kerndata/top/topology_edit.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerndata/top/wire_query.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/wire_law_data.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "offset/zk_husk/cur_off/cur_off_errmod.h"
#include "offset/zk_husk/cur_off/offset_debug.h"
#include "offset/zk_husk/cur_off/offset_segment.h"
#include "offset/zk_husk/cur_off/planar_offset.h"
#include "offset/zk_husk/cur_off/trim_offset_wire.h"
#include "outside/boolkit/wire_boolean.h"

namespace {

// Codes compared with the type() of an offset curve.
constexpr int degenerate_kind = 3;
constexpr int intcurve_kind = 11;

double gap(position const &a, position const &b) { return (a - b).len(); }

// Level 10 reports entry and exit, 30 the curves and the segment list, 35 the whole body, and 40
// also saves the body to a file.
int woffset_at(unsigned level) { return woffset_module_header.level >= level; }

// The laws of map_laws: one use each, given back with the array.
class law_array {
    law **v_ = nullptr;
    int n_ = 0;

public:
    law_array() = default;
    // Two copies would give back the same uses twice, so copying is ruled out.
    law_array(law_array const &) = delete;
    law_array &operator=(law_array const &) = delete;
    ~law_array() { reset(); }
    // Takes over both the array, which must come from new[], and one use of each law in it; what
    // was held before is given back first.
    void take(law **v, int n) {
        reset();
        v_ = v;
        n_ = n;
    }
    void reset() {
        for (int i = 0; i < n_; ++i)
            if (v_[i])
                v_[i]->remove();
        delete[] v_;
        v_ = nullptr;
        n_ = 0;
    }
    // The index is not checked; callers compare it with size() first.
    law *operator[](int i) const { return v_[i]; }
    int size() const { return n_; }
};

// A parameter of a periodic curve moved by whole periods to lie nearest the hint.
double near_hint(curve const &c, double t, double hint) {
    if (!c.periodic())
        return t;
    double const per = c.param_period();
    // A period that is not positive would keep the loops below from ending.
    if (per <= 0)
        return t;
    // With period 6.283, t = 0.2 and hint 6, the hint is 5.8 ahead, so t becomes 6.483.
    while (t - hint > per / 2)
        t -= per;
    while (hint - t > per / 2)
        t += per;
    return t;
}

// The edge's range read from its vertices: on a periodic curve each end nearest its hint and
// the end after the start.
void range_from_vertices(EDGE *e, double start_hint, double end_hint) {
    if (!e->geometry())
        return;
    curve const &c = e->geometry()->equation();
    // A reversed edge is measured on the negated parameter of its curve, so values change sign
    // between the two.
    double const sign = e->sense() ? -1.0 : 1.0;
    double s = sign * c.param(e->start()->geometry()->coords());
    double t = sign * c.param(e->end()->geometry()->coords());
    if (c.periodic()) {
        double const per = c.param_period();
        // The hint is in the edge's terms, so it is turned into the curve's, and the result is
        // turned back.
        s = sign * near_hint(c, sign * s, sign * start_hint);
        t = sign * near_hint(c, sign * t, sign * end_hint);
        // Equal ends on a periodic curve mean a full turn: 0 and 0 on a circle become 0 and 2 pi.
        while (per > 0 && t <= s + resnor)
            t += per;
    }
    e->set_param_range(interval(s, t));
}

// For use after a vertex has moved: the old range serves as the hint, which keeps a periodic curve
// on the same turn.
void keep_range(EDGE *e) {
    interval const r = e->param_range();
    range_from_vertices(e, r.start_pt(), r.end_pt());
}

// c's edge takes v at c's start (its end when c runs against it); the old vertex is lost when
// nothing else holds it.
void give_start(COEDGE *c, VERTEX *v) {
    VERTEX *old = c->start();
    if (old == v)
        return;
    if (c->sense())
        c->edge()->set_end(v);
    else
        c->edge()->set_start(v);
    // Just this edge's two ends are looked at. The caller must know that no other edge uses the
    // old vertex, as holds for a fresh offset coedge with vertices of its own.
    if (c->edge()->start() != old && c->edge()->end() != old)
        old->lose();
}

void give_end(COEDGE *c, VERTEX *v) {
    VERTEX *old = c->end();
    if (old == v)
        return;
    // The mirror of give_start: a reversed coedge ends at its edge's start.
    if (c->sense())
        c->edge()->set_start(v);
    else
        c->edge()->set_end(v);
    if (c->edge()->start() != old && c->edge()->end() != old)
        old->lose();
}

// Changes the point in place, so an edge sharing v moves too and its range must then be renewed,
// as keep_range does.
void move_vertex(VERTEX *v, position const &p) { v->geometry()->set_coords(p); }

// The coedge and everything of it, for an offset collapsed onto a point already made.
void lose_collapsed(COEDGE *c) {
    EDGE *e = c->edge();
    VERTEX *v = e->start();
    VERTEX *w = e->end();
    v->lose();
    // A point edge has one vertex for both ends, which must be lost just once.
    if (w != v)
        w->lose();
    e->lose();
    c->lose();
}

// An offset without a curve is a point edge, which is how the collapsed ones are recognised.
int has_curve(COEDGE *c) { return c->edge() && c->edge()->geometry() != nullptr; }

int merge_on() {
    option_header *o = find_option("merge");
    // A missing option counts as switched on.
    return !o || o->on();
}

bool is_straight(COEDGE *c) { return has_curve(c) && c->edge()->geometry()->identity(2) == STRAIGHT_TYPE; }

// The circle of a coedge's edge, or null.
ellipse const *circle_of(COEDGE *c) {
    if (!has_curve(c) || c->edge()->geometry()->identity(2) != ELLIPSE_TYPE)
        return nullptr;
    // The pointer leads into the edge's own curve and holds just as long as that curve does.
    auto const &e = static_cast<ellipse const &>(c->edge()->geometry()->equation());
    return e.radius_ratio == 1.0 ? &e : nullptr;
}

// A new forward edge and coedge between before and after.
COEDGE *link_between(COEDGE *before, COEDGE *after, EDGE *e) {
    // zk_fill_offset_gap finds these coedges later by walking from before to after, so they must
    // stand in the chain between the two.
    auto *c = new COEDGE(e, 0, before, after);
    c->set_owner(before->owner());
    return c;
}

// The natural corner found at P: the end of before moves there and after starts there.
void meet_at(COEDGE *before, COEDGE *after, position const &P) {
    // before's end vertex becomes the shared one and after's own start vertex is dropped. The
    // ranges are read again after the vertices are in place, since they are computed from the
    // vertex points.
    VERTEX *v = before->end();
    move_vertex(v, P);
    before->edge()->set_sense(before->edge()->sense());
    keep_range(before->edge());
    give_start(after, v);
    keep_range(after->edge());
}

// The root of smaller magnitude of |q + s dir - M| = R, or false without two roots.
bool line_meets_circle(position const &q, vector const &dir, position const &M, double R, double &s) {
    double const a = dir % dir;
    vector const w = q - M;
    double const b = 2 * (dir % w);
    double const c = w % w - R * R;
    // With q at the origin, dir = (1, 0), M = (5, 0) and R = 3: a = 1, b = -10, c = 16 and the
    // discriminant is 36, so the roots are 8 and 2 and s is 2, the meeting nearer q. A line that
    // just touches the circle counts as a miss.
    double const disc = b * b - 4 * a * c;
    if (!(disc > 0) || a <= 0)
        return false;
    double const r1 = (-b + sqrt(disc)) / (2 * a), r2 = (-b - sqrt(disc)) / (2 * a);
    s = fabs(r2) < fabs(r1) ? r2 : r1;
    return true;
}

}  // namespace

// ---- one coedge

COEDGE *zk_offset_wire_coedge(COEDGE *original, law *distance, law *twist, unit_vector *normal) {
    EDGE *e = original->edge();
    interval range = e->param_range();
    // From the edge's terms to the curve's, as the offset below works on the curve itself.
    if (e->sense())
        range = -range;
    // The side depends on the direction of travel. Equal senses mean the coedge runs along the
    // curve; otherwise it runs against it and the distance changes sign. Either way d is a use of
    // its own that must be given back.
    law *d = original->sense() == e->sense() ? law_share(distance) : new negate_law(distance);
    curve *off = nullptr;
    COEDGE *result = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (woffset_at(30)) {
            obri_fprintf(debug_file_ptr, " *** The curve to be offset ***\n");
            e->geometry()->equation().debug("\t", debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
        }
        off = zk_offset_wire_curve(e->geometry()->equation(), *normal, d, twist, range);
        d->remove();
        // Cleared so that the cleanup at the end does not give it back a second time.
        d = nullptr;
        if (woffset_at(30)) {
            obri_fprintf(debug_file_ptr, " *** The untrimmed offset curve ***\n");
            if (off)
                off->debug("\t", debug_file_ptr);
            else
                obri_fprintf(debug_file_ptr, " ****  NULL  **** ");
            obri_fprintf(debug_file_ptr, "\n");
        }
        VERTEX *sv = nullptr, *ev = nullptr;
        CURVE *geometry = nullptr;
        if (off && off->type() == degenerate_kind) {
            // A curve shrunk to a point gives a point edge: one vertex and no geometry.
            sv = ev = new VERTEX(new APOINT(off->eval_position(range.start_pt())));
        } else if (off) {
            position const ps = off->eval_position(range.start_pt()), pe = off->eval_position(range.end_pt());
            sv = new VERTEX(new APOINT(ps));
            // Ends that coincide share one vertex, so a closed offset gets a closed edge.
            ev = gap(ps, pe) < resabs ? sv : new VERTEX(new APOINT(pe));
            if (ev != sv && off->type() == intcurve_kind) {
                // Only the stretch between the end points: an approximation may run on.
                interval const whole = off->param_range();
                double const t0 = off->param(ps), t1 = off->param(pe);
                // split returns the stretch before the parameter and leaves the rest in off, so
                // the lead-in is deleted here.
                if (t0 > whole.start_pt() + resnor && t0 < whole.end_pt() - resnor)
                    delete off->split(t0, ps);
                // Read again, because the first split may have moved the start of the range.
                interval const rest = off->param_range();
                if (t1 > rest.start_pt() + resnor && t1 < rest.end_pt() - resnor) {
                    // Here the part before is the wanted one, so the rest is deleted and off
                    // changes over to it.
                    curve *before = off->split(t1, pe);
                    delete off;
                    off = before;
                }
            }
            geometry = make_curve(*off);
        } else {
            // No offset of this kind of curve: a point edge at the start, so that every offset
            // coedge has its vertices.
            sv = ev = new VERTEX(new APOINT(coedge_start_pos(original)));
        }
        // The vertices were made in the curve's direction; a reversed edge starts at the curve's
        // far end.
        if (e->sense()) {
            VERTEX *t = sv;
            sv = ev;
            ev = t;
        }
        // Same sense and, below, the same range as the original edge, so parameters on the two
        // correspond.
        auto *ne = new EDGE(sv, ev, geometry, e->sense());
        if (geometry)
            ne->set_param_range(e->param_range());
        result = new COEDGE(ne, original->sense(), nullptr, nullptr);
        // Linked to itself until zk_offset_planar_wire puts it into the chain.
        result->set_next(result);
        result->set_previous(result);
    EXCEPTION_CATCH(true)
        delete off;
        if (d)
            d->remove();
    EXCEPTION_END
    return result;
}

// ---- gaps

void zk_fill_gap_arc(offset_segment *last, law *distance, position *original, position *end, position *start,
                     COEDGE *before, COEDGE *after) {
    // Directions from the original corner to the two offset ends; their cross product is the axis
    // that turns the first to the second the short way.
    unit_vector const u1 = normalise(*end - *original), u2 = normalise(*start - *original);
    vector const n = u1 * u2;
    unit_vector axis = normalise(n);
    // Opposite directions have no cross product, so the axis comes from the wire's own direction
    // at the corner. A wire that runs along x and doubles back has u1 = +y and u2 = -y; x * u2
    // gives -z, and the arc goes from +y through +x to -y, round the tip.
    if (n.len() <= resabs) {
        COEDGE *src = last && last->original_coedge() ? last->original_coedge() : nullptr;
        vector const dir = src ? vector(coedge_end_dir(src)) : vector(coedge_end_dir(before));
        axis = normalise(dir * u2);
    }
    // The radius is read from the law and not measured, and made positive because the side is
    // already in u1.
    double const r = fabs(distance->eval(before->edge()->param_range().end_pt()));
    auto *arc = new ELLIPSE(*original, axis, r * u1, 1.0);
    auto *e = new EDGE(before->end(), after->start(), arc, 0);
    // The major axis points at the arc's start, so the range starts at 0, and the end is brought
    // to lie after it.
    range_from_vertices(e, 0.0, 0.0);
    link_between(before, after, e);
}

void zk_fill_gap_corner(offset_segment *last, law *distance, position *original, position *end, position *start,
                        COEDGE *before, COEDGE *after) {
    unit_vector const u1 = normalise(*end - *original), u2 = normalise(*start - *original);
    vector const n = u1 * u2;
    COEDGE *src = last && last->original_coedge() ? last->original_coedge() : before;
    // Opposite offsets have parallel tangents, which never meet, so the corner falls back to an
    // arc.
    if (n.len() <= resabs) {
        zk_fill_gap_arc(last, distance, original, end, start, before, after);
        return;
    }
    unit_vector const nn = normalise(n);
    unit_vector const t1 = normalise(nn * u1);
    // t1 is the tangent at the first end, pointing towards the second. If it runs against the wire
    // the offsets overlap instead of parting, and there is no corner ahead to extend to.
    if (t1 % coedge_end_dir(src) < 0) {
        zk_fill_gap_arc(last, distance, original, end, start, before, after);
        return;
    }
    unit_vector const t2 = normalise(nn * u2);
    // The cosine of half the angle between the tangents. For a right-angled corner at the origin
    // with ends (0, 1) and (1, 0), the chord is 1.414 and half is 0.707, so P lies 1.414 * 0.5 /
    // 0.707 = 1 along t1, at (1, 1).
    double const half = sqrt((1 + t1 % t2) / 2);
    position const P = *end + t1 * ((*end - *start).len() * 0.5 / half);
    int const merge = merge_on();
    VERTEX *corner = nullptr;
    COEDGE *prior = before;
    // A straight neighbour is simply lengthened to the corner, which saves an edge; other curves
    // get a new straight from their end to P.
    if (is_straight(before) && merge) {
        corner = before->end();
        move_vertex(corner, P);
        before->edge()->set_sense(before->edge()->sense());
        keep_range(before->edge());
    } else {
        corner = new VERTEX(new APOINT(P));
        auto *e = new EDGE(before->end(), corner, new STRAIGHT(*end, t1), 0);
        range_from_vertices(e, 0.0, 0.0);
        prior = link_between(before, after, e);
    }
    // corner is before's end or a new vertex, whichever was used above; after's old start vertex
    // is lost when it takes over.
    if (is_straight(after) && merge) {
        give_start(after, corner);
        keep_range(after->edge());
    } else {
        auto *e = new EDGE(corner, after->start(), new STRAIGHT(*start, t2), 0);
        range_from_vertices(e, 0.0, 0.0);
        // Linked behind prior, not before, as a straight may already stand between them.
        link_between(prior, after, e);
    }
}

void zk_fill_gap_natural(offset_segment *last, law *distance, position *original, position *end,
                         position *start, COEDGE *before, COEDGE *after) {
    unit_vector const u1 = normalise(*end - *original), u2 = normalise(*start - *original);
    unit_vector const nn = normalise(u1 * u2);
    ellipse const *c1 = circle_of(before), *c2 = circle_of(after);
    // The shared way out when the neighbours, extended, do not meet: an arc closes the corner
    // instead.
    auto no_meeting = [&] {
        obri_printf("No intersection\n");
        zk_fill_gap_arc(last, distance, original, end, start, before, after);
    };
    if (c1 && is_straight(after)) {
        // Perpendicular to the offset direction in the wire's plane, which is the direction of the
        // straight itself, so the line through start follows its extension.
        vector const dir = normalise(nn * u2);
        double s = 0;
        if (!line_meets_circle(*start, dir, c1->centre, c1->major_axis.len(), s))
            return no_meeting();
        // s is the root nearer the start point, so the straight is extended or cut back by the
        // smaller amount.
        meet_at(before, after, *start + s * dir);
    } else if (is_straight(before) && c2) {
        vector const dir = normalise(nn * u1);
        double s = 0;
        if (!line_meets_circle(*end, dir, c2->centre, c2->major_axis.len(), s))
            return no_meeting();
        meet_at(before, after, *end + s * dir);
    } else if (c1 && c2) {
        double const R1 = c1->major_axis.len(), R2 = c2->major_axis.len();
        vector const between = c2->centre - c1->centre;
        double const D = between.len();
        // Concentric circles, or one inside the other, do not meet either.
        if (R1 + R2 < D || D <= resabs || fabs(R1 - R2) > D)
            return no_meeting();
        // The law of cosines gives the angle at the first centre. With both radii 5 and centres 6
        // apart, ca is 0.6 and sa 0.8, so the circles meet 3 along the line of centres and 4 to
        // either side. The clamp keeps rounding from putting a negative number under the root.
        double ca = (D * D + R1 * R1 - R2 * R2) / (2 * D * R1);
        ca = ca > 1 ? 1 : ca < -1 ? -1 : ca;
        double const sa = sqrt(1 - ca * ca);
        unit_vector const e = normalise(between), f = normalise(nn * between);
        position const A = c1->centre + R1 * (ca * e + sa * f), B = c1->centre + R1 * (ca * e - sa * f);
        // Of the two meetings, the one nearer the original corner belongs to this gap.
        meet_at(before, after, gap(A, *original) < gap(B, *original) ? A : B);
    } else {
        // Two straights come here, as do curves without a closed-form meeting.
        zk_fill_gap_corner(last, distance, original, end, start, before, after);
    }
}

// Returns 1 when a gap was handled, 0 when the ends already met or the gap type is unknown. next
// must already be linked behind c. *last moves on with each segment added.
int zk_fill_offset_gap(offset_segment_list *list, offset_segment **last, COEDGE *c, VERTEX *v, law *distance,
                       zk_gap_type gap_type) {
    COEDGE *next = c->next();
    position end = coedge_end_pos(c), start = coedge_start_pos(next);
    int open = gap(end, start) > resabs;
    if (next == c) {
        interval const r = c->edge()->param_range();
        if (fabs(distance->eval(r.end_pt()) - distance->eval(r.start_pt())) > resabs)
            open = 0;
    }
    if (!open) {
        if (c->end() != next->start()) {
            // A next edge closed on a single vertex would come apart if just its start were
            // replaced, so c's end is changed there instead.
            if (next->edge()->start() == next->edge()->end())
                give_end(c, next->start());
            else
                give_start(next, c->end());
        }
        return 0;
    }
    // The corner on the original wire, about which the offset ends lie.
    position orig = v->geometry()->coords();
    switch (gap_type) {
    case arc_gap:
        zk_fill_gap_arc(*last, distance, &orig, &end, &start, c, next);
        break;
    case corner_gap:
        zk_fill_gap_corner(*last, distance, &orig, &end, &start, c, next);
        break;
    case natural_gap:
        zk_fill_gap_natural(*last, distance, &orig, &end, &start, c, next);
        break;
    default:
        return 0;
    }
    // Picks up the coedges that the fill put between c and next, none if existing edges were moved
    // to meet. They are recorded against the original vertex, since no original coedge belongs to
    // them, and inserted in chain order.
    for (COEDGE *f = c->next(); f && f != next; f = f->next()) {
        auto *s = new offset_segment(f, v);
        list->insert_segment(s, *last);
        *last = s;
    }
    return 1;
}

// ---- the wire

BODY *zk_offset_planar_wire(WIRE *wire, TRANSFORM const *transform, law *distance, law *twist,
                            unit_vector const &normal, zk_gap_type gap_type, int add_attribs, int trim) {
    if (woffset_at(10)) {
        obri_fprintf(debug_file_ptr, "    Entering zk_offset_planar_wire()\n");
        obri_fprintf(debug_file_ptr, "    wire = ");
        debug_pointer(wire, debug_file_ptr);
        obri_fprintf(debug_file_ptr, " )\n");
    }
    // The walk along next() needs a single chain, which a branching wire does not have.
    if (branched_wire(wire))
        sys_error(OFFSET_BRANCHED_WIRE);
    COEDGE *first = start_of_wire_chain(wire);
    if (!first)
        return nullptr;
    // Stands in for a missing twist and is released on return; a twist from the caller is left to
    // the caller.
    law_use no_twist(twist ? nullptr : new constant_law(0.0));
    if (!twist)
        twist = no_twist.get();
    offset_segment_list list(distance, normal, add_attribs);
    unit_vector N = normal;
    law_array dist_laws, twist_laws;
    {
        wire_law_data *data = new wire_law_data(wire);
        int n = 0;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            law **d = data->map_laws(distance, &n, 0);
            // Taken over at once, so that the distance laws are given back even if mapping the
            // twist fails.
            dist_laws.take(d, n);
            law **t = data->map_laws(twist, &n, 0);
            twist_laws.take(t, n);
        EXCEPTION_CATCH(true)
            data->remove();
        EXCEPTION_END
    }
    // With a twist the corners are left as they are: no gap is filled and no end vertices are
    // joined.
    int const twisted = !twist->zero(resabs);
    int collapsed = 0;
    auto *new_wire = new WIRE();
    BODY *result = nullptr;
    {
        EXCEPTION_BEGIN
            std::vector<COEDGE *> offs, origs;
        EXCEPTION_TRY
            // 4. The offsets, in chain order.
            for (COEDGE *c = first; c;) {
                int const i = (int)offs.size();
                // The piece of the law for this coedge, or the whole law when the mapping gave
                // fewer pieces.
                law *di = i < dist_laws.size() ? dist_laws[i] : distance;
                law *ti = i < twist_laws.size() ? twist_laws[i] : twist;
                offs.push_back(zk_offset_wire_coedge(c, di, ti, &N));
                origs.push_back(c);
                COEDGE *n = c->next();
                // An open chain ends in null or a coedge that is its own next; a closed one comes
                // back to first.
                if (n == nullptr || n == c || n == first)
                    break;
                c = n;
            }
            int const count = (int)offs.size();
            auto law_at = [&](int i) { return i < dist_laws.size() ? dist_laws[i] : distance; };
            // The same test for an open start as start_of_wire_chain makes.
            int const wire_closed = first->previous() != first && first->previous() != nullptr;
            // 5.-6. The first kept offset, past any leading ones collapsed onto the last's point.
            int cur = 0;
            // On a closed wire, leading points that lie on the last one repeat it across the
            // joint, so they go and the chain starts further on.
            if (!has_curve(offs[count - 1]) && wire_closed) {
                position const last_start = coedge_start_pos(offs[count - 1]);
                // Never past the last: a wire whose offsets all collapse keeps only its last.
                while (cur < count - 1 && !has_curve(offs[cur]) &&
                       gap(coedge_start_pos(offs[cur]), last_start) < resabs) {
                    lose_collapsed(offs[cur]);
                    offs[cur] = nullptr;
                    ++cur;
                }
            }
            int const first_kept = cur;
            offset_segment *last = new offset_segment(offs[cur], origs[cur]);
            list.insert_segment(last, list.head());
            offs[cur]->set_wire(new_wire);
            new_wire->set_coedge(offs[cur]);
            // 7. The rest, each corner closed as the gap type says.
            for (int i = cur + 1; i < count; ++i) {
                COEDGE *c = offs[cur], *n = offs[i];
                // A point is dropped just when the kept one before it is also a point in the same
                // place; cur then stays, and the next coedge is linked to that.
                if (has_curve(c) || has_curve(n) || gap(coedge_start_pos(c), coedge_start_pos(n)) >= resabs) {
                    n->set_wire(new_wire);
                    // Linked before the gap is looked at, because zk_fill_offset_gap reads the
                    // neighbour from c.
                    c->set_next(n);
                    n->set_previous(c);
                    if (!twisted)
                        zk_fill_offset_gap(&list, &last, c, origs[cur]->end(), law_at(i), gap_type);
                    auto *s = new offset_segment(n, origs[i]);
                    list.insert_segment(s, last);
                    // Follows any segments the gap added, so the list stays in chain order.
                    last = s;
                    cur = i;
                } else {
                    lose_collapsed(n);
                    offs[i] = nullptr;
                }
            }
            // 8. The closing corner.
            if (wire_closed || first->start() == first->end()) {
                COEDGE *c = offs[cur], *f = offs[first_kept];
                c->set_next(f);
                f->set_previous(c);
                if (!twisted)
                    zk_fill_offset_gap(&list, &last, c, origs[cur]->end(), law_at(count - 1), gap_type);
            }
            new_wire->set_coedge(offs[first_kept]);
            // Every offset collapsed to one point: there is no offset wire.
            if (cur == first_kept && !has_curve(offs[cur])) {
                lose_collapsed(offs[cur]);
                collapsed = 1;
            }
        EXCEPTION_CATCH(false)
        EXCEPTION_END
    }
    // The coedges are already gone, so just the empty wire remains to be lost.
    if (collapsed) {
        new_wire->lose();
        return nullptr;
    }
    result = new BODY(new_wire);
    // The offset was made in the wire's own space, so the body gets a copy of the same transform
    // to put it in place.
    if (transform)
        result->set_transform(new TRANSFORM(transform->transform()));
    if (woffset_at(30)) {
        obri_fprintf(debug_file_ptr, "!!! seg_list before zk_trim_offset_wire()\n");
        list.print(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    if (woffset_at(35)) {
        obri_fprintf(debug_file_ptr, "!!! offset_wire_body before zk_trim_offset_wire()\n");
        debug_entity(result, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    if (woffset_at(40)) {
        obri_fprintf(debug_file_ptr, "!!! Creating wb.qtx file\n\n");
        if (FILE *fp = fopen("wb.qtx", "w")) {
            ENTITY_LIST saved;
            saved.add(result);
            (void)api_save_entity_list(fp, 1, saved);
            fclose(fp);
        }
    }
    if (trim)
        zk_trim_offset_wire(list);
    // 13. Pieces that start nearer the wire than the distance go.
    if (distance->constant() && result->lump()) {
        double const d = distance->eval(1.0);
        for (SHELL *sh = result->lump()->shell(); sh;) {
            // Taken first, since sh may be deleted below.
            SHELL *following = sh->next();
            int marked = 0;
            if (WIRE *w = sh->wire(); w && w->coedge()) {
                // One point stands for the whole piece: the start of its wire's first coedge,
                // measured against the original edges in turn until one is too near.
                position const p = coedge_start_pos(w->coedge());
                for (COEDGE *c = first; c && !marked;) {
                    position foot;
                    find_cls_pt_on_edge(p, c->edge(), foot);
                    // The margin spares pieces that are short by rounding. With d = 5, a piece
                    // starting 4.99 away goes, as 5 > 4.991, and one at 4.9995 stays.
                    if (fabs(d) > gap(p, foot) + 0.001)
                        marked = 1;
                    COEDGE *n = c->next();
                    if (n == nullptr || n == c || n == first)
                        break;
                    c = n;
                }
            }
            if (marked) {
                // Unlinked from the lump before it is deleted.
                extract_shell(sh, 0);
                delete_shell(sh);
            }
            sh = following;
        }
    }
    if (woffset_at(30)) {
        obri_fprintf(debug_file_ptr, "!!! seg_list after zk_trim_offset_wire()\n");
        list.print(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    if (woffset_at(35)) {
        obri_fprintf(debug_file_ptr, "*** offset_wire_body after zk_trim_offset_wire()\n");
        debug_entity(result, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    if (woffset_at(10))
        obri_fprintf(debug_file_ptr, "    Leaving zk_offset_planar_wire()\n");
    return result;
}

BODY *zk_offset_planar_wire(WIRE *wire, TRANSFORM const *transform, double distance, unit_vector const &normal,
                            zk_gap_type gap_type, int add_attribs, int trim) {
    // Both laws live until the call returns, so the law version can use them without taking them
    // over.
    law_use d(new constant_law(distance));
    law_use t(new constant_law(0.0));
    return zk_offset_planar_wire(wire, transform, d.get(), t.get(), normal, gap_type, add_attribs, trim);
}

namespace {

// offset is called with a wire, the body's transform and the normal in the body's own space, and
// returns a new body or null. A null piece is passed over, so the result is null if no wire gave
// one.
template <class Offset>
BODY *offset_body_wires(BODY *body, unit_vector const &normal, Offset offset) {
    if (!body)
        return nullptr;
    TRANSFORM const *T = body->transform();
    unit_vector N = normal;
    // The caller's normal is in outer space and the wires are in the body's, hence the inverse. It
    // is made a unit again because a transform may scale.
    if (T)
        N = normalise(vector(normal) * T->transform().inverse());
    BODY *result = nullptr;
    auto one = [&](WIRE *w) {
        BODY *piece = offset(w, T, N);
        if (!piece)
            return;
        // The first piece becomes the result and later ones are united into it, so result keeps
        // pointing at the body that is returned.
        if (!result)
            result = piece;
        else
            do_boolean(piece, result, UNION);
    };
    // Wires hanging directly from the body first, then those held by shells.
    for (WIRE *w = body->wire(); w; w = w->next_in_list())
        one(w);
    for (LUMP *l = body->lump(); l; l = l->next())
        for (SHELL *s = l->shell(); s; s = s->next())
            for (WIRE *w = s->wire_list(); w; w = w->next_in_list())
                one(w);
    return result;
}

}  // namespace

// The lambdas here and below capture by reference, which holds because they are used just within
// the call.
BODY *zk_offset_planar_wire(BODY *body, double distance, unit_vector const &normal, zk_gap_type gap_type,
                            int add_attribs, int trim) {
    return offset_body_wires(body, normal, [&](WIRE *w, TRANSFORM const *T, unit_vector const &N) {
        return zk_offset_planar_wire(w, T, distance, N, gap_type, add_attribs, trim);
    });
}

BODY *zk_offset_planar_wire(BODY *body, law *distance, law *twist, unit_vector const &normal, zk_gap_type gap_type,
                            int add_attribs, int trim) {
    return offset_body_wires(body, normal, [&](WIRE *w, TRANSFORM const *T, unit_vector const &N) {
        return zk_offset_planar_wire(w, T, distance, twist, N, gap_type, add_attribs, trim);
    });
}

// ---- the API

outcome api_offset_planar_wire(BODY *wire_body, double distance, unit_vector const &normal, BODY *&offset_body) {
    API_BEGIN
        if (api_check_on()) {
            check_wire_body(wire_body);
            check_pos_length(normal.len(), "normal");
        }
        // Fixed choices of this form: arc gaps, no attributes, trimming on.
        offset_body = zk_offset_planar_wire(wire_body, distance, normal, arc_gap, 0, 1);
        // A null body, as when the wires collapse to points, is reported as an unsuccessful
        // outcome.
        result = api_result(offset_body != nullptr);
    API_END
    return result;
}

outcome api_offset_planar_wire(BODY *wire_body, law *distance, law *twist, unit_vector const &normal,
                               BODY *&offset_body, int gap_type, int trim) {
    API_BEGIN
        if (api_check_on()) {
            check_wire_body(wire_body);
            check_pos_length(normal.len(), "normal");
        }
        // 1 is a corner and 2 a natural gap; any other number gives arcs without an error.
        zk_gap_type const g = gap_type == 1 ? corner_gap : gap_type == 2 ? natural_gap : arc_gap;
        offset_body = zk_offset_planar_wire(wire_body, distance, twist, normal, g, 0, trim);
        result = api_result(offset_body != nullptr);
    API_END
    return result;
}

outcome api_offset_planar_wire(WIRE *wire, TRANSFORM const *transform, double distance, unit_vector const &normal,
                               BODY *&offset_body) {
    API_BEGIN
        if (api_check_on()) {
            check_wire(wire);
            check_transform(transform);
            check_pos_length(normal.len(), "normal");
        }
        // A bare wire takes the normal as given, in the wire's own space: the transform is just
        // put on the result and not applied to the normal, unlike the body forms.
        offset_body = zk_offset_planar_wire(wire, transform, distance, normal, arc_gap, 0, 1);
        result = api_result(offset_body != nullptr);
    API_END
    return result;
}
