/*
 * Finds where a blend touches a support for a given spine position, with the derivatives of that
 * contact along the spine. Callers use evaluate, which answers from a one-entry cache or hands the
 * work to the kind's evaluate_internal. The surface and curve kinds relax a cursor to the contact
 * and then solve for its derivatives one Taylor order at a time, while the zero-curve kind builds
 * the contact directly. The cursors are derived from the owned geometry, so whatever replaces or
 * transforms that geometry must remake them and deal with the cache. Saving and restoring share
 * one field order, and restoring may also rebuild a parameter curve that does not go round a
 * periodic surface.
 */
#include "kernel/kerngeom/splsur/blend_support.h"

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/splsur/blend_jet.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"

using namespace blend_jets;

namespace {

// One counter for the six support classes.
int support_counter = 0;
// Numbers go out in the order in which the kinds are first asked, so they may differ from run to
// run. They serve only for comparison in memory; the saved record identifies its kind by name.
int next_support_id() { return ++support_counter; }

// The local arrays of the evaluators are sized for this limit: four contact derivatives need
// surface partials and curve derivatives of order five. Raising it means enlarging part, Pd and Qd
// and the fixed bounds of 5 in the curve support as well.
int const max_support_derivs = 4;

// The text is itself the format string, so it must hold exactly one %s, which receives the leader.
void write_debug_leader(FILE *fp, char const *text, char const *leader) { obri_fprintf(fp, text, leader); }

}  // namespace

// ---- the base

blend_support::blend_support()
    : bcu_(nullptr), cvec_(nullptr), bsf_(nullptr), svec_(nullptr), support_surface(nullptr), support_curve(nullptr),
      support_point(0.0, 0.0, 0.0), bs2(nullptr), cache_t(0.0), cache_side(0), cache_count(-2),
      cache_point(0.0, 0.0, 0.0), cache_derivs(new vector[3]), cache_capacity(3) {}

// Surface, curve and bs2 are copied, so the caller keeps its own; a null reference leaves that
// part absent. Because the work is delegated to the default constructor first, the object already
// counts as constructed here, and an exception from one of the copies runs the destructor on what
// has been made so far.
blend_support::blend_support(surface const &s, curve const &c, position const &p, bs2_curve bs2_in)
    : blend_support() {
    support_point = p;
    if (bs2_in != nullptr)
        bs2 = bs2_curve_copy(bs2_in);
    if (!is_null_ref(c)) {
        support_curve = copy_curve(&c);
        make_curve_cursor();
    }
    if (!is_null_ref(s)) {
        support_surface = copy_surf(&s);
        make_surface_cursor();
    }
}

// Teardown goes from the dependent object to its source: cursor, then bounded object, then the
// surface or curve both were built on.
blend_support::~blend_support() {
    delete[] cache_derivs;
    delete svec_;
    delete bsf_;
    delete support_surface;
    delete cvec_;
    bs2_curve_delete(bs2);
    delete bcu_;
    delete support_curve;
}

// Frees the old pair through the references and nulls each pointer at once, so a failure in either
// allocation leaves nothing dangling. A null curve ends with both pointers null. The parameter
// range is read here once, so a curve changed later needs its cursor made again.
void make_blend_curve_cursor(curve *c, BOUNDED_CURVE *&bcu, CVEC *&cvec) {
    delete cvec;
    cvec = nullptr;
    delete bcu;
    bcu = nullptr;
    if (c == nullptr)
        return;
    bcu = new BOUNDED_CURVE(c, c->param_range());
    cvec = new CVEC(bcu, null, 0);
}

void blend_support::make_curve_cursor() { make_blend_curve_cursor(support_curve, bcu_, cvec_); }

// The surface counterpart of make_curve_cursor, with the same order of deletion. The cursor starts
// without parameters; evaluation gives it a guess or lets it find its own.
void blend_support::make_surface_cursor() {
    delete svec_;
    svec_ = nullptr;
    delete bsf_;
    bsf_ = nullptr;
    if (support_surface == nullptr)
        return;
    bsf_ = BSF_make_bounded_surface(support_surface, support_surface->param_range());
    svec_ = new SVEC(bsf_, null, null);
}

