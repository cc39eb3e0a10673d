/*
 * Holds a surface spanned by two families of crossing curves: its own copies of the curves, a knot
 * for each, the grid of crossing records, and a spline approximation kept by the base class.
 * Construction, copying and restoring fill this state, and release_data empties the net's part of
 * it, also after a failure. The evaluator reads the curves by fractions of their ranges, so a
 * place on a curve has to go through the crossings to become a net parameter. A saved net holds
 * knots, curves and crossing fractions; restoring computes the rest of each record again.
 */
#include "kernel/zk_husk/skin/net_spl_sur.h"

#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/skin/grid_approx.h"
#include "kernel/zk_husk/skin/net_basis.h"
#include "kernel/zk_husk/skin/net_errmod.h"
#include "kernel/zk_husk/skin/param_direction.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// Ties the word that type_name() returns to the function that reads such a record.
restore_subtype_def netsur_def("netsur", restore_net_spl_sur);

bool tracing(unsigned level) { return surface_module_header.level >= level && debug_file_ptr != nullptr; }

void trace(unsigned level, char const *text) {
    if (tracing(level))
        obri_fprintf(debug_file_ptr, "%s", text);
}

// ENTITY_LIST serves here as a plain pointer array. An entry is not an ENTITY and has to be cast
// back to curve before use.
ENTITY *as_entry(curve *c) { return reinterpret_cast<ENTITY *>(c); }

// Deletes each entry as a curve, its real type, then empties the list so that a second call finds
// nothing to delete.
void delete_curves(ENTITY_LIST &list) {
    for (int i = 0; i < list.count(); ++i)
        delete reinterpret_cast<curve *>(list[i]);
    list.clear();
}

// The net's parameter at which a curve of one family reaches the fraction x of its range. The
// evaluation takes the curve's fraction between the knots k and k + 1 as the cubic Hermite of
// its crossings there (par, the crossings' fractions; slope, their rates against the knots):
// the span whose crossings bracket x, and the root of that cubic in it.
double net_param_of_fraction(double x, std::vector<double> const &par, std::vector<double> const &slope,
                             std::vector<double> const &knots) {
    int const n = (int)knots.size();
    // Without a value and a slope for each knot there is no cubic to invert, so the fraction goes
    // back unchanged.
    if (n < 2 || (int)par.size() < n || (int)slope.size() < n)
        return x;
    // Weights are in the order value, slope, slope, value, the same as in eval_loft, so this is
    // the very fraction at which the evaluator reads the curve.
    auto along = [&](int k, double t) {
        bernstien_basis b;
        zk_eval_basis(0, 0, k, t, knots.data(), b);
        return b.rows[0][0] * par[k] + b.rows[0][1] * slope[k] + b.rows[0][2] * slope[k + 1] +
               b.rows[0][3] * par[k + 1];
    };
    for (int k = 0; k + 1 < n; ++k) {
        double const a = par[k], b = par[k + 1];
        // The product is negative for x between the two crossings and zero on one of them, whether
        // the fractions rise or fall. With par 0, 0.5, 1 and x = 0.7, span 0 gives 0.7 * 0.2 > 0
        // and is passed over; span 1 gives 0.2 * -0.3 and is taken.
        if ((x - a) * (x - b) > 0.0)
            continue;
        // An exact hit returns the knot itself, free of bisection error. Past these two tests x
        // lies strictly between a and b, so the cubic takes the value x somewhere inside the span.
        if (x == a)
            return knots[k];
        if (x == b)
            return knots[k + 1];
        double lo = knots[k], hi = knots[k + 1];
        bool const rising = b > a;
        // Bisection down to a width relative to the knot's size; a span from 0 to 1 needs about 50
        // halvings, and the cap of 80 bounds the loop in any case.
        for (int it = 0; it < 80 && hi - lo > 1e-15 * (1.0 + fabs(hi)); ++it) {
            double const mid = 0.5 * (lo + hi);
            // Comparing with rising lets one test serve both directions. If the fraction falls
            // from 1 to 0 and x is 0.25, a middle value of 0.5 makes both sides false, so lo moves
            // up to mid, towards the root.
            if ((along(k, mid) < x) == rising)
                lo = mid;
            else
                hi = mid;
        }
        return 0.5 * (lo + hi);
    }
    // Beyond the crossings: on along the straight line through the end ones.
    double const a = par.front(), b = par[n - 1];
    // End crossings at the same fraction give a line without slope; the first knot is returned
    // instead of dividing by zero.
    if (fabs(b - a) < 1e-300)
        return knots[0];
    // With end fractions 0.1 and 0.9 at knots 0 and 4, x = 1 gives 0.9 / 0.8 * 4 = 4.5, so the
    // result can lie outside the knots.
    return knots[0] + (x - a) / (b - a) * (knots[n - 1] - knots[0]);
}

}  // namespace

