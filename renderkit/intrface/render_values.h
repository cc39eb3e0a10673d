#pragma once
// Render_Color, a colour of three reals, and Render_Arg, one typed value of a shader argument
// with its saved form. A Render_Arg never copies or frees a string by itself: copies share the
// pointer, and only the owner of a restored string calls free_string.

#include <stdint.h>
#include <stdio.h>

enum Arg_Type : int32_t {
    ARG_NONE = 0,
    ARG_INT = -1,
    ARG_REAL = -2,
    ARG_STRING = -3,
    ARG_COLOR = -4,
    ARG_VECTOR = -5,
    ARG_ON_OFF = -6,
    ARG_FALL_OFF = -7
};

enum On_Off_Type : int32_t { Off = 0, On = 1 };

// Inverse squared is 5, not 2.
enum Fall_Off_Type : int32_t { FALL_OFF_CONSTANT = 0, FALL_OFF_INVERSE = 1, FALL_OFF_INVERSE_SQUARED = 5 };

class Render_Color {
    double red_, green_, blue_;

public:
    Render_Color() : red_(0.0), green_(0.0), blue_(0.0) {}
    Render_Color(double red, double green, double blue) : red_(red), green_(green), blue_(blue) {}

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    void set_red(double v) { red_ = v; }
    void set_green(double v) { green_ = v; }
    void set_blue(double v) { blue_ = v; }

    // "%g<separator>%g<separator>%g", no line end.
    void print(char const *separator, FILE *fp) const;
};

class Render_Arg {
    // One value by the tag: a whole pointer for a string (not one 32-bit word), three reals
    // for a colour or vector.
    union {
        int32_t word;
        double real;
        char const *string;
        double reals[3];
    } value_;
    Arg_Type tag_;

public:
    // Tag 0, the value untouched.
    Render_Arg() : tag_(ARG_NONE) {}
    Render_Arg(int const &i);
    Render_Arg(double const &d);
    Render_Arg(char const *s);
    Render_Arg(Render_Color const &c);
    Render_Arg(double const *xyz);
    Render_Arg(On_Off_Type const &o);
    Render_Arg(Fall_Off_Type const &f);
    Render_Arg(Render_Arg const &other);

    Render_Arg operator=(int const &i);
    Render_Arg operator=(double const &d);
    Render_Arg operator=(char const *s);
    Render_Arg operator=(Render_Color const &c);
    Render_Arg operator=(double const *xyz);
    Render_Arg operator=(On_Off_Type const &o);
    Render_Arg operator=(Fall_Off_Type const &f);
    // The tag, then the value by the new tag; any other tag leaves the value area as it was.
    Render_Arg operator=(Render_Arg const &other);

    // None of these checks the tag.
    operator int() const { return value_.word; }
    operator double() const { return value_.real; }
    operator char const *() const { return value_.string; }
    operator On_Off_Type() const { return (On_Off_Type)value_.word; }
    operator Fall_Off_Type() const { return (Fall_Off_Type)value_.word; }
    operator double *() { return value_.reals; }
    operator Render_Color() const { return Render_Color(value_.reals[0], value_.reals[1], value_.reals[2]); }
    Arg_Type type() const { return tag_; }

    // A string argument's own storage (a restored one) goes; the pointer becomes null.
    void free_string();

    // The tag, then the value by it; restore reads the same back (a string into new storage)
    // and returns 1.
    void save() const;
    int restore();
    // The value on one line.
    void debug(FILE *fp) const;

private:
    void copy_value(Render_Arg const &other);
};