// Takes ownership of s, which may be null but must not be the surface already held, since that one
// is deleted before s is stored. The cursor objects go first because they were built on the old
// surface. The bs2 stays as it is, so it must still suit the new surface.
void blend_support::set_surface(surface *s) {
    delete svec_;
    svec_ = nullptr;
    delete bsf_;
    bsf_ = nullptr;
    delete support_surface;
    support_surface = s;
    make_surface_cursor();
    clear_cache();
}

// Owns c from here on, under the same conditions as set_surface.
void blend_support::set_curve(curve *c) {
    delete cvec_;
    cvec_ = nullptr;
    delete bcu_;
    bcu_ = nullptr;
    delete support_curve;
    support_curve = c;
    make_curve_cursor();
    clear_cache();
}

int blend_support::id() {
    // A function-local static is initialised once, on the first call, so this kind keeps one
    // number for the whole run.
    static int const number = next_support_id();
    return number;
}
int blend_support::type() const { return id(); }


int blend_support::operator==(blend_support const &other) const {
    if ((support_surface == nullptr) != (other.support_surface == nullptr))
        return 0;
    if (support_surface != nullptr && !(*support_surface == *other.support_surface))
        return 0;
    if ((support_curve == nullptr) != (other.support_curve == nullptr))
        return 0;
    if (support_curve != nullptr && !(*support_curve == *other.support_curve))
        return 0;
    // The parameter curves count only when both sides have one; a support without a bs2 can equal
    // one that has it.
    if (bs2 != nullptr && other.bs2 != nullptr && !bs2_curve_same(bs2, other.bs2, 0.0))
        return 0;
    if (this == &other)
        return 1;
    // For two point supports, which hold no surface, curve or bs2, this distance is the whole
    // comparison.
    return (support_point - other.support_point).len() < resabs;
}

// The geometry is transformed in place and each cursor is then rebuilt, since it was made from the
// geometry as it stood before.
void blend_support::operator*=(transf const &t) {
    if (support_surface != nullptr) {
        *support_surface *= t;
        make_surface_cursor();
    }
    if (support_curve != nullptr) {
        *support_curve *= t;
        make_curve_cursor();
    }
    if (bs2 != nullptr)
        bs2_curve_trans(bs2, t);
    support_point = support_point * t;
    // The spine parameter and side of the cached contact do not change under a transform, so the
    // entry is kept and its values are moved instead. The derivatives are vectors and take no
    // translation.
    if (cache_count >= 0) {
        cache_point = cache_point * t;
        for (int i = 0; i < cache_count && i < cache_capacity; ++i)
            cache_derivs[i] = cache_derivs[i] * t;
    }
}

int blend_support::evaluate(CVEC &spine, double offset, position &point, vector *derivs, int count) {
    double const t = spine.t();
    int const side = spine.side();
    int got;
    // An entry serves any request at the same parameter and side that needs no more derivatives
    // than it holds: with 3 cached, a request for 2 is answered at once and one for 4 evaluates
    // again. A hit returns the count asked for, not the count held.
    if (cache_count >= -1 && cache_t == t && cache_side == side && cache_count >= count) {
        got = count;
    } else {
        if (cache_capacity < count) {
            // The new array is allocated before the old one is freed, so a failed allocation
            // leaves the cache array valid.
            vector *grown = new vector[count];
            delete[] cache_derivs;
            cache_derivs = grown;
            cache_capacity = count;
        }
        // The evaluation writes straight into the cache, so the entry is marked empty first; if it
        // is interrupted by an error, half-written values cannot match a later request.
        cache_count = -2;
        int const n = evaluate_internal(spine, offset, cache_point, cache_derivs, count);
        cache_count = n;
        cache_t = t;
        cache_side = side;
        // This may be less than count, because the kind ran out of derivatives or met a singular
        // system, or -1 when it failed. Callers must go by the returned number and not read derivs
        // beyond it.
        got = n;
    }
    if (!is_null_ref(point))
        point = cache_point;
    for (int i = 0; derivs != nullptr && i < got && i < cache_capacity; ++i)
        derivs[i] = cache_derivs[i];
    return got;
}

// ---- saved form

