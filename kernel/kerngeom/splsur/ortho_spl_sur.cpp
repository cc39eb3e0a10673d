/*
 * Evaluates a taper whose rulings follow the surface normal, forwards or reversed by the sense
 * flag. The base class builds the frame, splits, and stores the shared data; this code adds the
 * flag wherever a taper is copied, compared, saved or printed, and turns the frame into points and
 * derivatives in evaluate.
 */
#include "kernel/kerngeom/splsur/ortho_spl_sur.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"

namespace {
restore_subtype_def orthosur_def("orthosur", restore_ortho_spl_sur);
}  // namespace

ortho_spl_sur::ortho_spl_sur() : sense_data(1) {}

ortho_spl_sur::ortho_spl_sur(surface const *s, curve const *c, bs2_curve pc, interval const &u_range,
                             interval const &v_range, closed_forms closure, int sense)
    : taper_spl_sur(s, c, pc, u_range, v_range, closure), sense_data(sense) {
    // Called in this body and not from the base constructor, because sense_data is set by now and
    // virtual calls reach this class's overrides.
    finish_construction(1);
}

ortho_spl_sur::~ortho_spl_sur() {}

taper_spl_sur *ortho_spl_sur::make_empty() const { return new ortho_spl_sur; }
void ortho_spl_sur::copy_own_fields(taper_spl_sur &to) const { static_cast<ortho_spl_sur &>(to).sense_data = sense_data; }

int ortho_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int ortho_spl_sur::type() const { return id(); }
char const *ortho_spl_sur::type_name() const { return "orthosur"; }
subtrans_object *ortho_spl_sur::copy() const { return new ortho_spl_sur(*this); }

int ortho_spl_sur::operator==(subtype_object const &other) const {
    if (!taper_spl_sur::operator==(other))
        return 0;
    ortho_spl_sur const *o = dynamic_cast<ortho_spl_sur const *>(&other);
    // Compared as truth values, so flags 1 and 2 count as equal.
    return o != nullptr && (sense_data != 0) == (o->sense_data != 0);
}

void ortho_spl_sur::save_data() const {
    taper_spl_sur::save_data();
    if (save_version_number > 102)
        write_logical(sense_data, "F", "T");
}

void ortho_spl_sur::restore_data() {
    taper_spl_sur::restore_data();
    sense_data = read_logical("F", "T");
}

subtype_object *restore_ortho_spl_sur() {
    // The fields must be read before construction can be finished, hence the separate second step.
    return restore_subtype_kind([] { return new ortho_spl_sur; },
                                [](ortho_spl_sur *made) { made->finish_construction(0); });
}

void ortho_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "orthogonal taper surface\n%s", lead);
    debug_data(lead, brief, fp);
    obri_fprintf(fp, "\n%ssense : %d", lead, sense_data != 0 ? 1 : 0);
}

void ortho_spl_sur::operator*=(transf const &t) { taper_spl_sur::operator*=(t); }
void ortho_spl_sur::split_u(double t, spl_sur *pieces[2]) { split_taper_u(t, pieces); }
void ortho_spl_sur::split_v(double t, spl_sur *pieces[2]) { split_taper_v(t, pieces); }

int ortho_spl_sur::evaluate(par_pos const &uv, position &P, vector **derivs, int nd,
                            evaluate_surface_quadrant q) const {
    frame f;
    if (!make_frame(uv.u, nd, derivs != nullptr, q, f))
        return 0;
    // A set sense gives s = −1: at v = 2 the point is Q − 2N.
    double const s = sense_data ? -1.0 : 1.0, v = uv.v;
    if (!is_null_ref(P))
        P = f.Q + (s * v) * f.N;
    if (f.with_derivs) {
        vector Nv[3];
        param_normal_rates(f, 1, Nv);
        double const b = f.b[0], b1 = f.b[1], b2 = f.b[2];
        // The point is linear in v, so entries with two or more v derivatives stay at the zero
        // they are given here.
        vector D[3][4];
        for (auto &row : D)
            for (vector &x : row)
                x = null_vector;
        D[0][0] = f.Qd[0] + (s * v * b) * Nv[0];
        D[0][1] = s * f.N;
        D[1][0] = f.Qd[1] + (s * v) * (b1 * Nv[0] + (b * b) * Nv[1]);
        D[1][1] = (s * b) * Nv[0];
        // The chain rule for a third derivative, with its factors 1, 3 and 1; D[2][1] is the
        // second-order form without v, since one derivative went into the ruling.
        D[2][0] = f.Qd[2] + (s * v) * (b2 * Nv[0] + (3.0 * b * b1) * Nv[1] + (b * b * b) * Nv[2]);
        D[2][1] = s * (b1 * Nv[0] + (b * b) * Nv[1]);
        write_derivs(derivs, f.nd, D);
    }
    // The frame may deliver more orders than the curve and surface support accurately, so the
    // smaller number is reported.
    int const acc = accurate_derivs();
    return f.nd < acc ? f.nd : acc;
}
