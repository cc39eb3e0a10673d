// The four kinds of vertex-blend side and their factories.

#include <math.h>

#include <memory>

#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// Returned where a derivative vanishes or cannot be worked out.
vector const zero_vec(0.0, 0.0, 0.0);

// Owns a B-spline curve for the length of a computation, so that an error on the way frees it.
struct bs3_curve_owner {
    bs3_curve c = nullptr;
    bs3_curve_owner() = default;
    bs3_curve_owner(bs3_curve_owner const &) = delete;
    bs3_curve_owner &operator=(bs3_curve_owner const &) = delete;
    ~bs3_curve_owner() {
        if (c != nullptr)
            bs3_curve_delete(c);
    }
    // Hands the curve to the caller and clears the pointer, so the destructor then has nothing to
    // free.
    bs3_curve release() {
        bs3_curve r = c;
        c = nullptr;
        return r;
    }
};

// The parameter-space counterpart: a non-null c is owned here until release() is called.
struct bs2_curve_owner {
    bs2_curve c = nullptr;
    bs2_curve_owner() = default;
    bs2_curve_owner(bs2_curve_owner const &) = delete;
    bs2_curve_owner &operator=(bs2_curve_owner const &) = delete;
    ~bs2_curve_owner() {
        if (c != nullptr)
            bs2_curve_delete(c);
    }
    bs2_curve release() {
        bs2_curve r = c;
        c = nullptr;
        return r;
    }
};

// The bounded surface of a pcurve's surface over its whole parameter range.
BOUNDED_SURFACE *whole_bounded(pcurve const &p) {
    // The result is newly made and belongs to the caller. It is built from the pcurve's surface,
    // so callers delete it before the pcurve.
    surface const *s = p.surf();
    return BSF_make_bounded_surface(s, s->param_range());
}

// The rate of change along a parameter-space curve of the projection of X on the surface's
// tangent plane (X held fixed); zero where the tangent vectors are dependent.
vector carried_rate(SVEC &sv, vector const &X, par_vec const &d1) {
    // duv holds the components of X along Pu and Pv; duv_u and duv_v are their rates in u and v.
    par_vec duv, duv_u, duv_v;
    if (!sv.directions(X, duv, duv_u, duv_v))
        return zero_vec;
    // Product rule on Pu * duv.u + Pv * duv.v: the second derivatives account for the turning
    // tangents, the last two terms for the changing components. With d1 = (1, 0) it comes down to
    // Puu * duv.u + Puv * duv.v + Pu * duv_u.u + Pv * duv_u.v.
    double const u1 = d1.u, v1 = d1.v;
    return sv.Puu() * (u1 * duv.u) + sv.Puv() * (u1 * duv.v + v1 * duv.u) + sv.Pvv() * (v1 * duv.v) +
           sv.Pu() * (u1 * duv_u.u + v1 * duv_v.u) + sv.Pv() * (u1 * duv_u.v + v1 * duv_v.v);
}

}  // namespace

// ===================================================================== PCURVE

BDY_GEOM_PCURVE::BDY_GEOM_PCURVE(int cross_curve, double fullness, int smooth0, int smooth1,
                                 unit_vector const &magic)
    : BDY_GEOM(cross_curve, fullness, smooth0, smooth1, magic), pcur(nullptr), space_curve(nullptr),
      support(nullptr), svec(), uv_l(0, 0), uv_ll(0, 0), uv_level(-1), box_cache(), box_valid(0),
      accurate_flag(-1) {}

// Copies delegate to the plain constructor, so that the side owns each piece as it is made and
// an error on the way frees it.
BDY_GEOM_PCURVE::BDY_GEOM_PCURVE(BDY_GEOM_PCURVE const &other)
    : BDY_GEOM_PCURVE(other.cross_curve_, other.fullness_, other.smooth0_, other.smooth1_, other.magic_) {
    // The copy lies on the same surface, so an answer already worked out still holds.
    accurate_flag = other.accurate_flag;
    if (other.pcur)
        pcur = new pcurve(*other.pcur);
    if (other.space_curve)
        space_curve = other.space_curve->copy_curve();
    // svec works on this object's own support surface, so a copy builds both instead of sharing
    // them.
    if (pcur)
        make_support();
}

BDY_GEOM_PCURVE::~BDY_GEOM_PCURVE() {
    // svec refers to the support surface, so it is cleared before that surface is deleted.
    svec = SVEC();
    delete support;
    delete space_curve;
    delete pcur;
}

// Builds the new support and moves svec onto it before the old one is deleted, so svec is not left
// on a freed surface. It has to be called whenever pcur is replaced or moved.
void BDY_GEOM_PCURVE::make_support() {
    std::unique_ptr<BOUNDED_SURFACE> bs(whole_bounded(*pcur));
    svec = SVEC(bs.get(), 0.0, 0.0);
    delete support;
    support = bs.release();
    // svec now stands at (0, 0), not at the current l, so the next query must evaluate the pcurve
    // again.
    uv_level = -1;
}

