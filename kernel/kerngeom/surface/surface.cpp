/*
 * Supplies the defaults that concrete surfaces inherit and the services built on their virtual
 * functions. eval and evaluate are each written in terms of the other, so a concrete class must
 * override at least one or the calls recurse without end. Normals and curvatures at given
 * parameters are worked out from the derivatives that eval returns. The limit functions maintain
 * subset_range, which copying, debug output and saving carry along; the evaluators here do not
 * check parameters against it.
 */
#include "kernel/kerngeom/surface/surface.h"

#include <math.h>

#include <string>

#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"

module_debug surface_module_header("surface");

namespace {

// Stands for an omitted surface; never evaluated for real.
class null_ref_surface final : public surface {
public:
    // Copying an omitted surface yields no surface, not a second sentinel.
    surface *make_copy() const override { return nullptr; }
    surface &operator*=(transf const &) override { return *this; }
    surface &negate() override { return *this; }
    unit_vector point_normal(position const &, par_pos const &) const override { return null_unitvec; }
    void point_prin_curv(position const &, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                         par_pos const &) const override {
        // The outputs get neutral values, so a caller does not go on with unset directions or
        // curvatures.
        dir1 = null_unitvec;
        dir2 = null_unitvec;
        cur1 = 0.0;
        cur2 = 0.0;
    }
    void point_perp(position const &, position &, unit_vector &, surf_princurv &, par_pos const &,
                    par_pos &) const override {}
    void eval(par_pos const &, position &, vector *, vector *) const override {}
    int evaluate(par_pos const &, position &, vector **, int, evaluate_surface_quadrant) const override {
        return 0;
    }
    int test_point_tol(position const &, double, par_pos const &, par_pos &) const override { return 0; }
    // The number and the name below match what save_surface writes for a null pointer.
    int type() const override { return -1; }
    char const *type_name() const override { return "null_surface"; }
    void save() const override {}
    void debug(char const *, FILE *) const override {}
};

// The product of a curvature and a squared cosine, which is 0 when the cosine is: an infinite
// curvature is never multiplied by zero.
double across(double k, double c) {
    // Testing the square instead of c also catches a cosine so small that its square underflows to
    // zero, such as 1e-200.
    double c2 = c * c;
    return c2 == 0.0 ? 0.0 : k * c2;
}

}  // namespace

template <>
surface &null_ref_object<surface>() {
    static null_ref_surface sentinel;
    return sentinel;
}

surface::surface() : subset_range(unbounded_interval(), unbounded_interval()) {}
surface::surface(surface const &other) : subset_range(other.subset_range) {}
surface &surface::operator=(surface const &other) {
    subset_range = other.subset_range;
    return *this;
}
surface::~surface() {}

// False means only that equality is not established; even a surface compared with itself gives
// false unless a class overrides this.
bool surface::operator==(surface const &) const { return false; }
// A class must override this to count as defined.
int surface::undef() const { return 1; }

box surface::bound(box const &b, transf const &) const { return is_null_ref(b) ? box() : box(b); }
box surface::bound(par_box const &, transf const &) const { return box(); }

surf_normcone surface::normal_cone(par_box const &, int, transf const &) const {
    surface_evaluator_poll();
    return surf_normcone(x_axis, PI, surface_vardir_none, 0, 0);
}

int surface::parametric() const { return 0; }

unit_vector surface::point_outdir(position const &p, par_pos const &guess) const {
    surface_evaluator_poll();
    return point_normal(p, guess);
}

