#pragma once
// The element trees of meshes over their parameter space: par2_tree holds the surface
// elements of a mesh surface by their (u, v) boxes, par1_tree the curve elements of a
// composite curve by their parameter intervals. A tree without elements has no root; its
// queries then find nothing and bound it by the empty box.
//
// A tree owns its root and is not copyable (a shared root would be deleted twice): copy()
// makes the copy, mapping the elements through two scan lists.

#include <stdio.h>

#include "kernel/meshhusk/mesh/mesh_tree.h"

class par2_tree {
    par_box domain_;
    tree_branches *root_;  // owned

public:
    explicit par2_tree(par_box const &domain = par_box(), tree_branches *root = nullptr);
    virtual ~par2_tree();
    par2_tree(par2_tree const &) = delete;
    par2_tree &operator=(par2_tree const &) = delete;

    par_box domain() const { return domain_; }
    tree_branches *branches() const { return root_; }

    // Grows the domain to hold the element's box, then adds it with level -1. TRUE.
    int add(ELEM2D *e);
    // Takes the element out; its neighbours now border a gap and take level 0.
    void remove(ELEM2D *e);
    void mark_boundaries();
    tree_leaf const *find_close_leaf(position const &p) const;
    // The caller owns the chain and deletes its head.
    tree_list *find_candidates(par_pos const &p) const;
    // The element's own entry in its leaf, or null.
    tree_list *find_list(ELEM2D *e);
    // Of everything when region is NULL_REF.
    virtual box bound(par_box const &region = NULL_REF);
    virtual par2_tree &operator*=(transf const &t);
    // target null keeps the elements.
    par2_tree *copy(scan_list *target, scan_list &source) const;
    void debug(FILE *fp) const;
    int byte_count();
};

class par1_tree {
    interval domain_;
    tree_branches *root_;  // owned

public:
    explicit par1_tree(interval const &domain = interval(), tree_branches *root = nullptr);
    virtual ~par1_tree();
    par1_tree(par1_tree const &) = delete;
    par1_tree &operator=(par1_tree const &) = delete;

    interval domain() const { return domain_; }
    tree_branches *branches() const { return root_; }

    int add(ELEM1D *e);
    // Bulk build over the n elements from first to last along the chain; the domain is kept.
    int add(ELEM1D *first, ELEM1D *last, int n);
    void remove(ELEM1D *e);
    ELEM1D *find_element(double const &t) const;
    tree_leaf const *find_close_leaf(position const &p) const;
    virtual par1_tree &operator*=(transf const &t);
    par1_tree *copy(scan_list *target, scan_list &source) const;
    void debug(FILE *fp) const;
    int byte_count();
};