// Both copies are made before anything old is deleted, so an error while copying leaves the side
// as it was. A null reference for the space curve is allowed; cur() then fits a curve of its own.
void BDY_GEOM_PCURVE::set_geometry(pcurve const &pc, curve const &space) {
    std::unique_ptr<pcurve> p(new pcurve(pc));
    // With the range set to 0..1, l itself is the pcurve's parameter and no scaling is needed in
    // the derivatives.
    p->reparam(0.0, 1.0);
    std::unique_ptr<curve> c(is_null_ref(space) ? nullptr : space.copy_curve());
    delete pcur;
    delete space_curve;
    pcur = p.release();
    space_curve = c.release();
    make_support();
    box_valid = 0;
    accurate_flag = -1;
}

BDY_GEOM *BDY_GEOM_PCURVE::copy() const { return new BDY_GEOM_PCURVE(*this); }

// Only marks the cached data as stale; evaluation waits until a query needs it.
void BDY_GEOM_PCURVE::_set_l() { uv_level = -1; }

// Brings the pcurve and surface data up to the order asked for. A normal is built from first
// derivatives of the surface, so it needs one order more than a position: Nl() asks for level 1
// with normals, giving k = 2.
void BDY_GEOM_PCURVE::_prepare_l(int level, int normals) {
    int const k = normals ? level + 1 : level;
    // Data of a higher order also serves lower requests, so P() after Pll() evaluates nothing.
    if (uv_level >= k)
        return;
    par_pos uv;
    if (k >= 2)
        pcur->eval(l_, uv, uv_l, uv_ll);
    else if (k >= 1)
        pcur->eval(l_, uv, uv_l);
    else
        pcur->eval(l_, uv);
    svec.overwrite(uv);
    svec.prepare_data(k < 2 ? k : 2);
    uv_level = k;
}

position BDY_GEOM_PCURVE::P() {
    _prepare_l(0, 0);
    return svec.P();
}

// Chain rule through the surface: the pcurve's velocity (u', v') weights the surface tangents.
vector BDY_GEOM_PCURVE::Pl() {
    _prepare_l(1, 0);
    return svec.Pu() * uv_l.u + svec.Pv() * uv_l.v;
}

// Second-order chain rule; the uv_ll terms carry the bending of the pcurve in parameter space.
vector BDY_GEOM_PCURVE::Pll() {
    _prepare_l(2, 0);
    double const u1 = uv_l.u, v1 = uv_l.v;
    return svec.Puu() * (u1 * u1) + svec.Puv() * (2.0 * u1 * v1) + svec.Pvv() * (v1 * v1) + svec.Pu() * uv_ll.u +
           svec.Pv() * uv_ll.v;
}

vector BDY_GEOM_PCURVE::N() {
    _prepare_l(0, 1);
    return svec.N();
}

vector BDY_GEOM_PCURVE::Nl() {
    _prepare_l(1, 1);
    unit_vector n;
    vector Nd[2];
    // normals() reports how many orders of derivative it could supply; with none there is no rate
    // to combine, and zero is returned.
    if (svec.normals(n, Nd, 1) < 1)
        return zero_vec;
    return Nd[0] * uv_l.u + Nd[1] * uv_l.v;
}

// Second derivatives of the normal are used only where accurate() holds; elsewhere the answer is
// zero. The weights show the layout of Nd: u, v, uu, uv, vv.
vector BDY_GEOM_PCURVE::Nll() {
    if (!accurate())
        return zero_vec;
    _prepare_l(2, 1);
    unit_vector n;
    vector Nd[5];
    if (svec.normals(n, Nd, 2) < 2)
        return zero_vec;
    double const u1 = uv_l.u, v1 = uv_l.v;
    return Nd[2] * (u1 * u1) + Nd[3] * (2.0 * u1 * v1) + Nd[4] * (v1 * v1) + Nd[0] * uv_ll.u + Nd[1] * uv_ll.v;
}

// The rate contains second derivatives of the surface, hence level 2 although only uv_l is used
// from the pcurve.
vector BDY_GEOM_PCURVE::_Xderiv(vector const &X) {
    _prepare_l(2, 0);
    return carried_rate(svec, X, uv_l);
}

// Decided once per geometry and then remembered: -1 means not yet known. Exact splines and
// surfaces that are not parametric count as accurate.
int BDY_GEOM_PCURVE::accurate() {
    if (accurate_flag < 0) {
        surface const *s = pcur->surf();
        accurate_flag = (SUR_is_exact_spline(*s) || !s->parametric()) ? 1 : 0;
    }
    return accurate_flag;
}

// On a cone the normal of its base ellipse is taken directly; other surfaces use the general rule
// of the base class.
unit_vector BDY_GEOM_PCURVE::_compute_magic() {
    surface const *s = pcur->surf();
    if (SUR_is_cone(*s))
        return static_cast<cone const *>(s)->base.normal;
    return BDY_GEOM::_compute_magic();
}

