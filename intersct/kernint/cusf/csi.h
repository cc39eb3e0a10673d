#pragma once
// CSI: the intersection of a bounded curve with a bounded surface of any kind, as the roots of
// the signed distance from the curve to the surface along the curve. A subdivision search over
// the curve's span tree and the surface's bispan tree finds close regions (stretches of curve
// whose ends have feet on the surface); the root finder works each region; the roots are then
// classified (on which side of the surface the curve lies before and after each), given fuzzy
// ranges where the curve grazes the surface, pulled back into the bounded surface, and cut at
// its boundaries where curve and surface coincide. A degenerate side of the surface (an apex,
// a pole) is treated first, by sub-intersections with the surface trimmed back around it.
//
// d3_cu_sf_int wraps a CSI for unbounded callers and returns curve_surf_int records.

#include <memory>

#include "intersct/kernint/cusf/close_region.h"
#include "intersct/kernint/cusf/cs_function.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/numeric/root.h"

class BISPAN;
class BOUNDED_CURVE;
class BOUNDED_SURFACE;
class BOUNDARY_FUNCTION;
class CHORD;
class DEGENERATE_BOUNDARY;
class SPAN;
class curve;
class curve_surf_int;
class intcurve;
class interval;
class spline;
class surface;

// The kinds a CSI_ROOT's sides take: 0 outside (the distance is positive there), 1 inside,
// 2 fuzzy (within tolerance of the surface out to the fuzzy end), 3 not classified.
class CSI_ROOT : public ROOT {
    double fuzzy_low_;
    double fuzzy_high_;

public:
    // Takes both values; the coincident end may be null.
    CSI_ROOT(CS_FVAL *value, CS_FVAL *coi_end);
    CSI_ROOT(CSI_ROOT const &other);
    CSI_ROOT &operator=(CSI_ROOT const &other);
    ~CSI_ROOT() override;
    // The sign of v's value, and the fuzzy end at v's parameter when v lies within 2 epsilon
    // of the surface (only ever moved towards the root).
    void classify_entry(FVAL const &v) override;
    void classify_leave(FVAL const &v) override;
    // Fuzzy on that side, out to t (which may be null).
    void classify_entry(double t);
    void classify_leave(double t);

    int fuzzy() const { return fuzzy_low_ != null && fuzzy_high_ != null; }
    double fuzzy_low() const { return fuzzy_low_; }
    double fuzzy_high() const { return fuzzy_high_; }
    void no_fuzz() { fuzzy_low_ = fuzzy_high_ = null; }
    void set_fuzzy(double lo, double hi) {
        fuzzy_low_ = lo;
        fuzzy_high_ = hi;
    }

    CS_FVAL *value() const { return static_cast<CS_FVAL *>(fval_); }
    CS_FVAL *coi_end() const { return static_cast<CS_FVAL *>(coi_); }
    CSI_ROOT *next_root() const { return static_cast<CSI_ROOT *>(next_); }
    CVEC &cvec() { return value()->cvec(); }
    SVEC &svec() { return value()->svec(); }
};

enum CSI_region : int {
    CSI_REGION_RECORDED = 0,  // recorded, or joined to a neighbour
    CSI_REGION_SPLIT = 1,     // cannot be related to the patch: split further
    CSI_REGION_WHOLE = 2      // the whole curve lies in the surface: stop searching
};

// What the treatment of one degenerate side leaves to do; owns everything it holds.
struct CSI_PARTS {
    std::unique_ptr<BOUNDED_SURFACE> surface;
    std::unique_ptr<BOUNDED_CURVE> curve_low;
    std::unique_ptr<BOUNDED_CURVE> curve_high;
    std::unique_ptr<CSI_ROOT> root;
    int done = 0;
    CSI_PARTS();
    ~CSI_PARTS();
};

