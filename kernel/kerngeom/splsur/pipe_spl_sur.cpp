/*
 * Builds and evaluates a pipe: a circle of fixed radius swept along a spine, with v the spine's
 * parameter and u the angle from a zero-u curve. Construction fits a B-spline through the library
 * and takes the zero-u curve from that fit; from then on evaluate_iter computes points from the
 * spine and the zero-u curve, and the fit supplies ranges, inversion and pieces for splitting.
 * Spine and zero-u curve must therefore be in place before any refit from the exact pipe. A
 * negative radius reverses both the run of u and the normal, and each method that handles angles
 * allows for it.
 */
#include "kernel/kerngeom/splsur/pipe_spl_sur.h"

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/splsur/splsur_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/spline/bs3_surface_make_pipe.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

restore_subtype_def pipesur_def("pipesur", restore_pipe_spl_sur);

// The fitting tolerance of a new pipe: the option "pipe_tolerance_factor" when one exists
// (none is registered), else 5, times resfit.
double make_tolerance() {
    // Without the option the result is a hair above 5 × resfit, whereas restore_data passes
    // exactly 5 × resfit.
    option_header *o = find_option("pipe_tolerance_factor");
    double const factor = o != nullptr ? o->value() : 5.0;
    return (1.0 + resnor) * factor * resfit;
}

// The pipe's exact evaluation as a fitting source over a parameter box. It refits a pipe that
// the library has just fitted, and its points cost as much as the library's: its grid is bounded
// by a few times that fit's, so that a refit costs about what the fit did (a pipe the library
// could fit only coarsely, its curves large, is refitted coarsely too, not without end).
struct exact_source : bs3_surface_evaluator {
    // A reference, so the pipe must outlive the source. The pipe may still be under construction
    // and have no approximation yet; its evaluation then needs just the radius, the spine and the
    // zero-u curve.
    pipe_spl_sur const &p;
    par_box range;
    size_t most;
    // The bound is four times the product of the knot line counts: a fit of 3 by 24 spans allows 4
    // × 4 × 25 = 400 nodes.
    exact_source(pipe_spl_sur const &x, par_box const &r, bs3_surface fitted)
        : p(x), range(r),
          most(4 * (size_t)(bs3_surface_nspans_u(fitted) + 1) * (size_t)(bs3_surface_nspans_v(fitted) + 1)) {}
    size_t max_nodes() const override { return most; }
    void eval(par_pos const &uv, position &P, vector &Pu, vector &Pv, vector *Puv) const override {
        vector d1[2], d2[3];
        vector *slots[2] = {d1, d2};
        // Second derivatives are computed just when the twist is asked for; d2[1] is then Puv.
        p.evaluate(uv, P, slots, Puv != nullptr ? 2 : 1);
        Pu = d1[0];
        Pv = d1[1];
        if (Puv != nullptr)
            *Puv = d2[1];
    }
    par_box param_range(box const &) const override { return range; }
};

// Deletes its curve on every way out, early returns and exceptions included. Setting c to null
// hands the curve over to someone else.
struct bs2_owner {
    bs2_curve c = nullptr;
    bs2_owner() = default;
    bs2_owner(bs2_owner const &) = delete;
    bs2_owner &operator=(bs2_owner const &) = delete;
    ~bs2_owner() { bs2_curve_delete(c); }
};

// The comparison is strict: tracing(29) is on from level 30.
bool tracing(unsigned level) { return surface_module_header.level > level && debug_file_ptr != nullptr; }
void trace_text(char const *text) { obri_fprintf(debug_file_ptr, "%s", text); }
void trace_vec(char const *before, vector const &v, char const *after) {
    obri_fprintf(debug_file_ptr, "%s", before);
    v.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", after);
}
void trace_pos(char const *before, position const &p, char const *after) {
    obri_fprintf(debug_file_ptr, "%s", before);
    p.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", after);
}
void trace_uv(char const *before, par_pos const &uv, char const *after) {
    obri_fprintf(debug_file_ptr, "%s", before);
    uv.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", after);
}
void trace_real(char const *before, double x, char const *after) {
    obri_fprintf(debug_file_ptr, "%s", before);
    debug_real(x, debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", after);
}
// One level of derivatives, labelled "Pu", "Pv" or "Puu", …, each in ( ), on one line.
void trace_level(int level, vector const *d) {
    static char const *const names[3][4] = {
        {"Pu", "Pv", nullptr, nullptr}, {"Puu", "Puv", "Pvv", nullptr}, {"Puuu", "Puuv", "Puvv", "Pvvv"}};
    // Order n has n + 1 distinct derivatives, from all u to all v. The table of names ends at
    // order 3, so level must be 1 to 3.
    for (int k = 0; k <= level; ++k) {
        obri_fprintf(debug_file_ptr, "%s\t\t\t%s(u,v)   (", k == 0 ? "" : "\n", names[level - 1][k]);
        d[k].debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, ")");
    }
    obri_fprintf(debug_file_ptr, "\n");
}
// The frame's derivatives of one order ("tt" or "ttt").
void trace_frame(char const *order, vector const &T, vector const &M, vector const &X, vector const &Y,
                 vector const &D) {
    char const *const names[5] = {"T", "M", "X", "Y", "D"};
    vector const *values[5] = {&T, &M, &X, &Y, &D};
    for (int i = 0; i < 5; ++i) {
        obri_fprintf(debug_file_ptr, "%s\t\t\t%s%s   (", i == 0 ? "" : "\n", names[i], order);
        values[i]->debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, ")");
    }
    obri_fprintf(debug_file_ptr, "\n");
}
void trace_curve_point(char const *title, position const &P, vector const *d, int n) {
    obri_fprintf(debug_file_ptr, "%s", title);
    P.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, ")");
    for (int i = 0; i < n; ++i) {
        obri_fprintf(debug_file_ptr, " (");
        d[i].debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, ")");
    }
    obri_fprintf(debug_file_ptr, "\n");
}

