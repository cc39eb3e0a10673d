#pragma once
// SPAN: a node of a bounded curve's subdivision tree. It caches a box, a cone bounding the
// tangents and a cylinder enclosing its piece of curve, each made on first request. A child's
// ends are its parent's points; only the root owns its ends.
// IMPL_SPAN is the kind for the analytic curves, which ask the curve itself; PARA_SPAN works
// on a piece of an intersection curve's B-spline approximation; INEXACT_PARA_SPAN is a piece
// so short against the fit tolerance that its box comes from the exact curve.

#include "kernel/bounded/bounding_cone.h"
#include "kernel/bounded/cvec.h"
#include "kernel/kerngeom/curve/curve_boundcyl.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "outside/nurbkit/bs_handles.h"

class BOUNDED_CURVE;
class curve;

class SPAN {
protected:
    CVEC *start_;
    CVEC *end_;
    int owns_ends_;
    CVEC mid_;
    box box_;
    SPAN *child_[2];
    BOUNDING_CONE cone_;
    curve_boundcyl cyl_;

public:
    SPAN(BOUNDED_CURVE *bc, interval const &range);
    SPAN(CVEC *a, CVEC *b);
    SPAN(SPAN const &) = delete;
    SPAN &operator=(SPAN const &) = delete;

    virtual void make_cone(int lower) = 0;
    virtual void make_cylinder() = 0;
    virtual void make_box() = 0;
    virtual ~SPAN();
    virtual int subdivide() = 0;
    virtual double estimate_parm(position const &X) = 0;
    virtual int discontinuities();

    interval range() const;
    BOUNDED_CURVE *bcu() const { return start_->bcu(); }
    curve const *cu() const { return start_->cu(); }
    CVEC *start_cvec() const { return start_; }
    CVEC *end_cvec() const { return end_; }
    CVEC *mid_cvec() { return &mid_; }

    box const &bx();
    curve_boundcyl const &bounding_cylinder();
    BOUNDING_CONE const &bounding_cone() const { return cone_; }
    unit_vector const &cone_axis();
    double cone_angle_lower();
    double cone_angle_upper();
    double cone_rough_angle();

    bool subdivided() const { return child_[0] != nullptr; }
    SPAN *sub_span0();
    SPAN *sub_span1();
};

class IMPL_SPAN : public SPAN {
public:
    IMPL_SPAN(BOUNDED_CURVE *bc, interval const &range) : SPAN(bc, range) {}
    IMPL_SPAN(CVEC *a, CVEC *b) : SPAN(a, b) {}

    void make_cone(int lower) override;
    void make_cylinder() override;
    void make_box() override;
    ~IMPL_SPAN() override;
    int subdivide() override;
    double estimate_parm(position const &X) override;
};

class PARA_SPAN : public SPAN {
protected:
    bs3_curve bs3_;  // owned

    // The fit tolerance of the intersection curve.
    double fitol() const;

public:
    PARA_SPAN(BOUNDED_CURVE *bc, bs3_curve piece);
    PARA_SPAN(bs3_curve piece, CVEC *a, CVEC *b);

    void make_cone(int lower) override;
    void make_cylinder() override;
    void make_box() override;
    ~PARA_SPAN() override;
    int subdivide() override;
    double estimate_parm(position const &X) override;
    int discontinuities() override;

    bs3_curve bs3() const { return bs3_; }
};

class INEXACT_PARA_SPAN : public PARA_SPAN {
public:
    INEXACT_PARA_SPAN(bs3_curve piece, CVEC *a, CVEC *b) : PARA_SPAN(piece, a, b) {}

    void make_box() override;
    ~INEXACT_PARA_SPAN() override;
    int subdivide() override;
    int discontinuities() override;
};
