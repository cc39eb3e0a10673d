// Circles along which two tori touch: tori whose spines touch with equal tube radii, and
// perpendicular tori, one centred on the other's spine, whose tube matches an equator of the
// other. The circle is built exactly, split at its singular points (and apexes on it), and its
// arcs are handed to the solver: finished records for the subdivision solver, known curves
// between terminators for the marching intersector.

#include <math.h>

#include <memory>

#include "intersct/kernint/divcon/divcon.h"
#include "intersct/kernint/intsfsf/cone_pair_owners.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/tangent_circle_boundaries.h"
#include "intersct/kernint/intsfsf/torus_pair.h"
#include "intersct/kernint/intsfsf/torus_surf_int.h"
#include "intersct/kernint/march/sfsf_relax.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/help_point.h"
#include "kernel/numeric/two_param/terminator.h"

namespace {

double const pi = 3.1415926535898;
double const two_pi = 6.2831853071796;

// Tracing in this file asks for level 20, so at a lower module level no debug text is written.
bool at_level(unsigned level) { return intsfsf_module().level >= level; }

int32_t in_out(bool inside) { return inside ? surf_inside : surf_outside; }
int32_t swap_in_out(int32_t c) { return c == surf_inside ? surf_outside : surf_inside; }

// One split point of a circle.
struct split_entry {
    position pos{0, 0, 0};
    // Measured about the circle's centre from S[0], not from the ellipse's own start, so it serves
    // for ordering and midpoints but not as a curve parameter.
    double angle = 0.0;
    surf_surf_term *term = nullptr;  // subdivision path
    TERMINATOR *terminator = nullptr;  // marching path
    // The place at which the entry was added. It survives the sort, which is how S[1], index 1, is
    // found again afterwards.
    int index = 0;
};

// Terms of the split entries held until the records take them.
struct entry_terms {
    // Eight slots are enough: tor_tor_spine_touch adds the two singular points and at most two
    // apexes for either torus, six in all.
    split_entry e[8];
    int n = 0;
    entry_terms() = default;
    // A copy would release the same term references a second time in its destructor, so copying is
    // ruled out.
    entry_terms(entry_terms const &) = delete;
    entry_terms &operator=(entry_terms const &) = delete;
    // Gives back the one reference that add() took for a term. Marching entries hold no term and
    // are passed over.
    ~entry_terms() {
        for (int i = 0; i < n; ++i)
            if (e[i].term)
                e[i].term->remove();
    }
    void add(position const &p, double angle, surf_surf_term *t, TERMINATOR *tm) {
        if (t)
            t->add();
        e[n].pos = p;
        e[n].angle = angle;
        e[n].term = t;
        e[n].terminator = tm;
        e[n].index = n;
        ++n;
    }
};

// A point's shifted v box so that the circle becomes the seam of the torus's box.
void make_seam(dc_region *region, int k, double vk) {
    // The v range keeps its length and starts at vk: [0, 6.28] with vk = 1 becomes [1, 7.28]. The
    // circle, which lies at constant v, then runs along both v sides of the box and not through
    // its interior.
    dc_region::per_surface &r = region->sf[k];
    interval const v = r.box.v_range();
    // Without a finite v range there is nothing to shift; box, period and sides stay as they were,
    // and callers test the range again before reading its start.
    if (!v.finite())
        return;
    double const len = v.length();
    r.box = par_box(r.box.u_range(), interval(vk, vk + len));
    // seam_points adds this period to reach the far copy of a seam point, so make_seam has to run
    // first.
    region->setup->sf[k].v_period = len;
    r.side[2] = r.side[3] = dc_bdy_sing;
}

// The two copies of a term point on the seam, one link each along g.
void seam_points(dc_region *region, torus const *tori[2], position const &X, surf_surf_term *term,
                 unit_vector const &g_given, double const vk[2], bool only_own_slot = false, int own = 0) {
    dc_setup *set = region->setup;
    // The crossing branch keeps its sense through the point, but the sense differs between the
    // two points of one circle: take it from the normals a little way along the branch.
    unit_vector g = g_given;
    // The probe distance is a thousandth of the larger tube radius, so it scales with the model.
    double const step = 1e-3 * fmax(fabs(tori[0]->minor_radius), fabs(tori[1]->minor_radius));
    position const Y = X + step * g;
    // At X the normals are parallel and their cross product vanishes, so it gives no direction
    // there. A step along g it does, and g is turned round when it points against that product.
    if (((tori[0]->point_normal(Y) * tori[1]->point_normal(Y)) % g) < 0.0)
        g = -g;
    par_pos first[2] = {par_pos(0, 0), par_pos(0, 0)}, second[2] = {par_pos(0, 0), par_pos(0, 0)};
    par_dir dirs[2];
    bool known[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        // A surface that is not in use keeps known[k] false, and its parameters are passed to the
        // point as NULL_REF.
        if (!set->used(k))
            continue;
        torus const &T = *tori[k];
        par_pos uv = T.param(X);
        // On the seam param() may give v on either side, so v is set to the low edge and the
        // period is added below where needed.
        uv.v = vk[k];
        dirs[k] = T.param_dir(g, uv);
        double const per = set->sf[k].v_period;
        first[k] = uv;
        second[k] = uv;
        // A branch going towards larger v leaves from the low edge and comes back in at the high
        // one. With the box [1, 7.28] and dirs.v > 0, first gets v = 1 and second 7.28; with
        // dirs.v < 0 they change places.
        if (dirs[k].v > 0.0)
            second[k].v += per;
        else
            first[k].v += per;
        known[k] = true;
    }
    unit_vector const n0 = tori[0]->point_normal(X), n1 = tori[1]->point_normal(X);
    par_dir link_dirs[2] = {dirs[0], dirs[1]};
    // With only_own_slot both direction slots of the link carry the direction on surface own, so
    // that surface must be in use or its direction was not computed.
    if (only_own_slot)
        link_dirs[0] = link_dirs[1] = dirs[own];
    for (int c = 0; c < 2; ++c) {
        par_pos const *uv = c == 0 ? first : second;
        dc_point *pt = new dc_point(X, known[0] ? uv[0] : NULL_REF, known[1] ? uv[1] : NULL_REF, dc_term);
        pt->term = term;
        if (term)
            term->add();
        pt->normal[0] = n0;
        pt->normal[1] = n1;
        dc_neighbour *b = new dc_neighbour(g, link_dirs[0], link_dirs[1]);
        // The first copy is where the branch leaves the seam, the second where it arrives; the
        // choice of v above relies on this pairing.
        b->sense = c == 0 ? dc_leaving : dc_entering;
        pt->add(b);
        // The link is registered twice, on its point and with the region.
        region->add_branch(b);
    }
}

// A terminator at X whose circle branches are taken, the crossing along g left to trace.
TERMINATOR *circle_terminator(SSI &ssi, position const &X, unit_vector const &g) {
    TERMINATOR *t = tangent_circle_terminator(ssi, X, g);
    if (!t)
        return nullptr;
    // The marcher does not leave such a terminator along the crossing branch: a help point on
    // the branch a little way off on either side leads it there.
    surface const &S0 = ssi.sf0(), &S1 = ssi.sf1();
    // The type test guards the casts to torus below; for other surface pairs the terminator is
    // returned without help points.
    if (S0.type() == 4 && S1.type() == 4) {
        double const r = fmin(fabs(static_cast<torus const &>(S0).minor_radius),
                              fabs(static_cast<torus const &>(S1).minor_radius));
        double const step = 0.25 * r;
        for (double sg : {1.0, -1.0}) {
            position Y = X + (sg * step) * g;
            // Relaxing moves Y onto both surfaces and may pull it back to X, where it would be no
            // help. With r = 2 the step is 0.5, and Y is kept when it ends more than 0.25 from X.
            if (surf_surf_relax(Y, step, S0, S1) && (Y - X).len() > 0.5 * step)
                tor_tor_add_point(ssi, tor_tor_help, Y, nullptr, nullptr, 0);
        }
    }
    return t;
}

// The circle limited from a to b (b raised by the range length until not below a).
ellipse *arc(ellipse const &C, position const &a, position const &b) {
    ellipse *c = new ellipse(C);
    double const t0 = C.param(a);
    double t1 = C.param(b);
    double const len = C.param_range().length() > 0.0 && C.param_range().finite() ? C.param_range().length() : two_pi;
    // An arc that passes the parameter origin needs its end raised: from 3.14 to 0 becomes 3.14 to
    // 6.28. Equal ends give a full turn, since the test is t1 <= t0. The count of 4 bounds the
    // loop.
    for (int i = 0; t1 <= t0 && i < 4; ++i)
        t1 += len;
    c->limit(interval(t0, t1));
    return c;
}

void trace_entries(char const *title, entry_terms const &E, int pt2) {
    if (!at_level(20))
        return;
    FILE *fp = debug_file_ptr;
    obri_fprintf(fp, "%s", title);
    obri_fprintf(fp, "\tpt2_index: %d\n", pt2);
    for (int i = 0; i < E.n; ++i) {
        obri_fprintf(fp, "\t%d: (", E.e[i].index);
        E.e[i].pos.debug(fp);
        obri_fprintf(fp, ")\n");
    }
}

}  // namespace

