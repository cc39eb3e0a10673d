#pragma once
// VBL_SURF: the procedural definition of an n-sided vertex blend, the patch that fills the gap
// where several blends meet at a vertex. It is parametrised over the regular n-gon whose
// inscribed circle is the unit circle about (0, 0); side i of the polygon runs from corner i - 1
// to corner i (modulo n), corner i lying at polar angle (2i + 1)π/n, side 0 being the vertical
// side at u = 1. Side i carries boundary geometry i (BDY_GEOM): the curve along which the blend
// meets its neighbour and the cross-boundary derivative it matches there. The surface point is a
// weighted sum of n corner interpolants built from the sides:
//   S(p) = Σ b_i(p) Q_i(s_i(p), t_i(p)) / Σ b_i(p),
// Q_i and b_i belonging to corner i - 1. Outside the polygon a blend with a B-spline
// approximation moves over to the approximation.
//
// The sides are set up once, on the first query that needs them, and again after a transform;
// evaluation writes the cache and the sides even through constant operations, so one surface
// must not be evaluated from two threads at once.
//
// VBL_OFFSURF is the definition of a blend offset from another.

#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"

class BDY_GEOM;
class VBL_HEIGHT_FUNCTION;
class box;
class curve;
class ellipse;
class pcurve;

// How a parameter position is evaluated: the exact surface, the approximation alone, or the two
// blended with the weight w of the cache.
enum blend_coord_type { coords_exact = 0, coords_approx = 1, coords_blended = 2 };

// How far a fit measure looks: fully; at span mid-points only; or fully until the error found
// exceeds the tolerance, then at mid-points only (the mode then turns to 1).
enum error_type { error_full = 0, error_mid_points = 1, error_full_until_over = 2 };

// What a vertex blend keeps between calls; one per surface, never shared.
class VBL_CACHE {
public:
    char bounds_done = 0;
    position centre;
    char got_centre = 0;
    int outside0 = -1, outside1 = -1;
    double w = 0.0, wu = 0.0, wv = 0.0, wuu = 0.0, wuv = 0.0, wvv = 0.0;
    char skip_zero_b = 0;
    double S_b = 0.0, S_bu = 0.0, S_bv = 0.0, S_buu = 0.0, S_buv = 0.0, S_bvv = 0.0;
    int accurate_level = -1;
    int continuity = -2;
    // The corner whose interpolant alone answers where every weight vanishes; -1 none.
    int lone_corner = -1;
};

class VBL_SURF : public spl_sur {
    friend class VBL_HEIGHT_FUNCTION;

protected:
    VBL_CACHE *cache;  // owned
    int n_;
    double angle;      // 3.1415926535898 / n
    double cos_angle_;
    double sin_angle;
    double coord_tol;  // 0 until the approximation is made
    int grid_size;
    BDY_GEOM **bdy;    // owned array of n owned sides
    VBL_SURF *inv_surf;
    // What a restore left the approximation's rebuild with (see spl_sur::settle): the saved
    // grid (0: none usable) and error.
    int deferred_grid_ = 0;
    double deferred_err_ = -1.0;

    // The approximation restore makes: from the saved grid and error, else afresh.
    void make_restored_sur(int grid, double err);

    void _initialize();
    int _allocate(int n);
    int _reallocate(int n);
    void _deallocate();
    void _reset() const;
    void _copy_vbl(VBL_SURF const &other);
    // Stores a new side in slot i, deleting what was there.
    void _store(int i, BDY_GEOM *side);

