#pragma once
// REGION: a part of the parameter box between traced curves, made and listed by derived
// functions. The function owns its regions and deletes them through the virtual destructor,
// so a derived region may own data of its own.

#include "kernel/kernutil/vector/par_box.h"

class FVAL_2V;

class REGION {
    REGION *next_;
    int visited_;

public:
    REGION() : next_(nullptr), visited_(0) {}
    REGION(REGION const &other) : next_(other.next_), visited_(other.visited_) {}
    REGION &operator=(REGION const &other) {
        next_ = other.next_;
        visited_ = other.visited_;
        return *this;
    }
    virtual ~REGION();

    // 0: no search for turning points is needed inside.
    virtual int seek_terminators() const;
    // The unit square by default.
    virtual par_box pbox() const;
    // The base-range position of v lies in pbox().
    virtual int in_region(FVAL_2V const &v) const;

    REGION *next() const { return next_; }
    void set_next(REGION *r) { next_ = r; }
    int visited() const { return visited_; }
    void tick() { visited_ = 1; }
};
