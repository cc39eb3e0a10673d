/*
 * Holds one point of a bounded surface and evaluates it on demand, keeping position, derivatives
 * up to sixth order, normal and classification until the point is moved. Accessors go through
 * prepare_data, which calls the surface only if the order asked for is not yet held; nd_ is the
 * shared record of what is valid. The normal comes from the analytic surface, from the cross
 * product of the first derivatives or, where that vanishes, from a boundary cache that works with
 * limits. Curvatures, parameter directions, moving frames and distance derivatives are all built
 * on these values. Moving the point resets the marks but keeps allocated arrays and caches for
 * reuse.
 */
#include "kernel/bounded/svec.h"

#include <math.h>

#include "kernel/bounded/bdry_cache.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/fd_cache.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tensor.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// Compares exactly with zero, to recognise the zero vector that stands for "no direction" rather
// than a merely short one.
bool exactly_zero(vector const &v) { return v.x() == 0.0 && v.y() == 0.0 && v.z() == 0.0; }

// The unit vector along c / L; c / L is of length one, so normalising keeps it when L is
// below resnor.
unit_vector unit_of(vector const &c, double L) { return normalise(c / L); }

// Two special normals must not be confused: null components mean "not computed yet", while the
// zero vector null_unitvec means "computed, and there is none".
unit_vector unset_unitvec() {
    unit_vector u = null_unitvec;
    u.set_x(null);
    u.set_y(null);
    u.set_z(null);
    return u;
}

// Normalise, rescuing a tiny vector by scaling it up first.
unit_vector rescued_normalise(vector const &v) {
    unit_vector u = normalise(v);
    if (exactly_zero(u))
        u = normalise(1e10 * v);
    return u;
}

int side_of(int side, double t, interval const &range) {
    // The value 99 asks for the side to be worked out; any other value is the caller's choice and
    // is kept. On range [0, 1], t = 0 gives 1 (approach from above), t = 1 gives -1 and t = 0.5
    // gives 0. An unset parameter is neutral.
    if (side != 99)
        return side;
    if (t == null)
        return 0;
    if (t < range.start_pt() + resnor)
        return 1;
    if (t > range.end_pt() - resnor)
        return -1;
    return 0;
}

evaluate_surface_quadrant quadrant_of(int us, int vs) {
    // Only -1 selects "below". Once one side is set, a neutral other side counts as above, so (0,
    // -1) gives above in u and below in v.
    if (us == 0 && vs == 0)
        return evaluate_surface_unknown;
    if (us == -1 && vs == -1)
        return evaluate_surface_below_below;
    if (us == -1)
        return evaluate_surface_below_above;
    if (vs == -1)
        return evaluate_surface_above_below;
    return evaluate_surface_above_above;
}

}  // namespace

// ---- construction

void SVEC::initialize(BOUNDED_SURFACE *bs, double u, double v, int uside, int vside) {
    bsf_ = bs;
    uv_ = par_pos(u, v);
    P_ = BSF_null_position;
    // Zero rather than indeterminate, so that reading an order not held never traps.
    for (vector &d : first_)
        d = null_vector;
    for (vector &d : second_)
        d = null_vector;
    // Orders one and two live inside the object. Orders three to six get heap arrays when first
    // needed, which is why the destructor starts at index 2.
    derivs_[0] = first_;
    derivs_[1] = second_;
    for (int i = 2; i < 6; ++i)
        derivs_[i] = nullptr;
    // The highest order held: -1 for nothing, 0 for the position alone. All validity tests go by
    // this, not by the contents of the arrays.
    nd_ = -1;
    n_accurate_ = -1;
    N_ = unset_unitvec();
    bdry_ = nullptr;
    type_ = SVEC_UNKNOWN;
    bdry_cache_ = nullptr;
    fd_cache_ = nullptr;
    // Without a bounded surface the sides cannot be worked out; they stay neutral.
    uside_ = 0;
    vside_ = 0;
    quadrant_ = evaluate_surface_unknown;
    if (bs)
        set_sides(uside, vside);
}

void SVEC::set_sides(int uside, int vside) {
    // The sides depend on uv_ and on the surface's range, so both have to be in place before this
    // runs.
    if (bsf_) {
        par_box const &b = bsf_->range();
        uside_ = side_of(uside, uv_.u, b.u_range());
        vside_ = side_of(vside, uv_.v, b.v_range());
    } else {
        uside_ = uside == 99 ? 0 : uside;
        vside_ = vside == 99 ? 0 : vside;
    }
    quadrant_ = quadrant_of(uside_, vside_);
}

SVEC::SVEC() { initialize(nullptr, null, null, 0, 0); }

SVEC::SVEC(BOUNDED_SURFACE *bs, double u, double v, int uside, int vside) { initialize(bs, u, v, uside, vside); }

SVEC::SVEC(BOUNDED_SURFACE *bs, par_pos const &uv, int uside, int vside) {
    initialize(bs, uv.u, uv.v, uside, vside);
}

// A point known by position only. The parameters stay null until uv() needs them and inverts the
// position.
SVEC::SVEC(BOUNDED_SURFACE *bs, position const &p) {
    initialize(bs, null, null, 0, 0);
    P_ = p;
    nd_ = 0;
    n_accurate_ = 0;
}

vector *SVEC::order_array(int order) {
    // An order n has n + 1 mixed derivatives, running from all u to all v. The array is zeroed
    // once and then reused for the life of the object.
    if (!derivs_[order - 1]) {
        vector *a = new vector[order + 1];
        for (int j = 0; j <= order; ++j)
            a[j] = null_vector;
        derivs_[order - 1] = a;
    }
    return derivs_[order - 1];
}