// Holds a surface while later steps may raise.
struct surface_owner {
    bs3_surface s;
    explicit surface_owner(bs3_surface x) : s(x) {}
    surface_owner(surface_owner const &) = delete;
    surface_owner &operator=(surface_owner const &) = delete;
    ~surface_owner() { bs3_surface_delete(s); }
};

}  // namespace

// ---- the cache

pipe_evaldata::pipe_evaldata(curve const *spine, curve const *zero) : spine_data(nullptr), zero_data(nullptr) {
    // The first cache is held by a guard while the second is made: when a constructor throws, its
    // destructor does not run, and the spine's cache would be lost.
    std::unique_ptr<curve_evaldata> s(spine ? spine->make_evaldata() : nullptr);
    zero_data = zero ? zero->make_evaldata() : nullptr;
    spine_data = s.release();
}

pipe_evaldata::~pipe_evaldata() {
    delete spine_data;
    delete zero_data;
}

surface_evaldata *pipe_spl_sur::make_evaldata() const { return new pipe_evaldata(spine_data, zero_data); }

// ---- construction

pipe_spl_sur::pipe_spl_sur() : zero_data(nullptr) {}

pipe_spl_sur::pipe_spl_sur(double radius, curve const &spine, curve const &b1, curve const &b2, bs2_curve &pc1,
                           bs2_curve &pc2)
    : zero_data(nullptr) {
    rad_data = radius;
    spine_data = copy_curve(&spine);
    // Cleared before the build, so that a caller finds null curves when build_between gives up
    // early.
    pc1 = nullptr;
    pc2 = nullptr;
    build_between(b1, b2, make_tolerance(), pc1, pc2);
    add_spine_discontinuities();
}

// Makes a pipe between two boundary curves in two fits: the library's fit supplies the zero-u
// curve and the v range, then the pipe is fitted again from its own exact evaluation with u as a
// true angle. It returns false without touching pc1 and pc2 when any step fails.
bool pipe_spl_sur::build_between(curve const &b1, curve const &b2, double tol, bs2_curve &pc1, bs2_curve &pc2) {
    if (spine_data == nullptr)
        return false;
    double err = 0.0;
    bs2_owner l1, l2;
    surface_owner made(
        bs3_surface_make_pipe_boundary(fabs(rad_data), *spine_data, b1, b2, tol, err, l1.c, l2.c));
    if (made.s == nullptr)
        return false;
    // The zero-u curve is the fit's u = 0 line, the first boundary.
    bs3_curve line = bs3_curve_v_param_line(made.s, 0.0);
    std::unique_ptr<curve> zc(line != nullptr ? new intcurve(line, 0.0) : nullptr);
    if (zc == nullptr)
        return false;
    // The zero-u curve has to be set before exact_source is used below, since the exact evaluation
    // measures its angle from it.
    delete zero_data;
    zero_data = zc.release();
    // The library runs u over the fraction of the turn between the boundaries; this pipe's u is
    // the angle from the first, so the second lies at the angle of b2 in the frame (taken at
    // the middle of the spine), and the approximation is fitted again from the exact pipe.
    interval const vr = bs3_surface_range_v(made.s);
    double const vm = vr.mid_pt();
    position S;
    vector d1;
    vector *slots[1] = {&d1};
    spine_data->evaluate(vm, S, slots, 1);
    // Written as a negated comparison so that a NaN length is refused as well as zero.
    if (!(d1.len() > 0.0))
        return false;
    unit_vector const T = normalise(d1);
    vector M = zero_data->eval_position(vm) - S;
    // Removing the part along T leaves the direction within the cross-section, so the angle is
    // right even where a boundary point does not lie exactly in the plane normal to the spine.
    M = M - (M % T) * T;
    vector D = b2.eval_position(vm) - S;
    D = D - (D % T) * T;
    if (!(M.len() > resabs) || !(D.len() > resabs))
        return false;
    vector const X = M / M.len();
    vector const Y = T * X;
    double const sense = rad_data < 0.0 ? -1.0 : 1.0;
    // The sign matches the evaluation, where the Y term carries the signed radius. A second
    // boundary in direction +Y gives theta = π/2 for a positive radius and −π/2 for a negative
    // one. atan2 stays within half a turn either way.
    double const theta = atan2(sense * (D % Y), D % X);
    if (!(fabs(theta) > resnor))
        return false;
    // An interval runs upwards, so for a negative theta the first boundary, at u = 0, is the upper
    // end of the range.
    interval const ur = theta > 0.0 ? interval(0.0, theta) : interval(theta, 0.0);
    exact_source const src(*this, par_box(ur, vr), made.s);
    double got = 0.0;
    bs3_surface again = bs3_surface_make_sur(src, NULL_REF, tol, got);
    if (again == nullptr)
        return false;
    set_sur(again);
    // The tolerance kept is the one the second fit achieved, as the first fit is thrown away.
    fitol_data = got;
    double e = 0.0;
    bs2_owner n1, n2;
    // The boundaries are straight lines in parameter space: u fixed at 0 or theta, v running over
    // the whole range.
    n1.c = bs2_curve_make_line(par_pos(0.0, vr.start_pt()), par_pos(0.0, vr.end_pt()), 0.0, e);
    n2.c = bs2_curve_make_line(par_pos(theta, vr.start_pt()), par_pos(theta, vr.end_pt()), 0.0, e);
    // Both run with the spine's parameter.
    bs2_curve_reparam(vr.start_pt(), vr.end_pt(), n1.c);
    bs2_curve_reparam(vr.start_pt(), vr.end_pt(), n2.c);
    // Each curve is handed to the caller and its owner emptied at once, so that it is not deleted
    // at the end of the method.
    pc1 = n1.c;
    n1.c = nullptr;
    pc2 = n2.c;
    n2.c = nullptr;
    return true;
}

