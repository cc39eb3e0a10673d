#pragma once
// v_bl_contacts: one slice of a variable-radius blend at a spine parameter v: the slicing
// plane, the contacts with both supports, the two radii, the centre of the cross-section and
// the first to third v-derivatives of all of these. Slices chain through `next`;
// list_of_contacts keeps such a chain ordered by v, one slice per tolerance.

#include <stdio.h>

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class CVEC;
class SVEC;
class blend_spl_sur;
class transf;

class v_bl_contacts {
public:
    double v;
    position plane_pt;
    vector plane_norm;  // the v-derivative of the plane point, not of unit length
    position off_pt;    // centre of the cross-section
    SVEC *left_svec;    // owned; null where the side has no surface contact
    SVEC *right_svec;
    CVEC *left_cvec;    // owned; null where the side's support carries no curve
    CVEC *right_cvec;
    double left_rad, left_rad_v, left_rad_vv, left_rad_vvv;
    double right_rad, right_rad_v, right_rad_vv, right_rad_vvv;
    vector left_dv, right_dv, left_dvv, right_dvv, left_dvvv, right_dvvv;
    vector left_norm_dv, right_norm_dv, left_norm_dvv, right_norm_dvv, left_norm_dvvv, right_norm_dvvv;
    vector off_pt_dv, off_pt_dvv, off_pt_dvvv;
    int num_derivs;  // -1 nothing valid, 0 positions and radii, 1 to 3 derivatives to that order
    int v_set, plane_set, left_set, right_set;
    v_bl_contacts *next;  // not owned, but delete_chain deletes it

    v_bl_contacts();
    // The empty save slice of a blend: copies of its supports' evaluators where they have one.
    explicit v_bl_contacts(blend_spl_sur *blend);
    // A copy of s with its own evaluators and no next; a null s gives a default slice.
    explicit v_bl_contacts(v_bl_contacts *s);
    // The same deep copy: sharing the evaluators would delete them twice.
    v_bl_contacts(v_bl_contacts const &other);
    ~v_bl_contacts();

    // Copies everything, next included, with new copies of the evaluators.
    v_bl_contacts &operator=(v_bl_contacts const &other);
    // A transformed blend solves its slices afresh.
    void operator*=(transf const &t);

    void delete_chain();

    // The curve contact where there is one, else the surface contact, else a default value.
    position left_pt() const;
    position right_pt() const;
    par_pos left_uv() const;
    par_pos right_uv() const;
    unit_vector left_norm() const;
    unit_vector right_norm() const;

    int in_plane(position const &X, double tol) const;

    void debug(char const *leader, int brief, FILE *fp) const { debug(this, leader, brief, fp); }
    // The same for a slice that may be null.
    static void debug(v_bl_contacts const *s, char const *leader, int brief, FILE *fp);
};

// The rows of a slice up to a derivative level through obri_printf: -1 for a null slice, else
// the level reached.
int print_slice(v_bl_contacts const *s, int level);

enum slice_rel { slice_before = 0, slice_same = 1, slice_after = 2, slice_unrelated = 3 };

class list_of_contacts {
    int count;
    v_bl_contacts *head;
    v_bl_contacts *start_slice;
    v_bl_contacts *end_slice;
    int incr;  // 1 increasing v, 0 decreasing
    double tol;

    slice_rel relation(v_bl_contacts const *a, v_bl_contacts const *b) const;
    bool before(v_bl_contacts const *a, v_bl_contacts const *b) const { return relation(a, b) == slice_before; }
    bool after(v_bl_contacts const *a, v_bl_contacts const *b) const { return relation(a, b) == slice_after; }
    bool equal(v_bl_contacts const *a, v_bl_contacts const *b) const { return relation(a, b) == slice_same; }
    void insert_after(v_bl_contacts *s, v_bl_contacts *pred);
    v_bl_contacts *find_match(v_bl_contacts const *s) const;
    // old_s, in the chain after prev (null: old_s is the head), gives way to new_s.
    void take_place(v_bl_contacts *prev, v_bl_contacts *old_s, v_bl_contacts *new_s);
    void copy_from(list_of_contacts const &other);

public:
    list_of_contacts();
    // Takes s with whatever chain hangs from it.
    explicit list_of_contacts(v_bl_contacts *s);
    list_of_contacts(list_of_contacts const &other);
    list_of_contacts &operator=(list_of_contacts const &other);
    ~list_of_contacts();

    int n_contacts() const { return count; }
    v_bl_contacts *beginning() const { return head; }
    v_bl_contacts *first_slice() const { return start_slice; }
    v_bl_contacts *last_slice() const { return end_slice; }
    int increasing() const { return incr; }
    void set_tol(double t) { tol = t; }

    // The list takes ownership of what it is given.
    void add(v_bl_contacts *s);
    void remove(v_bl_contacts *s);
    void replace(v_bl_contacts *old_s, v_bl_contacts *new_s);
    void set_first(v_bl_contacts *s);
    void set_last(v_bl_contacts *s);
    void reverse();
    void remove_all();

    v_bl_contacts *locate(double v, double t) const;
    v_bl_contacts *end() const;

    void debug(char const *leader, FILE *fp) const { debug(leader, 1, fp); }
    void debug(char const *leader, int brief, FILE *fp) const { debug(this, leader, brief, fp); }
    // The same for a list that may be null.
    static void debug(list_of_contacts const *l, char const *leader, int brief, FILE *fp);
};
