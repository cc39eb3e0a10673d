/*
 * Manages the sides of an n-sided blend: their creation, ownership, copying and transformation,
 * access to them by index, and a test of the surface's shape. A set_geometry call makes a side and
 * hands it to _store, which also drops the answers cached from the old geometry. Queries that need
 * corner data call _ensure_bounds first, so sides must be filled before they are used. Copying,
 * assignment and transformation first settle an approximation still waiting to be rebuilt, then
 * work on the approximation and on the sides.
 */
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs3_surface.h"

// ---- construction

VBL_SURF::VBL_SURF() : spl_sur(), cache(new VBL_CACHE), n_(0), bdy(nullptr) { _initialize(); }

// The cache must exist and n_ be 0 before _allocate runs, because it starts with _initialize,
// which writes to the cache.
VBL_SURF::VBL_SURF(int n) : spl_sur(), cache(new VBL_CACHE), n_(0), bdy(nullptr) { _allocate(n); }

// Delegating: once the sides are allocated the surface owns them, so that an error while
// copying frees what was copied.
VBL_SURF::VBL_SURF(VBL_SURF const &other) : VBL_SURF(other.n_) {
    // A restored surface may still owe its approximation; settling makes it now, so that sur_data
    // and fitol_data are there to be copied.
    other.settle();
    sur_data = bs3_surface_copy(other.sur_data);
    fitol_data = other.fitol_data;
    _copy_vbl(other);
}

VBL_SURF &VBL_SURF::operator=(VBL_SURF const &other) {
    // Without this test the reallocation below would delete the very sides that are to be copied.
    if (this == &other)
        return *this;
    settle();
    other.settle();
    // Every old side goes here, even when the counts agree, so _copy_vbl finds only null slots.
    _reallocate(other.n_);
    if (sur_data != nullptr)
        bs3_surface_delete(sur_data);
    sur_data = bs3_surface_copy(other.sur_data);
    fitol_data = other.fitol_data;
    _copy_vbl(other);
    return *this;
}

int VBL_SURF::operator==(subtype_object const &other) const {
    // The equal type names are what allow the cast below. The shortcut can only answer 0; sides
    // that may be equal prove nothing, and the comparison at the end then decides.
    if (fit_deferred() && strcmp(type_name(), other.type_name()) == 0) {
        VBL_SURF const &o = static_cast<VBL_SURF const &>(other);
        // Surfaces on sides that differ have different approximations. Only while both wait:
        // making an approximation may fill in a side's data.
        if (o.fit_deferred()) {
            if (o.n_ != n_)
                return 0;
            // A pair with an empty slot on either side is passed over and does not tell the
            // surfaces apart.
            for (int i = 0; i < n_; ++i)
                if (bdy[i] != nullptr && o.bdy[i] != nullptr && !bdy[i]->may_equal(*o.bdy[i]))
                    return 0;
        }
    }
    return spl_sur::operator==(other);
}

// The cache goes last, since _deallocate ends in _initialize, which still writes to it.
VBL_SURF::~VBL_SURF() {
    _deallocate();
    delete cache;
}

void VBL_SURF::_initialize() {
    n_ = 0;
    bdy = nullptr;
    angle = cos_angle_ = sin_angle = 0.0;
    coord_tol = 0.0;
    grid_size = 0;
    inv_surf = this;
    // With n_ just set to 0 this clears only the flags in the cache and touches no side.
    _reset();
    // Here -1 and -2 mean not yet worked out; _reset leaves both values alone, so they are set
    // separately.
    cache->accurate_level = -1;
    cache->continuity = -2;
}

