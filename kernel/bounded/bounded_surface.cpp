/*
 * Picks the bounded form of a surface over a parameter box and answers questions about that box:
 * its edges, whether a point lies in, on or outside it, and how far to cut back from a singular
 * edge. Edges, the subdivision tree, the typical normal size and the derivative flag are found on
 * first request and cached, so assignment has to drop them. Edges 0 to 3 are high u, high v, low u
 * and low v throughout. Trimming builds a new bounded surface through the factory and copies the
 * trimmed marks onto it. The underlying surface is shared and never deleted here.
 */
#include "kernel/bounded/bounded_surface.h"

#include <math.h>

#include <vector>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_vbl_surface.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

position const BSF_null_position(1e37, 1e37, 1e37);

namespace {

// Whether a box interval spans the period of a periodic direction with no singular end.
bool spans_period(int periodic, double period, interval const &natural, interval const &range,
                  int (surface::*singular)(double) const, surface const *s) {
    // An unbounded box has no length to compare with the period, so it is refused before length()
    // is used.
    if (!periodic || !range.finite())
        return false;
    // A closed direction whose natural end collapses to a point is not treated as periodic; that
    // end needs a degenerate boundary instead.
    if (natural.bounded_below() && (s->*singular)(natural.start_pt()))
        return false;
    if (natural.bounded_above() && (s->*singular)(natural.end_pt()))
        return false;
    // The length need only match the period within resabs, and the box may start anywhere: with
    // period 1, both [0, 1] and [0.3, 1.3] qualify.
    return fabs(range.length() - period) <= resabs;
}

// A limit stays when it equals the natural one or lies more than resnor from it.
double snapped(double a, double b) { return a == b || fabs(a - b) > resnor ? a : b; }

// End by end; an open end of the given interval takes the natural limit.
interval snapped(interval const &given, interval const &natural) {
    // An empty interval has no ends to snap and must stay empty instead of growing to the natural
    // range.
    if (given.empty())
        return given;
    // An end is open in the result only when it is open in both intervals. Given [0.2, open) and
    // natural [0, 1], the low end stays 0.2 and the high end becomes 1.
    bool const has_lo = given.bounded_below() || natural.bounded_below();
    bool const has_hi = given.bounded_above() || natural.bounded_above();
    double lo = 0.0, hi = 0.0;
    if (given.bounded_below())
        lo = natural.bounded_below() ? snapped(given.start_pt(), natural.start_pt()) : given.start_pt();
    else if (natural.bounded_below())
        lo = natural.start_pt();
    if (given.bounded_above())
        hi = natural.bounded_above() ? snapped(given.end_pt(), natural.end_pt()) : given.end_pt();
    else if (natural.bounded_above())
        hi = natural.end_pt();
    // Each kind of interval has its own constructor, so the two flags choose which of lo and hi is
    // meaningful; an end left at 0.0 is never passed on.
    if (has_lo && has_hi)
        return interval(lo, hi);
    if (has_lo)
        return interval(finite_below_interval, lo, NULL_REF);
    if (has_hi)
        return interval(finite_above_interval, NULL_REF, hi);
    return given;
}

}  // namespace

// ---------------------------------------------------------------- factory

BOUNDED_SURFACE *BSF_make_bounded_surface(surface const *s, par_box const &b) {
    // A null surface gives a null result, so callers must test what they get. Otherwise the new
    // object belongs to the caller.
    if (s == nullptr)
        return nullptr;
    // A vertex blend works over its own polygonal domain; the box is not used.
    if (VBL_SURF const *vbl = SUR_vertex_blend(*s))
        return new BOUNDED_VBL_SURFACE(s, vbl->n());
    // Snapping makes a limit within resnor of a natural end exactly equal to it, so the later
    // singularity tests at the box ends are made at the natural parameter itself.
    par_box const box(snapped(b.u_range(), s->param_range_u(NULL_REF)),
                      snapped(b.v_range(), s->param_range_v(NULL_REF)));
    // Splines get the class that also keeps internal boundaries at derivative discontinuities; the
    // other surfaces need only the four edges.
    if (SUR_is_spline(*s))
        return new BOUNDED_PARA_SURFACE(s, box, 4);
    return new BOUNDED_IMPL_SURFACE(s, box, 4);
}

// The threshold scales with the surface. A sphere of radius 10 has a typical size of 100, so a
// normal must be longer than 1e-7 to count. The first call may compute and cache the typical size.
bool acceptable_normal_length(double const &length, BOUNDED_SURFACE &bsf) {
    return length > 1e-9 * bsf.typical_Pu_x_Pv();
}

// ---------------------------------------------------------------- BOUNDED_SURFACE

BOUNDED_SURFACE::BOUNDED_SURFACE(surface const *s, par_box const &b, int n)
    : sf_(s), box_(b), periodicity_(0), root_(nullptr), n_bdry_(n), bdry_(nullptr), typical_(null),
      accurate_(-1) {
    // With no surface the object keeps periodicity 0 and asks nothing of the null pointer.
    if (sf_ == nullptr)
        return;
    // The periodicity is a pair of bits, 1 for u and 2 for v, so a box closed both ways holds 3.
    // It depends on the box as well as the surface: half a turn of a periodic surface is not
    // periodic here.
    if (spans_period(sf_->periodic_u(), sf_->param_period_u(), sf_->param_range_u(NULL_REF), box_.u_range(),
                     &surface::singular_u, sf_))
        periodicity_ += 1;
    if (spans_period(sf_->periodic_v(), sf_->param_period_v(), sf_->param_range_v(NULL_REF), box_.v_range(),
                     &surface::singular_v, sf_))
        periodicity_ += 2;
}

