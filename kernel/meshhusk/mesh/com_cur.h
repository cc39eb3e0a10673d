#pragma once
// com_cur: the definition of a composite mesh curve, shared by use count among the curves that
// hold it. A chain of ELEM1D, each with a curve of its own, joined at P1NODE that carry the
// composite parameter: an element covers [t(start), t(end)] and a composite t maps to
// low(e) + (t - t(start)) on its curve. The chain is closed when its first element has a
// previous one; the curve is never periodic. The side of the next evaluation at a join is set
// just before it and every evaluation leaves it at 2 (neither side: the mean).

#include <stdio.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "kernel/meshhusk/mesh/scan_list.h"

class ELEM1D;
class P1NODE;
class ENTITY;
class ENTITY_LIST;
class mesh_tree;
class par1_tree;

class com_cur {
    friend class compcurv;  // its lose() is the definition's
    int use_count_;
    mutable evaluate_curve_side side_;
    int lost_;
    int shallow_;
    int unfixed_;                // read but not yet fixed: the records hold numbers
    ENTITY_LIST *restored_;      // owned; what a restore made, until fixed  // a shallow copy: its chain belongs to its source, never lost on deletion
    scan_list numbering_;
    par1_tree *boxes_;  // owned
    ELEM1D *element_;

    void lose();
    // The numbering bracket with the mesh surfaces the attributes met.
    void release_numbering(ENTITY_LIST const &met);
    void build_boxes();
    // The element at t, else the one at the nearer end with t clamped to its range.
    ELEM1D *element_at(double &t) const;
    ELEM1D *last_element() const;

public:
    // Empty: no chain, no tree.
    com_cur();
    // A chain of n new elements over the curves (taken), nodes at the n + 1 points.
    com_cur(int n, curve **curves, position *points, int closed);
    // Over a chain the caller has linked; the node parameters come from the element curves.
    explicit com_cur(ELEM1D *first);
    // Deletes the tree; loses the chain unless lost (never raises).
    virtual ~com_cur();
    com_cur(com_cur const &) = delete;
    com_cur &operator=(com_cur const &) = delete;

    com_cur &operator++() {
        ++use_count_;
        return *this;
    }
    int use_count() const { return use_count_; }
    int mult() const { return use_count_ > 1; }
    // Lowers the count; the caller deletes at 0 or less (release_use).
    int release() { return --use_count_; }
    int lost() const { return lost_; }
    // Read and not yet fixed: the records hold numbers.
    int unfixed() const { return unfixed_; }
    void set_lost(int l) { lost_ = l; }
    // Drops the chain's elements, nodes and their attributes as a failed restore drops its
    // records, following none of their references; once.
    void lose_as_restored();
    // Marks a definition whose chain belongs to another (shallow copies).
    void set_shallow(int s) { shallow_ = s; }
    int shallow() const { return shallow_; }

    ELEM1D *element() const { return element_; }
    void set_element(ELEM1D *e) { element_ = e; }
    scan_list &get_scan_list() { return numbering_; }
    par1_tree *boxes() const { return boxes_; }
    evaluate_curve_side side() const { return side_; }

    // A deep copy whose references are numbers until its fix_pointers; list is handed to the
    // attributes (NULL_REF outside an entity-list copy).
    com_cur *copy(ENTITY_LIST const &list = NULL_REF) const;
    // Over the same chain, with a tree of its own; never loses the chain when deleted.
    com_cur *copy_pointers() const;
    // The definition inside its curve's record.
    void save(ENTITY_LIST &list) const;
    // Reads what save wrote; the records hold numbers until fix_pointers.
    void restore_data();
    void debug(char const *leader, int brief, FILE *file) const;
    // Numbers to pointers after copy or reading; builds the tree when there is none.
    void fix_pointers(ENTITY **array);
    // Of the part in range; null when range covers the curve within resnor.
    com_cur *subset(interval const &range) const;

    ELEM1D *get_element(double t) const;
    int operator==(com_cur const &other) const;
    box bound(interval const &range = NULL_REF);
    curve_tancone tangent_cone(interval const &range = NULL_REF, int approx = 0);
    // pieces[0] the part before t, pieces[1] the part after; this goes on as one of them.
    void split(double t, position const &pos, com_cur **pieces);
    com_cur &operator*=(transf const &t);
    void set_neighborhood(evaluate_curve_side side) { side_ = side; }
    unit_vector point_direction(position const &p, parameter const &guess = NULL_REF);
    vector point_curvature(position const &p, parameter const &guess = NULL_REF);
    position closest_point(mesh_tree *node, position const &p, position const &guess, double &dist, ELEM1D *&elem,
                           double &u) const;
    void point_perp(position const &p, position &foot, unit_vector &tangent, vector &curvature,
                    parameter const &guess = NULL_REF, parameter &actual = NULL_REF) const;
    double param(position const &p, parameter const &guess = NULL_REF) const;
    void eval(double t, position &pos, vector &first = NULL_REF, vector &second = NULL_REF, int flag = 0) const;
    position eval_position(double t, int flag = 0) const;
    vector eval_deriv(double t, int flag = 0) const;
    vector eval_curvature(double t, int flag = 0) const;
    int evaluate(double t, position &pos, vector **derivs, int n, evaluate_curve_side side) const;
    double approx_error() const;
    int accurate_derivs(interval const & = NULL_REF) const { return 1; }
    virtual curve_boundcyl enclosing_cylinder(interval const &range = NULL_REF);
    int periodic() const { return 0; }
    int closed() const;
    double param_period() const { return 0.0; }
    interval param_range(box const & = NULL_REF) const;
    double length(double t0, double t1) const;
    double length_param(double t0, double len) const;
    // The caller deletes the list (delete_curve_extrema).
    curve_extremum *find_extrema(unit_vector const &dir) const;
    int test_point_tol(position const &p, double tol, parameter const &guess = NULL_REF,
                       parameter &actual = NULL_REF) const;
    char const *type_name() const { return "com_cur"; }
};

// A new definition read from the stream (the reader of the composite curve record).
com_cur *restore_com_cur();

// "brief_comp#_debug": on, the debug output leaves out the nodes, elements and attributes.
extern option_header brief_comp_debug_option;

// Add and release a use; the last release deletes the definition. Both take null.
void add_use(com_cur *c);
void release_use(com_cur *c);
