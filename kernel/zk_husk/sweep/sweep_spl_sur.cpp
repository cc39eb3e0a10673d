/*
 * Evaluates a surface made by carrying a shape curve along a path, and keeps a B-spline
 * approximation beside the exact form. At its core, eval offsets the shape point by the draft,
 * writes it in the start frame and rebuilds it on the rail, binormal and tangent at v.
 * Construction and restore fill the curves, laws and frame that eval reads, so they come before
 * the fit. Projection goes through the two curves first and iterates where that is not enough;
 * param builds on it. Transforms, splits and saving must keep curves, laws, frame and
 * approximation in step.
 */
#include "kernel/zk_husk/sweep/sweep_spl_sur.h"

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "kernel/derived/deriv_curvature.h"
#include "kernel/derived/law_int_cur.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surf_princurv.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/complex_number.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/law_save.h"
#include "kernel/kernutil/law/logic_laws.h"
#include "kernel/kernutil/law/nmin.h"
#include "kernel/kernutil/law/path_law_data.h"
#include "kernel/kernutil/law/surface_law_data.h"
#include "kernel/kernutil/law/path_laws.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/skin/grid_approx.h"
#include "kernel/zk_husk/skin/param_direction.h"
#include "kernel/zk_husk/sweep/sweep_errmod.h"
#include "kernel/zk_husk/sweep/sweep_options.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

option_header sweep_selfint_option("sweep_selfint", 0);

void sweep_spl_sur_anchor() {}

namespace {

restore_subtype_def sweepsur_def("sweepsur", restore_sweep_spl_sur);

// Both the level and an open file are needed. The helpers trace_pos, trace_uv and trace_dir write
// without testing, so their calls must stand behind this one.
bool tracing(unsigned level) { return surface_module_header.level >= level && debug_file_ptr != nullptr; }

void trace(unsigned level, char const *text) {
    if (tracing(level))
        obri_fprintf(debug_file_ptr, "%s", text);
}

void give_back(law *&l) {
    if (l != nullptr)
        l->remove();
    l = nullptr;
}

// The achieved tolerance is dropped: these curves serve to guide inversions, to lend knots and,
// for the shape, to test for a plane. The exact evaluation does not read them.
bs3_curve fit_curve(curve const &c, interval const &r) {
    double achieved = 0.0;
    return bs3_curve_make_cur(c, r.start_pt(), r.end_pt(), resfit, achieved);
}

// A vector of local coordinates combined with the rows of m.
vector combine(vector const &l, vector const &r0, vector const &r1, vector const &r2) {
    return l.x() * r0 + l.y() * r1 + l.z() * r2;
}

// The option back at its value on every path out of a stretch.
struct option_pushed {
    option_header &o;
    option_pushed(option_header &h, int v) : o(h) { o.push(v); }
    ~option_pushed() { o.pop(); }
};

}  // namespace

// ---- construction

sweep_spl_sur::sweep_spl_sur()
    : norm_flag(0),
      path(nullptr),
      path_bs3(nullptr),
      shape(nullptr),
      shape_bs3(nullptr),
      rail_law(nullptr),
      sweep_norm(0),
      draft_law(nullptr),
      scale_law(nullptr) {
    trace(20, "Default constructor called******\n");
}

// Can run twice when the main constructor fails: once in its trap and again in the destructor,
// which C++ calls for an exception because the delegated default constructor has finished. Each
// pointer is therefore nulled once it is freed.
void sweep_spl_sur::release_data() {
    delete path;
    path = nullptr;
    delete shape;
    shape = nullptr;
    if (path_bs3 != nullptr)
        bs3_curve_delete(path_bs3);
    if (shape_bs3 != nullptr)
        bs3_curve_delete(shape_bs3);
    path_bs3 = shape_bs3 = nullptr;
    give_back(rail_law);
    give_back(draft_law);
    give_back(scale_law);
}

sweep_spl_sur::~sweep_spl_sur() {
    trace(20, "Destructor called******\n");
    release_data();
}

// Builds the frame at the start of v from the rail and the path tangent, with rows R0, T0 x R0 and
// T0; v_range, path and rail_law must be set before. Elsewhere the transpose serves as the
// inverse, which holds only while the rail lies across the path, hence the check on a rail that a
// caller supplies.
void sweep_spl_sur::set_frame(int check_rail) {
    double const vs = v_range.start_pt();
    unit_vector const R0 = normalise(rail_law->evaluateDV(vs, 0));
    unit_vector const T0 = normalise(path->eval_deriv(vs));
    if (check_rail && fabs(R0 % T0) > 0.01745240643728)
        sys_error(LAW_BAD_RAIL_LAW);
    local_frame = matrix(R0, normalise(T0 * R0), T0);
    local_frame_t = local_frame.transpose();
}

