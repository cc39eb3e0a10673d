// An apex of one torus lying on the other: the tangent cones (or planes) of both tori there are
// intersected and what they share becomes terminators and isolated points for the marching
// intersector, or points with branch directions and point records for the subdivision solver.

#include <math.h>

#include <memory>

#include "intersct/kernint/divcon/divcon.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/torus_pair.h"
#include "intersct/kernint/intsfsf/torus_surf_int.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/help_point.h"
#include "kernel/numeric/two_param/terminator.h"

namespace {

double cross2(par_dir const &a, par_dir const &b) { return a.u * b.v - a.v * b.u; }

// The direction of a record's line at p.
unit_vector line_direction(surf_surf_int const *r, position const &p) { return r->int_curve->point_direction(p); }

void apex_marching(SSI &ssi, torus const &t1, torus const &t2, position const &p, bool c1, bool c2,
                   surf_surf_int *list) {
    // Counts point records as well as lines; settle_apex_terminator treats a count of 1 as a
    // special case.
    int n = 0;
    for (surf_surf_int const *r = list; r; r = r->next)
        ++n;
    for (surf_surf_int const *r = list; r; r = r->next) {
        if (!r->int_curve) {
            par_pos uv1, uv2;
            if (c1)
                uv1 = t1.param(p);
            if (c2)
                uv2 = t2.param(p);
            // Parameters are passed only for a torus whose tangent surface is a cone. A null
            // pointer lets place_special_point find them from p.
            tor_tor_add_point(ssi, tor_tor_isolated, p, c1 ? &uv1 : nullptr, c2 ? &uv2 : nullptr, 1);
            continue;
        }
        unit_vector const T = line_direction(r, p);
        par_pos uv1, uv2;
        if (c1)
            tor_tor_apex_uv(uv1, p, T, t1);
        if (c2)
            tor_tor_apex_uv(uv2, p, T, t2);
        HELP_POINT *h = tor_tor_add_point(ssi, tor_tor_terminator, p, c1 ? &uv1 : nullptr, c2 ? &uv2 : nullptr, 1);
        if (!h)
            continue;
        // The cast holds because this kind returns either what add_terminator gave or null.
        settle_apex_terminator(ssi, static_cast<TERMINATOR *>(h), n);
    }
}

// At a cone apex the torus has no single normal, so the null vector stands in for it.
unit_vector apex_normal(torus const &t, bool is_cone, position const &p) {
    return is_cone ? null_unitvec : t.point_normal(p);
}

// Uses up the list: each record is held by rec and dies at the end of its turn unless it is moved
// to out. The region receives the branches; the caller receives only point records, at most one of
// them made from a tangent line.
surf_surf_int *apex_subdivision(dc_region *region, torus const &t1, torus const &t2, position const &p, bool c1,
                                bool c2, surf_surf_list_owner &list) {
    bool const f1 = region->setup->used(0), f2 = region->setup->used(1);
    par_pos uv1(0, 0), uv2(0, 0);
    if (f1 && !c1)
        uv1 = t1.param(p);
    if (f2 && !c2)
        uv2 = t2.param(p);
    // At a cone apex the parameters depend on the direction of the line, so when that torus is in
    // use every contributing line needs its own dc_point. Otherwise one point carries the branches
    // of all the lines: three lines through a plane contact give one point, through a used cone
    // three.
    bool const each = (f1 && c1) || (f2 && c2);
    surf_surf_list_owner out{nullptr};
    dc_point *pt = nullptr;
    while (surf_surf_int *r = list.list) {
        std::unique_ptr<surf_surf_int> rec(r);
        list.list = r->next;
        r->next = nullptr;
        if (r->int_curve) {
            unit_vector T = line_direction(r, p);
            surf_surf_term *term = r->start_term;
            // A line with no start term is turned round, so that for one ending here T points from
            // the apex back along the part that exists, and the apex parameters are taken on that
            // side. The entering branch below negates T again, which restores the direction of
            // travel.
            if (!term) {
                term = r->end_term;
                T = -T;
            }
            par_dir d1, d2;
            if (f1) {
                if (c1)
                    tor_tor_apex_uv(uv1, p, T, t1);
                d1 = t1.param_dir(T, uv1);
            }
            if (f2) {
                if (c2)
                    tor_tor_apex_uv(uv2, p, T, t2);
                d2 = t2.param_dir(T, uv2);
            }
            unit_vector const n1 = apex_normal(t1, c1, p), n2 = apex_normal(t2, c2, p);
            // A tangent line runs on through the apex and gets both branches. Of the others, one
            // that starts here gets only the leaving branch and one that ends here only the
            // entering branch.
            bool const tangent = r->int_kind != int_normal;
            bool const fw = tangent || r->start_term, bw = tangent || r->end_term;
            // A line that neither starts nor ends here (nor touches) gives the apex nothing.
            if ((fw || bw) && (each || !pt)) {
                pt = new dc_point(p, uv1, uv2, dc_term);
                pt->term = term;
                if (term)
                    term->add();
                pt->normal[0] = n1;
                pt->normal[1] = n2;
            }
            if (fw) {
                dc_neighbour *b = new dc_neighbour(T, d1, d2);
                b->sense = dc_leaving;
                pt->add(b);
                region->add_branch(b);
            }
            if (bw) {
                dc_neighbour *b = new dc_neighbour(-T, -d1, -d2);
                b->sense = dc_entering;
                pt->add(b);
                region->add_branch(b);
            }
            // One point record is enough for the apex, so a record already in out stops any later
            // line from adding another.
            if (!tangent || out.list || !pt)
                continue;
            // The first tangent line stands for the apex.
            if (!pt->term) {
                pt->term = new surf_surf_term(p);
                pt->term->add();
            }
            // Turns the line record into a point record: the curve and auxiliary surface go, and
            // both ends take the term of pt, the pointer merge_apex_records looks for.
            delete r->int_curve;
            r->int_curve = nullptr;
            for (surf_surf_term **t : {&r->start_term, &r->end_term}) {
                // Dropping the old reference first is harmless even if it is the term of pt,
                // because pt holds a count of its own.
                if (*t)
                    (*t)->remove();
                *t = pt->term;
                pt->term->add();
            }
            r->start_param = 0.0;
            r->end_param = 1.0;
            r->int_kind = int_normal;
            delete r->aux_surface;
            r->aux_surface = nullptr;
            r->next = out.list;
            out.list = rec.release();
            continue;
        }
        par_pos u1 = uv1, u2 = uv2;
        if (c1)
            tor_tor_apex_uv(u1, p, vector(0, 0, 0), t1);
        if (c2)
            tor_tor_apex_uv(u2, p, vector(0, 0, 0), t2);
        unit_vector const n1 = apex_normal(t1, c1, p), n2 = apex_normal(t2, c2, p);
        dc_point *q = new dc_point(p, u1, u2, dc_isol);
        q->term = r->start_term ? r->start_term : new surf_surf_term(p);
        q->term->add();
        q->normal[0] = n1;
        q->normal[1] = n2;
        // An isolated point has no direction, but points reach the region through their branches,
        // so it gets one with null directions.
        dc_neighbour *b = new dc_neighbour(NULL_REF, NULL_REF, NULL_REF);
        q->add(b);
        region->add_branch(b);
        r->next = out.list;
        out.list = rec.release();
    }
    return out.release();
}

}  // namespace