// Everything but the caches; the target's sides are taken as they are.
void SVEC::copy_data(SVEC const &other) {
    P_ = other.P_;
    nd_ = other.nd_;
    n_accurate_ = other.n_accurate_;
    N_ = other.N_;
    bdry_ = other.bdry_;
    type_ = other.type_;
    // Only orders that the source holds are copied. Older values may remain in the target's higher
    // arrays, but nd_ marks them as not held.
    if (nd_ >= 1) {
        first_[0] = other.first_[0];
        first_[1] = other.first_[1];
    }
    if (nd_ >= 2)
        for (int j = 0; j < 3; ++j)
            second_[j] = other.second_[j];
    for (int order = 3; order <= nd_ && order <= 6; ++order) {
        vector *dst = order_array(order);
        vector const *src = other.derivs_[order - 1];
        for (int j = 0; j <= order; ++j)
            dst[j] = src[j];
    }
}

// The caches are not copied, because each is built with a pointer to its own SVEC. The copy makes
// its own when needed.
SVEC::SVEC(SVEC const &other) {
    initialize(other.bsf_, other.uv_.u, other.uv_.v, other.uside_, other.vside_);
    copy_data(other);
}

SVEC &SVEC::operator=(SVEC const &other) {
    if (this == &other)
        return *this;
    bsf_ = other.bsf_;
    uv_ = other.uv_;
    uside_ = other.uside_;
    vside_ = other.vside_;
    quadrant_ = other.quadrant_;
    // Dropped rather than reset; they are made again on demand for the new values. The heap arrays
    // stay and are refilled by copy_data.
    delete bdry_cache_;
    bdry_cache_ = nullptr;
    delete fd_cache_;
    fd_cache_ = nullptr;
    copy_data(other);
    return *this;
}

SVEC::~SVEC() {
    for (int i = 2; i < 6; ++i)
        delete[] derivs_[i];
    delete bdry_cache_;
    delete fd_cache_;
}

// ---- moving

SVEC &SVEC::overwrite(double u, double v, int uside, int vside) {
    // The parameters must be set before the sides, which are worked out from them. Everything else
    // is only marked as not held, so moving a point repeatedly does not allocate again.
    uv_ = par_pos(u, v);
    set_sides(uside, vside);
    nd_ = -1;
    n_accurate_ = -1;
    N_ = unset_unitvec();
    bdry_ = nullptr;
    type_ = SVEC_UNKNOWN;
    // The caches hold results for the old point, so they must be told of the move.
    if (fd_cache_)
        fd_cache_->overwrite();
    if (bdry_cache_)
        bdry_cache_->overwrite();
    return *this;
}

SVEC &SVEC::overwrite(par_pos const &uv, int uside, int vside) { return overwrite(uv.u, uv.v, uside, vside); }

SVEC &SVEC::overwrite(position const &p, int uside, int vside) {
    // The call marks everything as unset, so the position and its order have to be written after
    // it, not before.
    overwrite(null, null, uside, vside);
    P_ = p;
    nd_ = 0;
    n_accurate_ = 0;
    return *this;
}

// ---- enquiries

surface const &SVEC::sf() const {
    // Without a surface this gives a null reference, which callers test with is_null_ref before
    // use.
    if (bsf_ && bsf_->sf())
        return *bsf_->sf();
    return null_ref_object<surface>();
}

bool SVEC::uv_unset() const { return uv_.u == null; }

// Unset means that neither parameters nor position are known. A point with a position alone is not
// unset.
bool SVEC::unset() const { return uv_unset() && nd_ == -1; }

par_pos const &SVEC::uv() {
    if (uv_.u == null && nd_ >= 0 && bsf_) {
        // Inverts the position on first need. The local copy keeps the target unchanged even if P_
        // is written while the parameters are found.
        position const X = P_;
        parametrise(X);
    }
    return uv_;
}

// ---- evaluation

int SVEC::get_data(int n, int nacc) {
    // An unset point has nothing to evaluate at: report nothing held rather than stale data.
    if (!bsf_ || unset())
        return -1;
    surface const &s = sf();
    int acc = bsf_->accurate_derivs();
    if (nacc == -1)
        nacc = n;
    // Can trigger the inversion of a position, and so has to come before the evaluation and the
    // null test.
    par_pos const at = uv();
    if (uv_.u == null)
        return nd_;  // known by position only, and it could not be parametrised
    int got;
    if (n <= 0) {
        // A position already held is not evaluated again: the null reference tells the surface to
        // skip it. This also keeps a position given by the caller as it was.
        got = s.evaluate(at, nd_ >= 0 ? static_cast<position &>(NULL_REF) : P_, nullptr, 0, quadrant_);
        if (nd_ < 0)
            nd_ = got;
        n = 0;
    } else {
        int k = 0;
        // Chooses how many orders to request. It is normally n, but a caller that passes a smaller
        // nacc may get fewer: with n = 3, nacc = 2, two accurate orders and one held, the loop
        // stops at 2. The return value then tells how far the data goes.
        for (int j = 1; j <= 4 && k == 0; ++j)
            if (n == j || (acc <= j && nacc <= j && nd_ < j))
                k = j;
        // Orders five and six are requested as they are, and anything higher is cut to six.
        if (k == 0)
            k = n < 6 ? n : 6;
        if (n > 6)
            n = 6;
        vector *table[6];
        for (int order = 1; order <= k; ++order) {
            // The order arrays must exist before the evaluator writes into them. For requests of
            // five or six, the lower orders are passed too and evaluated again.
            vector *a = order <= 2 ? derivs_[order - 1] : order_array(order);
            // Held orders go over as empty slots so the evaluator skips them.
            table[order - 1] = (k <= 4 && order <= nd_) ? nullptr : a;
        }
        for (int order = k + 1; order <= 6; ++order)
            table[order - 1] = nullptr;
        position &slot = nd_ >= 0 ? static_cast<position &>(NULL_REF) : P_;
        got = s.evaluate(at, slot, table, k, quadrant_);
        // The order held never drops: an evaluation that returns less leaves the earlier record in
        // place.
        if (got > nd_)
            nd_ = got;
        else if (nd_ < 0)
            nd_ = got < 0 ? 0 : got;
    }
    // The accurate order is the least of what the surface claims, what was asked and what is held:
    // 2, 3 and 3 give 2.
    int a = acc < n ? acc : n;
    n_accurate_ = a < nd_ ? a : nd_;
    return nd_;
}