sweep_spl_sur::sweep_spl_sur(curve const &shp, curve const &pth, law *rail, law *draft, law *scale,
                             interval const &ur, interval const &vr, int norm, bs3_curve_def *sbs,
                             bs3_curve_def *pbs, unit_vector const &nor)
    : sweep_spl_sur() {
    trace(20, "Main constructor called******\n");
    if (rail == nullptr || draft == nullptr || scale == nullptr)
        sys_error(NULL_LAW);
    sweep_norm = norm_flag = norm;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        shape = shp.unsubset();
        path = pth.unsubset();
        u_range = ur;
        v_range = vr;
        path_start = path->eval_position(vr.start_pt());
        rail_law = rail->simplify(0, 0);
        draft_law = draft->simplify(0, 0);
        scale_law = scale->simplify(0, 0);
        set_frame(1);
        unit_vector const T0 = normalise(local_frame.row(2));
        shape_bs3 = sbs != nullptr ? bs3_curve_copy(sbs) : fit_curve(*shape, ur);
        if (norm)
            shape_nor = T0;
        else if (!is_null_ref(nor))
            shape_nor = nor;
        else {
            unit_vector n;
            // The normal of a planar shape is turned to the path's side: n = (0, 0, -1) with T0 =
            // (0, 0, 1) becomes (0, 0, 1). Its sign fixes the side to which a positive draft moves
            // the shape. A shape for which the test gives no positive code, such as a line, falls
            // back to T0.
            if (bs3_curve_planar(shape_bs3, n) > 0)
                shape_nor = (n % T0) < 0.0 ? -n : n;
            else
                shape_nor = T0;
        }
        path_bs3 = pbs != nullptr ? bs3_curve_copy(pbs) : fit_curve(*path, vr);
        // The minimum-rotation rail is the sweep's own (a path in no plane): a shape too long
        // for the path's curvature folds it over itself.
        if (dynamic_cast<min_rotation_law *>(rail_law) != nullptr && folded())
            sys_error(kernel_sweep_errmod.message_code(21));
        fitol_data = resfit;
        double fit = 0.0;
        // The fit evaluates the exact surface and takes knots from the B-spline curves, so the
        // curves, laws, frame and shape_nor must all be in place by now.
        bs3_surface approx = make_sweep_approx(*this, fit);
        set_sur(approx);
        fitol_data = fit;
        bs3_surface_reparam_u(ur.start_pt(), ur.end_pt(), sur_data);
        bs3_surface_reparam_v(vr.start_pt(), vr.end_pt(), sur_data);
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            release_data();
        }
    EXCEPTION_END
}

// Whether the sheet folds over itself: a shape reaching past a centre of curvature of the path
// (on its side) turns the normal over where it crosses the path's evolute. Neighbours of a
// grid over the ranges are compared; the surface has no foot nor parameter curve to be found
// across such a fold, and its fit never settles.
bool sweep_spl_sur::folded() const {
    // Each normal is compared with its neighbour one step back in u and in v, so the 9 by 65
    // points cost at most 585 evaluations and only two rows are kept.
    int const nu = 9, nv = 65;
    std::vector<vector> row((size_t)nu), before((size_t)nu);
    for (int j = 0; j < nv; ++j) {
        double const v = v_range.interpolate(j / (nv - 1.0));
        for (int i = 0; i < nu; ++i) {
            position X;
            vector d[2];
            eval(par_pos(u_range.interpolate(i / (nu - 1.0)), v), X, d, nullptr);
            vector const n = d[0] * d[1];
            // A degenerate normal (a stationary point, a pole) takes no part.
            row[(size_t)i] = n.len() > resnor * d[0].len() * d[1].len() ? n : vector(0, 0, 0);
        }
        for (int i = 0; i < nu; ++i) {
            vector const &n = row[(size_t)i];
            if (i > 0 && n % row[(size_t)i - 1] < 0.0)
                return true;
            if (j > 0 && n % before[(size_t)i] < 0.0)
                return true;
        }
        row.swap(before);
    }
    return false;
}

// Meant for a freshly made object, as the pointers are overwritten without being released. The
// curves are copied, while the laws are shared with one more use each. The approximation and
// fitol_data are left to the caller.
void sweep_spl_sur::copy_sweep_data(sweep_spl_sur const &o) {
    norm_flag = o.norm_flag;
    sweep_norm = o.sweep_norm;
    shape = copy_curve(o.shape);
    path = copy_curve(o.path);
    shape_bs3 = o.shape_bs3 ? bs3_curve_copy(o.shape_bs3) : nullptr;
    path_bs3 = o.path_bs3 ? bs3_curve_copy(o.path_bs3) : nullptr;
    rail_law = o.rail_law;
    draft_law = o.draft_law;
    scale_law = o.scale_law;
    for (law *l : {rail_law, draft_law, scale_law})
        if (l != nullptr)
            l->add();
    shape_nor = o.shape_nor;
    path_start = o.path_start;
    local_frame = o.local_frame;
    local_frame_t = o.local_frame_t;
    u_range = o.u_range;
    v_range = o.v_range;
}

subtrans_object *sweep_spl_sur::copy() const {
    trace(20, "copy function called******\n");
    std::unique_ptr<sweep_spl_sur> made(new sweep_spl_sur);
    made->copy_sweep_data(*this);
    if (sur_data != nullptr)
        made->set_sur(bs3_surface_copy(sur_data));
    made->fitol_data = fitol_data;
    return made.release();
}

// ---- identity, equality

int sweep_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}

int sweep_spl_sur::type() const { return id(); }
char const *sweep_spl_sur::type_name() const { return "sweepsur"; }

int sweep_spl_sur::operator==(subtype_object const &other) const {
    trace(20, "Equality function called******\n");
    if (strcmp(other.type_name(), type_name()) != 0)
        return 0;
    sweep_spl_sur const *s = dynamic_cast<sweep_spl_sur const *>(&other);
    if (s == nullptr || sweep_norm != s->sweep_norm || (path_start - s->path_start).len() > resabs)
        return 0;
    // Laws are compared by address. A copy shares them and so can be equal; a surface with
    // separately built laws is not, however alike they are.
    if (rail_law != s->rail_law || draft_law != s->draft_law || scale_law != s->scale_law)
        return 0;
    if (!same_matrix(local_frame, s->local_frame, resnor) || !same_matrix(local_frame_t, s->local_frame_t, resnor))
        return 0;
    if (shape == nullptr || path == nullptr || s->shape == nullptr || s->path == nullptr || *shape != *s->shape ||
        *path != *s->path)
        return 0;
    return param_range_u() == s->param_range_u() && param_range_v() == s->param_range_v();
}