TERMINATOR *tangent_circle_terminator(SSI &ssi, position const &X, unit_vector const &k) {
    // Both surface points must be moved to X before evaluate(), which reads the intersector's
    // current state into v.
    tor_tor_place(ssi.svec0(), X);
    tor_tor_place(ssi.svec1(), X);
    SSI_FVAL &v = ssi.ssi_fval();
    ssi.evaluate(v);
    if (ssi.out_of_bounds(v, null))
        return nullptr;
    surface const &B = ssi.base().sf();
    par_pos const uv = B.param(X);
    unit_vector const N = B.point_normal(X, uv);
    par_dir d0 = B.param_dir(k, uv);
    // Directions are taken on the base surface, and the crossing has to be turned when the
    // intersector runs reversed. The circle needs no such step because both of its senses are
    // passed below.
    if (ssi.reversed())
        d0 = -d0;
    // N * k is the tangent square to the crossing, which is the direction of the circle.
    par_dir const d1 = B.param_dir(normalise(N * k), uv);
    par_vec const m0 = ssi.map_surf_to_norm(par_vec(d0)), m1 = ssi.map_surf_to_norm(par_vec(d1));
    // Slot 0 is the crossing and slots 1 and 2 are the two senses of the circle. The ticking below
    // depends on this order.
    par_dir dirs[3] = {par_dir(m0.u, m0.v), par_dir(m1.u, m1.v), par_dir(-m1.u, -m1.v)};
    TERMINATOR *t = ssi.add_terminator(v, null, NULL_REF, 3, dirs);
    if (!t)
        return nullptr;
    // Marks the circle's branch ends as taken, since the circle is supplied as a known curve and
    // must not be traced again. Ends 0 and 3 stay open for the crossing.
    for (int end : {1, 2, 4, 5})
        if (end < t->n_branch())
            t->tick_branch(end, HELP_POINT::_dummy);
    return t;
}