int SVEC::prepare_data(int n, int nacc) {
    // Returns n when enough is held, even if more is. After an evaluation it returns the order
    // reached, which may be below n, so callers compare the result before reading the arrays.
    if (nd_ < n)
        return get_data(n, nacc);
    return n;
}

// This and the accessors below return references into the object. Their contents change when the
// point is moved, so values needed across a move have to be copied.
position const &SVEC::P() {
    prepare_data(0);
    return P_;
}
vector const &SVEC::Pu() {
    prepare_data(1);
    return first_[0];
}
vector const &SVEC::Pv() {
    prepare_data(1);
    return first_[1];
}
vector const &SVEC::Puu() {
    prepare_data(2);
    return second_[0];
}
vector const &SVEC::Puv() {
    prepare_data(2);
    return second_[1];
}
vector const &SVEC::Pvv() {
    prepare_data(2);
    return second_[2];
}
// The index counts from one and is one more than the number of v derivatives: 1 is uuu and 4 is
// vvv.
vector const &SVEC::Puuu() { return derivative(3, 1); }
vector const &SVEC::Puuv() { return derivative(3, 2); }
vector const &SVEC::Puvv() { return derivative(3, 3); }
vector const &SVEC::Pvvv() { return derivative(3, 4); }
vector const &SVEC::Puuuu() { return derivative(4, 1); }
vector const &SVEC::Puuuv() { return derivative(4, 2); }
vector const &SVEC::Puuvv() { return derivative(4, 3); }
vector const &SVEC::Puvvv() { return derivative(4, 4); }
vector const &SVEC::Pvvvv() { return derivative(4, 5); }

vector const &SVEC::derivative(int order, int index) {
    // An order or index out of range gives the zero vector. So does an order the surface could not
    // supply, if its array was never filled.
    if (order < 1 || order > 6 || index < 1 || index > order + 1)
        return null_vector;
    prepare_data(order);
    // The array exists once the order has been asked for; before that it may not.
    vector const *a = order <= 2 ? derivs_[order - 1] : order_array(order);
    return a[index - 1];
}

// ---- normal and classification

void SVEC::get_normal() {
    surface const &s = sf();
    // Without a surface or first derivatives the point is classed as badly singular, and the
    // stored zero normal keeps N() from trying again.
    if (!bsf_ || is_null_ref(s) || prepare_data(1) < 1) {
        N_ = null_unitvec;
        type_ = SVEC_BADLY_SINGULAR;
        return;
    }
    // A surface that is not parametric gives its normal directly, provided no boundary is
    // degenerate; otherwise the classification below is needed.
    if (!s.parametric() && bsf_->number_of_degenerate_boundaries() == 0) {
        unit_vector n = s.point_normal(P());
        // Tells a unit vector (square 1) from the zero vector returned when there is no normal.
        if (n % n > 0.5) {
            N_ = n;
            type_ = SVEC_REGULAR;
            return;
        }
    }
    // The cross product Pu x Pv. In a left-handed parametrisation it points the wrong way, so the
    // division below uses a negative length.
    vector c = first_[0] * first_[1];
    double L = c.len();
    bool left = s.left_handed_uv() != 0;
    if (acceptable_normal_length(L, *bsf_)) {
        N_ = unit_of(c, left ? -L : L);
        type_ = SVEC_REGULAR;
        return;
    }
    // At a pole the cross product vanishes but the sphere still knows its normal, so the boundary
    // cache is not needed.
    if (SUR_is_sphere(s)) {
        N_ = s.point_normal(P());
        type_ = SVEC_SINGULAR_FIRST;
        return;
    }
    // The cross product is too short to accept as it is, so the cache decides whether this is a
    // true singularity, and of which kind, or just a short but usable vector.
    type_ = bdry_cache().get_svec_type();
    unit_vector n;
    if (type_ == SVEC_REGULAR) {
        // Dividing by an exact zero is impossible, so a regular verdict is changed to badly
        // singular.
        if (L == 0.0) {
            N_ = null_unitvec;
            type_ = SVEC_BADLY_SINGULAR;
            return;
        }
        n = unit_of(c, L);
    } else if (type_ == SVEC_BADLY_SINGULAR) {
        N_ = null_unitvec;
        return;
    } else {
        vector m;
        // The limit of the normal is taken from the boundary cache. A null component reports that
        // no limit was found; the type stays as the cache gave it.
        bdry_cache().normals(m, nullptr, 0);
        if (m.x() == null) {
            N_ = null_unitvec;
            return;
        }
        n = normalise(m);
    }
    // Both the short cross product and the limit reach here without regard to handedness, so the
    // sign is corrected once for both.
    N_ = left ? -n : n;
}

unit_vector const &SVEC::N() {
    // Only null components start the computation. The zero vector is a finished answer and is
    // returned as such.
    if (N_.x() == null)
        get_normal();
    return N_;
}

SVEC_TYPE SVEC::type() {
    if (type_ == SVEC_UNKNOWN)
        get_normal();
    return type_;
}

void SVEC::get_boundary() {
    if (!bsf_)
        return;
    int i1 = -1, i2 = -1;
    // Asks for the closest boundaries; a negative index means there is none. If only one is found
    // it is taken without further tests.
    bsf_->closest_parametric_boundaries(uv(), i1, i2);
    BOUNDARY *b1 = i1 >= 0 ? bsf_->boundary(i1) : nullptr;
    BOUNDARY *b2 = i2 >= 0 ? bsf_->boundary(i2) : nullptr;
    if (!b2) {
        bdry_ = b1;
        return;
    }
    if (!b1) {
        bdry_ = b2;
        return;
    }
    // A degenerate or trimmed boundary wins over an ordinary one, the first being tested before
    // the second.
    if (b1->degenerate() || b1->trimmed()) {
        bdry_ = b1;
        return;
    }
    if (b2->degenerate() || b2->trimmed()) {
        bdry_ = b2;
        return;
    }
    // The derivative along each boundary.
    vector r1, s1, r2, s2;
    b1->duv_to_drs(Pu(), Pv(), r1, s1);
    b2->duv_to_drs(Pu(), Pv(), r2, s2);
    // Between two ordinary boundaries, the one with the shorter derivative along it is chosen,
    // being nearer to collapse. Equal lengths choose the second.
    bdry_ = r2.len_sq() > r1.len_sq() ? b1 : b2;
}