// Decides which branches at an apex the march may follow. A lone record, or tangents that are all
// zero in parameter space, makes the terminator a black hole and nothing is pruned. Without a
// degenerate boundary on the base surface the branches stay as they are.
void settle_apex_terminator(SSI &ssi, TERMINATOR *term, int records) {
    bool all_zero = true;
    for (int j = 0; j < term->n_branch(); ++j) {
        par_dir const t = term->tangent(j);
        if (t.u != 0.0 || t.v != 0.0)
            all_zero = false;
    }
    if (records == 1 || all_zero) {
        term->set_black_hole();
        return;
    }
    DEGENERATE_BOUNDARY *d = ssi.base().degenerate_boundary();
    if (!d)
        return;
    par_dir const ra = d->r_axis();
    par_dir sa = d->s_axis();
    // After this sa points into the surface from the degenerate edge, so a negative product with a
    // tangent means the branch leaves the surface.
    if (!d->sf_on_left())
        sa = -sa;
    for (int j = 0; j < term->n_branch(); ++j) {
        par_dir const t = term->tangent(j);
        // With ra = (1, 0) and sa = (0, 1), the tangent (1, 0) runs along the edge and (0.6, -0.8)
        // leaves the surface, so both are pruned; (0.6, 0.8) stays. Branches already visited are
        // not touched.
        bool const along = fabs(cross2(ra, t)) < resnor;
        bool const leaving = sa.u * t.u + sa.v * t.v < 0.0;
        if ((along || leaving) && !term->visited(j))
            term->prune_branch(j);
    }
}

