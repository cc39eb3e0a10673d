#pragma once
// The record of one intersection of two curves, and the utilities on lists of them: print,
// sort, delete and trim to a parameter range.

#include <stdint.h>
#include <stdio.h>

#include "kernel/kernint/intsfsf/int_rel.h"
#include "kernel/kernutil/vector/position.h"

// What a caller attaches to a curve-curve record; the record owns and deletes it.
class curve_curve_userdata {
public:
    curve_curve_userdata() = default;
    curve_curve_userdata(curve_curve_userdata const &) = default;
    virtual ~curve_curve_userdata();
};

class curve_curve_int {
public:
    curve_curve_int *next;
    position point;
    double param1;     // on the first curve
    double param2;     // on the second
    int32_t low_rel;   // curve_curve_rel on the side of lower parameter
    int32_t high_rel;
    curve_curve_userdata *user_data;

    curve_curve_int(curve_curve_int *next, position const &pt, double t1, double t2);
    // Copies next and every value; the user data stays with the original, so that no object
    // has two owners.
    curve_curve_int(curve_curve_int const &other);
    curve_curve_int &operator=(curve_curve_int const &) = delete;
    ~curve_curve_int();

    void debug(FILE *fp) const;
};

// Each record of the list on its own line; the leader is accepted and not printed.
void zk_debug_cci(curve_curve_int *head, FILE *fp, char const *leader = nullptr);
// Sorts the list in place by param1 (by param2 when by_second), ascending or descending.
void zk_sort_cci(curve_curve_int *&head, int descending = 0, int by_second = 0);
// Deletes every record from the head on and clears the head.
void zk_delete_cci(curve_curve_int *&head);
// For a list sorted by ascending param1: a new list of copies of the records within [lo, hi]
// (within resnor), with copies of the record before that run and of the successor of the first
// record after it in before and after. keep_all copies the whole list. The list is unchanged.
curve_curve_int *zk_trim_cci_to_range(int keep_all, curve_curve_int *head, double lo, double hi,
                                      curve_curve_int *&before, curve_curve_int *&after);
