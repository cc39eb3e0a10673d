#pragma once
// msh_sur: the definition of a mesh surface, shared by use count between the surfaces that hold
// it. It owns a chain of surface nodes and a chain of surface elements over a flat (u, v)
// parameter plane, numbers them through its scan list while it is saved or copied, and finds
// the element of a parameter position through a box tree built on first use.
//
// Evaluating at (u, v) asks the element that holds it; at a node or on a side shared by two
// elements the normals and directions of the elements that meet there are averaged. Inverting a
// point searches the tree, or walks from element to element from a guess.
//
// Two one-shot settings steer the next evaluation: the element that point_perp found
// (process-wide, taken by the first evaluation on any mesh) and a neighbourhood element that a
// composite curve hands over (per mesh).

#include <stdio.h>

#include "kernel/kerngeom/surface/evaluate_surface_quadrant.h"
#include "kernel/kerngeom/surface/surf_normcone.h"
#include "kernel/kerngeom/surface/surf_princurv.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/meshhusk/entity/neighborhood.h"
#include "kernel/meshhusk/mesh/large_ptr_array.h"
#include "kernel/meshhusk/mesh/scan_list.h"

class curve;
class ENTITY;
class P2NODE;
class ELEM2D;
class par2_tree;
class mesh_tree;
class meshsurf;

// "backup_boxes" (on): a shallow copy gets its own copy of the box tree.
extern option_header backup_boxes_option;
// "brief_m#esh_debug" (on): debug_data counts instead of listing every entity.
extern option_header brief_mesh_debug_option;

// The element point_perp found, taken (and cleared) by the next evaluation on any mesh.
extern ELEM2D *pending_eval_element;

class msh_sur {
    int use_count_;
    int no_neighborhood_;
    neighborhood neighborhood_;
    int lost_;
    int shallow_;  // set by a shallow copy: deleting it loses nothing
    int unfixed_;  // restored records still hold numbers
    int attrib_slots_;  // attribute numbers in the scan list (restored or copied)
    ENTITY_LIST restored_attribs_;  // until fixed
    ENTITY_LIST strays_;  // restored records that are no mesh attribute: lost when fixed
    scan_list numbering_;
    par2_tree *boxes_;  // owned
    P2NODE *node_;
    ELEM2D *element_;

    // The element of an evaluation: the pending one, else the one holding uv.
    ELEM2D *chosen_element(par_pos const &uv);
    // The releases that end a pass of this mesh's numbering and of the entities collected.
    void release_numbering(scan_list &own, ENTITY_LIST const &collected);

protected:
    msh_sur();
    // A record kind known beforehand: make gives an empty record, read reads its data.
    struct record_kind {
        ENTITY *(*make)();
        void (*read)(ENTITY *);
    };
    // The records of the save_data layout; a null kind looks each identifier up in the entity
    // registry, else the identifier is read and not compared.
    void restore_records(record_kind const *node_kind, record_kind const *element_kind);

public:
    virtual ~msh_sur();
    msh_sur(msh_sur const &) = delete;
    msh_sur &operator=(msh_sur const &) = delete;

    void add_use() { ++use_count_; }
    // Deletes this mesh when no holder is left.
    void remove_use();
    int use_count() const { return use_count_; }

