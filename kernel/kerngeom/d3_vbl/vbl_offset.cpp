// The blend's box, splitting, joining (refused), the offset range and the offset blend.

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/numeric/two_param/func_2v.h"
#include "kernel/numeric/two_param/fval_2v.h"

// ---- the box

// The height of the blend along a direction, whose turning points are its extremes.
class VBL_HEIGHT_FUNCTION : public FUNC_2V {
public:
    VBL_HEIGHT_FUNCTION(VBL_SURF const &s, par_box const &range) : FUNC_2V(resabs, 5, 0), sur(s), range_(range) {}
    unit_vector dir;
    VBL_SURF const &sur;
    par_box range_;

    // A scalar product with a fixed direction is linear, so the height's derivatives are the
    // surface's own derivatives projected on dir. The surface is evaluated without its offset,
    // which lets an offset blend use the same search through VBL_SURF::vbl_bound.
    int evaluate(FVAL_2V &v) override {
        position P;
        vector d1[2], d2[3];
        sur._eval_no_offset(v.uv(), P, d1, d2);
        vector const p = P - position(0, 0, 0);
        v.set_values(p % dir, d1[0] % dir, d1[1] % dir, d2[0] % dir, d2[1] % dir, d2[2] % dir, v.uv());
        return 1;
    }
};

box VBL_SURF::vbl_bound() const {
    _ensure_bounds();
    position const c = B(0).C1();
    double xyz[3] = {c.x(), c.y(), c.z()};
    par_box const range(par_pos(-0.707, -0.707), par_pos(0.707, 0.707));
    VBL_HEIGHT_FUNCTION fn(*this, range);
    for (int k = 0; k < 3; ++k) {
        fn.dir = unit_vector(k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0);
        FVAL_2V &start = fn.fval(par_pos(0.0, 0.0), par_vec(0.0, 0.0));
        if (is_null_ref(start))
            continue;
        FVAL_2V &tp = fn.turning_point(start, range);
        if (!is_null_ref(tp))
            xyz[k] = tp.value();
    }
    box b(position(xyz[0], xyz[1], xyz[2]));
    for (int i = 0; i < n_; ++i)
        b |= bdy[i]->bound();
    // One turning point per axis need not be the extreme: the surface may bulge elsewhere (as
    // beside a collapsed side). A grid over the polygon holds every sample, and from each
    // sample that is highest or lowest among its neighbours along an axis the turning point
    // there is sought, so that every interior extreme the grid sees is in the box; the extremes
    // on the boundary are in the sides' boxes.
    int const m = 24;
    par_box const whole = vbl_param_range();
    // Node (i, j) is stored at i * 25 + j, so node (12, 0) is entry 300 of 625. Only entries
    // flagged in inside hold an evaluated position, and the flag must be tested before grid is
    // read.
    std::vector<position> grid((size_t)(m + 1) * (m + 1));
    std::vector<char> inside(grid.size(), 0);
    auto node = [&](int i, int j) { return par_pos(whole.u_range().interpolate(i / (double)m),
                                                   whole.v_range().interpolate(j / (double)m)); };
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= m; ++j) {
            par_pos const uv = node(i, j);
            size_t const k = (size_t)i * (m + 1) + j;
            if (!on_surface(uv))
                continue;
            inside[k] = 1;
            _eval_no_offset(uv, grid[k], nullptr, nullptr);
            b |= grid[k];
        }
    for (int axis = 0; axis < 3; ++axis) {
        fn.dir = unit_vector(axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0);
        auto height = [&](size_t k) { return (grid[k] - position(0, 0, 0)) % fn.dir; };
        for (int i = 0; i <= m; ++i)
            for (int j = 0; j <= m; ++j) {
                size_t const k = (size_t)i * (m + 1) + j;
                if (!inside[k])
                    continue;
                // Ties keep both flags true, so a node on a flat stretch counts, as does one with
                // no neighbour inside the polygon. Among neighbours of heights 2 and 5, a node of
                // height 5 stays highest, while one of height 3 loses both flags and is passed
                // over.
                bool highest = true, lowest = true;
                for (int di = -1; di <= 1; ++di)
                    for (int dj = -1; dj <= 1; ++dj) {
                        int const a = i + di, c = j + dj;
                        if ((di == 0 && dj == 0) || a < 0 || a > m || c < 0 || c > m)
                            continue;
                        size_t const q = (size_t)a * (m + 1) + c;
                        if (!inside[q])
                            continue;
                        highest = highest && height(k) >= height(q);
                        lowest = lowest && height(k) <= height(q);
                    }
                if (!highest && !lowest)
                    continue;
                FVAL_2V &start = fn.fval(node(i, j), par_vec(0.0, 0.0));
                if (is_null_ref(start))
                    continue;
                // The search covers the whole parameter rectangle, which can reach past the
                // polygon, so a turning point found off the surface is dropped.
                FVAL_2V &tp = fn.turning_point(start, whole);
                if (is_null_ref(tp) || !on_surface(tp.uv()))
                    continue;
                position P;
                _eval_no_offset(tp.uv(), P, nullptr, nullptr);
                b |= P;
            }
    }
    return b;
}

