/*
 * Registers the messages behind the error codes of this directory. A code is the row's position in
 * the table, so the rows must stay in the order of the numbers that the macros of intcur_errmod.h
 * pass to message_code().
 */
#include "kernel/kerngeom/intcur/intcur_errmod.h"

namespace {
// Rows count from zero: PARALLEL_SURF_DERIVS asks for code 11 and is the twelfth row. A row added
// anywhere but just before the closing null pair would shift the codes after it.
message_list const intcur_messages[] = {
    {"EXPLODING_STEP", "step size excessive when evaluating curve"},
    {"ITER_LIMIT_CUR", "exceeded iteration limit when evaluating curve"},
    {"OLD_FIT_CUR", "pre-R1.6 Obri unaware of fit curve: saved as exact spline"},
    {"OLD_OFFSET_CUR", "pre-R1.3 Obri unaware of offset intersection curve: saved as exact"},
    {"OLD_PAR_CUR", "pre-R1.3 Obri unaware of surface parameter curve: saved as surf_int_cur"},
    {"OLD_PAR2_CUR", "pre-R1.5 Obri cannot evaluate parameter curve on surface 2: surfaces swapped"},
    {"OLD_PROJ_CUR", "pre-R1.3 Obri unaware of projected curve: saved as surf_int_cur"},
    {"OLD_SURF_CUR", "pre-R1.3 Obri surface curve may have only one surface saved"},
    {"OLD_SURF2_CUR", "pre-R1.5 Obri cannot evaluate surface curve on surface 2: surfaces swapped"},
    {"UNIMPL_PCUR_CUR", "unimplemented member function of pcur_int_cur called"},
    {"TANGENT_EVAL", "unimplemented tangent track evaluation requested"},
    {"PARALLEL_SURF_DERIVS", "surface u and v directions are parallel"},
    {"EXTENSION_TOO_BIG", "cannot extend intcurve by more than current range"},
    {"NULL_EXTENSION", "attempt to extend null curve"},
    {"CLOSED_EXTENSION", "attempt to extend closed curve"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_intcur_errmod("kernel/kerngeom/intcur", intcur_messages);