BOUNDARY *SVEC::boundary() {
    if (!bdry_)
        get_boundary();
    return bdry_;
}

DEGENERATE_BOUNDARY *SVEC::degenerate_boundary() {
    // The cast is valid only because degenerate() has been checked first; other boundaries give
    // null.
    BOUNDARY *b = boundary();
    return b && b->degenerate() ? static_cast<DEGENERATE_BOUNDARY *>(b) : nullptr;
}

BDRY_CACHE &SVEC::bdry_cache() {
    // Built on first use with a pointer back to this point, and kept through moves until
    // destruction or assignment.
    if (!bdry_cache_)
        bdry_cache_ = new BDRY_CACHE(this);
    return *bdry_cache_;
}

FD_CACHE &SVEC::fd_cache() {
    if (!fd_cache_)
        fd_cache_ = new FD_CACHE(this);
    return *fd_cache_;
}

vector SVEC::singular_direction() { return bdry_cache().cross_boundary_direction(); }

// ---- derived geometry

par_vec SVEC::direction(vector const &d) {
    // The type decides the method: none for badly singular points, the boundary cache for other
    // singular ones, and the formula below for regular ones.
    SVEC_TYPE t = type();
    if (t == SVEC_BADLY_SINGULAR)
        return par_vec(null, null);
    if (t != SVEC_REGULAR)
        return bdry_cache().degenerate_direction(d);
    vector const &Pu_ = Pu();
    vector const &Pv_ = Pv();
    // Solves for du and dv such that du Pu + dv Pv is the part of d in the tangent plane. With Pu
    // = (2,0,0), Pv = (0,1,0) and d = (4,3,5), E = 4, F = 0, G = 1, p = 8 and q = 3 give (2, 3);
    // the 5 along the normal drops out.
    double E = Pu_ % Pu_, F = Pu_ % Pv_, G = Pv_ % Pv_;
    double p = d % Pu_, q = d % Pv_;
    double det = E * G - F * F;
    // E G - F F loses digits when it is small. The squared length of the cross product is the same
    // quantity without that cancellation.
    if (det < resnor)
        det = (Pu_ * Pv_).len_sq();
    if (det == 0.0)
        return par_vec(null, null);
    return par_vec((G * p - F * q) / det, (E * q - F * p) / det);
}

// Gives the same solution as direction together with its derivatives in u and v for a fixed d. On
// a return of 0 the outputs are left untouched.
int SVEC::directions(vector const &d, par_vec &duv, par_vec &duv_u, par_vec &duv_v) {
    if (prepare_data(2) < 2)
        return 0;
    vector const &Pu_ = first_[0], &Pv_ = first_[1];
    vector const &Puu_ = second_[0], &Puv_ = second_[1], &Pvv_ = second_[2];
    double E = Pu_ % Pu_, F = Pu_ % Pv_, G = Pv_ % Pv_;
    double det = E * G - F * F;
    // The limit scales with the derivatives, so a small but well-shaped parametrisation is less
    // readily refused than with a fixed limit.
    if (fabs(det) <= resnor * D3_max(E, G))
        return 0;
    double p = d % Pu_, q = d % Pv_;
    // A and B are the numerators of du and dv. They are kept apart from det because the
    // derivatives below need each factor separately.
    double A = G * p - F * q, B = E * q - F * p;
    duv = par_vec(A / det, B / det);
    // The quotient rule on A / det and B / det.
    double Eu = 2.0 * (Pu_ % Puu_), Fu = Puu_ % Pv_ + Pu_ % Puv_, Gu = 2.0 * (Pv_ % Puv_);
    double Ev = 2.0 * (Pu_ % Puv_), Fv = Puv_ % Pv_ + Pu_ % Pvv_, Gv = 2.0 * (Pv_ % Pvv_);
    double pu = d % Puu_, qu = d % Puv_, pv = d % Puv_, qv = d % Pvv_;
    double Au = Gu * p + G * pu - Fu * q - F * qu, Bu = Eu * q + E * qu - Fu * p - F * pu;
    double Av = Gv * p + G * pv - Fv * q - F * qv, Bv = Ev * q + E * qv - Fv * p - F * pv;
    double detu = Eu * G + E * Gu - 2.0 * F * Fu, detv = Ev * G + E * Gv - 2.0 * F * Fv;
    double d2 = det * det;
    duv_u = par_vec((Au * det - A * detu) / d2, (Bu * det - B * detu) / d2);
    duv_v = par_vec((Av * det - A * detv) / d2, (Bv * det - B * detv) / d2);
    return 1;
}

