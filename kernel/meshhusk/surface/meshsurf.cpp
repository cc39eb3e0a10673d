#include "kernel/meshhusk/surface/meshsurf.h"

#include <string.h>

#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/surface/msh_sur_errmod.h"

int meshsurf_fix_on_restore = 1;

namespace {
restore_su_def meshsurf_restore_def(30, "meshsurf", restore_meshsurf);
char type_name_buffer[30];
}  // namespace

meshsurf::meshsurf() : sur_(nullptr), reversed_(0) {}

meshsurf::meshsurf(msh_sur *s) : sur_(s), reversed_(0) { add_use(sur_); }

meshsurf::meshsurf(meshsurf const &other) : surface(other), sur_(other.sur_), reversed_(other.reversed_) { add_use(sur_); }

meshsurf &meshsurf::operator=(meshsurf const &other) {
    if (this != &other) {
        surface::operator=(other);
        msh_sur *old = sur_;
        sur_ = other.sur_;
        add_use(sur_);
        release_use(old);
        reversed_ = other.reversed_;
    }
    return *this;
}

meshsurf::~meshsurf() { release_use(sur_); }

void meshsurf::set_msh_sur(msh_sur *s) {
    add_use(s);
    release_use(sur_);
    sur_ = s;
}

void meshsurf::lose() {
    if (sur_ != nullptr)
        sur_->lose();
}

void meshsurf::make_single_ref() {
    if (sur_ == nullptr || sur_->use_count() <= 1)
        return;
    msh_sur *c = sur_->copy(NULL_REF);
    c->add_use();
    // Held while fixed: an error deletes the copy.
    struct holder {
        msh_sur *m;
        ~holder() { release_use(m); }
    } hold{c};
    c->fix_pointers(nullptr);
    c->add_use();
    release_use(sur_);
    sur_ = c;
}

void meshsurf::scan() {
    if (sur_ != nullptr)
        sur_->scan();
}

void meshsurf::fix_pointers(ENTITY **array) {
    if (sur_ != nullptr)
        sur_->fix_pointers(array);
}

void meshsurf::hard_transform(transf const &t) {
    if (sur_ != nullptr)
        *sur_ *= t;
}

surface *meshsurf::make_copy() const { return new meshsurf(*this); }

bool meshsurf::operator==(surface const &other) const {
    if (other.type() != 30)
        return false;
    meshsurf const &o = static_cast<meshsurf const &>(other);
    if (o.reversed_ != reversed_)
        return false;
    if (o.sur_ == sur_)
        return true;
    if (sur_ != nullptr && o.sur_ != nullptr)
        return *sur_ == *o.sur_;
    return false;
}

surface &meshsurf::operator*=(transf const &t) {
    if (!is_null_ref(t) && sur_ != nullptr) {
        make_single_ref();
        *sur_ *= t;
    }
    if (!is_null_ref(t) && t.reflect())
        reversed_ = !reversed_;
    return *this;
}

surface &meshsurf::negate() {
    reversed_ = !reversed_;
    return *this;
}

box meshsurf::bound(par_box const &r, transf const &t) const {
    if (sur_ == nullptr)
        return box();
    box b = sur_->bound(r);
    if (!is_null_ref(t))
        b *= t;
    return b;
}

box meshsurf::bound(box const &b, transf const &t) const {
    box whole = bound(null_ref_object<par_box>(), t);
    if (!is_null_ref(b))
        whole &= b;
    return whole;
}

surf_normcone meshsurf::normal_cone(par_box const &r, int approx_ok, transf const &t) const {
    surface_evaluator_poll();
    if (sur_ == nullptr)
        return surf_normcone(unit_vector(0, 0, 1), PI, surface_vardir_none, 1, 1);
    surf_normcone c = sur_->normal_cone(r, approx_ok);
    if (reversed_)
        c.axis = -c.axis;
    if (!is_null_ref(t))
        c.axis = c.axis * t;
    return c;
}

int meshsurf::parametric() const { return sur_ ? sur_->parametric() : 1; }

unit_vector meshsurf::point_normal(position const &p, par_pos const &guess) const {
    if (sur_ == nullptr)
        return unit_vector(0, 0, 0);
    unit_vector n = sur_->point_normal(p, guess);
    return reversed_ ? -n : n;
}

