#pragma once
// var_radius: a radius function along a variable-radius blend. This is the least form the
// blend base needs to hold, copy, transform and save one; the four forms ("two_ends",
// "functional", "elliptical", "fixed_width") register their restore functions by saved name
// with var_radius_restore_def, and restore_radius reads a record back through that registry.
// A record naming a form nobody registered raises UNIMPLEMENTED_SURFACE.

#include <stdio.h>

#include "kernel/kernutil/vector/transf.h"

class var_radius {
public:
    virtual ~var_radius();

    // A new radius function of the same form, owned by the caller.
    virtual var_radius *copy() const = 0;
    // The form's saved name (by write_id) and its data.
    virtual void save() const = 0;
    virtual void debug(char const *leader, FILE *fp) const = 0;
    virtual void operator*=(transf const &t) = 0;
    virtual double start_radius() const = 0;
    virtual double end_radius() const = 0;
    virtual void set_start_param(double v) = 0;
    virtual void set_end_param(double v) = 0;
};

typedef var_radius *(*var_radius_restore_fn)();

// A registration of one form's restore function under its saved name; a static object in the
// form's own file. form receives the registration's number (0, 1, ... in registration order).
class var_radius_restore_def {
    char const *name_;
    var_radius_restore_fn fn_;
    var_radius_restore_def *next_;

public:
    var_radius_restore_def(char const *name, var_radius_restore_fn fn, int &form);
    ~var_radius_restore_def();
    var_radius_restore_def(var_radius_restore_def const &) = delete;
    var_radius_restore_def &operator=(var_radius_restore_def const &) = delete;

    // The registered function of that name, else null.
    static var_radius_restore_fn find(char const *name);
};

// Reads the saved name (from version 200; before, 0 "two_ends" or 1 "functional") and hands
// the rest of the record to that form; the caller owns it. An older record of another number
// gives null; a form nobody registered raises UNIMPLEMENTED_SURFACE.
var_radius *restore_radius();
