/*
 * Represents a curve over a parameter range that may reach past the curve's own ends, continuing
 * it there along a straight tangent or as a mirror image of its inside. Each object owns a copy of
 * the defining curve, cut to the original range, next to the B-spline approximation held by the
 * int_cur base. The approximation is built once in the main constructor, whereas exact evaluation
 * goes back to the defining curve and works out the continuation point by point. The two must
 * describe the same shape, so transforms and reparametrisations are applied to both. Callers enter
 * through zk_extend_curve, which builds such an object only when a plain subset will not do.
 */
#include "kernel/derived/subset_int_cur.h"

#include <string.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// The entry with the null name ends the list. The numeric values matter as well as the names,
// because saves below version 200 write the bare integer.
enum_entry const extension_entries[] = {
    {CURVE_EXTENSION_CURVATURE, "curvature"}, {CURVE_EXTENSION_TANGENT, "tangent"}, {-1, nullptr}};

// Static construction ties the saved name to its restore function. The string has to stay the same
// as the one type_name returns.
restore_subtype_def subsetintcur_def("subsetintcur", restore_subset_int_cur);

// Both conditions are needed: a high enough level with no debug file open must not lead to a write
// through a null pointer.
bool tracing(unsigned level) { return curve_module_header.level >= level && debug_file_ptr != nullptr; }

void trace(char const *text) {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "%s", text);
}

// Receives the arrays that bs3_curve_to_array allocates and frees them however the block is left.
// Copying is deleted because two holders would free the same arrays.
struct curve_arrays {
    position *pts = nullptr;
    double *weights = nullptr;
    double *knots = nullptr;
    curve_arrays() = default;
    curve_arrays(curve_arrays const &) = delete;
    curve_arrays &operator=(curve_arrays const &) = delete;
    ~curve_arrays() {
        delete[] pts;
        delete[] weights;
        delete[] knots;
    }
};

bool is_intcurve(curve const &c) { return dynamic_cast<intcurve const *>(&c) != nullptr; }

// Both ends are inclusive, so a range counts as inside itself: 0..10 and 2..8 are inside 0..10,
// 2..11 is not. An infinite range on either side gives false.
bool inside(interval const &range, interval const &R) {
    return range.finite() && R.finite() && range.start_pt() >= R.start_pt() && range.end_pt() <= R.end_pt();
}

