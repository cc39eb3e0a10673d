#include "kernel/kerngeom/intcur/par_int_cur.h"

#include <math.h>

#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/intcur/composed_derivs.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_evaldata.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

restore_subtype_def par_int_cur_def("parcur", restore_par_int_cur);

surface const &no_surface() { return null_ref_object<surface>(); }
bool tracing(unsigned level) { return curve_module_header.level >= level && debug_file_ptr != nullptr; }
void trace_pos(char const *before, position const &p, char const *after) {
    obri_fprintf(debug_file_ptr, "%s", before);
    p.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", after);
}
void trace_vec(char const *before, vector const &v, char const *after) {
    obri_fprintf(debug_file_ptr, "%s", before);
    v.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", after);
}

// The parameter line of a spline surface, made by the spline's definition (u_dir 1: the u
// line). A definition without approximation has no line: the caller keeps a degenerate one.
curve *make_param_line(spline const &owner, int u_dir, double fixed, discontinuity_info const &disc) {
    if (owner.sur() == nullptr)
        return nullptr;
    par_int_cur *volatile def = nullptr;
    curve *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        def = new par_int_cur(owner, u_dir ? par_int_cur_u_dir : par_int_cur_v_dir, fixed, 1, disc);
        par_int_cur *d = def;
        def = nullptr;  // the curve holds it from here on
        made = new intcurve(d);
        // A line the approximation does not reach has no curve.
        if (static_cast<intcurve *>(made)->cur() == nullptr) {
            delete made;
            made = nullptr;
        }
    EXCEPTION_CATCH(true)
        // An interrupt pending at the end is raised too: nothing made may be left behind.
        if (error_no != 0 || obri_interrupted()) {
            delete def;
            def = nullptr;
            delete made;
            made = nullptr;
        }
    EXCEPTION_END
    return made;
}

struct maker_installer {
    maker_installer() { set_spline_param_line_maker(make_param_line); }
} const installer;

}  // namespace

// ---- the cache

par_int_cur_evaldata::par_int_cur_evaldata(surface const *s) : surf_data(s ? s->make_evaldata() : nullptr) {}

par_int_cur_evaldata::~par_int_cur_evaldata() { delete surf_data; }

// ---- the kind

par_int_cur::par_int_cur() : on_surf1_data(1) {}

par_int_cur::par_int_cur(spline const &owner, par_int_cur_dir dir, double fixed, int first,
                         discontinuity_info const &disc)
    : on_surf1_data(first ? 1 : 0) {
    bs3_surface bs = owner.sur();
    if (bs == nullptr)
        return;
    bs3_curve c = dir == par_int_cur_u_dir ? bs3_curve_u_param_line(bs, fixed) : bs3_curve_v_param_line(bs, fixed);
    bs2_curve p = dir == par_int_cur_u_dir ? bs2_curve_u_param_line(bs, fixed) : bs2_curve_v_param_line(bs, fixed);
    cur_data = c;
    fitol_data = owner.fitol();
    surface *copy = owner.copy_surf();
    if (first) {
        surf1_data = copy;
        pcur1_data = p;
    } else {
        surf2_data = copy;
        pcur2_data = p;
    }
    if (!is_null_ref(disc))
        disc_info = disc;
    if (cur_data != nullptr && bs3_curve_periodic(cur_data))
        disc_info.set_periodic(bs3_curve_period(cur_data));
}

par_int_cur::par_int_cur(bs3_curve cur, double fitol, surface const &s, bs2_curve p, int first,
                         discontinuity_info const &disc)
    : int_cur(cur, fitol, first ? s : no_surface(), first ? no_surface() : s, first ? p : nullptr,
              first ? nullptr : p, NULL_REF, disc),
      on_surf1_data(first ? 1 : 0) {}

par_int_cur::par_int_cur(bs3_curve cur, double fitol, surface const &s1, surface const &s2, bs2_curve p1,
                         bs2_curve p2, int on1, discontinuity_info const &disc)
    : int_cur(cur, fitol, s1, s2, p1, p2, NULL_REF, disc), on_surf1_data(on1 ? 1 : 0) {}

par_int_cur &par_int_cur::operator=(par_int_cur const &other) {
    int_cur::operator=(other);
    on_surf1_data = other.on_surf1_data;
    return *this;
}