    // ---- by index: side k is entry k mod n
    BDY_GEOM &B(int k) const { return *bdy[((k % n_) + n_) % n_]; }
    double _s(int i) const;
    double &_su(int i) const;
    double &_sv(int i) const;
    double &_suu(int i) const;
    double &_suv(int i) const;
    double &_svv(int i) const;
    void _set_s(int i, double s) const;
    double _t(int i) const;
    double _tu(int i) const;
    double _tv(int i) const;
    double _tuu(int i) const;
    double _tuv(int i) const;
    double _tvv(int i) const;
    double &_tu_r(int i) const;
    double &_tv_r(int i) const;
    double &_tuu_r(int i) const;
    double &_tuv_r(int i) const;
    double &_tvv_r(int i) const;
    void _set_t(int i, double t) const;
    double _sine(int i) const;
    double _cosine(int i) const;
    double _sine_1(int i) const;
    double _cosine_1(int i) const;
    par_pos const &_vertex(int i) const;
    par_dir &_l1(int i) const;
    par_dir &_l2(int i) const;
    par_pos &_uvp(int i) const;
    double &_b(int i) const;
    double &_bu(int i) const;
    double &_bv(int i) const;
    double &_buu(int i) const;
    double &_buv(int i) const;
    double &_bvv(int i) const;
    vector &_Q(int i) const;
    vector &_Qs(int i) const;
    vector &_Qt(int i) const;
    vector &_Qss(int i) const;
    vector &_Qst(int i) const;
    vector &_Qtt(int i) const;
    position &_centre() const { return cache->centre; }
    char &_got_centre() const { return cache->got_centre; }
    double &_S_b() const { return cache->S_b; }
    double &_S_bu() const { return cache->S_bu; }
    double &_S_bv() const { return cache->S_bv; }
    double &_S_buu() const { return cache->S_buu; }
    double &_S_buv() const { return cache->S_buv; }
    double &_S_bvv() const { return cache->S_bvv; }

    // ---- evaluation
    virtual blend_coord_type _eval_with_offset(par_pos const &p, position &P, vector *dP, vector *ddP) const;
    blend_coord_type _eval_no_offset(par_pos const &p, position &P, vector *dP, vector *ddP) const;
    blend_coord_type _setup(par_pos const &p, int level) const;
    void _ensure_bounds() const;
    void _ensure_coords(par_pos const &p, int level) const;
    blend_coord_type _decide_coord_type() const;
    void _ensure_blend_fn(int level) const;
    void _compute_blend_param(int i, int level, double &F, double *Fd, double *Fdd) const;
    void _eval_internal(position &P, vector *dP, vector *ddP) const;
    void _ensure_bs(par_pos const &p, int level) const;
    void _ensure_points(int level) const;
    void _ensure_Qs(int level) const;
    // Whether corner interpolant i takes part in the sum.
    bool _uses(int i) const;
    // Third and fourth derivatives by differences of level L at p + a and p + b.
    void vbl_fd_derivs(par_pos const &p, vector **derivs, int k, int L, par_vec const &a, par_vec const &b) const;
    void vbl_fd_steps(par_pos const &p, par_vec &a, par_vec &b) const;
    // The twist correction at a corner, W0 = DD0 of the side after it, W1 = DD1 of the side
    // before it: out = T, T_s, T_t, T_ss, T_ts, T_tt to the level asked for.
    static void vbl_twist_term(double s, double t, int differs, vector const &W0, vector const &W1, int level,
                               vector out[6]);
    // The inversion: exact asks for a last parametrisation when the relaxed foot is not P.
    par_pos vbl_invert(position const &P, par_pos const &guess, int exact) const;
    // One approximation of grid size m; err < 0 is measured (stopping early above tol).
    bs3_surface vbl_make_approx(int m, int mode, double &err, double tol) const;
    // The largest distance between the surface and the approximation s, as far as measured.
    double vbl_sur_fit_error(bs3_surface s, int m, double tol) const;
    // An empty piece of this kind for a split: the same side count (and offset).
    virtual VBL_SURF *_new_piece() const;
    void _split(int dir, double t, spl_sur *pieces[2]);
    // The plain blend's offset range, whatever the kind.
    interval _suggest_offset() const;
    // The number of interpolation points the output patches start from, at most 50: 4, or
    // more along a circular side of large radius for the tolerances given.
    int _output_start_count(double pos_tol, double norm_tol) const;
    // The offset of the plain blend under this surface's sides by d, or null.
    VBL_SURF *_offset_by(double d) const;

public:
    // No sides.
    VBL_SURF();
    // n empty sides, to be filled by set_geometry.
    explicit VBL_SURF(int n);
    // The other's approximation and sides copied; the copy sets its sides up again.
    VBL_SURF(VBL_SURF const &other);
    virtual VBL_SURF &operator=(VBL_SURF const &other);
    ~VBL_SURF() override;