double surface::point_cross(position const &p, unit_vector const &dir, par_pos const &guess) const {
    surface_evaluator_poll();
    unit_vector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    point_prin_curv(p, d1, k1, d2, k2, guess);
    // dir is the normal of the section plane, so each curvature is weighted by the cosine to the
    // other direction: with dir along d2 the section follows d1 and the result is k1.
    double c2 = dir % d2;
    double c1 = dir % d1;
    // With k1 infinite, the section has a finite curvature only if it avoids d1, that is, if dir
    // is square to d2; then just the k2 term remains.
    if (k1 == HUGE_VAL)
        return fabs(c2) < resnor ? across(k2, c1) : HUGE_VAL;
    if (k2 == HUGE_VAL)
        return fabs(c1) < resnor ? across(k1, c2) : HUGE_VAL;
    return across(k1, c2) + across(k2, c1);
}

par_pos surface::param(position const &, par_pos const &guess) const {
    surface_evaluator_poll();
    // The default makes no search: it echoes the guess, or gives the origin of parameter space.
    return is_null_ref(guess) ? par_pos(0.0, 0.0) : guess;
}

par_vec surface::param_unitvec(unit_vector const &, par_pos const &) const {
    surface_evaluator_poll();
    return par_vec(0.0, 0.0);
}

void surface::eval(par_pos const &uv, position &pos, vector *first, vector *second) const {
    surface_evaluator_poll();
    vector *derivs[2] = {first, second};
    // Asking for second without first still gives order 2, with a null entry in derivs[0], so an
    // evaluate override has to cope with null entries.
    int nd = second ? 2 : first ? 1 : 0;
    evaluate(uv, pos, derivs, nd, evaluate_surface_unknown);
}

position surface::eval_position(par_pos const &uv) const {
    surface_evaluator_poll();
    position pos(0.0, 0.0, 0.0);
    eval(uv, pos, nullptr, nullptr);
    return pos;
}

unit_vector surface::eval_normal(par_pos const &uv) const {
    surface_evaluator_poll();
    vector first[2] = {null_vector, null_vector};
    eval(uv, NULL_REF, first, nullptr);
    unit_vector n = normalise(first[0] * first[1]);
    // S_u = (1, 0, 0) and S_v = (0, 1, 0) give (0, 0, 1), or (0, 0, -1) on a left-handed surface.
    return left_handed_uv() ? -n : n;
}

unit_vector surface::eval_outdir(par_pos const &uv) const {
    surface_evaluator_poll();
    return eval_normal(uv);
}

void surface::eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                             double &cur2) const {
    surface_evaluator_poll();
    vector first[2] = {null_vector, null_vector};
    vector second[3] = {null_vector, null_vector, null_vector};
    eval(uv, NULL_REF, first, second);
    surf_deriv_to_curv(first, second, dir1, cur1, dir2, cur2);
    // The derivatives describe the surface relative to S_u x S_v, which is opposite to the surface
    // normal here. Both curvatures change sign, 0.5 becoming -0.5, and turning dir2 together with
    // the normal preserves the handedness of the three directions.
    if (left_handed_uv()) {
        cur1 = -cur1;
        cur2 = -cur2;
        dir2 = -dir2;
    }
}

// No tests for infinite curvatures here: with floating-point traps on, an infinite curvature
// times a zero cosine raises, as it always has.
double surface::eval_cross(par_pos const &uv, unit_vector const &dir) const {
    surface_evaluator_poll();
    unit_vector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    eval_prin_curv(uv, d1, k1, d2, k2);
    double c2 = dir % d2;
    double c1 = dir % d1;
    return k1 * c2 * c2 + k2 * c1 * c1;
}

// Returns the highest order delivered, which can be less than asked: nd = 3 gives 2, and the
// arrays beyond derivs[1] are not touched. A null derivs is accepted, and the quadrant is ignored.
int surface::evaluate(par_pos const &uv, position &pos, vector **derivs, int nd, evaluate_surface_quadrant) const {
    surface_evaluator_poll();
    vector *first = (nd >= 1 && derivs) ? derivs[0] : nullptr;
    vector *second = (nd >= 2 && derivs) ? derivs[1] : nullptr;
    if (nd <= 0) {
        eval(uv, pos, nullptr, nullptr);
        return 0;
    }
    if (nd == 1) {
        eval(uv, pos, first, nullptr);
        return 1;
    }
    eval(uv, pos, first, second);
    return 2;
}