// The fraction of v curve j's (or u curve i's) range, placed at the net's u (or v).
double net_spl_sur::curve_fraction_param(int along_u, int k, double x) const {
    // Without crossing records the fraction cannot be placed and is returned as it came.
    if (corners == nullptr)
        return x;
    std::vector<double> par, slope;
    // A v curve meets every u curve, so its crossings are column k of the grid, with t_par the
    // fraction on it. A u curve's crossings are row k, with s_par.
    if (along_u) {
        for (int i = 0; i < num_u_curves; ++i) {
            par.push_back(corners[i][k].t_par());
            slope.push_back(corners[i][k].dt_par());
        }
        return net_param_of_fraction(x, par, slope, u_knots);
    }
    for (int j = 0; j < num_v_curves; ++j) {
        par.push_back(corners[k][j].s_par());
        slope.push_back(corners[k][j].ds_par());
    }
    return net_param_of_fraction(x, par, slope, v_knots);
}

// ---- construction

net_spl_sur::net_spl_sur() : num_u_curves(0), num_v_curves(0), corners(nullptr) {
    trace(20, "Default constructor called******\n");
}

// Leaves an empty net that can be filled again or released again. The row count must outlive the
// corner array, because zk_delete_corner_data needs it to free the rows; hence the counts are
// zeroed last. The base class's approximation is not touched.
void net_spl_sur::release_data() {
    zk_delete_corner_data(corners, num_u_curves);
    corners = nullptr;
    delete_curves(u_curves);
    delete_curves(v_curves);
    u_knots.clear();
    v_knots.clear();
    num_u_curves = num_v_curves = 0;
}

net_spl_sur::~net_spl_sur() {
    trace(20, "net_spl_sur::Destructor called\n");
    release_data();
}

