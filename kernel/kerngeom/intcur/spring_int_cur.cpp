/*
 * Represents an edge of a variable-radius blend, taking exact points from the blend's own contact
 * data rather than from an iteration. Evaluation looks for the blend definition beneath surface 1,
 * asks it for the slice at the curve parameter and picks one side by left_. The fitter
 * spring_int_interp corrects its points from the same kind of data and finally wraps the fitted
 * curves in a spring_int_cur. The curve parameter is therefore the blend's v parameter, and
 * surface 1 must be the blend and surface 2 the support.
 */
#include "kernel/kerngeom/intcur/spring_int_cur.h"

#include <math.h>

#include <memory>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {
// Two record names lead to one class. They differ in how the side is stored, so the name found in
// the file decides which reader runs.
restore_subtype_def spring_int_cur_def("blndsprngcur", restore_spring_int_cur);
restore_subtype_def old_spring_int_cur_def("blndedgecur", restore_old_bl_edge_int_cur);

surface const &no_surface() { return null_ref_object<surface>(); }

bool tracing(unsigned level) { return curve_module_header.level >= level && debug_file_ptr != nullptr; }

// The variable-radius blend a surface is defined by, or null.
var_blend_spl_sur const *var_blend_of(surface const *s) {
    // A null surface is accepted: dynamic_cast of a null pointer gives null, which is answered as
    // not being a blend.
    spline const *sp = dynamic_cast<spline const *>(s);
    if (sp == nullptr)
        return nullptr;
    return dynamic_cast<var_blend_spl_sur const *>(sp->get_spl_sur());
}
}  // namespace

// ---- construction

spring_int_cur::spring_int_cur() : left_(1), old_form_(0) {}

// Any nonzero left becomes 1, so that operator== can compare the flags directly.
spring_int_cur::spring_int_cur(bs3_curve cur, double fitol, surface const &blend, surface const &support,
                               bs2_curve pcur1, bs2_curve pcur2, int left)
    : int_cur(cur, fitol, blend, support, pcur1, pcur2), left_(left ? 1 : 0), old_form_(0) {}

spring_int_cur::spring_int_cur(spring_int_cur const &other) : int_cur(other), left_(other.left_), old_form_(0) {}

spring_int_cur::~spring_int_cur() {}

int spring_int_cur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int spring_int_cur::type() const { return id(); }
char const *spring_int_cur::type_name() const {
    // The name changes at the same version as the form of the side flag in save_data; the two must
    // move together, or the reader chosen by the name would meet the wrong form.
    return save_version_number >= 108 ? "blndsprngcur" : "blndedgecur";
}

subtrans_object *spring_int_cur::copy() const {
    // Made afresh from the curves: the safe range and the discontinuities are the defaults.
    return new spring_int_cur(bs3_curve_copy(cur_data), fitol_data, surf1_data ? *surf1_data : no_surface(),
                              surf2_data ? *surf2_data : no_surface(), bs2_curve_copy(pcur1_data),
                              bs2_curve_copy(pcur2_data), left_);
}

int spring_int_cur::operator==(subtype_object const &other) const {
    if (!int_cur::operator==(other))
        return 0;
    spring_int_cur const *s = dynamic_cast<spring_int_cur const *>(&other);
    return s != nullptr && s->left_ == left_;
}

void spring_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *l = leader ? leader : "";
    obri_fprintf(fp, "blend edge curve\n%s", l);
    debug_data(leader, brief, fp);
    obri_fprintf(fp, left_ ? "\n%sleft edge of blend" : "\n%sright edge of blend", l);
}

void spring_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    std::unique_ptr<spring_int_cur> made(new spring_int_cur);
    // The default constructor sets the left side, so the flag has to be copied for a right edge to
    // stay one.
    made->left_ = left_;
    if (split_int_cur(t, pos, made.get(), pieces))
        made.release();
}

// ---- save and restore

void spring_int_cur::save() const {
    if (save_version_number < 106 && save_unknown_subtype_as_approx_on())
        save_as_approx();
    else
        int_cur::save();
}

void spring_int_cur::save_data() const {
    int_cur::save_data();
    // Before 103 every such curve is read as one of surfaces, which ends with the base data.
    if (save_version_number < 103)
        return;
    // The integer form is what restore_old_bl_edge_int_cur reads; the word form is matched by
    // read_logical in restore_data, with the word for false given first in both.
    if (save_version_number < 108)
        write_int(left_ ? 1 : 0);
    else
        write_logical(left_, "right", "left");
    write_newline(1);
}

void spring_int_cur::restore_data() {
    if (old_form_) {
        restore_old_bl_edge_int_cur();
        return;
    }
    int_cur::restore_data();
    left_ = read_logical("right", "left") ? 1 : 0;
}

void spring_int_cur::restore_old_bl_edge_int_cur() {
    int_cur::restore_data();
    left_ = read_int() != 0 ? 1 : 0;
}

subtype_object *restore_spring_int_cur() { return restore_subtype_kind([] { return new spring_int_cur; }); }

subtype_object *restore_old_bl_edge_int_cur() {
    return restore_subtype_kind([] {
        spring_int_cur *c = new spring_int_cur;
        // Must be set before the data are read, because restore_data chooses its reader by this
        // flag.
        c->old_form_ = 1;
        return c;
    });
}

// ---- evaluation

int spring_int_cur::accurate_derivs(interval const &) const { return 3; }