int surface::evaluate_iter(par_pos const &uv, surface_evaldata *, position &pos, vector **derivs, int nd,
                           evaluate_surface_quadrant q) const {
    // The iteration data is ignored, in keeping with make_evaldata, which creates none.
    return evaluate(uv, pos, derivs, nd, q);
}

surface_evaldata *surface::make_evaldata() const { return nullptr; }
// Matches the limit of evaluate above; a class that delivers higher orders should override both.
int surface::accurate_derivs(par_box const &) const { return 2; }

int surface::planar(position &root, unit_vector &normal) const {
    // Either output may be omitted; the others get neutral values along with the answer "not
    // planar".
    if (!is_null_ref(root))
        root = position(0.0, 0.0, 0.0);
    if (!is_null_ref(normal))
        normal = null_unitvec;
    return 0;
}

// Override this together with param_period_u: limit_u compares lengths with the period as soon as
// this is nonzero.
int surface::periodic_u() const { return 0; }
int surface::periodic_v() const { return 0; }
int surface::closed_u() const { return 0; }
int surface::closed_v() const { return 0; }
double surface::param_period_u() const { return 0.0; }
double surface::param_period_v() const { return 0.0; }
par_box surface::param_range(box const &) const { return par_box(); }
interval surface::param_range_u(box const &) const { return interval(); }
interval surface::param_range_v(box const &) const { return interval(); }
int surface::singular_u(double) const { return 0; }
int surface::singular_v(double) const { return 0; }
int surface::left_handed_uv() const { return 0; }
curve *surface::u_param_line(double) const { return nullptr; }
curve *surface::v_param_line(double) const { return nullptr; }

double const *surface::discontinuities_u(int &n, int) const {
    n = 0;
    return nullptr;
}
double const *surface::discontinuities_v(int &n, int) const {
    n = 0;
    return nullptr;
}
int surface::discontinuous_at_u(double) const { return 0; }
int surface::discontinuous_at_v(double) const { return 0; }

surf_princurv surface::point_prin_curv(position const &p, par_pos const &guess) const {
    surface_evaluator_poll();
    surf_princurv c(null_unitvec, 0.0, null_unitvec, 0.0);
    // Forwards to the virtual form with separate outputs, so overriding that one serves both.
    point_prin_curv(p, c.dir1, c.cur1, c.dir2, c.cur2, guess);
    return c;
}

surf_princurv surface::eval_prin_curv(par_pos const &uv) const {
    surface_evaluator_poll();
    surf_princurv c(null_unitvec, 0.0, null_unitvec, 0.0);
    eval_prin_curv(uv, c.dir1, c.cur1, c.dir2, c.cur2);
    return c;
}

par_dir surface::param_dir(unit_vector const &dir, par_pos const &uv) const {
    surface_evaluator_poll();
    return par_dir(param_unitvec(dir, uv));
}

// ---- subsets

void surface::limit(par_box const &r) {
    if (is_null_ref(r))
        return;
    limit_u(r.u_range());
    limit_v(r.v_range());
}

void surface::limit_u(interval const &i) {
    // An omitted or infinite interval leaves the present restriction as it is; only unlimit_u
    // removes it.
    if (is_null_ref(i) || i.infinite())
        return;
    // Intersecting with the present range means that repeated limits only narrow it. This must be
    // worked out before unlimit_u clears that range.
    interval w = subset_range.u_range() & i;
    // The queries below answer for the unrestricted surface.
    unlimit_u();
    interval range = unbounded_interval();
    if (periodic_u()) {
        // A periodic surface keeps the restriction only if it is finite and no longer than one
        // period, within resnor. With period 6, [0, 3] is kept, while [0, 7] leaves u
        // unrestricted.
        if (w.finite() && param_period_u() + resnor > w.length())
            range = w;
    } else {
        interval natural = param_range_u(NULL_REF);
        // An empty natural range is read as no limit, not as an empty surface. Otherwise the
        // restriction is cut to it: [0.5, 2] on a natural range of [0, 1] becomes [0.5, 1].
        if (natural.empty())
            natural = unbounded_interval();
        range = w & natural;
    }
    subset_range = par_box(range, subset_range.v_range());
}