// ---- transforms, shifts, splits

void sweep_spl_sur::operator*=(transf const &t) {
    trace(20, "Transform function called******\n");
    spl_sur::operator*=(t);
    if (shape != nullptr)
        *shape *= t;
    if (path != nullptr)
        *path *= t;
    path_start = path_start * t;
    if (path_bs3 != nullptr)
        bs3_curve_trans(path_bs3, t);
    if (shape_bs3 != nullptr)
        bs3_curve_trans(shape_bs3, t);
    if ((t.rotate() || t.reflect()) && rail_law != nullptr) {
        // The wrapping law is built from the old one, so the old use is given back only
        // afterwards. A pure translation leaves the rail's directions as they are and skips this.
        law *r = new rotate_law(rail_law, &t);
        rail_law->remove();
        rail_law = r;
    }
    // The draft moves the shape along s0 x n, and the cross product of mirrored vectors is the
    // mirror image reversed. Mirrored in z, s0 = (1, 0, 0) and n = (0, 1, 0) still give (0, 0, 1),
    // while the image of that offset is (0, 0, -1); the draft changes sign to make up for it.
    if (t.reflect() && draft_law != nullptr) {
        law *d = new negate_law(draft_law);
        draft_law->remove();
        draft_law = d;
    }
    // The frame is computed afresh and not multiplied by t: a mirrored frame would be left-handed,
    // while eval forms B as T x R. This has to follow the changes to the path and the rail.
    if (rail_law != nullptr && path != nullptr)
        set_frame(0);
    shape_nor = normalise(shape_nor * t);
}

void sweep_spl_sur::shift_u(double d) {
    // The shape itself is not shifted, so the surface stays the same only when d is a whole number
    // of the shape's periods.
    u_range = u_range + d;
    spl_sur::shift_u(d);
}

void sweep_spl_sur::shift_v(double d) {
    v_range = v_range + d;
    spl_sur::shift_v(d);
}

void sweep_spl_sur::split_u(double u, spl_sur *pieces[2]) {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "split_u function called : %d\n", 0);
    if (sur_data == nullptr)
        return;
    // The approximation's parameter can differ slightly from u, so the point at u and the middle
    // of v is inverted on sur_data to find where to cut it.
    par_pos const at(u, v_range.mid_pt());
    position const P = eval_position(at);
    double const s = bs3_surface_invert(P, sur_data, at).u;
    int const periodic = bs3_surface_periodic_u(sur_data);
    std::unique_ptr<sweep_spl_sur> made(new sweep_spl_sur);
    made->copy_sweep_data(*this);
    made->fitol_data = fitol_data;
    // On failure made is still owned here and is deleted; after success it belongs to the pieces,
    // hence the release.
    if (!split_spl_sur_u(s, made.get(), pieces))
        return;
    sweep_spl_sur *const m = made.release();
    // Cutting at s leaves the approximations off by u - s; a periodic one is shifted by that
    // amount, another is reparametrised against u and the old range. This object keeps the lower
    // part and m the upper, so u_range is shortened last, after its end has been read.
    if (periodic)
        shift_split_pieces(1, u - s, sur_data, m->sur_data);
    else
        reparam_split_pieces(1, u, u_range, sur_data, m->sur_data);
    m->u_range = interval(u, u_range.end_pt());
    m->v_range = v_range;
    u_range = interval(u_range.start_pt(), u);
}

void sweep_spl_sur::split_v(double v, spl_sur *pieces[2]) {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "split_v function called : %d\n", 0);
    if (sur_data == nullptr)
        return;
    par_pos const at(u_range.mid_pt(), v);
    position const P = eval_position(at);
    double const s = bs3_surface_invert(P, sur_data, at).v;
    int const periodic = bs3_surface_periodic_v(sur_data);
    std::unique_ptr<sweep_spl_sur> made(new sweep_spl_sur);
    made->copy_sweep_data(*this);
    made->fitol_data = fitol_data;
    if (!split_spl_sur_v(s, made.get(), pieces))
        return;
    sweep_spl_sur *const m = made.release();
    if (periodic)
        shift_split_pieces(0, v - s, sur_data, m->sur_data);
    else
        reparam_split_pieces(0, v, v_range, sur_data, m->sur_data);
    // Both keep the whole v range: the frame and the draft's origin stay those of this sweep.
    m->u_range = u_range;
}

// ---- evaluation

