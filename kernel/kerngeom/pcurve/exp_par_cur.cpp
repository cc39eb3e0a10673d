/*
 * Holds a curve in a surface's parameter plane as an explicit 2D spline, with a fit tolerance and
 * a private copy of the surface. The object owns both pointers and frees them in its destructor,
 * so the editing methods are mostly about passing spline ownership on without freeing it twice.
 * Split and append move splines between objects, translate rebuilds the spline, and save and
 * restore handle the same three items in the same order. The spline and the surface may each be
 * null.
 */
#include "kernel/kerngeom/pcurve/exp_par_cur.h"

#include <string.h>

#include <memory>

#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "outside/nurbkit/bs2_curve.h"

namespace {
restore_subtype_def exppc_def("exppc", restore_exp_par_cur);
}  // namespace

exp_par_cur::exp_par_cur() : cur_data(nullptr), fitol_data(0.0), surf_data(nullptr) {}

// Takes over the curve but copies the surface, so the caller keeps its own surface and must not
// free the curve.
exp_par_cur::exp_par_cur(bs2_curve c, double fitol, surface const &s)
    : cur_data(c), fitol_data(fitol), surf_data(is_null_ref(s) ? nullptr : s.make_copy()) {}

exp_par_cur::exp_par_cur(exp_par_cur const &o)
    : par_cur(), cur_data(bs2_curve_copy(o.cur_data)), fitol_data(o.fitol_data), surf_data(copy_surf(o.surf_data)) {}

exp_par_cur::~exp_par_cur() {
    bs2_curve_delete(cur_data);
    delete surf_data;
}

int exp_par_cur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int exp_par_cur::type() const { return id(); }
char const *exp_par_cur::type_name() const { return "exppc"; }

// Type names are compared before the cast, which would be invalid for another kind. Tolerances
// must match exactly and the splines are compared with tolerance 0.
int exp_par_cur::operator==(subtype_object const &other) const {
    if (strcmp(type_name(), other.type_name()) != 0)
        return 0;
    exp_par_cur const &o = static_cast<exp_par_cur const &>(other);
    if (fitol_data != o.fitol_data || !bs2_curve_same(cur_data, o.cur_data, 0.0))
        return 0;
    // Both surfaces must be present or both absent; this makes the dereference of the second one
    // below valid.
    if ((surf_data == nullptr) != (o.surf_data == nullptr))
        return 0;
    return surf_data == nullptr || !(*surf_data != *o.surf_data);
}

subtrans_object *exp_par_cur::copy() const { return new exp_par_cur(*this); }

// The tolerance is a length and scales with the geometry: 0.01 under a scaling of 2 becomes 0.02.
void exp_par_cur::operator*=(transf const &t) {
    bs2_curve_trans(cur_data, t);
    fitol_data *= t.scaling();
    if (surf_data)
        *surf_data *= t;
}

void exp_par_cur::set_surface(surface const &s) {
    // The copy is made before the old surface is deleted, so passing in the surface already held
    // here works.
    surface *n = is_null_ref(s) ? nullptr : s.make_copy();
    delete surf_data;
    surf_data = n;
}

void exp_par_cur::shift(double d) { bs2_curve_shift(d, cur_data); }
void exp_par_cur::reparam(double a, double b) { bs2_curve_reparam(a, b, cur_data); }

// Shifting the control points by d shifts the whole curve by d, with weights and knots unchanged:
// a control point (2, 3) moved by (1, 0) becomes (3, 3). A null curve or a zero shift returns
// early without a rebuild.
void exp_par_cur::translate(par_vec const &d) {
    if (cur_data == nullptr || (d.u == 0.0 && d.v == 0.0))
        return;
    int degree = 0, rational = 0, form = 0, n = 0, nk = 0;
    position *ctrl = nullptr;
    double *w = nullptr, *knots = nullptr;
    bs2_curve_to_array(cur_data, degree, rational, form, n, ctrl, w, nk, knots);
    for (int i = 0; i < n; ++i)
        ctrl[i] = position(ctrl[i].x() + d.u, ctrl[i].y() + d.v, 0.0);
    bs2_curve moved = bs2_curve_from_ctrlpts(degree, rational, form == 1, form == 2, n, ctrl, w, 0.0, nk, knots,
                                             bs2_curve_knottol());
    delete[] ctrl;
    delete[] w;
    delete[] knots;
    // If the rebuild fails the old curve is still in place, which is why it is deleted only after
    // this test.
    if (moved == nullptr)
        return;
    bs2_curve_delete(cur_data);
    cur_data = moved;
}

