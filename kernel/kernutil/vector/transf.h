#pragma once
// transf: the affine transform of. A point, a row vector, maps to (p × M) × s + T;
// `t1 * t2` applies t1 first. The flags say whether the matrix holds a rotation, a reflection
// or a shear (a non-uniform scale, held as a normalised diagonal matrix) and whether the whole
// transform is the identity.
//
// The null transform, NULL_REF or a null transf pointer, is the identity everywhere: the
// sentinel is an identity, so identity() 1, scaling() 1, a copy is an identity and applying it
// changes nothing.

#include <stdint.h>
#include <stdio.h>

#include "kernel/kernutil/vector/matrix.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "kernel/kernutil/vector/vector_errmod.h"

class transf {
    matrix affine_;
    vector translation_;
    double scaling_;
    // Signed two-bit fields packed low bits first into one 32-bit word; each holds 0 or 1.
    int32_t rotate_ : 2;
    int32_t reflect_ : 2;
    int32_t shear_ : 2;
    int32_t identity_ : 2;

    // Stores the parts, keeps the low two bits of each flag, then sets identity by comparing
    // the new transform with transf() using ==.
    transf(matrix const &affine, vector const &translation, double scaling, int rotate, int reflect,
           int shear);

    friend transf operator*(transf const &t1, transf const &t2);
    friend transf scale_transf(double s);
    friend transf scale_transf(double sx, double sy, double sz);
    friend transf rotate_transf(double angle, vector const &axis);
    friend transf reflect_transf(vector const &normal);
    friend transf translate_transf(vector const &v);
    friend transf coordinate_transf(position const &origin, unit_vector const &x_dir,
                                    unit_vector const &y_dir);
    friend transf restore_transf(matrix const &affine, vector const &translation, double scaling,
                                 int rotate, int reflect, int shear);

public:
    // The identity: identity matrix, null translation, scaling 1, flags 0 0 0 and identity 1.
    constexpr transf()
        : affine_(1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0),
          translation_(0.0, 0.0, 0.0),
          scaling_(1.0),
          rotate_(0),
          reflect_(0),
          shear_(0),
          identity_(1) {}
    // A copy of an identity (or of the null transform) is a fresh identity; else every field.
    transf(transf const &t);
    // Assignment copies every field.
    transf &operator=(transf const &t) = default;

    // The identity matrix for an identity transform, else the stored matrix.
    constexpr matrix affine() const { return identity_ ? transf().affine_ : affine_; }
    // The null vector for an identity transform, else the stored vector.
    constexpr vector translation() const { return identity_ ? vector(0.0, 0.0, 0.0) : translation_; }
    double scaling() const { return scaling_; }
    int rotate() const { return rotate_; }
    int reflect() const { return reflect_; }
    int shear() const { return shear_; }
    int identity() const { return identity_; }

    // Exact equality of the scaling, translation and matrix; the flags are not compared.
    bool operator==(transf const &t) const;
    bool operator!=(transf const &t) const { return !(*this == t); }

    // Nothing when t is an identity, else *this = *this * t.
    transf &operator*=(transf const &t);
    // q ↦ ((q - T) × Mᵀ) / s; an identity gives scale_transf(1). Raises SHEAR_INVERSE for a
    // transform with the shear flag.
    transf inverse() const;

    // "%srotation, %sreflection, %sshear%s\n", then the leader, the matrix, "\n" and the
    // leader, the translation, ", " and the scaling.
    void debug(char const *leader, FILE *fp) const;
};

template <>
transf &null_ref_object<transf>();

// Apply t1, then t2. With t2 a null pointer: a copy of t1.
transf operator*(transf const &t1, transf const &t2);
transf operator*(transf const &t1, transf const *t2);

// ---- makers (see's table)

transf scale_transf(double s);
transf scale_transf(double sx, double sy, double sz);
transf rotate_transf(double angle, vector const &axis);
transf reflect_transf(vector const &normal);
transf translate_transf(vector const &v);
transf coordinate_transf(position const &origin, unit_vector const &x_dir, unit_vector const &y_dir);
transf restore_transf(matrix const &affine, vector const &translation, double scaling, int rotate,
                      int reflect, int shear);

// ---- application (a null pointer or an identity changes nothing)

// (p × M) × s + T.
inline position operator*(position const &p, transf const &t) {
    if (t.identity())
        return p;
    return ((p * t.affine()) * t.scaling()) + t.translation();
}
inline position operator*(position const &p, transf const *t) { return t == nullptr ? p : p * *t; }
inline position &operator*=(position &p, transf const &t) {
    if (!t.identity())
        p = ((p * t.affine()) * t.scaling()) + t.translation();
    return p;
}

// (v × M) × s, no translation.
inline vector operator*(vector const &v, transf const &t) {
    if (t.identity())
        return v;
    return (v * t.affine()) * t.scaling();
}
inline vector operator*(vector const &v, transf const *t) { return t == nullptr ? v : v * *t; }
inline vector &operator*=(vector &v, transf const &t) {
    if (!t.identity())
        v = (v * t.affine()) * t.scaling();
    return v;
}

// u × M, neither scaled nor normalised again; a transform with shear raises SHEAR_UNIT and
// leaves the operand unchanged.
unit_vector operator*(unit_vector const &u, transf const &t);
unit_vector operator*(unit_vector const &u, transf const *t);
unit_vector &operator*=(unit_vector &u, transf const &t);
