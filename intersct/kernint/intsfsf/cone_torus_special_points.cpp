// The special points of a cone-torus pair that lead the solvers to every curve: where a common
// normal of the spine and the cone meets the torus, where the meridian circles through such
// points and the cone axis cross the other surface, points of the apex silhouette for an
// elliptical cone, and the apexes of both surfaces.

#include <math.h>

#include <memory>

#include "intersct/kernint/divcon/divcon.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/cone_pair_owners.h"
#include "intersct/kernint/intsfsf/cone_torus.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/torus_pair.h"
#include "intersct/kernint/intsfsf/torus_surf_int.h"
#include "intersct/kernint/makesil/make_sil.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/poly_zero.h"
#include "kernel/numeric/rat_poly_vec.h"
#include "kernel/numeric/two_param/help_point.h"
#include "kernel/numeric/two_param/terminator.h"

namespace {

// The trace text and points of these functions are written only when the module's debug level
// reaches the given value, 30 throughout, so say and say_pos can be called freely in the loops
// below.
bool at_level(unsigned level) { return intsfsf_module().level >= level; }

void say(char const *text) {
    if (at_level(30))
        obri_fprintf(debug_file_ptr, "%s", text);
}

void say_pos(position const &p) {
    if (at_level(30))
        p.debug(debug_file_ptr);
}

// Completeness 5 is the marcher's signal to give up seeding, so callers test this after each step
// that may set it and return at once. A null marcher, the subdivision case, counts as not stopped.
bool stopped(SSI *ssi) { return ssi && ssi->completeness() == 5; }

// The radius changes by sine/cosine per unit of height, so it reaches zero at height -rho * c / s
// from the base. With rho 2, s 0.6 and c 0.8 the apex is 2.667 below the centre. A cylinder has s
// = 0 and would divide by zero, so callers test cylinder() first.
position cone_apex(cone const &co) {
    double const rho = co.base.major_axis.len();
    return co.base.centre - (rho * co.cosine_angle / co.sine_angle) * co.base.normal;
}

// The spine points already treated (marching only).
struct spine_list {
    // The array, count and capacity are handed out by reference to the circle cutter. The
    // destructor frees whatever pts points to by then, so a larger array put in its place must
    // also come from new[].
    position *pts = new position[12];
    int count = 0;
    int capacity = 12;
    spine_list() = default;
    spine_list(spine_list const &) = delete;
    spine_list &operator=(spine_list const &) = delete;
    ~spine_list() { delete[] pts; }
};

struct positions_owner {
    position *p = nullptr;
    positions_owner() = default;
    positions_owner(positions_owner const &) = delete;
    positions_owner &operator=(positions_owner const &) = delete;
    ~positions_owner() { delete[] p; }
};

// Gives the subdivision root a point and the branches that belong to it. When make_point returns
// null there is nothing to add and the call has no effect.
void region_point(dc_region *root, position const &P, dc_point_type type, char const *lead) {
    dc_point *pt = root->make_point(P, NULL_REF, NULL_REF, type);
    if (!pt)
        return;
    if (at_level(30)) {
        obri_fprintf(debug_file_ptr, "%s", lead);
        debug_pointer(pt, debug_file_ptr);
    }
    root->add_branches_of(pt);
}

// Between vectors, * is the cross product and % the dot product. With the torus normal along z and
// S on the x side of the centre this gives y, the direction of the spine circle at S.
unit_vector spine_tangent(torus const &to, position const &S) { return normalise(to.normal * (S - to.centre)); }

// A unit direction square to d: y × d, or x × d when that is short.
unit_vector square_to(unit_vector const &d) {
    // The length of y × d is below 0.5 only when d is within 30 degrees of the y axis. Then x × d
    // is at least 0.866 long, so the normalisation does not work on a tiny vector.
    vector v = unit_vector(0, 1, 0) * d;
    if (v.len() < 0.5)
        v = unit_vector(1, 0, 0) * d;
    return normalise(v);
}

// Returns false when the marcher reached completeness 5.
bool circular_points(cone const &co, torus const &to, int reversed, dc_region *root, SSI *ssi) {
    // Finds each spine point S where a normal of the cone is square to the spine, and follows that
    // normal to the torus at S ± r * g. The subdivision root takes these points as they are; the
    // marcher is instead given the crossings of the cone with the meridian circles through them.
    // The crossings of the cone axis with the torus follow, and for the marcher two fallback
    // circles. The spine list exists only for marching.
    position const &O = to.centre, &B = co.base.centre;
    unit_vector const &n = to.normal, &a = co.base.normal;
    double const R = to.major_radius, r = to.minor_radius;
    double const rho = co.base.major_axis.len(), s = co.sine_angle, c = co.cosine_angle;
    bool const cyl = co.cylinder() != 0;
    dc_point_type const split = reversed ? dc_split1 : dc_split2;
    std::unique_ptr<spine_list> used(ssi ? new spine_list : nullptr);

    // V and W are square radii of the spine circle. Over the denominator 1 + t², the numerator is
    // -2V at t = -1 and 2V at t = 1, so one arc runs from -V to V through a quarter point on the W
    // line. Changing its sign gives the other half of the circle.
    vector const V = R * normalise(torus_start_dir(n));
    vector const W = n * V;
    polynomial const D(1.0, 0.0, 1.0);
    poly_vec const half(polynomial(-W.x(), 2 * V.x(), W.x()), polynomial(-W.y(), 2 * V.y(), W.y()),
                        polynomial(-W.z(), 2 * V.z(), W.z()));
    positions_owner got[2];
    int found[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        double const hk = k == 0 ? 1.0 : -1.0;
        rat_poly_vec const arc(poly_vec(O) * D + half * polynomial(hk), D);
        found[k] = spine_cone_common_normals(arc, -1.0, 1.0, co, got[k].p);
        // The end of each half is the start of the other. A root there would be found twice, so
        // the last point of a half is dropped when it lies at that half's end, O + hk * V.
        if (found[k] > 0 && (got[k].p[found[k] - 1] - (O + hk * V)).len() < resabs)
            --found[k];
    }
    if (at_level(30))
        obri_fprintf(debug_file_ptr, "%d common normals between spine and cone\n", found[0] + found[1]);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < found[k]; ++i) {
            position const S = got[k].p[i];
            say("\t");
            say_pos(S);
            say("\n");
            position const F = B + ((S - B) % a) * a;
            vector tv = S - F;
            // When S is on the cone axis there is no radial direction. One square to both the
            // spine tangent and the axis is taken; if those two are parallel, any direction square
            // to the tangent is also square to the axis.
            if (tv.len() < resabs) {
                unit_vector const st = spine_tangent(to, S);
                tv = st * a;
                if (tv.len() < resnor)
                    tv = square_to(st);
            }
            unit_vector t = normalise(tv);
            for (int pass = 0; pass < 2; ++pass) {
                // The two passes take -t and then +t, the two opposite generators in the plane
                // through the axis and S.
                t = -t;
                unit_vector g;
                position W0;
                if (cyl) {
                    g = t;
                    W0 = F + rho * t;
                } else {
                    g = normalise(s * a - c * t);
                    // The cone's condition was squared, so a root may belong to either generator,
                    // and only the one whose normal g is square to the spine is kept. With s =
                    // 0.6, c = 0.8 and a spine tangent having 0.8 along a and 0.6 along t, g gives
                    // 0.48 - 0.48 = 0, while the opposite generator gives 0.96.
                    if (fabs(g % spine_tangent(to, S)) > resnor)
                        continue;
                    // G is where the generator meets the base circle, and W0 is the foot of S on
                    // the generator's line. That line runs on past the apex, so a foot that the
                    // cone itself does not contain is passed over.
                    position const G = B + rho * t;
                    unit_vector const gd = normalise(c * a + s * t);
                    W0 = G + ((S - G) % gd) * gd;
                    if (!co.test_point(W0))
                        continue;
                }
                say("\t\t");
                say_pos(W0);
                say("\n");
                position const X[2] = {S + r * g, S - r * g};
                for (position const &Xi : X) {
                    dc_point_type type = split;
                    // On a torus that meets its own axis, S ± r * g may fall on a part of the tube
                    // that is not on the surface, or on the axis itself. Neither serves as a split
                    // point; the apexes are treated separately in cone_torus_special_points.
                    if (to.degenerate() && (!to.test_point(Xi) || ((Xi - O) * n).len() < resabs))
                        type = dc_none;
                    // Both surfaces have g as their normal, at Xi and at W0. If the two points
                    // coincide the surfaces touch there, so the point is a terminator and not a
                    // mere split point.
                    if (type != dc_none && (Xi - W0).len() < resabs)
                        type = dc_term;
                    if (root) {
                        region_point(root, Xi, type, " ");
                        if (at_level(30) && type != dc_none)
                            say("\n");
                        continue;
                    }
                    if (type == dc_none)
                        continue;
                    if (type == dc_term)
                        add_special_point(ssi, cone_torus_by_conic, Xi, nullptr, nullptr, 0);
                    else
                        meridian_circle_points(ssi, to, co, S, Xi, used->pts, used->count, used->capacity, 0);
                    if (stopped(ssi))
                        return false;
                }
            }
            say("\n");
        }

