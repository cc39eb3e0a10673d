/*
 * Evaluates a ruled surface from a draft direction and the sine and cosine of one angle, and
 * carries those three values through copying, comparison, output and transformation. The base
 * class does its part first in comparison, saving, restoring and transforming, then the values
 * kept here follow. Evaluation takes curve point, normal and their rates from the base class's
 * frame and adds the ruling.
 */
#include "kernel/kerngeom/splsur/shadow_tpr_spl_sur.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
// The string has to stay equal to the one type_name() returns.
restore_subtype_def shadowtapersur_def("shadowtapersur", restore_shadow_tpr_spl_sur);
}  // namespace

// Angle zero, so the cosine is a valid divisor even before copy_own_fields() or restore_data()
// fills the fields in.
shadow_tpr_spl_sur::shadow_tpr_spl_sur() : draft_data(), sine_data(0.0), cosine_data(1.0) {}

shadow_tpr_spl_sur::shadow_tpr_spl_sur(surface const *s, curve const *c, bs2_curve pc, unit_vector const &draft,
                                     double sine, double cosine, interval const &u_range, interval const &v_range,
                                     closed_forms closure)
    : taper_spl_sur(s, c, pc, u_range, v_range, closure), draft_data(draft), sine_data(sine), cosine_data(cosine) {
    // Called from this body, not the base constructor: by now draft and angle are set and virtual
    // calls reach this class's overrides.
    finish_construction(1);
}

shadow_tpr_spl_sur::~shadow_tpr_spl_sur() {}

taper_spl_sur *shadow_tpr_spl_sur::make_empty() const { return new shadow_tpr_spl_sur; }
void shadow_tpr_spl_sur::copy_own_fields(taper_spl_sur &to) const {
    // The cast is unchecked, so the target must be of this class, as make_empty() creates it.
    shadow_tpr_spl_sur &t = static_cast<shadow_tpr_spl_sur &>(to);
    t.draft_data = draft_data;
    t.sine_data = sine_data;
    t.cosine_data = cosine_data;
}

int shadow_tpr_spl_sur::id() {
    // Assigned once, on the first call, and kept for the rest of the run.
    static int const number = assign_subtype_number();
    return number;
}
int shadow_tpr_spl_sur::type() const { return id(); }
char const *shadow_tpr_spl_sur::type_name() const { return "shadowtapersur"; }
subtrans_object *shadow_tpr_spl_sur::copy() const { return new shadow_tpr_spl_sur(*this); }

int shadow_tpr_spl_sur::operator==(subtype_object const &other) const {
    if (!taper_spl_sur::operator==(other))
        return 0;
    shadow_tpr_spl_sur const *o = dynamic_cast<shadow_tpr_spl_sur const *>(&other);
    return o != nullptr && (draft_data * o->draft_data).len() <= resnor && same_angle(sine_data, cosine_data, o->sine_data, o->cosine_data);
}

void shadow_tpr_spl_sur::save_data() const {
    taper_spl_sur::save_data();
    if (save_version_number > 102) {
        write_vector(draft_data);
        write_angle(sine_data, cosine_data);
    }
}

void shadow_tpr_spl_sur::restore_data() {
    taper_spl_sur::restore_data();
    draft_data = read_unit_vector();
    read_angle(sine_data, cosine_data);
}

subtype_object *restore_shadow_tpr_spl_sur() {
    return restore_subtype_kind([] { return new shadow_tpr_spl_sur; },
                                [](shadow_tpr_spl_sur *made) { made->finish_construction(0); });
}

void shadow_tpr_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    // A null leader must not reach the %s below.
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "taper surface\n%s", lead);
    taper_spl_sur::debug_data(lead, brief, fp);
    obri_fprintf(fp, "\n%sdraft vector : ", lead);
    draft_data.debug(fp);
    debug_angle(lead, sine_data, cosine_data, fp);
}

void shadow_tpr_spl_sur::operator*=(transf const &t) {
    taper_spl_sur::operator*=(t);
    // Sine and cosine stay: rotation and uniform scaling keep angles.
    draft_data *= t;
}
void shadow_tpr_spl_sur::split_u(double t, spl_sur *pieces[2]) { split_taper_u(t, pieces); }
void shadow_tpr_spl_sur::split_v(double t, spl_sur *pieces[2]) { split_taper_v(t, pieces); }

// The cosine test is negated so that a NaN also returns 0.
int shadow_tpr_spl_sur::evaluate(par_pos const &uv, position &P, vector **derivs, int nd,
                                 evaluate_surface_quadrant q) const {
    // The ruling divides by the cosine: none without one.
    if (!(fabs(cosine_data) >= resnor))
        return 0;
    frame f;
    if (!make_frame(uv.u, nd, derivs != nullptr, q, f))
        return 0;
    double const v = uv.v, inv = 1.0 / cosine_data, tn = sine_data / cosine_data;
    // With sine 0.6 and cosine 0.8, R = 1.25 D - 0.75 N; where N % D is 0.6, R % N is 0 and R has
    // length 1.
    vector const R = inv * draft_data - tn * f.N;
    if (!is_null_ref(P))
        P = f.Q + v * R;
    if (f.with_derivs) {
        vector Nd[3];
        curve_normal_rates(f, Nd);
        vector D[3][4];
        // Row i holds order i + 1, the column counts v derivatives. Entries not set below stay
        // zero, since P is linear in v.
        for (auto &row : D)
            for (vector &x : row)
                x = null_vector;
        // The draft is constant, so just Q and N contribute u derivatives.
        D[0][0] = f.Qd[0] - (v * tn) * Nd[0];
        D[0][1] = R;
        D[1][0] = f.Qd[1] - (v * tn) * Nd[1];
        D[1][1] = -tn * Nd[0];
        D[2][0] = f.Qd[2] - (v * tn) * Nd[2];
        D[2][1] = -tn * Nd[1];
        write_derivs(derivs, f.nd, D);
    }
    // The count returned is capped at the accurate orders, even when more were written.
    int const acc = accurate_derivs();
    return f.nd < acc ? f.nd : acc;
}