// The box is taken from a spline through the two end points with the end directions as tangents.
// Computing it moves l to 1, so a caller that depends on l must set it again afterwards.
box BDY_GEOM_PCURVE::bound() {
    if (!box_valid) {
        set_l(0.0);
        unit_vector const T0 = normalise(Pl());
        position pts[2];
        pts[0] = P();
        set_l(1.0);
        unit_vector const T1 = normalise(Pl());
        pts[1] = P();
        bs3_curve_owner c;
        double achieved = 0.0;
        c.c = bs3_curve_interp(2, pts, T0, T1, 0.0, achieved);
        box_cache = bs3_curve_box(c.c, 0.0);
        box_valid = 1;
    }
    return box_cache;
}

BDY_GEOM &BDY_GEOM_PCURVE::operator*=(transf const &t) {
    BDY_GEOM::operator*=(t);
    *pcur *= t;
    // The old support was built from the surface before the move, so it is replaced once the
    // pcurve has been transformed.
    make_support();
    if (space_curve)
        *space_curve *= t;
    return *this;
}

// The caller owns the returned curve, which is used over 0..1. A stored space curve is copied
// without being reparametrised; otherwise a spline is fitted, which leaves l at 1.
curve *BDY_GEOM_PCURVE::cur(double &start, double &end) {
    start = 0.0;
    end = 1.0;
    if (space_curve)
        return space_curve->copy_curve();
    position pts[10];
    unit_vector T0, T1;
    for (int i = 0; i < 10; ++i) {
        // Ten points divide the side into nine equal steps: i = 3 gives l = 1/3, and i = 9 gives
        // exactly 1, where the end direction is taken.
        set_l(i / 9.0);
        pts[i] = P();
        if (i == 0)
            T0 = normalise(Pl());
        if (i == 9)
            T1 = normalise(Pl());
    }
    bs3_curve_owner c3;
    double achieved = 0.0;
    c3.c = bs3_curve_interp(10, pts, T0, T1, 0.005, achieved);
    // The fitted spline has to run over the same 0..1 range as the pcurve, and as the start and
    // end reported to the caller.
    bs3_curve_reparam(0.0, 1.0, c3.c);
    bs2_curve_owner c2;
    // The pcurve's spline is copied because the new curve takes ownership of it. For a reversed
    // pcurve the copy is turned round so that both splines run with l.
    c2.c = bs2_curve_copy(pcur->cur());
    if (pcur->reversed())
        bs2_curve_reverse(c2.c);
    std::unique_ptr<par_int_cur> def(new par_int_cur(c3.c, 0.005, *pcur->surf(), c2.c, 1));
    // Ownership passes only once the par_int_cur exists; until then the two owners must free the
    // splines if an error occurs.
    c3.release();
    c2.release();
    return new intcurve(def.release());
}

// ===================================================================== PLANE

BDY_GEOM_PLANE::BDY_GEOM_PLANE(int cross_curve, double fullness, int smooth0, int smooth1, unit_vector const &magic)
    : BDY_GEOM(cross_curve, fullness, smooth0, smooth1, magic), base_curve(nullptr), a_(0.0), b_(0.0), level_(-1),
      one_sided_(1), cP(0, 0, 0), cPt(0, 0, 0), cPtt(0, 0, 0), normal_(0.0, 0.0, 0.0) {}

BDY_GEOM_PLANE::BDY_GEOM_PLANE(BDY_GEOM_PLANE const &other)
    : BDY_GEOM_PLANE(other.cross_curve_, other.fullness_, other.smooth0_, other.smooth1_, other.magic_) {
    copy_curve_from(other);
}

BDY_GEOM_PLANE::~BDY_GEOM_PLANE() { delete base_curve; }

// Meant for a newly constructed side: an existing base_curve would be overwritten without being
// deleted. Cached points are not copied, so the level starts at -1.
void BDY_GEOM_PLANE::copy_curve_from(BDY_GEOM_PLANE const &other) {
    base_curve = other.base_curve ? other.base_curve->copy_curve() : nullptr;
    a_ = other.a_;
    b_ = other.b_;
    one_sided_ = other.one_sided_;
    normal_ = other.normal_;
    level_ = -1;
}

// The copy is taken before the old curve is deleted, so c may be the curve this side already
// holds.
void BDY_GEOM_PLANE::set_curve(curve const &c, double a, double b) {
    std::unique_ptr<curve> copy(c.copy_curve());
    // l = 0 is always at c(a): a reversed range reverses the curve.
    if (a > b) {
        // Negating maps parameter t to -t, so the limits change sign too. A range from 3 to 1
        // becomes -3 to -1, and l = 0 still lies at the original c(3).
        copy->negate();
        a = -a;
        b = -b;
    }
    delete base_curve;
    base_curve = copy.release();
    a_ = a;
    b_ = b;
    level_ = -1;
}

