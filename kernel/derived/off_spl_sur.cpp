#include "kernel/derived/off_spl_sur.h"

#include <string.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/intcur/relax.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/spline/bs3_surface_make_sur.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

restore_subtype_def offsur_def("offsur", restore_off_spl_sur);

bool tracing() { return surface_module_header.level >= 30 && debug_file_ptr != nullptr; }

void trace_pos(char const *before, position const &p) {
    obri_fprintf(debug_file_ptr, "%s", before);
    p.debug(debug_file_ptr);
}

void trace_vec(char const *before, vector const &v) {
    obri_fprintf(debug_file_ptr, "%s", before);
    v.debug(debug_file_ptr);
}

void trace_uv(char const *before, par_pos const &uv) {
    obri_fprintf(debug_file_ptr, "%s", before);
    uv.debug(debug_file_ptr);
}

struct surface_owner {
    bs3_surface s = nullptr;
    surface_owner() = default;
    surface_owner(surface_owner const &) = delete;
    surface_owner &operator=(surface_owner const &) = delete;
    ~surface_owner() { bs3_surface_delete(s); }
};

// The maker of parameter lines installed now, read without changing it.
spline_param_line_maker installed_line_maker() {
    spline_param_line_maker const m = set_spline_param_line_maker(nullptr);
    set_spline_param_line_maker(m);
    return m;
}

// Vectors in the progenitor's derivative levels 1..n + 1 and in the normal's levels 0..n.
int surface_slots(int n) { return (n + 2) * (n + 3) / 2 - 1; }
int normal_slots(int n) { return (n + 1) * (n + 2) / 2; }

}  // namespace

void off_spl_sur_anchor() {}

// ---- construction

off_spl_sur::off_spl_sur()
    : progenitor(nullptr), offset_distance(0.0), param_box(par_pos(0, 0)), reversed(0), reflected(0) {}

off_spl_sur::off_spl_sur(off_spl_sur const &other)
    : spl_sur(other), progenitor(nullptr), offset_distance(other.offset_distance), param_box(other.param_box),
      reversed(other.reversed), reflected(other.reflected) {
    progenitor = other.progenitor ? other.progenitor->copy_surf() : nullptr;
}

off_spl_sur::off_spl_sur(surface const &s, double distance, par_box const *box)
    : progenitor(nullptr), offset_distance(0.0), param_box(), reversed(0), reflected(0) {
    surface const *to_copy = &s;
    double d = distance;
    spline const *sp = dynamic_cast<spline const *>(&s);
    if (sp != nullptr) {
        off_spl_sur const *inner = dynamic_cast<off_spl_sur const *>(sp->get_spl_sur());
        if (inner != nullptr && strcmp(s.type_name(), "offsur-spline") == 0 && inner->progenitor != nullptr) {
            to_copy = inner->progenitor;
            d += inner->offset_distance;
            box = &inner->param_box;
        }
        reversed = sp->reversed();
    }
    std::unique_ptr<surface> copy(to_copy->copy_surf());
    offset_distance = d;
    param_box = box != nullptr && !is_null_ref(*box) ? *box : copy->param_range(NULL_REF);
    double fit = 0.0;
    set_sur(make_approx(*copy, reversed, d, param_box, fit));
    fitol_data = fit;
    progenitor = copy.release();
}

off_spl_sur::off_spl_sur(surface const &s, double distance, bs3_surface approx, double fit, par_box const *box)
    : progenitor(nullptr), offset_distance(0.0), param_box(), reversed(0), reflected(0) {
    surface const *to_copy = &s;
    double d = distance;
    spline const *sp = dynamic_cast<spline const *>(&s);
    if (sp != nullptr) {
        off_spl_sur const *inner = dynamic_cast<off_spl_sur const *>(sp->get_spl_sur());
        if (inner != nullptr && strcmp(s.type_name(), "offsur-spline") == 0 && inner->progenitor != nullptr) {
            to_copy = inner->progenitor;
            d += inner->offset_distance;
            box = &inner->param_box;
        }
        reversed = sp->reversed();
    }
    std::unique_ptr<surface> copy(to_copy->copy_surf());
    offset_distance = d;
    param_box = box != nullptr && !is_null_ref(*box) ? *box : copy->param_range(NULL_REF);
    set_sur(bs3_surface_copy(approx));
    fitol_data = fit;
    progenitor = copy.release();
}

off_spl_sur::~off_spl_sur() { delete progenitor; }

subtrans_object *off_spl_sur::copy() const { return new off_spl_sur(*this); }

