#pragma once
// BOUNDED_SURFACE: a transient view of one surface restricted to a rectangle of its parameter
// space, the object the marching and subdivision solvers work on. It names the four sides of
// the rectangle and builds them on demand, says whether an evaluated point lies inside,
// outside or on a side, holds the root of the span tree, knows where the surface is singular
// and can cut a thin piece away from a singular side. It never owns its surface; it owns
// everything it builds.
//
// Kinds, chosen by BSF_make_bounded_surface from the surface's type: BOUNDED_IMPL_SURFACE for
// the analytic surfaces and every other non-spline one, BOUNDED_PARA_SURFACE for splines
// (spans on a B-spline approximation, internal boundaries at discontinuities). The
// vertex-blend kind derives from the parametric one and overrides the polygon operations.
//
// Side numbering of the rectangle (index, line, direction, surface on the left):
//   0: u = hi u, running up v, yes     1: v = hi v, running up u, no
//   2: u = lo u, running up v, no      3: v = lo v, running up u, yes

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"

class BISPAN;
class BOUNDARY;
class DEGENERATE_BOUNDARY;
class GEOMETRIC_BOUNDARY;
class INTERNAL_BOUNDARY;
class SVEC;
class curve;
class surface;

enum BSF_enclosure : int {
    BSF_INSIDE = 0,
    BSF_OUTSIDE = 1,
    BSF_ON_BOUNDARY = 2
};

enum BSF_null_range : int {
    BSF_VALID_RANGES = 0,
    BSF_NULL_U_RANGE = 1,        // the u interval is shorter than resnor
    BSF_NULL_V_RANGE = 2,
    BSF_NULL_U_AND_V_RANGES = 3
};

class BOUNDED_SURFACE {
protected:
    surface const *sf_;
    par_box box_;
    int periodicity_;        // bit 1: the box spans the u period; bit 2: the v period
    BISPAN *root_;           // owned; null until asked for
    int n_bdry_;
    BOUNDARY **bdry_;        // owned, n_bdry_ slots, each built on first use
    double typical_;         // null while not computed
    int accurate_;           // -1 while not computed

    // Deletes the span tree and every boundary and frees the boundary array.
    void strip();
    // Frees the span tree (kept apart so that the span kinds hook in without this file).
    void delete_root();
    // For a trim back from a singularity: the trimmed marks of this surface's first n sides
    // carried to out, and out's side index (the cut) marked trimmed; whether out is regular at
    // six points along the cut (false when it has no such side).
    bool carry_trims(BOUNDED_SURFACE *out, int n, int index);

public:
    BOUNDED_SURFACE(surface const *s, par_box const &b, int n);
    BOUNDED_SURFACE(BOUNDED_SURFACE const &) = delete;

    // ---- virtual operations, in slot order
    virtual BOUNDARY *make_boundary(int i);
    virtual BISPAN *make_root() = 0;
    virtual BSF_null_range null_range() const;
    virtual ~BOUNDED_SURFACE();
    // Strips, then takes surface, box, periodicity and boundary count; the lazy parts are
    // rebuilt on demand.
    virtual BOUNDED_SURFACE &operator=(BOUNDED_SURFACE const &other);
    // A new bounded surface (the caller's) whose new side passes within d of the singular
    // point of the given boundary; null when that cannot be done.
    virtual BOUNDED_SURFACE *trim_back_from_singularity(double d, DEGENERATE_BOUNDARY &bdry) = 0;
    virtual int number_of_internal_u_boundaries(int order);
    virtual int number_of_internal_v_boundaries(int order);
    // Null where the surface has none (or gives no parameter line there).
    virtual INTERNAL_BOUNDARY *internal_u_boundary(int index, int order);
    virtual INTERNAL_BOUNDARY *internal_v_boundary(int index, int order);
    // A new curve (the caller's) parallel to side i at parameter distance x inside, with its
    // range and (u, v) ends; cu null when there is none.
    virtual void offset_boundary_curve(int i, double x, curve *&cu, interval &range, par_pos &start,
                                       par_pos &end);
    // Parameter vectors from the point to the nearest sides; (null, null) where a direction
    // spans its period.
    virtual void distance_from_boundary(par_vec &d1, par_vec &d2, SVEC &sv);
    // A cheap parametric test.
    virtual bool exterior(SVEC &sv);
    // i1 the side nearest uv, i2 the nearest across it.
    virtual void closest_parametric_boundaries(par_pos const &uv, int &i1, int &i2);
    virtual int non_C2_point(par_pos const &uv) const;