void BDY_GEOM_PLANE::set_geometry(curve const &c, unit_vector const &normal, double a, double b) {
    set_curve(c, a, b);
    normal_ = normal;
}

BDY_GEOM *BDY_GEOM_PLANE::copy() const { return new BDY_GEOM_PLANE(*this); }

// At the ends the derivatives are taken from inside the range, from above at l = 0 and from below
// at l = 1, in case the curve has a break there. Inside the range, or when one_sided_ is off, no
// side is chosen.
int BDY_GEOM_PLANE::eval_side() const {
    if (!one_sided_)
        return 0;
    return l_ <= 0.0 ? +1 : l_ >= 1.0 ? -1 : 0;
}

void BDY_GEOM_PLANE::_set_l() { level_ = -1; }

// Evaluates the curve only when the cached level is too low. cPt and cPtt are derivatives in the
// curve's own parameter, not in l.
void BDY_GEOM_PLANE::eval_to(int level) {
    if (level_ >= level)
        return;
    int const side = eval_side();
    evaluate_curve_side const cs =
        side > 0 ? evaluate_curve_above : side < 0 ? evaluate_curve_below : evaluate_curve_unknown;
    vector *d[2] = {&cPt, &cPtt};
    // l maps linearly onto the curve's range: with a_ = 2 and a length of 4, l = 0.25 evaluates at
    // 3.
    base_curve->evaluate(a_ + l_ * len(), cP, d, level < 0 ? 0 : level, cs);
    level_ = level;
}

void BDY_GEOM_PLANE::_prepare_l(int level, int) { eval_to(level); }

position BDY_GEOM_PLANE::P() {
    eval_to(0);
    return cP;
}

// Converts from the curve's parameter to l: one factor of the range length per derivative. For a
// length of 4, cPt is multiplied by 4 here and cPtt by 16 in Pll().
vector BDY_GEOM_PLANE::Pl() {
    eval_to(1);
    return len() * cPt;
}

vector BDY_GEOM_PLANE::Pll() {
    eval_to(2);
    return (len() * len()) * cPtt;
}

// The normal is constant along the side, so both Nl() and _Xderiv() are zero. It is the zero
// vector when the side was made without a normal.
vector BDY_GEOM_PLANE::N() { return normal_; }

vector BDY_GEOM_PLANE::Nl() { return zero_vec; }

vector BDY_GEOM_PLANE::_Xderiv(vector const &) { return zero_vec; }

box BDY_GEOM_PLANE::bound() { return base_curve->bound(interval(a_, b_)); }

// The range handed back is the curve's own a_ to b_, not 0..1 as for a pcurve side. The caller
// owns the copy.
curve *BDY_GEOM_PLANE::cur(double &start, double &end) {
    start = a_;
    end = b_;
    return base_curve->copy_curve();
}

// Finds the l whose point lies nearest X, starting from a guess in l, and returns 0 if there is
// none on the side. A parameter out of range leaves l unchanged.
int BDY_GEOM_PLANE::_param(position const &X, double guess) {
    double const L = len();
    // A side of no length has no parameter to find.
    if (!(fabs(L) > resnor))
        return 0;
    double const t = base_curve->param(X, parameter(a_ + guess * L));
    // With a_ = 2 and L = 4, a curve parameter of 5 gives lam = 0.75.
    double const lam = (t - a_) / L;
    if (lam < -resabs || lam > 1.0 + resabs)
        return 0;
    set_l(lam);
    // Accepts the point only if the line from it to X is perpendicular to the side. l has already
    // moved by now, even when this test fails.
    return fabs(Pl() % (X - P())) <= resabs;
}

BDY_GEOM &BDY_GEOM_PLANE::operator*=(transf const &t) {
    BDY_GEOM::operator*=(t);
    *base_curve *= t;
    normal_ *= t;
    // The cached point and derivatives belong to the curve before the move.
    level_ = -1;
    return *this;
}

// ===================================================================== CIRCLE

BDY_GEOM_CIRCLE::BDY_GEOM_CIRCLE(int cross_curve, double fullness, int smooth0, int smooth1,
                                 unit_vector const &magic)
    : BDY_GEOM_PLANE(cross_curve, fullness, smooth0, smooth1, magic), radius_(0.0), form_(cylinder),
      torus_centre(0, 0, 0), pipe_pcur(nullptr), pipe_surface(nullptr), twist0(0, 0, 0), twist1(0, 0, 0) {
    // An ellipse has the same derivatives from both directions, so the ends need no one-sided
    // evaluation.
    one_sided_ = 0;
}

BDY_GEOM_CIRCLE::BDY_GEOM_CIRCLE(BDY_GEOM_CIRCLE const &other)
    : BDY_GEOM_CIRCLE(other.cross_curve_, other.fullness_, other.smooth0_, other.smooth1_, other.magic_) {
    copy_curve_from(other);
    radius_ = other.radius_;
    form_ = other.form_;
    switch (form_) {
    case torus: torus_centre = other.torus_centre; break;
    case pipe:
        // The copy needs its own pcurve and a surface built from it, because each side deletes its
        // own pair in drop_pipe().
        pipe_pcur = new pcurve(*other.pipe_pcur);
        make_pipe_surface();
        break;
    case given_twist:
        twist0 = other.twist0;
        twist1 = other.twist1;
        break;
    default: break;
    }
}