    static int id();
    int type() const override;
    char const *type_name() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    // The sides, the grid size and the fit tolerance; never the approximation.
    void save_data() const override;
    // Reads what save_data writes and makes the approximation again (or leaves that to first
    // use, where its holder allows).
    void restore_data();
    // The rebuild restore left to first use, made now.
    void make_deferred_approximation();
    // As a spline definition compares (type, fit tolerance, approximation); two surfaces that
    // both still wait for their rebuild are first told apart by their sides' construction data.
    int operator==(subtype_object const &other) const override;
    subtrans_object *copy() const override;
    // Transforms the approximation and the sides; they are set up again on the next query.
    void operator*=(transf const &t) override;
    void split_u(double t, spl_sur *pieces[2]) override;
    void split_v(double t, spl_sur *pieces[2]) override;
    // Vertex blends are never joined: both surfaces stay as they are.
    void append_u(spl_sur &other) override;
    void append_v(spl_sur &other) override;
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    void point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    using spl_sur::point_perp;
    int test_point_tol(position const &P, double tol, par_pos const &guess = NULL_REF,
                       par_pos &param = NULL_REF) const override;
    // At a point where the normal vanishes, the normal a little towards the centre.
    unit_vector point_outdir(position const &P, par_pos const &guess = NULL_REF) const override;
    par_vec param_unitvec(unit_vector const &dir, par_pos const &uv) const override;
    // first = [Su, Sv], second = [Suu, Suv, Svv]; second without first is allowed.
    void eval(par_pos const &uv, position &P, vector *first = nullptr, vector *second = nullptr) const override;
    // Levels 3 and 4 by differences: answers nd for nd <= 2, else -k, k the highest level filled.
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    // 2 when every side is accurate, else 1; worked out once.
    int accurate_derivs(par_box const &range = NULL_REF) const override;

    // ---- building the sides: side i made and stored, replacing what was there
    void set_geometry(int i, pcurve const &pc, int cross_curve, curve const &space, double fullness, int smooth0,
                      int smooth1, unit_vector const &magic = NULL_REF);
    void set_geometry(int i, curve const &c, unit_vector const &normal, double a, double b, double fullness,
                      int cross_curve, int smooth0, int smooth1, unit_vector const &magic = NULL_REF);
    void set_geometry(int i, ellipse const &e, double a, double b, double fullness, int cross_curve, int smooth0,
                      int smooth1, unit_vector const &magic = NULL_REF);
    void set_geometry(int i, ellipse const &e, double a, double b, position const &centre, double fullness,
                      int cross_curve, int smooth0, int smooth1, unit_vector const &magic = NULL_REF);
    void set_geometry(int i, ellipse const &e, double a, double b, pcurve const &p, double fullness,
                      int cross_curve, int smooth0, int smooth1, unit_vector const &magic = NULL_REF);
    void set_geometry(int i, ellipse const &e, double a, double b, vector const &twist0, vector const &twist1,
                      double fullness, int cross_curve, int smooth0, int smooth1,
                      unit_vector const &magic = NULL_REF);
    void set_geometry(int i, position const &p, unit_vector const &normal0, unit_vector const &normal1,
                      double fullness, int cross_curve, int smooth0, int smooth1,
                      unit_vector const &magic = NULL_REF);
    void set_geometry(int i, curve const &c, double a, double b, double fullness, int cross_curve,
                      unit_vector const &magic = NULL_REF);

