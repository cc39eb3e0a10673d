#pragma once
// meshsurf: the surface kind (type 30, saved as "meshsurf") whose shape is a mesh. It holds a
// use of a shared msh_sur and a reversed flag, and answers every query by asking the mesh,
// negating normals and curvatures when reversed. A transform makes the mesh private first.
//
// A mesh surface is saved only with an entity list (inside the record of the entity holding it,
// or through save(list)); the plain save() refuses with CANT_WRITE_MESH.

#include "kernel/kerngeom/surface/surface.h"
#include "kernel/meshhusk/entity/neighborhood.h"
#include "kernel/meshhusk/surface/msh_sur.h"

class meshsurf : public surface {
    msh_sur *sur_;  // one use held
    int reversed_;

public:
    meshsurf();
    // Takes a use of the mesh (null allowed).
    explicit meshsurf(msh_sur *s);
    meshsurf(meshsurf const &other);
    meshsurf &operator=(meshsurf const &other);
    ~meshsurf() override;

    int reversed() const { return reversed_; }
    msh_sur *get_msh_sur() const { return sur_; }
    // Holds s (one use) in place of the mesh, keeping the reversal and subset range.
    void set_msh_sur(msh_sur *s);
    // Loses the mesh's nodes and elements (once).
    void lose();
    // Replaces a shared mesh by a private copy.
    void make_single_ref();
    void scan();
    void fix_pointers(ENTITY **array);
    // Moves the mesh in place, shared or not.
    void hard_transform(transf const &t);

    surface *make_copy() const override;
    bool operator==(surface const &other) const override;
    surface &operator*=(transf const &t) override;
    surface &negate() override;
    int undef() const override { return sur_ == nullptr; }
    box bound(box const &b, transf const &t = NULL_REF) const override;
    box bound(par_box const &r, transf const &t = NULL_REF) const override;
    surf_normcone normal_cone(par_box const &r, int approx_ok = 0, transf const &t = NULL_REF) const override;
    int parametric() const override;
    unit_vector point_normal(position const &p, par_pos const &guess = NULL_REF) const override;
    unit_vector point_outdir(position const &p, par_pos const &guess = NULL_REF) const override;
    void point_prin_curv(position const &p, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                         par_pos const &guess = NULL_REF) const override;
    double point_cross(position const &p, unit_vector const &dir, par_pos const &guess = NULL_REF) const override;
    void point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    using surface::point_perp;
    par_pos param(position const &p, par_pos const &guess = NULL_REF) const override;
    par_vec param_unitvec(unit_vector const &dir, par_pos const &uv) const override;
    void eval(par_pos const &uv, position &pos, vector *first = nullptr, vector *second = nullptr) const override;
    position eval_position(par_pos const &uv) const override;
    unit_vector eval_normal(par_pos const &uv) const override;
    unit_vector eval_outdir(par_pos const &uv) const override;
    void eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                        double &cur2) const override;
    using surface::eval_prin_curv;
    double eval_cross(par_pos const &uv, unit_vector const &dir) const override;
    int evaluate(par_pos const &uv, position &pos, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    int accurate_derivs(par_box const &r = NULL_REF) const override;
    int periodic_u() const override;
    int periodic_v() const override;
    int closed_u() const override;
    int closed_v() const override;
    double param_period_u() const override;
    double param_period_v() const override;
    par_box param_range(box const &b = NULL_REF) const override;
    interval param_range_u(box const &b = NULL_REF) const override;
    interval param_range_v(box const &b = NULL_REF) const override;
    int singular_u(double) const override { return 0; }
    int singular_v(double) const override { return 0; }
    int left_handed_uv() const override;
    curve *u_param_line(double v) const override;
    curve *v_param_line(double u) const override;
    int test_point_tol(position const &p, double tol, par_pos const &guess = NULL_REF,
                       par_pos &param = NULL_REF) const override;
    int type() const override { return 30; }
    // In one static buffer, valid until the next call.
    char const *type_name() const override;
    // CANT_WRITE_MESH: a mesh surface needs an entity list.
    void save() const override;
    void debug(char const *leader, FILE *fp = debug_file_ptr) const override;

    void set_neighborhood(neighborhood const &nb);
    // CANT_WRITE_MESH below save version 200.
    void save(ENTITY_LIST &list) const;
    void save_data(ENTITY_LIST &list) const;
    // CANT_WRITE_MESH, as save().
    void save_data() const;
    void restore_data();
};

// The registered reader of type 30.
surface *restore_meshsurf();
// While set (the default), a restored mesh surface fixes its mesh at once; the reader of an
// entity that holds one clears it and fixes the mesh with its own array.
extern int meshsurf_fix_on_restore;
