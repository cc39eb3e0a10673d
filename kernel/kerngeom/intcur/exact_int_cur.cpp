#include "kernel/kerngeom/intcur/exact_int_cur.h"

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {
restore_subtype_def exactcur_def("exactcur", restore_exact_int_cur);
}  // namespace

int evaluate_approximation(bs3_curve c, double t, position &P, vector **derivs, int nd, evaluate_curve_side side) {
    vector d1(0.0, 0.0, 0.0), d2(0.0, 0.0, 0.0);
    vector *slots[2] = {&d1, &d2};
    int n = nd < 0 ? 0 : nd > 2 ? 2 : nd;
    position Q;
    int got = bs3_curve_evaluate(t, c, Q, slots, n, side == evaluate_curve_below ? -1 : side == evaluate_curve_above ? 1 : 0);
    if (got < n)
        n = got < 0 ? 0 : got;
    if (!is_null_ref(P))
        P = Q;
    for (int i = 0; i < n; ++i)
        if (derivs && derivs[i])
            *derivs[i] = *slots[i];
    return n;
}

exact_int_cur::exact_int_cur() {}

exact_int_cur::exact_int_cur(bs3_curve cur, surface const &s1, surface const &s2, bs2_curve p1, bs2_curve p2)
    : int_cur(cur, 0.0, s1, s2, p1, p2) {}

int exact_int_cur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int exact_int_cur::type() const { return id(); }
char const *exact_int_cur::type_name() const { return "exactcur"; }
subtrans_object *exact_int_cur::copy() const { return new exact_int_cur(*this); }
void exact_int_cur::debug(char const *leader, int brief, FILE *fp) const { debug_data(leader, brief, fp); }

void exact_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    exact_int_cur *made = new exact_int_cur;
    if (!split_int_cur(t, pos, made, pieces))
        delete made;
}

int exact_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const {
    return evaluate_approximation(cur_data, t, P, derivs, nd, side);
}

subtype_object *restore_exact_int_cur() {
    exact_int_cur *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new exact_int_cur;
        made->restore_data();
    EXCEPTION_CATCH(false)
        delete made;
        made = nullptr;
    EXCEPTION_END
    return made;
}