// The curves and knots are copied and stay the caller's, while the corner array itself is taken
// over. Its records must be complete on entry, with fractions, derivatives and twists, because the
// approximation built below already evaluates the net.
net_spl_sur::net_spl_sur(int num_v, int num_u, curve **vcs, curve **ucs, double *vks, double *uks, corner **cs)
    : num_u_curves(0), num_v_curves(0), corners(nullptr) {
    trace(20, "net_spl_sur::Main constructor called\n");
    if (tracing(30)) {
        struct side {
            int n;
            curve **cs;
            double *ks;
        } const sides[2] = {{num_u, ucs, uks}, {num_v, vcs, vks}};
        for (side const &s : sides) {
            obri_fprintf(debug_file_ptr, "\tnum curves\t: %d\n", s.n);
            // The trace runs before the arguments are checked, so null arrays and null curves have
            // to be passed over here.
            for (int i = 0; i < s.n && s.cs != nullptr && s.ks != nullptr; ++i) {
                obri_fprintf(debug_file_ptr, "\tcur knots\t: %f\n", s.ks[i]);
                obri_fprintf(debug_file_ptr, "\tcur curve\t: \n");
                if (s.cs[i] != nullptr)
                    s.cs[i]->debug("\t", debug_file_ptr);
            }
        }
    }
    // No destructor runs for an object whose constructor does not finish, so the curves copied up
    // to a failure must be released in the catch block.
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        // A direction needs a span: two curves and strictly increasing knots, checked before
        // anything is built.
        zk_check_net_counts(num_v, num_u);
        if (vcs == nullptr || ucs == nullptr)
            sys_error(BAD_UV_VALUE_NET);
        zk_check_net_knots(num_v, vks);
        zk_check_net_knots(num_u, uks);
        for (int i = 0; i < num_u; ++i) {
            if (ucs[i] == nullptr)
                sys_error(UNIMPLEMENTED_CURVE);
            // Each copy goes into the member list at once, where release_data finds it if a later
            // curve fails.
            u_curves.add(as_entry(ucs[i]->copy_curve()));
            u_knots.push_back(uks[i]);
        }
        for (int j = 0; j < num_v; ++j) {
            if (vcs[j] == nullptr)
                sys_error(UNIMPLEMENTED_CURVE);
            v_curves.add(as_entry(vcs[j]->copy_curve()));
            v_knots.push_back(vks[j]);
        }
        // The approximation takes its first grid size from these counts, and eval searches that
        // many knots, so they must be set before make_net_approx.
        num_u_curves = num_u;
        num_v_curves = num_v;
        if (tracing(30)) {
            obri_fprintf(debug_file_ptr, "U curves copied are : %d\n", u_curves.count());
            obri_fprintf(debug_file_ptr, "V curves copied are : %d\n", v_curves.count());
            for (int i = 0; i < u_curves.count(); ++i) {
                obri_fprintf(debug_file_ptr, "\tu_curve %d : ", i);
                debug_pointer(u_curves[i], debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
            }
            for (int j = 0; j < v_curves.count(); ++j) {
                obri_fprintf(debug_file_ptr, "\tv_curve %d : ", j);
                debug_pointer(v_curves[j], debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
            }
        }
        // From here the net owns the array, unless the catch block gives it up again. It has to be
        // in place before the approximation, since eval raises an error on a net without corners.
        corners = cs;
        interval const ur(u_knots[0], u_knots[num_u - 1]), vr(v_knots[0], v_knots[num_v - 1]);
        double fit = 0.0;
        set_sur(make_net_approx(*this, ur, vr, fit));
        // The approximation is given the range of the net's knots, so that one (u, v) pair means
        // the same place on both. The tolerance is measured only after that.
        bs3_surface_reparam_u(ur.start_pt(), ur.end_pt(), sur_data);
        bs3_surface_reparam_v(vr.start_pt(), vr.end_pt(), sur_data);
        fitol_data = surface_tolerance(*this, sur_data);
        // The curves' discontinuities are in their own parameters: each is placed where the
        // evaluation reaches it, through the crossings.
        for (int order = 1; order <= 3; ++order) {
            // The v curves run in u, so their discontinuities belong in the u list, and those of
            // the u curves in the v list.
            for (int along_u = 1; along_u >= 0; --along_u) {
                int const count = along_u ? num_v : num_u;
                for (int k = 0; k < count; ++k) {
                    curve const *c = along_u ? v_curve(k) : u_curve(k);
                    int m = 0;
                    double const *d = c->discontinuities(m, order);
                    interval const r = c->param_range();
                    double const L = r.length();
                    // A curve with no list for this order has nothing to add, and a range of zero
                    // or infinite length gives no fraction to place.
                    if (d == nullptr || !(L > 0.0) || !isfinite(L))
                        continue;
                    discontinuity_info &target = along_u ? u_disc_info : v_disc_info;
                    // A discontinuity at 3 on a curve ranging from 2 to 6 becomes the fraction (3
                    // - 2) / 4 = 0.25 before it is placed.
                    for (int q = 0; q < m; ++q)
                        target.add_discontinuity(curve_fraction_param(along_u, k, (d[q] - r.start_pt()) / L), order);
                }
            }
        }
        // Cubic Hermite pieces meet at the inner knots with equal value and slope, but their
        // second derivatives may jump there, hence order 2. The end knots have no neighbouring
        // piece.
        for (int j = 1; j < num_v - 1; ++j)
            v_disc_info.add_discontinuity(v_knots[j], 2);
        for (int i = 1; i < num_u - 1; ++i)
            u_disc_info.add_discontinuity(u_knots[i], 2);
        // Must come after the knots and corners are in place, as its fractions are placed through
        // them too.
        curve_add_discontinuities();
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            // The caller keeps its corner array when no surface is made.
            corners = nullptr;
            release_data();
        }
    EXCEPTION_END
}

// Replaces the curves, knots and corners by deep copies of the other net's and leaves the base
// class's part alone. The other net must be a different object: the release at the start would
// empty it before it is read.
void net_spl_sur::copy_net_data(net_spl_sur const &other) {
    release_data();
    for (int i = 0; i < other.u_curves.count(); ++i)
        u_curves.add(as_entry(copy_curve(other.u_curve(i))));
    for (int j = 0; j < other.v_curves.count(); ++j)
        v_curves.add(as_entry(copy_curve(other.v_curve(j))));
    u_knots = other.u_knots;
    v_knots = other.v_knots;
    if (other.corners != nullptr && other.num_u_curves >= 2 && other.num_v_curves >= 2) {
        corner **made = zk_create_corner_data(other.num_v_curves, other.num_u_curves);
        // Whole records are assigned, so rates, derivatives and twists come along and no curve has
        // to be evaluated again.
        for (int i = 0; i < other.num_u_curves; ++i)
            for (int j = 0; j < other.num_v_curves; ++j)
                made[i][j] = other.corners[i][j];
        num_u_curves = other.num_u_curves;  // the rows of the array, for release_data
        corners = made;
    }
    // Needed for a source without corners, which skips the block above.
    num_u_curves = other.num_u_curves;
    num_v_curves = other.num_v_curves;
}

// The base class copies its own part first. The zero counts and the null array are set before the
// body because copy_net_data begins with a release of whatever the members hold.
net_spl_sur::net_spl_sur(net_spl_sur const &other) : spl_sur(other), num_u_curves(0), num_v_curves(0), corners(nullptr) {
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        copy_net_data(other);
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            release_data();
        }
    EXCEPTION_END
}