int par_int_cur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int par_int_cur::type() const { return id(); }
char const *par_int_cur::type_name() const { return "parcur"; }
subtrans_object *par_int_cur::copy() const { return new par_int_cur(*this); }

int par_int_cur::operator==(subtype_object const &other) const {
    if (!int_cur::operator==(other))
        return 0;
    return static_cast<par_int_cur const &>(other).on_surf1_data == on_surf1_data;
}

void par_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *l = leader ? leader : "";
    obri_fprintf(fp, "parameter-space curve\n%s", l);
    debug_data(leader, brief, fp);
    obri_fprintf(fp, "\n%sprojecting to surface %c", l, on_surf1_data ? '1' : '2');
}

void par_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    par_int_cur *made = new par_int_cur;
    made->on_surf1_data = on_surf1_data;
    if (!split_int_cur(t, pos, made, pieces))
        delete made;
}

double par_int_cur::param(position const &P, parameter const &guess) const {
    curve_evaluator_poll();
    parameter t(0.0);
    int_cur::point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, t);
    return t;
}

curve_evaldata *par_int_cur::make_evaldata() const { return new par_int_cur_evaldata(on_surface()); }

int par_int_cur::accurate_derivs(interval const &) const {
    if (fitol_data == 0.0)
        return bs3_curve_accurate_derivs(cur_data);
    surface const *S = on_surface();
    int a = S ? S->accurate_derivs() : 0;
    return a > 4 ? 4 : a < 0 ? 0 : a;
}

void par_int_cur::eval(double t, position &pos, vector &D1, vector &D2, int approx_ok) const {
    curve_evaluator_poll();
    surface const *S = on_surface();
    bs2_curve pc = on_pcurve();
    if (fitol_data == 0.0 || approx_ok || S == nullptr || pc == nullptr) {
        bs3_curve_eval(t, cur_data, pos, D1, D2);
        return;
    }
    bool want1 = !is_null_ref(D1), want2 = !is_null_ref(D2);
    par_pos uv;
    par_vec d1(0.0, 0.0), d2(0.0, 0.0);
    if (want2)
        bs2_curve_eval(t, pc, uv, d1, d2);
    else if (want1)
        bs2_curve_eval(t, pc, uv, d1);
    else
        bs2_curve_eval(t, pc, uv);
    position P;
    vector s1[2], s2[3];
    S->eval(uv, P, want1 || want2 ? s1 : nullptr, want2 ? s2 : nullptr);
    if (!is_null_ref(pos))
        pos = P;
    if (want1)
        D1 = d1.u * s1[0] + d1.v * s1[1];
    if (want2)
        D2 = d2.u * s1[0] + d2.v * s1[1] + (d1.u * d1.u) * s2[0] + (2.0 * d1.u * d1.v) * s2[1] +
             (d1.v * d1.v) * s2[2];
}

evaluate_surface_quadrant par_int_cur_quadrant(double du, double dv, evaluate_curve_side side) {
    if (side == evaluate_curve_unknown)
        return evaluate_surface_unknown;
    if (side == evaluate_curve_above) {
        if (du > 0.0)
            return dv >= 0.0 ? evaluate_surface_above_above : evaluate_surface_above_below;
        return dv >= 0.0 ? evaluate_surface_below_above : evaluate_surface_below_below;
    }
    if (du > 0.0)
        return dv >= 0.0 ? evaluate_surface_below_below : evaluate_surface_below_above;
    return dv >= 0.0 ? evaluate_surface_above_below : evaluate_surface_above_above;
}

int par_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const {
    return evaluate_iter(t, nullptr, P, derivs, nd, side);
}