pipe_spl_sur::pipe_spl_sur(double radius, curve const &spine, curve const &guide, interval const &u_range)
    : zero_data(nullptr) {
    rad_data = radius;
    spine_data = copy_curve(&spine);
    build(guide, u_range, make_tolerance());
    add_spine_discontinuities();
}

// zero_data starts as null and is then copied deeply, because each pipe deletes its own curve.
pipe_spl_sur::pipe_spl_sur(pipe_spl_sur const &other) : tube_spl_sur(other), zero_data(nullptr) {
    zero_data = copy_curve(other.zero_data);
}

pipe_spl_sur::~pipe_spl_sur() { delete zero_data; }

subtrans_object *pipe_spl_sur::copy() const { return new pipe_spl_sur(*this); }

// Fits the approximation around the guide, settles the zero-u curve, and for a negative radius
// fits once more. With keep_zero an existing zero-u curve is left alone; if there is none, one is
// taken from the fit all the same. False means that there was no spine or that the library made no
// surface.
bool pipe_spl_sur::build(curve const &guide, interval const &u_range, double tol, bool keep_zero) {
    if (spine_data == nullptr)
        return false;
    double err = 0.0;
    bs3_surface made = bs3_surface_make_pipe(fabs(rad_data), *spine_data, guide, u_range, tol, err);
    if (made == nullptr)
        return false;
    set_sur(made);
    fitol_data = err;
    // The exact frame takes its zero direction from the fit's own u = 0 line, so that exact
    // and approximate parameters agree. A range that leaves out 0 has no such line: the guide,
    // whose direction the library measures u from, serves. A kept curve was such a line of the
    // fit it was saved from, within the fit's tolerance of this one's.
    if (!keep_zero || zero_data == nullptr) {
        interval const fitted_u = bs3_surface_range_u(sur_data);
        // A range [0, π] contains the zero line; [1, 2] does not, since its start lies above
        // resnor.
        bool const has_zero = fitted_u.start_pt() <= resnor && fitted_u.end_pt() >= -resnor;
        bs3_curve line = has_zero ? bs3_curve_v_param_line(sur_data, 0.0) : nullptr;
        // The new curve is complete before the old one is deleted, so a failure while making it
        // leaves the pipe with the curve it had.
        std::unique_ptr<curve> zc(line != nullptr ? new intcurve(line, 0.0) : copy_curve(&guide));
        delete zero_data;
        zero_data = zc.release();
    }
    // This has to follow the choice of the zero-u curve, because the source evaluates the exact
    // pipe, whose angle starts there.
    if (rad_data < 0.0) {
        // The library fits the positive sense; a negative radius runs u the other way, so the
        // approximation is fitted again from this pipe's exact evaluation.
        exact_source const src(*this, bs3_surface_range(sur_data), sur_data);
        double got = 0.0;
        bs3_surface again = bs3_surface_make_sur(src, NULL_REF, tol, got);
        if (again != nullptr) {
            set_sur(again);
            fitol_data = got;
        }
    }
    // Done last, as the refit above may have replaced the surface whose periodicity is marked.
    mark_spl_periodic(sur_data, u_disc_info, v_disc_info);
    return true;
}

// v is the spine's own parameter, so breaks in the spine carry over to v unchanged.
void pipe_spl_sur::add_spine_discontinuities() { add_spl_curve_discontinuities(v_disc_info, spine_data); }

// ---- identity, equality

int pipe_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}

int pipe_spl_sur::type() const { return id(); }
char const *pipe_spl_sur::type_name() const { return "pipesur"; }

int pipe_spl_sur::operator==(subtype_object const &other) const {
    if (this == &other)
        return 1;
    // The type names are compared as well because the cast alone would also accept a class derived
    // from this one.
    if (strcmp(type_name(), other.type_name()) != 0)
        return 0;
    pipe_spl_sur const *p = dynamic_cast<pipe_spl_sur const *>(&other);
    // The radius is compared exactly, without a tolerance.
    if (p == nullptr || rad_data != p->rad_data)
        return 0;
    if (!spl_same_curve(spine_data, p->spine_data) || !spl_same_curve(zero_data, p->zero_data))
        return 0;
    if ((sur_data == nullptr) != (p->sur_data == nullptr))
        return 0;
    return sur_data == nullptr || bs3_surface_range_u(sur_data) == bs3_surface_range_u(p->sur_data);
}

// ---- persistence

void pipe_spl_sur::save_data() const {
    // Old versions have no pipe record, so a warning is given and just the base's data is written.
    if (save_version_number <= 102) {
        sys_warning(OLD_PIPE_SPLSUR);
        spl_sur::save_data();
        return;
    }
    // The fit itself is not written: restore_data makes it again from these values, which it must
    // read in the same order: radius, spine, zero-u curve, u range, discontinuities.
    write_real(rad_data);
    write_newline(0);
    // An intcurve spine is written limited to the v range; a copy, so that the save leaves the
    // model as it was.
    if (spine_data != nullptr && dynamic_cast<intcurve const *>(spine_data) != nullptr && sur_data != nullptr &&
        !bs3_surface_periodic_v(sur_data)) {
        std::unique_ptr<curve> limited(copy_curve(spine_data));
        limited->limit(bs3_surface_range_v(sur_data));
        save_curve(limited.get());
    } else {
        save_curve(spine_data);
    }
    write_newline(0);
    save_curve(zero_data);
    write_newline(0);
    write_interval(sur_data != nullptr ? bs3_surface_range_u(sur_data) : interval(0.0, 0.0));
    save_spl_discontinuities(u_disc_info, v_disc_info);
}

