#pragma once
// BISPAN: a node of the two-way subdivision tree over the parameter domain of a bounded
// surface. Each span gives, computed on first request and kept, a box holding its piece of
// surface, a cone holding its normals, the largest turning of its boundaries and a hull of six
// planes tighter than the box, and splits itself into two children on demand. Every span owns
// its children and its hull; the bounded surface owns the root.
//
// IMPL_BISPAN works on the analytic surface itself; PARA_BISPAN on a B-spline piece of the
// spline's approximation, which it owns, so that its questions go to the B-spline library.
//
// Spans share their children, hull and approximation with nothing: copying is forbidden.

#include "kernel/bounded/bounding_cone.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "outside/nurbkit/bs_handles.h"

class BOUNDARY;
class BOUNDED_SURFACE;
class CHORD;
class HULL;
class surface;

class BISPAN {
protected:
    par_box range_;
    box box_;                 // empty until asked for
    BOUNDED_SURFACE *bsf_;    // not owned
    BISPAN *child_[2];        // owned
    BOUNDING_CONE cone_;
    double boundary_angle_;   // null until computed
    HULL *hull_;              // owned; null until built
    int split_record_;        // k > 0: made by k u splits in a row; -k: by k v splits; 0: the root
    int hull_tried_;          // the kind was asked for a hull already (it may have none)

    // The children's split record after a u split, and after a v split.
    void record_u_split();
    void record_v_split();

public:
    BISPAN(BOUNDED_SURFACE *bs, par_box const &range);
    BISPAN(BISPAN const &) = delete;
    BISPAN &operator=(BISPAN const &) = delete;

    // ---- virtual operations, in slot order
    virtual void make_cone(int approximate) = 0;
    virtual void make_hull() = 0;
    virtual void make_box() = 0;
    virtual void make_boundary_angle() = 0;
    virtual ~BISPAN();
    // 1 when the span has (or now has) children.
    virtual int subdivide() = 0;
    virtual int split_u() = 0;
    // A (u, v) guess for a position near the piece.
    virtual par_pos estimate_parms(position const &P) = 0;
    // Whether the span touches the boundary.
    virtual bool on_boundary(BOUNDARY &b);

    // ---- accessors
    par_box const &range() const { return range_; }
    interval range_u() const { return range_.u_range(); }
    interval range_v() const { return range_.v_range(); }
    BOUNDED_SURFACE *bsf() const { return bsf_; }
    surface const *sf() const;
    int split_record() const { return split_record_; }
    BOUNDING_CONE const &bounding_cone() const { return cone_; }

    // ---- cached queries
    box const &bx();
    // Null when the kind cannot build one.
    HULL *hull();
    double max_boundary_angle();
    double cone_angle_lower();
    double cone_angle_upper();
    unit_vector const &cone_axis();
    // The upper angle when already known, else the lower.
    double cone_rough_angle();

    bool subdivided() const { return child_[0] != nullptr; }
    // Null when subdivision failed.
    BISPAN *sub_bispan0();
    BISPAN *sub_bispan1();

    // The box, and the hull when there is one.
    bool clash(position const &P, double tol);
    // True when there is no hull; else trims the chord to the hull.
    bool clash(CHORD &c, double tol);
};

class IMPL_BISPAN : public BISPAN {
public:
    IMPL_BISPAN(BOUNDED_SURFACE *bs, par_box const &range) : BISPAN(bs, range) {}

    void make_cone(int approximate) override;
    void make_hull() override;
    void make_box() override;
    void make_boundary_angle() override;
    ~IMPL_BISPAN() override;
    int subdivide() override;
    int split_u() override;
    par_pos estimate_parms(position const &P) override;
};

class PARA_BISPAN : public BISPAN {
protected:
    int prefer_u_;        // the split-in-u preference
    bs3_surface bs3_;     // owned; may be null

    // Sets the preference from the library's hint (0 none, 1 u, 2 v), else the split record,
    // else the longer range.
    void set_preference(int hint);

public:
    // Takes over the piece; the range is the piece's (the bounded surface's box when null).
    PARA_BISPAN(BOUNDED_SURFACE *bs, bs3_surface piece);

    void make_cone(int approximate) override;
    void make_hull() override;
    void make_box() override;
    void make_boundary_angle() override;
    ~PARA_BISPAN() override;
    int subdivide() override;
    int split_u() override;
    par_pos estimate_parms(position const &P) override;

    bs3_surface bs3() const { return bs3_; }
    int prefer_u() const { return prefer_u_; }
};

class CONVEX_POLYGON;
class SVEC;
class VBL_SING_LIST;
class VBL_SURF;

// VBL_BISPAN: a span over a convex polygon of a vertex blend's domain. A quadrilateral maps
// the unit square bilinearly onto its polygon and approximates its piece by a bicubic Hermite
// patch over (s, t); any other polygon has no approximation and is only split.
class VBL_BISPAN : public PARA_BISPAN {
    CONVEX_POLYGON *polygon_;  // owned; given up to child 0 on a cut
    SVEC *c00_, *c01_, *c10_, *c11_;
    par_vec d10_, d01_, w_;
    VBL_SING_LIST *sing_;      // not owned: the first untrimmed record that concerns the span

    void make_hermite();

public:
    VBL_BISPAN(BOUNDED_SURFACE *bs, CONVEX_POLYGON *polygon, VBL_SING_LIST *chain);

    void make_box() override;
    ~VBL_BISPAN() override;
    int subdivide() override;
    par_pos estimate_parms(position const &P) override;
    bool on_boundary(BOUNDARY &b) override;

    CONVEX_POLYGON *polygon() const { return polygon_; }
    VBL_SING_LIST *sing() const { return sing_; }
    VBL_SURF const *vbl() const;
    par_pos uv00() const;
    par_pos uv01() const;
    par_pos uv10() const;
    par_pos uv11() const;
    // (u, v) = uv00 + s d10 + t d01 + s t w.
    par_pos local_to_global(par_pos const &st) const;
};
