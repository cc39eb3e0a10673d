#pragma once
// SSI: the surface-surface intersector as a surface function. On the parameters of one of the
// two bounded surfaces (the base) its value is the signed distance from the base point, moved
// by the base offset along the base normal, to the other surface moved by its offset,
// measured along the other normal at the foot. Its zero set is the intersection of the two
// (offset) surfaces. SSI_FVAL is its value: a base point and the foot on the other surface.

#include "intersct/kernint/march/surf_func.h"
#include "intersct/kernint/march/surf_fval.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"

class SSI;
class help_point;

class SSI_FVAL : public SURF_FVAL {
    SVEC other_;
    position offset_point_;  // x = null while not computed

public:
    explicit SSI_FVAL(SSI *ssi);
    SSI_FVAL(SSI_FVAL const &other);

    void reset() override;
    FVAL_2V &operator=(FVAL_2V const &other) override;
    FVAL_2V *copy() const override;
    ~SSI_FVAL() override;
    bool degenerate() override;
    void move_to_base_range() override;
    void adjust_period(FVAL_2V &ref) override;
    int mergeable(FVAL_2V &w, double tol) override;

    SVEC &other() override { return other_; }
    int overwrite_svec(par_pos const &uv, vector const &dir = NULL_REF) override;
    int overwrite_svec_side(par_pos const &uv, int uside, int vside) override;
    // Both points placed as given (no relaxation), then evaluated.
    int overwrite_svecs(par_pos const &base_uv, par_pos const &other_uv, vector const &dir = NULL_REF);
    position const &P() override;
    unit_vector T(par_vec const &dir) override;
    vector K(par_vec const &dir) override;
    int tangents(unit_vector &t, vector &dt_du, vector &dt_dv, par_vec const &dir) override;
    // (null, null) where the (offset) tangent plane gives no direction.
    par_vec base_direction(vector const &d) override;
    par_vec other_direction(vector const &d) override;
    int tangency() override;
    // Both points onto the intersection near target (in the plane normal to dir when given),
    // by the relaxation that suits the two surfaces' kinds (ssi_relax.cpp): 1 when the value
    // is then evaluated and zero.
    int relax(position const &target, unit_vector const &dir = NULL_REF) override;

    SSI *ssi() const;
    position const &offset_point() const { return offset_point_; }
    void set_offset_point(position const &p) { offset_point_ = p; }
    void set_other(SVEC const &o) { other_ = o; }

private:
    // Relaxes the other point onto the foot from the offset point: 0 when it cannot.
    int place_other();
    void sides_from_other_direction(vector const &d);
};

class SSI : public SURF_FUNC {
    BOUNDED_SURFACE *bsf0_;
    BOUNDED_SURFACE *bsf1_;
    double offset0_;
    double offset1_;
    int *base_bdry_flags;
    int *other_bdry_flags;
    par_pos saved_other_uv;

    void pick_surface();
    // The current value at the own and opposite points of a boundary, evaluated.
    void place_coi_value(GEOMETRIC_BOUNDARY &bdry, SVEC &own, SVEC &opp);
    void place_on(BOUNDED_SURFACE *base, BOUNDED_SURFACE *other);

public:
    // base_flag nonzero: the first surface is the base; 0: the better one is chosen.
    SSI(BOUNDED_SURFACE *bsf0, BOUNDED_SURFACE *bsf1, box const &region, double fit_tol, double epsilon,
        int completeness, int safe_area, int base_flag, double offset0 = 0.0, double offset1 = 0.0);
    SSI();
    ~SSI() override;
    SSI(SSI const &) = delete;
    SSI &operator=(SSI const &) = delete;