    // ---- queries
    // The number of sides.
    virtual int n() const { return n_; }
    double cos_angle() const { return cos_angle_; }
    // The (u, v) of corner i, the start of side i + 1; i is taken modulo n.
    virtual par_pos vertex(int i) const;
    // The geometry of side i, set up so that its corner data are valid.
    virtual BDY_GEOM *boundary(int i) const;
    // 1 when the surface is well formed: along its sides, and inside, where its normal neither
    // vanishes nor turns over between the points of a grid, nor along rays in from the sides.
    int check() const;
    // The smallest continuity of the sides (1 where a corner's twists differ, else 2).
    int get_continuity() const;

    // The blend's parameter box: u from the far corner to 1, v symmetric.
    virtual par_box vbl_param_range() const;
    interval vbl_param_range_u() const;
    interval vbl_param_range_v() const;
    // 1 when uv lies in the polygon (with resnor slack).
    int on_surface(par_pos const &uv) const;
    // 1 when the line u = const meets side i: v there (null for a side along the line) and,
    // when t is given, the fraction along the side.
    int v_for_u_on_i(int i, double u, double &v, double &t = NULL_REF) const;
    int u_for_v_on_i(int i, double v, double &u, double &t = NULL_REF) const;
    // The polygon's range at u (at v); empty when the line misses it.
    interval v_range_for_u(double u) const;
    interval u_range_for_v(double v) const;
    // The side whose sector holds uv (-1 only for input that is not finite), and the
    // coefficient of corner k when uv is written as a combination of the ends of side k.
    int vbl_sector(par_pos const &uv) const;
    double vbl_side_fraction(par_pos const &uv, int k) const;
    // A first (u, v) for a position. at_corner (when given) is set to 1 when the guess is
    // exact at a corner of the polygon or of the triangle net; it is never cleared.
    virtual par_pos param_guess(position const &P, int &at_corner) const;
    // The foot of P on the sides, from side and t, moving across neighbours; 1 when found.
    int bdy_relax(position const &P, double &t, int &side) const;
    // Replaces the approximation (deleting the old): tolerance tol (at least resabs), the
    // grid size from grid when it is given and above 1 (with err the known fit error), else
    // measured; 10 passes at most. Null, fit tolerance -1, when none was within tol.
    bs3_surface make_sur(double tol, int &grid = NULL_REF, int mode = 0, double err = -1.0);
    int approx_grid_size() const { return grid_size; }
    double approx_coord_tol() const { return coord_tol; }
    // A new curve along side i (the caller's) or null, its parameter range and its ends in
    // (u, v), corners i - 1 and i.
    virtual curve *boundary_curve(int i, double &t0, double &t1, par_pos &start, par_pos &end) const;
    // Whether side i collapses to a point.
    virtual bool boundary_degenerate(int i) const;
    // The lines of constant v and of constant u across the polygon, on S (null where the
    // line misses the polygon or has no length).
    curve *u_param_line(double v, spline const &S) const override;
    curve *v_param_line(double u, spline const &S) const override;
    // A new offset definition at distance d, or null when none can be made.
    virtual VBL_SURF *offset(double d) const;
    // Patch a's point at (s, t) of the unit square: uv always set, P and derivs[0] = [Ps, Pt],
    // derivs[1] = [Pss, Pst, Ptt] as asked; the number of levels made (count at most 2), 0
    // outside the square.
    int st_evaluate(int a, par_pos const &st, par_pos &uv, position &P = NULL_REF, vector **derivs = nullptr,
                    int count = 0, evaluate_surface_quadrant q = evaluate_surface_unknown) const;
    // n four-sided patches (a new array of new patches, the caller's), patch a over the
    // quadrilateral of st_evaluate, within the two tolerances where 50 points a direction
    // suffice. The tolerances are taken positive, at least resabs and resabs / 100, and come
    // back as the errors reached; count becomes n. An error raised meanwhile frees every patch
    // made and passes on, count and the array untouched.
    bs3_surf_def **make_output_surs(int &count, double &pos_tol, double &norm_tol) const;
    // Patch a interpolating nu x nv points of its square, or null where the surface gives too
    // few derivatives. Each error asked for goes in as its tolerance and comes back measured:
    // the position error along the shared edges and inside, the errors along the boundary
    // edges 1 (across, nu) and 3 (along, nv). A measure that may grow stops looking closely
    // once its tolerance is exceeded.
    bs3_surf_def *make_approximating_patch(int side, int nu, int nv, double &pos_err = NULL_REF,
                                           double &norm_err_across = NULL_REF, double &norm_err_along = NULL_REF,
                                           int may_grow_u = 0, int may_grow_v = 0) const;
    // The largest distance from the surface along an edge of patch a (0: t = 0, 1: t = 1,
    // 2: s = 0, 3: s = 1) to the patch's edge; 0 on a collapsed side.
    double st_measure_side_fit(bs3_surf_def *patch, int side, int edge, error_type &mode, double tol) const;
    // The largest distance from the surface over patch a's square to the patch.
    double st_measure_interior_fit(bs3_surf_def *patch, int side, error_type &mode, double tol) const;
    // A box holding the surface: its extremes along the axes and the sides' boxes.
    virtual box vbl_bound() const;
    // The distances for which an offset stays regular.
    virtual interval suggest_offset() const;
};