BOUNDED_SURFACE::~BOUNDED_SURFACE() { strip(); }

// Frees what was derived from the surface and box and leaves null pointers, so root() and
// boundary() build afresh. The edge loop relies on n_bdry_ still being the count the array was
// made with.
void BOUNDED_SURFACE::strip() {
    delete_root();
    root_ = nullptr;
    if (bdry_ != nullptr) {
        for (int i = 0; i < n_bdry_; ++i)
            delete bdry_[i];
        delete[] bdry_;
        bdry_ = nullptr;
    }
}

// Shares the other object's surface pointer and copies its box, but none of its cached edges or
// tree, since those refer to the object they were made for.
BOUNDED_SURFACE &BOUNDED_SURFACE::operator=(BOUNDED_SURFACE const &other) {
    // Without this test, assigning an object to itself would throw away its tree and edges.
    if (this == &other)
        return *this;
    // This has to come before n_bdry_ changes, or the old array would be walked with the new
    // count.
    strip();
    sf_ = other.sf_;
    box_ = other.box_;
    periodicity_ = other.periodicity_;
    n_bdry_ = other.n_bdry_;
    // The cached sizes belong to the surface; a new one must find them again.
    typical_ = null;
    // -1 means not asked yet; accurate_derivs() then queries the new surface.
    accurate_ = -1;
    return *this;
}

// Built on first use and owned by this object. The pointer is dead after an assignment, which
// deletes the tree.
BISPAN *BOUNDED_SURFACE::root() {
    if (root_ == nullptr)
        root_ = make_root();
    return root_;
}

// A cone is judged by the distance in u from its apex parameter, so a limit within resnor of the
// apex counts as singular even if not exactly equal. An apex of null means there is none to
// compare with.
bool BOUNDED_SURFACE::sing_lo_u() const {
    if (SUR_is_cone(*sf_)) {
        int flag = 0;
        double const apex = SUR_cone_apex(static_cast<cone const &>(*sf_), flag);
        return apex != null && fabs(lo_u() - apex) < resnor;
    }
    return sf_->singular_u(lo_u()) != 0;
}

bool BOUNDED_SURFACE::sing_hi_u() const {
    if (SUR_is_cone(*sf_)) {
        int flag = 0;
        double const apex = SUR_cone_apex(static_cast<cone const &>(*sf_), flag);
        return apex != null && fabs(hi_u() - apex) < resnor;
    }
    return sf_->singular_u(hi_u()) != 0;
}

bool BOUNDED_SURFACE::sing_lo_v() const { return sf_->singular_v(lo_v()) != 0; }

bool BOUNDED_SURFACE::sing_hi_v() const { return sf_->singular_v(hi_v()) != 0; }

// Makes edge i as a new object, choosing its kind in a fixed order: singular, then periodic, then
// geometric. Edges run towards increasing parameter, so edge 0 goes from (hi_u, lo_v) to (hi_u,
// hi_v).
BOUNDARY *BOUNDED_SURFACE::make_boundary(int i) {
    if (i < 0 || i > 3)
        return nullptr;
    interval const ur = box_.u_range(), vr = box_.v_range();
    double const c = i == 0 ? hi_u() : i == 1 ? hi_v() : i == 2 ? lo_u() : lo_v();
    bool const along_u = i == 1 || i == 3;
    interval const running = along_u ? ur : vr;
    par_pos const start = along_u ? par_pos(lo_u(), c) : par_pos(c, lo_v());
    par_pos const end = along_u ? par_pos(hi_u(), c) : par_pos(c, hi_v());
    // Walking edge 0 towards increasing v, or edge 3 towards increasing u, keeps the box on the
    // left; on edges 1 and 2 it lies on the right.
    int const left = i == 0 || i == 3 ? 1 : 0;
    bool const singular = i == 0 ? sing_hi_u() : i == 1 ? sing_hi_v() : i == 2 ? sing_lo_u() : sing_lo_v();
    // Singularity is tested first because a collapsed edge has no useful parameter line, whatever
    // the periodicity across it.
    if (singular)
        return new DEGENERATE_BOUNDARY(i, this, start, end, left);
    // The direction across the edge decides: an edge that runs along u is a seam when v is
    // periodic.
    if (along_u ? periodic_v() : periodic_u())
        return new PERIODIC_BOUNDARY(i, this, start, end, left);
    curve *line = along_u ? sf_->u_param_line(c) : sf_->v_param_line(c);
    // A surface that offers no parameter line here is treated as collapsed along this edge, so the
    // result is still a usable boundary.
    if (line == nullptr)
        return new DEGENERATE_BOUNDARY(i, this, start, end, left);
    return new GEOMETRIC_BOUNDARY(i, this, start, end, left, line, running);
}