int SVEC::normals(unit_vector &Nout, vector *Nd, int n, int &n_accurate, int fd) {
    // Returns the highest order of normal derivative delivered, or -1 if there is no normal. Nd is
    // filled as Nu, Nv, then Nuu, Nuv, Nvv, then the four third ones, so it needs room for 2, 5 or
    // 9 vectors for n = 1, 2 or 3.
    bool const want_acc = !is_null_ref(n_accurate);
    int acc = bsf_ ? bsf_->accurate_derivs() : 0;
    // Order n of the normal needs order n + 1 of the surface. If the surface is accurate only
    // below third order, just two orders are fetched and finite differences may do the rest.
    int held = prepare_data(acc >= 3 ? n + 1 : 2);
    if (badly_singular()) {
        Nout = null_unitvec;
        if (want_acc)
            n_accurate = -1;
        return -1;
    }
    // The value -1 allows finite differences for both orders; otherwise fd is the highest order
    // for which they may be used.
    bool const fd1 = fd == -1 || fd >= 1;
    bool const fd2 = fd == -1 || fd >= 2;
    bool const left = sf().left_handed_uv() != 0;
    int result = 0;
    if (regular()) {
        Nout = N();
        if (want_acc) {
            // The normal loses one order of accuracy to the surface, since it is built from first
            // derivatives.
            int a = n_accurate_ - 1;
            n_accurate = n < a ? n : a;
        }
        if (n < 1)
            return 0;
        vector const &Pu_ = first_[0], &Pv_ = first_[1];
        vector c = Pu_ * Pv_;
        double L = c.len();
        // With a signed length, c = L N holds for both orientations, so the formulas below need no
        // further sign changes.
        if (left)
            L = -L;
        if (L != 0.0 && held >= 2) {
            vector const &Puu_ = second_[0], &Puv_ = second_[1], &Pvv_ = second_[2];
            vector const &N0 = Nout;
            // Differentiating c = L N gives cu = Lu N + L Nu, with Lu the component of cu along N.
            // Solving for Nu yields the lines below, and the higher orders repeat the same step.
            vector cu = Puu_ * Pv_ + Pu_ * Puv_;
            vector cv = Puv_ * Pv_ + Pu_ * Pvv_;
            double Lu = N0 % cu, Lv = N0 % cv;
            vector Nu = (cu - Lu * N0) / L, Nv = (cv - Lv * N0) / L;
            Nd[0] = Nu;
            Nd[1] = Nv;
            if (n < 2)
                return 1;
            result = 1;
            if (acc >= 3 && held >= 3) {
                vector const *P3 = derivs_[2];
                vector cuu = P3[0] * Pv_ + 2.0 * (Puu_ * Puv_) + Pu_ * P3[1];
                vector cuv = P3[1] * Pv_ + Puu_ * Pvv_ + Pu_ * P3[2];
                vector cvv = P3[2] * Pv_ + 2.0 * (Puv_ * Pvv_) + Pu_ * P3[3];
                // The second derivatives of L follow from differentiating Lu = N . cu, so the
                // first derivatives Nu and Nv must be ready by now.
                double Luu = Nu % cu + N0 % cuu, Luv = Nu % cv + N0 % cuv, Lvv = Nv % cv + N0 % cvv;
                vector Nuu = (cuu - Luu * N0 - 2.0 * Lu * Nu) / L;
                vector Nuv = (cuv - Luv * N0 - Lu * Nv - Lv * Nu) / L;
                vector Nvv = (cvv - Lvv * N0 - 2.0 * Lv * Nv) / L;
                Nd[2] = Nuu;
                Nd[3] = Nuv;
                Nd[4] = Nvv;
                if (n < 3)
                    return 2;
                result = 2;
                if (held >= 4) {
                    vector const *P4 = derivs_[3];
                    // Further derivatives of c = Pu × Pv by the Leibniz rule.
                    vector cuuu = P4[0] * Pv_ + 3.0 * (P3[0] * Puv_) + 3.0 * (Puu_ * P3[1]) + Pu_ * P4[1];
                    vector cuuv = P4[1] * Pv_ + P3[0] * Pvv_ + P3[1] * Puv_ + 2.0 * (Puu_ * P3[2]) + Pu_ * P4[2];
                    vector cuvv = P4[2] * Pv_ + 2.0 * (P3[1] * Pvv_) + Puu_ * P3[3] + Puv_ * P3[2] + Pu_ * P4[3];
                    vector cvvv = P4[3] * Pv_ + 3.0 * (P3[2] * Pvv_) + 3.0 * (Puv_ * P3[3]) + Pu_ * P4[4];
                    // Third derivatives of L, again from L's first derivative. Each line uses
                    // second derivatives of N, so the order of these blocks cannot be changed.
                    double Luuu = N0 % cuuu + 2.0 * (Nu % cuu) + Nuu % cu;
                    double Luuv = N0 % cuuv + 2.0 * (Nu % cuv) + Nuu % cv;
                    double Luvv = N0 % cuvv + 2.0 * (Nv % cuv) + Nvv % cu;
                    double Lvvv = N0 % cvvv + 2.0 * (Nv % cvv) + Nvv % cv;
                    Nd[5] = (cuuu - Luuu * N0 - 3.0 * Luu * Nu - 3.0 * Lu * Nuu) / L;
                    Nd[6] = (cuuv - Luuv * N0 - 2.0 * Luv * Nu - Luu * Nv - Lv * Nuu - 2.0 * Lu * Nuv) / L;
                    Nd[7] = (cuvv - Luvv * N0 - 2.0 * Luv * Nv - Lvv * Nu - Lu * Nvv - 2.0 * Lv * Nuv) / L;
                    Nd[8] = (cvvv - Lvvv * N0 - 3.0 * Lvv * Nv - 3.0 * Lv * Nvv) / L;
                    return 3;
                }
            } else {
                // Third surface derivatives not accurate: the second order is left to differences.
                result = 1;
            }
        }
    } else {
        vector m;
        // At a singular point, both the normal and its derivatives come from the boundary cache as
        // limits.
        result = bdry_cache().normals(m, Nd, n, n_accurate);
        if (result < 0)
            result = 0;
        Nout = m.x() == null ? null_unitvec : normalise(m);
        if (left) {
            Nout = -Nout;
            // The number of derivative vectors up to this order: 2 for order one, 5 for order two.
            // Each must change sign along with the normal.
            int count = (result + 1) * (result + 2) / 2 - 1;
            for (int i = 0; i < count; ++i)
                Nd[i] = -Nd[i];
        }
        if (result == n)
            return result;
    }
    // Set before the finite differences, so that only orders obtained by formula count as
    // accurate.
    if (want_acc)
        n_accurate = result;
    // Differences fill in from the first missing order. If the first derivatives cannot be had,
    // the second are not attempted.
    if (result == 0) {
        if (!fd1 || n < 1)
            return 0;
        if (!fd_cache().normal_1st_derivs(Nd[0], Nd[1]))
            return 0;
        result = 1;
    }
    if (n < 2)
        return 1;
    if (result >= 2)
        return result;
    if (fd2 && fd_cache().normal_2nd_derivs(Nd[2], Nd[3], Nd[4]))
        return 2;
    return 1;
}

