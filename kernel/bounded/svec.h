#pragma once
// SVEC: an evaluated point on a bounded surface. It keeps the parameters, the sides from which
// the surface is evaluated, the position and the partial derivatives up to the sixth order,
// the unit normal and the kind of singularity, each computed the first time it is asked for
// and kept until the point moves. Near a degenerate boundary it hands the normal and its
// derivatives to its boundary cache, and falls back on finite differences (FD_CACHE) where
// analytic derivatives of the normal are missing.
//
// Points are plain values of one operation; the bounded surface must outlive them.

#include "kernel/kerngeom/surface/evaluate_surface_quadrant.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class BOUNDED_SURFACE;
class BOUNDARY;
class CVEC;
class DEGENERATE_BOUNDARY;
class BDRY_CACHE;
class FD_CACHE;
class CURVATURE_MATRIX;
class THIRD_RANK_TENSOR;
class surface;

// The regularity class of a point.
enum SVEC_TYPE : int {
    SVEC_UNKNOWN = 0,          // not yet classified
    SVEC_REGULAR = 1,          // Pu × Pv gives the normal, or the normal is otherwise well defined
    SVEC_BADLY_SINGULAR = 2,   // no normal can be found
    SVEC_SINGULAR_FIRST = 3,   // normal from first derivatives across a degenerate boundary
    SVEC_SINGULAR_SECOND = 4   // normal from second derivatives across a degenerate boundary
};

class SVEC {
    BOUNDED_SURFACE *bsf_;
    par_pos uv_;                 // u = null: parameters not yet found
    position P_;
    vector first_[2];            // Pu, Pv
    vector second_[3];           // Puu, Puv, Pvv
    vector *derivs_[6];          // order k + 1 at entry k; entries 2 to 5 owned, made on demand
    int nd_;                     // orders held; -1 nothing, 0 the position only
    int n_accurate_;             // -1 while not counted
    unit_vector N_;              // all components null while not computed
    BOUNDARY *bdry_;             // null while not looked for
    SVEC_TYPE type_;
    BDRY_CACHE *bdry_cache_;     // owned
    FD_CACHE *fd_cache_;         // owned
    int uside_;
    int vside_;
    evaluate_surface_quadrant quadrant_;

    void initialize(BOUNDED_SURFACE *bs, double u, double v, int uside, int vside);
    void set_sides(int uside, int vside);
    void copy_data(SVEC const &other);
    int get_data(int n, int nacc);
    void get_normal();
    void get_boundary();
    vector *order_array(int order);

public:
    // No bounded surface, parameters null, nothing held; usable after assignment.
    SVEC();
    // Nothing evaluated. A side of 99 is worked out from where the parameter lies in the box.
    SVEC(BOUNDED_SURFACE *bs, double u, double v, int uside = 99, int vside = 99);
    SVEC(BOUNDED_SURFACE *bs, par_pos const &uv, int uside = 99, int vside = 99);
    // Known by its position only; its parameters are found on the first call of uv().
    SVEC(BOUNDED_SURFACE *bs, position const &p);
    // The data are copied, never the caches.
    SVEC(SVEC const &other);
    SVEC &operator=(SVEC const &other);
    ~SVEC();

    // Moving drops every held quantity and marks the caches stale; nothing is freed.
    SVEC &overwrite(double u, double v, int uside = 99, int vside = 99);
    SVEC &overwrite(par_pos const &uv, int uside = 99, int vside = 99);
    // Parameters null, the position p held.
    SVEC &overwrite(position const &p, int uside = 99, int vside = 99);

    // ---- enquiries that never evaluate
    BOUNDED_SURFACE *bsf() const { return bsf_; }
    // The null reference when there is no bounded surface.
    surface const &sf() const;
    int uside() const { return uside_; }
    int vside() const { return vside_; }
    evaluate_surface_quadrant quadrant() const { return quadrant_; }
    int n_accurate_derivs() const { return n_accurate_; }
    int n_derivs() const { return nd_; }
    bool uv_unset() const;
    bool unset() const;

