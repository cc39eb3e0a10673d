/*
 * Makes taper silhouettes and parameter lines on a surface and returns them as linked records.
 * make_taper_sil tries exact lines and circles first, solving for the normals that make the given
 * sine with the draft, and hands what is left to march_taper. make_surf_par spaces lines evenly
 * over the parameter ranges found for a box. Lists under construction sit in a records holder,
 * which deletes them if a later step raises and gives them up only through release.
 */
#include "intersct/kernint/makesil/taper_sil.h"

#include <math.h>

#include <memory>

#include "intersct/kernint/makesil/make_sil.h"
#include "intersct/kernint/march/silh_func.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool tracing() { return makesil_module().level >= DEBUG_DETAILS && debug_file_ptr; }

void free_records(surf_surf_int *l) {
    while (l) {
        surf_surf_int *n = l->next;
        delete l;
        l = n;
    }
}

struct records {
    surf_surf_int *list = nullptr;
    ~records() { free_records(list); }
    surf_surf_int *release() {
        surf_surf_int *l = list;
        list = nullptr;
        return l;
    }
};

// The unit vector along (0, -Dz / Dy, 1), or y when Dy is 0: square to D.
vector across(unit_vector const &D) {
    // For D = (0, 0.6, 0.8) the result is (0, -0.8, 0.6), whose product with D is -0.48 + 0.48 =
    // 0. Taking the sign of y keeps the z component positive whichever way D points.
    double const y = D.y(), z = D.z();
    if (y == 0.0)
        return vector(0, 1, 0);
    double const L = sqrt(y * y + z * z);
    double const sgn = y > 0.0 ? 1.0 : -1.0;
    return vector(0.0, -sgn * z / L, sgn * y / L);
}

// Solves for the unit normals n with n % D = s, then takes the ruling on which each occurs. In the
// frame P, Q, A a cone's normal is d P + b Q - sigma A: the draft condition fixes b, unit length
// fixes d up to sign, and the two signs give two lines. For a cylinder about z with D along x and
// s = 0.5, b is -0.5 and d is 0.866, so the normals are (0.5, -0.866, 0) and (0.5, 0.866, 0).
surf_surf_int *taper_cone(cone const &co, unit_vector const &D, double s) {
    position const &K = co.base.centre;
    unit_vector const &A = co.base.normal;
    double const R = co.base.major_axis.len();
    vector const P = D * A, Q = P * A;
    // q is minus the squared sine of the angle between draft and axis, hence the squared tolerance
    // in the test below, which also protects the division by q.
    double const q = Q % D;
    // The axis along the draft: every normal makes the same angle with it.
    if (fabs(q) < resnor * resnor)
        return nullptr;
    bool const cyl = co.cylinder() != 0;
    double const sigma = co.sine_angle, gamma = co.cosine_angle;
    double const b = cyl ? s / q : (s + sigma * (A % D)) / q;
    // What is left of the unit length for the P component. A negative value means no normal of
    // this surface reaches the sine asked for.
    double const c = (cyl ? 1.0 : 1.0 - sigma * sigma) - (Q % Q) * b * b;
    if (c < 0.0)
        return nullptr;
    double const d = sqrt(c / (P % P));
    vector const along = cyl ? b * Q : b * Q - sigma * A;
    unit_vector const np = normalise(d * P + along), nm = normalise(-d * P + along);
    records out;
    if (cyl) {
        out.list = new surf_surf_int(new straight(K + R * nm, A, 1.0), nullptr, nullptr, nullptr);
        out.list = new surf_surf_int(new straight(K + R * np, A, 1.0), out.list, nullptr, nullptr);
        return out.release();
    }
    // The apex, where the radius has shrunk to nothing: R = 3 with sine 0.6 and cosine 0.8 puts it
    // at K - 4 A. Cylinders have returned by now, so sigma isn't used as a zero divisor for them.
    position const X = K + (-R * gamma / sigma) * A;
    // Removes from X - K its part along n. What remains lies in the tangent plane and points along
    // the ruling through the apex.
    auto dir = [&](unit_vector const &n) { return normalise((n * (X - K)) * n); };
    out.list = new surf_surf_int(new straight(X, dir(nm), 1.0), nullptr, nullptr, nullptr);
    out.list = new surf_surf_int(new straight(X, dir(np), 1.0), out.list, nullptr, nullptr);
    return out.release();
}