BDY_GEOM_CIRCLE::~BDY_GEOM_CIRCLE() { drop_pipe(); }

// The surface goes first, as it was built from the pcurve's surface. The pointers are cleared
// because this can run several times: on new geometry, after the end twists are taken and on
// destruction.
void BDY_GEOM_CIRCLE::drop_pipe() {
    delete pipe_surface;
    pipe_surface = nullptr;
    delete pipe_pcur;
    pipe_pcur = nullptr;
}

void BDY_GEOM_CIRCLE::make_pipe_surface() {
    // Made before the old surface is deleted, so an error leaves the old one in place.
    BOUNDED_SURFACE *made = whole_bounded(*pipe_pcur);
    delete pipe_surface;
    pipe_surface = made;
}

// Steps common to all forms. The ellipse must be a circle, since N() divides by this single radius
// to get a unit vector. normal_ is cleared because a circle side works out its normal at each l.
void BDY_GEOM_CIRCLE::set_circle(ellipse const &e, double a, double b) {
    set_curve(e, a, b);
    radius_ = e.major_axis.len();
    normal_ = unit_vector(0.0, 0.0, 0.0);
    drop_pipe();
}

void BDY_GEOM_CIRCLE::set_geometry(ellipse const &e, double a, double b) {
    set_circle(e, a, b);
    form_ = cylinder;
}

void BDY_GEOM_CIRCLE::set_geometry(ellipse const &e, double a, double b, position const &centre) {
    set_circle(e, a, b);
    form_ = torus;
    torus_centre = centre;
}

void BDY_GEOM_CIRCLE::set_geometry(ellipse const &e, double a, double b, pcurve const &p) {
    // Noted before set_circle(), which may reverse the curve; the pcurve must be reversed with it
    // so that both start at the same end.
    bool const reversed = a > b;
    set_circle(e, a, b);
    form_ = pipe;
    std::unique_ptr<pcurve> pc(new pcurve(p));
    if (reversed)
        pc->negate();
    // After this the pcurve's parameter is l, as _Xderiv() needs when it evaluates at l_.
    pc->reparam(0.0, 1.0);
    pipe_pcur = pc.release();
    make_pipe_surface();
}

void BDY_GEOM_CIRCLE::set_geometry(ellipse const &e, double a, double b, vector const &t0, vector const &t1) {
    set_circle(e, a, b);
    form_ = given_twist;
    twist0 = t0;
    twist1 = t1;
}

BDY_GEOM *BDY_GEOM_CIRCLE::copy() const { return new BDY_GEOM_CIRCLE(*this); }

void BDY_GEOM_CIRCLE::_set_l() { level_ = -1; }

// The normal points from the centre to the point, with length 1 on a circle. The centre is fixed,
// so its derivatives are just Pl() and Pll() divided by the radius.
vector BDY_GEOM_CIRCLE::N() {
    eval_to(0);
    ellipse const *e = static_cast<ellipse const *>(base_curve);
    return (cP - e->centre) / radius_;
}

vector BDY_GEOM_CIRCLE::Nl() { return Pl() / radius_; }

vector BDY_GEOM_CIRCLE::Nll() { return Pll() / radius_; }

int BDY_GEOM_CIRCLE::_param(position const &X, double guess) {
    double const L = len();
    if (!(fabs(L) > resnor))
        return 0;
    double t = base_curve->param(X, parameter(a_ + guess * L));
    // The ellipse answers its own principal angle: move it by whole turns next to the arc, so
    // that an arc across the seam still finds its parameter.
    double const period = base_curve->param_period() > 0.0 ? base_curve->param_period() : TWO_PI;
    // Picks the whole number of turns that brings t closest to the middle of the arc. For an arc
    // from 6 to 7 and t = 0.3, the shift is floor(6.2 / 6.283 + 0.5) = 1, so t becomes 6.583 and
    // lam 0.583.
    double const shift = floor(((a_ + b_) / 2.0 - t) / period + 0.5);
    t += shift * period;
    double const lam = (t - a_) / L;
    // l is set before the range test, so after a miss it holds the value found outside the side.
    set_l(lam);
    return lam > -resabs && lam < 1.0 + resabs;
}

// Rate of the projection of a fixed X on the cylinder's tangent plane. The part along the axis is
// constant, so only (X % cPt) * cPt / r2 changes, and the product rule gives two terms. For radius
// 2, cPt = (-2, 0, 0), cPtt = (0, -2, 0) and X = (1, 0, 0), the result is (0, len(), 0).
vector BDY_GEOM_CIRCLE::cylinder_rule(vector const &X) {
    eval_to(2);
    double const r2 = radius_ * radius_;
    return (len() / r2) * ((X % cPt) * cPtt + (X % cPtt) * cPt);
}