    // Where the cone axis pierces the torus.
    straight const axis(B, a, 1.0);
    curve_bounds unbounded(axis, nullptr, nullptr);
    crossings_owner hits(int_cur_sur(axis, to, unbounded));
    if (hits.list)
        say("\tnew splits:\n");
    for (curve_surf_int const *h = hits.list; h; h = h->next) {
        position const &X = h->point;
        // On the torus axis a point belongs to no single meridian circle, so such crossings are
        // skipped.
        if (((X - O) * n).len() <= resabs)
            continue;
        if (root) {
            dc_point *pt = root->make_point(X, NULL_REF, NULL_REF, split);
            if (pt) {
                if (at_level(30)) {
                    obri_fprintf(debug_file_ptr, "\t");
                    debug_pointer(pt, debug_file_ptr);
                    obri_fprintf(debug_file_ptr, " at ");
                    X.debug(debug_file_ptr);
                    obri_fprintf(debug_file_ptr, "\n");
                }
                root->add_branches_of(pt);
            }
            continue;
        }
        if (!cyl && (X - cone_apex(co)).len() < resabs)
            continue;
        // Y is on the same meridian as X, at the middle of the u range. Scaling its direction from
        // the centre to the length R gives the spine point S1, the centre of the circle through X.
        // This needs the middle of the u range to lie in the spine plane.
        double const v = to.param(X).v;
        position const Y = to.eval_position(par_pos(to.param_range_u().mid_pt(), v));
        position const S1 = O + R * normalise(Y - O);
        meridian_circle_points(ssi, to, co, S1, X, used->pts, used->count, used->capacity, 0);
        if (stopped(ssi))
            return false;
    }
    if (ssi) {
        par_box const whole = to.param_range();
        position const W1 = to.eval_position(par_pos(whole.u_range().mid_pt(), whole.v_range().mid_pt()));
        // If no spine point has been recorded by now, one meridian circle is cut anyway, through
        // the middle of the parameter ranges. The circle through W1 the other way round the torus,
        // parallel = 1, is cut in either case.
        if (used->count == 0)
            meridian_circle_points(ssi, to, co, O + R * normalise(W1 - O), W1, used->pts, used->count,
                                   used->capacity, 0);
        if (stopped(ssi))
            return false;
        meridian_circle_points(ssi, to, co, W1, W1, used->pts, used->count, used->capacity, 1);
        if (stopped(ssi))
            return false;
    }
    return true;
}