bs3_surface off_spl_sur::make_approx(surface const &s, int reversed, double distance, par_box const &range,
                                     double &fit) {
    surface_owner made;
    bs3_surface approx = nullptr;
    spline const *sp = dynamic_cast<spline const *>(&s);
    if (sp != nullptr && sp->sur() != nullptr) {
        approx = sp->sur();
        fit = sp->fitol();
    } else {
        fit = resfit;
        box const region = s.bound(range, NULL_REF);
        made.s = bs3_surface_make_sur(s, region, resfit, fit, range);
        approx = made.s;
    }
    // The approximation runs with the progenitor's parameters, so its Su x Sv is the
    // progenitor's: the offset goes against it where the progenitor is left-handed (a reversed
    // spline, and equally a sphere or torus whose normals point against Su x Sv).
    (void)reversed;
    double const along = s.left_handed_uv() ? -distance : distance;
    bs3_surface const result = approx ? bs3_surface_offset(approx, along, resfit) : nullptr;
    fit += resfit;
    return result;
}

double off_spl_sur::signed_distance() const {
    return progenitor != nullptr && progenitor->left_handed_uv() ? -offset_distance : offset_distance;
}

// ---- identity, equality

int off_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}

int off_spl_sur::type() const { return id(); }
char const *off_spl_sur::type_name() const { return "offsur"; }

int off_spl_sur::operator==(subtype_object const &other) const {
    if (this == &other)
        return 1;
    if (strcmp(type_name(), other.type_name()) != 0)
        return 0;
    off_spl_sur const *o = dynamic_cast<off_spl_sur const *>(&other);
    if (o == nullptr)
        return 0;
    if ((progenitor == nullptr) != (o->progenitor == nullptr))
        return 0;
    if (progenitor != nullptr && *progenitor != *o->progenitor)
        return 0;
    return offset_distance == o->offset_distance && reflected == o->reflected;
}

// ---- persistence

void off_spl_sur::save_data() const {
    // Readers below 103 take the definition as an exact spline: give them the approximation.
    if (save_version_number < 103) {
        spl_sur::save_data();
        return;
    }
    write_newline(1);
    save_surface(progenitor);
    write_newline(1);
    write_real(offset_distance);
    write_newline(1);
    interval const u = param_box.u_range(), v = param_box.v_range();
    write_real(u.start_pt());
    write_real(u.end_pt());
    write_real(v.start_pt());
    write_real(v.end_pt());
    write_logical(reversed, 200, "forward", "reversed");
    if (save_version_number >= 202)
        write_logical(reflected, "forward", "reversed");
}

void off_spl_sur::restore_data() {
    delete progenitor;
    progenitor = nullptr;
    progenitor = restore_surface();
    if (progenitor == nullptr)
        sys_error(UNIMPLEMENTED_SURFACE);
    offset_distance = read_real();
    double const u0 = read_real(), u1 = read_real(), v0 = read_real(), v1 = read_real();
    param_box = par_box(interval(u0, u1), interval(v0, v1));
    reversed = read_logical("forward", "reversed") ? 1 : 0;
    reflected = restore_version_number >= 202 ? (read_logical("forward", "reversed") ? 1 : 0) : 0;
    double fit = 0.0;
    set_sur(make_approx(*progenitor, reversed, offset_distance, param_box, fit));
    fitol_data = fit;
}

subtype_object *restore_off_spl_sur() { return restore_subtype_kind([] { return new off_spl_sur; }); }

// ---- debug

void off_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "offset surface\n%s", lead);
    debug_data(lead, brief, fp);
}

void off_spl_sur::debug_data(char const *leader, int brief, FILE *fp) const {
    spl_sur::debug_data(leader, brief, fp);
    if (fp == nullptr)
        return;
    std::vector<char> const inner = spl_tabbed(leader);
    obri_fprintf(fp, "\n%soffset distance: %g", leader, offset_distance);
    obri_fprintf(fp, "\n%sreflected progenitor: %s", leader, reflected ? "TRUE" : "FALSE");
    obri_fprintf(fp, "\n%sparameter space box: ", leader);
    param_box.debug(inner.data(), fp);
    obri_fprintf(fp, "\n%sprogenitor surface: ", leader);
    if (progenitor == nullptr)
        obri_fprintf(fp, "NULL");
    else if (brief)
        obri_fprintf(fp, "%s", progenitor->type_name());
    else
        progenitor->debug(inner.data(), fp);
}

// ---- transforms, shifts, splits, joins

void off_spl_sur::operator*=(transf const &t) {
    if (t.scaling() != 0.0)
        offset_distance *= t.scaling();
    if (t.reflect()) {
        reflected = !reflected;
        reversed = !reversed;
    }
    if (progenitor != nullptr)
        *progenitor *= t;
    spl_sur::operator*=(t);
}

