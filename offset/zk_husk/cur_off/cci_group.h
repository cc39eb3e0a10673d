#pragma once
// Curve-curve intersection records gathered by point, and the two list operations the trimming
// of an offset wire applies to such lists: pairing the two records a self-intersection search
// gives per crossing, and relaxing records onto the true crossing of two intcurves.

#include <stdio.h>

class curve_curve_int;
class intcurve;

// One link of a node's chain; the record is not owned.
class zk_cci_point {
public:
    zk_cci_point *next;
    curve_curve_int *cci;

    zk_cci_point() : next(nullptr), cci(nullptr) {}
    explicit zk_cci_point(curve_curve_int *r) : next(nullptr), cci(r) {}

    // Links this point directly after `after`.
    void insert(zk_cci_point *after);
};

// The records that lie at one point. The node owns its points (not the embedded header), never
// the records.
class zk_cci_node {
    int count_;
    zk_cci_point header_;
    zk_cci_point *cursor_;
    zk_cci_point *last_;
    zk_cci_node *next_node_;

    friend class zk_cci_group;

public:
    zk_cci_node();
    explicit zk_cci_node(curve_curve_int *r);
    // A copy shares the chain, so only one of the two may be destroyed.
    zk_cci_node(zk_cci_node const &) = delete;
    zk_cci_node &operator=(zk_cci_node const &) = delete;
    ~zk_cci_node();

    void init_cci() { cursor_ = &header_; }
    // The record after the cursor, or null at the end (and on every later call).
    curve_curve_int *next_cci();
    curve_curve_int *first_cci() const;
    void append_cci(curve_curve_int *r);
    int cci_count() const { return count_; }
    zk_cci_node *next_node() const { return next_node_; }
    void insert_node(zk_cci_node *after);
    void debug(FILE *fp) const;
};

// A chain of nodes; owns every node but the embedded head.
class zk_cci_group {
    zk_cci_node head_;
    zk_cci_node *cursor_;
    zk_cci_node *last_;

public:
    zk_cci_group();
    zk_cci_group(zk_cci_group const &) = delete;
    zk_cci_group &operator=(zk_cci_group const &) = delete;
    ~zk_cci_group();

    void init() { cursor_ = &head_; }
    zk_cci_node *next();
    void append_node(zk_cci_node *n);
    void debug(FILE *fp) const;
};

// Replaces each pair of records at one point (within resabs) by one record carrying the first
// record's position and first parameter and the second record's first parameter as its second;
// records alone at a point, or three and more at one, are deleted.
void zk_reorder_self_cci(curve_curve_int *&list);

// Relaxes each record onto the crossing of c1 and c2. The record parameters are those of the
// coedges carrying the curves: a set reversed flag means the curve parameter is the negated
// record parameter. With delete_failures set, records that find no proper crossing (parallel
// tangents, no progress, both parameters at one point of a curve) are deleted; records that
// reach the iteration limit always stay.
void zk_refine_intersections(curve_curve_int *&list, intcurve const &c1, intcurve const &c2, int reversed1,
                             int reversed2, int delete_failures);