// Candidates kept once each, most recent first.
void add_candidates(curve_surf_int *&cands, curve_surf_int *more) {
    while (curve_surf_int *x = more) {
        more = x->next;
        // Detaching the crossing first means that dropping a duplicate frees this one alone and
        // not the rest of the incoming list. Two crossings within resabs of each other count as
        // one.
        x->next = nullptr;
        bool dup = false;
        for (curve_surf_int const *y = cands; y && !dup; y = y->next)
            dup = (y->point - x->point).len() < resabs;
        if (dup) {
            delete_curve_surf_list(x);
            continue;
        }
        x->next = cands;
        cands = x;
    }
}

bool elliptical_points(cone const &co, torus const &to, dc_region *root, SSI *ssi) {
    if (ssi)
        ssi->set_safe_area(0);
    double const rho = co.base.major_axis.len(), s = co.sine_angle, c = co.cosine_angle;
    // The scale is the reciprocal of the apex's signed distance from the base centre along the
    // axis: with rho 2, s 0.6 and c 0.8 it is -0.375, for an apex at -2.667. In this form a
    // cylinder gives 0, the view along the axis, with no division by zero.
    surf_surf_list_owner sils{make_surf_sil(to, co.base.normal, -s / (rho * c), co.base.centre)};
    if (ssi && !sils.list) {
        // With no silhouette the marcher is stopped here. The subdivision solver goes on with the
        // two major-axis generators alone.
        ssi->set_completeness(5);
        ssi->set_safe_area(0);
        return false;
    }
    crossings_owner cands;
    while (surf_surf_int *rec = sils.list) {
        sils.list = rec->next;
        rec->next = nullptr;
        // The record is cut from the list and owned by itself, so it is freed both on the early
        // continue and when the curve crossing raises an error.
        std::unique_ptr<surf_surf_int> held(rec);
        if (!rec->int_curve)
            continue;
        curve_bounds bounds(*rec->int_curve, rec->start_term ? &rec->start_term->point : nullptr,
                            rec->end_term ? &rec->end_term->point : nullptr);
        add_candidates(cands.list, int_cur_sur(*rec->int_curve, co, bounds));
    }
    bool const cyl = co.cylinder() != 0;
    position const A = cyl ? position() : cone_apex(co);
    for (int k = 0; k < 2; ++k) {
        vector const M = (k == 0 ? 1.0 : -1.0) * co.base.major_axis;
        straight const gen(co.base.centre + M, normalise(normalise(M) * s + co.base.normal * c), 1.0);
        position const *start = nullptr, *end = nullptr;
        // The generator's direction has radial part s. For s > 0 it leads away from the apex,
        // which then bounds its start; for s < 0 it leads towards the apex, which bounds its end.
        // Either way only the nappe holding the base ellipse is cut. A cylinder's generators stay
        // unbounded.
        if (!cyl)
            (s > 0.0 ? start : end) = &A;
        curve_bounds bounds(gen, start, end);
        add_candidates(cands.list, int_cur_sur(gen, to, bounds));
    }
    while (curve_surf_int *x = cands.list) {
        cands.list = x->next;
        x->next = nullptr;
        // The owner frees this crossing after use. On an early return the crossings not yet used
        // go with cands.
        crossings_owner one(x);
        if (ssi) {
            cone_torus_help_point(to, co, ssi, *x);
            if (stopped(ssi))
                return false;
        } else {
            region_point(root, x->point, dc_normal, " ");
        }
    }
    return true;
}