subtrans_object *net_spl_sur::copy() const {
    trace(20, "net_spl_sur::copy function called\n");
    return new net_spl_sur(*this);
}

// ---- identity, equality

int net_spl_sur::id() {
    // The number is drawn at the first call and stays the same for the rest of the run.
    static int const number = assign_subtype_number();
    return number;
}

int net_spl_sur::type() const { return id(); }
char const *net_spl_sur::type_name() const { return "netsur"; }

// Curves are compared place by place, so the same curves in another order make an unequal net.
int net_spl_sur::operator==(subtype_object const &other) const {
    trace(20, "net_spl_sur::Equality function called\n");
    if (strcmp(other.type_name(), type_name()) != 0)
        return 0;
    // The cast fails for an object of another class that merely bears the same type name.
    net_spl_sur const *n = dynamic_cast<net_spl_sur const *>(&other);
    if (n == nullptr || num_u_curves != n->num_u_curves || num_v_curves != n->num_v_curves ||
        u_curves.count() != n->u_curves.count() || v_curves.count() != n->v_curves.count())
        return 0;
    for (int i = 0; i < u_curves.count(); ++i)
        if (*u_curve(i) != *n->u_curve(i))
            return 0;
    for (int j = 0; j < v_curves.count(); ++j)
        if (*v_curve(j) != *n->v_curve(j))
            return 0;
    return 1;
}

// ---- transforms, shifts, splits

void net_spl_sur::operator*=(transf const &t) {
    trace(20, "net_spl_sur::Transform function called\n");
    spl_sur::operator*=(t);
    for (int i = 0; i < u_curves.count(); ++i)
        *reinterpret_cast<curve *>(u_curves[i]) *= t;
    for (int j = 0; j < v_curves.count(); ++j)
        *reinterpret_cast<curve *>(v_curves[j]) *= t;
    // A net without corners is finished once its curves are moved; there are no records to refill.
    if (corners == nullptr)
        return;
    // The fractions stored in the records are kept, and everything else in them is computed anew
    // from the moved curves. The curves must therefore be transformed first, and the three calls
    // follow the order given in net_corner.h.
    zk_create_corner_data(corners, num_v_curves, num_u_curves, &v_curves, &u_curves);
    zk_calculate_surface_parameter_derivatives(corners, num_v_curves, num_u_curves, v_knots.data(), u_knots.data());
    zk_calculate_twist_vectors(corners, num_v_curves, num_u_curves, v_knots.data(), u_knots.data());
}