void blend_support::save_data() const {
    // The name comes first so that a reader can pick the kind with make_empty_blend_support. The
    // fields after it must stay in the order in which restore_data reads them.
    write_string(type_name());
    save_surface(support_surface);
    save_curve(support_curve);
    bs2_curve_save(bs2);
    write_position(support_point);
    write_newline(0);
}

// Expects an empty support whose type name has already been read. The pointers are assigned
// without freeing earlier values, and the cursors can be made only after the geometry has been
// read.
void blend_support::restore_data() {
    support_surface = restore_surface();
    support_curve = restore_curve();
    bs2 = bs2_curve_restore();
    if (bs2 != nullptr && support_surface != nullptr) {
        // A non-null result is a new curve that replaces the one read; null means the curve stays
        // as it is.
        bs2_curve fixed = repair_periodic_bs2(bs2, *support_surface);
        if (fixed != nullptr) {
            bs2_curve_delete(bs2);
            bs2 = fixed;
        }
    }
    support_point = read_position();
    make_curve_cursor();
    make_surface_cursor();
    clear_cache();
}

void blend_support::debug(char const *leader, int, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    if (support_surface != nullptr)
        support_surface->debug(lead, fp);
    else
        write_debug_leader(fp, "\nblend support srf is NULL\n%s", lead);
    if (support_curve != nullptr)
        support_curve->debug(lead, fp);
    else
        write_debug_leader(fp, "\nblend support crv is NULL\n%s", lead);
    write_debug_leader(fp, "bs2 curve:\n%s", lead);
    bs2_curve_debug(bs2, lead, fp);
}

