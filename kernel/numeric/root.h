#pragma once
// One zero of a one-parameter function: a point or the start of a stretch on which the
// function stays zero, with the sign of the function on either side.

#include "kernel/numeric/fval.h"

// The sign of the function on one side of a root.
enum ROOT_TYPE : int32_t {
    ROOT_POSITIVE = 0,      // positive on that side
    ROOT_NOT_POSITIVE = 1,  // zero or negative on that side
    ROOT_ZERO = 2,          // zero on that side (coincident stretches)
    ROOT_UNKNOWN = 3        // not yet classified
};

class ROOT {
    friend class FUNCTION;

protected:
    ROOT_TYPE entry_;
    ROOT_TYPE leave_;
    FVAL *fval_;   // owned
    ROOT *next_;
    FVAL *coi_;    // owned; the far end of a coincident stretch, or null

    // Takes ownership of both values; the region end may be null.
    ROOT(FVAL *value, FVAL *coi_end);

public:
    // Copies own their values: the copy holds copies, so that no value is deleted twice.
    ROOT(ROOT const &other);
    ROOT &operator=(ROOT const &other);
    virtual ~ROOT();

    virtual void classify_entry(FVAL const &v);
    virtual void classify_leave(FVAL const &v);

    void set_types(ROOT_TYPE entry, ROOT_TYPE leave) {
        entry_ = entry;
        leave_ = leave;
    }
    void remove_coi_region();

    double t() const { return fval_->t(); }
    FVAL *fval() const { return fval_; }
    FVAL *coi_region() const { return coi_; }
    ROOT *next() const { return next_; }
    ROOT_TYPE entry_type() const { return entry_; }
    ROOT_TYPE leave_type() const { return leave_; }
};