void pipe_spl_sur::restore_data() {
    rad_data = read_real();
    delete spine_data;
    // Null before the read, so that an exception in restore_curve does not leave a pointer to a
    // deleted curve for the destructor.
    spine_data = nullptr;
    spine_data = restore_curve();
    interval kept;
    bool limited = false;
    // The limits written by save_data are remembered and lifted, so that the refit runs over the
    // unlimited spine; the surface is cut back to them further down.
    if (spine_data != nullptr && dynamic_cast<intcurve const *>(spine_data) != nullptr && spine_data->subsetted()) {
        kept = spine_data->subset_range_of();
        limited = true;
        spine_data->unlimit();
    }
    delete zero_data;
    zero_data = nullptr;
    zero_data = restore_curve();
    interval const u_range = read_interval();
    // The old approximation goes first, so that none is left over from earlier data if a curve is
    // missing and nothing is built.
    set_sur(nullptr);
    fitol_data = 0.0;
    if (spine_data != nullptr && zero_data != nullptr) {
        std::unique_ptr<curve> guide(copy_curve(zero_data));
        // A restored pipe is refitted at exactly 5 × resfit, about the zero-u curve it read.
        build(*guide, u_range, 5.0 * resfit, true);
    }
    if (limited && sur_data != nullptr) {
        // Each split returns the part below the cut and leaves the rest in its argument. With kept
        // limits [2, 5] on a fit over [0, 10], the first cut drops [0, 2] and the second yields
        // [2, 5] to keep and [5, 10] to delete.
        bs3_surface below = bs3_surface_split_v(sur_data, kept.start_pt());
        bs3_surface_delete(below);
        if (sur_data != nullptr) {
            bs3_surface rest = sur_data;
            bs3_surface lower = bs3_surface_split_v(rest, kept.end_pt());
            // lower is the part below the end: keep it, drop the part above.
            bs3_surface_delete(rest);
            sur_data = lower;
        }
    }
    // build has already marked the surface before it was cut, so the records are emptied and
    // filled again for the final surface: periodicity, then the saved breaks, then those of the
    // spine.
    clear_spl_discontinuities(u_disc_info, v_disc_info);
    mark_spl_periodic(sur_data, u_disc_info, v_disc_info);
    restore_spl_discontinuities(u_disc_info, v_disc_info);
    add_spine_discontinuities();
}

subtype_object *restore_pipe_spl_sur() { return restore_subtype_kind([] { return new pipe_spl_sur; }); }

// ---- debug

void pipe_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "pipe\n%s", lead);
    debug_data(lead, brief, fp);
    obri_fprintf(fp, "\n%szero u curve: ", lead);
    if (zero_data == nullptr) {
        obri_fprintf(fp, "NULL curve");
    } else if (brief) {
        obri_fprintf(fp, "%s", zero_data->type_name());
    } else {
        std::vector<char> const inner = spl_tabbed(lead);
        zero_data->debug(inner.data(), fp);
    }
}

// ---- transforms, shifts, splits, joins

void pipe_spl_sur::operator*=(transf const &t) {
    tube_spl_sur::operator*=(t);
    // The zero-u curve must move with the spine, or u would be measured from the wrong direction.
    if (zero_data != nullptr)
        *zero_data *= t;
}

void pipe_spl_sur::shift_v(double d) {
    spl_sur::shift_v(d);
    if (spine_data != nullptr) {
        // The limits are read before they are lifted, as they are needed afterwards; an unbounded
        // range is not set again.
        interval const r = spine_data->param_range();
        spine_data->unlimit();
        if (r.finite())
            spine_data->limit(r + d);
    }
}

void pipe_spl_sur::append_v(spl_sur &other) {
    pipe_spl_sur const *p = dynamic_cast<pipe_spl_sur const *>(&other);
    // Read before the base's append, which takes the other surface by non-const reference and may
    // change it.
    interval const theirs = p != nullptr && p->spine_data != nullptr ? p->spine_data->param_range() : interval();
    spl_sur::append_v(other);
    if (spine_data != nullptr && p != nullptr)
        spine_data->limit(spine_data->param_range() | theirs);
}

namespace {
// Where a split cuts the approximation: the parameter asked, the true surface's point there and
// the approximation's parameter of it.
void trace_split(char const *what, double at, position const &test, double on_spline) {
    if (tracing(29)) {
        trace_real(what, at, "");
        trace_pos("\n\ttest point ", test, "");
        trace_real("\n\tspline parameter ", on_spline, "\n");
    }
}
}  // namespace

// Fills in what the split helper does not know about. The upper piece must be newly made, because
// its pointers are overwritten without deleting what they held; it gets deep copies of both
// curves.
void pipe_spl_sur::give_own_data(pipe_spl_sur &upper) const {
    upper.rad_data = rad_data;
    upper.spine_data = copy_curve(spine_data);
    upper.zero_data = copy_curve(zero_data);
    upper.fitol_data = fitol_data;
}