// The blend moved by a signed distance along the unit normal of its base, the blend of the
// same sides; its approximation, when there is one, approximates the offset surface.
class VBL_OFFSURF : public VBL_SURF {
protected:
    double offset_;

    blend_coord_type _eval_with_offset(par_pos const &p, position &P, vector *dP, vector *ddP) const override;
    // The base's Suuu, Suuv, Suvv, Svvv at p where it has them, else 0.
    void _base_third_derivs(par_pos const &p, vector T[4]) const;
    VBL_SURF *_new_piece() const override;

public:
    // Empty, for restore.
    VBL_OFFSURF();
    // n empty sides at distance d.
    VBL_OFFSURF(int n, double d);
    VBL_OFFSURF(VBL_OFFSURF const &other);
    VBL_OFFSURF &operator=(VBL_OFFSURF const &other);
    VBL_SURF &operator=(VBL_SURF const &other) override;
    ~VBL_OFFSURF() override;

    double offset_distance() const { return offset_; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    // The distance, then the blend's record.
    void save_data() const override;
    void restore_data();
    subtrans_object *copy() const override;
    // The distance scales with the transform.
    void operator*=(transf const &t) override;
    // Nothing above second order: for nd > 2 the negative of the highest level filled.
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    // One less than the base's, not below 0.
    int accurate_derivs(par_box const &range = NULL_REF) const override;
    box vbl_bound() const override;
    // The parameter line along side i over [0, 1], with the corners.
    curve *boundary_curve(int i, double &t0, double &t1, par_pos &start, par_pos &end) const override;
    bool boundary_degenerate(int i) const override;
    VBL_SURF *offset(double d) const override;
    interval suggest_offset() const override;
};

class intcurve;
class surface;

// The curve along the polygon's straight line from A to B, parametrised from t0 to t1, on S;
// null when its ends coincide or its parameter range has no length. The counts it uses: m main
// points, k fine ones at each end; answers their total.
intcurve *vbl_param_line(VBL_SURF const &s, par_pos const &A, par_pos const &B, double t0, double t1,
                         surface const &S);
int vbl_param_line_counts(VBL_SURF const &s, par_pos const &A, par_pos const &B, int &m, int &k);

// Called by the kernel's start-up so that the blend's registrations for restore are linked.
void VBL_SURF_savres_anchor();