// Seeds the marcher at an apex from the intersection of the local surfaces at P: an isolated point
// for a record with no curve, a terminator for each curve. At a surface's own apex the parameters
// depend on the direction of approach, so they are worked out anew for each curve; for a surface
// that is regular at P a null is passed instead. The last argument, skip = 1, lets points on a
// closing boundary through.
void apex_marching(SSI &ssi, cone const &co, torus const &to, position const &P, bool cone_local, bool torus_local,
                   surf_surf_int *list) {
    int n = 0;
    for (surf_surf_int const *r = list; r; r = r->next)
        ++n;
    for (surf_surf_int const *r = list; r; r = r->next) {
        par_pos tuv, cuv;
        if (!r->int_curve) {
            if (torus_local)
                tuv = to.param(P);
            if (cone_local)
                cuv = co.param(P);
            add_special_point(&ssi, cone_torus_isolated, P, torus_local ? &tuv : nullptr, cone_local ? &cuv : nullptr,
                              1);
            continue;
        }
        unit_vector const d = r->int_curve->point_direction(P);
        if (torus_local)
            tuv = torus_apex_par_pos(P, d, to);
        if (cone_local)
            cuv = cone_apex_par_pos(P, d, co);
        HELP_POINT *h = add_special_point(&ssi, cone_torus_terminator, P, torus_local ? &tuv : nullptr,
                                          cone_local ? &cuv : nullptr, 1);
        if (!h)
            continue;
        settle_apex_terminator(ssi, static_cast<TERMINATOR *>(h), n);
    }
}