surf_normcone off_spl_sur::normal_cone(par_box const &range, int approx_ok) const {
    surf_normcone cone = spl_sur::normal_cone(is_null_ref(range) ? param_box : range, approx_ok);
    // The approximation's cone is of Su x Sv; the surface's normals are the progenitor's.
    if (left_handed_uv())
        cone.axis = -cone.axis;
    return cone;
}

void off_spl_sur::shift_u(double d) {
    param_box += par_vec(d, 0);
    spl_sur::shift_u(d);
}

void off_spl_sur::shift_v(double d) {
    param_box += par_vec(0, d);
    spl_sur::shift_v(d);
}

void off_spl_sur::append_u(spl_sur &other) {
    off_spl_sur const *o = dynamic_cast<off_spl_sur const *>(&other);
    par_box const theirs = o != nullptr ? o->param_box : param_box;
    spl_sur::append_u(other);
    param_box |= theirs;
}

void off_spl_sur::append_v(spl_sur &other) {
    off_spl_sur const *o = dynamic_cast<off_spl_sur const *>(&other);
    par_box const theirs = o != nullptr ? o->param_box : param_box;
    spl_sur::append_v(other);
    param_box |= theirs;
}

void off_spl_sur::split_u(double a, spl_sur *pieces[2]) { split_dir(1, a, pieces); }
void off_spl_sur::split_v(double a, spl_sur *pieces[2]) { split_dir(0, a, pieces); }

void off_spl_sur::split_dir(int in_u, double a, spl_sur *pieces[2]) {
    interval const ar = in_u ? bs3_surface_range_v(sur_data) : bs3_surface_range_u(sur_data);
    par_pos const at = in_u ? par_pos(a, ar.mid_pt()) : par_pos(ar.mid_pt(), a);
    position const P = eval_position(at);
    par_pos const inv = bs3_surface_invert(P, sur_data, at);
    double const s = in_u ? inv.u : inv.v;
    if (tracing()) {
        obri_fprintf(debug_file_ptr, in_u ? "off_spl_sur::split_u at %g" : "off_spl_sur::split_v at %g", a);
        trace_pos("\n\ttest point ", P);
        obri_fprintf(debug_file_ptr, "\n\tspline parameter %g\n", s);
    }
    int const per = in_u ? bs3_surface_periodic_u(sur_data) : bs3_surface_periodic_v(sur_data);
    std::unique_ptr<off_spl_sur> made(new off_spl_sur);
    made->progenitor = progenitor ? progenitor->copy_surf() : nullptr;
    made->offset_distance = offset_distance;
    made->reversed = reversed;
    made->reflected = reflected;
    int const ok = in_u ? split_spl_sur_u(s, made.get(), pieces) : split_spl_sur_v(s, made.get(), pieces);
    if (!ok)
        return;
    off_spl_sur *upper = made.release();
    interval const whole = in_u ? param_box.u_range() : param_box.v_range();
    interval const lo(whole.start_pt(), a), hi(a, whole.end_pt());
    interval const across = in_u ? param_box.v_range() : param_box.u_range();
    upper->param_box = in_u ? par_box(hi, across) : par_box(across, hi);
    param_box = in_u ? par_box(lo, across) : par_box(across, lo);
    for (int i = 0; i < 2; ++i) {
        off_spl_sur *p = dynamic_cast<off_spl_sur *>(pieces[i]);
        if (p == nullptr || p->sur_data == nullptr)
            continue;
        interval const &want = p == upper ? hi : lo;
        if (per) {
            if (in_u)
                bs3_surface_shift_u(a - s, p->sur_data);
            else
                bs3_surface_shift_v(a - s, p->sur_data);
        } else if (in_u) {
            bs3_surface_reparam_u(want.start_pt(), want.end_pt(), p->sur_data);
        } else {
            bs3_surface_reparam_v(want.start_pt(), want.end_pt(), p->sur_data);
        }
    }
}

// ---- evaluation

