#include "intersct/kernint/intsfsf/int_plane_cone.h"

#include <math.h>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/int_ell_sur.h"
#include "intersct/kernint/intsfsf/cone_surf_int.h"
#include "intersct/kernint/intsfsf/int_plane_plane.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/split_points.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

surf_surf_pair_intersectors<plane, cone, int_plane_cone> const plane_cone_pair(1, 2);

bool at_level(unsigned level) { return intsfsf_module().level >= level; }

void trace_pos(char const *title, position const &P) {
    obri_fprintf(debug_file_ptr, "%s", title);
    P.debug(debug_file_ptr);
}
void trace_vec(char const *title, vector const &v) {
    obri_fprintf(debug_file_ptr, "%s", title);
    v.debug(debug_file_ptr);
}

struct cs_owner {
    curve_surf_int *list = nullptr;
    ~cs_owner() { delete_curve_surf_list(list); }
};

// The curve-surface records of the line with the cone, the whole line.
curve_surf_int *line_with_cone(straight const &line, cone const &co, curve_bounds &bounds, box const &region) {
    return int_cur_sur(line, co, bounds, region);
}

int count(curve_surf_int const *l) {
    int n = 0;
    for (; l; l = l->next)
        ++n;
    return n;
}

// The direction of the generator through Y, scaled so that its dot with the plane's normal
// is Y's weight in the central projection from the apex.
vector apex_ray(cone const &co, position const &Y) {
    ellipse const &b = co.base;
    return (co.sine_angle / b.major_axis.len()) * (b.centre - Y) - co.cosine_angle * b.normal;
}

// Central projection of Y from the apex onto the plane, given apex_ray(co, Y) and its weight.
position project_from_apex(plane const &pl, position const &Y, vector const &E, double w) {
    if (at_level(35)) {
        trace_pos("\tproject point ", Y);
        obri_fprintf(debug_file_ptr, " to plane\n");
        trace_vec("\t\tgen dir ", E);
        obri_fprintf(debug_file_ptr, " factor ");
        debug_real(w, debug_file_ptr);
        debug_newline(debug_file_ptr);
    }
    if (fabs(w) >= resnor)
        return Y + (((pl.root_point - Y) % pl.normal) / w) * E;
    return Y;
}

ellipse *plane_cylinder_ellipse(plane const &pl, cone const &co) {
    ellipse const &b = co.base;
    unit_vector const &A = b.normal, &n = pl.normal;
    vector const &M = b.major_axis;
    vector const m = b.radius_ratio * (A * M);
    double const k0 = A % n, k1 = M % n, k2 = m % n;
    if (fabs(k0) < resnor)
        return nullptr;
    vector const U = M - (k1 / k0) * A;
    vector const V = m - (k2 / k0) * A;
    double phi = 0.0;
    if (fabs(k1) >= resabs && fabs(k2) >= resabs)
        phi = atan2(2.0 * (U % V), (U % U) - (V % V)) / 2.0;
    vector D = cos(phi) * U + sin(phi) * V;
    vector const Dm = -sin(phi) * U + cos(phi) * V;
    double const dl = D.len();
    if (!(dl > 0.0))
        return nullptr;
    double const dml = Dm.len();
    double ratio = dml / dl;
    double major = dl;
    if (ratio > 1.0) {
        D = Dm;
        major = dml;
        ratio = 1.0 / ratio;
    }
    if (resabs / major < resmch)
        return nullptr;
    return new ellipse(b.centre + (((pl.root_point - b.centre) % n) / k0) * A, n, D, ratio, 0.0);
}