// Rate along the side of the projection of a fixed X on the tangent plane of the surface that the
// circle lies on. Each form supplies that plane differently; cylinder is the default case.
vector BDY_GEOM_CIRCLE::_Xderiv(vector const &X) {
    switch (form_) {
    case torus: {
        eval_to(2);
        ellipse const *e = static_cast<ellipse const *>(base_curve);
        // The torus axis is perpendicular both to the circle's normal and to the line from the
        // torus centre to the circle's centre. W then points round the torus at the current point,
        // and its length is the distance from the axis.
        vector const A = normalise(e->normal * (e->centre - torus_centre));
        vector const W = A * (cP - torus_centre);
        vector const W1 = A * cPt;
        double const g = W % W;
        // A point on the torus axis, or a circle centred on it, has no torus direction: the
        // cylinder rule holds there.
        if (A.len_sq() < 0.5 || !(g > resnor))
            return cylinder_rule(X);
        double const r2 = radius_ * radius_;
        // cPt and W are perpendicular and span the tangent plane, so the projection is the sum of
        // the parts along each. The last two terms are the quotient rule for (X % W) * W / g,
        // where g varies along the side.
        return len() * (((X % cPt) / r2) * cPtt + ((X % cPtt) / r2) * cPt + ((X % W) / g) * W1 +
                        (((X % W1) * g - 2.0 * (X % W) * (W % W1)) / (g * g)) * W);
    }
    case pipe: {
        par_pos uv;
        par_vec d1;
        pipe_pcur->eval(l_, uv, d1);
        SVEC sv(pipe_surface, uv);
        // The pcurve's surface is used only if its point agrees with the circle's point to within
        // resabs; otherwise the cylinder rule stands in.
        vector V;
        if (VEC_zero(P() - sv.P(), resabs))
            V = carried_rate(sv, X, d1);
        else
            V = cylinder_rule(X);
        // The twist at the start must be asked for before the one at the end: reading l = 1 drops
        // the pipe data, and twist0 is then returned as it stands.
        if (l_ == 0.0)
            twist0 = V;
        if (l_ == 1.0) {
            // The set-up has taken both end twists: the side goes on in the given-twist form.
            twist1 = V;
            // sv refers to pipe_surface, so it is emptied before drop_pipe() deletes that surface.
            sv = SVEC();
            drop_pipe();
            form_ = given_twist;
        }
        return V;
    }
    case given_twist:
        // X plays no part in this form: the end twists are returned as stored, and points between
        // the ends give zero.
        if (l_ == 0.0)
            return twist0;
        if (l_ == 1.0)
            return twist1;
        return zero_vec;
    default: return cylinder_rule(X);
    }
}

BDY_GEOM &BDY_GEOM_CIRCLE::operator*=(transf const &t) {
    BDY_GEOM_PLANE::operator*=(t);
    // The transform may scale the circle, so its size is read again from the moved curve; the sign
    // of the stored radius is kept.
    double const r = static_cast<ellipse const *>(base_curve)->major_axis.len();
    radius_ = radius_ < 0.0 ? -r : r;
    switch (form_) {
    case torus: torus_centre *= t; break;
    case pipe:
        *pipe_pcur *= t;
        // The pipe surface was made from the pcurve before the move and has to be rebuilt from the
        // moved one.
        make_pipe_surface();
        break;
    case given_twist:
        twist0 *= t;
        twist1 *= t;
        break;
    default: break;
    }
    return *this;
}

// ===================================================================== DEG

BDY_GEOM_DEG::BDY_GEOM_DEG(int cross_curve, double fullness, int smooth0, int smooth1, unit_vector const &magic)
    : BDY_GEOM(cross_curve, fullness, smooth0, smooth1, magic), point_(0, 0, 0), normal0_(0.0, 0.0, 0.0),
      binormal_(0.0, 0.0, 0.0), normal1_(0.0, 0.0, 0.0), turn_angle_(0.0), n_level(-1), cached_N(0, 0, 0),
      cached_Nl(0, 0, 0), cached_Nll(0, 0, 0) {}

// Geometry is copied but the normal cache is not; n_level = -1 makes the first query fill it.
BDY_GEOM_DEG::BDY_GEOM_DEG(BDY_GEOM_DEG const &other)
    : BDY_GEOM(other), point_(other.point_), normal0_(other.normal0_), binormal_(other.binormal_),
      normal1_(other.normal1_), turn_angle_(other.turn_angle_), n_level(-1), cached_N(0, 0, 0),
      cached_Nl(0, 0, 0), cached_Nll(0, 0, 0) {}

BDY_GEOM_DEG::~BDY_GEOM_DEG() {}