void off_spl_sur::eval(par_pos const &uv, position &P, vector *first, vector *second) const {
    surface_evaluator_poll();
    if (progenitor == nullptr)
        return;
    position S;
    vector l1[2], l2[3], l3[4];
    vector *levels[3] = {l1, l2, l3};
    progenitor->evaluate(uv, S, levels, 3, evaluate_surface_unknown);
    vector const &Su = l1[0], &Sv = l1[1];
    vector const &Suu = l2[0], &Suv = l2[1], &Svv = l2[2];
    vector const N = Su * Sv;
    double const L = N.len();
    if (L < resnor) {
        // The normal is undefined here (a pole): the approximation knows the limit.
        if (sur_data != nullptr) {
            position Q;
            bs3_surface_eval(uv, sur_data, Q, first, second);
            if (!is_null_ref(P))
                P = Q;
            return;
        }
        if (!is_null_ref(P))
            P = S;
        if (first != nullptr)
            first[0] = Su, first[1] = Sv;
        if (second != nullptr)
            second[0] = Suu, second[1] = Suv, second[2] = Svv;
        return;
    }
    double const d = signed_distance();
    double const l = 1.0 / L;
    if (!is_null_ref(P))
        P = S + N * (d * l);
    if (first == nullptr && second == nullptr)
        return;
    double const m = l * l * l;
    vector const Nu = Suu * Sv + Su * Suv, Nv = Suv * Sv + Su * Svv;
    double const a = N % Nu, b = N % Nv;
    vector F[2];
    F[0] = Su + d * (Nu * l - N * (a * m));
    F[1] = Sv + d * (Nv * l - N * (b * m));
    if (first != nullptr)
        first[0] = F[0], first[1] = F[1];
    if (second == nullptr)
        return;
    vector const &Suuu = l3[0], &Suuv = l3[1], &Suvv = l3[2], &Svvv = l3[3];
    double const q = m * l * l;
    vector const Nuu = Suuu * Sv + 2.0 * (Suu * Suv) + Su * Suuv;
    vector const Nuv = Suuv * Sv + Suu * Svv + Su * Suvv;
    vector const Nvv = Su * Svvv + 2.0 * (Suv * Svv) + Suvv * Sv;
    double const kuu = 3.0 * a * a * q - ((Nu % Nu) + (N % Nuu)) * m;
    double const kuv = 3.0 * a * b * q - ((Nu % Nv) + (N % Nuv)) * m;
    double const kvv = 3.0 * b * b * q - ((Nv % Nv) + (N % Nvv)) * m;
    second[0] = Suu + d * (N * kuu - Nu * (2.0 * a * m) + Nuu * l);
    second[1] = Suv + d * (N * kuv - Nv * (a * m) - Nu * (b * m) + Nuv * l);
    second[2] = Svv + d * (N * kvv - Nv * (2.0 * b * m) + Nvv * l);
}

int off_spl_sur::evaluate(par_pos const &uv, position &P, vector **derivs, int nd, evaluate_surface_quadrant q) const {
    surface_evaluator_poll();
    if (progenitor == nullptr)
        return -1;
    int const n = nd < 0 ? 0 : nd;
    int const fixed = 4;
    vector here_s[20], here_n[15];
    vector *here_levels[fixed + 1];
    std::vector<vector> more_s, more_n;
    std::vector<vector *> more_levels;
    vector *sd = here_s, *nrm = here_n;
    vector **levels = here_levels;
    if (n > fixed) {
        more_s.resize((size_t)surface_slots(n));
        more_n.resize((size_t)normal_slots(n));
        more_levels.resize((size_t)n + 1);
        sd = more_s.data();
        nrm = more_n.data();
        levels = more_levels.data();
    }
    for (int k = 0, at = 0; k <= n; at += k + 2, ++k)
        levels[k] = sd + at;
    position S;
    int const c = progenitor->evaluate(uv, S, levels, n + 1, q);
    int const e = c >= 1 ? evaluate_normal_derivs(levels, nrm, c - 1) : -1;
    if (e < 0) {
        // No normal at a pole: the approximation's position, and no derivative.
        if (!is_null_ref(P))
            P = sur_data != nullptr ? bs3_surface_position(uv, sur_data) : S;
        return -1;
    }
    double const d = signed_distance();
    if (!is_null_ref(P))
        P = S + d * nrm[0];
    if (derivs == nullptr)
        return e;
    for (int i = 1; i <= e; ++i) {
        vector *out = derivs[i - 1];
        if (out == nullptr)
            continue;
        int const base = i * (i + 1) / 2;
        for (int j = 0; j <= i; ++j)
            out[j] = levels[i - 1][j] + d * nrm[base + j];
    }
    return e;
}

int off_spl_sur::accurate_derivs(par_box const &) const {
    if (progenitor == nullptr)
        return 0;
    int n = progenitor->accurate_derivs(param_box) - 1;
    if (n > evaluate_normal_derivatives_max)
        n = evaluate_normal_derivatives_max;
    return n < 0 ? 0 : n;
}