void pipe_spl_sur::split_u(double u, spl_sur *pieces[2]) {
    if (sur_data == nullptr) {
        pieces[0] = this;
        pieces[1] = nullptr;
        return;
    }
    interval const ur = bs3_surface_range_u(sur_data);
    double const vs = bs3_surface_range_v(sur_data).start_pt();
    // The approximation's parameter can differ a little from the true angle, so the cut is found
    // by position: the exact point at u is inverted on the B-spline, and the surface is split at
    // the parameter su found there.
    position const test = eval_position(par_pos(u, vs));
    double const su = bs3_surface_invert(test, sur_data, par_pos(u, vs)).u;
    trace_split("pipe_spl_sur::split_u at ", u, test, su);
    std::unique_ptr<pipe_spl_sur> made(new pipe_spl_sur);
    if (!split_spl_sur_u(su, made.get(), pieces))
        return;
    // Ownership is given up just after the split has succeeded; on the failing return above, the
    // guard deletes the unused piece.
    pipe_spl_sur *upper = made.release();
    give_own_data(*upper);
    if (bs3_surface_periodic_u(sur_data)) {
        bs3_surface_shift_u(u - su, sur_data);
        bs3_surface_shift_u(u - su, upper->sur_data);
    } else {
        // The outer ends stay and the cut ends become exactly u. If u = 1 was found at su =
        // 0.9998, the lower piece is stretched to end at 1 and the upper one starts at 1.
        bs3_surface_reparam_u(ur.start_pt(), u, sur_data);
        bs3_surface_reparam_u(u, ur.end_pt(), upper->sur_data);
    }
}

void pipe_spl_sur::split_v(double v, spl_sur *pieces[2]) {
    if (sur_data == nullptr) {
        pieces[0] = this;
        pieces[1] = nullptr;
        return;
    }
    // Taken before the split, since sur_data holds just one of the pieces afterwards and the outer
    // ends are still needed.
    interval const vr = bs3_surface_range_v(sur_data);
    double const um = bs3_surface_range_u(sur_data).mid_pt();
    position const test = eval_position(par_pos(um, v));
    double const sv = bs3_surface_invert(test, sur_data, par_pos(um, v)).v;
    trace_split("pipe_spl_sur::split_v at ", v, test, sv);
    std::unique_ptr<pipe_spl_sur> made(new pipe_spl_sur);
    if (!split_spl_sur_v(sv, made.get(), pieces))
        return;
    pipe_spl_sur *upper = made.release();
    // The spine is copied before it is limited below; the other way round, the upper piece would
    // copy a spine already cut at v.
    give_own_data(*upper);
    if (spine_data != nullptr) {
        spine_data->limit(interval(vr.start_pt(), v));
        upper->spine_data->limit(interval(v, vr.end_pt()));
    }
    if (bs3_surface_periodic_v(sur_data)) {
        bs3_surface_shift_v(v - sv, sur_data);
        bs3_surface_shift_v(v - sv, upper->sur_data);
    } else {
        bs3_surface_reparam_v(vr.start_pt(), v, sur_data);
        bs3_surface_reparam_v(v, vr.end_pt(), upper->sur_data);
    }
}

// ---- evaluation

int pipe_spl_sur::evaluate(par_pos const &uv, position &P, vector **derivs, int nd,
                           evaluate_surface_quadrant q) const {
    return evaluate_iter(uv, nullptr, P, derivs, nd, q);
}