// approx continued past one end (the high end when at_high) to new_end: a straight Hermite
// piece along the end derivative, or the mirror image of the strip as long inside. Null when
// the piece does not connect.
bs3_curve extend_bs3_curve_end(curve const &c, bs3_curve approx, int at_high, double new_end,
                               CURVE_EXTENSION_TYPE ext) {
    // Works on a copy, so approx stays with the caller whether or not the extension succeeds.
    bs3_owner work(bs3_curve_copy(approx));
    interval const r = bs3_curve_range(work.get());
    double const e = at_high ? r.end_pt() : r.start_pt();
    bs3_owner piece;
    if (ext == CURVE_EXTENSION_TANGENT) {
        unit_vector const T = at_high ? bs3_curve_end_tangent(work.get()) : bs3_curve_start_tangent(work.get());
        position const E = at_high ? bs3_curve_end(work.get()) : bs3_curve_start(work.get());
        // The far point is placed with the full derivative, not the unit tangent, so that the
        // straight piece runs at the curve's own speed. With E at the origin, D = (2,0,0), e = 10
        // and new_end = 12 it ends at (4,0,0).
        vector const D = c.eval_deriv(e);
        position pts[2];
        double params[2];
        if (at_high) {
            pts[0] = E, pts[1] = E + (new_end - e) * D;
            params[0] = e, params[1] = new_end;
        } else {
            pts[0] = E - (e - new_end) * D, pts[1] = E;
            params[0] = new_end, params[1] = e;
        }
        vector const dirs[2] = {T, T};
        piece.reset(bs3_curve_hermite_interp(2, pts, dirs, params));
    } else {
        // s is new_end reflected about the boundary, the inner end of the strip to mirror. For a
        // curve over 0..10 extended to 12, s is 8 and the strip 8..10 supplies 10..12; extended
        // down to -3, s is 3 and the strip is 0..3.
        double const s = 2.0 * e - new_end;
        // The mirror can reach no further than the curve is long. Over 0..10 a new_end of 21 would
        // need a strip starting at -1, and that raises an error.
        if (at_high ? s < r.start_pt() : s > r.end_pt())
            sys_error(EXTENSION_TOO_BIG);
        // The split changes its argument: the part below s is returned and split is left holding
        // the part above. Both go into owners at once, so the unused one is freed.
        bs3_curve split = bs3_curve_copy(work.get());
        bs3_owner below(bs3_curve_split(split, s));
        bs3_owner above(split);
        bs3_owner strip(at_high ? above.release() : below.release());
        if (strip.get() == nullptr)
            sys_error(NULL_EXTENSION);
        int degree = 0, rational = 0, form = 0, n = 0, m = 0;
        curve_arrays a;
        bs3_curve_to_array(strip.get(), degree, rational, form, n, a.pts, a.weights, m, a.knots);
        if (a.pts == nullptr || n < 2)
            sys_error(NULL_EXTENSION);
        position const Pend = at_high ? a.pts[n - 1] : a.pts[0];
        // The last control leg gives the normal of the mirror plane. At the low end it points out
        // of the curve as well, but the sign has no effect because u enters the reflection twice.
        // When the two end control points coincide, L is 0, u is zero and the points are only
        // reversed, not reflected.
        vector const leg = Pend - (at_high ? a.pts[n - 2] : a.pts[1]);
        double const L = leg.len();
        vector const u = L > 0.0 ? leg / L : vector(0, 0, 0);
        std::vector<position> pts((size_t)n);
        std::vector<double> weights(rational ? (size_t)n : 0);
        // Each control point is reflected in the plane through Pend, and the order is reversed
        // because the image runs away from the boundary. Weights are unchanged by a reflection and
        // only follow their points to the new places.
        for (int i = 0; i < n; ++i) {
            position const Q = a.pts[i];
            pts[n - 1 - i] = Q - 2.0 * ((Q - Pend) % u) * u;
            if (rational)
                weights[n - 1 - i] = a.weights[i];
        }
        // Knots are reflected about the boundary knot and reversed to keep them ascending. With K
        // = 10 the knots 8, 8, 10, 10 become 10, 10, 12, 12, so the piece starts exactly where the
        // curve stops.
        double const K = at_high ? a.knots[m - 1] : a.knots[0];
        std::vector<double> knots((size_t)m);
        for (int k = 0; k < m; ++k)
            knots[m - 1 - k] = 2.0 * K - a.knots[k];
        piece.reset(bs3_curve_from_ctrlpts(degree, rational, 0, 0, n, pts.data(), rational ? weights.data() : nullptr,
                                         resabs, m, knots.data(), resnor));
    }
    if (piece.get() == nullptr)
        return nullptr;
    // The pieces in parameter order: the new one after the curve at the high end, before it at
    // the low end.
    bs3_curve const joined = at_high ? bs3_curve_connect(work.get(), piece.get()) : bs3_curve_connect(piece.get(), work.get());
    // Ownership is given up only after a successful connection; on this return the owners still
    // hold both pieces.
    if (joined == nullptr)
        return nullptr;
    // The connection took both pieces.
    work.release();
    piece.release();
    return joined;
}

}  // namespace

// Shared by save_data and restore_data, so a name changed here changes what both accept.
enum_table const curve_extension_type_table(extension_entries);

// A reference to this empty function makes the linker take this object file from a library, and
// with it the static registration above.
void subset_int_cur_anchor() {}

// ---- construction

subset_int_cur::subset_int_cur() : ext_type(CURVE_EXTENSION_CURVATURE), subset_curve(nullptr) {}