void sweep_spl_sur::eval(par_pos const &uv, position &X, vector *du, vector *dd) const {
    // The highest derivative asked for sets the level. A caller that passes dd must pass du as
    // well, since level 2 writes both, and X must be a real position once derivatives are wanted.
    // With nothing asked for, the call returns at once.
    int const level = dd != nullptr ? 2 : du != nullptr ? 1 : !is_null_ref(X) ? 0 : -1;
    if (level < 0)
        return;
    bool const drafted = !draft_law->zero(resabs);
    double const u = uv.u, v = uv.v;
    position P, S;
    vector Pd[3], Sd[3];
    vector *pp[3] = {&Pd[0], &Pd[1], &Pd[2]};
    vector *sp[3] = {&Sd[0], &Sd[1], &Sd[2]};
    // The tangent is itself a first derivative, so the path is evaluated one order beyond the
    // level: P2 enters at level 1 and P3 at level 2. The draft direction asks the same of the
    // shape, whose count is capped at the three slots of sp.
    path->evaluate(v, P, pp, level + 1, evaluate_curve_unknown);
    shape->evaluate(u, S, sp, level + (drafted ? 2 : 1) > 3 ? 3 : level + (drafted ? 2 : 1), evaluate_curve_unknown);
    vector const &P1 = Pd[0], &P2 = Pd[1], &P3 = Pd[2];
    vector const &S1 = Sd[0], &S2 = Sd[1], &S3 = Sd[2];
    vector const R = rail_law->evaluateDV(v, 0);
    double const sp_ = P1.len();
    // A stationary path gives T = 0 and no terms divided by its speed.
    bool const moving = sp_ >= resnor;
    vector const T = moving ? P1 / sp_ : vector(0, 0, 0);
    vector const B = T * R;
    vector const n = shape_nor;
    double const vs = v_range.start_pt();
    double const t = v - vs;
    double const ss = S1.len();
    bool const turning = drafted && ss >= resnor;
    vector const s0 = turning ? S1 / ss : vector(0, 0, 0);
    double const d = drafted ? draft_law->eval(t) : 0.0;
    // For a planar shape s0 x n lies in its plane and across the curve, so the draft is a sideways
    // offset. With the path along z from the origin, the rail along x, s0 = (0, 1, 0) and n = (0,
    // 0, 1), a draft of 0.5 takes (2, 0, 0) to (2.5, 0, 0), and X at the path point (0, 0, v) is
    // (2.5, 0, v).
    position const Sdr = S + d * (s0 * n);
    // Multiplying by the transpose gives the dot products with the frame's rows. At v = vs the
    // moving axes equal those rows for a unit rail across the path, so X falls on the drafted
    // shape itself.
    vector const L = (Sdr - path_start) * local_frame_t;
    X = P + combine(L, R, B, T);
    if (level < 1)
        return;
    vector const Rd = rail_law->evaluateDV(v, 1);
    double const pp2 = P1 % P1, pq = P1 % P2;
    // Quotient rule for P1 / |P1|: what remains is the part of P2 across the path, divided by the
    // speed.
    vector const Td = moving ? (pp2 * P2 - pq * P1) / (pp2 * sp_) : vector(0, 0, 0);
    vector const Bd = Td * R + T * Rd;
    vector s1(0, 0, 0);
    if (turning)
        s1 = S2 / ss - (S1 % S2) * S1 / (ss * ss * ss);
    double const dd1 = drafted ? draft_law->evalD(t, 1) : 0.0;
    vector const Su = S1 + d * (s1 * n);
    vector const Sv = dd1 * (s0 * n);
    vector const Lu = Su * local_frame_t, Lv = Sv * local_frame_t;
    du[0] = combine(Lu, R, B, T);
    // Product rule: the moving axes depend on v alone, and the local coordinates depend on v only
    // through the draft, which gives the Lv term.
    du[1] = P1 + combine(L, Rd, Bd, Td) + combine(Lv, R, B, T);
    if (level < 2)
        return;
    vector const Rdd = rail_law->evaluateDV(v, 2);
    vector Tdd(0, 0, 0);
    if (moving) {
        vector const A = pp2 * P2 - pq * P1;
        vector const Ad = pp2 * P3 + pq * P2 - ((P2 % P2) + (P1 % P3)) * P1;
        double const s3 = pp2 * sp_;
        // Derivative of Td = A / |P1|^3. The second term comes from the changing speed, whose cube
        // has the derivative 3 |P1| pq.
        Tdd = Ad / s3 - 3.0 * pq * A / (s3 * pp2);
    }
    vector const Bdd = Tdd * R + 2.0 * (Td * Rd) + T * Rdd;
    vector s2(0, 0, 0);
    if (turning) {
        double const q = S1 % S2, s3 = ss * ss * ss;
        s2 = S3 / ss - (2.0 * q * S2 + ((S2 % S2) + (S1 % S3)) * S1) / s3 + 3.0 * q * q * S1 / (s3 * ss * ss);
    }
    double const dd2 = drafted ? draft_law->evalD(t, 2) : 0.0;
    vector const Suu = S2 + d * (s2 * n);
    vector const Suv = dd1 * (s1 * n);
    vector const Svv = dd2 * (s0 * n);
    vector const Luu = Suu * local_frame_t, Luv = Suv * local_frame_t, Lvv = Svv * local_frame_t;
    // The order is uu, uv, vv. The mixed term has two parts: the turning of the axes applied to
    // Lu, and the change of the draft along v.
    dd[0] = combine(Luu, R, B, T);
    dd[1] = combine(Lu, Rd, Bd, Td) + combine(Luv, R, B, T);
    dd[2] = P2 + combine(Lvv, R, B, T) + 2.0 * combine(Lv, Rd, Bd, Td) + combine(L, Rdd, Bdd, Tdd);
}

int sweep_spl_sur::accurate_derivs(par_box const &) const { return 2; }

namespace {

// t brought within half a period of the middle of the range, with a margin.
double near_middle(double t, interval const &r, double period, double margin) {
    // Needs a period above zero, or the loops may not end. For a range 0 to 10 with period 10 and
    // no margin, -2 becomes 8 and 23 becomes 3. A margin leaves a value just past the edge where
    // it is instead of sending it a whole period away.
    double const mid = r.mid_pt();
    while (t < mid - period / 2 - margin)
        t += period;
    while (t > mid + period / 2 + margin)
        t -= period;
    return t;
}

}  // namespace

namespace {

void trace_pos(char const *before, position const &p) {
    obri_fprintf(debug_file_ptr, "%s", before);
    p.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
}

void trace_uv(char const *before, par_pos const &uv) {
    obri_fprintf(debug_file_ptr, "%s", before);
    uv.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
}

void trace_dir(char const *before, vector const &v) {
    obri_fprintf(debug_file_ptr, "%s", before);
    v.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
}

}  // namespace

