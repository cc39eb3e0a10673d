/*
 * Answers for a parameter-space curve by asking an owned intcurve, with side choosing between its
 * first and second surface. The parameter curve held there does not follow the intcurve's reversed
 * flag, so a reversed intcurve needs a correction: cur() hands out a reversed copy built on
 * demand, while eval() negates the parameter and leaves the copy alone. Because that copy mirrors
 * the intcurve, transforming, reparametrising or splitting drops it. Saving and restoring handle
 * the intcurve first and the side second, and must stay in step.
 */
#include "kernel/kerngeom/pcurve/imp_par_cur.h"

#include <string.h>

#include <memory>

#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "outside/nurbkit/bs2_curve.h"

namespace {
restore_subtype_def imppc_def("imppc", restore_imp_par_cur);
}  // namespace

imp_par_cur::imp_par_cur() : curve_data(nullptr), side(1), rev_copy(nullptr) {}

imp_par_cur::imp_par_cur(intcurve const &c, int s) : curve_data(new intcurve(c)), side(s), rev_copy(nullptr) {}

// The intcurve is copied deeply, and rev_copy starts null because two objects holding one copy
// would both delete it.
imp_par_cur::imp_par_cur(imp_par_cur const &o)
    : par_cur(), curve_data(o.curve_data ? new intcurve(*o.curve_data) : nullptr), side(o.side), rev_copy(nullptr) {}

imp_par_cur::~imp_par_cur() {
    delete curve_data;
    bs2_curve_delete(rev_copy);
}

void imp_par_cur::forget_copy() { bs2_curve_delete(rev_copy); }

int imp_par_cur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int imp_par_cur::type() const { return id(); }
char const *imp_par_cur::type_name() const { return "imppc"; }

int imp_par_cur::operator==(subtype_object const &other) const {
    if (strcmp(type_name(), other.type_name()) != 0)
        return 0;
    imp_par_cur const &o = static_cast<imp_par_cur const &>(other);
    // The null states must agree before the next test, which can then look at one pointer and
    // answer for both.
    if (side != o.side || (curve_data == nullptr) != (o.curve_data == nullptr))
        return 0;
    return curve_data == nullptr ||
           static_cast<curve const &>(*curve_data) == static_cast<curve const &>(*o.curve_data);
}

subtrans_object *imp_par_cur::copy() const { return new imp_par_cur(*this); }

void imp_par_cur::operator*=(transf const &t) {
    if (curve_data)
        *curve_data *= t;
    forget_copy();
}

bs2_curve imp_par_cur::cur() const {
    if (curve_data == nullptr)
        return nullptr;
    bs2_curve own = side ? curve_data->pcur1(0) : curve_data->pcur2(0);
    if (!curve_data->reversed())
        return own;
    // The copy is kept for later calls, so a pointer from cur() stays owned here and goes stale
    // once forget_copy() runs.
    if (rev_copy == nullptr && own != nullptr) {
        rev_copy = bs2_curve_copy(own);
        bs2_curve_reverse(rev_copy);
    }
    return rev_copy;
}

double imp_par_cur::fitol() const { return curve_data ? curve_data->fitol() : 0.0; }

surface *imp_par_cur::surf() const {
    if (curve_data == nullptr)
        return nullptr;
    return side ? curve_data->surf1(0) : curve_data->surf2(0);
}

void imp_par_cur::shift(double) {}
int imp_par_cur::append(par_cur &) { return 0; }

void imp_par_cur::reparam(double a, double b) {
    if (curve_data)
        curve_data->reparam(a, b);
    forget_copy();
}

void imp_par_cur::split(double t, par_pos const &, par_cur **const pieces) {
    pieces[0] = pieces[1] = nullptr;
    forget_copy();
    intcurve *before = static_cast<intcurve *>(curve_data->split(t));
    // An empty front part means that t cuts nothing off, so this object stays whole as the part
    // after. In the next case nothing is left after t, so this object takes the front part back
    // and becomes the part before.
    if (before->cur() == nullptr) {
        delete before;
        pieces[1] = this;
    } else if (curve_data->cur() == nullptr) {
        delete curve_data;
        curve_data = before;
        pieces[0] = this;
    } else {
        imp_par_cur *p = new imp_par_cur;
        p->curve_data = before;
        p->side = side;
        pieces[0] = p;
        pieces[1] = this;
    }
}

void imp_par_cur::eval(double t, par_pos &P, par_vec &D1, par_vec &D2) const {
    int rev = curve_data->reversed();
    bs2_curve own = side ? curve_data->pcur1(0) : curve_data->pcur2(0);
    bs2_curve_eval(rev ? -t : t, own, P, D1, D2);
    // With c(t) = own(-t), the first derivative is -own'(-t), but the second is own''(-t): two
    // sign changes cancel, so D2 stays as evaluated.
    if (rev && !is_null_ref(D1))
        D1 = -D1;
}

void imp_par_cur::save_data() const {
    curve_data->save_data();
    write_logical(side, 200, "surf2", "surf1");
}

void imp_par_cur::restore_data() {
    delete curve_data;
    // Cleared before reading, so that an error raised during the restore does not leave a deleted
    // pointer for the destructor.
    curve_data = nullptr;
    curve_data = static_cast<intcurve *>(restore_intcurve());
    side = read_logical("surf2", "surf1");
}

subtype_object *restore_imp_par_cur() { return restore_subtype_kind([] { return new imp_par_cur; }); }

void imp_par_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "implicit\n%s", leader ? leader : "");
    debug_data(leader, brief, fp);
}

void imp_par_cur::debug_data(char const *leader, int, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    size_t n = strlen(leader);
    std::unique_ptr<char[]> inner(new char[n + 2]);
    memcpy(inner.get(), leader, n);
    inner[n] = '\t';
    inner[n + 1] = 0;
    obri_fprintf(fp, "curve:\n%s", inner.get());
    if (curve_data)
        curve_data->debug(inner.get(), fp);
    else
        obri_fprintf(fp, "NULL");
    obri_fprintf(fp, "\n%susing surface %c", leader, side ? '1' : '2');
}