// The array starts full of nulls and each edge is made when first asked for. The object keeps
// ownership, so callers must not delete the result or hold it across an assignment.
BOUNDARY *BOUNDED_SURFACE::boundary(int i) {
    if (i < 0 || i >= n_bdry_)
        return nullptr;
    if (bdry_ == nullptr) {
        bdry_ = new BOUNDARY *[n_bdry_];
        for (int k = 0; k < n_bdry_; ++k)
            bdry_[k] = nullptr;
    }
    if (bdry_[i] == nullptr)
        bdry_[i] = make_boundary(i);
    return bdry_[i];
}

int BOUNDED_SURFACE::number_of_degenerate_boundaries() {
    int n = 0;
    for (int i = 0; i < n_bdry_; ++i) {
        BOUNDARY *b = boundary(i);
        if (b != nullptr && b->degenerate())
            ++n;
    }
    return n;
}

int BOUNDED_SURFACE::number_of_geometric_boundaries() {
    int n = 0;
    for (int i = 0; i < n_bdry_; ++i) {
        BOUNDARY *b = boundary(i);
        if (b != nullptr && b->geometric())
            ++n;
    }
    return n;
}

// Returns the k-th degenerate edge in index order, or null past the last, which lets callers loop
// until null. The order of the conditions matters: k counts down only on edges that are
// degenerate.
DEGENERATE_BOUNDARY *BOUNDED_SURFACE::degenerate_boundary(int k) {
    for (int i = 0; i < n_bdry_; ++i) {
        BOUNDARY *b = boundary(i);
        if (b != nullptr && b->degenerate() && k-- == 0)
            return static_cast<DEGENERATE_BOUNDARY *>(b);
    }
    return nullptr;
}

GEOMETRIC_BOUNDARY *BOUNDED_SURFACE::geometric_boundary(int k) {
    for (int i = 0; i < n_bdry_; ++i) {
        BOUNDARY *b = boundary(i);
        if (b != nullptr && b->geometric() && k-- == 0)
            return static_cast<GEOMETRIC_BOUNDARY *>(b);
    }
    return nullptr;
}

// The two flags are combined, so a box thinner than resnor in both directions reports both bits.
BSF_null_range BOUNDED_SURFACE::null_range() const {
    int r = 0;
    if (box_.u_range().length() < resnor)
        r |= BSF_NULL_U_RANGE;
    if (box_.v_range().length() < resnor)
        r |= BSF_NULL_V_RANGE;
    return static_cast<BSF_null_range>(r);
}

// Gives a representative length of the cross product of the two first derivatives, used as a scale
// for judging normals. It is computed once, with null marking a value not found yet.
double BOUNDED_SURFACE::typical_Pu_x_Pv() {
    if (typical_ != null)
        return typical_;
    surface const &s = *sf_;
    if (SUR_is_sphere(s)) {
        double const r = static_cast<sphere const &>(s).radius;
        typical_ = r * r;
    } else if (SUR_is_plane(s)) {
        typical_ = static_cast<plane const &>(s).u_axis().len_sq();
    } else if (SUR_is_torus(s)) {
        torus const &t = static_cast<torus const &>(s);
        typical_ = fabs(t.major_radius * t.minor_radius);
    } else if (SUR_is_cone(s)) {
        cone const &k = static_cast<cone const &>(s);
        double const r = k.base.radius_ratio, c = k.cosine_angle;
        // With a radius ratio of 1 the terms in c cancel and q is 1, so the size is the squared
        // major axis length. The clamp below keeps rounding from passing a negative number to
        // sqrt.
        double const q = r * r + c * c * (1.0 - r * r);
        typical_ = k.base.major_axis.len_sq() * sqrt(q > 0.0 ? q : 0.0);
    } else {
        // The natural range is preferred to the box so that trimming the box does not change the
        // scale; the box serves only where the surface is unbounded.
        interval ur = s.param_range_u(NULL_REF), vr = s.param_range_v(NULL_REF);
        if (!ur.finite())
            ur = box_.u_range();
        if (!vr.finite())
            vr = box_.v_range();
        // Stays 0 if a range is still infinite, in which case acceptable_normal_length() accepts
        // any positive length.
        double best = 0.0;
        if (ur.finite() && vr.finite()) {
            // Three points on the diagonal of the range, away from its ends. Keeping the largest
            // means one sample near a singularity does not drag the scale down.
            static double const ts[3] = {0.2, 0.5, 0.8};
            for (double t : ts) {
                SVEC sv(this, ur.interpolate(t), vr.interpolate(t), 99, 99);
                double const l = (sv.Pu() * sv.Pv()).len();
                if (l > best)
                    best = l;
            }
        }
        typical_ = best;
    }
    return typical_;
}

int BOUNDED_SURFACE::accurate_derivs() {
    if (accurate_ == -1)
        accurate_ = sf_->accurate_derivs(NULL_REF);
    return accurate_;
}

// Compares in space, not in parameters, because a singular edge is one point with many parameter
// values.
bool BOUNDED_SURFACE::point_is_singular(position const &p) {
    for (int k = 0;; ++k) {
        DEGENERATE_BOUNDARY *d = degenerate_boundary(k);
        if (d == nullptr)
            return false;
        if (VEC_equal(p, d->P()))
            return true;
    }
}