surf_surf_int *march_taper(surface const &sf, unit_vector const &D, box const &region, double s) {
    // A null region means no limit, so the box is made unbounded in all three directions before it
    // is read.
    box const bx = is_null_ref(region) ? box(unbounded_interval(), unbounded_interval(), unbounded_interval()) : region;
    // The pointer is volatile because it is set inside the try block and read after that block may
    // have been left part-way.
    surf_surf_int *volatile result = nullptr;
    EXCEPTION_BEGIN
        std::unique_ptr<BOUNDED_SURFACE> bsf;
        std::unique_ptr<PARALLEL_SILH> fn;
    EXCEPTION_TRY
        bsf.reset(BSF_make_bounded_surface(&sf, sf.param_range(bx)));
        fn.reset(new PARALLEL_SILH(bsf.get(), D, s, bx, resfit, 5, 0));
        fn->solve();
        // The list is taken over and then removed from the function object, which is destroyed
        // below while the list lives on.
        result = fn->results();
        fn->remove_results();
    EXCEPTION_CATCH(true)
        // The function first: it was built on the bounded surface.
        fn.reset();
        bsf.reset();
        // This block runs on success too, so the error number and the interrupt flag decide
        // whether the list is dropped.
        if (error_no != 0 || obri_interrupted()) {
            free_records(result);
            result = nullptr;
        }
    EXCEPTION_END
    return result;
}

}  // namespace

surf_surf_int *make_taper_sil(surface const &sf, unit_vector draft, box const &region, double sine) {
    unit_vector const &D = draft;
    double const s = sine;
    if (SUR_is_plane(sf))
        return nullptr;
    if (SUR_is_cone(sf)) {
        cone const &co = static_cast<cone const &>(sf);
        // A cone that isn't circular has no closed form here and goes on to the marching at the
        // end.
        if (co.circular())
            return taper_cone(co, D, s);
    } else if (SUR_is_sphere(sf)) {
        // No normal makes a sine beyond 1 with the draft.
        if (!(fabs(s) <= 1.0))
            return nullptr;
        sphere const &sp = static_cast<sphere const &>(sf);
        // Points whose normal has sine s with D lie on a circle moved r s along D with radius r h.
        // For r = 10 and s = 0.6 the centre moves by 6 and the radius is 8.
        double const r = sp.radius, h = cos(asin(s));
        return new surf_surf_int(new ellipse(sp.centre + r * s * D, D, r * h * across(D), 1.0, 0.0), nullptr,
                                 nullptr, nullptr);
    } else if (SUR_is_torus(sf)) {
        torus const &tor = static_cast<torus const &>(sf);
        // Both senses of the axis count, since the circles are built from D and not from the torus
        // normal.
        if (parallel(tor.normal, D, resnor) || antiparallel(tor.normal, D, resnor)) {
            if (!(fabs(s) <= 1.0))
                return nullptr;
            double const R = tor.major_radius, r0 = tor.minor_radius, h = cos(asin(s));
            // The sphere's construction applied to the tube: both circles lie in the plane r0 s
            // along D, at radii R + r0 h and R - r0 h. With R = 10, r0 = 5 and s = 0.6 the offset
            // is 3 and the radii are 14 and 6; with R = 4 the inner radius is 0 and that circle is
            // left out.
            position const C = tor.centre + r0 * s * D;
            vector const e = across(D);
            records out;
            // A circle of no size is no curve.
            if (fabs(R + r0 * h) >= resabs)
                out.list = new surf_surf_int(new ellipse(C, D, (R + r0 * h) * e, 1.0, 0.0), nullptr, nullptr, nullptr);
            if (fabs(R - r0 * h) >= resabs)
                out.list = new surf_surf_int(new ellipse(C, D, (R - r0 * h) * e, 1.0, 0.0), out.list, nullptr, nullptr);
            return out.release();
        }
    }
    return march_taper(sf, D, region, s);
}

