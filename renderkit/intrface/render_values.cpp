/*
 * Prints colours and implements Render_Arg, a value whose tag says which member of value_ is in
 * use. Constructors set the two together, and copying by assignment, saving, restoring and debug
 * output switch on the tag. Strings are held by pointer: construction and copying share the
 * pointer given, restore allocates its own with new[], and free_string deletes it. Therefore only
 * one holder may free a shared string, and only if it came from new[].
 */
#include "renderkit/intrface/render_values.h"

#include <string.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/savres_io.h"

// With the separator ", " the colour 1, 0.5, 0 prints as 1, 0.5, 0 and no line end. The separator
// goes through %s, so a percent sign in it stays literal.
void Render_Color::print(char const *separator, FILE *fp) const {
    obri_fprintf(fp, "%g%s%g%s%g", red_, separator, green_, separator, blue_);
}

Render_Arg::Render_Arg(int const &i) : tag_(ARG_INT) { value_.word = i; }
Render_Arg::Render_Arg(double const &d) : tag_(ARG_REAL) { value_.real = d; }
// Keeps the pointer, not the characters, so the text has to outlive this value and its copies.
Render_Arg::Render_Arg(char const *s) : tag_(ARG_STRING) { value_.string = s; }
Render_Arg::Render_Arg(Render_Color const &c) : tag_(ARG_COLOR) {
    value_.reals[0] = c.red();
    value_.reals[1] = c.green();
    value_.reals[2] = c.blue();
}
// Reads three doubles at once and keeps no pointer to them, so the array may go away afterwards.
Render_Arg::Render_Arg(double const *xyz) : tag_(ARG_VECTOR) {
    for (int i = 0; i < 3; ++i)
        value_.reals[i] = xyz[i];
}
Render_Arg::Render_Arg(On_Off_Type const &o) : tag_(ARG_ON_OFF) { value_.word = o; }
Render_Arg::Render_Arg(Fall_Off_Type const &f) : tag_(ARG_FALL_OFF) { value_.word = f; }

Render_Arg::Render_Arg(Render_Arg const &other) : tag_(other.tag_) {
    // A copy holds the whole value area, whatever the tag.
    memcpy(&value_, &other.value_, sizeof value_);
}

// The temporary brings its own tag, so an assignment can change the type held. This and the other
// assignments return by value: the caller gets a copy, not a reference to this object. A string
// held before is not deleted, so an owner calls free_string first.
Render_Arg Render_Arg::operator=(int const &i) {
    *this = Render_Arg(i);
    return *this;
}
Render_Arg Render_Arg::operator=(double const &d) {
    *this = Render_Arg(d);
    return *this;
}
Render_Arg Render_Arg::operator=(char const *s) {
    *this = Render_Arg(s);
    return *this;
}
Render_Arg Render_Arg::operator=(Render_Color const &c) {
    *this = Render_Arg(c);
    return *this;
}
Render_Arg Render_Arg::operator=(double const *xyz) {
    *this = Render_Arg(xyz);
    return *this;
}
Render_Arg Render_Arg::operator=(On_Off_Type const &o) {
    *this = Render_Arg(o);
    return *this;
}
Render_Arg Render_Arg::operator=(Fall_Off_Type const &f) {
    *this = Render_Arg(f);
    return *this;
}

Render_Arg Render_Arg::operator=(Render_Arg const &other) {
    if (this != &other) {
        // The tag must be set first, because copy_value switches on this object's tag and not on
        // the other's.
        tag_ = other.tag_;
        copy_value(other);
    }
    return *this;
}

// Copies only the member in use, unlike the copy constructor; the rest of the value area keeps its
// old bytes.
void Render_Arg::copy_value(Render_Arg const &other) {
    switch (tag_) {
    case ARG_INT:
    case ARG_ON_OFF:
    case ARG_FALL_OFF:
        value_.word = other.value_.word;
        break;
    case ARG_STRING:
        value_.string = other.value_.string;
        break;
    case ARG_REAL:
        value_.real = other.value_.real;
        break;
    case ARG_COLOR:
    case ARG_VECTOR:
        for (int i = 0; i < 3; ++i)
            value_.reals[i] = other.value_.reals[i];
        break;
    default:
        break;
    }
}