void tor_tor_spine_touch(position const &p, torus const &t1, torus const &t2, dc_region *region, SSI *ssi) {
    torus const *tori[2] = {&t1, &t2};
    double const a = fabs(t1.minor_radius), b = fabs(t2.minor_radius);
    double vk[2] = {0.0, 0.0};
    if (region) {
        for (int k = 0; k < 2; ++k) {
            if (!region->setup->used(k))
                continue;
            torus const &T = *tori[k];
            unit_vector d = normalise(p - T.centre);
            // On a lemon the kept part of the tube lies on the other side of the spine point, so v
            // is taken from the point towards the far side.
            if (T.lemon())
                d = -d;
            vk[k] = T.param(p + fabs(T.minor_radius) * d).v;
            make_seam(region, k, vk[k]);
            // Read back from the box so that the seam points lie exactly on its edge.
            vk[k] = region->sf[k].box.v_range().finite() ? region->sf[k].box.v_range().start_pt() : vk[k];
        }
    }
    unit_vector const &a1 = t1.normal;
    unit_vector const u1 = normalise(p - t1.centre), u2 = normalise(p - t2.centre);
    // Along the circle the tubes agree; the tori differ in their curvature across it, (m.u)/(R + a
    // m.u) for a tube direction m. The curvatures are equal where R2 (m.u1) = R1 (m.u2), and s and
    // q solve this for m = s u1 - q a1. Coplanar spines touching from outside with R1 = 3, R2 = 2
    // give s = 0, q = -5, so the points are p plus and minus a along the axis.
    double s = t1.major_radius * ((u2 * u1) % (a1 * u1));
    double q = t1.major_radius * (u1 % u2) - t2.major_radius;
    double const L = sqrt(s * s + q * q);
    if (L > 0.0) {
        s /= L;
        q /= L;
    } else {
        // Both vanish when the condition holds all round the circle, so no direction is singled
        // out; the axis is used to avoid a division by zero.
        s = 0.0;
        q = 1.0;
    }
    vector const h = a * (s * u1 - q * a1);
    position const S[2] = {p + h, p - h};
    unit_vector g = normalise(u1 * a1);
    if (t1.hollow() != t2.hollow())
        g = -g;
    entry_terms E;
    surf_surf_term *terms[2] = {nullptr, nullptr};
    TERMINATOR *terminators[2] = {nullptr, nullptr};
    if (region) {
        terms[0] = new surf_surf_term(S[0]);
        // The singular points go in first, so they get indices 0 and 1. The angle step starts at
        // entry 2 and the search for pt2 looks for index 1.
        E.add(S[0], 0.0, terms[0], nullptr);
        terms[1] = new surf_surf_term(S[1]);
        E.add(S[1], pi, terms[1], nullptr);
    }
    bool const apples = t1.apple() || t2.apple();
    for (int i = 0; i < 2; ++i) {
        // For an apple a singular point may fall on the part of the tube that the torus does not
        // keep. It still splits the circle, but gets no seam points or terminator.
        if (apples && !(t1.test_point(S[i]) && t2.test_point(S[i])))
            continue;
        if (region)
            seam_points(region, tori, S[i], terms[i], g, vk);
        else
            terminators[i] = circle_terminator(*ssi, S[i], g);
    }
    // Added even where a terminator is null, so that the positions in E are the same on both
    // paths.
    if (!region) {
        E.add(S[0], 0.0, nullptr, terminators[0]);
        E.add(S[1], pi, nullptr, terminators[1]);
    }
    // With parallel axes and one spine inside the other, the tori may also touch at a single point
    // opposite p. For R1 = 3, R2 = 4 and tubes of 1 the centres are 1 apart, and 4 from t1's
    // centre along e the outside of t1 meets the inner equator of t2.
    if (ssi && (a1 * t2.normal).len() < resnor && (t2.centre - t1.centre).len() < t1.major_radius + t2.major_radius - resabs) {
        unit_vector const e = normalise(t2.centre - t1.centre);
        if (fabs(2 * (t1.major_radius + a) - 2 * t2.major_radius) < resabs)
            tor_tor_add_point(*ssi, tor_tor_terminator, t2.centre + (t2.major_radius - b) * e, nullptr, nullptr, 0);
        else if (fabs(2 * (t2.major_radius + b) - 2 * t1.major_radius) < resabs)
            tor_tor_add_point(*ssi, tor_tor_terminator, t1.centre - (t1.major_radius - a) * e, nullptr, nullptr, 0);
    }
    for (int k = 0; k < 2; ++k) {
        torus const &T = *tori[k];
        if (!T.apple())
            continue;
        double const d = T.apex_dist();
        for (double sg : {1.0, -1.0}) {
            position const X = T.centre + (sg * d) * T.normal;
            // An apex that coincides with a singular point would give an arc of no length.
            if ((X - S[0]).len() <= resabs || (X - S[1]).len() <= resabs)
                continue;
            if (region) {
                surf_surf_term *t = new surf_surf_term(X);
                E.add(X, 0.0, t, nullptr);
            } else if (TERMINATOR *t = tor_tor_apex_terminator(*ssi, X, T, *tori[1 - k])) {
                E.add(X, 0.0, nullptr, t);
            }
        }
    }
    unit_vector const x = normalise(h), y = normalise(normalise(a1 * u1) * h);
    for (int i = 2; i < E.n; ++i) {
        vector const r = E.e[i].pos - p;
        double an = atan2(r % y, r % x);
        // atan2 gives -pi to pi; the sort needs 0 to two pi, so -1.57 becomes 4.71.
        if (an < 0.0)
            an += two_pi;
        E.e[i].angle = an;
    }
    trace_entries("\tBefore the sort:\n", E, 1);
    if (at_level(20)) {
        obri_fprintf(debug_file_ptr, "\n\ttest_normal: (");
        y.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, ")\n");
    }
    // S1 stays first; S2 (at pi) takes its place among the others by angle.
    for (int i = 2; i < E.n; ++i) {
        split_entry const k = E.e[i];
        int j = i - 1;
        // Stopping at j = 1 keeps S[0] in front. Angles 0, pi, 1, 4 come out as 0, 1, pi, 4, and
        // pt2 is then 2.
        while (j >= 1 && E.e[j].angle > k.angle) {
            E.e[j + 1] = E.e[j];
            --j;
        }
        E.e[j + 1] = k;
    }
    int pt2 = 1;
    for (int i = 1; i < E.n; ++i)
        if (E.e[i].index == 1)
            pt2 = i;
    trace_entries("\tAfter the sort:\n", E, pt2);
    if (at_level(20))
        obri_fprintf(debug_file_ptr, "\n");
    int const n = E.n;
    split_entry sentinel = E.e[0];
    // Closes the circle: the last arc ends at S[0] again, but at two pi. With angle 0 the midpoint
    // of an arc from pi would fall on the opposite side.
    sentinel.angle = two_pi;
    ellipse const C(p, normalise(a1 * u1), a * u1, 1.0, 0.0);
    bool const one_hollow = t1.hollow() != t2.hollow();
    surf_surf_list_owner out{nullptr};
    if (region) {
        out.list = region->setup->results;
        region->setup->results = nullptr;
    }
    for (int i = 0; i < n; ++i) {
        split_entry const &A = E.e[i];
        split_entry const &B = i + 1 < n ? E.e[i + 1] : sentinel;
        if (apples) {
            // The circle changes between the inner and outer part of an apple only at the apexes,
            // which are split points, so the midpoint decides for the whole arc. With R = 3 and a
            // = 5 the apexes are 4 from the centre: a midpoint at distance 2 is dropped, one at 8
            // is kept.
            double const m = 0.5 * (A.angle + B.angle);
            position const mid = p + a * (cos(m) * x + sin(m) * y);
            bool inner = false;
            for (torus const *T : tori)
                if (T->apple() && (mid - T->centre).len() < T->apex_dist())
                    inner = true;
            if (inner)
                continue;
        }
        if (region) {
            surf_surf_int *r = new surf_surf_int(new ellipse(C), out.list, A.term, B.term);
            out.list = r;
            int32_t c0 = in_out(!t2.hollow()), c1 = in_out(t1.hollow());
            // Which torus lies inside the other changes at the singular points, so the arcs from
            // S[1] back to S[0] take the opposite containments.
            if (i >= pt2) {
                c0 = swap_in_out(c0);
                c1 = swap_in_out(c1);
            }
            set_both_containments(r, 0, c0);
            set_both_containments(r, 1, c1);
            r->int_kind = c0 == c1 ? int_antitangent : int_tangent;
            r->aux_surface = new plane(p, C.normal);
            r->aux_left_sides[0] = in_out(t1.hollow());
            r->aux_left_sides[1] = in_out(t2.hollow());
        } else {
            ssi->add_curve(arc(C, A.pos, B.pos), nullptr, nullptr, one_hollow ? -1 : 1, A.terminator, B.terminator);
        }
    }
    if (region) {
        surf_surf_int *rev = nullptr;
        // The records were put at the head of the list one by one; reversing it restores the order
        // round the circle. Records already in the results are reversed with them.
        while (surf_surf_int *r = out.list) {
            out.list = r->next;
            r->next = rev;
            rev = r;
        }
        if (at_level(20))
            for (surf_surf_int const *r = rev; r; r = r->next) {
                r->debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
            }
        region->setup->results = rev;
    } else if (ssi->do_boundaries()) {
        tor_tor_mark_boundaries(*ssi, p, h.len());
    }
}

