/*
 * Builds points on the silhouette of one surface, where its normal is square to the view vector,
 * and fits curves through them. The setup turns a position into a dc_point with its branches, and
 * hands point arrays to a sil_curve_interp, which pulls trial points onto the silhouette in
 * true_point and wraps the finished fit as an int_cur. Both take their tangents from
 * Point_sil_dir.
 */
#include "intersct/kernint/makesil/dc_sursil.h"

#include <math.h>

#include "intersct/kernint/makesil/make_sil.h"
#include "kernel/kerngeom/intcur/surf_int_cur.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// True only with a trace file open, so code behind this test may write to it without a null check.
bool tracing() { return makesil_module().level >= 35 && debug_file_ptr; }

// With weight 0 the position drops out and the direction is the same everywhere; otherwise it
// varies with P, so it must be worked out again whenever P moves.
unit_vector view_at(view_spec const &view, position const &P) {
    return normalise(view.direction + view.weight * (view.pos - P));
}

}  // namespace

unit_vector Point_sil_dir(position const &P, surface const &sf, view_spec const &view, vector const *previous,
                          par_pos const &uv) {
    unit_vector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    sf.point_prin_curv(P, d1, k1, d2, k2, uv);
    unit_vector const v = view_at(view, P);
    double const v1 = v % d1, v2 = v % d2;
    // In the principal frame t = (k2*v2, -k1*v1), which makes k1*t1*v1 + k2*t2*v2 zero: moving
    // along t does not tilt the normal towards or away from the view.
    unit_vector t = normalise(k2 * v2 * d1 - k1 * v1 * d2);
    if (!previous) {
        double const c = k1 * v1 * v1 + k2 * v2 * v2;
        unit_vector const N = sf.point_normal(P, uv);
        if (tracing()) {
            FILE *fp = debug_file_ptr;
            obri_fprintf(fp, "Point_sil_dir:\n\ttest point ");
            P.debug(fp);
            obri_fprintf(fp, "\n\tnormal ");
            N.debug(fp);
            obri_fprintf(fp, "\n\tview_vec ");
            v.debug(fp);
            obri_fprintf(fp, "\n\tsil_dir ");
            t.debug(fp);
            obri_fprintf(fp, "\n\tcurv ");
            debug_real(c, fp);
            obri_fprintf(fp, "\n\tview-normal product ");
            debug_real(N % v, fp);
            obri_fprintf(fp, "\n");
        }
        // Makes the sense independent of which way d1 and d2 happen to point. With N = (0,0,1), v
        // = d1 = (1,0,0), k1 = 2, k2 = 0 and d2 = (0,-1,0), t starts as (0,1,0) and the product is
        // -2, so it flips to (0,-1,0), just what d2 = (0,1,0) gives directly. A zero product
        // leaves t as it is.
        if (((N * t) % v) * c < 0.0)
            t = -t;
    } else if (t % *previous < 0.0) {
        t = -t;
    }
    return t;
}

// ---- dc_sursil

dc_sursil::dc_sursil(surface const &s, view_spec const &v) : dc_setup(s, NULL_REF, 0), view(v) {}

dc_point *dc_sursil::make_point(position const &P, par_pos const &uv1, par_pos const &, dc_point_type type) {
    if (type == dc_split2 || type == dc_split2_bw || type == dc_none || type == dc_term)
        return nullptr;
    surface const &S = surf();
    par_pos const uv = is_null_ref(uv1) ? S.param(P) : uv1;
    dc_point *p = new dc_point(P, uv, NULL_REF, type);
    p->normal[0] = S.point_normal(P, uv);
    if (type == dc_normal) {
        // Without a usable normal there is no tangent plane to hold a direction, so the point is
        // dropped before any branch is attached.
        if (p->normal[0].len() < resnor) {
            delete p;
            return nullptr;
        }
        unit_vector const t = Point_sil_dir(P, S, view, nullptr, uv);
        par_dir const pd = S.param_dir(t, uv);
        // Both branches carry the same direction t; only their sense tells arriving from leaving.
        dc_neighbour *in = new dc_neighbour(t, pd, NULL_REF);
        in->sense = dc_entering;
        dc_neighbour *out = new dc_neighbour(t, pd, NULL_REF);
        out->sense = dc_leaving;
        p->add(in);
        p->add(out);
    } else if (type == dc_isol || type == dc_split1 || type == dc_split1_bw) {
        p->add(new dc_neighbour(NULL_REF, NULL_REF, NULL_REF));
    }
    return p;
}

curve_interp *dc_sursil::make_curve_interp(int n, position const *pts, vector const *dirs, par_pos const *uv,
                                           par_pos const *) {
    // n may be negative; its magnitude is the number of points, while the interpolator gets n with
    // its sign.
    double const tol = bs3_curve_set_fitol(n < 0 ? -n : n, pts);
    return new sil_curve_interp(surf(), view, n, pts, dirs, tol, uv);
}

// ---- sil_curve_interp