    // ---- evaluation on demand
    // Parametrises a point known by its position first.
    par_pos const &uv();
    double u() { return uv().u; }
    double v() { return uv().v; }
    // Evaluates when fewer than n orders are held; nacc orders are needed accurately (-1: n).
    // Answers the orders held, or n when nothing was needed.
    int prepare_data(int n, int nacc = -1);
    position const &P();
    vector const &Pu();
    vector const &Pv();
    vector const &Puu();
    vector const &Puv();
    vector const &Pvv();
    vector const &Puuu();
    vector const &Puuv();
    vector const &Puvv();
    vector const &Pvvv();
    vector const &Puuuu();
    vector const &Puuuv();
    vector const &Puuvv();
    vector const &Puvvv();
    vector const &Pvvvv();
    // Component index (1 = pure u) of order 1..6; the zero vector otherwise.
    vector const &derivative(int order, int index);

    // ---- normal and classification
    unit_vector const &N();
    SVEC_TYPE type();
    bool regular() { return type() == SVEC_REGULAR; }
    bool badly_singular() { return type() == SVEC_BADLY_SINGULAR; }
    bool treatably_singular() {
        SVEC_TYPE t = type();
        return t != SVEC_REGULAR && t != SVEC_BADLY_SINGULAR;
    }
    BOUNDARY *boundary();
    DEGENERATE_BOUNDARY *degenerate_boundary();
    BDRY_CACHE &bdry_cache();
    FD_CACHE &fd_cache();
    // The space direction across the degenerate boundary.
    vector singular_direction();

    // ---- derived geometry
    // The parameter-space vector whose image under (Pu, Pv) best matches d; (null, null) at a
    // badly singular point.
    par_vec direction(vector const &d);
    // That vector and its u and v derivatives for fixed d; 0 when the first fundamental form is
    // degenerate.
    int directions(vector const &d, par_vec &duv, par_vec &duv_u, par_vec &duv_v);
    // The unit normal and its derivatives to order n (1..3) in Nd: Nu, Nv, Nuu, Nuv, Nvv, Nuuu,
    // Nuuv, Nuvv, Nvvv. fd allows finite differences: -1 every order, 0 never, 1 the first,
    // 2 or more the first and second. Answers the orders filled, -1 at a badly singular point.
    int normals(unit_vector &Nout, vector *Nd, int n, int &n_accurate = NULL_REF, int fd = 0);
    // An orthonormal tangent frame (U along u, V = N × U) with its u and v derivatives, valid
    // also where Pu vanishes; 1 on success.
    int UV_vecs(vector &U, vector &Uu, vector &Uv, vector &V, vector &Vu, vector &Vv);
    // 1 when the principal curvatures differ; 0 at an umbilic (d1 along Pu), a flat point or
    // where they cannot be found.
    int principal_directions(unit_vector &Nout, unit_vector &d1, unit_vector &d2);
    // Normal curvature along d; null at a badly singular point.
    double kn(vector const &d);
    // Signed distance of X from the tangent plane with the normal and second derivatives of
    // the distance function in H and, when T is given, the third. Answers -1, 1, 2 or 3.
    int distance(position const &X, double &dist, CURVATURE_MATRIX &H, THIRD_RANK_TENSOR &T = NULL_REF);
    // The parameters brought into the box by whole periods; the point does not move.
    par_pos base_uv();
    // Whole periods so that each parameter lies within half a period of ref; data are kept.
    void adjust_period(par_pos const &ref);

    // ---- relaxation onto the surface (svec_relax.cpp)
    // To the foot of the perpendicular from X; 1 on success. skip_newton skips the plain
    // Newton stage.
    int relax(position const &X, int skip_newton = 0);
    // relax with a first guess from the span tree where the point has none.
    int estimate_and_relax(position const &X, int skip_newton = 0);
    // Parameters of a position on the surface; 1 when found.
    int parametrise(position const &X);
    // At a singular point that the curve of cv runs into: the parameters on the degenerate
    // side that continue the curve. 0 when no two regular points near it could be found.
    int parametrise_singular(CVEC &cv, int forward);
};

// The omitted surface point (a function value without a second surface answers it).
template <>
SVEC &null_ref_object<SVEC>();