// The side argument is ignored. nd is clamped to 0 to 3, so nd = 5 delivers and answers 3. The
// answer -1 means no blend or no sufficient slice, and P and derivs are then untouched.
int spring_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side) const {
    int n = nd < 0 ? 0 : nd;
    if (n > 3)
        n = 3;
    // A damaged or foreign record may hold anything as surface 1.
    var_blend_spl_sur const *vb = var_blend_of(surf1_data);
    if (vb == nullptr)
        return -1;
    v_bl_contacts const *s = vb->get_slice(t, n, nullptr, 0, 0);
    // A slice with too few derivatives is refused as a whole rather than delivered in part.
    if (s == nullptr || s->num_derivs < n)
        return -1;
    if (!is_null_ref(P))
        P = left_ ? s->left_pt() : s->right_pt();
    vector const *d[3] = {left_ ? &s->left_dv : &s->right_dv, left_ ? &s->left_dvv : &s->right_dvv,
                          left_ ? &s->left_dvvv : &s->right_dvvv};
    for (int k = 1; k <= n; ++k)
        if (derivs && derivs[k - 1])
            *derivs[k - 1] = *d[k - 1];
    return n;
}

vector spring_int_cur::point_curvature(position const &P, parameter const &guess) const {
    return eval_curvature(param(P, guess), 0);
}

// A caller's guess is used as it is; without one the approximation is inverted for a start, and
// with neither the projection gets a null reference. The projection then gives the parameter that
// is answered.
double spring_int_cur::param(position const &P, parameter const &guess) const {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "spring_int_cur::param called.\n");
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "point : ");
        P.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    parameter start;
    bool have = false;
    if (!is_null_ref(guess)) {
        start = guess;
        have = true;
    } else if (cur_data != nullptr) {
        start = bs3_curve_invert(P, fitol_data, cur_data);
        have = true;
    }
    position foot;
    parameter t;
    int_cur::point_perp(P, foot, NULL_REF, NULL_REF, have ? start : NULL_REF, t);
    double const got = t;
    if (tracing(30)) {
        position const at = eval_position(got);
        obri_fprintf(debug_file_ptr, "parameter point : ");
        at.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
        obri_fprintf(debug_file_ptr, "Diff : %f\n", (at - P).len());
    }
    return got;
}

// ---- the fitter

spring_int_interp::spring_int_interp(surface const &blend, surface const &support, int kept, int n,
                                     position const *pts, vector const *dirs, double fitol,
                                     par_pos const *uv_blend, par_pos const *uv_support)
    : curve_interp(n, pts, dirs, fitol, 2), kept_(kept) {
    // The order is fixed: left_edge, true_point and make_int_cur take index 0 as the blend and
    // index 1 as the support.
    set_surface(0, &blend, uv_blend);
    set_surface(1, &support, uv_support);
}

spring_int_interp::~spring_int_interp() {}

// The edge is the left one when the blend's left support is the fitter's support surface, by
// identity or by equality. False stands for the right edge and also for missing data.
bool spring_int_interp::left_edge() const {
    var_blend_spl_sur const *vb = var_blend_of(surf_data[0].surf);
    surface const *sup = surf_data[1].surf;
    if (vb == nullptr || sup == nullptr || vb->left_sup() == nullptr || vb->left_sup()->support_surf() == nullptr)
        return false;
    surface const *ls = vb->left_sup()->support_surf();
    return ls == sup || *ls == *sup;
}

// The parameter is kept and the point replaced by the blend's contact point there. Without a blend
// or springs pt stays as it came.
void spring_int_interp::true_point(double, point_data &pt) const {
    var_blend_spl_sur const *vb = var_blend_of(surf_data[0].surf);
    if (vb == nullptr)
        return;
    double const t = pt.param;
    // Unlike the slice in evaluate, this result is owned here and must be deleted.
    std::unique_ptr<v_bl_contacts> s(vb->eval_springs(t, 1, nullptr, 0, 0));
    if (s == nullptr)
        return;
    bool const left = left_edge();
    vector const d = left ? s->left_dv : s->right_dv;
    pt.point = left ? s->left_pt() : s->right_pt();
    double const m = d.len();
    // A zero derivative has no direction, so the old one is kept and only the magnitude becomes 0.
    // For d = (0, 3, 4) the magnitude is 5 and the direction (0, 0.6, 0.8).
    if (m > 0.0)
        pt.direction = normalise(d);
    pt.magnitude = m;
    // On the blend the left edge runs along u = 1 and the right edge along u = 0, with v equal to
    // the curve parameter.
    if (pt.nsurf > 0 && pt.uv)
        pt.uv[0] = par_pos(left ? 1.0 : 0.0, t);
    if (pt.nsurf > 1 && pt.uv)
        pt.uv[1] = par_pos(0.0, 1.0);
}

int_cur *spring_int_interp::make_int_cur() {
    surface const *S1 = surf_data[0].surf, *S2 = surf_data[1].surf;
    bs3_curve c = obj_bs(0);
    if (c == nullptr || S1 == nullptr || S2 == nullptr) {
        bs3_curve_delete(c);
        return nullptr;
    }
    // The definition takes copies: par_bs still hands the fitted curves out.
    bs2_curve p[2];
    for (int i = 0; i < 2; ++i) {
        p[i] = surf_data[i].bs();
        surf_data[i].set(bs2_curve_copy(p[i]));
    }
    // The side comes from the same test that true_point uses, so the flag agrees with the points
    // that were fitted.
    return new spring_int_cur(c, obj_fitol(0), *S1, *S2, p[0], p[1], left_edge() ? 1 : 0);
}