unit_vector meshsurf::point_outdir(position const &p, par_pos const &guess) const {
    surface_evaluator_poll();
    if (sur_ == nullptr)
        return unit_vector(0, 0, 0);
    unit_vector n = sur_->point_outdir(p, guess);
    return reversed_ ? -n : n;
}

void meshsurf::point_prin_curv(position const &p, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                               par_pos const &guess) const {
    surface_evaluator_poll();
    if (sur_ == nullptr)
        return;
    unit_vector d1, d2;
    double k1 = 0, k2 = 0;
    sur_->point_prin_curv(p, d1, k1, d2, k2, guess);
    if (reversed_) {
        k1 = -k1;
        k2 = -k2;
        d2 = -d2;
    }
    if (!is_null_ref(dir1))
        dir1 = d1;
    if (!is_null_ref(cur1))
        cur1 = k1;
    if (!is_null_ref(dir2))
        dir2 = d2;
    if (!is_null_ref(cur2))
        cur2 = k2;
}

double meshsurf::point_cross(position const &p, unit_vector const &dir, par_pos const &guess) const {
    surface_evaluator_poll();
    if (sur_ == nullptr)
        return 0;
    double const c = sur_->point_cross(p, dir, guess);
    return reversed_ ? -c : c;
}

void meshsurf::point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                          par_pos const &guess, par_pos &param) const {
    surface_evaluator_poll();
    if (sur_ == nullptr)
        return;
    sur_->point_perp(p, foot, normal, curv, guess, param, NULL_REF);
    if (reversed_)
        spl_turn_over(normal, curv);
}

par_pos meshsurf::param(position const &p, par_pos const &guess) const {
    surface_evaluator_poll();
    return sur_ ? sur_->param(p, guess) : par_pos(0, 0);
}

par_vec meshsurf::param_unitvec(unit_vector const &dir, par_pos const &uv) const {
    surface_evaluator_poll();
    return sur_ ? sur_->param_unitvec(dir, uv) : par_vec(0, 0);
}

void meshsurf::eval(par_pos const &uv, position &pos, vector *first, vector *second) const {
    surface_evaluator_poll();
    if (sur_ != nullptr)
        sur_->eval(uv, pos, first, second);
}

position meshsurf::eval_position(par_pos const &uv) const {
    surface_evaluator_poll();
    return sur_ ? sur_->eval_position(uv) : position(0, 0, 0);
}

unit_vector meshsurf::eval_normal(par_pos const &uv) const {
    surface_evaluator_poll();
    if (sur_ == nullptr)
        return unit_vector(0, 0, 0);
    unit_vector n = sur_->eval_normal(uv);
    return reversed_ ? -n : n;
}

unit_vector meshsurf::eval_outdir(par_pos const &uv) const {
    surface_evaluator_poll();
    if (sur_ == nullptr)
        return unit_vector(0, 0, 0);
    unit_vector n = sur_->eval_outdir(uv);
    return reversed_ ? -n : n;
}

void meshsurf::eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                              double &cur2) const {
    surface_evaluator_poll();
    if (sur_ == nullptr)
        return;
    unit_vector d1, d2;
    double k1 = 0, k2 = 0;
    sur_->eval_prin_curv(uv, d1, k1, d2, k2);
    if (reversed_) {
        k1 = -k1;
        k2 = -k2;
        d2 = -d2;
    }
    if (!is_null_ref(dir1))
        dir1 = d1;
    if (!is_null_ref(cur1))
        cur1 = k1;
    if (!is_null_ref(dir2))
        dir2 = d2;
    if (!is_null_ref(cur2))
        cur2 = k2;
}

double meshsurf::eval_cross(par_pos const &uv, unit_vector const &dir) const {
    surface_evaluator_poll();
    if (sur_ == nullptr)
        return 0;
    double const c = sur_->eval_cross(uv, dir);
    return reversed_ ? -c : c;
}