// Builds the unit tangent U along Pu and V = N x U, with their first derivatives in u and v.
// Returns 1 on success; on 0 some outputs may already have been written and should not be used.
int SVEC::UV_vecs(vector &U, vector &Uu, vector &Uv, vector &V, vector &Vu, vector &Vv) {
    bool have_U = false;
    int held = prepare_data(2);
    if (held < 2)
        return 0;
    vector const &Pu_ = first_[0];
    if (regular() || Pu_.len() > resnor) {
        double l = Pu_.len();
        if (l > 0.0) {
            U = Pu_ / l;
            // The derivative of a unit vector: the part of Puu along U only changes the length, so
            // it is removed before dividing by the length of Pu.
            Uu = (second_[0] - (U % second_[0]) * U) / l;
            Uv = (second_[1] - (U % second_[1]) * U) / l;
            have_U = true;
        }
    } else {
        // Pu vanishes along a degenerate boundary: U follows the lowest mixed derivative that
        // does not.
        if (prepare_data(3) < 3)
            return 0;
        vector const &Puv_ = second_[1];
        vector const *P3 = derivs_[2];
        if (Puv_.len() > resnor) {
            double l = Puv_.len();
            // Close to the boundary Pu is about h times Puv, with h the step away from it. The
            // sign of h depends on the side the surface lies on, so the length is negated when
            // that is the right.
            BOUNDARY *b = boundary();
            if (b && !b->sf_on_left())
                l = -l;
            U = Puv_ / l;
            Uu = (P3[1] - (U % P3[1]) * U) / l;
            // Expanding Pu as h Puv + h h Puvv / 2 shows that the direction turns at half the rate
            // of Puvv, hence the factor 2.
            Uv = (P3[2] - (U % P3[2]) * U) / (2.0 * l);
            have_U = true;
        } else if (P3[2].len() > resnor && prepare_data(4) >= 4) {
            vector const *P4 = derivs_[3];
            P3 = derivs_[2];
            // When Puv vanishes too, Pu starts with h h Puvv / 2. That square has the same sign on
            // both sides, so no side test is needed, and the next term brings the factor 3 below.
            double l = P3[2].len();
            U = P3[2] / l;
            Uu = (P4[2] - (U % P4[2]) * U) / l;
            Uv = (P4[3] - (U % P4[3]) * U) / (3.0 * l);
            have_U = true;
        }
    }
    if (!have_U)
        return 0;
    unit_vector Nn;
    vector Nd[2];
    // Finite differences are allowed here. A result of 0 means only the normal was found, which is
    // not enough for Vu and Vv.
    if (normals(Nn, Nd, 1, NULL_REF, -1) <= 0)
        return 0;
    vector m = Nn * U;
    double lm = m.len();
    if (lm <= resnor)
        return 0;
    V = m / lm;
    // The product rule on N x U. No derivative of the length is needed because N and U are
    // perpendicular unit vectors.
    Vu = Nd[0] * U + Nn * Uu;
    Vv = Nd[1] * U + Nn * Uv;
    return 1;
}

// Returns 1 if the two directions are distinct and well defined. It returns 0 where the curvature
// is the same in all directions, or when data is missing, in which case the directions may not
// have been set.
int SVEC::principal_directions(unit_vector &Nout, unit_vector &d1, unit_vector &d2) {
    surface const &s = sf();
    if (is_null_ref(s))
        return 0;
    if (!s.parametric()) {
        Nout = s.point_normal(P());
        if (!exactly_zero(Nout)) {
            double k1 = 0.0, k2 = 0.0;
            s.point_prin_curv(P(), d1, k1, d2, k2);
            // Two vanishing curvatures mean the surface is locally flat. Otherwise radii are
            // compared, and only when neither curvature is zero, to avoid dividing by zero.
            bool z1 = fabs(k1) <= resabs, z2 = fabs(k2) <= resabs;
            if (z1 && z2)
                return 0;
            if (!z1 && !z2 && fabs(1.0 / k1 - 1.0 / k2) <= resabs)
                return 0;
            return 1;
        }
    }
    if (prepare_data(2) < 2 || !regular())
        return 0;
    Nout = N();
    vector const &Pu_ = first_[0], &Pv_ = first_[1];
    double E = Pu_ % Pu_, F = Pu_ % Pv_, G = Pv_ % Pv_;
    double l = Nout % second_[0], m = Nout % second_[1], n = Nout % second_[2];
    // A direction x Pu + y Pv is principal when a x x + 2 b x y + c y y = 0, where l, m and n are
    // the second derivatives along the normal.
    double a = E * m - l * F, b = (E * n - l * G) / 2.0, c = F * n - m * G;
    double disc = b * b - a * c;
    // Rounding can push the discriminant slightly below zero, so it is then taken as zero.
    double sq = disc >= 0.0 ? sqrt(disc) : 0.0;
    if (fabs(sq) > resnor * D3_max(E, G)) {
        // Giving the root the same sign as b avoids subtracting nearly equal numbers. The second
        // direction uses the other root as c / t. With E = G = 1, F = m = 0, l = 2 and n = 1: a =
        // c = 0, b = -0.5, t = 1, so the directions are Pu and Pv.
        double t = -b - D3_sign(b) * sq;
        d1 = rescued_normalise(t * Pu_ + a * Pv_);
        d2 = rescued_normalise(c * Pu_ + t * Pv_);
        return 1;
    }
    // All directions are equally good here, so a perpendicular pair is returned for convenience
    // and 0 tells the caller not to rely on it.
    d1 = normalise(Pu_);
    d2 = normalise(Nout * d1);
    return 0;
}