// ---- splitting and joining

VBL_SURF *VBL_SURF::_new_piece() const { return new VBL_SURF(n_); }

// _new_piece settles the type of the new object: VBL_OFFSURF supplies its own, which carries the
// offset. The object stays owned here until the split reports success, and is deleted on return if
// it does not.
void VBL_SURF::_split(int dir, double t, spl_sur *pieces[2]) {
    std::unique_ptr<VBL_SURF> made(_new_piece());
    // The sides are copied before the cut, so that an error copying them leaves no piece half
    // made in the answer.
    made->_copy_vbl(*this);
    int const ok = dir == 0 ? split_spl_sur_u(t, made.get(), pieces) : split_spl_sur_v(t, made.get(), pieces);
    if (ok)
        made.release();
}

void VBL_SURF::split_u(double t, spl_sur *pieces[2]) { _split(0, t, pieces); }

void VBL_SURF::split_v(double t, spl_sur *pieces[2]) { _split(1, t, pieces); }

// Vertex blends are never joined.
void VBL_SURF::append_u(spl_sur &) {}

void VBL_SURF::append_v(spl_sur &) {}

// ---- offsets

interval VBL_SURF::suggest_offset() const { return VBL_SURF::_suggest_offset(); }

// Estimates how far the surface can move along its normal before it folds, from principal
// curvatures sampled on 15 lines of constant u. kmax starts above zero and kmin below, and samples
// only widen them, so neither division at the end is by zero. A largest curvature of 0.5 becomes
// 0.65 with the margin and puts the lower limit at about -1.54, short of the radius 2.
interval VBL_SURF::_suggest_offset() const {
    double kmax = resnor / resabs, kmin = -resnor / resabs;
    par_box const B = vbl_param_range();
    interval const bu = B.u_range(), bv = B.v_range();
    double const lv = bv.length();
    for (int i = 0; i <= 14; ++i) {
        double const u = bu.interpolate(i / 14.0);
        interval const I = v_range_for_u(u);
        if (I.empty())
            continue;
        // The number of samples follows the length of the line inside the polygon: the full height
        // gives 16, half of it 8. Below a fifteenth there is one, taken at the mid-point because j
        // / (m - 1) would divide by zero.
        int const m = lv > 0.0 ? static_cast<int>(I.length() / lv * 15.0 + 1.0) : 1;
        for (int j = 0; j < (m < 2 ? 1 : m); ++j) {
            double const v = m < 2 ? I.mid_pt() : I.interpolate(j / static_cast<double>(m - 1));
            position P;
            vector d1[2], d2[3];
            _eval_no_offset(par_pos(u, v), P, d1, d2);
            unit_vector dir1, dir2;
            double c1 = 0.0, c2 = 0.0;
            surf_deriv_to_curv(d1, d2, dir1, c1, dir2, c2);
            for (double c : {c1, c2}) {
                if (c > kmax)
                    kmax = c;
                if (c < kmin)
                    kmin = c;
            }
        }
    }
    kmax *= 1.3;
    kmin *= 1.3;
    return interval(-1.0 / kmax, -1.0 / kmin);
}

// The distance d counts from the surface without offset, whichever class calls:
// VBL_OFFSURF::offset adds its own offset_ first, and the range tested is the unshifted one.
// Offsetting twice therefore gives one surface with the summed offset, not an offset of an offset.
// A degenerate side or a distance out of range gives null.
VBL_SURF *VBL_SURF::_offset_by(double d) const {
    for (int i = 0; i < n_; ++i)
        if (B(i).degenerate())
            return nullptr;
    interval const r = VBL_SURF::_suggest_offset();
    if (!(d >= r.start_pt() - resabs && d <= r.end_pt() + resabs))
        return nullptr;
    std::unique_ptr<VBL_OFFSURF> made(new VBL_OFFSURF(n_, d));
    made->_copy_vbl(*this);
    if (sur_data != nullptr) {
        int grid = grid_size;
        made->make_sur(1000.0, grid, 0, -1.0);
    }
    return made.release();
}