int meshsurf::evaluate(par_pos const &uv, position &pos, vector **derivs, int nd, evaluate_surface_quadrant q) const {
    surface_evaluator_poll();
    if (sur_ == nullptr)
        return 0;
    int const n = sur_->evaluate(uv, pos, derivs, nd, q);
    if (n < 0)
        return -n;
    if (n < nd)
        return finite_difference_derivatives(uv, pos, derivs, nd, n, 0.0001, 0.0001, q);
    return n;
}

int meshsurf::accurate_derivs(par_box const &r) const { return sur_ ? sur_->accurate_derivs(r) : 2; }
int meshsurf::periodic_u() const { return sur_ ? sur_->periodic_u() : 0; }
int meshsurf::periodic_v() const { return sur_ ? sur_->periodic_v() : 0; }
int meshsurf::closed_u() const { return sur_ ? sur_->closed_u() : 0; }
int meshsurf::closed_v() const { return sur_ ? sur_->closed_v() : 0; }
double meshsurf::param_period_u() const { return sur_ ? sur_->param_period_u() : 0; }
double meshsurf::param_period_v() const { return sur_ ? sur_->param_period_v() : 0; }
par_box meshsurf::param_range(box const &b) const { return sur_ ? sur_->param_range(b) : par_box(); }
interval meshsurf::param_range_u(box const &b) const { return sur_ ? sur_->param_range_u(b) : interval(); }
interval meshsurf::param_range_v(box const &b) const { return sur_ ? sur_->param_range_v(b) : interval(); }
int meshsurf::left_handed_uv() const { return sur_ ? (sur_->left_handed_uv() != reversed_) : 0; }
curve *meshsurf::u_param_line(double v) const { return sur_ ? sur_->u_param_line(v, *this) : nullptr; }
curve *meshsurf::v_param_line(double u) const { return sur_ ? sur_->v_param_line(u, *this) : nullptr; }

int meshsurf::test_point_tol(position const &p, double tol, par_pos const &guess, par_pos &param) const {
    surface_evaluator_poll();
    if (sur_ == nullptr)
        return 0;
    if (tol < resabs)
        tol = resabs;
    return sur_->test_point_tol(p, tol, guess, param);
}

char const *meshsurf::type_name() const {
    char const *mesh = sur_ ? sur_->type_name() : "";
    size_t const n = strlen(mesh);
    if (n + 8 + 2 >= sizeof type_name_buffer) {
        strncpy(type_name_buffer, mesh, sizeof type_name_buffer - 1);
        type_name_buffer[sizeof type_name_buffer - 1] = '\0';
    } else {
        strcpy(type_name_buffer, mesh);
        strcat(type_name_buffer, "-meshsurf");
    }
    return type_name_buffer;
}

void meshsurf::save() const { sys_error(CANT_WRITE_MESH); }

void meshsurf::save_data() const { sys_error(CANT_WRITE_MESH); }

void meshsurf::save(ENTITY_LIST &list) const {
    if (save_version_number < 200)
        sys_error(CANT_WRITE_MESH);
    write_id("meshsurf");
    save_data(list);
}

void meshsurf::save_data(ENTITY_LIST &list) const {
    write_logical(reversed_, 200, "forward", "reversed");
    if (sur_ == nullptr)
        sys_error(CANT_WRITE_MESH);
    sur_->save(list);
    surface::save_data();
}

void meshsurf::restore_data() {
    release_use(sur_);
    sur_ = nullptr;
    reversed_ = read_logical("forward", "reversed");
    msh_sur *m = msh_sur_restore();
    m->add_use();
    sur_ = m;
    if (meshsurf_fix_on_restore)
        sur_->fix_pointers(nullptr);
    surface::restore_data();
}

void meshsurf::set_neighborhood(neighborhood const &nb) {
    if (sur_ != nullptr)
        sur_->set_neighborhood(nb);
}

void meshsurf::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "meshsurf surface");
    if (reversed_)
        obri_fprintf(fp, " reversed from");
    if (sur_ != nullptr) {
        obri_fprintf(fp, ":\n%s", leader);
        sur_->debug(leader, 0, fp);
    } else {
        obri_fprintf(fp, " NULL");
    }
    debug_range(leader, fp);
}

surface *restore_meshsurf() { return restore_surface_kind<meshsurf>(); }
