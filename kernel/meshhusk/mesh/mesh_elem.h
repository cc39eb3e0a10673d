#pragma once
// Mesh elements: ELEM links the elements of a mesh into its chain; ELEM1D is a piece of a
// composite curve between two curve nodes, owning its curve and a cached box; ELEM2D is the
// base of the cells of a mesh surface. A surface element's nodes and neighbours are held by
// its subclass and reached through the virtual interface: side k runs from node k to node
// k + 1 (the last back to node 0) and neighbour k lies across side k, null on the boundary.
//
// Like nodes, elements are saved, restored and copied by their mesh through its scan list;
// their entity record holds the same fields with entity-list indices.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/data/entity_pattern.h"
#include "kernel/kerngeom/surface/surf_normcone.h"
#include "kernel/kerngeom/surface/surf_princurv.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/meshhusk/mesh/mesh_record.h"

class curve;
class surface;
class NODE;
class P1NODE;
class par2_tree;

// "element": the element classes and their users trace under it.
extern module_debug element_module_header;

// Set by the application to receive the outlines ELEM2D::sketch draws; null at load.
extern void (*graphics_moveto_func)(double x, double y, double z);
extern void (*graphics_lineto_func)(double x, double y, double z);

ENTITY_DECLARATIONS(ELEM, 1)
ENTITY_DECLARATIONS(ELEM1D, 2)
ENTITY_DECLARATIONS(ELEM2D, 2)

class ELEM : public ENTITY {
    ELEM *next_;
    ELEM *previous_;

    ENTITY_FUNCTIONS(ELEM)

protected:
    ~ELEM() override;
    void write_fields(mesh_ref_writer const &w) const;
    // The copy's attribute head holds this element's first attribute's number in source.
    void copy_attrib_number(ELEM *copy, scan_list &source) const;

public:
    ELEM();
    explicit ELEM(ELEM const *other);
    ELEM(ELEM const &other) = default;
    ELEM &operator=(ELEM const &other) = default;

    ELEM *next() const { return next_; }
    void set_next(ELEM *e);
    ELEM *previous() const { return previous_; }
    void set_previous(ELEM *e);

    bool deletable() const override { return false; }
    // Lost only by a direct loss (no mesh frees its elements yet): nothing else holds one.
    bool held_by_others() const override { return false; }
    void lose() override;

    virtual void save(scan_list &numbering) const;
    virtual void fix_pointers(scan_list &numbering);
    virtual ELEM &operator*=(transf const &t);
    virtual int operator==(ELEM const *other) const;
    virtual void check(int level) const;
    virtual box bound();
    virtual box bound() const;
    virtual ELEM *copy(scan_list &source) const;
};

class ELEM1D : public ELEM {
    P1NODE *start_;
    P1NODE *end_;
    curve *equation_;  // owned
    box *cached_box_;  // owned

    ENTITY_FUNCTIONS(ELEM1D)

protected:
    ~ELEM1D() override;
    void write_fields(mesh_ref_writer const &w) const;

public:
    ELEM1D();
    // Takes the curve.
    ELEM1D(P1NODE *start, P1NODE *end, curve *equation);
    explicit ELEM1D(ELEM1D const *other);
    // The copy owns a copy of the curve and no box.
    ELEM1D(ELEM1D const &other);
    ELEM1D &operator=(ELEM1D const &other);

    P1NODE *start() const { return start_; }
    void set_start(P1NODE *n);
    P1NODE *end() const { return end_; }
    void set_end(P1NODE *n);
    curve const &equation() const;
    curve const *equation_ptr() const { return equation_; }
    // Takes the curve; deletes the old one unless it is the new one.
    void set_equation(curve *c);
    box const *cached_box() const { return cached_box_; }
    // Takes the box; frees the old one.
    void set_bound(box *b);

    void lose() override;
    void save(scan_list &numbering) const override;
    ELEM &operator*=(transf const &t) override;
    box bound() override;
    box bound() const override;
    ELEM *copy(scan_list &source) const override;

    virtual void sketch(transf const &t) const;
    virtual interval param_range();
    virtual interval param_range() const;
};

class ELEM2D : public ELEM {
    int mark_;