VBL_SURF *VBL_SURF::offset(double d) const { return _offset_by(d); }

// ---- the offset blend

VBL_OFFSURF::VBL_OFFSURF() : VBL_SURF(), offset_(0.0) {}

VBL_OFFSURF::VBL_OFFSURF(int n, double d) : VBL_SURF(n), offset_(d) {}

VBL_OFFSURF::VBL_OFFSURF(VBL_OFFSURF const &other) : VBL_SURF(other), offset_(other.offset_) {}

VBL_OFFSURF &VBL_OFFSURF::operator=(VBL_OFFSURF const &other) {
    VBL_SURF::operator=(other);
    offset_ = other.offset_;
    return *this;
}

// Assigning from a blend of another type copies the base part and leaves offset_ as it was. The
// cast is valid only for a source with this class's subtype number, hence the test.
VBL_SURF &VBL_OFFSURF::operator=(VBL_SURF const &other) {
    VBL_SURF::operator=(other);
    if (other.type() == VBL_OFFSURF::id())
        offset_ = static_cast<VBL_OFFSURF const &>(other).offset_;
    return *this;
}

VBL_OFFSURF::~VBL_OFFSURF() {}

int VBL_OFFSURF::id() {
    static int const number = assign_subtype_number();
    return number;
}

int VBL_OFFSURF::type() const { return id(); }

char const *VBL_OFFSURF::type_name() const { return "offsetvbsur"; }

subtrans_object *VBL_OFFSURF::copy() const { return new VBL_OFFSURF(*this); }

VBL_SURF *VBL_OFFSURF::_new_piece() const { return new VBL_OFFSURF(n_, offset_); }

// The offset is a length and must scale with the sides: a scaling of 2 turns an offset of 0.5 into
// 1.
void VBL_OFFSURF::operator*=(transf const &t) {
    VBL_SURF::operator*=(t);
    offset_ *= t.scaling();
}

void VBL_OFFSURF::_base_third_derivs(par_pos const &p, vector T[4]) const {
    for (int k = 0; k < 4; ++k)
        T[k] = vector(0, 0, 0);
    // As the plain blend gives them: none outside the polygon, else by differences of the
    // second derivatives. The base is evaluated at p last, so that the cache holds p again.
    if (on_surface(p)) {
        par_vec a, b;
        vbl_fd_steps(p, a, b);
        position Q;
        vector q1[2], A[3], B[3], G[3];
        if (_eval_no_offset(p + a, Q, q1, A) != coords_approx && _eval_no_offset(p + b, Q, q1, B) != coords_approx &&
            _eval_no_offset(p, Q, q1, G) != coords_approx) {
            // The changes satisfy dA = a.u * X + a.v * Y and dB = b.u * X + b.v * Y, where X and Y
            // are the rates in u and v, and the loop solves that pair. With a = (h, 0) and b = (0,
            // h), det is h * h and X is simply dA / h.
            double const det = a * b;
            vector X[3], Y[3];
            for (int j = 0; j < 3; ++j) {
                vector const dA = A[j] - G[j], dB = B[j] - G[j];
                X[j] = (b.v * dA - a.v * dB) / det;
                Y[j] = (a.u * dB - b.u * dA) / det;
            }
            T[0] = X[0];
            // The uuv and uvv derivatives are each found twice, from two different second
            // derivatives, and the mean evens out the errors of the differences.
            T[1] = (X[1] + Y[0]) / 2.0;
            T[2] = (X[2] + Y[1]) / 2.0;
            T[3] = Y[2];
            return;
        }
    }
    position Q;
    vector q1[2], q2[3];
    _eval_no_offset(p, Q, q1, q2);
}