// The side is a single point whose normal turns from n0 to n1 as l goes from 0 to 1. For n0 = (1,
// 0, 0) and n1 = (0, 1, 0) the turn angle is a quarter turn and the binormal is (0, 1, 0).
void BDY_GEOM_DEG::set_geometry(position const &p, unit_vector const &n0, unit_vector const &n1) {
    point_ = p;
    normal0_ = n0;
    normal1_ = n1;
    double c = n0 % n1;
    if (fabs(c - 1.0) > resnor) {
        // Rounding can take the product of two unit vectors just past 1 in size, where acos has no
        // value.
        c = c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c;
        turn_angle_ = acos(c);
        // The double cross product leaves the part of n1 perpendicular to n0, so the binormal
        // points the way the normal turns.
        binormal_ = normalise((n0 * n1) * n0);
    } else {
        // Equal normals define no plane to turn in; a zero angle and binormal keep N() at n0 for
        // every l.
        turn_angle_ = 0.0;
        binormal_ = unit_vector(0.0, 0.0, 0.0);
    }
    n_level = -1;
}

BDY_GEOM *BDY_GEOM_DEG::copy() const { return new BDY_GEOM_DEG(*this); }

// Position needs no preparation, so only requests for normals do any work. The normal turns at a
// steady rate: for a quarter turn, l = 0.5 gives equal parts of normal0_ and binormal_.
void BDY_GEOM_DEG::_prepare_l(int level, int normals) {
    if (!normals || n_level >= level)
        return;
    double const phi = l_ * turn_angle_;
    double const c = cos(phi), s = sin(phi);
    cached_N = c * normal0_ + s * binormal_;
    if (level >= 1)
        cached_Nl = turn_angle_ * (c * binormal_ - s * normal0_);
    // Differentiating the rotation twice gives the normal itself times minus the angle squared.
    if (level >= 2)
        cached_Nll = -(turn_angle_ * turn_angle_) * cached_N;
    n_level = level;
}

vector BDY_GEOM_DEG::N() {
    _prepare_l(0, 1);
    return cached_N;
}

vector BDY_GEOM_DEG::Nl() {
    _prepare_l(1, 1);
    return cached_Nl;
}

vector BDY_GEOM_DEG::Nll() {
    _prepare_l(2, 1);
    return cached_Nll;
}

// W is the derivative of n by the turn angle. Differentiating X - (X % n) * n with X fixed gives
// the two terms, times the angle for the rate in l; without a turn the result is zero.
vector BDY_GEOM_DEG::_Xderiv(vector const &X) {
    vector const n = N();
    vector const W = (normal0_ * binormal_) * n;
    return -turn_angle_ * ((X % W) * n + (X % n) * W);
}

// A single point has no parameter to find, so the answer is 0. l is put outside 0..1 on the side
// of the guess: 0.7 gives 2, while 0.5 or less gives -1.
int BDY_GEOM_DEG::_param(position const &, double guess) {
    set_l(guess > 0.5 ? 2.0 : -1.0);
    return 0;
}

BDY_GEOM &BDY_GEOM_DEG::operator*=(transf const &t) {
    BDY_GEOM::operator*=(t);
    point_ *= t;
    normal0_ *= t;
    binormal_ *= t;
    normal1_ *= t;
    // The cached normals point in the directions before the move.
    n_level = -1;
    return *this;
}

// ===================================================================== factories

BDY_GEOM *make_BDY_GEOM(int cross_curve, pcurve const &pc, curve const &space, double fullness, int smooth0,
                        int smooth1, unit_vector const &magic) {
    // The unique_ptr frees the side if set_geometry() fails; on success the caller owns it. The
    // other factories work the same way.
    std::unique_ptr<BDY_GEOM_PCURVE> g(new BDY_GEOM_PCURVE(cross_curve, fullness, smooth0, smooth1, magic));
    g->set_geometry(pc, space);
    return g.release();
}

BDY_GEOM *make_BDY_GEOM(int cross_curve, curve const &c, unit_vector const &normal, double a, double b,
                        double fullness, int smooth0, int smooth1, unit_vector const &magic) {
    std::unique_ptr<BDY_GEOM_PLANE> g(new BDY_GEOM_PLANE(cross_curve, fullness, smooth0, smooth1, magic));
    g->set_geometry(c, normal, a, b);
    return g.release();
}

BDY_GEOM *make_BDY_GEOM(int cross_curve, ellipse const &e, double a, double b, double fullness, int smooth0,
                        int smooth1, unit_vector const &magic) {
    std::unique_ptr<BDY_GEOM_CIRCLE> g(new BDY_GEOM_CIRCLE(cross_curve, fullness, smooth0, smooth1, magic));
    g->set_geometry(e, a, b);
    return g.release();
}

BDY_GEOM *make_BDY_GEOM(int cross_curve, ellipse const &e, double a, double b, position const &centre,
                        double fullness, int smooth0, int smooth1, unit_vector const &magic) {
    // The extra centre selects the torus form, as the argument types select the form in each
    // circle factory.
    std::unique_ptr<BDY_GEOM_CIRCLE> g(new BDY_GEOM_CIRCLE(cross_curve, fullness, smooth0, smooth1, magic));
    g->set_geometry(e, a, b, centre);
    return g.release();
}

