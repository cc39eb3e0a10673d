#pragma once
// The nodes of the parameter-space trees of meshes. A tree_branches node halves its nominal
// parameter box (the box its parent handed down) in one direction; a tree_leaf holds a short
// chain of tree_list entries, one per element. Every node caches the object box and the normal
// cone of everything below it.
//
// Adding routes by the nominal boxes (the split ends). Searching and removing route by the
// extent boxes (left_high, right_low), which hold every element of a child whole.
//
// Nodes own their subtrees, entries and caches and are not copyable: copy() is the way to
// copy a subtree.

#include <stdint.h>
#include <stdio.h>

#include "kernel/kerngeom/surface/surf_normcone.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"

class ELEM;
class ELEM1D;
class ELEM2D;
class scan_list;
class tree_leaf;

// "tree": 30 traces adds and the misses of find_element.
extern module_debug tree_module_header;

// A leaf splits when it already holds this many entries and one more comes.
constexpr int tree_leaf_capacity = 10;
// Below this depth an overflowing leaf grows instead of splitting: elements whose boxes the
// halving cannot separate would split without end.
constexpr int tree_depth_limit = 64;

// One entry of a leaf, also the node of the candidate lists searches return. Destroying an
// entry destroys the rest of its chain: unlink a single entry (clear next) before deleting it.
class tree_list {
public:
    tree_list *next;
    ELEM *element;  // not owned
    int16_t level;  // boundary level; -1 for none

    // Keeps the low 16 bits of level.
    tree_list(tree_list *next, ELEM *element, int level);
    ~tree_list();
    tree_list(tree_list const &) = delete;
    tree_list &operator=(tree_list const &) = delete;

    static free_list_desc &free_list();  // "tree_entry"
    static void *operator new(size_t size);
    static void operator delete(void *p);
};

class mesh_tree {
protected:
    surf_normcone *cone_cache;  // owned; null until a caching cone query
    box *box_cache;             // owned; null until a caching box query
    int32_t marks;

    void drop_caches();

public:
    mesh_tree();
    virtual ~mesh_tree();
    mesh_tree(mesh_tree const &) = delete;
    mesh_tree &operator=(mesh_tree const &) = delete;

    // Normal cone of everything below: caching, then const.
    virtual surf_normcone cone() = 0;
    virtual surf_normcone cone() const = 0;
    // Object box of the part below that lies over region (node_box: this node's box), caching.
    virtual box bound(par_box const &region, par_box const &node_box) = 0;
    virtual box bound() = 0;
    virtual box bound(par_box const &region, par_box const &node_box) const = 0;
    virtual box bound() const = 0;
    // Deep copy; each element becomes target's element of source's number of it, or stays
    // when target is null.
    virtual mesh_tree *copy(scan_list *target, scan_list &source) const = 0;
    virtual tree_list *list() const = 0;
    virtual int count() const = 0;
    virtual mesh_tree *left() const = 0;
    virtual mesh_tree *right() const = 0;
    virtual void set_left(mesh_tree *t) = 0;
    virtual void set_right(mesh_tree *t) = 0;
    // Bulk add of the n elements from first to last along the chain.
    virtual void add(ELEM1D *first, ELEM1D *last, interval const &node_range, int n) = 0;
    virtual void add(interval const &range, ELEM1D *e, interval const &node_range) = 0;
    virtual void add(par_box const &b, ELEM2D *e, par_box const &node_box, int level) = 0;
    // TRUE when the node is left empty: the caller deletes it.
    virtual int remove(interval const &range, ELEM1D *e, interval const &node_range) = 0;
    virtual int remove(par_box const &b, ELEM2D *e, par_box const &node_box, int *found) = 0;
    virtual void mark_boundaries(int level, int side) = 0;
    virtual void search_mark(int level, int side) = 0;
    virtual void tickmark(int set) = 0;
    // Drops the caches along the path to the element.
    virtual void clear_boxes(interval const &range, ELEM1D *e, interval const &node_range) = 0;
    virtual void clear_boxes(par_box const &b, ELEM2D *e, par_box const &node_box) = 0;
    virtual ELEM1D *find_element(double const &t, interval const &node_range) const = 0;
    // Moves the cached boxes and turns the cached cones' axes.
    virtual mesh_tree &operator*=(transf const &t) = 0;
    virtual void count_stuff(int depth) const = 0;

    int marked(int bits) const { return marks & bits; }
    void set_mark(int bits) { marks |= bits; }
    void set_unmark(int bits) { marks &= ~bits; }
    box const *cached_box() const { return box_cache; }
    surf_normcone const *cached_cone() const { return cone_cache; }

    // The leaf whose box middle is nearest p, descending by the caching boxes.
    tree_leaf const *find_close_leaf(position const &p) const;
};

class tree_branches : public mesh_tree {
    int16_t direction_;  // 0 splits in u, 1 in v (always 0 over intervals)
    double split_;
    double right_low_;
    double left_high_;
    mesh_tree *left_;   // owned
    mesh_tree *right_;  // owned