// The corner records need no change, because the evaluator divides by knot differences: knots 0,
// 2, 5 shifted by 10 become 10, 12, 15 and the spans are still 2 and 3. The base class must get
// the same shift to stay in step with the knots.
void net_spl_sur::shift_u(double d) {
    trace(20, "net_spl_sur::shift_u is called.\n");
    for (double &k : u_knots)
        k += d;
    spl_sur::shift_u(d);
}

void net_spl_sur::shift_v(double d) {
    trace(20, "net_spl_sur::shift_v is called.\n");
    for (double &k : v_knots)
        k += d;
    spl_sur::shift_v(d);
}

void net_spl_sur::split_u(double u, spl_sur *pieces[2]) {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "net_spl_sur::split_u called : %f\n", u);
    split_in(1, u, pieces);
}

void net_spl_sur::split_v(double v, spl_sur *pieces[2]) {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "net_spl_sur::split_v called : %f\n", v);
    split_in(0, v, pieces);
}

// Serves both directions; in_u chooses the spline split and the word in the trace. Here x is the
// net's parameter and w the matching one on the spline. The net's curves, knots and corners are
// not cut by this function.
void net_spl_sur::split_in(int in_u, double x, spl_sur *pieces[2]) {
    split_own_kind(
        this, in_u, x, pieces,
        [&](position const &P, double w) {
            if (tracing(30))
                obri_fprintf(debug_file_ptr,
                             "net_spl_sur::split_%s at %f\n\ttest point %f %f %f\n\tspline parameter %f\n",
                             in_u ? "u" : "v", x, P.x(), P.y(), P.z(), w);
        },
        // The whole net goes into the new piece before the split, so nothing can fail after it.
        [this] {
            // The pointer owns the piece until it is complete. A default net filled by
            // copy_net_data is used, because the copy constructor would also duplicate the base
            // class's part.
            std::unique_ptr<net_spl_sur> made(new net_spl_sur);
            made->copy_net_data(*this);
            return made;
        },
        [&](double w, spl_sur *made, spl_sur **p) {
            return in_u ? split_spl_sur_u(w, made, p) : split_spl_sur_v(w, made, p);
        });
}

// ---- enquiries

par_pos net_spl_sur::param(position const &P, par_pos const &guess) const {
    surface_evaluator_poll();
    if (tracing(10))
        obri_fprintf(debug_file_ptr, "net_spl_sur::param called : %f %f %f\n", P.x(), P.y(), P.z());
    par_pos result;
    // The search is the base class's, started from the guess. Only the parameters are wanted, so
    // the other results are declined with NULL_REF.
    spl_sur::point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, result);
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "uv calculated : %f %f\n", result.u, result.v);
    if (tracing(40)) {
        position const Q = eval_position(result);
        obri_fprintf(debug_file_ptr, "\tpoint from param is : \n%f %f %f\n", Q.x(), Q.y(), Q.z());
    }
    return result;
}

curve *net_spl_sur::u_param_line(double v, spline const &owner) const {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "net_spl_sur::u_param_line called:%f\n", v);
    return spline_param_line(owner, par_int_cur_u_dir, v);
}

curve *net_spl_sur::v_param_line(double u, spline const &owner) const {
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "net_spl_sur::v_param_line called:%f\n", u);
    return spline_param_line(owner, par_int_cur_v_dir, u);
}

// Adds the irregularities that intcurves carry besides the discontinuities they report. It needs
// filled corners, since without them curve_fraction_param returns the bare fraction.
void net_spl_sur::curve_add_discontinuities() {
    // The irregularities come as fractions of each curve's range, placed through the crossings.
    for (int along_u = 1; along_u >= 0; --along_u) {
        int const count = along_u ? v_curves.count() : u_curves.count();
        for (int k = 0; k < count; ++k) {
            curve const *c = along_u ? v_curve(k) : u_curve(k);
            // The cast below is valid only for curves of this type, so all others are passed over.
            if (c == nullptr || c->type() != 11)
                continue;
            // A fresh list for each curve keeps its fractions apart from the net parameters
            // already in the target. Being fractions, they need no division by the range length,
            // unlike those in the constructor.
            discontinuity_info own;
            add_curve_irregularities(*static_cast<intcurve const *>(c), own);
            discontinuity_info &target = along_u ? u_disc_info : v_disc_info;
            for (int order = 1; order <= 3; ++order) {
                int m = 0;
                double const *d = own.discontinuities(m, order);
                for (int q = 0; q < m && d != nullptr; ++q)
                    target.add_discontinuity(curve_fraction_param(along_u, k, d[q]), order);
            }
        }
    }
}