// Curvature of the surface in the direction of d. The length of d does not matter, and null means
// there is no answer.
double SVEC::kn(vector const &d) {
    surface const &s = sf();
    if (is_null_ref(s))
        return null;
    if (!s.parametric()) {
        // N x d is the normal of the plane that cuts the surface along d. If d is parallel to the
        // normal this is zero, and the general formula is tried instead.
        unit_vector w = normalise(s.point_normal(P()) * d);
        if (!exactly_zero(w))
            return -s.point_cross(P(), w);
    }
    if (prepare_data(2) < 2)
        return null;
    SVEC_TYPE t = type();
    if (t == SVEC_BADLY_SINGULAR)
        return null;
    if (t != SVEC_REGULAR)
        return bdry_cache().degenerate_kn(d);
    unit_vector const &Nn = N();
    vector const &Pu_ = first_[0], &Pv_ = first_[1];
    double E = Pu_ % Pu_, F = Pu_ % Pv_, G = Pv_ % Pv_;
    double p = d % Pu_, q = d % Pv_;
    // a / det and b / det are the parameter components of d, as in direction. The division is left
    // to the end, which is why det appears squared in the result.
    double a = G * p - F * q, b = E * q - F * p;
    double det = E * G - F * F;
    if (det < resnor)
        det = (Pu_ * Pv_).len_sq();
    double dd = d % d;
    if (det == 0.0 || dd == 0.0)
        return null;
    double l = Nn % second_[0], m = Nn % second_[1], n = Nn % second_[2];
    // With E = G = 1, F = 0, l = 2 and d = Pu, a = 1 and b = 0 give 2, the curvature along u.
    return (a * (l * a + 2.0 * m * b) + n * b * b) / (det * det * dd);
}

namespace {

void set_matrix(CURVATURE_MATRIX &H, double const h[3][3]) {
    double *k = H.element();
    // The matrix is stored as six numbers: the diagonal, then xy, yz and zx. Averaging each pair
    // removes the small asymmetry left by rounding.
    k[0] = h[0][0];
    k[1] = h[1][1];
    k[2] = h[2][2];
    k[3] = 0.5 * (h[0][1] + h[1][0]);
    k[4] = 0.5 * (h[1][2] + h[2][1]);
    k[5] = 0.5 * (h[2][0] + h[0][2]);
}

double comp(vector const &v, int i) { return i == 0 ? v.x() : (i == 1 ? v.y() : v.z()); }

}  // namespace