// Classifies a point and reports up to two edges it lies on, with -1 for an unused slot. Singular
// edges are handled first, since parameters alone say little there, and then each geometric edge
// in index order.
BSF_enclosure BOUNDED_SURFACE::on_boundary(SVEC &sv, int &i1, int &i2, double tol) {
    i1 = i2 = -1;
    if (regular() && number_of_geometric_boundaries() == 0)
        return BSF_INSIDE;
    int const n = n_bdry_;
    for (int k = 0;; ++k) {
        DEGENERATE_BOUNDARY *d = degenerate_boundary(k);
        if (d == nullptr)
            break;
        // The sign is turned so that a positive distance means the box side of the edge, whichever
        // side that edge has it on.
        double dist = d->distance(sv.uv());
        if (d->sf_on_left())
            dist = -dist;
        bool const inside = dist > 0.0;
        double const e = (sv.P() - d->P()).len();
        // A point on the wrong side is outside only if it is also more than resabs away in space;
        // otherwise it may be the singular point itself under other parameters.
        if (e > resabs && !inside)
            return BSF_OUTSIDE;
        if (e < tol) {
            // At the singular point: on both neighbours, a periodic one dropped.
            int const idx = d->index();
            // For four edges and a singular edge 0 these are 1 and 3. If one neighbour is a
            // periodic seam, the other moves into i1; if both are, the answer is still on the
            // boundary with both slots at -1.
            i1 = (idx + 1) % n;
            i2 = (idx + n - 1) % n;
            BOUNDARY *b2 = boundary(i2);
            if (b2 != nullptr && b2->periodic())
                i2 = -1;
            BOUNDARY *b1 = boundary(i1);
            if (b1 != nullptr && b1->periodic()) {
                i1 = i2;
                i2 = -1;
            }
            return BSF_ON_BOUNDARY;
        }
    }
    // A point that is not regular and matched no singular edge above, yet is tied to a degenerate
    // boundary, cannot belong to this box.
    if (!sv.regular()) {
        BOUNDARY *b = sv.boundary();
        if (b != nullptr && b->degenerate())
            return BSF_OUTSIDE;
    }
    for (int j = 0; j < n; ++j) {
        BOUNDARY *b = boundary(j);
        if (b == nullptr || b->degenerate() || b->periodic())
            continue;
        // When the box has no width, opposite edges coincide. Only the low one is tested, so one
        // edge does not fill both slots.
        if (n == 4 && ((j == 1 && null_v_range()) || (j == 0 && null_u_range())))
            continue;
        BDY_SVEC_code const code = b->svec_on_boundary(sv, tol);
        if (code == BDY_SVEC_OUTSIDE)
            return BSF_OUTSIDE;
        if (code == BDY_SVEC_ON) {
            // At a corner the two edges fill i1 and then i2 in index order; further matches are
            // dropped.
            if (i1 == -1)
                i1 = j;
            else if (i2 == -1)
                i2 = j;
        }
    }
    return i1 != -1 ? BSF_ON_BOUNDARY : BSF_INSIDE;
}

// A regular point needs only the one edge tested. At a singular point the whole classification is
// run, because an edge there is met through its singular neighbour.
bool BOUNDED_SURFACE::on_nth_boundary(SVEC &sv, int i, double tol) {
    if (sv.regular()) {
        BOUNDARY *b = boundary(i);
        return b != nullptr && b->svec_on_boundary(sv, tol) == BDY_SVEC_ON;
    }
    int i1, i2;
    return on_boundary(sv, i1, i2, tol) == BSF_ON_BOUNDARY && (i == i1 || i == i2);
}

// A pure parameter test without tolerance. A periodic direction cannot put a point outside, since
// its values wrap.
bool BOUNDED_SURFACE::exterior(SVEC &sv) {
    par_pos const uv = sv.uv();
    if (!periodic_u() && (uv.u < lo_u() || uv.u > hi_u()))
        return true;
    if (!periodic_v() && (uv.v < lo_v() || uv.v > hi_v()))
        return true;
    return false;
}

// Both tests must agree, so a point just past an edge but within tol of it is not out of bounds.
// This is not the opposite of internal(): a point on an edge fails both.
bool BOUNDED_SURFACE::out_of_bounds(SVEC &sv, double tol) {
    int i1, i2;
    return exterior(sv) && on_boundary(sv, i1, i2, tol) == BSF_OUTSIDE;
}

bool BOUNDED_SURFACE::internal(SVEC &sv, double tol) {
    int i1, i2;
    return !exterior(sv) && on_boundary(sv, i1, i2, tol) == BSF_INSIDE;
}

// Gives the nearer edge in i1 and the nearest one of the other direction in i2, measured in
// parameters. For the box [0, 10] by [0, 4] and the point (2, 3), low u is 2 away and high v is 1
// away, so i1 is 1 and i2 is 2. Ties go to the high edge, and to u between directions.
void BOUNDED_SURFACE::closest_parametric_boundaries(par_pos const &uv, int &i1, int &i2) {
    double const lu = fabs(lo_u() - uv.u), hu = fabs(hi_u() - uv.u);
    double const du = lu < hu ? lu : hu;
    i1 = lu >= hu ? 0 : 2;
    double const lv = fabs(lo_v() - uv.v), hv = fabs(hi_v() - uv.v);
    double const dv = lv < hv ? lv : hv;
    i2 = lv >= hv ? 1 : 3;
    if (dv < du) {
        int const t = i1;
        i1 = i2;
        i2 = t;
    }
}

