#pragma once
// skin_spl_sur: the surface through an ordered set of section curves. v runs across the
// sections (section i at v_knots[i]), u along them (the same fraction of every section's
// range). Between neighbouring sections the surface is the cubic Hermite blend in v of the two
// section points and of a cross tangent at each: fixed vectors, tangent surfaces (a loft:
// perpendicular to the section, or an estimate turned into the tangent plane) or estimates
// from the neighbouring sections. In arc-length mode the interior knots follow the chord
// lengths between the sections at the u evaluated. Surfaces restored from files before 202
// evaluate by older rules (two_one_skin). Saved id "skinsur".
//
// An arc-length evaluation rewrites the interior v_knots although eval is const: two
// evaluations of one surface must not run at the same time.

#include <vector>

#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/interval.h"

class curve;
class extension_info;
class surface;
class option_header;
class skin_spl_sur;

// The option "regen_skin_approx" (logical, off): a restored skin rebuilds its approximation.
extern option_header regen_skin_approx_option;

// The approximation of the skin over the ranges on the grid of the section and v values; the
// caller owns it. actual_tol is the requested tolerance when above 0, else 10 x resfit.
bs3_surface make_skin_approx(skin_spl_sur const &sur, interval const &u_range, interval const &v_range,
                             double const &req_tol, double &actual_tol);
// The approximation of a 2.1 skin: equally spaced values refined against the surface.
bs3_surface make_skin_approx_old(skin_spl_sur const &sur, interval const &u_range, interval const &v_range,
                                 double const &req_tol, double &actual_tol);
// The measured distance of approx from the skin.
double surface_tolerance(skin_spl_sur const &sur, bs3_surface &approx);
// Rebuilds the approximation of the skin at tol over its ranges; TRUE.
int regen_approx_surf(skin_spl_sur &sur, double tol);

class skin_spl_sur : public spl_sur {
    friend bs3_surface make_skin_approx(skin_spl_sur const &, interval const &, interval const &, double const &,
                                        double &);
    friend bs3_surface make_skin_approx_old(skin_spl_sur const &, interval const &, interval const &,
                                            double const &, double &);
    friend int regen_approx_surf(skin_spl_sur &, double);
    friend subtype_object *restore_skin_spl_sur();
    // The extender of crossings carries the sections further and makes the approximation again.
    friend par_box skin_spl_sur_extender(spl_sur &, par_box const &, int, extension_info &, extension_info &);

protected:
    int num_curves;
    std::vector<double> natural_derivs;   // 2 per section, or empty (no matching)
    std::vector<double> matching_derivs;  // empty whenever natural_derivs is
    int arc_param;                        // 1: ARC, 0: ISO
    int perpendicular;                    // 1: PERPENDICULAR, 0: SKIN
    int two_one_skin;                     // 1: the older evaluation and approximation
    ENTITY_LIST curves;                   // owned section curves (curve pointers)
    std::vector<vector> tangents;         // one per section, or empty
    std::vector<surface *> tangent_surfaces;  // owned, entries may be null; empty when all are
    std::vector<double> tangent_factors;  // empty with tangent_surfaces, or when not given
    mutable std::vector<double> v_knots;  // interior entries rewritten by arc-length evaluation

    // The last evaluation, for a repeat at the same parameters (fits and minimisers ask again
    // at a point just evaluated); forgotten whenever the skin data change.
    struct last_evaluation {
        bool valid = false, has_first = false, has_second = false;
        double u = 0.0, v = 0.0;
        position P;
        vector first[2], second[3];
    };
    mutable last_evaluation last_eval;
    void forget_evaluation() const { last_eval.valid = false; }

    skin_spl_sur();
    void initialize();
    // Deletes every owned section and tangent surface and empties the arrays.
    void release_data();
    // Copies the skin data of other (not the spl_sur part) into this emptied surface.
    void copy_skin_data(skin_spl_sur const &other);
    // The shared body of the constructors after the data are in place.
    void complete();
    // Copies of the n sections with their knots appended; raises on a missing section.
    void take_sections(int n, curve **cs, double *knots);
    // The sections' natural end lengths and the matching ones asked for (the natural where a
    // list is null); nothing when both lists are null.
    void take_end_lengths(double *start_derivs, double *end_derivs);
    // split_u (in_u) or split_v at x.
    void split_in(int in_u, double x, spl_sur *pieces[2]);

    curve const *section(int i) const { return reinterpret_cast<curve const *>(curves[i]); }

    void eval_skin(par_pos const &uv, position &P, vector *first, vector *second) const;
    void eval_2p1_skin(par_pos const &uv, position &P, vector *first, vector *second) const;

    // The section data of span k at uv for the data operations: kdu[j] holds d/du and d2/du2
    // of knot k - 1 + j (zeros where the knots stay put); out the twelve vectors in their order.
    void span_section_data(par_pos const &uv, int need1, int need2, int k, double const kdu[4][2],
                           vector *const out[12]) const;

    void remap_and_eval(int i, curve const *c, double u, position &P, vector &d1 = NULL_REF,
                        vector &d2 = NULL_REF, vector &d3 = NULL_REF) const;
    void zk_calculate_surface_normal_dervs(par_pos const &uv, int need1, int need2, position P, curve const *c,
                                           surface const *s, vector *out) const;