int pipe_spl_sur::evaluate_iter(par_pos const &uv, surface_evaldata *data, position &P, vector **derivs, int nd,
                                evaluate_surface_quadrant q) const {
    surface_evaluator_poll();
    int const n = nd < 0 ? 0 : nd > 3 ? 3 : nd;
    if (spine_data == nullptr || zero_data == nullptr)
        return 0;
    double const v = uv.v;
    // Only the v half of the quadrant matters, because the circle is smooth in u while the spine
    // and zero-u curve may have breaks in v.
    bool below = q == evaluate_surface_below_below || q == evaluate_surface_above_below;
    // With no quadrant, the upper half of the v range is taken from below: on [0, 10] the end v =
    // 10 gets its derivatives from inside the pipe.
    if (q == evaluate_surface_unknown && sur_data != nullptr && v > bs3_surface_range_v(sur_data).mid_pt())
        below = true;
    evaluate_curve_side const side = below ? evaluate_curve_below : evaluate_curve_above;
    position S, Z;
    vector Sd[4], Zd[3];
    vector *sslots[4] = {&Sd[0], &Sd[1], &Sd[2], &Sd[3]};
    vector *zslots[3] = {&Zd[0], &Zd[1], &Zd[2]};
    // Cleared because the code below combines all three orders whatever n is; entries above n may
    // be incomplete there, but just the orders up to n are written out.
    for (int i = 0; i < 4; ++i)
        Sd[i] = null_vector;
    for (int i = 0; i < 3; ++i)
        Zd[i] = null_vector;
    // Each curve's cache takes the surface cache's tolerance (and is invalidated with it); the
    // surface cache then holds the sum of what the two achieved.
    pipe_evaldata *cache = dynamic_cast<pipe_evaldata *>(data);
    curve_evaldata *cs = cache != nullptr ? cache->spine_data : nullptr;
    curve_evaldata *cz = cache != nullptr ? cache->zero_data : nullptr;
    for (curve_evaldata *c : {cs, cz})
        if (c != nullptr) {
            c->requested_tol = cache->cached_a;
            if (!cache->cached_flag)
                c->valid = 0;
        }
    // The spine is asked for one order more, since its tangent is already a first derivative: a
    // point needs S′, and a first v derivative of the frame needs S″.
    spine_data->evaluate_iter(v, cs, S, sslots, n + 1, side);
    zero_data->evaluate_iter(v, cz, Z, zslots, n, side);
    if (cache != nullptr) {
        cache->cached_b = (cs != nullptr ? cs->residue : 0.0) + (cz != nullptr ? cz->residue : 0.0);
        cache->cached_flag = 1;
    }
    if (tracing(34)) {
        static char const *const quadrants[4] = {" (above,above) ", " (below,above) ", " (below,below) ",
                                                 " (above,below) "};
        trace_uv("pipe_spl_sur::evaluate for par_pos ", uv, q >= 0 && q < 4 ? quadrants[q] : " ");
        trace_text("\n");
        trace_curve_point("\tSpine: (", S, Sd, n + 1);
        trace_curve_point("\tZero curve: (", Z, Zd, n);
    }

    double const L = Sd[0].len();
    vector const D0 = Z - S;
    vector T = L > 0.0 ? Sd[0] / L : null_vector;
    // Just the direction of the zero-u curve from the spine is used, with its part along T
    // removed; its distance does not affect the radius.
    vector const M0 = D0 - (D0 % T) * T;
    double const Mlen = M0.len();
    if (!(L > 0.0) || !(Mlen > resabs)) {
        // No frame: the zero-u curve meets the spine, or the spine stops.
        if (sur_data == nullptr)
            return 0;
        // The approximation answers where no frame exists. Its v side agrees with the one used for
        // the curves, and its u side is left open.
        return bs3_surface_evaluate(uv, sur_data, P, derivs, n, 0, below ? -1 : 1);
    }
    vector Td[3];
    spl_unit_rates(T, L, &Sd[1], n, Td);
    vector Dd[3];
    for (int k = 0; k < 3; ++k)
        Dd[k] = Zd[k] - Sd[k];
    // c = D·T and its derivatives; then M = D − cT.
    double const c0 = D0 % T;
    // Product rule for D·T, with the binomial factors 1, 2, 1 and 1, 3, 3, 1; the derivatives of
    // c·T below follow the same pattern.
    double c[3] = {0, 0, 0};
    c[0] = Dd[0] % T + D0 % Td[0];
    c[1] = Dd[1] % T + 2.0 * (Dd[0] % Td[0]) + D0 % Td[1];
    c[2] = Dd[2] % T + 3.0 * (Dd[1] % Td[0]) + 3.0 * (Dd[0] % Td[1]) + D0 % Td[2];
    vector Md[3];
    Md[0] = Dd[0] - (c[0] * T + c0 * Td[0]);
    Md[1] = Dd[1] - (c[1] * T + 2.0 * c[0] * Td[0] + c0 * Td[1]);
    Md[2] = Dd[2] - (c[2] * T + 3.0 * c[1] * Td[0] + 3.0 * c[0] * Td[1] + c0 * Td[2]);
    vector const X = M0 / Mlen;
    vector Xd[3];
    // Dividing by the changing length of M adds terms of its own, so the rates of the unit vector
    // X are derived from M and its length, as was done for T.
    spl_unit_rates(X, Mlen, Md, n, Xd);
    vector const Y = T * X;
    vector Yd[3];
    // The product rule again, for a cross product: the T factor must stay on the left, as swapping
    // the two would change the sign.
    Yd[0] = Td[0] * X + T * Xd[0];
    Yd[1] = Td[1] * X + 2.0 * (Td[0] * Xd[0]) + T * Xd[1];
    Yd[2] = Td[2] * X + 3.0 * (Td[1] * Xd[0]) + 3.0 * (Td[0] * Xd[1]) + T * Xd[2];

    // The signed radius goes with the sine alone. At u = π/2 a radius of 2 gives S + 2Y and a
    // radius of −2 gives S − 2Y, while at u = 0 both give S + 2X.
    double const a = fabs(rad_data), b = rad_data;
    double const cu = cos(uv.u), su = sin(uv.u);
    if (!is_null_ref(P))
        P = S + a * cu * X + b * su * Y;
    bool const details = tracing(29);
    if (details) {
        if (is_null_ref(P))
            trace_text("&pos == NULL\n");
        else
            trace_pos("\t\t\tP(u,v)   (", P, ")\n");
    }
    for (int level = 1; level <= n; ++level) {
        vector *out = derivs != nullptr ? derivs[level - 1] : nullptr;
        // A null slot skips that order and the higher ones are still written; the returned count
        // stays n.
        if (out == nullptr) {
            if (details && level <= 2)
                obri_fprintf(debug_file_ptr, "deriv[%d] == NULL\n", level - 1);
            continue;
        }
        // u derivatives act on the sine and cosine, v derivatives on S, X and Y. The spine's own
        // derivative therefore appears in the pure v entry alone, the last of each order.
        if (level == 1) {
            out[0] = -a * su * X + b * cu * Y;
            out[1] = Sd[0] + a * cu * Xd[0] + b * su * Yd[0];
        } else if (level == 2) {
            out[0] = -a * cu * X - b * su * Y;
            out[1] = -a * su * Xd[0] + b * cu * Yd[0];
            out[2] = Sd[1] + a * cu * Xd[1] + b * su * Yd[1];
        } else {
            out[0] = a * su * X - b * cu * Y;
            out[1] = -a * cu * Xd[0] - b * su * Yd[0];
            out[2] = -a * su * Xd[1] + b * cu * Yd[1];
            out[3] = Sd[2] + a * cu * Xd[2] + b * su * Yd[2];
        }
        if (details) {
            if (level >= 2)
                trace_frame(level == 2 ? "tt" : "ttt", Td[level - 1], Md[level - 1], Xd[level - 1], Yd[level - 1],
                            Dd[level - 1]);
            trace_level(level, out);
        }
    }
    return n;
}

