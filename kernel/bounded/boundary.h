#pragma once
// BOUNDARY: one straight side of the parameter region of a bounded surface, a segment from a
// start to an end point of (u, v) space that knows on which side the surface lies. Each
// boundary has its own coordinates, r along the segment and s across it (positive to the
// left), and converts points, parameter vectors and partial derivatives up to the fifth order
// between (u, v) and (r, s). An axis-parallel side has a direction of exactly (0, ±1) or
// (±1, 0), so its conversions only copy, swap and negate.
//
// Kinds: GEOMETRIC_BOUNDARY (a real edge, with the surface's curve along it),
// DEGENERATE_BOUNDARY (a side the surface collapses to one point: a pole, an apex),
// PERIODIC_BOUNDARY (the surface carries on across it) and INTERNAL_BOUNDARY (a parameter
// line of a spline surface where it is not smooth).
//
// Boundaries are made and owned by their bounded surface; they never raise.

#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class BOUNDED_SURFACE;
class BOUNDED_CURVE;
class curve;
class surface;

enum BOUNDARY_TYPE : int {
    BDY_GEOMETRIC = 0,
    BDY_DEGENERATE = 1,
    BDY_PERIODIC = 2,
    BDY_INTERNAL = 3
};

// Where an evaluated point lies against one boundary.
enum BDY_SVEC_code : int {
    BDY_SVEC_INSIDE = 0,   // on the surface's side
    BDY_SVEC_OUTSIDE = 1,  // on the other side
    BDY_SVEC_ON = 2        // on the boundary within the tolerance
};

class BOUNDARY {
protected:
    int index_;
    BOUNDED_SURFACE *bsf_;
    par_pos uv0_;
    par_pos uv1_;
    int sf_on_left_;
    int trimmed_;
    par_vec dir_;    // end - start
    double length_;
    double a_;       // unit direction (a, b); null each for a side of length exactly 0
    double b_;

    BOUNDARY(BOUNDARY const &other) = default;
    BOUNDARY &operator=(BOUNDARY const &other) = default;

public:
    BOUNDARY(int index, BOUNDED_SURFACE *bs, par_pos const &start, par_pos const &end, int sf_on_left);

    // ---- virtual operations, in slot order
    virtual BOUNDARY_TYPE type() const = 0;
    virtual ~BOUNDARY();
    // The unit direction of the boundary in space at the point, with its r and s derivatives
    // when asked for.
    virtual unit_vector R(SVEC &sv, vector &Rr = NULL_REF, vector &Rs = NULL_REF);

    // ---- enquiries
    int index() const { return index_; }
    BOUNDED_SURFACE *bsf() const { return bsf_; }
    surface const &sf() const;
    par_pos const &uv0() const { return uv0_; }
    par_pos const &uv1() const { return uv1_; }
    int sf_on_left() const { return sf_on_left_; }
    int trimmed() const { return trimmed_; }
    void set_trimmed() { trimmed_ = 1; }
    double length() const { return length_; }
    double a() const { return a_; }
    double b() const { return b_; }
    double aa() const { return a_ * a_; }
    double ab() const { return a_ * b_; }
    double bb() const { return b_ * b_; }
    double aaa() const { return a_ * a_ * a_; }
    double aab() const { return a_ * a_ * b_; }
    double abb() const { return a_ * b_ * b_; }
    double bbb() const { return b_ * b_ * b_; }
    double aaaa() const { return aa() * aa(); }
    double aaab() const { return aaa() * b_; }
    double aabb() const { return aa() * bb(); }
    double abbb() const { return a_ * bbb(); }
    double bbbb() const { return bb() * bb(); }
    double aaaaa() const { return aaaa() * a_; }
    double aaaab() const { return aaaa() * b_; }
    double aaabb() const { return aaa() * bb(); }
    double aabbb() const { return aa() * bbb(); }
    double abbbb() const { return a_ * bbbb(); }
    double bbbbb() const { return bbbb() * b_; }
    // (1 - t) start + t end.
    par_pos interp(double t) const;
    par_pos mid_point() const;
    // [0, length].
    interval r_range() const;
    par_dir r_axis() const;
    par_dir s_axis() const;
    bool u_boundary() const { return b_ == 0.0; }
    bool v_boundary() const { return a_ == 0.0; }
    bool geometric() const { return type() == BDY_GEOMETRIC; }
    bool degenerate() const { return type() == BDY_DEGENERATE; }
    bool periodic() const { return type() == BDY_PERIODIC; }
    bool internal() const { return type() == BDY_INTERNAL; }