    // Whether an element [lo, hi] in the split direction goes right.
    bool goes_right(double lo, double hi) const;
    double low_of(par_box const &b) const;
    double high_of(par_box const &b) const;

public:
    // Splits the longer side at its middle, v on a tie.
    explicit tree_branches(par_box const &b);
    explicit tree_branches(interval const &i);
    // The split data of another node; no subtrees, caches or marks.
    explicit tree_branches(tree_branches const *other);
    ~tree_branches() override;

    int direction() const { return direction_; }
    double split() const { return split_; }
    double right_low() const { return right_low_; }
    double left_high() const { return left_high_; }

    par_box left_box(par_box const &b) const;
    par_box right_box(par_box const &b) const;
    par_box left_nominal_box(par_box const &b) const;
    par_box right_nominal_box(par_box const &b) const;
    interval left_box(interval const &i) const;
    interval right_box(interval const &i) const;
    interval left_nominal_box(interval const &i) const;
    interval right_nominal_box(interval const &i) const;

    // Both work on any node; a node with a list is a leaf. The candidates are new entries
    // (level -1) the caller deletes from the head.
    static tree_list *find_candidates(mesh_tree const *node, par_pos const &p, par_box const &node_box,
                                      par_box search);
    static tree_list *find_list(mesh_tree const *node, ELEM2D const *e, par_box const &e_box,
                                par_box const &node_box);
    tree_list *find_candidates(par_pos const &p, par_box const &node_box, par_box search) const {
        return find_candidates(this, p, node_box, search);
    }
    tree_list *find_list(ELEM2D const *e, par_box const &e_box, par_box const &node_box) const {
        return find_list(this, e, e_box, node_box);
    }

    surf_normcone cone() override;
    surf_normcone cone() const override;
    box bound(par_box const &region, par_box const &node_box) override;
    box bound() override;
    box bound(par_box const &region, par_box const &node_box) const override;
    box bound() const override;
    mesh_tree *copy(scan_list *target, scan_list &source) const override;
    tree_list *list() const override { return nullptr; }
    int count() const override { return 0; }
    mesh_tree *left() const override { return left_; }
    mesh_tree *right() const override { return right_; }
    void set_left(mesh_tree *t) override { left_ = t; }
    void set_right(mesh_tree *t) override { right_ = t; }
    void add(ELEM1D *first, ELEM1D *last, interval const &node_range, int n) override;
    void add(interval const &range, ELEM1D *e, interval const &node_range) override;
    void add(par_box const &b, ELEM2D *e, par_box const &node_box, int level) override;
    int remove(interval const &range, ELEM1D *e, interval const &node_range) override;
    int remove(par_box const &b, ELEM2D *e, par_box const &node_box, int *found) override;
    void mark_boundaries(int level, int side) override;
    void search_mark(int level, int side) override;
    void tickmark(int set) override;
    void clear_boxes(interval const &range, ELEM1D *e, interval const &node_range) override;
    void clear_boxes(par_box const &b, ELEM2D *e, par_box const &node_box) override;
    ELEM1D *find_element(double const &t, interval const &node_range) const override;
    mesh_tree &operator*=(transf const &t) override;
    void count_stuff(int depth) const override;
};

class tree_leaf : public mesh_tree {
    tree_list *entries_;  // owned; new entries at the head
    int32_t count_;

public:
    explicit tree_leaf(int count = 0);
    ~tree_leaf() override;

    // Replaces the head; frees nothing.
    void set_list(tree_list *l) { entries_ = l; }

    surf_normcone cone() override;
    surf_normcone cone() const override;
    box bound(par_box const &region, par_box const &node_box) override;
    box bound() override;
    box bound(par_box const &region, par_box const &node_box) const override;
    box bound() const override;
    mesh_tree *copy(scan_list *target, scan_list &source) const override;
    tree_list *list() const override { return entries_; }
    int count() const override { return count_; }
    mesh_tree *left() const override { return nullptr; }
    mesh_tree *right() const override { return nullptr; }
    void set_left(mesh_tree *) override {}
    void set_right(mesh_tree *) override {}
    void add(ELEM1D *first, ELEM1D *last, interval const &node_range, int n) override;
    void add(interval const &range, ELEM1D *e, interval const &node_range) override;
    void add(par_box const &b, ELEM2D *e, par_box const &node_box, int level) override;
    int remove(interval const &range, ELEM1D *e, interval const &node_range) override;
    int remove(par_box const &b, ELEM2D *e, par_box const &node_box, int *found) override;
    void mark_boundaries(int level, int side) override;
    void search_mark(int level, int side) override;
    void tickmark(int set) override;
    void clear_boxes(interval const &range, ELEM1D *e, interval const &node_range) override;
    void clear_boxes(par_box const &b, ELEM2D *e, par_box const &node_box) override;
    ELEM1D *find_element(double const &t, interval const &node_range) const override;
    mesh_tree &operator*=(transf const &t) override;
    void count_stuff(int depth) const override;
};

// The union of two normal cones (the smallest cone found for both, by the rules of the trees).
surf_normcone normcone_union(surf_normcone const &a, surf_normcone const &b);

// What count_stuff gathers.
struct tree_statistics {
    int branches;
    int leaves;
    int entries;
    int levels;
    int bytes;
};
tree_statistics &tree_counters();