// At an apex every v gives the same point, so only u can be read from p. For v the function steps
// off p by 1000 resabs, in the part of dir square to the axis, and takes the v found there.
par_pos &tor_tor_apex_uv(par_pos &uv, position const &p, vector const &dir, torus const &t) {
    double const ua = t.param(p).u;
    vector x = dir - (dir % t.normal) * t.normal;
    x = normalise(x) * (1000.0 * resabs);
    bool const ahead = (dir % (p - t.centre)) > 0.0;
    // The step must land on the side where the sheet along dir lies. On a lemon torus it is
    // reversed when dir points away from the centre, on any other torus when dir does not.
    if ((t.lemon() != 0) == ahead)
        x = -x;
    double const vx = t.param(p + x).v;
    uv = par_pos(ua, vx);
    return uv;
}

TERMINATOR *tor_tor_apex_terminator(SSI &ssi, position const &p, torus const &t, torus const &other) {
    vector d = other.centre - t.centre;
    unit_vector const u = d.len() > 0.0 ? normalise(d) : normalise(torus_start_dir(t.normal));
    // The circle of the tube in the plane through the axis of t and the centre of other. It passes
    // through the apex, so its tangent there gives the direction for the parameters. With
    // coinciding centres any direction square to the axis will do, and torus_start_dir supplies
    // one.
    ellipse const M(t.centre + t.major_radius * u, normalise(t.normal * u), t.minor_radius * u, 1.0, 0.0);
    unit_vector dir = M.point_direction(p);
    if (t.lemon() && fabs(dir % normalise(p - t.centre)) > 0.0)
        dir = -dir;
    par_pos uv;
    tor_tor_apex_uv(uv, p, dir, t);
    surface const &first = ssi.sf0();
    // Decides which surface slot gets uv. The torus may be the SSI's own object or an equal copy,
    // so identity is tried before comparison.
    bool const is_first = &first == &t || (!is_null_ref(first) && first == t);
    HELP_POINT *h = tor_tor_add_point(ssi, tor_tor_terminator, p, is_first ? &uv : nullptr, is_first ? nullptr : &uv, 1);
    if (!h)
        return nullptr;
    TERMINATOR *term = static_cast<TERMINATOR *>(h);
    // The loop reads n_branch() afresh on each pass, so this limit, fixed beforehand, bounds it if
    // ticking adds branches: 4 branches give 2 passes, and never more than 8 however far the count
    // grows.
    int const limit = term->n_branch() + 4;
    for (int pass = 0; pass < term->n_branch() / 2 && pass < limit; ++pass) {
        term->tick_black_hole_branch(1, HELP_POINT::_dummy);
        term->tick_black_hole_branch(0, HELP_POINT::_dummy);
    }
    return term;
}

// Near p each torus is replaced by its tangent cone or plane, and the two are intersected without
// a box to find the directions in which curves may leave. With an ssi the findings go into it and
// the return is null; without one, region must be given and the point records are returned.
surf_surf_int *tor_tor_apex_int(dc_region *region, torus const &t1, torus const &t2, position const &p, SSI *ssi) {
    std::unique_ptr<surface> k1(tor_tor_apex_cone(t1, p)), k2(tor_tor_apex_cone(t2, p));
    bool const c1 = k1->type() == 2, c2 = k2->type() == 2;
    surf_surf_list_owner list{int_surf_surf(*k1, nullptr, NULL_REF, *k2, nullptr, NULL_REF, NULL_REF)};
    k1.reset();
    k2.reset();
    if (ssi) {
        apex_marching(*ssi, t1, t2, p, c1, c2, list.list);
        return nullptr;
    }
    return apex_subdivision(region, t1, t2, p, c1, c2, list);
}