// Gives signed steps from the point to the nearer edge, v in d1 and u in d2. With v in [0, 10] and
// v = 3, d1 is (0, -3). A periodic direction has no edge to reach, so its step stays null.
void BOUNDED_SURFACE::distance_from_boundary(par_vec &d1, par_vec &d2, SVEC &sv) {
    d1 = par_vec(null, null);
    d2 = par_vec(null, null);
    par_pos const uv = sv.uv();
    if (!periodic_v())
        d1 = par_vec(0.0, fabs(uv.v - lo_v()) < fabs(hi_v() - uv.v) ? lo_v() - uv.v : hi_v() - uv.v);
    if (!periodic_u())
        d2 = par_vec(fabs(uv.u - lo_u()) < fabs(hi_u() - uv.u) ? lo_u() - uv.u : hi_u() - uv.u, 0.0);
}

// Makes the parameter line at distance x inside edge i, with its range and end points: with hi_u =
// 10 and x = 1, edge 0 gives u = 9. A negative x moves outwards. The new curve passes to the
// caller and may be null; for an index outside 0 to 3 the other outputs are left untouched.
void BOUNDED_SURFACE::offset_boundary_curve(int i, double x, curve *&cu, interval &range, par_pos &start,
                                            par_pos &end) {
    cu = nullptr;
    if (i < 0 || i > 3)
        return;
    bool const along_u = i == 1 || i == 3;
    double const c = i == 0 ? hi_u() - x : i == 1 ? hi_v() - x : i == 2 ? lo_u() + x : lo_v() + x;
    cu = along_u ? sf_->u_param_line(c) : sf_->v_param_line(c);
    range = along_u ? box_.u_range() : box_.v_range();
    start = along_u ? par_pos(range.start_pt(), c) : par_pos(c, range.start_pt());
    end = along_u ? par_pos(range.end_pt(), c) : par_pos(c, range.end_pt());
}

// A bounded surface has no internal boundaries by default; the spline form overrides these
// answers.
int BOUNDED_SURFACE::non_C2_point(par_pos const &) const { return 0; }

int BOUNDED_SURFACE::number_of_internal_u_boundaries(int) { return 0; }
int BOUNDED_SURFACE::number_of_internal_v_boundaries(int) { return 0; }
INTERNAL_BOUNDARY *BOUNDED_SURFACE::internal_u_boundary(int, int) { return nullptr; }
INTERNAL_BOUNDARY *BOUNDED_SURFACE::internal_v_boundary(int, int) { return nullptr; }

namespace {

// resabs along the parameter, from the length of the derivative at the singular end.
double safe_step(vector const &d) {
    // Dividing turns a distance in space into a parameter step: a derivative of length 10 gives
    // resabs / 10. A derivative that is almost zero would give a huge step, so plain resabs is
    // used instead.
    double const l = d.len();
    return l > resnor ? resabs / l : resabs;
}

}  // namespace

// The part of the box where evaluation stays off the singular ends. Each singular end is drawn in
// by about resabs in space, measured halfway along that edge, and a periodic direction is left
// unbounded because it has no ends.
par_box BOUNDED_SURFACE::safe_range() {
    interval u = box_.u_range(), v = box_.v_range();
    double const mu = 0.5 * (lo_u() + hi_u()), mv = 0.5 * (lo_v() + hi_v());
    if (periodic_u()) {
        u = unbounded_interval();
    } else {
        double lo = lo_u(), hi = hi_u();
        if (sing_lo_u()) {
            SVEC sv(this, lo_u(), mv, 1, 1);
            lo += safe_step(sv.Pu());
        }
        if (sing_hi_u()) {
            SVEC sv(this, hi_u(), mv, -1, -1);
            hi -= safe_step(sv.Pu());
        }
        u = interval(lo, hi);
    }
    if (periodic_v()) {
        v = unbounded_interval();
    } else {
        double lo = lo_v(), hi = hi_v();
        if (sing_lo_v()) {
            SVEC sv(this, mu, lo_v(), 1, 1);
            lo += safe_step(sv.Pv());
        }
        if (sing_hi_v()) {
            SVEC sv(this, mu, hi_v(), -1, -1);
            hi -= safe_step(sv.Pv());
        }
        v = interval(lo, hi);
    }
    return par_box(u, v);
}

// ---------------------------------------------------------------- BOUNDED_IMPL_SURFACE

BOUNDED_IMPL_SURFACE::~BOUNDED_IMPL_SURFACE() {}

BOUNDED_IMPL_SURFACE &BOUNDED_IMPL_SURFACE::operator=(BOUNDED_SURFACE const &other) {
    BOUNDED_SURFACE::operator=(other);
    return *this;
}