// The order of the body matters. make_sub_approx reads subset_curve and ext_type, so both are set
// before it runs, and held lets go only once nothing further can raise.
subset_int_cur::subset_int_cur(curve const &c, interval const &orig, interval const &range,
                               CURVE_EXTENSION_TYPE const &ext)
    : int_cur(nullptr, 0.0, NULL_REF, NULL_REF, nullptr, nullptr, NULL_REF, NULL_REF), ext_type(ext),
      subset_curve(nullptr) {
    // Held until the approximation is made: a raised error skips the destructor.
    std::unique_ptr<curve> held(c.subset(orig));
    subset_curve = held.get();
    set_cur(make_sub_approx(range));
    held.release();
    intcurve const *ic = dynamic_cast<intcurve const *>(subset_curve);
    // The tolerance comes from the defining curve if that is an intcurve and counts as 0
    // otherwise, then is raised to at least resabs. An object built here therefore never reports a
    // fit of exactly 0.
    fitol_data = ic != nullptr ? ic->fitol() : 0.0;
    if (fitol_data < resabs)
        fitol_data = resabs;
}

subset_int_cur::subset_int_cur(subset_int_cur const &other)
    : int_cur(other), ext_type(other.ext_type), subset_curve(nullptr) {
    // A deep copy, since each object deletes its own subset_curve.
    subset_curve = other.subset_curve != nullptr ? other.subset_curve->make_copy() : nullptr;
}

subset_int_cur::~subset_int_cur() { delete subset_curve; }

subtrans_object *subset_int_cur::copy() const { return new subset_int_cur(*this); }

// Returns a new B-spline over range, or null if there is no defining curve or its fit fails. The
// extension type decides how the parts beyond R are made.
bs3_curve subset_int_cur::make_sub_approx(interval const &range) const {
    if (subset_curve == nullptr)
        return nullptr;
    curve const &c = *subset_curve;
    interval const R = c.param_range();
    double got = 0.0;
    // Here the curve can be fitted directly over the requested range: either the range lies within
    // R, or the curve is not an intcurve and is evaluated past its ends by its own definition. An
    // intcurve reaching outside R needs the pieces added below.
    if (inside(range, R) || (!is_intcurve(c) && ext_type == CURVE_EXTENSION_CURVATURE))
        return bs3_curve_make_cur(c, range.start_pt(), range.end_pt(), 0.0, got);
    bs3_owner base(bs3_curve_make_cur(c, R.start_pt(), R.end_pt(), 0.0, got));
    if (base.get() == nullptr)
        return nullptr;
    // A closed curve has no free end to continue from, so it is refused before either end is
    // tried.
    if (bs3_curve_closed(base.get()))
        sys_error(CLOSED_EXTENSION);
    bs3_owner result(R.end_pt() < range.end_pt()
                           ? extend_bs3_curve_end(c, base.get(), 1, range.end_pt(), ext_type)
                           : bs3_curve_copy(base.get()));
    // An end whose piece does not connect stays unextended.
    if (result.get() == nullptr)
        result.reset(bs3_curve_copy(base.get()));
    // The low end is extended from the result of the high end, so one B-spline carries both
    // pieces. If this step gives null, the earlier result is kept and the low end stays at R's
    // start.
    if (R.start_pt() > range.start_pt()) {
        bs3_curve lower = extend_bs3_curve_end(c, result.get(), 0, range.start_pt(), ext_type);
        if (lower != nullptr)
            result.reset(lower);
    }
    return result.release();
}

// Returns a new curve that the caller owns. A plain subset is enough when range lies within orig,
// or when a curve that is not an intcurve is to be continued by its own definition.
curve *zk_extend_curve(curve const &c, interval const &orig, interval const &range, CURVE_EXTENSION_TYPE ext) {
    intcurve const *ic = dynamic_cast<intcurve const *>(&c);
    if (inside(range, orig) || (ic == nullptr && ext == CURVE_EXTENSION_CURVATURE))
        return c.subset(range);
    // Exactness has to be read from the source curve, because the constructor lifts the tolerance
    // of the new object to at least resabs. An exact source gives a plain B-spline intcurve with a
    // fit of 0 and no subset_int_cur behind it.
    bool const exact = ic != nullptr && ic->fitol() == 0.0;
    std::unique_ptr<intcurve> made(new intcurve(new subset_int_cur(c, orig, range, ext)));
    // The B-spline is copied before reset destroys the object it belongs to.
    if (exact)
        made.reset(new intcurve(bs3_curve_copy(made->cur()), 0.0));
    return made.release();
}

