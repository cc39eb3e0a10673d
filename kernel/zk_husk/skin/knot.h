#pragma once
// An ordered list of parameter values in a singly linked chain of nodes. The skin approximation
// gathers its grid values in these lists, and the lofting library makes the breakpoints of its
// wires compatible with them. Values within resabs of each other count as one value wherever the
// list compares (insert, merge, cull, operator-).

class node {
    double value;
    node *next;

public:
    node(node *nxt, double v) : value(v), next(nxt) {}
    void set_next(node *n) { next = n; }
    node *get_next() const { return next; }
    double get_param() const { return value; }
    void set_param(double v) { value = v; }
};

class knot {
    node *first;
    // A cache of the last node, set only by append and get_last and reset by clear: the other
    // operations leave it, so it may name a node that is no longer last (get_last finds out).
    node *last;

    void forget(node *n);

public:
    knot() : first(nullptr), last(nullptr) {}
    knot(knot const &other);
    ~knot();
    // Clears this list, then appends each value of the other, in order.
    knot &operator=(knot const &other);

    void clear();
    node *get_first() const { return first; }
    void set_first(node *n) { first = n; }
    // The node without successor (null for an empty list), kept in the cache.
    node *get_last();
    int count() const;

    // A new node at the end whatever its value; it becomes the cached last node.
    void append(double x);
    // Into its place in an ascending list, unless a value within resabs is there already.
    void insert(double x);
    // Each value of the ascending other list into this one (appended when this one is empty).
    void merge(knot *other);
    // Makes the list begin with a and end with b (a < b), keeping the values between.
    void cull(double a, double b);
    // Running sums: each value after the first plus the new value before it.
    void sum_params();
    // Every value divided by the last; an empty list, or one whose last value is 0, is left.
    void normalise();
    // The values of this list without a partner within resabs in the other (both ascending).
    knot operator-(knot const &other) const;

    // "Node # i = value" lines, or "No Nodes found in knot.", then a blank line.
    void dump() const;
};