// Rebuilds a periodic parameter curve whose ends fail to span the period of its surface, by moving
// control points by whole periods and putting the end ones on the proper side of the seam. Returns
// a new curve owned by the caller, or null when no repair applies; c itself is not changed or
// freed.
bs2_curve repair_periodic_bs2(bs2_curve c, surface const &s) {
    if (c == nullptr || !bs2_curve_periodic(c))
        return nullptr;
    int const pu = s.periodic_u(), pv = s.periodic_v();
    // Exactly one direction must be periodic. With none there is no seam, and with both the code
    // has no single coordinate to correct.
    if ((pu != 0) == (pv != 0))
        return nullptr;
    int const dir = pu ? 0 : 1;  // the periodic coordinate: x for u, y for v
    interval const R = pu ? s.param_range_u() : s.param_range_v();
    double const lo = R.start_pt(), hi = R.end_pt(), L = hi - lo;
    if (!(L > 0.0))
        return nullptr;
    interval const cr = bs2_curve_range(c);
    par_pos const a = bs2_curve_position(cr.start_pt(), c), b = bs2_curve_position(cr.end_pt(), c);
    double const span = fabs(dir == 0 ? a.u - b.u : a.v - b.v);
    // Ends at least nine tenths of a period apart already show a full turn. With a period of 10,
    // ends at 0 and 9.9 give 0.99 and the curve is left alone, while ends at 0 and 0 give 0 and go
    // on to the repair.
    if (span / L >= 0.9)
        return nullptr;
    int degree = 0, rational = 0, form = 0, n = 0, nk = 0;
    position *pts = nullptr;
    double *weights = nullptr, *knots = nullptr;
    bs2_curve_to_array(c, degree, rational, form, n, pts, weights, nk, knots);
    // The arrays filled by bs2_curve_to_array belong to this function, and these holders free them
    // on each of the returns below.
    std::unique_ptr<position[]> own_pts(pts);
    std::unique_ptr<double[]> own_w(weights), own_k(knots);
    auto coord = [dir](position &p) -> double & { return dir == 0 ? p.x() : p.y(); };
    int first = -1, last = -1;
    double const near = L / 10000.0;
    for (int i = 0; i < n; ++i) {
        // Brings the coordinate into the range from lo up to but excluding hi. For a range of 0 to
        // 10, -3 gains one period and becomes 7, 23 loses two and becomes 3, and 10 becomes 0.
        double &x = coord(pts[i]);
        // Whole periods only, bounded by the size of the jump.
        if (x < lo)
            x += L * ceil((lo - x) / L);
        if (x >= hi)
            x -= L * (floor((x - hi) / L) + 1.0);
        if (x < lo)
            x = lo;
        // Points within a ten-thousandth of the period from either limit lie on the seam, where lo
        // and hi mean the same place, so they say nothing about direction. first and last mark the
        // outermost points clear of it.
        if (fabs(x - lo) >= near && fabs(x - hi) >= near) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (!(first >= 0 && first < last))
        return nullptr;
    // The interior points show which way the curve runs, and that decides the side for the seam
    // points at each end. On a range of 0 to 10, the values 0, 2, 5, 8, 0 rise from 2 to 8, so the
    // leading 0 stays and the trailing one becomes 10.
    bool const down = coord(pts[last]) < coord(pts[first]);
    for (int i = 0; i < first; ++i)
        coord(pts[i]) = down ? hi : lo;
    for (int i = last + 1; i < n; ++i)
        coord(pts[i]) = down ? lo : hi;
    return bs2_curve_from_ctrlpts(degree, rational, rational, rational, n, pts, weights, resabs, nk, knots, resabs);
}

// Only the first 11 characters are compared, so a longer name with one of these beginnings is
// accepted too. The caller owns the result and must handle null, which stands for a missing or
// unknown name.
blend_support *make_empty_blend_support(char const *name) {
    if (name == nullptr)
        return nullptr;
    if (strncmp(name, "blendsupsur", 11) == 0)
        return new blend_support_surface;
    if (strncmp(name, "blendsupcur", 11) == 0)
        return new blend_support_curve;
    if (strncmp(name, "blendsupzro", 11) == 0)
        return new blend_support_zero_curve;
    if (strncmp(name, "blendsuppnt", 11) == 0)
        return new blend_support_point;
    if (strncmp(name, "blendsupcos", 11) == 0)
        return new blend_support_curve_on_surface;
    return nullptr;
}

// What every kind defines alike: its type number taken on first use and its record's name.
#define BLEND_SUPPORT_KIND_DEFS(cls, name)                                                       \
    cls::~cls() {}                                                                               \
    int cls::id() {                                                                              \
        static int const number = next_support_id();                                             \
        return number;                                                                           \
    }                                                                                            \
    int cls::type() const { return id(); }                                                       \
    char const *cls::type_name() const { return name; }

// ---- surface support

blend_support_surface::blend_support_surface(surface const &s, bs2_curve bs2_in)
    : blend_support(s, NULL_REF, position(0.0, 0.0, 0.0), bs2_in) {}
BLEND_SUPPORT_KIND_DEFS(blend_support_surface, "blendsupsur")
blend_support *blend_support_surface::copy() const {
    // An absent surface is passed as a null reference, which the base constructor tests for. The
    // copy gets its own cursors and an empty cache.
    return new blend_support_surface(support_surface != nullptr ? *support_surface : null_ref_object<surface>(), bs2);
}

// The contact is the perpendicular foot of the spine point on the surface. Its derivatives follow
// from keeping S - P perpendicular to both Su and Sv as the spine parameter moves.
int blend_support_surface::evaluate_internal(CVEC &spine, double, position &point, vector *derivs, int count) {
    if (svec_ == nullptr)
        return -1;
    if (count > max_support_derivs)
        count = max_support_derivs;
    int const ns = spine.prepare_data(count < 0 ? 0 : count);
    position const P = spine.P();
    SVEC &S = *svec_;
    // The bs2 at the spine parameter supplies the starting guess for the relaxation, which matters
    // where the surface has several feet. Without it the cursor has to find its own start.
    if (bs2 != nullptr)
        S.overwrite(bs2_curve_position(spine.t(), bs2));
    else
        S.overwrite(null, null);
    S.estimate_and_relax(P, 0);
    S.prepare_data(count > 0 ? count + 1 : 0);
    point = S.P();
    if (count <= 0)
        return 0;
    // On a one-sided evaluation the surface must be evaluated from the matching side as well. A
    // positive product of Pu or Pv with the spine tangent means that parameter grows along the
    // spine, giving side 1, or -1 when the spine is approached from below. The data must be
    // prepared again because the cursor has been overwritten.
    if (spine.side() != 0 && bs2 != nullptr) {
        vector const &P1 = spine.Pt();
        int su = S.Pu() % P1 > 0.0 ? 1 : -1;
        int sv = S.Pv() % P1 > 0.0 ? 1 : -1;
        if (spine.side() == -1) {
            su = -su;
            sv = -sv;
        }
        par_pos const uv = S.uv();
        S.overwrite(uv, su, sv);
        S.prepare_data(count + 1);
    }
    int const n = count < ns ? count : ns;
    if (n <= 0)
        return 0;
    // Partial derivatives up to order n + 1.
    int const order = n + 1;
    // part[i][j] is the partial with i derivatives in u and j in v. Order n + 1 is needed because
    // Su and Sv are themselves expanded to order n.
    vector part[7][7];
    part[0][0] = S.P() - position(0.0, 0.0, 0.0);
    for (int m = 1; m <= order; ++m)
        for (int j = 0; j <= m; ++j)
            part[m - j][j] = S.derivative(m, j + 1);
    vector const D = P - S.P();
    // The matrix of the two perpendicularity conditions, with its sign reversed, so the solve
    // below adds no minus. A zero determinant means the foot does not move in a determined way,
    // and only the point is returned.
    double const a11 = D % part[2][0] - part[1][0] % part[1][0];
    double const a12 = D % part[1][1] - part[1][0] % part[0][1];
    double const a22 = D % part[0][2] - part[0][1] % part[0][1];
    double const det = a11 * a22 - a12 * a12;
    if (det == 0.0)
        return 0;
    vector Pd[6];
    for (int k = 1; k <= n; ++k)
        Pd[k - 1] = spine.derivative(k);
    vjet const Pj = from_derivs(P, Pd, n);
    jet du, dv;
    auto S0 = [&](int i, int j) { return part[i][j]; };
    auto Su = [&](int i, int j) { return part[i + 1][j]; };
    auto Sv = [&](int i, int j) { return part[i][j + 1]; };
    for (int k = 1; k <= n; ++k) {
        // The coefficient of order k enters the conditions of order k linearly, so it is set to
        // zero, the remainder is measured, and the 2 by 2 system gives its value. On a plane with
        // unit perpendicular Su and Sv, a11 = a22 = -1 and a12 = 0; a spine moving along Su at
        // speed 1 leaves r1 = -1, so du becomes 1.
        du.c[k] = dv.c[k] = 0.0;
        vjet const Sj = compose(S0, du, dv, k);
        vjet const Suj = compose(Su, du, dv, k);
        vjet const Svj = compose(Sv, du, dv, k);
        vjet const E = Sj - Pj;
        double const r1 = dot(E, Suj).c[k], r2 = dot(E, Svj).c[k];
        du.c[k] = (a22 * r1 - a12 * r2) / det;
        dv.c[k] = (a11 * r2 - a12 * r1) / det;
    }
    vjet const C = compose(S0, du, dv, n);
    for (int k = 1; k <= n; ++k)
        derivs[k - 1] = deriv(C, k);
    return n;
}

// ---- curve support

blend_support_curve::blend_support_curve(curve const &c, bs2_curve bs2_in)
    : blend_support(NULL_REF, c, position(0.0, 0.0, 0.0), bs2_in) {}
BLEND_SUPPORT_KIND_DEFS(blend_support_curve, "blendsupcur")
blend_support *blend_support_curve::copy() const {
    return new blend_support_curve(support_curve != nullptr ? *support_curve : null_ref_object<curve>(), bs2);
}

// The contact point is the foot of the spine point on the curve. Its derivatives come from one of
// two conditions: Q - P stays perpendicular to the spine tangent, or, where that one is
// degenerate, to the curve's own tangent.
int blend_support_curve::evaluate_internal(CVEC &spine, double, position &point, vector *derivs, int count) {
    if (cvec_ == nullptr || support_curve == nullptr)
        return -1;
    if (count > max_support_derivs)
        count = max_support_derivs;
    int const ns = spine.prepare_data(count > 0 ? count + 1 : 0);
    position const P = spine.P();
    CVEC &Q = *cvec_;
    // Lines and circles give their foot directly through point_perp, so they need neither a guess
    // nor a relaxation.
    bool exact_foot = CUR_is_straight(*support_curve) != 0;
    if (!exact_foot && CUR_is_ellipse(*support_curve))
        exact_foot = static_cast<ellipse const *>(support_curve)->radius_ratio == 1.0;
    if (exact_foot) {
        parameter s(0.0);
        support_curve->point_perp(P, NULL_REF, NULL_REF, NULL_REF, NULL_REF, s);
        Q.overwrite(s, 0);
    } else {
        if (bs2 != nullptr)
            Q.overwrite(bs2_curve_position(spine.t(), bs2).v, 0);
        else
            Q.overwrite(null, 0);
        Q.estimate_and_relax(P);
    }
    int const nq = Q.prepare_data(count > 0 ? count + 1 : 0);
    point = Q.P();
    if (count <= 0)
        return 0;
    vector const Dv = Q.P() - P;
    vector const &P1 = spine.Pt();
    vector const &P2 = spine.Ptt();
    vector const &Q1 = Q.Pt();
    // nn measures how the normal-plane condition changes along the spine and d how it changes
    // along the support curve. If either all but vanishes, the foot condition takes over. For P' =
    // (1,0,0), P'' = (0,1,0) and Dv = (0,1,0), nn is 1 - 1 = 0: the contact sits at the spine's
    // centre of curvature.
    double const nn = P1 % P1 - Dv % P2;
    double const d = Q1 % P1;
    double const big = fmax(P1 % P1, fabs(Dv % P2));
    bool const foot = fabs(nn) < 1e-6 * big || fabs(d) <= resnor;
    int n = count;
    if (foot && n > 3)
        n = 3;
    // Spine orders needed: n + 1 for the normal-plane condition, n for the foot condition;
    // curve orders n + 1 for the foot condition, n for the other.
    if (foot) {
        if (ns < n)
            n = ns;
        if (nq - 1 < n)
            n = nq - 1;
    } else {
        if (ns - 1 < n)
            n = ns - 1;
        if (nq < n)
            n = nq;
    }
    if (n <= 0)
        return 0;
    vector Pd[6], Qd[6];
    for (int k = 1; k <= ns && k <= 5; ++k)
        Pd[k - 1] = spine.derivative(k);
    for (int k = 1; k <= nq && k <= 5; ++k)
        Qd[k - 1] = Q.derivative(k);
    vjet const Pj = from_derivs(P, Pd, ns < 5 ? ns : 5);
    // The spine tangent as a series of its own: coefficient k is derivative k + 1 over k
    // factorial, hence the extra spine order for the normal-plane condition.
    vjet P1j;
    for (int k = 0; k + 1 <= ns && k < 5; ++k)
        P1j.set(k, Pd[k] / factorial(k));
    auto Qpart = [&](int i, int) { return i == 0 ? Q.P() - position(0.0, 0.0, 0.0) : Qd[i - 1]; };
    auto Q1part = [&](int i, int) { return Qd[i]; };
    double const den = foot ? Q1 % Q1 + Dv % Qd[1] : d;
    if (den == 0.0)
        return 0;
    jet ds, zero;
    for (int k = 1; k <= n; ++k) {
        // Solved order by order as for the surface, with one unknown. For spine (t,0,0) and curve
        // (2s,1,0), den is 2 and the first remainder is -1, so ds is 0.5 and the contact moves at
        // 2 * 0.5 = 1.
        ds.c[k] = 0.0;
        vjet const Qj = compose(Qpart, ds, zero, k);
        double r;
        if (foot) {
            vjet const Q1j = compose(Q1part, ds, zero, k);
            r = dot(Qj - Pj, Q1j).c[k];
        } else {
            r = dot(Qj - Pj, P1j).c[k];
        }
        ds.c[k] = -r / den;
    }
    vjet const C = compose(Qpart, ds, zero, n);
    for (int k = 1; k <= n; ++k)
        derivs[k - 1] = deriv(C, k);
    return n;
}

// ---- zero-curve support

blend_support_zero_curve::blend_support_zero_curve(curve const &c)
    : blend_support(NULL_REF, c, position(0.0, 0.0, 0.0), nullptr) {}
BLEND_SUPPORT_KIND_DEFS(blend_support_zero_curve, "blendsupzro")
blend_support *blend_support_zero_curve::copy() const {
    return new blend_support_zero_curve(support_curve != nullptr ? *support_curve : null_ref_object<curve>());
}

// The curve is read at the spine's own parameter and side, with no search, so both must be
// parametrised alike. The contact lies at distance offset from the spine point, towards the curve
// and within the spine's normal plane.
int blend_support_zero_curve::evaluate_internal(CVEC &spine, double offset, position &point, vector *derivs,
                                                int count) {
    if (cvec_ == nullptr)
        return -1;
    if (count > max_support_derivs)
        count = max_support_derivs;
    if (count < 0)
        count = 0;
    // The unit tangent is differentiated along with the rest, which costs one spine order more
    // than the contact gets.
    int ns = spine.prepare_data(count + 1) - 1;
    int n = count < ns ? count : ns;
    if (n < 0)
        n = 0;
    CVEC &Q = *cvec_;
    Q.overwrite(spine.t(), spine.side());
    int const nq = Q.prepare_data(n);
    if (nq < n)
        n = nq;
    position const P = spine.P();
    vector Pd[6], Qd[6];
    for (int k = 1; k <= n + 1; ++k)
        Pd[k - 1] = spine.derivative(k);
    for (int k = 1; k <= n; ++k)
        Qd[k - 1] = Q.derivative(k);
    vjet const Pj = from_derivs(P, Pd, n);
    vjet const Qj = from_derivs(Q.P(), Qd, n);
    vjet P1j;
    for (int k = 0; k <= n; ++k)
        P1j.set(k, Pd[k] / factorial(k));
    if (!(Pd[0].len() > 0.0))
        return -1;
    vjet const T = unit(P1j);
    vjet const dj = Qj - Pj;
    // Removes the part of the offset direction along the spine. With P at the origin, tangent
    // along x, Q at (3,4,0) and offset 2, w is (0,4,0), N is (0,1,0) and the contact is (0,2,0).
    vjet const w = dj - dot(T, dj) * T;
    double const L = w.coeff(0).len();
    // On the spine's tangent line the direction to the curve is undefined: a failed section.
    if (!(L > resabs))
        return -1;
    vjet const N = unit(w);
    vjet const C = Pj + offset * N;
    point = position(0.0, 0.0, 0.0) + C.coeff(0);
    for (int k = 1; k <= n; ++k)
        derivs[k - 1] = deriv(C, k);
    return n;
}

// ---- point support

blend_support_point::blend_support_point(position const &p)
    : blend_support(NULL_REF, NULL_REF, p, nullptr) {}
BLEND_SUPPORT_KIND_DEFS(blend_support_point, "blendsuppnt")
blend_support *blend_support_point::copy() const { return new blend_support_point(support_point); }

int blend_support_point::evaluate_internal(CVEC &, double, position &point, vector *derivs, int count) {
    point = support_point;
    if (count < 0)
        return -1;
    // The contact never moves, so each derivative is zero, but the count is still capped like that
    // of the other kinds.
    int const n = count > max_support_derivs ? max_support_derivs : count;
    for (int k = 0; k < n; ++k)
        derivs[k] = null_vector;
    return n;
}

// ---- curve on a surface

blend_support_curve_on_surface::blend_support_curve_on_surface(surface const &s, curve const &c, bs2_curve bs2_in)
    : blend_support(s, c, position(0.0, 0.0, 0.0), bs2_in) {}
BLEND_SUPPORT_KIND_DEFS(blend_support_curve_on_surface, "blendsupcos")
blend_support *blend_support_curve_on_surface::copy() const {
    // Surface, curve and bs2 are each copied by the base constructor, so the two supports share no
    // geometry.
    return new blend_support_curve_on_surface(
        support_surface != nullptr ? *support_surface : null_ref_object<surface>(),
        support_curve != nullptr ? *support_curve : null_ref_object<curve>(), bs2);
}
int blend_support_curve_on_surface::evaluate_internal(CVEC &, double, position &, vector *, int) { return -1; }

#undef BLEND_SUPPORT_KIND_DEFS