void pipe_spl_sur::eval(par_pos const &uv, position &P, vector *first, vector *second) const {
    spl_sur::eval(uv, P, first, second);
}

par_vec pipe_spl_sur::param_unitvec(unit_vector const &dir, par_pos const &uv) const {
    return spl_sur::param_unitvec(dir, uv);
}

unit_vector pipe_spl_sur::eval_normal(par_pos const &uv) const { return point_normal(eval_position(uv), uv); }

int pipe_spl_sur::accurate_derivs(par_box const &) const {
    if (spine_data == nullptr)
        return 0;
    // The frame uses up one derivative of the spine: a spine good for 4 orders allows 3 here. The
    // zero-u curve costs no order, and 3 is the most evaluate_iter computes.
    int n = spine_data->accurate_derivs() - 1;
    if (n <= 0)
        return 0;
    if (zero_data != nullptr && zero_data->accurate_derivs() < n)
        n = zero_data->accurate_derivs();
    return n > 3 ? 3 : n;
}

curve *pipe_spl_sur::u_param_line(double v, spline const &) const {
    if (spine_data == nullptr || zero_data == nullptr)
        return nullptr;
    position S;
    vector d1;
    vector *slots[1] = {&d1};
    spine_data->evaluate(v, S, slots, 1);
    position const Z = zero_data->eval_position(v);
    if (!(d1.len() > 0.0))
        return nullptr;
    unit_vector const T = normalise(d1);
    vector const M = (Z - S) - ((Z - S) % T) * T;
    if (!(M.len() > resabs))
        return nullptr;
    // The section at fixed v is an exact circle: an ellipse of ratio 1 whose major axis points to
    // u = 0 with length |radius|. Reversing the normal for a negative radius makes the circle run
    // in the same sense as u.
    return new ellipse(S, rad_data < 0.0 ? -T : T, M * (fabs(rad_data) / M.len()), 1.0);
}

curve *pipe_spl_sur::v_param_line(double u, spline const &owner) const {
    if (sur_data == nullptr || is_null_ref(owner))
        return nullptr;
    double const vs = bs3_surface_range_v(sur_data).start_pt();
    // The line is taken from the approximation, so u is first turned into the B-spline's own
    // parameter through the exact point at the start of v.
    double const su = bs3_surface_invert(eval_position(par_pos(u, vs)), sur_data, par_pos(u, vs)).u;
    bs3_curve line = bs3_curve_v_param_line(sur_data, su);
    bs2_curve pline = bs2_curve_v_param_line(sur_data, su);
    if (line == nullptr || pline == nullptr) {
        // Either line may exist without the other, so both are given up.
        bs3_curve_delete(line);
        bs2_curve_delete(pline);
        return nullptr;
    }
    // The definition takes the two lines; the intcurve then takes the definition.
    std::unique_ptr<par_int_cur> def(new par_int_cur(line, fitol_data, owner, pline, 1));
    curve *made = new intcurve(def.get());
    def.release();
    return made;
}

// ---- enquiries by position

double pipe_spl_sur::normalise_spine_param(double t) const {
    // An open pipe on a periodic spine is the case at hand: a foot found on the spine may be whole
    // periods away from the pipe's v range. With period 10 and range [8, 12], t = 0 lies below 10
    // − 5 and becomes 10.
    if (sur_data == nullptr || bs3_surface_periodic_v(sur_data) || spine_data == nullptr || !spine_data->periodic())
        return t;
    double const period = spine_data->param_period();
    // Without a positive period the loops below could run without end.
    if (!(period > 0.0))
        return t;
    double const m = bs3_surface_range_v(sur_data).mid_pt();
    while (t < m - 0.5 * period)
        t += period;
    while (t > m + 0.5 * period)
        t -= period;
    return t;
}