int par_int_cur::evaluate_iter(double t, curve_evaldata *given, position &pos, vector **derivs, int nd,
                               evaluate_curve_side side) const {
    curve_evaluator_poll();
    bool tr = tracing(30);
    if (tr) {
        obri_fprintf(debug_file_ptr, "\n\t\t\tpar_int_cur:evaluate() at param ");
        debug_real(t, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "  nd = %d\n", nd);
        obri_fprintf(debug_file_ptr, "\t\t\tfitol = ");
        debug_real(fitol_data, debug_file_ptr);
        debug_newline(debug_file_ptr);
    }
    if (nd < 0)
        nd = 0;
    int sign = side == evaluate_curve_above ? 1 : side == evaluate_curve_below ? -1 : 0;
    surface const *S = on_surface();
    bs2_curve pc = on_pcurve();
    if (fitol_data == 0.0 || S == nullptr || pc == nullptr) {
        if (tr)
            obri_fprintf(debug_file_ptr, "\t\t\texact curve, used bs3\n");
        return bs3_curve_evaluate(t, cur_data, pos, derivs, nd, sign);
    }
    int n = nd < 4 ? nd : 4;
    par_int_cur_evaldata *cache = dynamic_cast<par_int_cur_evaldata *>(given);
    surface_evaldata *sdata = cache ? cache->surf_data : nullptr;
    if (given)
        given->residue = 0.0;
    position P;
    if (n == 0) {
        par_pos uv = bs2_curve_position(t, pc);
        S->evaluate_iter(uv, sdata, P, nullptr, 0, evaluate_surface_unknown);
        if (!is_null_ref(pos))
            pos = P;
        if (tr)
            trace_pos("pos  (", P, ")\n");
        return 0;
    }
    par_pos uv;
    par_vec w[4];
    par_vec *wslots[4] = {&w[0], &w[1], &w[2], &w[3]};
    for (par_vec &x : w)
        x = par_vec(0.0, 0.0);
    bs2_curve_evaluate(t, pc, uv, wslots, n, sign);
    evaluate_surface_quadrant q = par_int_cur_quadrant(w[0].u, w[0].v, side);
    vector s1[2], s2[3], s3[4], s4[5];
    vector *lv[4] = {s1, s2, s3, s4};
    int k = S->evaluate_iter(uv, sdata, P, lv, n, q);
    if (!is_null_ref(pos))
        pos = P;
    if (tr)
        trace_pos("par_intcur pos  (", P, ")\n");
    vector const *SL[4] = {s1, s2, s3, s4};
    double du[5] = {0, 0, 0, 0, 0}, dv[5] = {0, 0, 0, 0, 0};
    for (int j = 1; j <= n; ++j) {
        du[j] = w[j - 1].u;
        dv[j] = w[j - 1].v;
    }
    static char const *const names[4] = {"C'(t)  (", "C''(t)  (", "C'''(t)  (", "C''''(t)  ("};
    int reached = 0;
    for (int ord = 1; ord <= n; ++ord) {
        if (ord > 1 && k < ord)
            break;
        vector D = composed_derivative(SL, du, dv, ord);
        if (derivs && derivs[ord - 1])
            *derivs[ord - 1] = D;
        if (tr)
            trace_vec(names[ord - 1], D, ")\n");
        reached = ord;
    }
    return reached;
}

void par_int_cur::save_data() const {
    int v = save_version_number;
    if (v >= 105) {
        int_cur::save_data();
        write_logical(on_surf1_data, 200, "surf2", "surf1");
        return;
    }
    surface const *first = surf1_data, *second = surf2_data;
    bs2_curve p1 = pcur1_data, p2 = pcur2_data;
    if (v >= 103) {
        if (on_surf1_data) {
            int_cur::save_data();
            return;
        }
        // Readers of that age evaluate on the first surface only.
        sys_warning(OLD_PAR2_CUR);
        first = surf2_data;
        second = surf1_data;
        p1 = pcur2_data;
        p2 = pcur1_data;
    } else {
        sys_warning(OLD_PAR_CUR);
        // Only the pair the curve is the image of, in its own slot.
        if (on_surf1_data) {
            second = nullptr;
            p2 = nullptr;
        } else {
            first = nullptr;
            p1 = nullptr;
        }
    }
    bs3_curve_save(cur_data);
    write_real(fitol_data);
    write_newline(1);
    save_surface(first);
    write_newline(1);
    save_surface(second);
    write_newline(1);
    bs2_curve_save(p1);
    write_newline(1);
    bs2_curve_save(p2);
    write_newline(1);
}

void par_int_cur::restore_data() {
    int_cur::restore_data();
    on_surf1_data = restore_version_number < 105 ? 1 : read_logical("surf2", "surf1") ? 1 : 0;
}

subtype_object *restore_par_int_cur() {
    par_int_cur *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new par_int_cur;
        made->restore_data();
        // A record without its approximation has nothing to evaluate.
        if (made->cur_data == nullptr) {
            delete made;
            made = nullptr;
        }
    EXCEPTION_CATCH(false)
        delete made;
        made = nullptr;
    EXCEPTION_END
    return made;
}