int perp_circle_tangency(torus const &t1, torus const &t2, dc_region *&region, SSI *ssi) {
    if (at_level(20))
        obri_fprintf(debug_file_ptr, "\tLooking for perpendicular circle tangencies ...\n");
    if (fabs(t1.normal % t2.normal) >= resnor)
        return 0;
    // A is the torus whose spine carries the other's centre, and B the other. The order t1, t2 is
    // tried first.
    bool swap = false;
    if (!tor_tor_centred_on_spine(t1, t2)) {
        if (!tor_tor_centred_on_spine(t2, t1))
            return 0;
        swap = true;
    }
    torus const &A = swap ? t2 : t1, &B = swap ? t1 : t2;
    if (at_level(20))
        obri_fprintf(debug_file_ptr, "perp_circle_tangency: %s torus oriented around the spine of the %s.\n",
                     swap ? "second" : "first", swap ? "first" : "second");
    double const RA = A.major_radius, RB = B.major_radius, rA = fabs(A.minor_radius), rB = fabs(B.minor_radius);
    // The circle has A's tube radius and must be B's inner equator (RB - rB) or its outer one (RB
    // + rB).
    if (!(fabs(RB - rB - rA) <= resabs || fabs(RB + rB - rA) <= resabs))
        return 0;
    // The slots of A and B in the caller's order; records and containments are written through
    // them.
    int const kA = swap ? 1 : 0, kB = 1 - kA;
    // The seam must lie on A, so when A is the second torus, slot 0 is emptied and slot 1 is
    // filled from A. This comes after the tests above, so a return of 0 leaves the region as it
    // was.
    if (region && swap) {
        dc_setup *set = region->setup;
        set->sf[0].uv_sense = 1;
        set->sf[0].u_period = set->sf[0].v_period = 0.0;
        set->sf[1].uv_sense = A.left_handed_uv() ? 0 : 2;
        set->sf[1].u_period = A.param_period_u();
        set->sf[1].v_period = A.param_period_v();
        region->sf[0].box = par_box(interval(0.0), interval(0.0));
        region->sf[0].closed_u = region->sf[0].closed_v = region->sf[0].periodic_u = region->sf[0].periodic_v = 0;
        for (int &s : region->sf[0].side)
            s = dc_bdy_unknown;
        dc_region::per_surface &r = region->sf[1];
        r.box = A.param_range();
        r.closed_u = A.closed_u();
        r.closed_v = A.closed_v();
        r.periodic_u = A.periodic_u();
        r.periodic_v = A.periodic_v();
        interval const u = r.box.u_range(), v = r.box.v_range();
        // The bound is tested first because an unbounded range has no end point to ask about.
        r.side[0] = u.bounded_below() && A.singular_u(u.start_pt()) ? dc_bdy_sing : dc_bdy_unknown;
        r.side[1] = u.bounded_above() && A.singular_u(u.end_pt()) ? dc_bdy_sing : dc_bdy_unknown;
        r.side[2] = v.bounded_below() && A.singular_v(v.start_pt()) ? dc_bdy_sing : dc_bdy_unknown;
        r.side[3] = v.bounded_above() && A.singular_v(v.end_pt()) ? dc_bdy_sing : dc_bdy_unknown;
    }
    bool const apexes = A.degenerate();
    position ap[2];
    surf_surf_term *aterm[2] = {nullptr, nullptr};
    TERMINATOR *aterminator[2] = {nullptr, nullptr};
    if (apexes) {
        double const d = A.apex_dist();
        ap[0] = A.centre + d * A.normal;
        ap[1] = A.centre - d * A.normal;
        for (int i = 0; i < 2; ++i) {
            if (region)
                aterm[i] = new surf_surf_term(ap[i]);
            else
                aterminator[i] = tor_tor_apex_terminator(*ssi, ap[i], A, B);
        }
    }
    // Holds the terms until the function returns, since several records and points share them; the
    // pointers are null when there are no apexes or on the marching path.
    term_hold ha(aterm[0]), hb(aterm[1]);
    unit_vector w = normalise(B.centre - A.centre);
    if (A.lemon())
        w = -w;
    double const vA = A.param(B.centre + rA * w).v;
    double v0 = vA;
    if (region) {
        // Set here as well because make_seam returns early when the v range is not finite.
        region->sf[kA].side[2] = region->sf[kA].side[3] = dc_bdy_sing;
        make_seam(region, kA, vA);
        if (region->sf[kA].box.v_range().finite())
            v0 = region->sf[kA].box.v_range().start_pt();
    }
    double k = -1.0 / rB;
    if (A.lemon() || B.lemon())
        k = -k;
    // Solves mu / (RA + rA mu) = k, where A's curvature across the circle equals k, for the cosine
    // mu of the tube angle. With RA = 2, rA = 1, RB = 4, rB = 3: k = -1/3, den = -4/3, mu = -0.5
    // and phi is 2.09.
    double const den = k * rA - 1.0;
    double mu = den != 0.0 ? (-k * RA) / den : 1.0;
    // Rounding can take mu just past 1.
    if (mu > 1.0)
        mu = 1.0;
    else if (mu < -1.0)
        mu = -1.0;
    double phi = acos(mu);
    if ((A.left_handed_uv() != 0) == (A.hollow() != 0))
        phi = -phi;
    // u runs round the tube and v round the axis, so both points lie on the circle at vA, at equal
    // angles either side of u = 0.
    position const X[2] = {A.eval_position(par_pos(phi, vA)), A.eval_position(par_pos(-phi, vA))};
    unit_vector e = normalise(A.normal * w);
    if ((A.hollow() != 0) != (B.lemon() != 0))
        e = -e;
    if (swap != (B.hollow() != 0))
        e = -e;
    surf_surf_term *xterm[2] = {nullptr, nullptr};
    TERMINATOR *xterminator[2] = {nullptr, nullptr};
    if (region) {
        xterm[0] = new surf_surf_term(X[0]);
        xterm[1] = new surf_surf_term(X[1]);
    }
    term_hold hx0(xterm[0]), hx1(xterm[1]);
    torus const *tori[2] = {&t1, &t2};
    for (int i = 0; i < 2; ++i) {
        if (region) {
            double vk[2] = {v0, v0};
            seam_points(region, tori, X[i], xterm[i], e, vk, true, kA);
        } else {
            xterminator[i] = circle_terminator(*ssi, X[i], e);
        }
    }
    // The far side of A, 2 RA + rA from B's centre, may just reach B's outer equator. RA = 2, rA =
    // 1, RB = 3, rB = 2 gives 5 on both sides, and a terminator is placed there.
    if (ssi && fabs(2 * RA + rA - RB - rB) < resabs)
        tor_tor_add_point(*ssi, tor_tor_terminator, A.centre + (RA + rA) * normalise(A.centre - B.centre), nullptr,
                          nullptr, 0);
    ellipse const C(B.centre, normalise(A.normal * w), rA * w, 1.0, 0.0);
    bool const one_hollow = A.hollow() != B.hollow();
    if (region) {
        surf_surf_list_owner out{region->setup->results};
        region->setup->results = nullptr;
        int32_t cA = B.lemon() == B.hollow() ? surf_outside : surf_inside;
        int32_t cB = A.hollow() == A.lemon() ? surf_outside : surf_inside;
        struct piece {
            surf_surf_term *from, *to;
        } pieces[3] = {{xterm[0], xterm[1]}, {xterm[1], xterm[0]}, {nullptr, nullptr}};
        int np = 2;
        if (apexes) {
            // With apexes the arc from X[1] to X[0] is broken in two, and the stretch between the
            // apexes, which is not on A, gets no record.
            pieces[1] = {aterm[0], xterm[0]};
            pieces[2] = {xterm[1], aterm[1]};
            np = 3;
        }
        for (int i = 0; i < np; ++i) {
            surf_surf_int *r = new surf_surf_int(new ellipse(C), out.list, pieces[i].from, pieces[i].to);
            out.list = r;
            // Piece 0, from X[0] to X[1], has the containments worked out above; the other pieces
            // lie past a singular point and take the opposite ones.
            int32_t const a0 = i == 0 ? cA : swap_in_out(cA), b0 = i == 0 ? cB : swap_in_out(cB);
            set_both_containments(r, kA, a0);
            set_both_containments(r, kB, b0);
            r->int_kind = a0 == b0 ? int_antitangent : int_tangent;
            r->aux_surface = new plane(B.centre, C.normal);
            r->aux_left_sides[kA] = in_out(A.hollow());
            r->aux_left_sides[kB] = in_out(B.hollow());
        }
        region->setup->results = out.release();
        return 1;
    }
    int const tangency = one_hollow ? 1 : -1;
    ssi->add_curve(arc(C, X[0], X[1]), nullptr, nullptr, tangency, xterminator[0], xterminator[1]);
    if (!apexes) {
        ssi->add_curve(arc(C, X[1], X[0]), nullptr, nullptr, tangency, xterminator[1], xterminator[0]);
    } else {
        ssi->add_curve(arc(C, ap[0], X[0]), nullptr, nullptr, tangency, aterminator[0], xterminator[0]);
        ssi->add_curve(arc(C, X[1], ap[1]), nullptr, nullptr, tangency, xterminator[1], aterminator[1]);
    }
    if (ssi->do_boundaries())
        tor_tor_mark_boundaries(*ssi, B.centre, rA);
    return 1;
}