    virtual large_ptr_array *find_seam_nodes(int &longest, large_ptr_array **&others = NULL_REF,
                                             int &other_count = NULL_REF, int *&lengths = NULL_REF);
    virtual large_ptr_array *find_interior_nodes(int &count);
    virtual int parametric() const { return 1; }
    virtual void check() const;
    virtual box bound(par_box const &region = NULL_REF);
    virtual surf_normcone normal_cone(par_box const &region = NULL_REF, int approx = 0);
    // A deep copy: new nodes, elements and attributes; fix_pointers(null) completes it.
    virtual msh_sur *copy(ENTITY_LIST const &list = NULL_REF) const = 0;
    // A copy sharing the nodes and elements.
    virtual msh_sur *copy_pointers() const = 0;
    virtual void fix_pointers(ENTITY **array);
    virtual void scan();
    virtual int operator==(msh_sur const &other) const;
    virtual msh_sur &operator*=(transf const &t);
    virtual unit_vector point_normal(position const &p, par_pos const &guess = NULL_REF);
    virtual unit_vector point_outdir(position const &p, par_pos const &guess = NULL_REF);
    virtual void point_prin_curv(position const &p, unit_vector &d1, double &k1, unit_vector &d2, double &k2,
                                 par_pos const &guess = NULL_REF);
    virtual double point_cross(position const &p, unit_vector const &dir, par_pos const &guess = NULL_REF);
    virtual ELEM2D *point_element(position const &p, par_pos const &guess = NULL_REF);
    virtual void point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                            par_pos const &guess, par_pos &uv, ELEM2D *&element);
    virtual par_pos param(position const &p, par_pos const &guess = NULL_REF);
    virtual par_vec param_unitvec(unit_vector const &dir, par_pos const &uv);
    virtual void eval(par_pos const &uv, position &pos, vector *d1 = nullptr, vector *d2 = nullptr);
    virtual position eval_position(par_pos const &uv);
    virtual unit_vector eval_normal(par_pos const &uv);
    virtual unit_vector eval_outdir(par_pos const &uv) { return eval_normal(uv); }
    virtual void eval_prin_curv(par_pos const &uv, unit_vector &d1, double &k1, unit_vector &d2, double &k2);
    virtual double eval_cross(par_pos const &uv, unit_vector const &dir);
    // derivs[0]: d/du, d/dv; derivs[1]: the three second derivatives; either may be null. 1
    // inside one element, 2 where elements are combined.
    virtual int evaluate(par_pos const &uv, position &pos, vector **derivs = nullptr, int nd = 0,
                         evaluate_surface_quadrant quadrant = evaluate_surface_unknown);
    virtual int accurate_derivs(par_box const & = NULL_REF) const { return 2; }
    virtual int periodic_u() const { return 0; }
    virtual int periodic_v() const { return 0; }
    virtual int closed_u() const { return 0; }
    virtual int closed_v() const { return 0; }
    virtual double param_period_u() const { return 0; }
    virtual double param_period_v() const { return 0; }
    virtual par_box param_range(box const &b = NULL_REF) const;
    virtual interval param_range_u(box const &b = NULL_REF) const;
    virtual interval param_range_v(box const &b = NULL_REF) const;
    virtual int left_handed_uv() const { return 0; }
    virtual curve *u_param_line(double, meshsurf const &) const { return nullptr; }
    virtual curve *v_param_line(double, meshsurf const &) const { return nullptr; }
    virtual int test_point_tol(position const &p, double tol, par_pos const &guess = NULL_REF,
                               par_pos &uv = NULL_REF);
    virtual char const *type_name() const = 0;
    // The subtype identifier, then save_data.
    virtual void save(ENTITY_LIST &list) const = 0;
    virtual void save_data(ENTITY_LIST &list) const;
    virtual void debug(char const *leader, int, FILE *fp) const = 0;

    P2NODE *node() const { return node_; }
    void set_node(P2NODE *n) { node_ = n; }
    ELEM2D *element() const { return element_; }
    void set_element(ELEM2D *e) { element_ = e; }
    scan_list &get_scan_list() { return numbering_; }
    scan_list const &get_scan_list() const { return numbering_; }
    // The tree, built when missing; it always covers the current element chain.
    par2_tree *boxes();
    par2_tree const *existing_boxes() const { return boxes_; }
    void remove_boxes();
    // Takes a tree for this mesh (a shallow copy's own).
    void set_boxes(par2_tree *tree);
    void set_neighborhood(neighborhood const &nb);
    int neighborhood_pending() const { return !no_neighborhood_; }
    void set_lost(int l) { lost_ = l; }
    int lost() const { return lost_; }
    // A shallow copy loses nothing when deleted.
    void set_shallow(int s) { shallow_ = s; }
    int shallow() const { return shallow_; }
    // Read and not yet fixed: the records hold numbers.
    int unfixed() const { return unfixed_; }
    void build_boxes();
    // Loses the nodes and elements, once.
    void lose();
    // Drops the nodes, elements and their attributes as a failed restore drops its records,
    // following none of their references; once.
    void lose_as_restored();
    // Branch and bound below node: dist, element and e are lowered when a nearer foot is found.
    void closest_point(mesh_tree *node, position const &p, double &dist, ELEM2D *&element, par_pos &e);
    // The element holding uv, or null.
    ELEM2D *eval_element(par_pos const &uv);
    void copy_data(msh_sur const *from, ENTITY_LIST const &list);
    // The generic reader of the save_data layout.
    void restore_data();
    void debug_data(FILE *fp) const;
};

// Null-safe use counting (operators cannot take a pointer): the last release deletes the mesh.
void add_use(msh_sur *s);
void release_use(msh_sur *s);

// The subtype registry: the saved identifier and the reader of each kind of mesh.
class msh_sur_restore_def {
public:
    msh_sur_restore_def *next;
    char const *name;  // not copied
    msh_sur *(*restore_fn)();

    msh_sur_restore_def(char const *saved_name, msh_sur *(*fn)(), int &id);
    ~msh_sur_restore_def();
    msh_sur_restore_def(msh_sur_restore_def const &) = delete;
    msh_sur_restore_def &operator=(msh_sur_restore_def const &) = delete;
};

// Reads a subtype identifier and the mesh of that kind; UNIMPLEMENTED_MSH_SUR when no kind has
// the identifier.
msh_sur *msh_sur_restore();

// Sentinels for the omitted outputs of the mesh queries.
template <>
ELEM2D *&null_ref_object<ELEM2D *>();
template <>
large_ptr_array **&null_ref_object<large_ptr_array **>();
template <>
int *&null_ref_object<int *>();