// The start point in the parameters: on the path, then within the start plane on the shape.
// The direct method guides both curve projections by inversions on the B-spline curves and
// keeps a margin on the periodic adjustments; the general one starts the curves' projections
// from nothing.
par_pos sweep_spl_sur::project_on_curves(position const &P, par_pos const &guess, bool direct) const {
    double const vs = v_range.start_pt(), ve = v_range.end_pt();
    double const us = u_range.start_pt(), ue = u_range.end_pt();
    bool const given = direct && !is_null_ref(guess);
    double const margin = direct ? resnor : 0.0;
    position F;
    unit_vector tan;
    parameter tp;
    if (direct)
        path->point_perp(P, F, tan, NULL_REF, parameter(given ? guess.v : bs3_curve_invert(P, resfit, path_bs3)), tp);
    else
        path->point_perp(P, F, tan, NULL_REF, NULL_REF, tp);
    double t = (double)tp;
    // On a periodic surface a given guess already picks the period, so the result is left as the
    // projection found it; otherwise it is brought near the middle of the range.
    if (path->periodic() && !(given && periodic_v()))
        t = near_middle(t, v_range, path->param_period(), margin);
    // Past an open end the foot and the tangent are taken again at the end itself, because the
    // local coordinates below are measured from F.
    if (!periodic_v() && (t < vs - resabs || t > ve + resabs)) {
        t = t < vs ? vs : ve;
        F = path->eval_position(t);
        tan = normalise(path->eval_deriv(t));
        if (tracing(30))
            trace_pos("Not in range : new point : ", F);
    }
    vector const R = rail_law->evaluateDV(t, 0);
    vector const B = tan * R;
    vector const w = P - F;
    // This undoes eval for a sweep without draft: the two coordinates across the path are kept and
    // the one along it is dropped. With the path along z from the origin and the rail along x, P =
    // (3, 4, 7) has F = (0, 0, 7) and goes to Q = (3, 4, 0).
    position const Q = path_start + (w % R) * local_frame.row(0) + (w % B) * local_frame.row(1);
    position G;
    unit_vector gt;
    parameter ts;
    if (direct)
        shape->point_perp(Q, G, gt, NULL_REF, parameter(given ? guess.u : bs3_curve_invert(Q, resfit, shape_bs3)),
                          ts);
    else
        shape->point_perp(Q, G, gt, NULL_REF, NULL_REF, ts);
    double s = (double)ts;
    if (shape->periodic() && !(given && periodic_u()))
        s = near_middle(s, u_range, shape->param_period(), margin);
    if (!periodic_u() && (s < us - resabs || s > ue + resabs)) {
        s = s < us ? us : ue;
        if (tracing(30))
            trace_pos("Not in range : new point : ", shape->eval_position(s));
    }
    return par_pos(s, t);
}

// A normal sweep without draft at its end is solved by the projections alone; the others
// iterate on the surface from them (refined on the approximation for an angled sweep) or
// from the guess.
void sweep_spl_sur::point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                               par_pos const &guess, par_pos &uv) const {
    surface_evaluator_poll();
    if (tracing(20))
        trace_pos("sweep_spl_sur::point_perp called : ", P);
    double const end_draft = draft_law->eval(v_range.end_pt() - v_range.start_pt());
    // In a normal sweep the sections stand across the path, so the nearest path point and then the
    // nearest shape point lead to the foot. A slanted section or a draft breaks that separation.
    bool const direct = sweep_norm && fabs(end_draft) < resabs;
    bool const want_curv = !is_null_ref(curv);
    par_pos found;
    position X;
    unit_vector N;
    surf_princurv k;
    if (direct) {
        found = project_on_curves(P, guess, true);
        // Curvature needs the first derivatives too, and eval writes them whenever it writes
        // second ones, so d1 must be passed in that case.
        bool const want_normal = !is_null_ref(normal) || want_curv || tracing(30);
        vector d1[2], d2[3];
        eval(found, X, want_normal ? d1 : nullptr, want_curv ? d2 : nullptr);
        if (want_normal)
            N = normalise(d1[0] * d1[1]);
        if (want_curv)
            surf_deriv_to_curv(d1, d2, k.dir1, k.cur1, k.dir2, k.cur2);
    } else {
        par_pos start;
        if (!is_null_ref(guess))
            start = guess;
        else {
            start = project_on_curves(P, NULL_REF, false);
            if (!sweep_norm && sur_data != nullptr) {
                position f;
                unit_vector n;
                par_pos refined;
                bs3_surface_perp(P, sur_data, f, n, start, refined);
                start = refined;
            }
        }
        spl_sur::point_perp(P, X, N, NULL_REF, start, found);
        if (want_curv)
            eval_prin_curv(found, k.dir1, k.cur1, k.dir2, k.cur2);
    }
    if (!is_null_ref(foot))
        foot = X;
    if (!is_null_ref(normal))
        normal = N;
    if (want_curv)
        curv = k;
    if (!is_null_ref(uv))
        uv = found;
    if (tracing(30)) {
        trace_pos("\tfoot found : ", X);
        trace_dir("\tnorm found : ", N);
        trace_uv("\tparam found : ", found);
    }
}