sil_curve_interp::sil_curve_interp(surface const &s, view_spec const &v, int n, position const *pts,
                                   vector const *dirs, double fitol, par_pos const *uv)
    : curve_interp(n, pts, dirs, fitol, 1), uv_(nullptr), nuv_(0), view(v) {
    // Must come before keep_uv, which reads the surface back from surf_data.
    set_surface(0, &s, nullptr);
    keep_uv(uv, n < 0 ? -n : n);
}

sil_curve_interp::sil_curve_interp(sil_curve_interp const &o) : curve_interp(o), uv_(nullptr), nuv_(0), view(o.view) {
    keep_uv(o.uv_, o.nuv_);
}

sil_curve_interp &sil_curve_interp::operator=(sil_curve_interp const &o) {
    if (this != &o) {
        // The base goes first, so that keep_uv registers the new surface with this object's own
        // parameter array rather than the other's.
        curve_interp::operator=(o);
        view = o.view;
        keep_uv(o.uv_, o.nuv_);
    }
    return *this;
}

sil_curve_interp::~sil_curve_interp() { delete[] uv_; }

// The copy is made before the old array is freed, so a failed allocation leaves the object
// unchanged. A null uv or a count of zero stores no array and nuv_ = 0.
void sil_curve_interp::keep_uv(par_pos const *uv, int n) {
    par_pos *copy = nullptr;
    if (uv && n > 0) {
        copy = new par_pos[(size_t)n];
        for (int i = 0; i < n; ++i)
            copy[i] = uv[i];
    }
    delete[] uv_;
    uv_ = copy;
    nuv_ = copy ? n : 0;
    set_surface(0, surf_data[0].surf, uv_);
}

void sil_curve_interp::true_point(double tol, point_data &pt) const {
    surface const &S = surf();
    bool const tr = tracing();
    FILE *fp = debug_file_ptr;
    position P = pt.point;
    // The incoming tangent is kept for the whole refinement: it fixes the stepping direction and,
    // at the end, the sense of the new tangent.
    vector T = pt.direction;
    par_pos uv = pt.nsurf > 0 ? pt.uv[0] : S.param(P);
    if (tr) {
        obri_fprintf(fp, "Refine point ");
        P.debug(fp);
        obri_fprintf(fp, " to silhouette\n");
    }
    for (int step_no = 0; step_no < 20; ++step_no) {
        position foot;
        unit_vector N;
        par_pos const guess = uv;
        // The last step ran along the tangent plane and left the surface, so P is dropped back
        // onto it, starting from the previous parameters.
        S.point_perp(P, foot, N, guess, uv);
        P = foot;
        unit_vector const v = view_at(view, P);
        double const e = N % v;
        if (tr) {
            obri_fprintf(fp, "\tfoot ");
            P.debug(fp);
            obri_fprintf(fp, " normal ");
            N.debug(fp);
            obri_fprintf(fp, "\n\t\tview ");
            v.debug(fp);
            obri_fprintf(fp, " error ");
            debug_real(e, fp);
            obri_fprintf(fp, "\n");
        }
        if (fabs(e) < resnor)
            break;
        // Tangent to the surface and across the curve, so a step corrects the error without
        // sliding along the silhouette.
        unit_vector const s = normalise(N * T);
        unit_vector d1, d2;
        double k1 = 0.0, k2 = 0.0;
        S.point_prin_curv(P, d1, k1, d2, k2, uv);
        // An infinite curvature (an apex) is only compared: no step is taken there.
        if (!(fabs(k1) < 1e30) || !(fabs(k2) < 1e30))
            break;
        // Taken as the change of the normal per unit length along s; its part along v is the rate
        // at which the error changes.
        vector const dn = k1 * (s % d1) * d1 + k2 * (s % d2) * d2;
        double const slope = v % dn;
        // Flat across s: the error does not change along it.
        if (fabs(slope) < resnor)
            break;
        // Newton step: an error of 0.02 with slope 0.5 gives 0.04, and P moves by -0.04 along s.
        double const step = e / slope;
        if (tr) {
            obri_fprintf(fp, "\tstep ");
            debug_real(step, fp);
            obri_fprintf(fp, " along ");
            s.debug(fp);
            obri_fprintf(fp, "\n");
        }
        // Tested before moving, so on this exit P is still the foot that uv belongs to.
        if (fabs(step) < tol)
            break;
        P = P - step * s;
    }
    pt.direction = Point_sil_dir(P, S, view, &T, uv);
    pt.point = P;
    if (pt.nsurf > 0)
        pt.uv[0] = uv;
}

// Gives null when the fit has no curve.
int_cur *sil_curve_interp::make_int_cur() {
    bs3_curve c = obj_bs(0);
    if (!c)
        return nullptr;
    return new surf_int_cur(c, fitol(), surf(), par_bs(0), 1);
}

// Only surface 0 exists here; any other index returns 0 and leaves P and Suv untouched.
int sil_curve_interp::surf_eval(int i, par_pos const &uv, position &P, vector *Suv) const {
    if (i != 0 || !surf_data[0].surf)
        return 0;
    surf_data[0].surf->eval(uv, P, Suv);
    return 1;
}