int VBL_SURF::_allocate(int n) {
    // This sets bdy to null without freeing anything, so sides already held must have gone through
    // _deallocate first.
    _initialize();
    // No polygon without sides (a copy of an empty surface).
    if (n <= 0)
        return 0;
    n_ = n;
    // Half the angle a side spans at the centre. For n = 4 it is π/4 with cosine 0.7071, and the
    // corners lie 1 / 0.7071 = 1.414 from the centre.
    angle = PI / n;
    cos_angle_ = cos(angle);
    sin_angle = sin(angle);
    bdy = new BDY_GEOM *[n];
    // Null marks a side not yet given; _store, _deallocate and the loops over the sides rely on
    // it.
    for (int i = 0; i < n; ++i)
        bdy[i] = nullptr;
    return 1;
}

int VBL_SURF::_reallocate(int n) {
    _deallocate();
    return _allocate(n);
}

void VBL_SURF::_deallocate() {
    if (n_ > 0 && bdy != nullptr) {
        for (int i = 0; i < n_; ++i)
            delete bdy[i];
        delete[] bdy;
    }
    bdy = nullptr;
    n_ = 0;
    // Leaves a valid empty surface, its grid size and coordinate tolerance back at 0. The
    // approximation in sur_data is not touched, so the caller deals with it.
    _initialize();
}

// Makes the next query set the sides up again and find the centre anew. It can be const because it
// writes only through the cache and side pointers, not to the members themselves.
void VBL_SURF::_reset() const {
    cache->bounds_done = 0;
    cache->got_centre = 0;
    for (int i = 0; i < n_; ++i)
        if (bdy[i] != nullptr)
            bdy[i]->reset();
}

// Expects sides freshly allocated for the same count, so the angles are already right and empty
// slots of the other stay empty here. The bounds and centre flags are not copied: the copy sets up
// its own sides.
void VBL_SURF::_copy_vbl(VBL_SURF const &other) {
    for (int i = 0; i < n_ && i < other.n_; ++i)
        if (other.bdy[i] != nullptr)
            other.bdy[i]->replace(bdy[i]);
    grid_size = other.grid_size;
    coord_tol = other.coord_tol;
    cache->accurate_level = other.cache->accurate_level;
    cache->continuity = other.cache->continuity;
}

// The index is used as it stands, not modulo n, so it must lie in 0 to n - 1. Callers make the new
// side while evaluating the argument, so an error in making it leaves the old side in place.
void VBL_SURF::_store(int i, BDY_GEOM *side) {
    // A filled slot gives up its side: the surface owns every side it holds.
    delete bdy[i];
    bdy[i] = side;
    // New geometry: set up again, and the cached answers worked out again.
    cache->bounds_done = 0;
    cache->got_centre = 0;
    cache->accurate_level = -1;
    cache->continuity = -2;
}

// ---- building the sides

void VBL_SURF::set_geometry(int i, pcurve const &pc, int cross_curve, curve const &space, double fullness,
                            int smooth0, int smooth1, unit_vector const &magic) {
    // In this overload cross_curve comes before the space curve, whereas the others take it after
    // the fullness; make_BDY_GEOM wants it first in each case.
    _store(i, make_BDY_GEOM(cross_curve, pc, space, fullness, smooth0, smooth1, magic));
}

void VBL_SURF::set_geometry(int i, curve const &c, unit_vector const &normal, double a, double b, double fullness,
                            int cross_curve, int smooth0, int smooth1, unit_vector const &magic) {
    _store(i, make_BDY_GEOM(cross_curve, c, normal, a, b, fullness, smooth0, smooth1, magic));
}

void VBL_SURF::set_geometry(int i, ellipse const &e, double a, double b, double fullness, int cross_curve,
                            int smooth0, int smooth1, unit_vector const &magic) {
    _store(i, make_BDY_GEOM(cross_curve, e, a, b, fullness, smooth0, smooth1, magic));
}

void VBL_SURF::set_geometry(int i, ellipse const &e, double a, double b, position const &centre, double fullness,
                            int cross_curve, int smooth0, int smooth1, unit_vector const &magic) {
    _store(i, make_BDY_GEOM(cross_curve, e, a, b, centre, fullness, smooth0, smooth1, magic));
}