    void debug_data(char const *leader, int brief, FILE *fp) const;

public:
    // Reads what save_data writes (the restore function's step).
    void restore_data();

    // Through n sections at the knots; start and end derivative lengths and tangents optional.
    skin_spl_sur(int arc_param, int n, curve **curves, double *knots, double *start_derivs = nullptr,
                 double *end_derivs = nullptr, vector *tangents = nullptr);
    // A loft: takes the tangent surfaces on success (the caller keeps them when this raises).
    skin_spl_sur(int arc_param, int perpendicular, int n, curve **curves, double *knots, double *start_derivs,
                 double *end_derivs, surface **surfaces, double *factors);
    skin_spl_sur(skin_spl_sur const &other);
    skin_spl_sur &operator=(skin_spl_sur const &) = delete;
    ~skin_spl_sur() override;

    int get_num_curves() const { return num_curves; }
    int get_arc_param() const { return arc_param; }
    int get_perpendicular() const { return perpendicular; }
    int get_two_one_skin() const { return two_one_skin; }
    void set_arc_param(int a) {
        forget_evaluation();
        arc_param = a ? 1 : 0;
    }
    double const *get_v_knots() const { return v_knots.data(); }
    curve const *get_curve(int i) const { return i >= 0 && i < num_curves ? section(i) : nullptr; }
    int has_natural_derivs() const { return !natural_derivs.empty(); }
    int has_tangents() const { return !tangents.empty(); }
    vector const *get_tangents() const { return tangents.empty() ? nullptr : tangents.data(); }
    int has_tangent_surfaces() const { return !tangent_surfaces.empty(); }
    surface const *get_tangent_surface(int i) const {
        return i >= 0 && i < (int)tangent_surfaces.size() ? tangent_surfaces[i] : nullptr;
    }
    double const *get_tangent_factors() const { return tangent_factors.empty() ? nullptr : tangent_factors.data(); }
    double const *get_natural_derivs() const { return natural_derivs.empty() ? nullptr : natural_derivs.data(); }

    // The section data of the evaluation at uv: the points c0 and c1 of the sections at the
    // ends of the v span holding uv.v, their first and second u-derivatives, the cross tangents
    // n0 and n1 there (rates per unit of v) with theirs, and the span's index. The iso data take
    // the knots as they stand; the arc-length data first recompute the interior knots at uv.u
    // (rewriting v_knots) and give in kd0 and kd1 the value, d/du and d2/du2 of the span's two
    // knots (zeros unless need1 with more than two sections). need1: first partials are
    // wanted (also when only second ones are); need2: second partials. BAD_UV_VALUE when no
    // span holds v. n0_u, n0_uu, n1_u and n1_uu are zero where the tangents do not vary.
    void calculate_iso_data(par_pos const &uv, int need1, int need2, vector &c0, vector &c0_u, vector &c0_uu,
                            vector &c1, vector &c1_u, vector &c1_uu, vector &n0, vector &n0_u, vector &n0_uu,
                            vector &n1, vector &n1_u, vector &n1_uu, int &span) const;
    void calculate_arcwise_data(par_pos const &uv, int need1, int need2, double *kd0, double *kd1, vector &c0,
                                vector &c0_u, vector &c0_uu, vector &c1, vector &c1_u, vector &c1_uu, vector &n0,
                                vector &n0_u, vector &n0_uu, vector &n1, vector &n1_u, vector &n1_uu,
                                int &span) const;
    // The weights of the cubic blend across span at uv.v, each set of four for c0, n0, n1 and
    // c1 in that order: w of the point; wu and wuu the u-derivatives of the weights through
    // knots that move with u (from the triples kd0 and kd1 when arcwise; else the knots stay put,
    // kd0 and kd1 are not read and these weights are zero); wv and wvv the first and second
    // v-derivatives of w, wuv the u-derivative of wv. w always; wu and wv with need1; wuu, wvv
    // and wuv with need2.
    void compute_bernstein_polynomials(int need1, int need2, int span, par_pos const &uv, double *kd0, double *kd1,
                                       int arcwise, double &w_c0, double &w_n0, double &w_n1, double &w_c1,
                                       double &wu_c0, double &wu_n0, double &wu_n1, double &wu_c1, double &wuu_c0,
                                       double &wuu_n0, double &wuu_n1, double &wuu_c1, double &wv_c0,
                                       double &wv_n0, double &wv_n1, double &wv_c1, double &wvv_c0,
                                       double &wvv_n0, double &wvv_n1, double &wvv_c1, double &wuv_c0,
                                       double &wuv_n0, double &wuv_n1, double &wuv_c1) const;

    // The irregularities of the intcurve sections into the u discontinuities (called by the
    // extender of crossings as by the constructors).
    void curve_add_discontinuities();

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    void save() const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;
    void shift_u(double d) override;
    void shift_v(double d) override;
    void split_u(double t, spl_sur *pieces[2]) override;
    void split_v(double t, spl_sur *pieces[2]) override;
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    void eval(par_pos const &uv, position &P, vector *first = nullptr, vector *second = nullptr) const override;
    int accurate_derivs(par_box const &range = NULL_REF) const override;
    curve *u_param_line(double v, spline const &owner) const override;
    curve *v_param_line(double u, spline const &owner) const override;
};

subtype_object *restore_skin_spl_sur();