// Clearing the pointer makes a second call do nothing. The tag stays ARG_STRING, which save and
// debug allow for by testing for null. Other copies still hold the deleted address and must not
// use it.
void Render_Arg::free_string() {
    if (tag_ == ARG_STRING && value_.string != nullptr) {
        delete[] value_.string;
        value_.string = nullptr;
    }
}

// Writes the tag, then the value in the form restore expects: a colour is one int followed by its
// reals. An unknown tag is written alone and also read back alone, which keeps reader and writer
// in step. Change both switches together.
void Render_Arg::save() const {
    write_int(tag_);
    switch (tag_) {
    case ARG_INT:
    case ARG_ON_OFF:
    case ARG_FALL_OFF:
        write_int(value_.word);
        break;
    case ARG_REAL:
        write_real(value_.real);
        break;
    case ARG_STRING:
        // Null is replaced before writing, so such a value comes back from restore with a pointer
        // that is not null.
        write_string(value_.string ? value_.string : "");
        break;
    case ARG_COLOR:
    case ARG_VECTOR:
        for (double r : value_.reals)
            write_real(r);
        break;
    default:
        break;
    }
}

namespace {
// Saved strings of render data are at most 1023 characters: a longer one is refused
// (ID_OVERFLOW) before anything is written past the scratch buffer.
constexpr int string_room = 1024;
}  // namespace

// Overwrites the tag and value without deleting a string held before. An unknown tag leaves the
// value area as it was, and the answer is 1 for every tag.
int Render_Arg::restore() {
    tag_ = (Arg_Type)read_int();
    switch (tag_) {
    case ARG_INT:
    case ARG_ON_OFF:
    case ARG_FALL_OFF:
        value_.word = read_int();
        break;
    case ARG_REAL:
        value_.real = read_real();
        break;
    case ARG_STRING: {
        char scratch[string_room];
        int const n = read_string(scratch, string_room);
        // One more byte than the length read, for the terminator added below; three characters
        // take four bytes. The block belongs to this value until free_string deletes it.
        char *kept = new char[(size_t)n + 1];
        memcpy(kept, scratch, (size_t)n);
        kept[n] = '\0';
        value_.string = kept;
        break;
    }
    case ARG_COLOR:
    case ARG_VECTOR:
        for (double &r : value_.reals)
            r = read_real();
        break;
    default:
        break;
    }
    return 1;
}

void Render_Arg::debug(FILE *fp) const {
    switch (tag_) {
    case ARG_INT:
        obri_fprintf(fp, " int %d\n", value_.word);
        break;
    case ARG_REAL:
        obri_fprintf(fp, " real %f\n", value_.real);
        break;
    case ARG_STRING:
        obri_fprintf(fp, " string %s\n", value_.string ? value_.string : "(null)");
        break;
    case ARG_COLOR:
        obri_fprintf(fp, " color r %g g %g b %g \n", value_.reals[0], value_.reals[1], value_.reals[2]);
        break;
    case ARG_VECTOR:
        obri_fprintf(fp, " vector %f %f %f \n", value_.reals[0], value_.reals[1], value_.reals[2]);
        break;
    case ARG_ON_OFF:
        // Only 1 prints as ON; every other number prints as OFF.
        obri_fprintf(fp, value_.word == 1 ? " on_off -> ON\n" : " on_off -> OFF\n");
        break;
    case ARG_FALL_OFF:
        // A number outside these three prints nothing, not even a line end.
        if (value_.word == FALL_OFF_CONSTANT)
            obri_fprintf(fp, " fall_off : constant\n");
        else if (value_.word == FALL_OFF_INVERSE)
            obri_fprintf(fp, " fall_off : inverse\n");
        else if (value_.word == FALL_OFF_INVERSE_SQUARED)
            obri_fprintf(fp, " fall_off : inverse squared\n");
        break;
    default:
        obri_fprintf(fp, " undefined\n");
        break;
    }
}