// ---- identity, equality

int subset_int_cur::id() {
    // The number is drawn on the first call and kept, so later calls return the same one.
    static int const number = assign_subtype_number();
    return number;
}

int subset_int_cur::type() const { return id(); }
char const *subset_int_cur::type_name() const { return "subsetintcur"; }

int subset_int_cur::operator==(subtype_object const &other) const {
    if (this == &other)
        return 1;
    // The base comparison runs first, then the type, the extension and the defining curves. Two
    // objects without a defining curve can be equal; one with and one without cannot.
    if (!int_cur::operator==(other))
        return 0;
    subset_int_cur const *o = dynamic_cast<subset_int_cur const *>(&other);
    if (o == nullptr || ext_type != o->ext_type)
        return 0;
    if ((subset_curve == nullptr) != (o->subset_curve == nullptr))
        return 0;
    return subset_curve == nullptr || !(*subset_curve != *o->subset_curve);
}

// ---- persistence

void subset_int_cur::save() const {
    if (save_version_number < 106 && save_unknown_subtype_as_approx_on())
        save_as_approx();
    else
        int_cur::save();
}

void subset_int_cur::save_data() const {
    if (save_version_number < 103) {
        // Readers of that age take the layout of an exact curve: the B-spline, a fit of 0, no
        // surfaces, no parameter curves.
        bs3_curve_save(cur_data);
        write_real(0.0);
        write_newline(1);
        save_surface(nullptr);
        write_newline(1);
        save_surface(nullptr);
        write_newline(1);
        bs2_curve_save(nullptr);
        write_newline(1);
        bs2_curve_save(nullptr);
        write_newline(1);
        return;
    }
    int_cur::save_data();
    // The order and the version limit here must match restore_data: base data, extension type,
    // defining curve. From 200 on the type is written by name, before that as an integer.
    if (save_version_number >= 200)
        write_enum(ext_type, curve_extension_type_table);
    else
        write_int(ext_type);
    save_curve(subset_curve);
    write_newline(1);
}

void subset_int_cur::restore_data() {
    int_cur::restore_data();
    int const e = restore_version_number >= 200 ? read_enum(curve_extension_type_table) : read_int();
    // An integer from an older file can hold any value, so it is checked before the cast to the
    // enum.
    if (e != CURVE_EXTENSION_CURVATURE && e != CURVE_EXTENSION_TANGENT)
        sys_error(RESTORE_NO_ENUM);
    ext_type = (CURVE_EXTENSION_TYPE)e;
    // The pointer is cleared before restore_curve runs. If that call raises, the destructor finds
    // null rather than a curve already deleted.
    delete subset_curve;
    subset_curve = nullptr;
    subset_curve = restore_curve();
    if (subset_curve == nullptr)
        sys_error(UNIMPLEMENTED_CURVE);
}

subtype_object *restore_subset_int_cur() { return restore_subtype_kind([] { return new subset_int_cur; }); }

// ---- debug

void subset_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    // debug_data prints the leader with %s, so a null one is replaced by an empty string first.
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "subset curve\n%s", lead);
    debug_data(lead, brief, fp);
}

