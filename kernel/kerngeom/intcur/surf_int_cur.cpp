#include "kernel/kerngeom/intcur/surf_int_cur.h"

#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {
restore_subtype_def surf_int_cur_def("surfcur", restore_surf_int_cur);
surface const &no_surface() { return null_ref_object<surface>(); }
}  // namespace

surf_int_cur::surf_int_cur() {}

surf_int_cur::surf_int_cur(bs3_curve cur, double fitol, surface const &s, bs2_curve p, int first,
                           interval const &safe)
    : int_cur(cur, fitol, first ? s : no_surface(), first ? no_surface() : s,
              first ? p : nullptr, first ? nullptr : p, safe) {
    if (is_null_ref(safe))
        surf_int_cur::set_safe_range();
}

void surf_int_cur::set_safe_range() {
    safe_range = unbounded_interval();
    surface const *S = surf1_data ? surf1_data : surf2_data;
    bs2_curve pc = surf1_data ? pcur1_data : pcur2_data;
    if (cur_data == nullptr || S == nullptr || bs3_curve_periodic(cur_data))
        return;
    interval r = bs3_curve_range(cur_data);
    // An end where the normal vanishes moves inward by resabs along the curve.
    auto moved = [&](double t, double dir, double &to) {
        position A;
        vector D;
        bs3_curve_eval(t, cur_data, A, D);
        par_pos guess = pc ? bs2_curve_position(t, pc) : par_pos(0.0, 0.0);
        unit_vector n = pc ? S->point_normal(A, guess) : S->point_normal(A);
        if (!(vector(n).len() < resnor))
            return false;
        double L = D.len();
        to = L > 0.0 ? t + dir * resabs / L : t;
        return true;
    };
    double t0 = r.start_pt(), t1 = r.end_pt();
    bool lo = moved(r.start_pt(), 1.0, t0), hi = moved(r.end_pt(), -1.0, t1);
    if (lo && hi)
        safe_range = interval(t0, t1);
    else if (lo)
        safe_range = interval(finite_below_interval, t0, NULL_REF);
    else if (hi)
        safe_range = interval(finite_above_interval, NULL_REF, t1);
    if (intcur_module_header.level >= 35 && debug_file_ptr != nullptr) {
        obri_fprintf(debug_file_ptr, "surf_int_cur::set_safe_range ");
        safe_range.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
}

void surf_int_cur::restore_data() {
    int_cur::restore_data();
    if (restore_version_number < 107)
        set_safe_range();
}

int surf_int_cur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int surf_int_cur::type() const { return id(); }
char const *surf_int_cur::type_name() const { return "surfcur"; }
subtrans_object *surf_int_cur::copy() const { return new surf_int_cur(*this); }
void surf_int_cur::debug(char const *leader, int brief, FILE *fp) const { debug_data(leader, brief, fp); }

void surf_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    surf_int_cur *made = new surf_int_cur;
    if (!split_int_cur(t, pos, made, pieces))
        delete made;
}

int surf_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const {
    return evaluate_approximation(cur_data, t, P, derivs, nd, side);
}

subtype_object *restore_surf_int_cur() {
    surf_int_cur *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new surf_int_cur;
        made->restore_data();
    EXCEPTION_CATCH(false)
        delete made;
        made = nullptr;
    EXCEPTION_END
    return made;
}