// Cuts the box in u so that it stops short of the singular edge by a little less than d, and
// returns a new bounded surface owned by the caller, or null. The parameter step comes from the
// geometry, so no search is needed.
BOUNDED_SURFACE *BOUNDED_IMPL_SURFACE::trim_back_from_singularity(double d, DEGENERATE_BOUNDARY &bdry) {
    double const t = fabs(d);
    bool const high = bdry.index() == 0 || bdry.index() == 1;
    surface const &s = *sf_;
    double step;
    if (SUR_is_sphere(s) || SUR_is_torus(s)) {
        double const R = SUR_is_sphere(s) ? fabs(static_cast<sphere const &>(s).radius)
                                          : fabs(static_cast<torus const &>(s).minor_radius);
        if (R <= 0.0)
            return nullptr;
        // A chord of length t on a circle of radius R spans the angle 2 asin(t / 2R). With t
        // capped at R, x is at most 0.5 and the step at most 60 degrees.
        double x = (t < R ? t : R) / (2.0 * R);
        step = 2.0 * asin(x > 1.0 ? 1.0 : x);
    } else if (SUR_is_cone(s)) {
        SVEC sv(this, high ? hi_u() : lo_u(), 0.5 * (lo_v() + hi_v()), 99, 99);
        double const l = sv.Pu().len();
        if (l <= resnor)
            return nullptr;
        // On a cone u runs along straight lines, so the distance divided by the derivative length
        // is the step exactly.
        step = t / l;
    } else {
        step = 5.0 * resabs;
    }
    // A margin that keeps the new edge strictly within d of the singular point.
    step /= 1.1;
    double lo = lo_u(), hi = hi_u();
    if (high) {
        hi -= step;
        // If the cut would use up the whole range, a sliver of width resnor is kept so that the
        // interval stays valid.
        if (!(hi > lo))
            hi = lo + resnor;
    } else {
        lo += step;
        if (!(hi > lo))
            lo = hi - resnor;
    }
    BOUNDED_SURFACE *out = BSF_make_bounded_surface(sf_, par_box(interval(lo, hi), box_.v_range()));
    if (out == nullptr)
        return nullptr;
    // Marks from earlier cuts are carried over, so a surface trimmed at both ends in turn keeps
    // both marks.
    for (int i = 0; i < 4; ++i) {
        BOUNDARY *b = boundary(i);
        BOUNDARY *nb = out->boundary(i);
        if (b != nullptr && b->trimmed() && nb != nullptr)
            nb->set_trimmed();
    }
    if (BOUNDARY *nb = out->boundary(bdry.index()))
        nb->set_trimmed();
    return out;
}

// ---------------------------------------------------------------- BOUNDED_PARA_SURFACE

BOUNDED_PARA_SURFACE::BOUNDED_PARA_SURFACE(surface const *s, par_box const &b, int n)
    : BOUNDED_SURFACE(s, b, n), internal_u_(nullptr), internal_v_(nullptr), n_internal_u_{0, 0, 0},
      n_internal_v_{0, 0, 0} {}

BOUNDED_PARA_SURFACE::~BOUNDED_PARA_SURFACE() { free_internal(); }

// Deletes the boundaries of all three orders and clears the counts with the arrays. The two must
// change together, since the counts give the array lengths.
void BOUNDED_PARA_SURFACE::free_internal() {
    // The counts are those the arrays were made with: nothing is asked of the surface here.
    if (internal_u_ != nullptr) {
        int const n = n_internal_u_[0] + n_internal_u_[1] + n_internal_u_[2];
        for (int i = 0; i < n; ++i)
            delete internal_u_[i];
        delete[] internal_u_;
        internal_u_ = nullptr;
    }
    if (internal_v_ != nullptr) {
        int const n = n_internal_v_[0] + n_internal_v_[1] + n_internal_v_[2];
        for (int i = 0; i < n; ++i)
            delete internal_v_[i];
        delete[] internal_v_;
        internal_v_ = nullptr;
    }
    for (int k = 0; k < 3; ++k)
        n_internal_u_[k] = n_internal_v_[k] = 0;
}

BOUNDED_PARA_SURFACE &BOUNDED_PARA_SURFACE::operator=(BOUNDED_SURFACE const &other) {
    // Tested here too, because the base class would notice self-assignment only after the internal
    // boundaries were gone.
    if (this == &other)
        return *this;
    // Internal boundaries lie in the old box.
    free_internal();
    BOUNDED_SURFACE::operator=(other);
    return *this;
}

namespace {

// An upper bound of the distance from X to the curve over the range.
double distance_bound(position const &X, curve const &c, interval const &range) {
    // An intcurve already holds a spline curve, so its bound is used directly; the range is not
    // consulted on this path.
    if (CUR_is_intcurve(c)) {
        bs3_curve bs = static_cast<intcurve const &>(c).cur();
        if (bs != nullptr)
            return bs3_curve_max_dist_to_point_bound(X, bs);
    }
    box const b = c.bound(range);
    // A curve this small is nearly a point, and the farther of two opposite corners of its box
    // serves as the distance without fitting a spline.
    if ((b.high() - b.low()).len() < 10.0 * resabs) {
        double const a = (X - b.low()).len(), e = (X - b.high()).len();
        return a > e ? a : e;
    }
    // Volatile so that the value survives a jump out of the try block. If no spline can be made,
    // the large value remains and the caller's distance test rejects the curve.
    double volatile result = d3_large_value;
    EXCEPTION_BEGIN
        bs3_curve volatile approx = nullptr;
    EXCEPTION_TRY
        approx = bs3_curve_make_cur(c, range.start_pt(), range.end_pt(), 0.0, NULL_REF);
        if (approx != nullptr)
            result = bs3_curve_max_dist_to_point_bound(X, approx);
    // Runs on success as well as on error, so this is the single place where the temporary spline
    // is freed.
    EXCEPTION_CATCH(true)
        bs3_curve a = approx;
        bs3_curve_delete(a);
    EXCEPTION_END
    return result;
}

}  // namespace