// The progenitor turns its own handedness when reflected (a spline its sense, an analytic
// surface its reversal flag), so the reflected flag is not counted again.
int off_spl_sur::left_handed_uv() const { return progenitor != nullptr && progenitor->left_handed_uv() ? 1 : 0; }

unit_vector off_spl_sur::eval_normal(par_pos const &uv) const {
    vector first[2];
    eval(uv, NULL_REF, first, nullptr);
    unit_vector n = normalise(first[0] * first[1]);
    if (left_handed_uv())
        n = -n;
    if (tracing()) {
        trace_uv("off_spl_sur::eval_normal at ", uv);
        trace_vec("\n\tnormal  ", n);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return n;
}

unit_vector off_spl_sur::eval_outdir(par_pos const &uv) const {
    unit_vector const n = spl_sur::eval_outdir(uv);
    if (tracing()) {
        trace_uv("off_spl_sur::eval_outdir at ", uv);
        trace_vec("\n\toutdir  ", n);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return n;
}

void off_spl_sur::eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                                 double &cur2) const {
    vector first[2], second[3];
    eval(uv, NULL_REF, first, second);
    unit_vector u1, u2;
    double c1 = 0.0, c2 = 0.0;
    surf_deriv_to_curv(first, second, u1, c1, u2, c2);
    if (left_handed_uv()) {
        c1 = -c1;
        c2 = -c2;
        u2 = -u2;
    }
    if (tracing()) {
        trace_uv("off_spl_sur::eval_prin_curv at ", uv);
        trace_vec("\n\tu1  ", u1);
        obri_fprintf(debug_file_ptr, "    c1 %g  ", c1);
        trace_vec("\n\tu2  ", u2);
        obri_fprintf(debug_file_ptr, "    c2 %g  ", c2);
        obri_fprintf(debug_file_ptr, "\n");
    }
    if (!is_null_ref(dir1))
        dir1 = u1;
    if (!is_null_ref(cur1))
        cur1 = c1;
    if (!is_null_ref(dir2))
        dir2 = u2;
    if (!is_null_ref(cur2))
        cur2 = c2;
}

// ---- feet, parameters, tests

unit_vector off_spl_sur::point_normal(position const &P, par_pos const &guess) const {
    unit_vector const n = spl_sur::point_normal(P, guess);
    if (tracing()) {
        trace_pos("off_spl_sur::point_normal at ", P);
        trace_vec("\n\tnormal  ", n);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return n;
}

void off_spl_sur::point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                             par_pos const &guess, par_pos &param) const {
    position here;
    position &f = is_null_ref(foot) ? here : foot;
    spl_sur::point_perp(P, f, normal, curv, guess, param);
    if (tracing()) {
        trace_pos("off_spl_sur::point_perp at ", P);
        trace_pos("\n\tfoot ", f);
        if (!is_null_ref(normal))
            trace_vec("\n\tnormal  ", normal);
        obri_fprintf(debug_file_ptr, "\n");
    }
}

par_pos off_spl_sur::param(position const &P, par_pos const &guess) const {
    surface_evaluator_poll();
    par_pos uv;
    if (progenitor != nullptr)
        progenitor->point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, uv);
    return uv;
}

int off_spl_sur::test_point_tol(position const &P, double tol, par_pos const &guess, par_pos &uv_out) const {
    surface_evaluator_poll();
    double const t = tol < resabs ? resabs : tol;
    int result = 0;
    par_pos uv0;
    if (sur_data != nullptr && bs3_surface_testpt(P, 10.0 * fitol_data + t, sur_data, guess, uv0)) {
        position foot;
        par_pos uv;
        point_perp(P, foot, NULL_REF, NULL_REF, uv0, uv);
        if (!is_null_ref(uv_out))
            uv_out = uv;
        position Q;
        eval(uv, Q);
        result = same_point(P, Q, t) ? 1 : 0;
    }
    if (tracing()) {
        trace_pos("off_spl_sur::test_point_tol at ", P);
        obri_fprintf(debug_file_ptr, "    with tolerance %g  ", t);
        obri_fprintf(debug_file_ptr, "\n\treturns %s  \n", result ? "TRUE" : "FALSE");
    }
    return result;
}

curve *off_spl_sur::u_param_line(double v, spline const &owner) const {
    spline_param_line_maker const make = installed_line_maker();
    return make ? make(owner, 1, v, discontinuity_info()) : nullptr;
}

curve *off_spl_sur::v_param_line(double u, spline const &owner) const {
    spline_param_line_maker const make = installed_line_maker();
    return make ? make(owner, 0, u, discontinuity_info()) : nullptr;
}