void VBL_SURF::set_geometry(int i, ellipse const &e, double a, double b, pcurve const &p, double fullness,
                            int cross_curve, int smooth0, int smooth1, unit_vector const &magic) {
    _store(i, make_BDY_GEOM(cross_curve, e, a, b, p, fullness, smooth0, smooth1, magic));
}

void VBL_SURF::set_geometry(int i, ellipse const &e, double a, double b, vector const &twist0,
                            vector const &twist1, double fullness, int cross_curve, int smooth0, int smooth1,
                            unit_vector const &magic) {
    _store(i, make_BDY_GEOM(cross_curve, e, a, b, twist0, twist1, fullness, smooth0, smooth1, magic));
}

void VBL_SURF::set_geometry(int i, position const &p, unit_vector const &normal0, unit_vector const &normal1,
                            double fullness, int cross_curve, int smooth0, int smooth1, unit_vector const &magic) {
    _store(i, make_BDY_GEOM(cross_curve, p, normal0, normal1, fullness, smooth0, smooth1, magic));
}

void VBL_SURF::set_geometry(int i, curve const &c, double a, double b, double fullness, int cross_curve,
                            unit_vector const &magic) {
    // This form has no smoothness flags to pass on.
    _store(i, make_BDY_GEOM(cross_curve, c, a, b, fullness, magic));
}

// ---- by index

double VBL_SURF::_s(int i) const { return B(i).s(); }
double &VBL_SURF::_su(int i) const { return B(i).su(); }
double &VBL_SURF::_sv(int i) const { return B(i).sv(); }
double &VBL_SURF::_suu(int i) const { return B(i).suu(); }
double &VBL_SURF::_suv(int i) const { return B(i).suv(); }
double &VBL_SURF::_svv(int i) const { return B(i).svv(); }
void VBL_SURF::_set_s(int i, double s) const { B(i).set_s(s); }
// Interpolant i sits at corner i - 1, where side i - 1 ends and side i starts: its s is read from
// side i, its t from side i - 1. With n = 4, _t(0) reads side 3, as B wraps -1 round to 3.
double VBL_SURF::_t(int i) const { return B(i - 1).t(); }
double VBL_SURF::_tu(int i) const { return B(i - 1).tu(); }
double VBL_SURF::_tv(int i) const { return B(i - 1).tv(); }
double VBL_SURF::_tuu(int i) const { return B(i - 1).tuu(); }
double VBL_SURF::_tuv(int i) const { return B(i - 1).tuv(); }
double VBL_SURF::_tvv(int i) const { return B(i - 1).tvv(); }
// The _r forms give references, through which a side's values can be written; _tu and its like
// give copies.
double &VBL_SURF::_tu_r(int i) const { return B(i - 1).tu_r(); }
double &VBL_SURF::_tv_r(int i) const { return B(i - 1).tv_r(); }
double &VBL_SURF::_tuu_r(int i) const { return B(i - 1).tuu_r(); }
double &VBL_SURF::_tuv_r(int i) const { return B(i - 1).tuv_r(); }
double &VBL_SURF::_tvv_r(int i) const { return B(i - 1).tvv_r(); }
void VBL_SURF::_set_t(int i, double t) const { B(i - 1).set_t(t); }
double VBL_SURF::_sine(int i) const { return B(i).sine(); }
double VBL_SURF::_cosine(int i) const { return B(i).cosine(); }
double VBL_SURF::_sine_1(int i) const { return B(i).sine_1(); }
double VBL_SURF::_cosine_1(int i) const { return B(i).cosine_1(); }
// Corner i is kept with the side that starts there, side i + 1. With n = 4, _vertex(3) reads entry
// 0, and _vertex(i - 1) reads side i itself.
par_pos const &VBL_SURF::_vertex(int i) const { return B(i + 1).vertex_; }
par_dir &VBL_SURF::_l1(int i) const { return B(i + 1).l1_; }
par_dir &VBL_SURF::_l2(int i) const { return B(i + 1).l2_; }
par_pos &VBL_SURF::_uvp(int i) const { return B(i + 1).uvp_; }
// Weights and interpolants are stored under their own index, so _b(i) and _Q(i) belong to corner i
// - 1, which _vertex reaches as i - 1.
double &VBL_SURF::_b(int i) const { return B(i).b_; }
double &VBL_SURF::_bu(int i) const { return B(i).bu_; }
double &VBL_SURF::_bv(int i) const { return B(i).bv_; }
double &VBL_SURF::_buu(int i) const { return B(i).buu_; }
double &VBL_SURF::_buv(int i) const { return B(i).buv_; }
double &VBL_SURF::_bvv(int i) const { return B(i).bvv_; }
vector &VBL_SURF::_Q(int i) const { return B(i).Q_; }
vector &VBL_SURF::_Qs(int i) const { return B(i).Qs_; }
vector &VBL_SURF::_Qt(int i) const { return B(i).Qt_; }
vector &VBL_SURF::_Qss(int i) const { return B(i).Qss_; }
vector &VBL_SURF::_Qst(int i) const { return B(i).Qst_; }
vector &VBL_SURF::_Qtt(int i) const { return B(i).Qtt_; }