    // ---- coordinate conversions; each list of one order runs by falling power of the first
    // variable (u before v, r before s)
    par_pos uv_to_rs(par_pos const &uv) const;
    par_pos rs_to_uv(par_pos const &rs) const;
    par_vec uv_to_rs(par_vec const &duv) const;
    par_vec rs_to_uv(par_vec const &drs) const;
    void duv_to_drs(vector const &Pu, vector const &Pv, vector &Pr, vector &Ps) const;
    void duv_to_drs(double fu, double fv, double &fr, double &fs) const;
    void drs_to_duv(vector const &Pr, vector const &Ps, vector &Pu, vector &Pv) const;
    void dduv_to_ddrs(vector const &Puu, vector const &Puv, vector const &Pvv, vector &Prr, vector &Prs,
                      vector &Pss) const;
    void dduv_to_ddrs(double fuu, double fuv, double fvv, double &frr, double &frs, double &fss) const;
    void ddrs_to_dduv(vector const &Prr, vector const &Prs, vector const &Pss, vector &Puu, vector &Puv,
                      vector &Pvv) const;
    void ddduv_to_dddrs(double fuuu, double fuuv, double fuvv, double fvvv, double &frrr, double &frrs,
                        double &frss, double &fsss) const;
    void ddduv_to_dddrs(vector const &Puuu, vector const &Puuv, vector const &Puvv, vector const &Pvvv,
                        vector &Prrr, vector &Prrs, vector &Prss, vector &Psss) const;
    void dddrs_to_ddduv(vector const &Prrr, vector const &Prrs, vector const &Prss, vector const &Psss,
                        vector &Puuu, vector &Puuv, vector &Puvv, vector &Pvvv) const;
    void dddduv_to_ddddrs(vector const &Puuuu, vector const &Puuuv, vector const &Puuvv, vector const &Puvvv,
                          vector const &Pvvvv, vector &Prrrr, vector &Prrrs, vector &Prrss, vector &Prsss,
                          vector &Pssss) const;
    void ddddduv_to_dddddrs(vector const &Puuuuu, vector const &Puuuuv, vector const &Puuuvv,
                            vector const &Puuvvv, vector const &Puvvvv, vector const &Pvvvvv, vector &Prrrrr,
                            vector &Prrrrs, vector &Prrrss, vector &Prrsss, vector &Prssss,
                            vector &Psssss) const;
    // Any order k from 1 to 5: in[0..k] in (u, v) to out[0..k] in (r, s), and back.
    void duv_to_drs(int k, vector const *in, vector *out) const;
    void drs_to_duv(int k, vector const *in, vector *out) const;

    // ---- evaluated points
    // The r and s derivatives of the surface at the point, as far as the outputs are given.
    // Answers the highest order delivered (1 to 4).
    int natural_derivs(SVEC &sv, vector &Pr, vector &Ps, vector &Prr = NULL_REF, vector &Prs = NULL_REF,
                       vector &Pss = NULL_REF, vector &Prrr = NULL_REF, vector &Prrs = NULL_REF,
                       vector &Prss = NULL_REF, vector &Psss = NULL_REF, vector &Prrrr = NULL_REF,
                       vector &Prrrs = NULL_REF, vector &Prrss = NULL_REF, vector &Prsss = NULL_REF,
                       vector &Pssss = NULL_REF);
    // A space vector out of the surface across the boundary.
    vector outwards(SVEC &sv);
    BDY_SVEC_code svec_on_boundary(SVEC &sv, double tol);
    // Signed parameter distance of uv from the boundary line (-s: negative inside when the
    // surface is on the left) and its rates along d1 and d2 when those are given.
    double distance(par_pos const &uv, par_vec const &d1 = NULL_REF, par_vec const &d2 = NULL_REF,
                    double &rate1 = NULL_REF, double &rate2 = NULL_REF) const;
};