// Copies the trimmed marks to the new surface, marks the newly cut edge, and checks that the edge
// is free of singular points. False tells the caller to cut further back.
bool BOUNDED_SURFACE::carry_trims(BOUNDED_SURFACE *out, int n, int index) {
    for (int i = 0; i < n; ++i) {
        BOUNDARY *b = boundary(i);
        BOUNDARY *o = out->boundary(i);
        if (b != nullptr && b->trimmed() && o != nullptr)
            o->set_trimmed();
    }
    BOUNDARY *o = out->boundary(index);
    if (o == nullptr)
        return false;
    o->set_trimmed();
    bool good = true;
    // Six points at 0, 0.2 and so on up to 1, both ends included; the first point that is not
    // regular ends the check.
    for (int k = 0; k <= 5 && good; ++k) {
        SVEC sv(out, o->interp(0.2 * k));
        good = sv.regular();
    }
    return good;
}

// Searches for a parameter line near the singular edge that lies wholly within d of the singular
// point, and cuts the box there. The result belongs to the caller and is null when no line is
// found.
BOUNDED_SURFACE *BOUNDED_PARA_SURFACE::trim_back_from_singularity(double d, DEGENERATE_BOUNDARY &bdry) {
    double const t = fabs(d);
    int const index = bdry.index();
    bool const high = index == 0 || index == 1;
    bool const trim_u = bdry.v_boundary();
    interval const along = trim_u ? box_.u_range() : box_.v_range();
    // Both are set inside the try block and read after it, so they are volatile to keep their
    // values if an error jumps out.
    BOUNDED_SURFACE *volatile out = nullptr;
    bool volatile good = false;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        double m = 0.0;
        // Seven samples along the edge find the fastest growth away from the singular point. Using
        // the largest keeps the first guess from overshooting where the surface opens quickly.
        for (int k = 0; k <= 6; ++k) {
            SVEC sv(this, bdry.interp(k / 6.0));
            double const l = sv.singular_direction().len();
            if (l > m)
                m = l;
        }
        // If the derivative vanishes along the whole edge there is no scale, so the parameter is
        // taken to be as long as the distance.
        if (m < resnor)
            m = 1.0;
        // With t = 0.1 and m = 2 the first step is 0.045, a tenth less than the linear estimate.
        double const h = 0.9 * t / m;
        // The running direction's natural range, where the parameter lines live.
        interval run = trim_u ? sf_->param_range_v(NULL_REF) : sf_->param_range_u(NULL_REF);
        if (!run.finite())
            run = trim_u ? box_.v_range() : box_.u_range();
        double dist = d3_large_value, f = 1.0, p = 0.0;
        bool outside = false, found = false;
        for (int attempt = 0; attempt < 30; ++attempt) {
            // Judges the candidate of the previous pass, and p still holds it because p is
            // recomputed only below. On the first pass there is nothing to judge.
            if (attempt > 0 && !outside && dist <= t) {
                found = true;
                break;
            }
            p = high ? along.end_pt() - h * f : along.start_pt() + h * f;
            outside = p < along.start_pt() || p > along.end_pt();
            if (!outside) {
                curve *volatile line = nullptr;
                bool no_line = false;
                EXCEPTION_BEGIN
                EXCEPTION_TRY
                    line = trim_u ? sf_->v_param_line(p) : sf_->u_param_line(p);
                    if (line == nullptr)
                        no_line = true;
                    else
                        dist = distance_bound(bdry.P(), *line, run);
                // Reached with or without an error, so the line is freed on each attempt.
                EXCEPTION_CATCH(true)
                    delete line;
                EXCEPTION_END
                if (no_line)
                    continue;  // the same candidate again, at the cost of an attempt
                // For a spline the distance is checked a second way, on the surface between the
                // singular point and the line, and the larger value counts. It is skipped once the
                // line is already too far.
                if (dist < t && sf_->parametric()) {
                    spline const *sp = dynamic_cast<spline const *>(sf_);
                    if (sp != nullptr && sp->sur() != nullptr) {
                        double const big = bs3_surface_max_size_to_param_line(sp->sur(), bdry.P(), p, high ? 1 : 0,
                                                                               trim_u ? 0 : 1);
                        if (big > dist)
                            dist = big;
                    }
                }
            }
            // Each failure brings the candidate closer to the singular edge: h, then 0.667 h, then
            // 0.444 h.
            f /= 1.5;
        }
        // The last attempt may have found the candidate too.
        if (!found && !outside && dist <= t)
            found = true;
        if (found) {
            // The kept part is the side away from the singular edge, so a high edge lowers the end
            // and a low edge raises the start.
            interval const cut = high ? interval(along.start_pt(), p) : interval(p, along.end_pt());
            par_box const nb = trim_u ? par_box(cut, box_.v_range()) : par_box(box_.u_range(), cut);
            out = BSF_make_bounded_surface(sf_, nb);
            if (out != nullptr)
                good = carry_trims(out, 4, index);
        }
    // This block also runs after success, hence the test: the new surface is deleted only if
    // something went wrong.
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete out;
            out = nullptr;
        }
    EXCEPTION_END
    if (out == nullptr)
        return nullptr;
    if (good)
        return out;
    // The new edge still touched a singular point, so the surface is discarded and the search
    // repeated at twice the distance.
    delete out;
    return trim_back_from_singularity(2.0 * d, bdry);
}