    int special_termination(STEP &step) override;
    int evaluate_third(FVAL_2V &v, double &fuuu, double &fuuv, double &fuvv, double &fvvv) override;
    void save_state() override;
    void restore_state() override;
    void reset_state(FVAL_2V &value) override;
    int internal(FVAL_2V &v, double tol) override;
    int out_of_bounds(FVAL_2V &v, double tol) override;
    int total_boundaries() override;
    surface const &sf0() override;
    surface const &sf1() override;
    BOUNDED_SURFACE *bsf0() override { return bsf0_; }
    BOUNDED_SURFACE *bsf1() override { return bsf1_; }
    SURF_FVAL &mid_fval(SURF_FVAL &a, SURF_FVAL &b) override;
    int evaluate_surf_fval(SURF_FVAL &v) override;
    // Until the subdivision of the intersector proper: a bispan whose box (widened by the base
    // offset) misses the other surface's box (widened by its offset) or the box of interest.
    int no_root_in_bispan(BISPAN &b) override;
    // The base surface's boundaries by the function along them, then each boundary of the other
    // surface not yet processed through process_ssi_boundary.
    void process_boundaries() override;
    // The points where the boundary curve meets the opposite surface become tracer points;
    // the index of a boundary of the other surface found along it (-1: none).
    int process_ssi_boundary(GEOMETRIC_BOUNDARY &b, int report);
    // The stretch of the boundary curve from c0 to c1 lying on the opposite surface (s0 and s1
    // its points there): coincident records split at the points where the surfaces touch,
    // each a terminator.
    void add_ssi_coi_bdry_curve(GEOMETRIC_BOUNDARY &bdry, CVEC &c0, SVEC &s0, CVEC &c1, SVEC &s1);
    // The index of the opposite surface's geometric boundary that the stretch [t0, t1] of the
    // boundary curve runs along (s0, s1 its ends there), or -1.
    int common_boundary_index(GEOMETRIC_BOUNDARY &bdry, double t0, double t1, SVEC &s0, SVEC &s1);
    // Whether a boundary curve meets the opposite surface through the general curve-surface
    // intersector: an intersection curve, a spline opposite surface or an irregular one.
    static int use_csi_from_ssi(BOUNDED_CURVE &bcu, BOUNDED_SURFACE &bsf);

protected:
    // ---- boundary points (ssi_boundary.cpp, ssi_csi.cpp, ssi_turning.cpp)
    // One point where a boundary curve meets the opposite surface, as either intersector gives it.
    struct bdry_hit {
        double t;           // curve parameter
        double lo, hi;      // fuzzy range along the curve (null where none)
        vector D;           // curve derivative at t
        bool tangent;       // the curve touches the opposite surface there
        bool a, b, c, d;    // outside before, inside before, outside after, inside after
        bool enter;         // enters the opposite surface's inside, before the side rules
    };
    // The tracer point of a hit whose opposite point is opp (steps shared by both intersectors).
    void process_ssi_bdry_hit(GEOMETRIC_BOUNDARY &bdry, SVEC &opp, bdry_hit const &hit);
    // A stretch of the boundary curve from c0 to c1 on the opposite surface (s0, s1) unless it
    // is empty: the common boundary index when report is set, -1 without, -2 when nothing was added.
    int process_ssi_stretch(GEOMETRIC_BOUNDARY &bdry, CVEC &c0, SVEC &s0, CVEC &c1, SVEC &s1, int report);
    // The boundary curve against the opposite surface through the analytic intersector, or CSI.
    int process_record_boundary(GEOMETRIC_BOUNDARY &bdry, int report);
    int process_csi_boundary(GEOMETRIC_BOUNDARY &bdry, int report);
    // A touching point of the current value examined by its turning point: 1 when a tracer
    // point has been made for it, 0 when it goes on to be classified.
    int boundary_turning_point(GEOMETRIC_BOUNDARY &bdry, double r);
    int turning_point_made(GEOMETRIC_BOUNDARY &bdry, FVAL_2V &k, double r);
    // The current value as an isolated point or a terminator.
    void add_isolated_or_terminator(FVAL_2V &v, double r);

public:
    int base_pcurve() override;
    int other_pcurve() override;
    intcurve *make_nt_intcurve(bs3_curve bs3, double fit_tol, bs2_curve &pc0, bs2_curve &pc1,
                               interval range) override;
    int reverse_curves() override { return reversed(); }

    // Accessors.
    SSI_FVAL &ssi_fval() const { return *static_cast<SSI_FVAL *>(current_fval()); }
    SVEC &base() const { return ssi_fval().base(); }
    SVEC &other() const { return ssi_fval().other(); }
    bool reversed() const { return base_surface != nullptr && base_surface != bsf0_; }
    SVEC &svec0() const { return reversed() ? other() : base(); }
    SVEC &svec1() const { return reversed() ? base() : other(); }
    BOUNDED_SURFACE *other_bsf() const { return reversed() ? bsf0_ : bsf1_; }
    surface const &other_sf() const;
    double offset0() const { return offset0_; }
    double offset1() const { return offset1_; }
    double base_offset() const { return reversed() ? offset1_ : offset0_; }
    double other_offset() const { return reversed() ? offset0_ : offset1_; }
    int base_bdry_processed(int i) const { return base_bdry_flags ? base_bdry_flags[i] : 0; }
    int other_bdry_processed(int i) const { return other_bdry_flags ? other_bdry_flags[i] : 0; }
    void set_base_bdry_processed(int i, int value) {
        if (base_bdry_flags)
            base_bdry_flags[i] = value;
    }
    void set_other_bdry_processed(int i, int value) {
        if (other_bdry_flags)
            other_bdry_flags[i] = value;
    }
    // ---- the entry (ssi_entry.cpp)
    // One run over an intersector the caller built and seeded: the function's result list,
    // which it still holds (remove_results before destroying it to keep the list).
    surf_surf_int *intersect();
    // A caller's hint placed on both surfaces, evaluated and recorded by its kind (entry and
    // exit exchanged when the second surface is the base).
    void place_hint(help_point const &hp);
    // One surface an offset of the other, or both offsets of one surface.
    int offsets_of_one_surface();
    // The two (offset) points of the current value lie within resabs.
    int points_meet();

    // ---- extra start points (ssi_help_points.cpp)
    // One more help point or terminator from a region no curve has visited: 1 when one was
    // recorded, 0 once every region has been visited. Counts coincident regions on the way.
    int extra_help_points() override;

    // Where a step from inside to outside left either bounded surface: the intersector's own
    // value on the boundary crossed (ssi_boundary_point.cpp), or NULL_REF.
    FVAL_2V &boundary_point(FVAL_2V &inside, FVAL_2V &outside) override;

    // ---- singular points (ssi_singular.cpp)
    int find_degenerate_help_points_of_order(int order) override;
    int special_singularity_processing(DEGENERATE_BOUNDARY *b) override;
    void other_singularity_processing() override;
    // A degenerate boundary of the other surface whose point lies on the base surface: a
    // singular terminator with one branch per curve leaving it.
    void add_terminator_at_other_singularity(DEGENERATE_BOUNDARY *b);
    // A degenerate boundary of the base surface whose point is singular on the other surface
    // too: a terminator for each curve arriving there.
    void add_terminators_at_coincident_singularities(DEGENERATE_BOUNDARY *b);

    // ---- regions (ssi_regions.cpp)
    // Both surfaces split together into the pairs of nodes that may meet, each a region;
    // 0 when the call limit was passed (the regions made so far stay).
    int subdivide() override;
    int process_bispans(BISPAN &base_node, BISPAN &other_node);
    void add_ssi_region(BISPAN &base_node, BISPAN &other_node, int seek);

    // Largest normal curvature times offset below which marching goes on.
    static double offset_curvature_limit() { return 0.95; }
};
