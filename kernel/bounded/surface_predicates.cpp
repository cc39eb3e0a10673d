/*
 * Classifies surfaces by type code, by the kind of a spline's definition or by saved name, and
 * does two pieces of cone geometry. The spline tests all go through definition(), which turns
 * non-splines and undefined splines into null, so they answer 0 for both. The foot search writes
 * the perpendicularity condition on an elliptical cone as a function of one angle, finds its zeros
 * quadrant by quadrant and keeps the candidate closest to a given position. Surfaces that are not
 * elliptical, or are degenerate, use their own point_perp instead.
 */
#include "kernel/bounded/surface_predicates.h"

#include <math.h>
#include <string.h>

#include "kernel/bounded/bounded_vbl_surface.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/derived/off_spl_sur.h"
#include "kernel/kerngeom/splsur/pipe_spl_sur.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/splsur/sum_spl_sur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/function.h"

int SUR_is_plane(surface const &s) { return s.type() == 1; }
int SUR_is_cone(surface const &s) { return s.type() == 2; }
int SUR_is_elliptical_cone(surface const &s) {
    return SUR_is_cone(s) && !static_cast<cone const &>(s).circular();
}
int SUR_is_sphere(surface const &s) { return s.type() == 3; }
int SUR_is_torus(surface const &s) { return s.type() == 4; }
int SUR_is_spline(surface const &s) { return s.type() == 10; }

namespace {

// The definition of a spline surface, null for other surfaces and undefined splines.
spl_sur const *definition(surface const &s) {
    if (!SUR_is_spline(s))
        return nullptr;
    return static_cast<spline const &>(s).get_spl_sur();
}

int spline_over(surface const &s, int kind) {
    spl_sur const *d = definition(s);
    return d != nullptr && d->type() == kind;
}

}  // namespace

int SUR_is_pipe(surface const &s) { return spline_over(s, pipe_spl_sur::id()); }
int SUR_is_rb_blend(surface const &s) { return spline_over(s, rb_blend_spl_sur::id()); }
int SUR_is_offset(surface const &s) { return spline_over(s, off_spl_sur::id()); }
int SUR_is_exact_spline(surface const &s) { return spline_over(s, exact_spl_sur::id()); }

int SUR_equiv_parametrisation(surface const &s) {
    if (SUR_is_plane(s) || SUR_is_cone(s) || SUR_is_sphere(s) || SUR_is_torus(s))
        return 1;
    return spline_over(s, exact_spl_sur::id()) || spline_over(s, sum_spl_sur::id()) ||
           spline_over(s, VBL_SURF::id());
}

surface const &SUR_offset_progenitor(surface const &s) {
    if (!SUR_is_offset(s))
        return null_ref_object<surface>();
    // The cast holds because SUR_is_offset has already found a definition of this kind, which also
    // means it is not null.
    surface const *p = static_cast<off_spl_sur const *>(definition(s))->get_progenitor();
    return p != nullptr ? *p : null_ref_object<surface>();
}

spline *SUR_offset_vertex_blend(surface const &s, double d) {
    VBL_SURF const *blend = SUR_vertex_blend(s);
    if (blend == nullptr)
        return nullptr;
    VBL_SURF *off = blend->offset(d);
    return off ? new spline(off) : nullptr;
}

int SUR_is_var_blend(surface const &s) {
    if (!SUR_is_spline(s))
        return 0;
    // The whole name must match, so a new variable blend kind has to be added here to be
    // recognised.
    static char const *const names[] = {"varblendsplsur-spline", "varblndsur-spline",    "srfsrfblndsur-spline",
                                        "crvcrvblndsur-spline",  "crvsrfblndsur-spline", "sfcvfreeblndsur-spline"};
    char const *name = s.type_name();
    if (name == nullptr)
        return 0;
    for (char const *n : names)
        if (strcmp(name, n) == 0)
            return 1;
    return 0;
}

// Solves 1 + u s = 0, s being the sine with its sign adjusted. A sine of 0.5 with a positive
// cosine gives -2, or 2 when reverse_u is set.
double SUR_cone_apex(cone const &c, int &flag) {
    // Leaves before the division below, as a cylinder has a zero sine and no apex.
    if (c.cylinder())
        return null;
    double s = c.sine_angle, co = c.cosine_angle;
    // Negating both keeps their ratio, and so the slope of the cone, while making the cosine
    // positive for the comparison below.
    if (co < 0.0) {
        s = -s;
        co = -co;
    }
    double apex = -1.0 / s;
    if (c.reverse_u)
        apex = -apex;
    // A half angle of 45 degrees or more sets the flag outright, as with sine 0.8 and cosine 0.6.
    // For a steeper cone it is 1 when exactly one of expanding() and reverse_u holds.
    if (fabs(s) >= co)
        flag = 1;
    else
        flag = (c.expanding() != 0) != (c.reverse_u != 0) ? 1 : 0;
    return apex;
}