par_pos sweep_spl_sur::param(position const &P, par_pos const &guess) const {
    surface_evaluator_poll();
    if (tracing(10))
        trace_pos("sweep_spl_sur::param called : ", P);
    par_pos result;
    // There are up to three attempts, a later one running only when the point found is still more
    // than resabs off: this projection, the general iteration of the base class, then a numeric
    // minimisation.
    point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, result);
    if ((eval_position(result) - P).len() > resabs) {
        position foot;
        spl_sur::point_perp(P, foot, guess, result);
    }
    double const d = (eval_position(result) - P).len();
    if (d > resabs) {
        // The distance from P minimised over the parameter box.
        spline whole(static_cast<spl_sur *>(copy()));
        struct data_hold {
            law_data *d;
            ~data_hold() { d->remove(); }
        } data{new surface_law_data(&whole, &u_range, &v_range)};
        law_use on(new surface_law(data.d));
        law_use at(new vector_law(P));
        law_use diff(new minus_law(on.get(), at.get()));
        law_use sq(new dot_law(diff.get(), diff.get()));
        law_use dist(new sqrt_law(sq.get()));
        law_use x(new identity_law(0, 'X')), y(new identity_law(1, 'Y'));
        law_use us(new constant_law(u_range.start_pt())), ue(new constant_law(u_range.end_pt()));
        law_use vs(new constant_law(v_range.start_pt())), ve(new constant_law(v_range.end_pt()));
        law_use u_lo(new greater_than_or_equal_law(x.get(), us.get()));
        law_use u_hi(new less_than_or_equal_law(x.get(), ue.get()));
        law_use v_lo(new greater_than_or_equal_law(y.get(), vs.get()));
        law_use v_hi(new less_than_or_equal_law(y.get(), ve.get()));
        law_use in_u(new and_law(u_lo.get(), u_hi.get()));
        law_use in_uv(new and_law(in_u.get(), v_lo.get()));
        law_use domain(new and_law(in_uv.get(), v_hi.get()));
        // A complex number carries the pair, with u as re and v as im. The last result is kept as
        // the start only while it is near; beyond 10 resfit the search begins in the middle of the
        // box.
        complex_number start(result.u, result.v);
        if (d > 10.0 * resfit)
            start = complex_number(u_range.mid_pt(), v_range.mid_pt());
        double step = d;
        // The step starts at the distance but must suit the box: with d = 3 and ranges of length 4
        // and 0.5, it drops to 0.4 for u and then to 0.05 for v.
        if (u_range.length() / 2.0 < step)
            step = u_range.length() / 10.0;
        if (v_range.length() / 2.0 < step)
            step = v_range.length() / 10.0;
        double value = 0.0, last_step = 0.0;
        int status = 0;
        complex_number const got =
            Nmin2D(dist.get(), domain.get(), start, step, 10000.0, &value, &last_step, &status, dist.get());
        result = par_pos(got.re, got.im);
        position const S = eval_position(result);
        // No error is raised here: the mismatch is printed and the parameters found are returned,
        // so a caller that needs P to lie on the surface must test for it.
        if ((S - P).len() > resabs) {
            obri_printf("error in param\n");
            obri_printf("perp  %lf %lf %lf\n", S.x(), S.y(), S.z());
            obri_printf("given %lf %lf %lf\n", P.x(), P.y(), P.z());
            obri_printf("uv    %lf %lf\n", result.u, result.v);
        }
    }
    if (tracing(30))
        trace_uv("uv calculated : ", result);
    return result;
}
// Through the first fundamental form; where X_u and X_v are parallel, straight along v,
// pointing into the path range.
par_vec sweep_spl_sur::param_unitvec(unit_vector const &dir, par_pos const &uv) const {
    surface_evaluator_poll();
    position X;
    vector d1[2];
    eval(uv, X, d1);
    // Solves dir = p X_u + q X_v by dotting with both vectors. With X_u = (2, 0, 0), X_v = (0, 1,
    // 0) and dir = (1, 0, 0), the values a = 2, G = 1 and D = 4 give p = 0.5 and q = 0.
    double const a = dir % d1[0], b = dir % d1[1];
    double const E = d1[0] % d1[0], F = d1[0] % d1[1], G = d1[1] % d1[1];
    double const D = E * G - F * F;
    if (fabs(D) > resnor)
        return par_vec((a * G - b * F) / D, (b * E - a * F) / D);
    return uv.v > v_range.mid_pt() ? par_vec(0, -1) : par_vec(0, 1);
}

unit_vector sweep_spl_sur::eval_normal(par_pos const &uv) const {
    surface_evaluator_poll();
    if (tracing(20))
        trace_uv("eval_normal function called : ", uv);
    position X;
    vector d1[2];
    eval(uv, X, d1);
    unit_vector const N = normalise(d1[0] * d1[1]);
    if (tracing(30))
        trace_dir("\tnormal : ", N);
    return N;
}

void sweep_spl_sur::eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                                   double &cur2) const {
    surface_evaluator_poll();
    if (tracing(20))
        trace_uv("eval_prin_curv function called : ", uv);
    position X;
    vector d1[2], d2[3];
    eval(uv, X, d1, d2);
    deriv_prin_curv(d1, d2, dir1, cur1, dir2, cur2);
}

// The normal curvature of the section across dir: along normal x dir.
double sweep_spl_sur::eval_cross(par_pos const &uv, unit_vector const &dir) const {
    surface_evaluator_poll();
    if (tracing(20))
        trace_uv("eval_cross function called : ", uv);
    unit_vector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    eval_prin_curv(uv, d1, k1, d2, k2);
    return deriv_cross_curv(dir, d1, k1, d2, k2);
}

unit_vector sweep_spl_sur::point_normal(position const &P, par_pos const &guess) const {
    surface_evaluator_poll();
    if (tracing(20))
        trace_pos("called function point_normal: ", P);
    par_pos uv;
    point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, uv);
    return eval_normal(uv);
}

void sweep_spl_sur::point_prin_curv(position const &P, unit_vector &dir1, double &cur1, unit_vector &dir2,
                                    double &cur2, par_pos const &guess) const {
    surface_evaluator_poll();
    if (tracing(20))
        trace_pos("point_prin_curv is called : ", P);
    par_pos uv;
    point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, uv);
    eval_prin_curv(uv, dir1, cur1, dir2, cur2);
}