int SVEC::distance(position const &X, double &dist, CURVATURE_MATRIX &H, THIRD_RANK_TENSOR &T) {
    // Gives the signed distance from X to the surface with its first, second and, if T is
    // supplied, third derivatives in X. The result is the highest order filled in, so 1 means that
    // H holds only its normal, and -1 means failure.
    bool const want_T = !is_null_ref(T);
    surface const &s = sf();
    if (is_null_ref(s))
        return -1;
    double *k = H.element();
    if (SUR_is_plane(s)) {
        plane const &pl = static_cast<plane const &>(s);
        // Distance to a plane is linear in X, so all derivatives beyond the first are zero.
        dist = (X - pl.root_point) % pl.normal;
        H.N() = pl.normal;
        for (int i = 0; i < 6; ++i)
            k[i] = 0.0;
        if (want_T)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    for (int m = 0; m < 3; ++m)
                        T(i, j, m) = 0.0;
        return want_T ? 3 : 2;
    }
    if (SUR_is_sphere(s)) {
        sphere const &sp = static_cast<sphere const &>(s);
        // A hollow sphere has its normal pointing to the centre, which reverses the sign of the
        // distance and its derivatives.
        double sigma = sp.hollow() ? -1.0 : 1.0;
        vector w = X - sp.centre;
        double l = w.len();
        // At the centre there is no direction. A tiny step towards the pole gives a definite
        // normal and avoids dividing by zero.
        if (l < resnor) {
            w = resnor * sp.pole_dir;
            l = resnor;
        }
        vector nv = sigma * w / l;
        // For a solid sphere of radius 2 and X at 5 from the centre, this is 5 - 2 = 3.
        dist = w % nv - sp.radius;
        H.N() = normalise(nv);
        double h[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                h[i][j] = (sigma / l) * ((i == j ? 1.0 : 0.0) - comp(nv, i) * comp(nv, j));
        set_matrix(H, h);
        // The third derivatives do not depend on the order of the indices, so each set with i >= j
        // >= m is computed once and written to all its permutations.
        if (want_T)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j <= i; ++j)
                    for (int m = 0; m <= j; ++m) {
                        double t = -(sigma / l) *
                                   (h[i][j] * comp(nv, m) + h[i][m] * comp(nv, j) + h[j][m] * comp(nv, i));
                        int idx[3] = {i, j, m};
                        // Every permutation of (i, j, m).
                        int const perm[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
                        for (auto const &p : perm)
                            T(idx[p[0]], idx[p[1]], idx[p[2]]) = t;
                    }
        return want_T ? 3 : 2;
    }
    // A shortcut for surfaces with analytic curvatures. It gives nothing beyond second order, so
    // it is skipped when T is wanted.
    if (!s.parametric() && !want_T && !unset()) {
        unit_vector const &Nn = N();
        H.N() = Nn;
        dist = (X - P()) % Nn;
        unit_vector d1, d2;
        double k1 = 0.0, k2 = 0.0;
        s.point_prin_curv(P(), d1, k1, d2, k2);
        if (fabs(k1) < d3_large_value && fabs(k2) < d3_large_value) {
            double b1 = dist * k1 + 1.0, b2 = dist * k2 + 1.0;
            // X lies at a centre of curvature, where the second derivatives are unbounded.
            // Distance and normal are already set and remain valid.
            if (fabs(b1) <= resnor || fabs(b2) <= resnor)
                return 1;
            // Changes the curvature at the foot into that of the parallel surface through X. With
            // k = 0.5 and distance 3 this is 0.5 / 2.5 = 0.2, or 1 over 5, as in the sphere case.
            double c1 = k1 / b1, c2 = k2 / b2;
            double h[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    h[i][j] = c1 * comp(d1, i) * comp(d1, j) + c2 * comp(d2, i) * comp(d2, j);
            set_matrix(H, h);
            return 2;
        }
    }
    // The general case, from the derivatives of the normal with the foot following X.
    if (unset())
        return -1;
    // From here on X is taken to project onto the surface at this very point; the derivatives are
    // those of a foot that moves with X.
    if (prepare_data(2) < 2)
        return -1;
    unit_vector Nn;
    vector Nd[5];
    int r = normals(Nn, Nd, want_T ? 2 : 1, NULL_REF, -1);
    if (r < 0)
        return -1;
    H.N() = Nn;
    vector w = X - P();
    dist = w % Nn;
    if (r > 0 && regular()) {
        vector const &Pu_ = first_[0], &Pv_ = first_[1];
        vector const &Puu_ = second_[0], &Puv_ = second_[1], &Pvv_ = second_[2];
        // Obtained by differentiating the conditions that X - P is perpendicular to Pu and Pv. For
        // X on the surface, w is zero and these are the usual first-order coefficients.
        double E = Pu_ % Pu_ - w % Puu_, F = Pu_ % Pv_ - w % Puv_, G = Pv_ % Pv_ - w % Pvv_;
        double D = E * G - F * F;
        // Near a centre of curvature the foot is no longer determined by X, so only the distance
        // and normal are returned.
        if (fabs(D) > resnor * D3_min(E * E, G * G)) {
            // gu and gv are the gradients of the foot's u and v with respect to X. The gradient of
            // the distance is N, so its second derivatives are those of N carried through these
            // two.
            vector gu = (G * Pu_ - F * Pv_) / D, gv = (E * Pv_ - F * Pu_) / D;
            double h[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    h[i][j] = comp(Nd[0], i) * comp(gu, j) + comp(Nd[1], i) * comp(gv, j);
            set_matrix(H, h);
            // A return of 2 is also given when T was wanted but the second normal derivatives
            // could not be had; T is then not filled.
            if (!want_T || r < 2)
                return 2;
            if (prepare_data(3) < 3)
                return 2;
            vector const *P3 = derivs_[2];
            for (int m = 0; m < 3; ++m) {
                double um = comp(gu, m), vm = comp(gv, m);
                // The derivatives along X_m of everything the gradients hold.
                vector e(m == 0 ? 1.0 : 0.0, m == 1 ? 1.0 : 0.0, m == 2 ? 1.0 : 0.0);
                // How X - P changes when X moves along axis m: the step itself, less the movement
                // of the foot.
                vector dw = e - um * Pu_ - vm * Pv_;
                vector dPu = um * Puu_ + vm * Puv_, dPv = um * Puv_ + vm * Pvv_;
                vector dPuu = um * P3[0] + vm * P3[1], dPuv = um * P3[1] + vm * P3[2], dPvv = um * P3[2] + vm * P3[3];
                double dE = 2.0 * (Pu_ % dPu) - dw % Puu_ - w % dPuu;
                double dF = dPu % Pv_ + Pu_ % dPv - dw % Puv_ - w % dPuv;
                double dG = 2.0 * (Pv_ % dPv) - dw % Pvv_ - w % dPvv;
                double dD = dE * G + E * dG - 2.0 * F * dF;
                // The quotient rule for gu, written with gu itself so that D is divided out only
                // once.
                vector dgu = ((dG * Pu_ + G * dPu - dF * Pv_ - F * dPv) - dD * gu) / D;
                vector dgv = ((dE * Pv_ + E * dPv - dF * Pu_ - F * dPu) - dD * gv) / D;
                vector dNu = um * Nd[2] + vm * Nd[3], dNv = um * Nd[3] + vm * Nd[4];
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        T(i, j, m) = comp(dNu, j) * comp(gu, i) + comp(Nd[0], j) * comp(dgu, i) +
                                     comp(dNv, j) * comp(gv, i) + comp(Nd[1], j) * comp(dgv, i);
            }
            return 3;
        }
    }
    return 1;
}

// ---- periods

par_pos SVEC::base_uv() {
    // Returns shifted parameters and leaves the point itself unchanged. If they are unset, they
    // come back as they are.
    if (unset() || uv_.u == null || !bsf_)
        return uv_;
    surface const &s = sf();
    par_pos b = uv_;
    par_box const &box = bsf_->range();
    if (s.periodic_u()) {
        double T = s.param_period_u();
        interval const r = box.u_range();
        // The period must be positive for the loops to end. With range [0, 10] and period 10, u =
        // 23 becomes 3.
        if (T > 0.0 && !(b.u << r)) {
            while (b.u < r.start_pt())
                b.u += T;
            while (b.u > r.end_pt())
                b.u -= T;
        }
    }
    if (s.periodic_v()) {
        double T = s.param_period_v();
        interval const r = box.v_range();
        if (T > 0.0 && !(b.v << r)) {
            while (b.v < r.start_pt())
                b.v += T;
            while (b.v > r.end_pt())
                b.v -= T;
        }
    }
    return b;
}

// Unlike base_uv, this changes the stored parameters, bringing each within half a period of ref.
// Held position and derivatives stay valid, since the surface repeats after a period. With period
// 10 and ref.u = 9, u = 1 becomes 11.
void SVEC::adjust_period(par_pos const &ref) {
    if (uv_.u == null || !bsf_)
        return;
    surface const &s = sf();
    if (s.periodic_u()) {
        double T = s.param_period_u();
        if (T > 0.0) {
            while (uv_.u > ref.u + T / 2.0)
                uv_.u -= T;
            while (uv_.u < ref.u - T / 2.0)
                uv_.u += T;
        }
    }
    if (s.periodic_v()) {
        double T = s.param_period_v();
        if (T > 0.0) {
            while (uv_.v > ref.v + T / 2.0)
                uv_.v -= T;
            while (uv_.v < ref.v - T / 2.0)
                uv_.v += T;
        }
    }
}

template <>
SVEC &null_ref_object<SVEC>() {
    // One shared object, made on the first call, stands for a null SVEC reference. It has no
    // surface, so asking it for data yields nothing.
    static SVEC null_svec;
    return null_svec;
}