surf_surf_int *make_surf_par(surface const &sf, int nu, int nv, box const &region) {
    FILE *fp = debug_file_ptr;
    bool const tr = tracing();
    if (tr) {
        obri_fprintf(fp, "Make param lines for ");
        sf.debug("\t", fp);
        obri_fprintf(fp, "\n\t\t(surface type %d)\n", sf.type());
        obri_fprintf(fp, "%d in u direction, %d in v direction\n", nu, nv);
    }
    interval const U = sf.param_range_u(region), V = sf.param_range_v(region);
    if (tr) {
        obri_fprintf(fp, "u range ");
        U.debug(fp);
        obri_fprintf(fp, "\nv range ");
        V.debug(fp);
        obri_fprintf(fp, "\n");
    }
    bool const per_u = sf.periodic_u() != 0, per_v = sf.periodic_v() != 0;
    records out;
    // Lines along one direction (along_u: the u lines, spaced in v).
    auto lines = [&](bool along_u, int n) {
        // Counts of zero or less ask for no lines in that direction.
        if (n <= 0)
            return;
        interval const &across_range = along_u ? V : U, &run = along_u ? U : V;
        bool const per_across = along_u ? per_v : per_u, per_run = along_u ? per_u : per_v;
        double const len = across_range.length();
        // In a periodic direction the start and end are one line, so n steps cover the range and
        // the last line falls on the seam. Otherwise the range is cut into n + 1 parts and the
        // lines stay off both edges: n = 3 on [0, 4] gives 1, 2 and 3.
        double const delta = len / (per_across ? n : n + 1);
        if (!(delta > 0.0))
            return;
        for (int i = 1; i <= n; ++i) {
            double const at = across_range.start_pt() + i * delta;
            std::unique_ptr<curve> c(along_u ? sf.u_param_line(at) : sf.v_param_line(at));
            if (!c)
                continue;
            surf_surf_term *st = nullptr, *et = nullptr;
            // Gives back this pass's own use of the terms when the pass ends, also on an error,
            // leaving the uses taken by the record.
            struct hold {
                surf_surf_term *&a, *&b;
                ~hold() {
                    if (a)
                        a->remove();
                    if (b)
                        b->remove();
                }
            } held{st, et};
            // A line that closes on itself has no ends to mark.
            if (!per_run) {
                if (run.bounded_below()) {
                    st = new surf_surf_term(c->eval_position(run.start_pt()));
                    st->add();
                }
                if (run.bounded_above()) {
                    et = new surf_surf_term(c->eval_position(run.end_pt()));
                    et->add();
                }
            }
            surf_surf_int *rec = new surf_surf_int(c.get(), out.list, st, et);
            // The curve is let go only after the record exists; had its constructor raised, c
            // would still delete the curve.
            c.release();
            out.list = rec;
            rec->pcurve1 = rec->int_curve->pcur(1);
        }
    };
    // New records go to the front, so the v lines come before the u lines in the list returned.
    lines(true, nu);
    lines(false, nv);
    if (tr) {
        if (!out.list) {
            obri_fprintf(fp, "None made\n");
        } else {
            obri_fprintf(fp, "Parameter lines\n\t");
            for (surf_surf_int const *r = out.list; r; r = r->next) {
                r->debug(fp);
                obri_fprintf(fp, "\n");
            }
        }
    }
    return out.release();
}