// Turns the local records into points and branches of the subdivision root, and returns those that
// stand for the apex itself. Curve records are used for their directions and then dropped, except
// the first tangent one; records without a curve are returned. Each record is held by rec while it
// is worked on, so it is freed unless it is released to out.
surf_surf_int *apex_subdivision(dc_region *root, cone const &co, torus const &to, int reversed, position const &P,
                                bool torus_local, surf_surf_list_owner &list) {
    int const ic = reversed ? 1 : 0, it = 1 - ic;
    par_pos uv(0, 0);
    if (!torus_local)
        uv = to.param(P);
    unit_vector const tn = torus_local ? null_unitvec : to.point_normal(P);
    surf_surf_list_owner out{nullptr};
    bool kept = false;
    dc_point *pt = nullptr;
    while (surf_surf_int *r = list.list) {
        std::unique_ptr<surf_surf_int> rec(r);
        list.list = r->next;
        r->next = nullptr;
        if (r->int_curve) {
            unit_vector d = r->int_curve->point_direction(P);
            surf_surf_term *term = r->start_term;
            if (!term) {
                term = r->end_term;
                d = -d;
            }
            if (torus_local)
                uv = torus_apex_par_pos(P, d, to);
            par_dir const pd = to.param_dir(d, uv);
            // At the torus's own apex each direction has other parameters, so each curve gets a
            // point of its own. Where the torus is regular, one point is made for the first curve
            // and the branches of later curves are added to it.
            if (torus_local || !pt) {
                pt = new dc_point(P, uv, uv, dc_term);
                pt->term = term;
                if (term)
                    term->add();
                pt->normal[it] = tn;
            }
            // A tangent line gets both a leaving and an entering branch whatever ends it has.
            // Another curve gets a branch only for an end term that it holds.
            bool const tangent = r->int_kind != int_normal;
            if (tangent || r->start_term) {
                dc_neighbour *b = new dc_neighbour(d, pd, pd);
                b->sense = dc_leaving;
                pt->add(b);
                root->add_branch(b);
            }
            if (tangent || r->end_term) {
                dc_neighbour *b = new dc_neighbour(-d, -pd, -pd);
                b->sense = dc_entering;
                pt->add(b);
                root->add_branch(b);
            }
            if (!tangent || kept)
                continue;
            // The first tangent line stands for the apex.
            kept = true;
            // The kept record must name the apex through a term. If the curve had none, one is
            // made here, with a reference for the point.
            if (!pt->term) {
                pt->term = new surf_surf_term(P);
                pt->term->add();
            }
            delete r->int_curve;
            r->int_curve = nullptr;
            // Both ends of the record are made to share the point's term, one reference each. The
            // old term may be that same one; the point's own reference keeps it alive through the
            // remove.
            for (surf_surf_term **t : {&r->start_term, &r->end_term}) {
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
        // The local surfaces meet only at P. No direction exists to choose parameters by, so at
        // the torus's own apex a zero direction is passed.
        par_pos const u = torus_local ? torus_apex_par_pos(P, vector(0, 0, 0), to) : uv;
        dc_point *q = new dc_point(P, u, u, dc_isol);
        bool const had = r->start_term != nullptr;
        q->term = had ? r->start_term : new surf_surf_term(P);
        // A new term ends up with three holders, the point and the two ends of the record, hence
        // this add and the two below. A record that came with a term keeps its own ends,
        // parameters and containments.
        q->term->add();
        q->normal[it] = tn;
        dc_neighbour *b = new dc_neighbour(NULL_REF, NULL_REF, NULL_REF);
        q->add(b);
        root->add_branch(b);
        if (!had) {
            r->start_term = r->end_term = q->term;
            q->term->add();
            q->term->add();
            r->start_param = 0.0;
            r->end_param = 1.0;
            r->left_containment[ic] = r->right_containment[ic] = to.hollow() ? surf_inside : surf_outside;
            // The torus counts as inside the cone when exactly one of lemon and hollow cone holds,
            // otherwise as outside.
            r->left_containment[it] = r->right_containment[it] =
                (to.lemon() != 0) != (co.hollow() != 0) ? surf_inside : surf_outside;
        }
        r->next = out.list;
        out.list = rec.release();
    }
    return out.release();
}

}  // namespace

// The normal comes back null at the cone's apex, where no tangent plane exists; there the whole
// cone is its own local surface.
surface *cone_local_surface(cone const &co, position const &P) {
    unit_vector const N = co.point_normal(P);
    if (N.len() > 0.0)
        return new plane(P, N);
    return co.make_copy();
}

surface *torus_local_surface(torus const &to, position const &P) { return tor_tor_apex_cone(to, P); }

// Builds a polynomial F in the arc's parameter that vanishes where a cone normal meets the spine
// squarely. E is the numerator of the derivative; its scale does not matter because only zeros are
// sought.
int spine_cone_common_normals(rat_poly_vec const &arc, double t0, double t1, cone const &co, position *&points) {
    points = nullptr;
    unit_vector const &a = co.base.normal;
    poly_vec const av{vector(a)};
    poly_vec Vp = arc.numerator() - poly_vec(co.base.centre) * arc.denominator();
    // Taking out the axial part leaves the radial vector from the cone axis to the arc. For a
    // cylinder it has the direction of the normal, so F is its dot product with E.
    Vp = Vp - av * (Vp % av);
    poly_vec const E = arc.deriv().numerator();
    polynomial F;
    if (co.cylinder()) {
        F = Vp % E;
    } else {
        polynomial const ve = polynomial(co.cosine_angle) * (Vp % E);
        polynomial const ae = polynomial(co.sine_angle) * (av % E);
        // The condition c * (t · E) = s * (a · E), with t = Vp / |Vp|, contains a square root.
        // Squaring removes it but also lets in the opposite generator, which is why
        // circular_points tests each root again.
        F = ve * ve - (Vp % Vp) * ae * ae;
    }
    double big = 0.0;
    for (int i = 0; i <= F.degree(); ++i)
        big = fmax(big, fabs(F[i]));
    // F vanishes altogether when every point qualifies, as for a spine circle about a cylinder's
    // own axis. No point is then special, and the result is 0 with points null. Otherwise dividing
    // by the largest coefficient makes the tolerance of the root search independent of the model's
    // size.
    if (big == 0.0)
        return 0;
    F /= big;
    poly_zero *zs = nullptr;
    int const n = F.zeros(t0, t1, resnor, zs);
    std::unique_ptr<poly_zero[]> held(zs);
    if (n <= 0)
        return 0;
    points = new position[n];
    for (int i = 0; i < n; ++i) {
        vector const v = arc.eval(zs[i].param);
        points[i] = position(v.x(), v.y(), v.z());
    }
    return n;
}

void meridian_circle_points(SSI *marcher, torus const &to, cone const &co, position const &S, position const &Q,
                            position *&spine, int &count, int &capacity, int parallel) {
    // The circle has its centre at S, or is the one parallel to the spine through Q when parallel
    // is set. The spine list goes along so that circles already treated can be told from new ones.
    crossings_owner hits(torus_circle_crossings(to, co, S, Q, spine, count, capacity, parallel));
    for (curve_surf_int const *h = hits.list; h; h = h->next)
        cone_torus_help_point(to, co, marcher, *h);
}

// Returns null at an apex of either surface: one pair of parameters cannot describe the curves
// there, and cone_torus_apex_point seeds them by direction.
HELP_POINT *cone_torus_help_point(torus const &to, cone const &co, SSI *marcher, curve_surf_int const &crossing) {
    position const &X = crossing.point;
    if (to.degenerate()) {
        double const e = to.apex_dist();
        if ((X - (to.centre + e * to.normal)).len() < resabs || (X - (to.centre - e * to.normal)).len() < resabs)
            return nullptr;
    }
    if (!co.cylinder() && (X - cone_apex(co)).len() < resabs)
        return nullptr;
    // A touch needs the same tangent relation on both sides of the crossing. Tangent inside on one
    // side and outside on the other means that the circle passes through the cone, and gives an
    // ordinary help point.
    bool const touch = (crossing.low_rel == cur_surf_in_tangent && crossing.high_rel == cur_surf_in_tangent) ||
                       (crossing.low_rel == cur_surf_out_tangent && crossing.high_rel == cur_surf_out_tangent);
    return add_special_point(marcher, touch ? cone_torus_by_conic : cone_torus_help, X, nullptr, nullptr, 0);
}

surf_surf_int *cone_torus_apex_point(dc_region *root, cone const &co, torus const &to, int reversed,
                                     position const &P, SSI *marcher) {
    // Near P each surface is replaced by its tangent plane, or by a cone where P is its apex.
    // Their intersection shows in which directions the true curves leave P. The pair is put in the
    // caller's order, so that indexed data in the records fits the caller's surfaces.
    std::unique_ptr<surface> L1(cone_local_surface(co, P)), L2(torus_local_surface(to, P));
    bool const cone_local = L1->type() == 2, torus_local = L2->type() == 2;
    surface const &first = reversed ? *L2 : *L1;
    surface const &second = reversed ? *L1 : *L2;
    surf_surf_list_owner list{int_surf_surf(first, nullptr, NULL_REF, second, nullptr, NULL_REF, NULL_REF)};
    // From here on only the two flags are needed. The references first and second no longer refer
    // to live surfaces after these resets.
    L1.reset();
    L2.reset();
    if (marcher) {
        apex_marching(*marcher, co, to, P, cone_local, torus_local, list.list);
        return nullptr;
    }
    return apex_subdivision(root, co, to, reversed, P, torus_local, list);
}

surf_surf_int *cone_torus_special_points(cone const &co, torus const &to, int reversed, dc_region *root,
                                         SSI *marcher) {
    position const &O = to.centre, &B = co.base.centre;
    unit_vector const &a = co.base.normal, &n = to.normal;
    double const rho = co.base.major_axis.len();
    // A cylinder of the tube's radius whose axis is tangent to the spine touches the torus along a
    // whole meridian circle. With a torus of radii 5 and 1 about z and a cylinder of radius 1
    // along y through (5, 0, 0), F is (5, 0, 0) and both tests hold. The special treatment then
    // replaces the general search.
    if (co.circular() && co.cylinder() && fabs(rho - fabs(to.minor_radius)) < resabs && fabs(a % n) < resnor) {
        position const F = B + ((O - B) % a) * a;
        if (fabs((F - O).len() - fabs(to.major_radius)) < resabs && fabs(normalise(F - O) % n) < resnor) {
            cone_torus_tangent_cylinder(F, co, to, reversed, root, marcher);
            return nullptr;
        }
    }
    bool const go_on = co.circular() ? circular_points(co, to, reversed, root, marcher)
                                     : elliptical_points(co, to, root, marcher);
    if (!go_on)
        return nullptr;
    surf_surf_list_owner result{nullptr};
    bool const cyl = co.cylinder() != 0;
    // A cylinder has no apex; the placeholder is not read, since each use of A is guarded by cyl.
    position const A = cyl ? position() : cone_apex(co);
    if (!cyl && to.test_point(A)) {
        result.list = cone_torus_apex_point(root, co, to, reversed, A, marcher);
        if (stopped(marcher))
            return nullptr;
    }
    if (to.degenerate()) {
        double const e = to.apex_dist();
        for (position const &T : {O + e * n, O - e * n}) {
            // The cone's apex has been treated above, so a torus apex at the same place is not
            // seeded a second time. A torus apex that is off the cone is no point of the
            // intersection.
            if (!cyl && (T - A).len() < resabs)
                continue;
            if (!co.test_point(T))
                continue;
            surf_surf_list_owner more{cone_torus_apex_point(root, co, to, reversed, T, marcher)};
            if (stopped(marcher))
                return nullptr;
            while (surf_surf_int *r = more.list) {
                // Each record moves from one owner to the other, so an error at the second apex
                // still frees those gathered so far.
                more.list = r->next;
                r->next = result.list;
                result.list = r;
            }
        }
    }
    return result.release();
}