// This object is always reused as one of the pieces. If one side of the split is empty, it keeps
// the whole curve and the other entry stays null. Otherwise it keeps the part before t, and a new
// object takes the part after t, with the same tolerance and its own copy of the surface.
void exp_par_cur::split(double t, par_pos const &uv, par_cur **const pieces) {
    pieces[0] = pieces[1] = nullptr;
    bs2_curve after = cur_data;
    bs2_curve before = bs2_curve_split(after, t, uv);
    if (before == nullptr) {
        cur_data = after;
        pieces[1] = this;
    } else if (after == nullptr) {
        cur_data = before;
        pieces[0] = this;
    } else {
        cur_data = before;
        pieces[0] = this;
        pieces[1] = new exp_par_cur(after, fitol_data, surf_data ? *surf_data : null_ref_object<surface>());
    }
}

// Returns 1 when joined, 0 when refused. Appending an object to itself is refused because one
// spline would serve as both halves.
int exp_par_cur::append(par_cur &other) {
    if (&other == this || other.type() != id())
        return 0;
    exp_par_cur &o = static_cast<exp_par_cur &>(other);
    // The join refuses ends that do not meet and then frees neither curve.
    bs2_curve joined = bs2_curve_join(cur_data, o.cur_data);
    if (joined == nullptr)
        return 0;
    cur_data = joined;
    // The join has consumed the other spline, so the other object lets go of it; its destructor
    // would otherwise free it again.
    o.cur_data = nullptr;
    return 1;
}

void exp_par_cur::eval(double t, par_pos &P, par_vec &D1, par_vec &D2) const { bs2_curve_eval(t, cur_data, P, D1, D2); }

void exp_par_cur::save_data() const {
    bs2_curve_save(cur_data);
    write_real(fitol_data);
    write_newline(1);
    save_surface(surf_data);
    write_newline(1);
}

// Reads in the order save_data writes: curve, tolerance, surface. A change to one needs the same
// change in the other.
void exp_par_cur::restore_data() {
    bs2_curve_delete(cur_data);
    cur_data = bs2_curve_restore();
    fitol_data = read_real();
    delete surf_data;
    // Cleared before the read, so that if restore_surface raises, the destructor does not delete
    // the old surface a second time.
    surf_data = nullptr;
    surf_data = restore_surface();
}

subtype_object *restore_exp_par_cur() { return restore_subtype_kind([] { return new exp_par_cur; }); }

void exp_par_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "explicit\n%s", leader ? leader : "");
    debug_data(leader, brief, fp);
}

void exp_par_cur::debug_data(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    size_t n = strlen(leader);
    // Nested output is indented by the leader plus a tab; the two extra characters are the tab and
    // the terminator, so a leader of 3 characters needs 5.
    std::unique_ptr<char[]> inner(new char[n + 2]);
    memcpy(inner.get(), leader, n);
    inner[n] = '\t';
    inner[n + 1] = 0;
    bs2_curve_debug(cur_data, inner.get(), fp);
    obri_fprintf(fp, "\n%sfit tolerance ", leader);
    debug_real(fitol_data, fp);
    obri_fprintf(fp, "\n%ssurface:\n%s", leader, inner.get());
    if (surf_data == nullptr)
        obri_fprintf(fp, "NULL");
    else if (brief)
        obri_fprintf(fp, "%s", surf_data->type_name());
    else
        surf_data->debug(inner.get(), fp);
}