int sweep_spl_sur::test_point_tol(position const &P, double tol, par_pos const &guess, par_pos &uv) const {
    surface_evaluator_poll();
    if (tracing(20))
        trace_pos("test_point_tol function called : ", P);
    position foot;
    // A real uv is set whether or not the point lies within tol, and a distance equal to tol
    // counts as on.
    point_perp(P, foot, NULL_REF, NULL_REF, guess, uv);
    int const on = (P - foot).len() <= tol;
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "test_point_tol returns : %s\n", on ? "on" : "off");
    return on;
}

curve *sweep_spl_sur::u_param_line(double v, spline const &owner) const {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "sweep_spl_sur::u_param_line called:%f\n", v);
    return spline_param_line(owner, par_int_cur_u_dir, v);
}

curve *sweep_spl_sur::v_param_line(double u, spline const &owner) const {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "sweep_spl_sur::v_param_line called:%f\n", u);
    return spline_param_line(owner, par_int_cur_v_dir, u);
}

// ---- approximation

bool sweep_spl_sur::plain_laws() const {
    // True for a linear draft, a constant rail and a scale of 1, when two draft distances and one
    // fixed rail direction describe the sweep. Saving to versions below 202 depends on this, and
    // so does the smallest choice of knots for the fit.
    law_use unit(new vector_law(vector(1.0, 1.0, 1.0)));
    return draft_law->linear() && *scale_law == *unit.get() && rail_law->constant();
}

namespace {

std::vector<double> knot_values(bs3_curve c, double start) {
    double *values = nullptr;
    int const n = bs3_curve_distinct_knots(c, values);
    std::unique_ptr<double[]> held(values);
    std::vector<double> out;
    // Knots at or below the start are skipped, then the start itself goes in front: knots 0, 0.5,
    // 1 with a start of 0.25 give 0.25, 0.5, 1. The result is strictly ascending.
    for (int i = 0; i < n; ++i)
        if (out.empty() ? values[i] > start + resmch : values[i] > out.back())
            out.push_back(values[i]);
    out.insert(out.begin(), start);
    return out;
}

}  // namespace

bs3_surface make_sweep_approx(sweep_spl_sur const &sur, double &fit, interval *ur, interval *vr) {
    trace(20, "Make_sweep_approx is called.\n");
    fit = 10.0 * resfit;
    bool const plain = sur.plain_laws();
    // The sub-ranges count only as a pair; with either missing, the surface's own ranges are used
    // for both.
    interval const U = ur != nullptr && vr != nullptr ? *ur : sur.u_range;
    interval const V = ur != nullptr && vr != nullptr ? *vr : sur.v_range;
    std::vector<double> us, vs;
    if (sur.shape->type() == 1 && plain)
        us = {U.start_pt(), U.end_pt()};
    else
        us = knot_values(sur.shape_bs3, U.start_pt());
    // Two knots are enough only with plain laws, as a turning rail or a curved draft could bend
    // the surface between the ends.
    if (sur.path->type() == 1 && plain)
        vs = {V.start_pt(), V.end_pt()};
    else if (sur.draft_law->linear() && sur.rail_law->constant())
        vs = knot_values(sur.path_bs3, V.start_pt());
    else {
        // With other laws the path's knots alone can miss the bends they add. A sample curve,
        // path(v) + rail(v) draft(v - v0), is fitted and lends its knots instead; over the full
        // range v - v0 is the argument that eval gives the draft.
        double const v0 = V.start_pt(), v1 = V.end_pt();
        law_use sum;
        {
            curve_law_data *data = new curve_law_data(sur.path, v0, v1);
            law_use on_path(new curve_law(data));
            data->remove();
            law_use x(new identity_law(0, 'X'));
            law_use c(new constant_law(v0));
            law_use shifted(new minus_law(x.get(), c.get()));
            law *inner[1] = {shifted.get()};
            law_use draft_at(new composite_law(sur.draft_law, inner, 1));
            law_use across(new times_law(sur.rail_law, draft_at.get()));
            sum.reset(new plus_law(on_path.get(), across.get()));
        }
        position pts[7];
        vector dirs[7];
        double params[7];
        for (int k = 0; k < 7; ++k) {
            params[k] = v0 + k * (v1 - v0) / 6.0;
            zk_point_on_law(sum.get(), params[k], pts[k], dirs[k]);
        }
        law_int_interp fitter(sum.get(), V, 7, pts, dirs, params, 10.0 * resfit);
        std::unique_ptr<intcurve> ic(new intcurve(fitter, NULL_REF));
        vs = knot_values(ic->cur(), v0);
    }
    bs3_surface made;
    {
        // The option is held at 1 just for the grid fit; the destructor puts it back also when an
        // exception leaves the block.
        option_pushed on(sweep_selfint_option, 1);
        made = make_grid_approx(sur, (int)us.size(), (int)vs.size(), us.data(), vs.data(), 0);
    }
    // A periodic curve does not suffice: a draft, a turning rail or a sub-range can leave the
    // surface open, so closure is tested too.
    if (sur.shape->periodic() && bs3_surface_closed_u(made))
        bs3_surface_set_periodic_u(made);
    if (sur.path->periodic() && bs3_surface_closed_v(made))
        bs3_surface_set_periodic_v(made);
    return made;
}

// ---- persistence

void sweep_spl_sur::save() const {
    int const V = save_version_number;
    // Versions below 202 store no laws, so a sweep that is not plain goes out as its
    // approximation. Below 103 every sweep does, and below 106 also those for which the option on
    // unknown subtypes is on.
    if ((V < 106 && save_unknown_subtype_as_approx_on()) || V < 103 || (V < 202 && !plain_laws())) {
        sys_warning(LAW_SAVE_APPROX);
        save_as_approx();
    } else
        subtype_object::save();
}