// Moves the base point by offset_ along the unit normal and gets the derivatives by
// differentiating that normal. A result of coords_approx leaves the outputs unset, so the caller
// must then take its values from the approximation. P, dP and ddP may each be absent.
blend_coord_type VBL_OFFSURF::_eval_with_offset(par_pos const &p, position &P, vector *dP, vector *ddP) const {
    bool const derivs = dP != nullptr || ddP != nullptr;
    position S;
    vector d1[2], d2[3];
    blend_coord_type const type = _eval_no_offset(p, S, d1, derivs ? d2 : nullptr);
    if (type == coords_approx)
        return type;
    double const d = offset_;
    vector const &Su = d1[0], &Sv = d1[1];
    vector const N = Su * Sv;
    double const L = N.len();
    // The normal vanishes: nothing to move along. The approximation answers when there is one,
    // else the base point stands.
    if (!(L > resnor * resnor)) {
        if (sur_data != nullptr)
            return coords_approx;
        if (!is_null_ref(P))
            P = S;
        if (dP != nullptr) {
            dP[0] = Su;
            dP[1] = Sv;
        }
        if (ddP != nullptr)
            for (int k = 0; k < 3; ++k)
                ddP[k] = d2[k];
        return type;
    }
    vector const n = N / L;
    if (!is_null_ref(P))
        P = S + d * n;
    if (!derivs)
        return type;
    vector const &Suu = d2[0], &Suv = d2[1], &Svv = d2[2];
    vector const Nu = Suu * Sv + Su * Suv, Nv = Suv * Sv + Su * Svv;
    // The length L changes at the rates a and b. Taking a * n out of Nu leaves nu perpendicular to
    // n, as the derivative of a unit vector must be.
    double const a = n % Nu, b = n % Nv;
    vector const nu = (Nu - a * n) / L, nv = (Nv - b * n) / L;
    if (dP != nullptr) {
        dP[0] = Su + d * nu;
        dP[1] = Sv + d * nv;
    }
    if (ddP != nullptr) {
        vector T[4];
        _base_third_derivs(p, T);
        // The sums were taken with the base's third derivatives 0: they are added last, so
        // that where the base has none the values are as before.
        vector const Nuu = 2.0 * (Suu * Suv) + (T[0] * Sv + Su * T[1]);
        vector const Nuv = Suu * Svv + (T[1] * Sv + Su * T[2]);
        vector const Nvv = 2.0 * (Suv * Svv) + (T[2] * Sv + Su * T[3]);
        double const auu = nu % Nu + n % Nuu, auv = nu % Nv + n % Nuv, bvv = nv % Nv + n % Nvv;
        vector const nuu = (Nuu - auu * n - 2.0 * a * nu) / L;
        vector const nuv = (Nuv - auv * n - a * nv - b * nu) / L;
        vector const nvv = (Nvv - bvv * n - 2.0 * b * nv) / L;
        ddP[0] = Suu + d * nuu;
        ddP[1] = Suv + d * nuv;
        ddP[2] = Svv + d * nvv;
    }
    return type;
}

// The quadrant is not used. When more than two orders are asked for, the higher ones are not
// written and the result is minus the highest order that had an array: nd = 3 with both arrays
// given returns -2.
int VBL_OFFSURF::evaluate(par_pos const &uv, position &P, vector **derivs, int nd, evaluate_surface_quadrant) const {
    vector *first = derivs != nullptr && nd > 0 ? derivs[0] : nullptr;
    vector *second = derivs != nullptr && nd > 1 ? derivs[1] : nullptr;
    eval(uv, P, first, second);
    if (nd <= 2)
        return nd;
    if (second != nullptr)
        return -2;
    if (first != nullptr)
        return -1;
    return 0;
}

// The normal is built from first derivatives, which uses up one order: a base good for 2 orders
// leaves 1 here, and a base good for 0 stays at 0.
int VBL_OFFSURF::accurate_derivs(par_box const &range) const {
    int const k = VBL_SURF::accurate_derivs(range) - 1;
    return k < 0 ? 0 : k;
}

// An offset point lies at most |offset_| from its base point, whichever way the normal points, so
// growing the base's box by that length covers both signs.
box VBL_OFFSURF::vbl_bound() const { return enlarge_box(VBL_SURF::vbl_bound(), fabs(offset_)); }

bool VBL_OFFSURF::boundary_degenerate(int) const { return false; }

VBL_SURF *VBL_OFFSURF::offset(double d) const { return _offset_by(d + offset_); }

// The base's range counts from the base, the answer from this surface. A base range of -2 to 3
// with an offset of 1 becomes -3 to 2.
interval VBL_OFFSURF::suggest_offset() const {
    interval const r = VBL_SURF::_suggest_offset();
    return interval(r.start_pt() - offset_, r.end_pt() - offset_);
}