void tor_tor_mark_boundaries(SSI &ssi, position const &centre, double radius) {
    for (int which = 0; which < 2; ++which) {
        BOUNDED_SURFACE *bs = which == 0 ? ssi.base_bsf() : ssi.other_bsf();
        BOUNDED_SURFACE *os = which == 0 ? ssi.other_bsf() : ssi.base_bsf();
        // Either bounded surface may be missing, and the casts below need both to be tori.
        if (!bs || !os || bs->sf()->type() != 4 || os->sf()->type() != 4)
            continue;
        torus const &T = *static_cast<torus const *>(bs->sf());
        torus const &O = *static_cast<torus const *>(os->sf());
        double const dc = (T.centre - centre).len();
        mark_tangent_circle_boundaries(
            ssi, which, bs, O, centre, radius,
            [&](int idx) { return idx == 2 || idx == 3 || (idx == 0 && dc < resabs) || (idx == 1 && dc > resabs); },
            [&](GEOMETRIC_BOUNDARY *gb, int idx) {
                par_pos uv;
                if (idx == 1 || idx == 3)
                    uv = par_pos(pi, gb->uv0().v);
                else
                    uv = par_pos(gb->uv0().u,
                                 T.param(O.centre + (O.major_radius + O.minor_radius) * normalise(centre - O.centre)).v);
                return T.eval_position(uv);
            });
    }
}