void sweep_spl_sur::save_data() const {
    int const V = save_version_number;
    if (V < 103 || (V < 202 && !plain_laws())) {
        if (fitol_data != 0.0)
            sys_warning(LAW_SAVE_APPROX);
        spl_sur::save_data();
        return;
    }
    if (V >= 200)
        write_logical(norm_flag, "angled", "normal");
    else
        write_int(norm_flag);
    write_newline(0);
    save_curve(shape);
    write_newline(0);
    save_curve(path);
    write_newline(0);
    if (V >= 200)
        write_logical(sweep_norm, "angled", "normal");
    else
        write_int(sweep_norm);
    write_newline(0);
    write_vector(shape_nor);
    write_newline(0);
    write_position(path_start);
    for (int i = 0; i < 3; ++i) {
        write_newline(0);
        write_vector(local_frame.row(i));
    }
    write_newline(0);
    write_real(u_range.start_pt());
    write_real(u_range.end_pt());
    write_real(v_range.start_pt());
    write_real(v_range.end_pt());
    write_newline(0);
    // A linear draft is fixed by its values at the two ends, which is all that versions 103 to 201
    // get of it. Later versions still write both, and restore_data reads them and then uses the
    // laws.
    write_real(draft_law->eval(0.0));
    write_real(draft_law->eval(fabs(v_range.end_pt() - v_range.start_pt())));
    if (V >= 202) {
        rail_law->save();
        draft_law->save();
        scale_law->save();
    }
    spl_sur::save_data();
}

void sweep_spl_sur::restore_data() {
    // Reads in the order in which save_data writes, with the same version limits; a change in one
    // needs the same change in the other.
    norm_flag = restore_version_number >= 200 ? read_logical("angled", "normal") : read_int();
    shape = restore_curve();
    path = restore_curve();
    if (shape == nullptr || path == nullptr)
        sys_error(UNIMPLEMENTED_CURVE);
    sweep_norm = restore_version_number >= 200 ? read_logical("angled", "normal") : read_int();
    shape_nor = normalise(read_vector());
    path_start = read_position();
    // Normalised again, because written numbers can be rounded and the transpose stands for the
    // inverse only with unit rows.
    vector const x = normalise(read_vector());
    vector const y = normalise(read_vector());
    vector const z = normalise(read_vector());
    local_frame = matrix(x, y, z);
    local_frame_t = local_frame.transpose();
    double const us = read_real(), ue = read_real(), vs = read_real(), ve = read_real();
    u_range = interval(us, ue);
    v_range = interval(vs, ve);
    double const start_draft = read_real();
    double const end_draft = read_real();
    // The B-spline curves are not written by save_data and are fitted again, which needs the exact
    // curves and the ranges read first.
    path_bs3 = fit_curve(*path, v_range);
    shape_bs3 = fit_curve(*shape, u_range);
    if (restore_version_number >= 202) {
        rail_law = restore_law();
        draft_law = restore_law();
        scale_law = restore_law();
        if (rail_law == nullptr || draft_law == nullptr || scale_law == nullptr)
            sys_error(NULL_LAW);
    } else {
        sweep_options opts;
        // The two distance setters leave each other's value alone, so fix_up makes the linear
        // draft between them over vs to ve. The rail it builds is not used: the stored first row x
        // becomes the constant rail.
        opts.set_start_draft_dist(start_draft);
        opts.set_end_draft_dist(end_draft);
        curve_law_data *data = new curve_law_data(path, vs, ve);
        law_use on_path(new curve_law(data));
        data->remove();
        unit_vector n;
        if (zk_curve_plane_normal(path, n) == 0)
            sys_error(LAW_MR);
        opts.fix_up(on_path.get(), &n, nullptr);
        rail_law = new vector_law(x);
        draft_law = opts.get_draft_law();
        scale_law = opts.get_scale_law();
        if (draft_law == nullptr || scale_law == nullptr)
            sys_error(NULL_LAW);
        // opts gives back its uses at the end of this block, so this object takes its own before
        // that.
        draft_law->add();
        scale_law->add();
    }
    spl_sur::restore_data();
}

subtype_object *restore_sweep_spl_sur() { return restore_subtype_kind([] { return new sweep_spl_sur; }); }

// ---- debug

void sweep_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "sweep\n%s", leader ? leader : "");
    debug_data(leader, brief, fp);
}

void sweep_spl_sur::debug_data(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    // A null leader prints as an empty string, and the base class is handed the same replacement.
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "\n%ssweep_norm:  %d", lead, sweep_norm);
    obri_fprintf(fp, "\n%sshape_nor :  %g %g %g", lead, shape_nor.x(), shape_nor.y(), shape_nor.z());
    obri_fprintf(fp, "\n%spath_start:  %g %g %g", lead, path_start.x(), path_start.y(), path_start.z());
    char const *names[3] = {"local_x:     ", "local_y:     ", "local_z:     "};
    for (int i = 0; i < 3; ++i) {
        vector const r = local_frame.row(i);
        obri_fprintf(fp, "\n%s%s%g %g %g", lead, names[i], r.x(), r.y(), r.z());
    }
    obri_fprintf(fp, "\n%sshape curve: %s", lead, shape ? shape->type_name() : "");
    obri_fprintf(fp, "\n%spath curve:  %s", lead, path ? path->type_name() : "");
    (void)brief;
    obri_fprintf(fp, "\n");
    spl_sur::debug_data(lead, brief, fp);
}
