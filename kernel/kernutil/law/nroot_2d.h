#pragma once
// Zeros of a non-negative scalar law of two inputs, found as minima whose value is below the
// root tolerance: from a quadtree over a rectangle and from seed points, or from seeds alone.

#include "kernel/kernutil/law/complex_number.h"

class law;

// A rectangle of the (u, v) plane; corners in complex_number form (re u, im v).
class Rectangle {
public:
    complex_number low;
    complex_number high;

    Rectangle() = default;  // corners unset
    Rectangle(complex_number lo, complex_number hi) : low(lo), high(hi) {}
    Rectangle(double low_u, double high_u, double low_v, double high_v)
        : low(low_u, low_v), high(high_u, high_v) {}

    complex_number center() const;
    complex_number down_left() const { return low; }
    complex_number down_right() const { return complex_number(high.re, low.im); }
    complex_number up_right() const { return high; }
    complex_number up_left() const { return complex_number(low.re, high.im); }
    double diagonal() const;
    // Borders included.
    bool inside(complex_number z) const;
};

// One root record of a set.
class Root_2D {
public:
    complex_number point;
    double value;  // the law's value at point
    double step;   // the final step of the search that found it
    Root_2D *next;

    Root_2D(complex_number p, double v, double s, Root_2D *n) : point(p), value(v), step(s), next(n) {}
};

// A singly linked list of root records, the newest at the head; owns its records.
class Root_2D_set {
public:
    Root_2D *head = nullptr;

    Root_2D_set() = default;
    ~Root_2D_set();
    Root_2D_set(Root_2D_set const &) = delete;
    Root_2D_set &operator=(Root_2D_set const &) = delete;

    int size() const;
    // Offers the point p of f (value and step) to the set: answers the index of the record
    // that absorbed it, or the former number of records when it became a new head record.
    int add(law *f, complex_number p, double value, double step);
    // A new array of the records' points in list order (delete[] by the caller); never null.
    complex_number *points(int *count) const;
};

// Cells below this depth (the root cell is at 0) are never divided, whatever the divide law
// says, so that every quadtree search ends.
int const quad_tree_max_depth = 7;

// One cell of the quadtree of Nroot2D.
class Quad_tree {
public:
    // What fill found.
    enum { not_searched = -3, centre_outside = -2, minimum_outside = -4, walked_too_far = -1, minimum_inside = 0 };

    Rectangle rect;
    complex_number minimum;  // the point the cell's search reached
    double step;             // the final step of that search
    int status;
    double value;            // the value at minimum
    Quad_tree *children[4];  // lower-left, upper-left, upper-right, lower-right; null until divided
    int index;               // the root set's answer for the minimum, or the status when none was offered
    int depth;

    explicit Quad_tree(Rectangle const &r, int d = 0);
    ~Quad_tree();
    Quad_tree(Quad_tree const &) = delete;
    Quad_tree &operator=(Quad_tree const &) = delete;

    void fill(law *f, law *domain);
    void mins(law *f, Root_2D_set *set);
    bool should_divide(law *f, law *domain, law *divide_law);
    void divide(law *f, law *domain, law *divide_law, Root_2D_set *set);
};

// The zeros of f in rect where domain is positive: a search from the rectangle's corner and
// a quadtree divided where divide_law at a cell's centre is at most the cell's diagonal, then
// the seeds. A new array (delete[] by the caller, never null) with the count in *count. Every
// root tolerance is at its default afterwards, also when an error passes through.
complex_number *Nroot2D(law *f, law *domain, law *divide_law, Rectangle rect, int *count,
                        complex_number *seeds, int seed_count);

// The zeros of f reached from the seeds alone; with a test law (may be null) a point counts
// where that law is below ROOT_TOL_Y. The tolerances are left as they are.
complex_number *Nroot2D(law *f, law *domain, Rectangle rect, int *count, complex_number *seeds,
                        int seed_count, law *test);
