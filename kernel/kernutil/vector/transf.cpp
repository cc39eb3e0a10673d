/*
 * Builds, composes, inverts and applies affine transforms. The makers and full products end in the
 * private constructor, which works out the identity flag from the values, and the operators test
 * that flag first to skip the arithmetic. The other flags travel with the matrix through products;
 * the shear flag makes inversion and the transforming of unit vectors raise an error.
 */
#include "kernel/kernutil/vector/transf.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/vector_errmod.h"

namespace {
// The null transform: an identity.
constinit transf null_transf_ref;
}  // namespace

template <>
transf &null_ref_object<transf>() {
    return null_transf_ref;
}

transf::transf(matrix const &affine, vector const &translation, double scaling, int rotate,
               int reflect, int shear)
    : affine_(affine),
      translation_(translation),
      scaling_(scaling),
      rotate_(rotate & 3),
      reflect_(reflect & 3),
      shear_(shear & 3),
      identity_(0) {
    // The flags are not compared, so coordinate_transf at the origin with the standard axes passes
    // rotate 1 and is still an identity.
    identity_ = (*this == transf()) ? 1 : 0;
}

transf::transf(transf const &t) : transf() {
    if (t.identity_)
        return;
    affine_ = t.affine_;
    translation_ = t.translation_;
    scaling_ = t.scaling_;
    rotate_ = t.rotate_;
    reflect_ = t.reflect_;
    shear_ = t.shear_;
    identity_ = t.identity_;
}

bool transf::operator==(transf const &t) const {
    if (scaling_ != t.scaling_)
        return false;
    for (int i = 0; i < 3; ++i)
        if (translation_.component(i) != t.translation_.component(i))
            return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (affine_.element(i, j) != t.affine_.element(i, j))
                return false;
    return true;
}

transf operator*(transf const &t1, transf const &t2) {
    if (t1.identity_)
        return transf(t2);
    if (t2.identity_)
        return transf(t1);
    matrix m = t1.affine_ * t2.affine_;
    // T1 goes through the matrix and scaling of t2. A shift by (1, 0, 0) followed by a scale of 2
    // gives (2, 0, 0); the other order gives (1, 0, 0).
    vector tr = ((t1.translation_ * t2.affine_) * t2.scaling_) + t2.translation_;
    // Two reflections cancel, while rotate and shear stay set once either factor has them.
    return transf(m, tr, t1.scaling_ * t2.scaling_, t1.rotate_ | t2.rotate_, t1.reflect_ ^ t2.reflect_,
                  t1.shear_ | t2.shear_);
}

transf operator*(transf const &t1, transf const *t2) {
    if (t2 == nullptr)
        return transf(t1);
    return t1 * *t2;
}

transf &transf::operator*=(transf const &t) {
    if (t.identity_)
        return *this;
    *this = *this * t;
    return *this;
}

transf transf::inverse() const {
    if (identity_)
        return scale_transf(1.0);
    // sys_error returns only when untrapped with the debug module "error" at its highest
    // level; the transposed inverse (wrong for a shear) is answered then.
    if (shear_)
        sys_error(SHEAR_INVERSE);
    // The transpose inverts an orthogonal matrix. The shift by -T must be applied first: with s =
    // 2 and T = (4, 0, 0), the point (6, 0, 0) becomes (2, 0, 0), then (1, 0, 0).
    transf r(affine_.transpose(), vector(0.0, 0.0, 0.0), 1.0 / scaling_, rotate_, reflect_, shear_);
    return translate_transf(-translation_) * r;
}

void transf::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    obri_fprintf(fp, "%srotation, %sreflection, %sshear%s\n", rotate_ ? "" : "no ",
                 reflect_ ? "" : "no ", shear_ ? "" : "no ", identity_ ? ", identity" : "");
    obri_fprintf(fp, "%s", leader);
    affine_.debug(leader, fp);
    obri_fprintf(fp, "\n%s", leader);
    translation_.debug(fp);
    obri_fprintf(fp, ", ");
    debug_real(scaling_, fp);
}

// ---- makers

transf scale_transf(double s) {
    return transf(transf().affine_, vector(0.0, 0.0, 0.0), s, 0, 0, 0);
}

transf scale_transf(double sx, double sy, double sz) {
    // Factors (2, 2, 1) give L = 3 and the diagonal 2/3, 2/3, 1/3. The shear flag is set even when
    // the three factors are equal.
    double L = sqrt(sx * sx + sy * sy + sz * sz);
    return transf(scaling(sx / L, sy / L, sz / L), vector(0.0, 0.0, 0.0), L, 0, 0, 1);
}

transf rotate_transf(double angle, vector const &axis) {
    return transf(rotation(angle, axis), vector(0.0, 0.0, 0.0), 1.0, angle != 0.0 ? 1 : 0, 0, 0);
}

transf reflect_transf(vector const &normal) {
    // A normal with two zero components lies along an axis, so the mirror just flips one
    // coordinate and gets no rotate flag.
    int zeros = (normal.x() == 0.0) + (normal.y() == 0.0) + (normal.z() == 0.0);
    return transf(reflection(normal), vector(0.0, 0.0, 0.0), 1.0, zeros >= 2 ? 0 : 1, 1, 0);
}

transf translate_transf(vector const &v) { return transf(transf().affine_, v, 1.0, 0, 0, 0); }

transf coordinate_transf(position const &origin, unit_vector const &x_dir, unit_vector const &y_dir) {
    // Keeps the part of y_dir perpendicular to x_dir: (0.6, 0.8, 0) against (1, 0, 0) becomes (0,
    // 1, 0). Parallel inputs would make y and z null.
    unit_vector y = normalise(y_dir - (y_dir % x_dir) * x_dir);
    vector z = x_dir * y;
    return transf(matrix(x_dir, y, z), vector(origin.x(), origin.y(), origin.z()), 1.0, 1, 0, 0);
}

transf restore_transf(matrix const &affine, vector const &translation, double scaling, int rotate,
                      int reflect, int shear) {
    return transf(affine, translation, scaling, rotate, reflect, shear);
}

// ---- unit vectors

unit_vector operator*(unit_vector const &u, transf const &t) {
    if (t.identity())
        return u;
    if (t.shear()) {
        sys_error(SHEAR_UNIT);
        return u;
    }
    vector v = static_cast<vector const &>(u) * t.affine();
    unit_vector r = u;
    // Set singly because the constructor from components would normalise again.
    r.set_x(v.x());
    r.set_y(v.y());
    r.set_z(v.z());
    return r;
}

unit_vector operator*(unit_vector const &u, transf const *t) { return t == nullptr ? u : u * *t; }

unit_vector &operator*=(unit_vector &u, transf const &t) {
    if (t.identity())
        return u;
    if (t.shear()) {
        sys_error(SHEAR_UNIT);
        return u;
    }
    u = u * t;
    return u;
}