// ---- persistence

void net_spl_sur::save() const {
    // For versions before 106, with the option on, the approximation replaces the net's own
    // record; otherwise the usual subtype record is written.
    if (save_version_number < 106 && save_unknown_subtype_as_approx_on())
        save_as_approx();
    else
        subtype_object::save();
}

void net_spl_sur::save_data() const {
    if (save_version_number < 103) {
        // The old record carries only the approximation. A tolerance other than zero means that it
        // differs from the net, so the loss is reported.
        if (fitol_data != 0.0)
            sys_warning(OLD_SAVE_REV);
        spl_sur::save_data();
        return;
    }
    // The order from here on is fixed by restore_data, which reads it back step by step: v
    // direction, u direction, crossings, then the base class's part.
    write_int(num_v_curves);
    write_newline(0);
    for (int j = 0; j < num_v_curves; ++j) {
        write_real(v_knots[j]);
        write_newline(0);
        save_curve(v_curve(j));
        write_newline(0);
    }
    write_int(num_u_curves);
    write_newline(0);
    for (int i = 0; i < num_u_curves; ++i) {
        write_real(u_knots[i]);
        write_newline(0);
        save_curve(u_curve(i));
        write_newline(0);
    }
    // Only the two fractions of a crossing are stored, s before t, row by row. A net of 2 u curves
    // and 3 v curves writes 6 pairs. Without corners zeros are written, so that the record keeps
    // its length.
    for (int i = 0; i < num_u_curves; ++i)
        for (int j = 0; j < num_v_curves; ++j) {
            write_real(corners ? corners[i][j].s_par() : 0.0);
            write_real(corners ? corners[i][j].t_par() : 0.0);
            write_newline(0);
        }
    spl_sur::save_data();
}

namespace {

// Knots and corner parameters are curve parameters: beyond this size a damaged record would
// only overflow in the slopes of the graphs through them.
double const net_value_limit = 1e10;

double read_net_value() {
    double const v = read_real();
    // Written as a negated test so that a NaN, for which every comparison is false, is refused as
    // well.
    if (!(fabs(v) <= net_value_limit))
        sys_error(BAD_UV_VALUE_NET);
    return v;
}

// One direction of the record: the count, then each knot with its curve. The counts only grow
// as the curves arrive, so a short file ends in a read error, never a huge array.
int read_direction(ENTITY_LIST &curves, std::vector<double> &knots) {
    int const n = read_int();
    if (n < 0)
        sys_error(RESTORE_NO_INT);
    // A count of 0 or 1 is a readable number but leaves no span, so it gets the net's own error
    // and not the read error.
    if (n < 2)
        sys_error(BAD_UV_VALUE_NET);
    for (int k = 0; k < n; ++k) {
        knots.push_back(read_net_value());
        curve *c = restore_curve();
        if (c == nullptr)
            sys_error(UNIMPLEMENTED_CURVE);
        // The list is a member of the net being restored, so the curve has an owner before the
        // next read can fail.
        curves.add(as_entry(c));
    }
    return n;
}

}  // namespace