void subset_int_cur::debug_data(char const *leader, int brief, FILE *fp) const {
    int_cur::debug_data(leader, brief, fp);
    if (fp == nullptr)
        return;
    std::vector<char> const inner = spl_tabbed(leader);
    obri_fprintf(fp, "\n%scurve being subseted ", leader);
    if (subset_curve == nullptr)
        obri_fprintf(fp, "NULL");
    else if (brief)
        obri_fprintf(fp, "%s", subset_curve->type_name());
    else
        subset_curve->debug(inner.data(), fp);
    // The original range is not stored separately; it is read from the defining curve, and the new
    // range from the approximation.
    obri_fprintf(fp, "\n%sorig range ", inner.data());
    if (subset_curve != nullptr)
        subset_curve->param_range().debug(fp);
    obri_fprintf(fp, "\n%snew range ", inner.data());
    bs3_curve_range(cur_data).debug(fp);
}

// ---- transforms, parameters, splits

void subset_int_cur::operator*=(transf const &t) {
    // Both representations move together; otherwise exact and approximate evaluation would give
    // points in different places.
    int_cur::operator*=(t);
    if (subset_curve != nullptr)
        *subset_curve *= t;
}

void subset_int_cur::reparam(double a, double b) {
    if (subset_curve != nullptr && cur_data != nullptr) {
        if (!is_intcurve(*subset_curve)) {
            interval const R = subset_curve->param_range();
            double got = 0.0;
            bs3_owner fit(bs3_curve_make_cur(*subset_curve, R.start_pt(), R.end_pt(), 0.0, got));
            if (fit.get() != nullptr) {
                intcurve *exact = new intcurve(fit.release(), 0.0);
                delete subset_curve;
                subset_curve = exact;
            }
        }
        // S has to be read before the base call at the end changes the approximation's range. The
        // defining curve is usually shorter than the approximation, so it gets its proportional
        // share of a..b. With S = 0..20, R = 5..15 and a new range 0..2, k is 0.1 and R becomes
        // 0.5..1.5.
        interval const S = bs3_curve_range(cur_data);
        double const k = (b - a) / (S.end_pt() - S.start_pt());
        interval const R = subset_curve->param_range();
        static_cast<intcurve *>(subset_curve)
            ->reparam(a + (R.start_pt() - S.start_pt()) * k, a + (R.end_pt() - S.start_pt()) * k);
    }
    int_cur::reparam(a, b);
}

void subset_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    // The new piece gets its own copy of the whole defining curve, which is not cut at t; the
    // division is left to split_int_cur. A zero result from that call means the new object was not
    // taken, and it is then freed here.
    std::unique_ptr<subset_int_cur> made(new subset_int_cur);
    made->subset_curve = subset_curve != nullptr ? subset_curve->make_copy() : nullptr;
    made->ext_type = ext_type;
    if (split_int_cur(t, pos, made.get(), pieces))
        made.release();
}

void subset_int_cur::append(int_cur &other) { int_cur::append(other); }

// ---- points and parameters

unit_vector subset_int_cur::point_direction(position const &P, parameter const &guess) const {
    trace("subset_int_cur::point_direction\n");
    // Without a guess, the start parameter comes from inverting P on the approximation.
    parameter const t = !is_null_ref(guess) ? guess : parameter(bs3_curve_invert(P, fitol_data, cur_data));
    unit_vector dir;
    // NULL_REF marks the outputs that are not wanted, here everything except the direction.
    point_perp(P, NULL_REF, dir, NULL_REF, t, NULL_REF);
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "point_direction returns : ");
        dir.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return dir;
}

void subset_int_cur::point_perp(position const &P, position &foot, unit_vector &tangent, vector &curv,
                                parameter const &guess, parameter &param_out) const {
    trace("subset_int_cur::point_perp called.\n");
    int_cur::point_perp(P, foot, tangent, curv, guess, param_out);
}

double subset_int_cur::param(position const &P, parameter const &guess) const {
    trace("subset_int_cur::param called.\n");
    parameter t(0.0);
    // Only the parameter of the foot point is requested. The trace below evaluates the curve there
    // and prints its distance from P.
    point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, t);
    if (tracing(30)) {
        position const Q = eval_position(t);
        obri_fprintf(debug_file_ptr, "point : ");
        P.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\nparameter point : ");
        Q.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\nDiff : %f\n", (P - Q).len());
    }
    return t;
}