class GEOMETRIC_BOUNDARY : public BOUNDARY {
protected:
    curve *cu_;             // owned, may be null
    BOUNDED_CURVE *bcu_;    // owned, null when the curve is

public:
    // Takes the curve; its parameter runs linearly with r, range's low end at the start.
    GEOMETRIC_BOUNDARY(int index, BOUNDED_SURFACE *bs, par_pos const &start, par_pos const &end, int sf_on_left,
                       curve *c, interval const &range);
    // Two boundaries must never own one curve, and nothing copies a boundary.
    GEOMETRIC_BOUNDARY(GEOMETRIC_BOUNDARY const &) = delete;
    GEOMETRIC_BOUNDARY &operator=(GEOMETRIC_BOUNDARY const &) = delete;
    BOUNDARY_TYPE type() const override { return BDY_GEOMETRIC; }
    ~GEOMETRIC_BOUNDARY() override;

    curve *cu() const { return cu_; }
    BOUNDED_CURVE *bcu() const { return bcu_; }
    // The (u, v) at curve parameter t, and its rate (the same for every t).
    par_pos uv(double t) const;
    par_vec duv(double t) const;
    // Evaluation sides for a point on the boundary looking along it by sense and into the surface.
    int uside(int sense) const;
    int vside(int sense) const;
    // The surface's discontinuities strictly between the ends (u or v boundary; none for an
    // oblique one): a pointer into the surface's array, n their number.
    double const *discontinuities(int &n, int order) const;
    int discontinuous_at(double t) const;
};

class INTERNAL_BOUNDARY : public GEOMETRIC_BOUNDARY {
    int order_;

public:
    INTERNAL_BOUNDARY(int index, BOUNDED_SURFACE *bs, par_pos const &start, par_pos const &end, curve *c,
                      interval const &range, int order);
    BOUNDARY_TYPE type() const override { return BDY_INTERNAL; }
    ~INTERNAL_BOUNDARY() override;

    int order() const { return order_; }
    // The side from which points on it are evaluated.
    void set_side(int side) { sf_on_left_ = side; }
    // Re-evaluates the point at the same parameters from the other side of the discontinuity.
    void swap_svec(SVEC &sv) const;
};

class DEGENERATE_BOUNDARY : public BOUNDARY {
    position P_;         // the one point the side maps to
    SVEC_TYPE svec_type_;  // of points on it; unknown until asked

protected:
    SVEC_TYPE get_svec_type();

public:
    DEGENERATE_BOUNDARY(int index, BOUNDED_SURFACE *bs, par_pos const &start, par_pos const &end, int sf_on_left);
    DEGENERATE_BOUNDARY(DEGENERATE_BOUNDARY const &other) = default;
    DEGENERATE_BOUNDARY &operator=(DEGENERATE_BOUNDARY const &other) = default;
    BOUNDARY_TYPE type() const override { return BDY_DEGENERATE; }
    ~DEGENERATE_BOUNDARY() override;
    unit_vector R(SVEC &sv, vector &Rr = NULL_REF, vector &Rs = NULL_REF) override;

    position const &P() const { return P_; }
    // The kind of the point at the mid point, found once.
    SVEC_TYPE svec_type();
};

class PERIODIC_BOUNDARY : public BOUNDARY {
public:
    PERIODIC_BOUNDARY(int index, BOUNDED_SURFACE *bs, par_pos const &start, par_pos const &end, int sf_on_left);
    PERIODIC_BOUNDARY(PERIODIC_BOUNDARY const &other) = default;
    PERIODIC_BOUNDARY &operator=(PERIODIC_BOUNDARY const &other) = default;
    BOUNDARY_TYPE type() const override { return BDY_PERIODIC; }
    ~PERIODIC_BOUNDARY() override;
};