BDY_GEOM *make_BDY_GEOM(int cross_curve, ellipse const &e, double a, double b, pcurve const &p, double fullness,
                        int smooth0, int smooth1, unit_vector const &magic) {
    std::unique_ptr<BDY_GEOM_CIRCLE> g(new BDY_GEOM_CIRCLE(cross_curve, fullness, smooth0, smooth1, magic));
    g->set_geometry(e, a, b, p);
    return g.release();
}

BDY_GEOM *make_BDY_GEOM(int cross_curve, ellipse const &e, double a, double b, vector const &twist0,
                        vector const &twist1, double fullness, int smooth0, int smooth1, unit_vector const &magic) {
    std::unique_ptr<BDY_GEOM_CIRCLE> g(new BDY_GEOM_CIRCLE(cross_curve, fullness, smooth0, smooth1, magic));
    g->set_geometry(e, a, b, twist0, twist1);
    return g.release();
}

BDY_GEOM *make_BDY_GEOM(int cross_curve, position const &p, unit_vector const &normal0, unit_vector const &normal1,
                        double fullness, int smooth0, int smooth1, unit_vector const &magic) {
    std::unique_ptr<BDY_GEOM_DEG> g(new BDY_GEOM_DEG(cross_curve, fullness, smooth0, smooth1, magic));
    g->set_geometry(p, normal0, normal1);
    return g.release();
}

BDY_GEOM *make_BDY_GEOM(int cross_curve, curve const &c, double a, double b, double fullness,
                        unit_vector const &magic) {
    // A side without a surface normal: smoothness is off at both ends and the normal is the zero
    // vector.
    std::unique_ptr<BDY_GEOM_PLANE> g(new BDY_GEOM_PLANE(cross_curve, fullness, 0, 0, magic));
    g->set_geometry(c, unit_vector(0.0, 0.0, 0.0), a, b);
    return g.release();
}

// ---- telling sides apart by their construction data

namespace {

// Components are compared exactly, without tolerance, so sides match only when their data are
// identical.
bool same_vector(vector const &a, vector const &b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }
bool same_position(position const &a, position const &b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }

// Both absent, or curves that may be equal.
bool curves_may_equal(curve const *a, curve const *b) {
    if ((a == nullptr) != (b == nullptr))
        return false;
    return a == nullptr || *a == *b;
}

}  // namespace

// Compares what every kind of side shares. Each override runs its parent's test first, then adds
// its own data; a result of 1 means that nothing compared told the sides apart.
int BDY_GEOM::may_equal(BDY_GEOM const &other) const {
    return type() == other.type() && cross_curve_ == other.cross_curve_ && fullness_ == other.fullness_ &&
           smooth0_ == other.smooth0_ && smooth1_ == other.smooth1_ && same_vector(magic_, other.magic_);
}

int BDY_GEOM_PCURVE::may_equal(BDY_GEOM const &other) const {
    if (!BDY_GEOM::may_equal(other))
        return 0;
    BDY_GEOM_PCURVE const *o = dynamic_cast<BDY_GEOM_PCURVE const *>(&other);
    return o != nullptr && curves_may_equal(space_curve, o->space_curve);
}

int BDY_GEOM_PLANE::may_equal(BDY_GEOM const &other) const {
    if (!BDY_GEOM::may_equal(other))
        return 0;
    BDY_GEOM_PLANE const *o = dynamic_cast<BDY_GEOM_PLANE const *>(&other);
    return o != nullptr && a_ == o->a_ && b_ == o->b_ && one_sided_ == o->one_sided_ &&
           same_vector(normal_, o->normal_) && curves_may_equal(base_curve, o->base_curve);
}

// A pipe side already read at l = 1 has changed form and stored twists, so it no longer matches
// one that has not been read.
int BDY_GEOM_CIRCLE::may_equal(BDY_GEOM const &other) const {
    if (!BDY_GEOM_PLANE::may_equal(other))
        return 0;
    BDY_GEOM_CIRCLE const *o = dynamic_cast<BDY_GEOM_CIRCLE const *>(&other);
    return o != nullptr && radius_ == o->radius_ && form_ == o->form_ && same_position(torus_centre, o->torus_centre) &&
           same_vector(twist0, o->twist0) && same_vector(twist1, o->twist1);
}

int BDY_GEOM_DEG::may_equal(BDY_GEOM const &other) const {
    if (!BDY_GEOM::may_equal(other))
        return 0;
    // The binormal is left out because it follows from the two normals.
    BDY_GEOM_DEG const *o = dynamic_cast<BDY_GEOM_DEG const *>(&other);
    return o != nullptr && same_position(point_, o->point_) && same_vector(normal0_, o->normal0_) &&
           same_vector(normal1_, o->normal1_) && turn_angle_ == o->turn_angle_;
}
