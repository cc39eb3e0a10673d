#pragma once
// var_cross_section: the shape a variable-radius blend has across itself. This is the form
// record the blend base owns, copies, transforms and saves: the form, the two thumbweights and
// the round height of a rounded chamfer. The section building of the forms belongs to the
// variable-radius blends.

#include <stdio.h>

#include "kernel/kernutil/heap/enum_table.h"
#include "kernel/kernutil/vector/transf.h"

class var_radius;

// Fixed to int: a form word outside the table reads as -9999.
enum cross_section_forms : int {
    UNKNOWN_FORM = -1,
    CIRCULAR = 0,
    THUMBWEIGHTS = 1,
    ROTATED_ELLIPSE = 2,
    ROUNDED_CHAMFER = 3,
    G2_CONTINUOUS = 4,
    FLAT_CHAMFER = 5
};

// How smoothly a section meets the faces it blends.
enum bl_continuity { position_continuous = 1, tangent_continuous = 2, curvature_continuous = 3 };

// The saved names of the forms, ended by -9999.
extern enum_table const cross_section_form_table;

class var_cross_section {
    cross_section_forms form_;
    double left_thumb_;
    double right_thumb_;
    var_radius *round_height_;  // owned; rounded chamfer only

public:
    // Thumbweights 1 and 1, no round height.
    explicit var_cross_section(cross_section_forms form = CIRCULAR);
    // Thumbweights (first, second) or a rounded chamfer of round height two ends (first,
    // second); a negative second is the first.
    var_cross_section(cross_section_forms form, double first, double second);
    var_cross_section(var_cross_section const &other);
    var_cross_section &operator=(var_cross_section const &other);
    virtual ~var_cross_section();

    cross_section_forms form() const { return form_; }
    double left_thumb() const { return left_thumb_; }
    double right_thumb() const { return right_thumb_; }
    var_radius const *chamfer_round_height() const { return form_ == ROUNDED_CHAMFER ? round_height_ : nullptr; }

    virtual void operator*=(transf const &t);
    int operator==(var_cross_section const &o) const;
    int operator!=(var_cross_section const &o) const { return !(*this == o); }
    bl_continuity continuity() const;
    // Swaps the thumbweights of a thumbweights section.
    void reverse();
    // Calibrates a rounded chamfer's round height.
    void calibrate_v_params(double start, double end);

    // The form (by name from version 200), the thumbweights of that form, the round height of
    // a rounded chamfer.
    void save() const;
    void restore_data();
    void debug(char const *leader, FILE *fp) const;
};

// A new cross-section read from the file; the caller owns it.
var_cross_section *restore_cross_section();