namespace {

// K1 sin cos - K2 sin + K3 cos, whose zeros are the angles of the feet on the base ellipse.
class ELLIPSE_FOOT_FUNCTION : public FUNCTION {
    FVAL value_;

public:
    double coef1, coef2, coef3;
    ELLIPSE_FOOT_FUNCTION(double k1, double k2, double k3)
        : FUNCTION(resabs), value_(this), coef1(k1), coef2(k2), coef3(k3) {}
    // Gives the value with its first and second derivatives by angle. All three sit in one member
    // that the next call overwrites, so a caller that keeps a result must copy it.
    FVAL &fval(double t, char) override {
        double const s = sin(t), c = cos(t);
        value_.overwrite(coef1 * s * c - coef2 * s + coef3 * c, coef1 * (c * c - s * s) - coef2 * c - coef3 * s,
                         (coef2 * s - coef3 * c) - 4.0 * coef1 * s * c, t, FVAL_OTHER);
        return value_;
    }
    bool flat(FVAL &v) const override { return v.derivative() == 0.0; }
};

// Quadrant q covers the angles from q to q + 1 right angles. A zero coordinate counts as negative,
// so (1, 0) falls in quadrant 3, whose upper end is the full turn.
int quadrant(double x, double y) {
    if (x > 0.0)
        return y > 0.0 ? 0 : 3;
    return y > 0.0 ? 1 : 2;
}

}  // namespace

position SUR_relax(surface const &S, position const &P, position const &near) {
    position own;
    if (!SUR_is_cone(S) || static_cast<cone const &>(S).circular()) {
        S.point_perp(P, own);
        return own;
    }
    cone const &k = static_cast<cone const &>(S);
    position const O = k.base.centre;
    unit_vector const n = k.base.normal;
    vector const M = k.base.major_axis;
    vector const m = k.base.radius_ratio * (n * M);
    double const a = M.len(), b = m.len();
    // Either semi-axis being this short would leave no usable direction to normalise.
    if (a <= resnor || b <= resnor) {
        S.point_perp(P, own);
        return own;
    }
    unit_vector const Mu = normalise(M), mu = normalise(m);
    vector const w = P - O, wn = near - O;
    // From here on P is held in the frame of the ellipse: x along the major axis, y along the
    // minor one, z along the normal from the centre.
    double const x = Mu % w, y = mu % w, z = n % w;
    double const xn = Mu % wn, yn = mu % wn;
    bool const cyl = k.cylinder();
    double e = 0.0, K1, K2, K3;
    if (cyl) {
        // Setting the angular derivative of the squared distance to (a cos, b sin) to zero gives
        // these coefficients; z plays no part on a cylinder.
        K1 = a * a - b * b;
        K2 = a * x;
        K3 = b * y;
    } else {
        // e is the signed height of the base above the apex: a = 3 with sine 0.6 and cosine 0.8
        // gives 4. The coefficients come from putting the best point on each ruling into the
        // perpendicularity condition and clearing the denominator.
        e = a * k.cosine_angle / k.sine_angle;
        K1 = (a * a - b * b) * e * (z + e);
        K2 = (e * e + b * b) * a * x;
        K3 = (e * e + a * a) * b * y;
    }
    position best = own;
    bool found = false;
    EXCEPTION_BEGIN
        ELLIPSE_FOOT_FUNCTION *volatile f = nullptr;
        FVAL *volatile lo = nullptr;
        FVAL *volatile hi = nullptr;
    EXCEPTION_TRY
        f = new ELLIPSE_FOOT_FUNCTION(K1, K2, K3);
        // The quadrant of (K2, K3) is sure to hold a zero: with both positive, the function is K3
        // at angle 0 and -K2 at a right angle, so its sign changes. The quadrant of near is
        // searched first, for a foot on that side.
        int const qn = quadrant(xn, yn), qp = quadrant(K2, K3);
        for (int pass = 0; pass < 2; ++pass) {
            int const q = pass == 0 ? qn : qp;
            if (pass == 1 && qp == qn)
                break;
            lo = f->fval(q * HALF_PI, 'U').copy();
            hi = f->fval((q + 1) * HALF_PI, 'U').copy();
            f->find_roots(*lo, *hi);
            delete lo;
            // Cleared after each delete, because the cleanup block deletes lo and hi again if a
            // later step fails.
            lo = nullptr;
            delete hi;
            hi = nullptr;
        }
        double best_d = 0.0;
        for (ROOT *r = f->first_root(); r; r = r->next()) {
            double const th = r->t(), c = cos(th), s = sin(th);
            position cand;
            if (cyl) {
                cand = O + c * M + s * m + z * n;
            } else {
                // Projects P on the ruling at this angle, measured from the apex: v is 0 at the
                // apex and 1 on the base ellipse, which is why the height along the normal is (v -
                // 1) e.
                double const v = (a * x * c + b * y * s + e * (z + e)) / (a * a * c * c + b * b * s * s + e * e);
                cand = O + v * (c * M + s * m) + (v - 1.0) * e * n;
            }
            // Candidates are ranked by distance to near, not to P, so the result stays on the
            // caller's side even if another foot is closer to P. On a tie the earlier root is
            // kept.
            double const d = (cand - near).len_sq();
            if (!found || d < best_d) {
                best = cand;
                best_d = d;
                found = true;
            }
        }
    EXCEPTION_CATCH(true)
        delete lo;
        delete hi;
        delete f;
    EXCEPTION_END
    if (!found)
        S.point_perp(P, best);
    return best;
}