// The closed section, or null when the section is open or too close to a parabola.
ellipse *plane_cone_ellipse(plane const &pl, cone const &co) {
    ellipse const &b = co.base;
    unit_vector const &A = b.normal, &n = pl.normal;
    vector const &M = b.major_axis;
    double const a = M.len();
    double const s = co.sine_angle, c = co.cosine_angle;
    if ((n * A).len() < resnor) {
        double const h = (pl.root_point - b.centre) % A;
        double const r = fabs(h) >= resabs ? h * s / c + a : a;
        // Turning about the plane's normal whichever way the base runs: the caller orients it.
        return new ellipse(b.centre + h * A, n, M * (r / a), fabs(b.radius_ratio), 0.0);
    }
    if (co.cylinder())
        return plane_cylinder_ellipse(pl, co);
    position const P = b.centre + M;
    position const Qm = b.centre + b.radius_ratio * (A * M);
    position const R = Qm + M;
    vector const EP = apex_ray(co, P), EQ = apex_ray(co, Qm), ER = apex_ray(co, R);
    double const w1 = EP % n, w3 = EQ % n, w2 = ER % n;
    // The weights alone say whether the section is closed: the projections wait for them.
    if (!at_level(35) && (fabs(w2) < 100.0 * resnor || w1 * w3 / (2.0 * w2 * w2) < 0.2625))
        return nullptr;
    position const P1 = project_from_apex(pl, P, EP, w1);
    position const Q1 = project_from_apex(pl, Qm, EQ, w3);
    position const R1 = project_from_apex(pl, R, ER, w2);
    if (at_level(35)) {
        FILE *fp = debug_file_ptr;
        obri_fprintf(fp, "Transformed control points:\n");
        position const *pts[3] = {&P1, &R1, &Q1};
        double const ws[3] = {w1, w2, w3};
        for (int i = 0; i < 3; ++i) {
            pts[i]->debug(fp);
            obri_fprintf(fp, " (");
            debug_real(ws[i], fp);
            obri_fprintf(fp, ")\n");
        }
    }
    if (fabs(w2) < 100.0 * resnor)
        return nullptr;
    double const e = w1 * w3 / (2.0 * w2 * w2);
    if (e < 0.2625)
        return nullptr;
    double const lambda = e / (2.0 * e - 0.5);
    vector const U = P1 - R1, V = Q1 - R1;
    position const G = R1 + lambda * (U + V);
    double const a11 = U % U, a12 = U % V, a22 = V % V;
    double const D0 = a11 * a22 - a12 * a12;
    double const h = a12 + (a11 - 2.0 * a12 + a22) * e;
    double disc = h * h - (4.0 * e - 1.0) * D0;
    if (disc < 0.0) {
        if (at_level(35))
            obri_fprintf(debug_file_ptr, "Negative discriminant: %.15g\n", disc);
        disc = 0.0;
    }
    if (!(fabs(D0) > 0.0))
        return nullptr;
    double const m1 = (h - sqrt(disc)) / D0, m2 = (h + sqrt(disc)) / D0;
    if (!(lambda / m1 > 0.0) || !(lambda / m2 > 0.0))
        return nullptr;
    double const L1 = sqrt(lambda / m1), L2 = sqrt(lambda / m2);
    if (at_level(35)) {
        obri_fprintf(debug_file_ptr, "Ellipse axis lengths ");
        debug_real(L1, debug_file_ptr);
        obri_fprintf(debug_file_ptr, " and ");
        debug_real(L2, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    if (L1 - L2 < resabs)
        return new ellipse(G, n, P1 - G, 1.0, 0.0);
    double x = a12 * m1 - 2.0 * e + 1.0, y = 2.0 * e - a11 * m1;
    double const z = 2.0 * e - a22 * m1;
    if (fabs(y) < fabs(z)) {
        y = x;
        x = z;
    }
    return new ellipse(G, n, L1 * normalise(x * U + y * V), L2 / L1, 0.0);
}

// An exact curve of the arc, or the straight through the midpoint of its ends.
curve *arc_curve(bs3_owner &bs, position const &P0, position const &P1) {
    if (bs.get())
        return new intcurve(bs.release(), 0.0);
    return new straight(interpolate(0.5, P0, P1), normalise(P1 - P0), 1.0);
}

// The two arcs, end to start, as one; the straight between the ends when either is missing.
curve *joined_curve(bs3_owner &first, bs3_owner &second, position const &P0, position const &P1) {
    if (first.get() && second.get()) {
        bs3_curve j = bs3_curve_join(first.get(), second.get());
        if (j) {
            first.release();
            second.release();
            bs3_owner whole(j);
            return arc_curve(whole, P0, P1);
        }
    }
    first.reset(nullptr);
    second.reset(nullptr);
    return arc_curve(first, P0, P1);
}

surf_surf_int *straight_line_case(plane const &pl, cone const &co, int reversed, box const &region) {
    if (at_level(30))
        obri_fprintf(debug_file_ptr, "Straight line case\n");
    ellipse const &b = co.base;
    unit_vector const &A = b.normal, &n = pl.normal;
    int const ip = reversed ? 1 : 0, ik = 1 - ip;
    bool const hollow = co.hollow() != 0;
    // The sides the base crosses from are read with the base turning positively about the axis,
    // whichever way its ratio runs it.
    ellipse const turned(b.centre, b.normal, b.major_axis, fabs(b.radius_ratio), 0.0);
    curve_bounds eb(turned, nullptr, nullptr);
    cs_owner found;
    found.list = int_ell_pla(turned, pl, eb, NULL_REF);
    bool const cyl = co.cylinder() != 0;
    if (!found.list) {
        if (cyl)
            return nullptr;
        position const X = b.centre - (b.major_axis.len() * co.cosine_angle / co.sine_angle) * A;
        if (!(X << region))
            return nullptr;
        surf_surf_int *rec = new surf_surf_int(X, nullptr);
        rec->left_containment[ip] = rec->right_containment[ip] = hollow ? surf_inside : surf_outside;
        int32_t const k = ((b.centre - X) % n) < 0.0 ? surf_inside : surf_outside;
        rec->left_containment[ik] = rec->right_containment[ik] = k;
        return rec;
    }
    surf_surf_list_owner result{nullptr};
    surf_surf_term *term = nullptr;
    position X;
    if (!cyl) {
        X = b.centre - (b.major_axis.len() * co.cosine_angle / co.sine_angle) * A;
        term = new surf_surf_term(X);
        // Held by a record of its own until the generators take it.
        term->add();
    }
    struct term_use {
        surf_surf_term *t;
        ~term_use() {
            if (t)
                t->remove();
        }
    } hold{term};
    for (curve_surf_int *r = found.list; r; r = r->next) {
        position const &F = r->point;
        vector g = (b.major_axis.len() * co.cosine_angle) * A + co.sine_angle * (F - b.centre);
        if (r->low_rel == cur_surf_inside ? !reversed : r->low_rel == cur_surf_outside ? reversed != 0 : false)
            g = -g;
        straight *line = new straight(F, normalise(g), 1.0);
        surf_surf_int *rec = new surf_surf_int(line, result.list, nullptr, nullptr);
        result.list = rec;
        if (term) {
            double const t = line->param(X);
            if (t >= 0.0) {
                rec->end_term = term;
                rec->end_param = t;
            } else {
                rec->start_term = term;
                rec->start_param = t;
            }
            term->add();
        }
        if (r->low_rel != cur_surf_inside && r->low_rel != cur_surf_outside) {
            // The plane touches the cone along this generator.
            int32_t const kind = hollow == (((b.centre - pl.root_point) % n) < 0.0) ? int_antitangent : int_tangent;
            rec->int_kind = kind;
            rec->left_containment[ip] = rec->right_containment[ip] = hollow ? surf_inside : surf_outside;
            int32_t const kc = r->low_rel == cur_surf_in_tangent ? surf_inside : surf_outside;
            rec->left_containment[ik] = rec->right_containment[ik] = kc;
            rec->aux_surface = new plane(F, normalise(g * n));
            rec->aux_left_sides[ip] = surf_inside;
            rec->aux_left_sides[ik] = kind == int_tangent ? surf_inside : surf_outside;
        }
    }
    surf_surf_int *list = result.release();
    return construct_split_points(list, region);
}

// Whether the line, lying in the plane square to the cone's axis at offset t along it from the
// base centre (C, the section's centre), passes so far outside the cone's section there that
// the line's intersection with the cone finds nothing. That intersection cuts the base with the
// plane through the line and the apex (along the axis, for a cylinder); the plane meets the
// base's plane in the line's image under the scaling about the apex that takes the section onto
// the base, as far from the base centre as the line is from C over the section's size (at least
// that in the frame where the base is a circle). The answer is certain only where that plane keeps
// well clear of the base's plane and of the apex (N, the cut plane's unscaled normal, long),
// and the image lies beyond the base by far more than rounding.
bool misses_section(cone const &co, double t, position const &C, straight const &line) {
    ellipse const &b = co.base;
    double const a = b.major_axis.len();
    double const s = co.sine_angle, c = co.cosine_angle;
    double const ratio = fabs(b.radius_ratio);
    position const &R = line.root_point;
    double const size = fabs(C.x()) + fabs(C.y()) + fabs(C.z()) + fabs(R.x()) + fabs(R.y()) + fabs(R.z()) +
                        fabs(b.centre.x()) + fabs(b.centre.y()) + fabs(b.centre.z());
    // Sizes whose squares below stay far from overflow.
    if (!(a > 0.0 && a < 1e100) || !(ratio > 0.0) || c == 0.0 || !(size < 1e100))
        return false;
    double const k = fabs(1.0 + t * s / (a * c));
    if (!(k < 1e100))
        return false;
    // Compared by squares: D^2 the line's distance from C squared.
    vector const w = C - R;
    vector const off = w - (w % line.direction) * line.direction;
    double const D2 = off % off;
    double const shrink = ratio > 1.0 ? 1.0 / ratio : 1.0;
    double const need = k * ((a + resabs) * (1.0 + 1e-6) + 1e-6 * (1.0 + size));
    if (!((shrink * shrink) * D2 >= need * need))
        return false;
    // |N|^2 from its two square parts, and a |A x N| / |N| beside it.
    double const ck = a * fabs(c) * k;
    double const nl2 = ck * ck + (s * s) * D2;
    return ck * ck >= 1e-6 * nl2 && (a * ck) * (a * ck) >= 1e-6 * nl2 && nl2 >= 1e-12;
}

surf_surf_int *open_section(plane const &pl, cone const &co, int reversed, box const &region) {
    ellipse const &b = co.base;
    unit_vector const &A = b.normal;
    bool const shallow = co.shallow() != 0;
    cs_owner flist, glist;
    if (shallow) {
        ellipse const be = compute_radial_bound_ellipse(co, region, 0.0);
        curve_bounds eb(b, nullptr, nullptr);
        glist.list = int_ell_pla(be, pl, eb, NULL_REF);
    } else {
        interval const slab = region % A;
        if (!(slab.length() > resabs))
            return nullptr;
        double const h0 = b.centre % static_cast<vector const &>(A);
        double const hs[2] = {slab.start_pt(), slab.end_pt()};
        bool const quiet = intcusf_module().level < DEBUG_DETAILS;
        // The slab planes' lines with the plane (parallel, the one direction), and where they
        // meet the cone: only the points, their order and their number are read.
        double const ts[2] = {hs[0] - h0, hs[1] - h0};
        position const Cs[2] = {b.centre + ts[0] * A, b.centre + ts[1] * A};
        position roots[2];
        unit_vector dir;
        bool const cut = plane_plane_lines(Cs, A, pl.root_point, pl.normal, NULL_REF, roots, dir);
        for (int i = 0; i < 2 && cut; ++i) {
            straight const line(roots[i], dir, 1.0);
            if (quiet && misses_section(co, ts[i], Cs[i], line)) {
                // What the intersection would poll on its way to nothing: the evaluator at the
                // line's two ends (for its bounds), the interrupt check, the evaluator in the cut.
                curve_evaluator_poll();
                curve_evaluator_poll();
                OBRIExceptionCheck("int_cur_sur");
                curve_evaluator_poll();
                continue;
            }
            curve_bounds lb(line, nullptr, nullptr);
            (i == 0 ? flist : glist).list = int_cur_sur_points(line, co, lb);
        }
    }
    int const nf = count(flist.list), ng = count(glist.list);
    if (nf < 2 && ng < 2)
        return nullptr;
    auto T = [&](position const &P) {
        unit_vector t = point_int_tan(P, pl, co);
        return reversed ? -t : t;
    };
    surf_surf_list_owner result{nullptr};
    if (nf > 0 && ng > 0) {
        if (at_level(30))
            obri_fprintf(debug_file_ptr, "Cone: partial conic case, two segments\n");
        curve_surf_int const *f1 = flist.list, *g1 = glist.list;
        curve_surf_int const *f2 = nf > 1 ? f1->next : f1, *g2 = ng > 1 ? g1->next : g1;
        struct seg {
            position P0, P1;
            unit_vector T0, T1;
        } segs[2] = {{f1->point, g1->point, T(f1->point), T(g1->point)},
                     {f2->point, g2->point, T(f2->point), T(g2->point)}};
        for (seg &sg : segs) {
            if (((sg.P1 - sg.P0) % sg.T0) < 0.0) {
                position const p = sg.P0;
                sg.P0 = sg.P1;
                sg.P1 = p;
                unit_vector const t = sg.T0;
                sg.T0 = sg.T1;
                sg.T1 = t;
            }
        }
        bs3_owner c0(make_conic_segment(segs[0].P0, segs[0].T0, segs[0].P1, segs[0].T1, co));
        bs3_owner c1(make_conic_segment(segs[1].P0, segs[1].T0, segs[1].P1, segs[1].T1, co));
        if (nf > 1 && ng > 1) {
            result.list = new surf_surf_int(arc_curve(c1, segs[1].P0, segs[1].P1), nullptr, nullptr, nullptr);
            result.list = new surf_surf_int(arc_curve(c0, segs[0].P0, segs[0].P1), result.list, nullptr, nullptr);
        } else {
            // The segments share an end point: the one ending there goes first.
            bool const first0 = (segs[0].P1 - segs[1].P0).len() < (segs[1].P1 - segs[0].P0).len();
            bs3_owner &a = first0 ? c0 : c1, &z = first0 ? c1 : c0;
            seg const &sa = first0 ? segs[0] : segs[1], &sz = first0 ? segs[1] : segs[0];
            result.list = new surf_surf_int(joined_curve(a, z, sa.P0, sz.P1), nullptr, nullptr, nullptr);
        }
    } else {
        if (at_level(30))
            obri_fprintf(debug_file_ptr, "Cone: partial conic case, one segment\n");
        bool const from_lower = nf > 0;
        curve_surf_int const *l = from_lower ? flist.list : glist.list;
        position P3 = l->point, P4 = l->next->point;
        unit_vector T3 = T(P3), T4 = T(P4);
        bool const down = (T3 % A) < 0.0;
        bool const swap = shallow ? (co.expanding() != 0) != down : down == from_lower;
        if (swap) {
            position const p = P3;
            P3 = P4;
            P4 = p;
            unit_vector const t = T3;
            T3 = T4;
            T4 = t;
        }
        vector const D = P4 - P3;
        if ((T3 % D) >= 0.0 && (T4 % D) >= 0.0) {
            bs3_owner c(make_conic_segment(P3, T3, P4, T4, co));
            result.list = new surf_surf_int(arc_curve(c, P3, P4), nullptr, nullptr, nullptr);
        } else {
            // Turning beyond the chord: split at the shoulder.
            position const L = interpolate(0.5, P3, P4);
            straight const line(L, normalise((T3 - T4) / 2.0), 1.0);
            curve_bounds lb(&L, 0.0, nullptr, 0.0);
            cs_owner sh;
            sh.list = int_cur_sur(line, co, lb, NULL_REF);
            if (!sh.list)
                sys_error(NO_INT_POINT);
            position const S = sh.list->point;
            unit_vector const TS = T(S);
            bs3_owner c0(make_conic_segment(P3, T3, S, TS, co));
            bs3_owner c1(make_conic_segment(S, TS, P4, T4, co));
            result.list = new surf_surf_int(joined_curve(c0, c1, P3, P4), nullptr, nullptr, nullptr);
        }
    }
    return construct_split_points(result.release(), region);
}

}  // namespace

void int_plane_cone_anchor() {}

bs3_curve make_conic_segment(position const &P0, unit_vector const &T0, position const &P1, unit_vector const &T1,
                             cone const &co) {
    FILE *fp = debug_file_ptr;
    if (at_level(30)) {
        trace_pos("\tsegment start\n\t\t", P0);
        trace_vec(" dir ", T0);
        trace_pos("\n\tend\n\t\t", P1);
        trace_vec(" dir ", T1);
        debug_newline(fp);
    }
    vector const d = P1 - P0;
    double const a0 = (d * T0).len(), a1 = (d * T1).len();
    if (a0 < resabs && a1 < resabs)
        return nullptr;
    position const Mid = interpolate(0.5, P0, P1);
    double const k = T0 % T1;
    // Opposite tangents have no control apex.
    if (fabs(k + 1.0) < resnor)
        return nullptr;
    vector const V = ((d % T0) * T0 - (d % T1) * T1) / (2.0 * (k + 1.0));
    if (V.len() < resabs)
        return nullptr;
    vector W;
    if (1.0 - k > resnor)
        W = (T0 + T1) * ((d % (T0 - T1)) * (k / 2.0) / ((k + 1.0) * (1.0 - k)));
    else
        W = (T0 + T1) * (d.len() / 4.0) * (a1 - a0) / (a1 + a0);
    position const Xc = Mid + V + W;
    if (at_level(30)) {
        trace_pos("\ttangent intersection\n\t\t", Xc);
        debug_newline(fp);
    }
    if (((V + W) * normalise(d)).len() < resabs)
        return nullptr;
    double rho = 0.5;
    double const reach = (Xc - Mid).len();
    if (reach > resabs) {
        straight const line(Mid, normalise(Xc - Mid), 1.0);
        curve_bounds lb(line, nullptr, nullptr);
        cs_owner found;
        found.list = line_with_cone(line, co, lb, box(Mid, Xc));
        if (!found.list)
            sys_error(NO_SHOULDER);
        if (!found.list->next)
            rho = found.list->param / reach;
    }
    if (at_level(30)) {
        obri_fprintf(fp, "\trho value");
        debug_norm(rho, fp);
        debug_newline(fp);
    }
    double achieved = 0.0;
    return bs3_curve_make_rho_conic(P0, Xc, P1, rho, 0.0, achieved);
}


surf_surf_int *int_plane_cone(plane const &pl, cone const &co, int reversed, box const &region) {
    ellipse const &b = co.base;
    unit_vector const &A = b.normal, &n = pl.normal;
    if (co.flat()) {
        plane const cp(b.centre, co.positive() ? A : -A);
        return reversed ? int_plane_plane(cp, pl, region) : int_plane_plane(pl, cp, region);
    }
    double sigma = co.sine_angle * ((b.centre - pl.root_point) % n);
    double delta = b.major_axis.len() * co.cosine_angle * (A % n);
    if (fabs(sigma - delta) < resabs)
        return straight_line_case(pl, co, reversed, region);
    if (delta < 0.0) {
        sigma = -sigma;
        delta = -delta;
    }
    if (sigma < delta) {
        if (ellipse *e = plane_cone_ellipse(pl, co)) {
            if (at_level(30))
                obri_fprintf(debug_file_ptr, "Ellipse case\n");
            if ((reversed != 0) != (co.hollow() != 0))
                e->negate();
            return construct_split_points(new surf_surf_int(e, nullptr, nullptr, nullptr), region);
        }
    }
    if (is_null_ref(region))
        return nullptr;
    return open_section(pl, co, reversed, region);
}
