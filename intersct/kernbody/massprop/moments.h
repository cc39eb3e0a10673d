#pragma once
// The values every mass and area calculation answers with: the zeroth, first and second
// moments of a volume or an area about an origin, each with an absolute error estimate, and the
// principal second moments and axes about the centroid, computed on demand. Face values add up
// into body values with +=; the level says how many of the moments are held (-1 unset, 0 null,
// 1 zeroth, 2 and first, 3 and second) and a sum keeps the lowest level of its terms.
//
// mass_property scales by s³ under a transform of scale s, area_property by s²; area_property
// also reads its first two coordinates as those of a plane section.

#include <stdio.h>

#include "kernel/kernutil/vector/matrix.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/tensor.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/vector.h"

class moments {
    double zeroth;
    vector first;       // ∫ (r - O) dV
    symtensor second;   // ∫ (r - O)⊗(r - O) dV: the plain second moment, not the inertia
    double zeroth_err;
    double first_err;   // one number for the whole vector
    double second_err;  // and for the whole tensor
    int level;
    position origin_pos;
    int origin_known;   // 0: the origin is taken over unshifted from the first value met
    // A cache, filled by calc_princ and cleared by every change of a moment.
    mutable vector princ_moments;
    mutable matrix princ_dirs;  // row i: the direction of principal moment i
    mutable int princ_known;

    // Raises TINY_VOLUME, DIAG_NEG or DIAG_FAILED (after marking the cache filled).
    void calc_princ() const;
    void add(moments const &b, double sign);

public:
    moments();
    moments(moments const &) = default;
    moments &operator=(moments const &) = default;
    // Level 1 with m0; level 2 with m1 too; level 3 with m2 (a null m1 then reads as the null
    // vector). Errors 0, origin and principal values unset.
    moments(double m0, vector const *m1, symtensor const *m2);

    void zero();
    bool unset() const { return level <= 0; }
    bool zeroth_set() const { return level >= 1; }
    bool first_set() const { return level >= 2; }
    bool second_set() const { return level >= 3; }
    int moment_level() const { return level; }

    double zeroth_moment() const { return level >= 1 ? zeroth : 0.0; }
    vector first_moment() const { return level >= 2 ? first : null_vector; }
    symtensor second_moment() const {
        return level >= 3 ? second : symtensor(null_vector, null_vector);
    }
    double zeroth_error() const { return level >= 1 ? zeroth_err : 0.0; }
    double first_error() const { return level >= 2 ? first_err : 0.0; }
    double second_error() const { return level >= 3 ? second_err : 0.0; }
    void set_zeroth_error(double e) { zeroth_err = e; }
    void set_first_error(double e) { first_err = e; }
    void set_second_error(double e) { second_err = e; }

    position origin() const { return origin_known ? origin_pos : position(0, 0, 0); }
    bool origin_set() const { return origin_known != 0; }
    void set_zeroth_moment(double m0);
    void set_first_moment(vector const &m1);
    void set_second_moment(symtensor const &m2);
    // Moves the moments to origin p; an unknown origin just becomes p.
    void set_origin(position const &p);

    // origin + first / zeroth; TINY_VOLUME when zeroth is below resabs³.
    position centroid() const;
    // About the centroid; (0, 0, 0) and the identity below level 3.
    vector princ_inertias() const;
    matrix princ_axes() const;

    moments operator-() const;
    moments &operator+=(moments const &b);
    // The moments are subtracted, the errors added.
    moments &operator-=(moments const &b);
    moments &operator*=(double s);
    // The origin as a point, the first moment as a vector, the second as a tensor (scaled by the
    // square of the scaling); zeroth and errors unchanged. A null transform changes nothing.
    moments &operator*=(transf const &t);

    // "unset moments", "null moments", or the moments, their positive errors and the origin;
    // each line after the first led by the leader.
    void debug(char const *leader, FILE *fp) const;
};

moments operator+(moments const &a, moments const &b);
moments operator-(moments const &a, moments const &b);
moments operator*(moments const &a, double s);
moments operator*(double s, moments const &a);
moments operator*(moments const &a, transf const &t);

class mass_property : public moments {
public:
    mass_property() = default;
    explicit mass_property(moments const &m) : moments(m) {}
    mass_property(double volume, vector const *m1, symtensor const *m2) : moments(volume, m1, m2) {}

    double volume() const { return zeroth_moment(); }
    void set_volume(double v) { set_zeroth_moment(v); }

    mass_property operator-() const { return mass_property(moments::operator-()); }
    mass_property &operator+=(mass_property const &b) {
        moments::operator+=(b);
        return *this;
    }
    mass_property &operator-=(mass_property const &b) {
        moments::operator-=(b);
        return *this;
    }
    mass_property &operator*=(double s) {
        moments::operator*=(s);
        return *this;
    }
    // The moments' transform, then the whole value times s³.
    mass_property &operator*=(transf const &t);
};

inline mass_property operator+(mass_property a, mass_property const &b) { return a += b; }
inline mass_property operator-(mass_property a, mass_property const &b) { return a -= b; }
inline mass_property operator*(mass_property a, double s) { return a *= s; }
inline mass_property operator*(double s, mass_property a) { return a *= s; }
inline mass_property operator*(mass_property a, transf const &t) { return a *= t; }

class area_property : public moments {
public:
    area_property() = default;
    explicit area_property(moments const &m) : moments(m) {}
    area_property(double area, vector const *m1, symtensor const *m2) : moments(area, m1, m2) {}
    // Level 1.
    explicit area_property(double area) : moments(area, nullptr, nullptr) {}
    // A plane section in x and y: first = (first_b, first_a, 0), second with diagonal
    // (second_b, second_a, 0) and xy entry second_ab. Level 3.
    area_property(double area, double first_a, double first_b, double second_a, double second_b,
                  double second_ab);

    double area() const { return zeroth_moment(); }
    double first_moment_a() const { return first_moment().y(); }
    double first_moment_b() const { return first_moment().x(); }
    double second_moment_a() const { return second_moment().diagonal().y(); }
    double second_moment_b() const { return second_moment().diagonal().x(); }
    double second_moment_ab() const { return second_moment().off_diagonal().z(); }

    area_property operator-() const { return area_property(moments::operator-()); }
    area_property &operator+=(area_property const &b) {
        moments::operator+=(b);
        return *this;
    }
    area_property &operator-=(area_property const &b) {
        moments::operator-=(b);
        return *this;
    }
    area_property &operator*=(double s) {
        moments::operator*=(s);
        return *this;
    }
    // The moments' transform, then the whole value times s².
    area_property &operator*=(transf const &t);
};

inline area_property operator+(area_property a, area_property const &b) { return a += b; }
inline area_property operator-(area_property a, area_property const &b) { return a -= b; }
inline area_property operator*(area_property a, double s) { return a *= s; }
inline area_property operator*(double s, area_property a) { return a *= s; }
inline area_property operator*(area_property a, transf const &t) { return a *= t; }