// The record of the crawls from a singular point.
struct SING_CRAWL {
    std::unique_ptr<interval> low_range;
    std::unique_ptr<interval> high_range;
    std::unique_ptr<CSI_ROOT> root;
    double radius = 0.0;
    int whole = 0;
    CVEC *cvec = nullptr;   // not owned
    SVEC *svec = nullptr;   // not owned
    SING_CRAWL();
    ~SING_CRAWL();
};

class CSI : public CS_FUNCTION {
    CLOSE_REGION *regions_;
    double fuzzy_cos_;
    double boundary_reach_;  // null: the tolerance

    int process_span_bispan(SPAN &span, BISPAN &bispan);
    int coincident(CLOSE_REGION &region);
    CSI_ROOT *remake_root(CSI_ROOT &r);
    void delete_regions();

public:
    CSI();
    // Owns neither the curve nor the surface. angle: crossings at less than it are grazing.
    CSI(BOUNDED_CURVE *bc, BOUNDED_SURFACE *bs, double tol, double angle);
    CSI(CSI const &) = delete;
    CSI &operator=(CSI const &) = delete;

    // ---- virtual operations
    ROOT *merge_roots(ROOT *first, ROOT *second) override;
    bool unmergeable(ROOT *first, ROOT *second) override;
    ROOT *new_root(FVAL *value, FVAL *coi_end) override;
    void strip() override;
    ~CSI() override;
    double third_derivative(double t) override;
    // The curve is tangent to the surface at the value.
    bool flat(FVAL &v) const override;
    // The signed distance (positive on the side of the surface normal) and its derivatives.
    CS_FVAL &cs_fval(CVEC &c, SVEC &s) override;
    // A new intersector of the same class (the caller's).
    virtual CSI *new_CSI(BOUNDED_CURVE *bc, BOUNDED_SURFACE *bs, double tol, double angle);
    // The subdivision search; nonzero to go on.
    virtual int produce_close_regions();

    // The whole intersection; the roots are then on the root list in parameter order.
    int intersect();
    void classify_roots();
    void process_roots();

    // ---- close regions
    CSI_region add_close_region(CHORD const &piece, BISPAN *patch);
    void process_close_regions();
    CLOSE_REGION *close_regions() const { return regions_; }

    // ---- the degenerate side of the surface
    int remove_singularities();
    int analyse_singularity(DEGENERATE_BOUNDARY &bdry, CSI_PARTS &parts);
    int crawl_from_singularity(SING_CRAWL &rec);

    // ---- coincident stretches cut at the surface's boundaries
    void split_at_boundaries();
    int split_coincidence_at_boundary(CSI_ROOT *R, BOUNDARY_FUNCTION &G);

    double fuzzy_cos() const { return fuzzy_cos_; }
    // How near the boundary the curve must pass for a root found past it to be taken onto it:
    // the tolerance unless set (null puts that back).
    void set_boundary_reach(double d) { boundary_reach_ = d; }
    SPAN *root_span();
    BISPAN *root_bispan();
    CSI_ROOT *first_csi_root() const { return static_cast<CSI_ROOT *>(first_root()); }
};

// The subdivision steps of the running search (each intersection keeps its own count: a
// nested intersection leaves the outer one's count as it found it).
int csi_subdivision_steps();
void set_csi_subdivision_steps(int n);
// The step limit of one search.
int const CSI_MAX_SUBDIVISION_STEPS = 2000;
// Whether a singularity treatment is running (its sub-intersections do not split at
// boundaries).
int csi_nested();

// The curve over the interval against the surface over the box (an absent or inverted one:
// the whole range); tol below resabs counts as resabs. The records come in curve-parameter
// order and are the caller's; null when there are none.
curve_surf_int *d3_cu_sf_int(curve const &cu, interval const &range, surface const &sf, par_box const &box,
                             double tol, double angle);
curve_surf_int *d3_cu_sf_int(intcurve const &cu, spline const &sf, double tol, double angle);