// ---- queries

par_pos VBL_SURF::vertex(int i) const {
    _ensure_bounds();
    return _vertex(i);
}

BDY_GEOM *VBL_SURF::boundary(int i) const {
    _ensure_bounds();
    // Unlike vertex, this does not wrap the index: i must lie in 0 to n - 1.
    return bdy[i];
}

// Asks the side directly, without setting up the bounds.
bool VBL_SURF::boundary_degenerate(int i) const { return B(i).degenerate() != 0; }

// Makes three passes, along the sides, over an inner grid and along rays in from the sides, and
// answers 0 at the first failure. Each pass compares unit normals at neighbouring points.
int VBL_SURF::check() const {
    _ensure_bounds();
    for (int i = 0; i < n_; ++i) {
        // The points of a collapsed side coincide, so there is no direction along it to give a
        // normal; the rays further down look at the surface next to it.
        if (B(i).degenerate())
            continue;
        par_pos const a = _vertex(i - 1), b = _vertex(i);
        vector prev(0, 0, 0);
        for (int j = 0; j <= 8; ++j) {
            double const f = j / 8.0;
            par_pos const p(a.u + f * (b.u - a.u), a.v + f * (b.v - a.v));
            vector d[2];
            eval(p, NULL_REF, d, nullptr);
            vector const m = d[0] * d[1];
            double const L = m.len();
            // A vanishing normal becomes the zero vector, whose product with any neighbour is 0
            // and so passes the turning test. That lets the corners, j = 0 and j = 8, have no
            // normal, while the points between them must have one.
            vector const nrm = L > resnor ? m / L : vector(0, 0, 0);
            if (j >= 1 && j <= 7 && !(nrm.len() > resnor))
                return 0;
            // A negative product means the normal swung through more than a right angle between
            // two points; the small margin absorbs rounding.
            if (j >= 1 && prev % nrm < -100.0 * resnor)
                return 0;
            prev = nrm;
        }
    }
    // Inside, the surface may turn over where its sides do not: a grid over the polygon, each
    // point well inside it, needs a normal that keeps to its neighbours' side.
    int const m = 16;
    par_box const whole = vbl_param_range();
    std::vector<vector> nrm((size_t)(m + 1) * (m + 1));
    std::vector<char> inside(nrm.size(), 0);
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= m; ++j) {
            par_pos const p(whole.u_range().interpolate(i / (double)m), whole.v_range().interpolate(j / (double)m));
            // Dividing by 0.98 moves the point outwards, so only points within the polygon shrunk
            // to 98% pass. For a square, u = 1 becomes 1.02 and is skipped, while the next grid
            // value, 0.875, becomes 0.893 and stays.
            if (!on_surface(par_pos(p.u / 0.98, p.v / 0.98)))
                continue;
            vector d[2];
            eval(p, NULL_REF, d, nullptr);
            vector const c = d[0] * d[1];
            double const L = c.len();
            // Written as a negation so that a length that is not a number fails too.
            if (!(L > resnor))
                return 0;
            size_t const k = (size_t)i * (m + 1) + j;
            nrm[k] = c / L;
            inside[k] = 1;
            // Only the two neighbours already visited are compared, which covers each adjacent
            // pair once. The test on i keeps the index from running below 0, and inside shows
            // whether that normal was filled in.
            if (i > 0 && inside[k - (m + 1)] && nrm[k - (m + 1)] % nrm[k] < -100.0 * resnor)
                return 0;
            if (j > 0 && inside[k - 1] && nrm[k - 1] % nrm[k] < -100.0 * resnor)
                return 0;
        }
    // The grid keeps off the sides, and its points lie too far apart to see a strip next to a
    // side (a collapsed one above all) where the surface turns over: rays run in from each
    // side at depths growing from 0.001 past the grid's margin, each normal on the side of the
    // one before it along its ray and of the one at its depth on the ray before.
    int const rays = 16, depths = 12;
    // These hold the normals by depth on the previous ray and on the current one.
    std::vector<vector> last(depths), here(depths);
    for (int i = 0; i < n_; ++i) {
        par_pos const a = _vertex(i - 1), b = _vertex(i);
        // The polygon's inscribed circle is the unit circle: the mid-side is the side's normal.
        par_vec const out(0.5 * (a.u + b.u), 0.5 * (a.v + b.v));
        // Starts at 1 and stops before rays, so that no ray begins at a corner, where the normal
        // may vanish.
        for (int j = 1; j < rays; ++j) {
            double const f = j / (double)rays;
            par_pos const on(a.u + f * (b.u - a.u), a.v + f * (b.v - a.v));
            double depth = 0.001;
            // As out has unit length, depth is a true distance in (u, v). Twelve steps by a factor
            // of 1.5 lead from 0.001 to about 0.086, well past the 0.02 the grid leaves out.
            for (int k = 0; k < depths; ++k, depth *= 1.5) {
                vector d[2];
                eval(on - depth * out, NULL_REF, d, nullptr);
                vector const c = d[0] * d[1];
                double const L = c.len();
                if (!(L > resnor))
                    return 0;
                here[(size_t)k] = c / L;
                if (k > 0 && here[(size_t)k - 1] % here[(size_t)k] < -100.0 * resnor)
                    return 0;
                // On a side's first ray, last still holds normals from the side before, or nothing
                // yet, so the comparison starts with the second ray.
                if (j > 1 && last[(size_t)k] % here[(size_t)k] < -100.0 * resnor)
                    return 0;
            }
            // The swap avoids a copy; the old normals left in here are all overwritten by the next
            // ray.
            last.swap(here);
        }
    }
    return 1;
}

int VBL_SURF::id() {
    // Assigned once, at the first call, and the same for all surfaces of this kind from then on.
    static int const number = assign_subtype_number();
    return number;
}

int VBL_SURF::type() const { return id(); }

char const *VBL_SURF::type_name() const { return "vertexblendsur"; }

// ---- copies and transforms

subtrans_object *VBL_SURF::copy() const { return new VBL_SURF(*this); }

void VBL_SURF::operator*=(transf const &t) {
    // An approximation still owed is made before the sides move, so that it is transformed
    // together with them.
    settle();
    if (sur_data != nullptr)
        spl_sur::operator*=(t);
    // The cached centre and the side data belong to the old place in space. The accuracy and
    // continuity answers are kept.
    _reset();
    for (int i = 0; i < n_; ++i)
        if (bdy[i] != nullptr)
            *bdy[i] *= t;
}
