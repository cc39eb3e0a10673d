#include "kernel/kerngeom/intcur/surf_int_cur.h"

#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/subtype/restore_subtype.h"

namespace {
restore_subtype_def surf_int_cur_def("surfcur", restore_surf_int_cur);
surface const &no_surface() { return null_ref_object<surface>(); }
}  // namespace

surf_int_cur::surf_int_cur() {}

surf_int_cur::surf_int_cur(bs3_curve cur, double fitol, surface const &s, bs2_curve p, int first,
                           interval const &safe)
    : int_cur(cur, fitol, first ? s : no_surface(), first ? no_surface() : s,
              first ? p : nullptr, first ? nullptr : p, safe) {}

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
