#pragma once
// blend_support: one side of a blend surface, the geometry the blend touches with the cursors
// that evaluate it. Given the defining-curve point at a spine parameter t and a distance, a
// support answers the contact point and its derivatives in t. Five kinds: a surface, a curve,
// a zero curve (the contact at the distance from the spine towards the curve), a point, and a
// curve on a surface (which cannot evaluate).
//
// The last evaluation is cached by t and side, so that a row of points across one section of
// a blend searches each contact once. Supports are not registered for restore: the blend reads
// the type name (the first item of the record) and makes the kind itself.

#include <stdio.h>

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/bs_handles.h"

class BOUNDED_CURVE;
class BOUNDED_SURFACE;
class CVEC;
class SVEC;
class curve;
class surface;

class blend_support {
protected:
    BOUNDED_CURVE *bcu_;
    CVEC *cvec_;
    BOUNDED_SURFACE *bsf_;
    SVEC *svec_;
    surface *support_surface;
    curve *support_curve;
    position support_point;
    bs2_curve bs2;

    // The cache of the last evaluation.
    double cache_t;
    int cache_side;
    int cache_count;  // -2: nothing held
    position cache_point;
    vector *cache_derivs;
    int cache_capacity;

    void make_curve_cursor();
    void make_surface_cursor();
    void clear_cache() { cache_count = -2; }

public:
    blend_support();
    // Each of s and c may be NULL_REF; bs2 (may be null) is copied.
    blend_support(surface const &s, curve const &c, position const &p, bs2_curve bs2_in);
    blend_support(blend_support const &) = delete;
    blend_support &operator=(blend_support const &) = delete;
    virtual ~blend_support();

    // ---- virtual operations, in slot order
    virtual int evaluate_internal(CVEC &spine, double offset, position &point, vector *derivs, int count) = 0;
    virtual blend_support *copy() const = 0;
    // Same geometry (surfaces, curves, parameter-space curves) and points within resabs; the
    // kinds are not compared.
    virtual int operator==(blend_support const &other) const;
    virtual void operator*=(transf const &t);
    // Makes the support cover the blend's longer spine (after the spine's extension): side 1
    // for the left support (a support shared by both sides is extended once, with 1), 0 for
    // the right one.
    virtual void extend(curve const &spine, int side);
    // After an extension, a surface support's parameter curve (the feet of the spine's points
    // on the surface) made to span r: the spine's feet beyond its range are fitted and the
    // curve rebuilt over both. Nothing for a curve that spans r already, a periodic one, or a
    // support without a surface or with a curve.
    void carry_bs2(curve const &spine, interval const &r);
    virtual int type() const;
    virtual char const *type_name() const = 0;

    static int id();

    surface const *support_surf() const { return support_surface; }
    curve const *support_cur() const { return support_curve; }
    position const &point() const { return support_point; }
    bs2_curve bs2_cur() const { return bs2; }
    CVEC *cvec() const { return cvec_; }
    SVEC *svec() const { return svec_; }
    // Takes the geometry (not a copy) and rebuilds its cursor.
    void set_surface(surface *s);
    void set_curve(curve *c);
    // Takes the parameter-space curve; a previous one is not freed here.
    void set_bs2_curve(bs2_curve c) { bs2 = c; }

    // The contact at the spine cursor's parameter and side with count derivatives in t: the
    // number delivered, -1 when the kind cannot evaluate.
    int evaluate(CVEC &spine, double offset, position &point, vector *derivs, int count);

    void save_data() const;
    // Reads the record after its type name.
    void restore_data();
    void debug(char const *leader, int brief, FILE *fp) const;
};

// What every kind declares: made empty for a restore, its contact, its copy, its type number
// and the name its record starts with.
#define BLEND_SUPPORT_KIND_DECLS(cls)                                                            \
public:                                                                                          \
    cls() = default;                                                                             \
    ~cls() override;                                                                             \
    int evaluate_internal(CVEC &spine, double offset, position &point, vector *derivs,           \
                          int count) override;                                                   \
    blend_support *copy() const override;                                                        \
    int type() const override;                                                                   \
    char const *type_name() const override;                                                      \
    static int id();

class blend_support_surface : public blend_support {
    BLEND_SUPPORT_KIND_DECLS(blend_support_surface)
    blend_support_surface(surface const &s, bs2_curve bs2_in);
};

class blend_support_curve : public blend_support {
    BLEND_SUPPORT_KIND_DECLS(blend_support_curve)
    blend_support_curve(curve const &c, bs2_curve bs2_in);
};

class blend_support_zero_curve : public blend_support {
    BLEND_SUPPORT_KIND_DECLS(blend_support_zero_curve)
    explicit blend_support_zero_curve(curve const &c);
    void extend(curve const &spine, int side) override;
};

class blend_support_point : public blend_support {
    BLEND_SUPPORT_KIND_DECLS(blend_support_point)
    explicit blend_support_point(position const &p);
};

class blend_support_curve_on_surface : public blend_support {
    BLEND_SUPPORT_KIND_DECLS(blend_support_curve_on_surface)
    blend_support_curve_on_surface(surface const &s, curve const &c, bs2_curve bs2_in);
    void extend(curve const &spine, int side) override;
};

#undef BLEND_SUPPORT_KIND_DECLS

// The bridge along the spine from parameter a to b, starting at X0 with derivative D0: it
// keeps the start distance from the spine and carries its direction without twist; with a
// target (X1 and D1 both given) it is turned to land on X1 with derivative D1. Null when it
// cannot be made.
bs3_curve blend_support_bridge(curve const &spine, double a, double b, position const &X0, vector const &D0,
                               position const &X1 = NULL_REF, vector const &D1 = NULL_REF);

// The cursor over the whole of c into bcu and cvec (both owned there; the old ones freed
// first); none for a null curve.
void make_blend_curve_cursor(curve *c, BOUNDED_CURVE *&bcu, CVEC *&cvec);

// The support named by the first 11 characters of name, made empty; null for any other name.
blend_support *make_empty_blend_support(char const *name);

// The periodic parameter-space curve c on s moved into one period of s's periodic direction
// when it spans less than 0.9 of it: a new curve, or null when c stays as it is.
bs2_curve repair_periodic_bs2(bs2_curve c, surface const &s);