void net_spl_sur::restore_data() {
    release_data();
    if (restore_version_number < 103) {
        // The approximation alone (the restore function makes an exact spline of such records).
        spl_sur::restore_data();
        return;
    }
    // Everything read is held by this net at once: on an error the restore deletes it whole.
    int const nv = read_direction(v_curves, v_knots);
    int const nu = read_direction(u_curves, u_knots);
    // Increasing knots are required before anything is computed, as the slopes and rates divide by
    // their differences.
    zk_check_net_knots(nv, v_knots.data());
    zk_check_net_knots(nu, u_knots.data());
    // Set before the array is made, because release_data frees as many rows as num_u_curves says.
    num_u_curves = nu;
    num_v_curves = nv;
    corners = zk_create_corner_data(nv, nu);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            corners[i][j].set_s_par(read_net_value());
            corners[i][j].set_t_par(read_net_value());
        }
    // Positions, derivatives, rates and twists are not in the file; they follow from the curves,
    // the knots and the fractions just read.
    zk_create_corner_data(corners, nv, nu, &v_curves, &u_curves);
    zk_calculate_surface_parameter_derivatives(corners, nv, nu, v_knots.data(), u_knots.data());
    zk_calculate_twist_vectors(corners, nv, nu, v_knots.data(), u_knots.data());
    spl_sur::restore_data();
}

subtype_object *restore_net_spl_sur() {
    // Records before 103 hold the approximation alone: they restore as the exact spline they are.
    if (restore_version_number < 103)
        return restore_exact_spl_sur();
    // The function passed in supplies the empty net that restore_data then fills.
    return restore_subtype_kind([] { return new net_spl_sur; });
}

// ---- debug

void net_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "net\n%s", lead);
    debug_data(lead, brief, fp);
}

void net_spl_sur::debug_data(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    // The string must live as long as l2, which points into it.
    std::string const second = std::string(lead) + "\t";
    char const *l2 = second.c_str();
    obri_fprintf(fp, "\n%snumber of V curves: %d\n", l2, num_v_curves);
    obri_fprintf(fp, "\n%snumber of U curves: %d\n", l2, num_u_curves);
    // knot_line is itself the format, so each must take a string and then a double.
    struct side {
        ENTITY_LIST const &curves;
        std::vector<double> const &knots;
        char const *knot_line;
    } const sides[2] = {{v_curves, v_knots, "\n%sv_knot value is:  %f"},
                        {u_curves, u_knots, "\n%su_knot value is:  %f"}};
    // Goes by the lists and not by the stored counts, so a partly filled net can be printed too;
    // the size test on the knots serves the same end.
    for (side const &s : sides)
        for (int k = 0; k < s.curves.count(); ++k) {
            curve const *c = reinterpret_cast<curve const *>(s.curves[k]);
            obri_fprintf(fp, "\n%scurve %d: ", l2, k);
            if (c == nullptr)
                obri_fprintf(fp, "NULL");
            else if (brief)
                obri_fprintf(fp, "%s", c->type_name());
            else
                c->debug(l2, fp);
            if (k < (int)s.knots.size())
                obri_fprintf(fp, s.knot_line, l2, s.knots[k]);
        }
    if (corners != nullptr)
        for (int i = 0; i < num_u_curves; ++i)
            for (int j = 0; j < num_v_curves; ++j) {
                obri_fprintf(fp, "\n%scorner ( %d, %d )", l2, i, j);
                corners[i][j].debug(l2, brief, fp);
            }
    spl_sur::debug_data(lead, brief, fp);
}

// ---- approximation

bs3_surface make_net_approx(net_spl_sur const &sur, interval const &u_range, interval const &v_range,
                            double &fit_error) {
    trace(20, "Make_net_approx is called.\n");
    // This is the tolerance asked for, not a measured error; the constructor measures the real one
    // with surface_tolerance.
    fit_error = resfit;
    // The grid starts a little finer than the net: 3 u curves give 7 values in u.
    int nu = sur.num_u_curves + 4;
    int nv = sur.num_v_curves + 4;
    double *u_values = nullptr;
    double *v_values = nullptr;
    hermite_refined_values(sur, u_range, v_range, resfit, nu, u_values, nv, v_values);
    // The arrays are owned from here on and freed on return, after the grid approximation has used
    // them.
    std::unique_ptr<double[]> hu(u_values), hv(v_values);
    return make_grid_approx(sur, nu, nv, u_values, v_values, 1);
}

double surface_tolerance(net_spl_sur const &sur, bs3_surface &approx) { return grid_surface_tolerance(sur, approx); }
