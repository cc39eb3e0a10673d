#include "kernel/kerngeom/intcur/int_int_cur.h"

#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/subtype/restore_subtype.h"

namespace {
restore_subtype_def int_int_cur_def("surfintcur", restore_int_int_cur);
}  // namespace

int_int_cur::int_int_cur() {}

int_int_cur::int_int_cur(bs3_curve cur, double fitol, surface const &s1, surface const &s2, bs2_curve p1,
                         bs2_curve p2, interval const &safe)
    : int_cur(cur, fitol, s1, s2, p1, p2, safe) {}

int int_int_cur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int int_int_cur::type() const { return id(); }
char const *int_int_cur::type_name() const { return "surfintcur"; }
subtrans_object *int_int_cur::copy() const { return new int_int_cur(*this); }
void int_int_cur::debug(char const *leader, int brief, FILE *fp) const { debug_data(leader, brief, fp); }

void int_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    int_int_cur *made = new int_int_cur;
    if (!split_int_cur(t, pos, made, pieces))
        delete made;
}

int int_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const {
    return evaluate_approximation(cur_data, t, P, derivs, nd, side);
}

subtype_object *restore_int_int_cur() {
    int_int_cur *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new int_int_cur;
        made->restore_data();
    EXCEPTION_CATCH(false)
        delete made;
        made = nullptr;
    EXCEPTION_END
    return made;
}