// ---- evaluation

void subset_int_cur::eval(double t, position &P, vector &D1, vector &D2, int approx_ok) const {
    trace("subset_int_cur::eval called.\n");
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "\tcurve parameter : %f\n", t);
    // The approximation already includes the extended pieces, so no case distinction is needed on
    // this path.
    if (approx_ok) {
        bs3_curve_eval(t, cur_data, P, D1, D2);
        return;
    }
    // Without a defining curve the outputs are left untouched.
    if (subset_curve == nullptr)
        return;
    curve const &c = *subset_curve;
    interval const R = c.param_range();
    position Pr;
    vector d1, d2;
    if (R.start_pt() <= t && t <= R.end_pt()) {
        c.eval(t, Pr, d1, d2, 0, approx_ok);
    } else {
        // Past an end, everything is derived from the nearer boundary e, with its point B and
        // derivative D.
        double const e = t < R.start_pt() ? R.start_pt() : R.end_pt();
        position B;
        vector D;
        c.eval(e, B, D);
        if (ext_type == CURVE_EXTENSION_TANGENT) {
            // The line keeps the boundary speed: with B = (4,0,0), D = (2,0,0), e = 10 and t = 12
            // the point is (8,0,0).
            Pr = B + (t - e) * D;
            d1 = D;
            d2 = vector(0, 0, 0);
        } else {
            double const L = D.len();
            vector const u = L > 0.0 ? D / L : vector(0, 0, 0);
            position Q;
            vector Q1, Q2;
            // The mirror image of t inside the curve: for e = 10 and t = 12 this evaluates at 8.
            // Suppose B = (10,0,0), D = (1,0,0) and Q = (8,1,0); the reflection then gives
            // (12,1,0).
            c.eval(2.0 * e - t, Q, Q1, Q2);
            Pr = Q + 2.0 * ((B - Q) % u) * u;
            // The inner parameter runs backwards as t grows, so the first derivative is reflected
            // and also negated. Q1 = (1,-1,0) becomes (1,1,0), and at the boundary D comes out
            // unchanged. In the second derivative the two sign changes cancel, leaving only the
            // reflection.
            d1 = -(Q1 - 2.0 * (Q1 % u) * u);
            d2 = Q2 - 2.0 * (Q2 % u) * u;
        }
    }
    // Any output may be NULL_REF, so the values are computed in locals and copied only to the
    // references that exist.
    if (!is_null_ref(P))
        P = Pr;
    if (!is_null_ref(D1))
        D1 = d1;
    if (!is_null_ref(D2))
        D2 = d2;
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "subset_int_cur::eval returns : ");
        if (!is_null_ref(P)) {
            obri_fprintf(debug_file_ptr, "\n\tposition\t\t\t\t:");
            Pr.debug(debug_file_ptr);
        }
        if (!is_null_ref(D1)) {
            obri_fprintf(debug_file_ptr, "\n\tfirst_derivative\t\t:");
            d1.debug(debug_file_ptr);
        }
        if (!is_null_ref(D2)) {
            obri_fprintf(debug_file_ptr, "\n\tsecond_derivative\t\t:");
            d2.debug(debug_file_ptr);
        }
        obri_fprintf(debug_file_ptr, "\n");
    }
}

vector subset_int_cur::eval_curvature(double t, int approx_ok) const {
    trace("subset_int_cur::eval_curvature called.\n");
    vector k;
    // Within the defining curve's range, ends included, that curve answers. Beyond it, or with no
    // defining curve, the base class does.
    interval const R = subset_curve != nullptr ? subset_curve->param_range() : interval();
    if (subset_curve != nullptr && R.start_pt() <= t && t <= R.end_pt())
        k = subset_curve->eval_curvature(t, 0, approx_ok);
    else
        k = int_cur::eval_curvature(t, approx_ok);
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "\tparameter : %f\n", t);
        obri_fprintf(debug_file_ptr, "\teval_curvature returns : ");
        k.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return k;
}