    // ---- accessors
    surface const *sf() const { return sf_; }
    par_box const &range() const { return box_; }
    double lo_u() const { return box_.u_range().start_pt(); }
    double hi_u() const { return box_.u_range().end_pt(); }
    double lo_v() const { return box_.v_range().start_pt(); }
    double hi_v() const { return box_.v_range().end_pt(); }
    int periodicity() const { return periodicity_; }
    bool periodic_u() const { return (periodicity_ & 1) != 0; }
    bool periodic_v() const { return periodicity_ > 1; }
    BISPAN *root();
    BOUNDARY *boundary(int i);
    int number_of_parametric_boundaries() const { return n_bdry_; }
    int number_of_degenerate_boundaries();
    int number_of_geometric_boundaries();
    // The k-th of that kind in index order, null when there are fewer.
    DEGENERATE_BOUNDARY *degenerate_boundary(int k);
    GEOMETRIC_BOUNDARY *geometric_boundary(int k);
    bool regular() { return number_of_degenerate_boundaries() == 0; }
    bool valid_ranges() const { return null_range() == BSF_VALID_RANGES; }
    bool null_u_range() const { return (null_range() & BSF_NULL_U_RANGE) != 0; }
    bool null_v_range() const { return (null_range() & BSF_NULL_V_RANGE) != 0; }
    bool null_u_and_v_ranges() const { return null_range() == BSF_NULL_U_AND_V_RANGES; }
    double typical_Pu_x_Pv();
    int accurate_derivs();
    bool point_is_singular(position const &p);

    // Whether the surface collapses to a point along each side of the box.
    bool sing_lo_u() const;
    bool sing_hi_u() const;
    bool sing_lo_v() const;
    bool sing_hi_v() const;

    // ---- queries on evaluated points (tol a distance in space)
    // The enclosure; on a side, i1 and i2 the one or two sides (-1 where none).
    BSF_enclosure on_boundary(SVEC &sv, int &i1, int &i2, double tol);
    bool on_nth_boundary(SVEC &sv, int i, double tol);
    bool out_of_bounds(SVEC &sv, double tol);
    bool internal(SVEC &sv, double tol);
    // The box shrunk away from singular ends; unbounded in a direction spanning its period.
    par_box safe_range();
};

class BOUNDED_IMPL_SURFACE : public BOUNDED_SURFACE {
public:
    BOUNDED_IMPL_SURFACE(surface const *s, par_box const &b, int n) : BOUNDED_SURFACE(s, b, n) {}
    BISPAN *make_root() override;
    ~BOUNDED_IMPL_SURFACE() override;
    BOUNDED_IMPL_SURFACE &operator=(BOUNDED_SURFACE const &other) override;
    BOUNDED_IMPL_SURFACE &operator=(BOUNDED_IMPL_SURFACE const &other) {
        return operator=(static_cast<BOUNDED_SURFACE const &>(other));
    }
    // Always cuts the u interval.
    BOUNDED_SURFACE *trim_back_from_singularity(double d, DEGENERATE_BOUNDARY &bdry) override;
};

class BOUNDED_PARA_SURFACE : public BOUNDED_SURFACE {
protected:
    // One array per direction for the internal boundaries of orders 1 to 3, with the slot
    // count of each order kept as allocated, so that freeing asks nothing of the surface.
    INTERNAL_BOUNDARY **internal_u_;
    INTERNAL_BOUNDARY **internal_v_;
    int n_internal_u_[3];
    int n_internal_v_[3];

    void free_internal();
    // The discontinuities of the given order that count inside the box (v values for the
    // boundaries along u), the first `room` of them into out; answers their number.
    int internal_values(bool along_u, int order, double *out, int room);

public:
    BOUNDED_PARA_SURFACE(surface const *s, par_box const &b, int n);
    BISPAN *make_root() override;
    ~BOUNDED_PARA_SURFACE() override;
    BOUNDED_PARA_SURFACE &operator=(BOUNDED_SURFACE const &other) override;
    // Never the member-wise copy: the internal boundaries are this object's own.
    BOUNDED_PARA_SURFACE &operator=(BOUNDED_PARA_SURFACE const &other) {
        return operator=(static_cast<BOUNDED_SURFACE const &>(other));
    }
    BOUNDED_SURFACE *trim_back_from_singularity(double d, DEGENERATE_BOUNDARY &bdry) override;
    int number_of_internal_u_boundaries(int order) override;
    int number_of_internal_v_boundaries(int order) override;
    INTERNAL_BOUNDARY *internal_u_boundary(int index, int order) override;
    INTERNAL_BOUNDARY *internal_v_boundary(int index, int order) override;
};

// The only way the rest of the system makes a bounded surface; the caller owns the result.
BOUNDED_SURFACE *BSF_make_bounded_surface(surface const *s, par_box const &b);

// True when length exceeds 1e-9 of the surface's typical |Pu x Pv|.
bool acceptable_normal_length(double const &length, BOUNDED_SURFACE &bsf);

// (null, null, null): the position of a point not yet evaluated.
extern position const BSF_null_position;