void pipe_spl_sur::point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                              par_pos const &guess, par_pos &param_out) const {
    surface_evaluator_poll();
    // On this return none of the output arguments has been set.
    if (spine_data == nullptr || zero_data == nullptr || sur_data == nullptr)
        return;
    position F;
    unit_vector T;
    vector k;
    double t = 0.0;
    bool const details = tracing(29);
    if (details) {
        trace_pos("pipe_spl_sur::point_perp from ", P, "\n");
        if (is_null_ref(guess))
            trace_text("\tuv guess none\n");
        else
            trace_uv("\tuv guess ", guess, "\n");
    }
    spine_foot(P, guess, F, T, k, t);
    if (details) {
        trace_pos("Spine point ", F, "");
        trace_real("\n\tparameter ", t, "\n");
    }
    interval const vr = bs3_surface_range_v(sur_data);
    if (!bs3_surface_periodic_v(sur_data)) {
        t = normalise_spine_param(t);
        if (t < vr.start_pt() || t > vr.end_pt()) {
            // Past an end of an open pipe, the foot moves to that end, and point, tangent and
            // curvature vector must be taken again there.
            t = t < vr.start_pt() ? vr.start_pt() : vr.end_pt();
            vector d1, d2;
            vector *slots[2] = {&d1, &d2};
            spine_data->evaluate(t, F, slots, 2);
            T = normalise(d1);
            double const l2 = d1 % d1;
            // The curvature vector is the part of the second derivative across T over the squared
            // speed. On a circle of radius 4 run by angle, that is 4 / 16 = 1/4.
            k = l2 > 0.0 ? (d2 - (d2 % T) * T) / l2 : null_vector;
            if (details)
                trace_pos("Not in range: new point ", F, "\n");
        }
    }
    vector e0 = zero_data->eval_position(t) - F;
    e0 = e0 - (e0 % T) * T;
    vector const e0u = e0.len() > 0.0 ? e0 / e0.len() : e0;
    vector d = P - F;
    // After a move to an end, P − F may lean along the spine; just the part within the
    // cross-section gives the angle.
    d = d - (d % T) * T;
    interval const ur = bs3_surface_range_u(sur_data);
    double const us = ur.start_pt(), ue = ur.end_pt(), mid = ur.mid_pt();
    double const s = rad_data < 0.0 ? -1.0 : 1.0;
    double u = 0.0;
    bool rebuild = false;
    char const *how = "Off spine, u param ";
    if (d.len() >= resabs) {
        // The angle from the zero direction to d, counted about T; both arguments scale with the
        // length of d, so it need not be a unit vector. A negative radius counts the other way.
        u = atan2((e0u * d) % T, e0u % d);
        if (rad_data < 0.0)
            u = -u;
        if (details)
            trace_real(how, u, "\n");
        if (!is_null_ref(guess)) {
            how = "Adjusted to guess ";
            int steps = 0;
            // The point opposite on the circle is also a perpendicular foot, so steps of half a
            // turn are allowed. An angle of 0.1 with a guess of 3.0 becomes 3.24 after one step,
            // and the odd count turns d round to the far side.
            while (u < guess.u - 0.5 * M_PI) {
                u += M_PI;
                ++steps;
            }
            while (u > guess.u + 0.5 * M_PI) {
                u -= M_PI;
                ++steps;
            }
            if (u < us || u > ue) {
                u = u < us ? us : ue;
                rebuild = true;
                how = "Adjusted to range ";
            } else if (steps % 2 == 1) {
                d = -d;
            }
        } else {
            how = "Adjusted to range ";
            // The position tolerance as an angle: resabs on a radius of 2 is resabs / 2.
            double const eps = resabs / fabs(rad_data);
            while (u < us - eps)
                u += 2.0 * M_PI;
            while (u > ue + eps)
                u -= 2.0 * M_PI;
            // Full turns did not reach the range, so the opposite point is tried, and failing that
            // an end is chosen. For the range [0, 1], u = −2 becomes 1.14, still past the end but
            // below 0.5 + π/2, so u is set to 1.
            if (u < us - eps) {
                u += M_PI;
                if (u < us - eps) {
                    u = u <= mid - 0.5 * M_PI ? ue : us;
                    rebuild = true;
                } else if (u > ue + eps) {
                    u = u < mid + 0.5 * M_PI ? ue : us;
                    rebuild = true;
                } else {
                    d = -d;
                }
            }
        }
    } else {
        // On the spine every direction is equally near, so u comes from the guess, held to the
        // range, or else from the middle of the range.
        u = is_null_ref(guess) ? mid : guess.u < us ? us : guess.u > ue ? ue : guess.u;
        rebuild = true;
        how = "On spine, u param ";
    }
    if (details && how[0] != 'O')
        trace_real(how, u, "\n");
    else if (details && how[1] == 'n')
        trace_real(how, u, "\n");
    // When u was imposed and not measured, d has to be made again from it, in the frame the
    // evaluation uses.
    if (rebuild)
        d = cos(u) * e0u + s * sin(u) * (T * e0u);
    unit_vector N = normalise(d);
    // Both signs cancel in the foot: for radius −2, N is −d and −2·N is 2d, so the foot lies on
    // the side of d while the normal points at the spine.
    if (rad_data < 0.0)
        N = -N;
    if (!is_null_ref(foot))
        foot = F + rad_data * N;
    if (!is_null_ref(normal))
        normal = N;
    if (!is_null_ref(curv))
        tube_curvatures(N, T, k, curv.dir1, curv.cur1, curv.dir2, curv.cur2);
    if (!is_null_ref(param_out))
        param_out = par_pos(u, t);
    if (details) {
        trace_pos("\tresult (", F + rad_data * N, "),\n\t\t(");
        trace_vec("", N, ")\n");
        trace_uv("\t\tparam ", par_pos(u, t), "\n");
    }
}

par_pos pipe_spl_sur::param(position const &P, par_pos const &guess) const {
    surface_evaluator_poll();
    if (spine_data == nullptr || zero_data == nullptr || sur_data == nullptr)
        return par_pos(0.0, 0.0);
    position F;
    unit_vector T;
    vector k;
    double t = 0.0;
    spine_foot(P, guess, F, T, k, t);
    // t is moved by whole periods but not held to the v range, and u is likewise left as measured;
    // point_perp is the method that limits both to the pipe.
    t = normalise_spine_param(t);
    vector e0 = zero_data->eval_position(t) - F;
    e0 = e0 - (e0 % T) * T;
    vector const e0u = e0.len() > 0.0 ? e0 / e0.len() : e0;
    vector const w = P - F;
    double u;
    if (w.len() >= resabs) {
        vector const n = w / w.len();
        // No projection of the offset is needed: e0u is perpendicular to T, so any part of n along
        // T drops out of both arguments.
        u = atan2((e0u * n) % T, e0u % n);
        if (rad_data < 0.0)
            u = -u;
    } else {
        // On the spine the angle is undefined; the guess is used as it is, or the middle of the u
        // range without one.
        u = is_null_ref(guess) ? bs3_surface_range_u(sur_data).mid_pt() : guess.u;
    }
    if (tracing(34)) {
        trace_pos("pipe_spl_sur::param for point ", P, "\n");
        trace_uv("\tresult ", par_pos(u, t), "\n");
    }
    return par_pos(u, t);
}
