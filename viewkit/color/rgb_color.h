#pragma once
// rgb_color: the colour value of the graphic interaction, three components kept within 0 to 1,
// with the 8-entry colour index and the Windows packed colour.

#include <stdio.h>

#include "kernel/kernutil/vector/null_ref.h"

class rgb_color {
    double red_, green_, blue_;

public:
    // Black.
    rgb_color() : red_(0.0), green_(0.0), blue_(0.0) {}
    // Each component clamped: below 0 or not a number gives 0, above 1 gives 1.
    rgb_color(double r, double g, double b);
    explicit rgb_color(double *const rgb);
    // From the index table; the index is taken as its absolute value modulo 8.
    rgb_color(int index);

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    void set_red(double r);
    void set_green(double g);
    void set_blue(double b);

    // The index of the nearest table corner: a component of 0.5 or more counts as on.
    operator int() const;
    // Every component within 0.0001.
    bool operator==(rgb_color const &other) const;
    bool operator!=(rgb_color const &other) const { return !(*this == other); }

    // red | green << 8 | blue << 16.
    unsigned long windows_color() const;
    void set_windows_color(unsigned long packed);

    void debug(FILE *fp) const;
};

// The colour passed for an omitted one (NULL_REF).
template <>
rgb_color &null_ref_object<rgb_color>();