void surface::limit_v(interval const &i) {
    if (is_null_ref(i) || i.infinite())
        return;
    // Same steps as in limit_u: the intersection first, then the queries on the unrestricted
    // surface.
    interval w = subset_range.v_range() & i;
    unlimit_v();
    interval range = unbounded_interval();
    if (periodic_v()) {
        if (w.finite() && param_period_v() + resnor > w.length())
            range = w;
    } else {
        interval natural = param_range_v(NULL_REF);
        if (natural.empty())
            natural = unbounded_interval();
        range = w & natural;
    }
    subset_range = par_box(subset_range.u_range(), range);
}

void surface::unlimit() { subset_range = par_box(unbounded_interval(), unbounded_interval()); }
void surface::unlimit_u() { subset_range = par_box(unbounded_interval(), subset_range.v_range()); }
void surface::unlimit_v() { subset_range = par_box(subset_range.u_range(), unbounded_interval()); }

surface *surface::subset(par_box const &r) const {
    // The restriction is applied to a copy that the caller owns, so this surface keeps its range.
    // A subset of a subset can only be narrower.
    surface *s = copy_surf();
    if (s)
        s->limit(r);
    return s;
}
surface *surface::subset_u(interval const &i) const {
    surface *s = copy_surf();
    if (s)
        s->limit_u(i);
    return s;
}
surface *surface::subset_v(interval const &i) const {
    surface *s = copy_surf();
    if (s)
        s->limit_v(i);
    return s;
}
surface *surface::unsubset() const {
    surface *s = copy_surf();
    if (s)
        s->unlimit();
    return s;
}
surface *surface::unsubset_u() const {
    surface *s = copy_surf();
    if (s)
        s->unlimit_u();
    return s;
}
surface *surface::unsubset_v() const {
    surface *s = copy_surf();
    if (s)
        s->unlimit_v();
    return s;
}

// ---- save and restore

void surface::debug_range(char const *lead, FILE *fp) const {
    obri_fprintf(fp, "\n%srange ", lead);
    // Six spaces, the width of the word range and its blank, indent the lines that follow.
    std::string const inner = std::string(lead) + "      ";
    subset_range.debug(inner.c_str(), fp);
}

void surface::save_data() const {
    // restore_data tests the same version number; the two must change together, or the reader
    // loses its place in the record.
    if (save_version_number >= 106) {
        write_interval(subset_range.u_range());
        write_interval(subset_range.v_range());
        return;
    }
    // Older files cannot carry a range: the restriction is dropped, with a word.
    if (subsetted())
        sys_warning(BOUNDED_SURFACE_WARN);
}

void surface::restore_data() {
    // For older records the range is left alone, which means unrestricted on a newly made surface.
    if (restore_version_number >= 106) {
        // Separate statements fix the order of reading; as two arguments of par_box the calls
        // could run in either order.
        interval u = read_interval();
        interval v = read_interval();
        subset_range = par_box(u, v);
    }
}

// Null passes through as null, which lets owners such as stripc copy an optional surface without a
// test.
surface *copy_surf(surface const *s) { return s ? s->make_copy() : nullptr; }

// A null pointer counts as undefined.
int undefined(surface const *s) { return s ? s->undef() : 1; }

void save_surface(surface const *s) {
    if (s) {
        s->save();
        return;
    }
    // A null pointer still writes a marker, so the reader finds an entry in the place of the
    // surface. The switch from number to name falls at the same version as in stripc::save.
    if (save_version_number >= 103)
        write_id("null_surface");
    else
        write_int(-1);
}
