#pragma once
// TRI3_ELEM: the flat triangle of a triangle-mesh surface, on three surface nodes with a
// neighbour across each side (side k joins node k and node k + 1; null on the boundary).
//
// Element parameters (s, t) of a point are its weights on node 2 and on node 0 (node 1 has
// 1 - s - t); element directions (a, b) are coefficients on N0 - N1 and N2 - N1. The element
// converts them to and from the mesh parameters (u, v) of its nodes.

#include "kernel/kernutil/option/option.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"

// "compcurv": the composite curve entity traces under it.
extern module_debug compcurv_module_header;
// "remesh" (default on).
extern option_header remesh_option;

ENTITY_DECLARATIONS(TRI3_ELEM, 3)

class TRI3_ELEM : public ELEM2D {
    NODE *node_[3];
    ELEM2D *neighbor_[3];

    ENTITY_FUNCTIONS(TRI3_ELEM)

    position corner(int i) const;
    par_pos corner_uv(int i) const;
    vector flat_normal() const;

protected:
    ~TRI3_ELEM() override;
    // Readers and copies: no roll-back recording.
    void private_set_node(int i, NODE *n) override;
    void private_set_element(int i, ELEM2D *e) override;

public:
    // Slots unset: a reader or a copy fills them.
    TRI3_ELEM();
    TRI3_ELEM(NODE *n0, NODE *n1, NODE *n2, ELEM2D *e0 = nullptr, ELEM2D *e1 = nullptr, ELEM2D *e2 = nullptr);
    explicit TRI3_ELEM(TRI3_ELEM const *other);
    TRI3_ELEM(TRI3_ELEM const &other) = default;
    TRI3_ELEM &operator=(TRI3_ELEM const &other) = default;

    // The mesh record's forms beside the entity pattern's.
    using ELEM2D::fix_pointers;
    using ELEM2D::save;
    void save(scan_list &numbering) const override;
    ELEM *copy(scan_list &source) const override;
    // Reports the problems of the element and of its curve attributes to the debug file; with
    // full, also their remeshing data, mending a wrong coincident side.
    void check(int full) const override;

    int node_count() const override { return 3; }
    int element_count() const override { return 3; }
    NODE *index_node(int i) const override { return i >= 0 && i < 3 ? node_[i] : nullptr; }
    ELEM2D *index_element(int i) const override { return i >= 0 && i < 3 ? neighbor_[i] : nullptr; }
    int lookup_node(NODE const *n) const override;
    int lookup_element(ELEM const *e) const override;
    // Recorded for roll-back even when i is out of range (which sets nothing).
    void set_node(int i, NODE *n) override;
    void set_element(int i, ELEM2D *e) override;

    par_box param_range() override;
    par_box param_range() const override;
    int inside(position const &p) const override;
    int inside(par_pos const &e) const override;
    void get_node_directions(NODE *n, unit_vector &d1, unit_vector &d2) const override;
    surf_normcone normal_cone(int approx) const override;
    void point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess, par_pos &actual) const override;
    par_pos param(position const &p) const override;
    par_vec param_unitvec(unit_vector const &d, par_pos const &e) const override;
    par_pos mesh_parameters(par_pos const &e) const override;
    par_vec mesh_direction(par_vec const &d, par_pos const &e) const override;
    par_pos element_parameters(par_pos const &uv) const override;
    // Bounded to the triangle in element parameters; the guess is not used.
    position closest_point(position const &p, par_pos const &guess, par_pos &actual) const override;
    // closest_point when p projects into the triangle, else the nearest point of its sides.
    position nearest_point(position const &p, par_pos &e) const override;
    // derivs[0]: d/du, d/dv; derivs[1]: the three second derivatives (zero); either may be null.
    void evaluate(par_pos const &e, position &p, vector **derivs) const override;
    position eval_position(par_pos const &e) const override;
    unit_vector eval_normal(par_pos const &e) const override;
    surf_princurv eval_curv(par_pos const &e) const override;
    unit_vector eval_side_deriv(par_pos const &e) const override;
    NODE *eval_node(par_pos const &e) const override;
    ELEM2D *eval_neighbor(par_pos const &e) const override;
    ELEM2D *side_neighbor(par_pos const &e) const override;
    // Refines the element by the triangulation and enters the pieces into the tree.
    void make_compatible(par2_tree *tree) override;
};