    ENTITY_FUNCTIONS(ELEM2D)

protected:
    ~ELEM2D() override;
    void write_fields(mesh_ref_writer const &w) const;
    // The copy's attribute head, nodes and neighbours hold their numbers in source.
    void copy_numbers(ELEM2D *copy, scan_list &source) const;
    // The position of a node among this element's nodes; node_count() when absent.
    int node_position(NODE const *n) const;

    // Used by restore and copy: no roll-back recording.
    virtual void private_set_node(int i, NODE *n);
    virtual void private_set_element(int i, ELEM2D *e);

public:
    ELEM2D();
    explicit ELEM2D(ELEM2D const *other);
    ELEM2D(ELEM2D const &other) = default;
    ELEM2D &operator=(ELEM2D const &other) = default;

    // Working marks: not recorded for roll-back.
    int marked(int bits) const { return mark_ & bits; }
    void set_mark(int bits) { mark_ |= bits; }
    void set_unmark(int bits) { mark_ &= ~bits; }

    void lose() override;
    void save(scan_list &numbering) const override;
    void fix_pointers(scan_list &numbering) override;
    int operator==(ELEM const *other) const override;
    box bound() override;
    box bound() const override;
    ELEM *copy(scan_list &source) const override;

    virtual int node_count() const;
    virtual int element_count() const;
    virtual NODE *index_node(int i) const;
    virtual ELEM2D *index_element(int i) const;
    virtual int lookup_node(NODE const *n) const;
    virtual int lookup_element(ELEM const *e) const;
    // The neighbour across the side that starts at the node.
    virtual ELEM2D *next_element(NODE const *n) const;
    // The neighbour across the side that ends at the node.
    virtual ELEM2D *previous_element(NODE const *n) const;
    // The end node of the side shared with the neighbour.
    virtual NODE *next_node(ELEM2D const *neighbour) const;
    // The start node of that side.
    virtual NODE *previous_node(ELEM2D const *neighbour) const;
    virtual NODE *next_vertex_node(NODE const *n) const;
    // The outline: a move to the first node, lines to the others and back to the first.
    virtual void sketch(transf const &t) const;
    virtual void sketch_uv(double scale) const;
    virtual void set_node(int i, NODE *n);
    virtual void set_element(int i, ELEM2D *e);
    // A new plane through the first three nodes, which the caller deletes.
    virtual surface *surf() const;
    virtual par_box param_range();
    virtual par_box param_range() const;
    virtual position side_mid_pos(int side) const;
    virtual int inside(position const &p) const;
    virtual int inside(par_pos const &uv) const;
    virtual void get_node_directions(NODE *n, unit_vector &d1, unit_vector &d2) const;
    virtual surf_normcone normal_cone(int approx) const;
    virtual void point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                            par_pos const &guess, par_pos &actual) const;
    virtual unit_vector point_normal(position const &p) const;
    // The normal curvature across d ((1, 0, 0) when omitted).
    virtual double point_cross(position const &p, unit_vector const &d = NULL_REF,
                               par_pos const &guess = NULL_REF) const;
    virtual par_pos param(position const &p) const;
    virtual par_vec param_unitvec(unit_vector const &d, par_pos const &uv) const;
    virtual par_pos mesh_parameters(par_pos const &uv) const;
    virtual par_vec mesh_direction(par_vec const &d, par_pos const &uv) const;
    virtual par_pos element_parameters(par_pos const &uv) const;
    virtual position closest_point(position const &p, par_pos const &guess, par_pos &actual) const;
    // The point of the element nearest p in object space, with its element parameters; the
    // mesh's inversion compares these. closest_point by default.
    virtual position nearest_point(position const &p, par_pos &e) const { return closest_point(p, NULL_REF, e); }
    virtual void evaluate(par_pos const &uv, position &p, vector **derivs) const;
    virtual position eval_position(par_pos const &uv) const;
    virtual unit_vector eval_normal(par_pos const &uv) const;
    virtual surf_princurv eval_curv(par_pos const &uv) const;
    virtual unit_vector eval_side_deriv(par_pos const &uv) const;
    virtual NODE *eval_node(par_pos const &uv) const;
    virtual ELEM2D *eval_neighbor(par_pos const &uv) const;
    // eval_neighbor for a point the caller already knows is at no node.
    virtual ELEM2D *side_neighbor(par_pos const &uv) const { return eval_neighbor(uv); }
    virtual void make_compatible(par2_tree *tree);
};