// Lists the parameters where the given derivative order breaks and that fall in the box. Lines
// along u sit at constant v, so along_u reads the v discontinuities. It returns the full count
// even beyond room, which lets a first call with a null array measure the size.
int BOUNDED_PARA_SURFACE::internal_values(bool along_u, int order, double *out, int room) {
    if (sf_ == nullptr || order < 1 || order > 3)
        return 0;
    int n = 0;
    double const *values = along_u ? sf_->discontinuities_v(n, order) : sf_->discontinuities_u(n, order);
    if (values == nullptr || n <= 0)
        return 0;
    int const periodic = along_u ? sf_->periodic_v() : sf_->periodic_u();
    double const period = along_u ? sf_->param_period_v() : sf_->param_period_u();
    double const lo = along_u ? lo_v() : lo_u();
    double const hi = along_u ? hi_v() : hi_u();
    bool const whole = along_u ? periodic_v() : periodic_u();
    int count = 0;
    for (int i = 0; i < n; ++i) {
        double x = values[i];
        // Shifts a value by whole periods into the box: with period 1 and the box [0.5, 1.5], 0.2
        // becomes 1.2. If the box is shorter than the period, a value may fit nowhere and fails
        // the test below.
        if (periodic && period > 0.0) {
            while (x < lo)
                x += period;
            while (x > hi)
                x -= period;
        }
        // A break exactly on an end is already an edge of the box and is not internal. When the
        // box spans the whole period there is no such edge, so the ends count too.
        if (lo <= x && x <= hi && (whole || (lo < x && x < hi))) {
            if (out != nullptr && count < room)
                out[count] = x;
            ++count;
        }
    }
    return count;
}

int BOUNDED_PARA_SURFACE::number_of_internal_u_boundaries(int order) { return internal_values(true, order, nullptr, 0); }

int BOUNDED_PARA_SURFACE::number_of_internal_v_boundaries(int order) {
    return internal_values(false, order, nullptr, 0);
}

namespace {

// The slot of (index, order) in an array laid out by order; -1 past the count.
int internal_slot(int const counts[3], int index, int order) {
    // With counts 2, 1 and 3, index 0 of order 3 lands in slot 0 + 2 + 1 = 3. Order is checked
    // before it is used to index the counts.
    if (order < 1 || order > 3 || index < 0 || index >= counts[order - 1])
        return -1;
    int slot = index;
    if (order > 1)
        slot += counts[0];
    if (order > 2)
        slot += counts[1];
    return slot;
}

}  // namespace

// Returns the internal boundary at constant v, made on first request and owned by this object.
// Assignment deletes it, so the pointer must not be kept across one.
INTERNAL_BOUNDARY *BOUNDED_PARA_SURFACE::internal_u_boundary(int index, int order) {
    if (internal_u_ == nullptr) {
        int total = 0;
        // The counts are stored as the array is sized, so slots and clean-up use the same numbers
        // for as long as the array lives.
        for (int k = 0; k < 3; ++k)
            total += n_internal_u_[k] = number_of_internal_u_boundaries(k + 1);
        internal_u_ = new INTERNAL_BOUNDARY *[total > 0 ? total : 1];
        for (int i = 0; i < total; ++i)
            internal_u_[i] = nullptr;
    }
    int const slot = internal_slot(n_internal_u_, index, order);
    if (slot < 0)
        return nullptr;
    if (internal_u_[slot] == nullptr) {
        int const room = n_internal_u_[order - 1];
        std::vector<double> values(room);
        int const n = internal_values(true, order, values.data(), room);
        // The values are read again from the surface, so the index is checked against what this
        // call really filled in.
        if (index >= n || index >= room)
            return nullptr;
        double const v = values[index];
        curve *line = sf_->u_param_line(v);
        if (line == nullptr)
            return nullptr;
        internal_u_[slot] =
            new INTERNAL_BOUNDARY(index, this, par_pos(lo_u(), v), par_pos(hi_u(), v), line, box_.u_range(), order);
    }
    return internal_u_[slot];
}

// The same scheme for lines at constant u, which run along v over the v range of the box and take
// their positions from the u discontinuities.
INTERNAL_BOUNDARY *BOUNDED_PARA_SURFACE::internal_v_boundary(int index, int order) {
    if (internal_v_ == nullptr) {
        int total = 0;
        for (int k = 0; k < 3; ++k)
            total += n_internal_v_[k] = number_of_internal_v_boundaries(k + 1);
        internal_v_ = new INTERNAL_BOUNDARY *[total > 0 ? total : 1];
        for (int i = 0; i < total; ++i)
            internal_v_[i] = nullptr;
    }
    int const slot = internal_slot(n_internal_v_, index, order);
    if (slot < 0)
        return nullptr;
    if (internal_v_[slot] == nullptr) {
        int const room = n_internal_v_[order - 1];
        std::vector<double> values(room);
        int const n = internal_values(false, order, values.data(), room);
        if (index >= n || index >= room)
            return nullptr;
        double const u = values[index];
        curve *line = sf_->v_param_line(u);
        // The slot stays null when no line can be made, so a later call tries again.
        if (line == nullptr)
            return nullptr;
        internal_v_[slot] =
            new INTERNAL_BOUNDARY(index, this, par_pos(u, lo_v()), par_pos(u, hi_v()), line, box_.v_range(), order);
    }
    return internal_v_[slot];
}
