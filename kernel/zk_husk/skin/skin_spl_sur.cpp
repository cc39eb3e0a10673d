/*
 * Builds, evaluates, saves and restores a surface laid across a row of section curves: u runs from
 * 0 to 1 along the sections and each section sits at its own v knot. The constructors copy the
 * sections, then complete() fits a B-spline approximation to the skin's own evaluation and records
 * its discontinuities. eval() computes points from the sections and remembers its last result, so
 * methods that change the data call forget_evaluation() first. Per-section lists are either empty,
 * meaning the feature is not used, or hold entries for each section. restore_data() must read
 * fields in the order save_data() writes them.
 */
#include "kernel/zk_husk/skin/skin_spl_sur.h"

#include <math.h>
#include <string.h>

#include <memory>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/splsur/splsur_errmod.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/surface_law_data.h"
#include "kernel/kernutil/law/zk_curve_law.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/spline/nurbkit_bridge.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/skin/grid_approx.h"
#include "kernel/zk_husk/skin/knot.h"
#include "kernel/zk_husk/skin/param_direction.h"
#include "kernel/zk_husk/skin/skin_errmod.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

// Off unless set. restore_data() reads it last, and when it is on the approximation is rebuilt
// from the sections instead of being kept as it was read.
option_header regen_skin_approx_option("regen_skin_approx", 0);

namespace {

// The same parameter to the bit (a signed zero apart from the other).
bool same_bits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

// Pairs the name "skinsur", which type_name() also returns, with the function that rebuilds such a
// surface from a record.
restore_subtype_def skinsur_def("skinsur", restore_skin_spl_sur);

// The file pointer is tested along with the level, so code guarded by this can print to
// debug_file_ptr without testing it again.
bool tracing(unsigned level) { return surface_module_header.level >= level && debug_file_ptr != nullptr; }

void trace(unsigned level, char const *text) {
    if (tracing(level))
        obri_fprintf(debug_file_ptr, "%s", text);
}

// The curve list stores ENTITY pointers, but its entries are curves. They must be cast back to
// curve before use, as release_data() does, and never handled as real entities.
ENTITY *as_entry(curve *c) { return reinterpret_cast<ENTITY *>(c); }

// Knots must strictly increase: a repeated knot makes a span of no width.
void check_increasing(int n, double const *knots) {
    // Written as !(a > b) and not a <= b so that a NaN knot is refused too, since each comparison
    // with NaN is false. No knots, or a single one, pass.
    for (int i = 1; i < n; ++i)
        if (!(knots[i] > knots[i - 1]))
            sys_error(outside_nurbkit_errmod.message_code(2));
}

// A new skin needs a span, so two sections at least.
void check_knots(int n, double const *knots) {
    // Both constructors run this before they copy a section, so a bad knot list is refused while
    // there is still nothing to free.
    if (n < 2)
        sys_error(BAD_UV_VALUE);
    for (int i = 1; i < n; ++i)
        if (!(knots[i] > knots[i - 1]))
            sys_error(outside_nurbkit_errmod.message_code(2));
}

// The knots of an intcurve's B-spline strictly inside (lo, hi) and more than resmch apart.
void inner_knots(bs3_curve bs, knot &into, bool append, double lo = 0.0, double hi = 1.0) {
    int m = 0;
    double *k = nullptr;
    bs3_curve_knots(bs, m, k);
    // The knot array comes back allocated and is the caller's to free, so it is held here in case
    // adding to the list raises an error.
    std::unique_ptr<double[]> hold(k);
    // A repeated knot is taken once, at its first copy, where the step from the knot before is
    // wide enough. For 0 0 0 0 0.5 0.5 1 1 1 1 only one 0.5 is added, as 0 and 1 fail the strict
    // range test.
    for (int i = 1; i < m; ++i)
        if (k[i] > lo && k[i] < hi && k[i] - k[i - 1] > resmch) {
            if (append)
                into.append(k[i]);
            else
                into.insert(k[i]);
        }
}

// The values of a list as an array.
std::vector<double> list_values(knot const &k) {
    std::vector<double> out;
    for (node *p = k.get_first(); p != nullptr; p = p->get_next())
        out.push_back(p->get_param());
    return out;
}

// p moved by whole periods into range (within resabs); unchanged for no positive period.
double reduce_periodic(double p, interval const &range, double period) {
    // A NaN or infinite parameter could never be brought into range, so it is refused before any
    // arithmetic is done on it.
    if (!isfinite(p))
        sys_error(BAD_UV_VALUE);
    if (!(period > 0.0) || !isfinite(period))
        return p;
    double const a = range.start_pt();
    // Far values are brought close in one jump. With range 0 to 1 and period 1, p = 7.25 loses
    // floor(7.25) = 7 periods and becomes 0.25, while p = 2.5 is left to the loop, which steps
    // through 1.5 to 0.5.
    if (fabs(p - a) > 4.0 * period)
        p -= floor((p - a) / period) * period;
    // The limit of eight turns matters when the range is shorter than the period: p may then step
    // from one side of the range to the other without ever landing in it.
    for (int turns = 0; turns < 8 && !(range >> p); ++turns)
        p += p < a ? period : -period;
    return p;
}

// The fraction of a section's range that the evaluation reaches at the surface's u (see
// remap_and_eval): u itself, or with matched end lengths the cubic sigma(u), which runs from 0
// to 1.
double reached_fraction(double u, bool matched, double m0, double m1) {
    if (!matched)
        return u;
    double const w = 1.0 - u;
    double const beta1 = 3.0 * u * w * w, beta2 = 3.0 * u * u * w, beta3 = u * u * u;
    // This is a cubic Bezier with control values 0, m0/3, 1 - m1/3 and 1, so its slope is m0 at u
    // = 0 and m1 at u = 1. With m0 = m1 = 1 it reduces to u. With m0 = 1.5, m1 = 1 and u = 0.5 it
    // gives 0.1875 + 0.5 - 0.125 = 0.5625, so the evaluation runs ahead of u.
    return (m0 / 3.0) * beta1 + (beta2 + beta3) - (m1 / 3.0) * beta2;
}

// The surface's u at which the evaluation reaches the fraction x of a section's range.
double u_of_fraction(double x, bool matched, double m0, double m1) {
    // The cubic keeps 0 and 1 where they are, so the ends need no search, and values outside the
    // range are passed back unchanged.
    if (!matched || x <= 0.0 || x >= 1.0)
        return x;
    double lo = 0.0, hi = 1.0;
    // The inverse is found by bisection, which relies on the cubic rising with u. The interval
    // starts at width 1 and halves each time, so it gets below 1e-15 after about 50 steps; the
    // count of 60 is only a stop.
    for (int k = 0; k < 60 && hi - lo > 1e-15; ++k) {
        double const mid = 0.5 * (lo + hi);
        if (reached_fraction(mid, matched, m0, m1) < x)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

// How section i's range is laid onto u: its end-length factors, as remap_and_eval takes them.
struct section_map {
    bool matched = false;
    double m0 = 1.0, m1 = 1.0;
    section_map(std::vector<double> const &natural, std::vector<double> const &matching, int i) {
        // Without end lengths the map stays unmatched and u() returns the fraction itself.
        if (natural.empty() || matching.empty())
            return;
        // Each section owns two neighbouring entries, start at 2i and end at 2i + 1, in both
        // lists.
        double const A0 = natural[2 * i], A1 = natural[2 * i + 1];
        double const B0 = matching[2 * i], B1 = matching[2 * i + 1];
        matched = fabs(A0 - B0) >= resnor || fabs(A1 - B1) >= resnor;
        // The factor is the mean of 1 and the ratio of wanted to natural length, so it goes half
        // way to the wanted length: natural 2 and wanted 3 give (2 + 3) / 4 = 1.25. A zero natural
        // length would divide by zero and takes the factor 1.
        m0 = A0 != 0.0 ? (A0 + B0) / (2.0 * A0) : 1.0;
        m1 = A1 != 0.0 ? (A1 + B1) / (2.0 * A1) : 1.0;
    }
    double u(double fraction) const { return u_of_fraction(fraction, matched, m0, m1); }
};

}  // namespace

// ---- construction

void skin_spl_sur::initialize() {
    // Nothing is deleted here and the curve list is not emptied. Call this only on an object that
    // owns no sections or tangent surfaces yet, or after release_data() has freed them; otherwise
    // they leak.
    forget_evaluation();
    num_curves = 0;
    natural_derivs.clear();
    matching_derivs.clear();
    tangents.clear();
    tangent_surfaces.clear();
    tangent_factors.clear();
    v_knots.clear();
    arc_param = perpendicular = two_one_skin = 0;
}

// An empty skin, to be filled by restore_data() or copy_skin_data().
skin_spl_sur::skin_spl_sur() { initialize(); }

// Frees the section copies and the tangent surfaces, both owned by this object, and then resets
// the rest. It goes by the list's own count, not num_curves, so a curve added just before an error
// is freed too. Calling it twice does no harm, since both lists are empty after the first call.
void skin_spl_sur::release_data() {
    for (int i = 0; i < curves.count(); ++i)
        delete reinterpret_cast<curve *>(curves[i]);
    curves.clear();
    for (surface *s : tangent_surfaces)
        delete s;
    initialize();
}

skin_spl_sur::~skin_spl_sur() {
    trace(20, "skin_spl_sur::Destructor called\n");
    release_data();
}

// The last step of construction. The sections, knots, tangent data and end lengths must be in
// place, because the approximation is made by evaluating this very surface.
void skin_spl_sur::complete() {
    forget_evaluation();
    int const n = num_curves;
    // Matching lengths only when some section asks for other lengths than its own.
    if (!matching_derivs.empty()) {
        // This must be settled before the approximation is made, since dropping the lists changes
        // how sections are laid onto u. Both lists go together: other code tests only one of them
        // and then indexes both.
        bool differs = false;
        for (int i = 0; i < 2 * n; ++i)
            if (fabs(matching_derivs[i] - natural_derivs[i]) > resnor)
                differs = true;
        if (!differs) {
            natural_derivs.clear();
            matching_derivs.clear();
        }
    }
    double actual = 0.0;
    bs3_surface approx = make_skin_approx(*this, interval(0.0, 1.0), interval(v_knots[0], v_knots[n - 1]), resfit,
                                          actual);
    set_sur(approx);
    // Gives the approximation the skin's own parameters, u from 0 to 1 and v from the first knot
    // to the last, so both can be evaluated at the same (u, v).
    bs3_surface_reparam_u(0.0, 1.0, sur_data);
    bs3_surface_reparam_v(v_knots[0], v_knots[n - 1], sur_data);
    fitol_data = two_one_skin ? surface_tolerance(*this, sur_data) : resfit;
    // The sections' discontinuities are in their own parameters: each section's range is
    // mapped onto u in [0, 1] as the evaluation maps it.
    for (int order = 1; order <= 3; ++order)
        for (int i = 0; i < n; ++i) {
            int m = 0;
            double const *d = section(i)->discontinuities(m, order);
            interval const r = section(i)->param_range();
            double const L = r.length();
            // A section with no discontinuities of this order is passed over, and so is one with
            // an empty or unbounded range, for which the fraction below would have no meaning.
            if (d == nullptr || !(L > 0.0) || !isfinite(L))
                continue;
            // A section running from 2 to 6 with a discontinuity at 3 has it at fraction (3 - 2) /
            // 4 = 0.25. That is also its u, unless matched end lengths move it.
            section_map const map(natural_derivs, matching_derivs, i);
            for (int j = 0; j < m; ++j)
                u_disc_info.add_discontinuity(map.u((d[j] - r.start_pt()) / L), order);
        }
    // Only the inner knots are recorded, as order 2; the first and last lie on the surface's
    // boundary. Two sections therefore add none.
    for (int i = 1; i < n - 1; ++i)
        v_disc_info.add_discontinuity(v_knots[i], 2);
    curve_add_discontinuities();
}

// The sections are copied, so the caller keeps its own curves. num_curves rises with each curve
// added, so after an error part way it does not count sections that never arrived.
void skin_spl_sur::take_sections(int n, curve **cs, double *knots) {
    forget_evaluation();
    for (int i = 0; i < n; ++i) {
        if (cs[i] == nullptr)
            sys_error(UNIMPLEMENTED_CURVE);
        curves.add(as_entry(cs[i]->copy_curve()));
        ++num_curves;
        v_knots.push_back(knots[i]);
    }
}

// Must follow take_sections(), as it measures the stored sections. Two null arrays leave both
// lists empty, which means no matching; if only one is null, that end takes its natural lengths.
void skin_spl_sur::take_end_lengths(double *start_derivs, double *end_derivs) {
    forget_evaluation();
    if (start_derivs == nullptr && end_derivs == nullptr)
        return;
    int const n = num_curves;
    for (int i = 0; i < n; ++i) {
        interval const r = section(i)->param_range();
        double const L = r.length();
        // The derivative is turned into one by u. As u covers 1 while the section's parameter
        // covers L, the length grows by L: a range of 4 with derivative length 0.5 gives 2.
        natural_derivs.push_back(L * section(i)->eval_deriv_len(r.start_pt()));
        natural_derivs.push_back(L * section(i)->eval_deriv_len(r.end_pt()));
    }
    for (int i = 0; i < n; ++i) {
        matching_derivs.push_back(start_derivs ? start_derivs[i] : natural_derivs[2 * i]);
        matching_derivs.push_back(end_derivs ? end_derivs[i] : natural_derivs[2 * i + 1]);
    }
}

// Copies the curves and the tangent vectors, so the caller's arrays may go away afterwards. The
// destructor is not run for an object whose constructor fails, so the error branch has to free the
// sections itself.
skin_spl_sur::skin_spl_sur(int arc, int n, curve **cs, double *knots, double *start_derivs, double *end_derivs,
                           vector *tans) {
    initialize();
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "skin_spl_sur::Main constructor called\n");
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "\tNumber of curves : %d\n", n);
        for (int i = 0; i < n; ++i)
            obri_fprintf(debug_file_ptr, "\tknot[%d] : %f, curve %s\n", i, knots[i],
                         cs[i] != nullptr ? cs[i]->type_name() : "NULL");
    }
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        check_knots(n, knots);
        two_one_skin = 0;
        arc_param = arc ? 1 : 0;
        perpendicular = 0;
        if (tans != nullptr)
            tangents.assign(tans, tans + n);
        take_sections(n, cs, knots);
        take_end_lengths(start_derivs, end_derivs);
        complete();
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            release_data();
        }
    EXCEPTION_END
}

// Ownership differs between the arguments: the curves are copied, but the surfaces are taken over
// as they are and later deleted by release_data(). On an error the list of surfaces is therefore
// emptied before release_data() runs, or the caller's surfaces would be deleted.
skin_spl_sur::skin_spl_sur(int arc, int perp, int n, curve **cs, double *knots, double *start_derivs,
                           double *end_derivs, surface **surfaces, double *factors) {
    initialize();
    if (tracing(20))
        obri_fprintf(debug_file_ptr, "skin_spl_sur::Yet other constructor called\n");
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "\tNumber of curves : %d\n", n);
        for (int i = 0; i < n; ++i)
            obri_fprintf(debug_file_ptr, "\tknot[%d] : %f, surface %s, factor %f\n", i, knots[i],
                         surfaces && surfaces[i] ? surfaces[i]->type_name() : "NULL",
                         factors ? factors[i] : 1.0);
    }
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        check_knots(n, knots);
        two_one_skin = 0;
        arc_param = arc ? 1 : 0;
        perpendicular = perp ? 1 : 0;
        take_sections(n, cs, knots);
        if (surfaces != nullptr) {
            // If all the surfaces are null, neither they nor the factors are stored, so an empty
            // tangent_surfaces list means that no section has one.
            bool any = false;
            for (int i = 0; i < n; ++i)
                any = any || surfaces[i] != nullptr;
            if (any) {
                tangent_surfaces.assign(surfaces, surfaces + n);
                if (factors != nullptr)
                    tangent_factors.assign(factors, factors + n);
            }
        }
        take_end_lengths(start_derivs, end_derivs);
        complete();
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            // The caller keeps its surfaces when the loft is not made.
            tangent_surfaces.clear();
            release_data();
        }
    EXCEPTION_END
}

// Makes deep copies of the sections and tangent surfaces, so each object can free its own. The
// base class part is not touched: the copy constructor passes it to spl_sur, and split_in() sets
// only the tolerance.
void skin_spl_sur::copy_skin_data(skin_spl_sur const &other) {
    initialize();
    two_one_skin = other.two_one_skin;
    arc_param = other.arc_param;
    perpendicular = other.perpendicular;
    natural_derivs = other.natural_derivs;
    matching_derivs = other.matching_derivs;
    tangents = other.tangents;
    tangent_factors = other.tangent_factors;
    v_knots = other.v_knots;
    for (int i = 0; i < other.num_curves; ++i) {
        curves.add(as_entry(copy_curve(other.section(i))));
        ++num_curves;
    }
    // The list is filled with nulls first. If a surface copy then fails, release_data() finds
    // either finished copies or nulls, both fine to delete.
    tangent_surfaces.assign(other.tangent_surfaces.size(), nullptr);
    for (size_t i = 0; i < other.tangent_surfaces.size(); ++i)
        tangent_surfaces[i] = copy_surf(other.tangent_surfaces[i]);
}

skin_spl_sur::skin_spl_sur(skin_spl_sur const &other) : spl_sur(other) {
    initialize();
    trace(20, "skin_spl_sur::Copy constructor called\n");
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        copy_skin_data(other);
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            release_data();
        }
    EXCEPTION_END
}

subtrans_object *skin_spl_sur::copy() const {
    trace(20, "skin_spl_sur::copy called\n");
    return new skin_spl_sur(*this);
}

// ---- identity, equality

int skin_spl_sur::id() {
    // The number is assigned on the first call and stays the same for the rest of the run.
    static int const number = assign_subtype_number();
    return number;
}

int skin_spl_sur::type() const { return id(); }
char const *skin_spl_sur::type_name() const { return "skinsur"; }

int skin_spl_sur::operator==(subtype_object const &other) const {
    trace(20, "skin_spl_sur::operator== called\n");
    // The type name is compared before the cast. The section counts must agree before the loop
    // starts, because it indexes both objects with the same i.
    if (strcmp(other.type_name(), type_name()) != 0)
        return 0;
    skin_spl_sur const *s = dynamic_cast<skin_spl_sur const *>(&other);
    if (s == nullptr || two_one_skin != s->two_one_skin || num_curves != s->num_curves ||
        arc_param != s->arc_param || perpendicular != s->perpendicular)
        return 0;
    for (int i = 0; i < num_curves; ++i) {
        if (!tangents.empty() && !s->tangents.empty() && (tangents[i] - s->tangents[i]).len() > resnor)
            return 0;
        curve const *a = section(i);
        curve const *b = s->section(i);
        if (a == nullptr || b == nullptr || *a != *b)
            return 0;
    }
    return 1;
}

// ---- transforms, shifts, splits

void skin_spl_sur::operator*=(transf const &t) {
    trace(20, "skin_spl_sur::operator*= called\n");
    forget_evaluation();
    spl_sur::operator*=(t);
    // Knots carry no length and stay as they are, while factors and end lengths scale with the
    // model. Natural and matching lengths scale together, so their ratio and the layout along u
    // hold: 2 and 3 scaled by 10 give 20 and 30, and the factor is still 50 / 40 = 1.25.
    double const k = t.scaling();
    for (int i = 0; i < num_curves; ++i) {
        if (!tangents.empty())
            tangents[i] = tangents[i] * t;
        if (!tangent_surfaces.empty() && tangent_surfaces[i] != nullptr)
            *tangent_surfaces[i] *= t;
        if (!tangent_factors.empty())
            tangent_factors[i] *= k;
        if (!natural_derivs.empty()) {
            natural_derivs[2 * i] *= k;
            natural_derivs[2 * i + 1] *= k;
            matching_derivs[2 * i] *= k;
            matching_derivs[2 * i + 1] *= k;
        }
        *reinterpret_cast<curve *>(curves[i]) *= t;
    }
}

void skin_spl_sur::shift_u(double d) {
    trace(20, "skin_spl_sur::shift_u called\n");
    forget_evaluation();
    spl_sur::shift_u(d);
}

void skin_spl_sur::shift_v(double d) {
    trace(20, "skin_spl_sur::shift_v called\n");
    forget_evaluation();
    // The section knots are v values themselves, so they have to move by the same amount as the
    // base class data.
    for (double &k : v_knots)
        k += d;
    spl_sur::shift_v(d);
}

void skin_spl_sur::split_u(double u, spl_sur *pieces[2]) {
    trace(20, "skin_spl_sur::split_u called\n");
    split_in(1, u, pieces);
}

void skin_spl_sur::split_v(double v, spl_sur *pieces[2]) {
    trace(20, "skin_spl_sur::split_v called\n");
    split_in(0, v, pieces);
}

void skin_spl_sur::split_in(int in_u, double x, spl_sur *pieces[2]) {
    forget_evaluation();
    // Both split directions share this call, which gets three functions: one to trace the split
    // point, one to make a second skin, and one to do the split in the chosen direction.
    split_own_kind(
        this, in_u, x, pieces,
        [&](position const &P, double s) {
            if (tracing(30))
                obri_fprintf(debug_file_ptr, "\t%s : %f, point : %f %f %f, split : %f\n", in_u ? "u" : "v", x, P.x(),
                             P.y(), P.z(), s);
        },
        [this] {
            // The new skin receives the sections and the tolerance but no approximation from here.
            // The smart pointer frees it if copying the sections fails.
            std::unique_ptr<skin_spl_sur> made(new skin_spl_sur);
            made->copy_skin_data(*this);
            made->fitol_data = fitol_data;
            return made;
        },
        [&](double s, spl_sur *made, spl_sur **p) {
            return in_u ? split_spl_sur_u(s, made, p) : split_spl_sur_v(s, made, p);
        });
}

// ---- enquiries

par_pos skin_spl_sur::param(position const &P, par_pos const &guess) const {
    surface_evaluator_poll();
    if (tracing(10))
        obri_fprintf(debug_file_ptr, "skin_spl_sur::param called : %f %f %f\n", P.x(), P.y(), P.z());
    par_pos result;
    // A guess that already lands within a tenth of resabs of P is returned untouched, which saves
    // the search for the perpendicular foot. The guess may be a null reference, so that is tested
    // before it is evaluated.
    if (!is_null_ref(guess) && same_point(eval_position(guess), P, resabs * 0.1)) {
        result = guess;
    } else {
        position foot;
        spl_sur::point_perp(P, foot, guess, result);
    }
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "\tresult : %f %f\n", result.u, result.v);
    if (tracing(40)) {
        position const Q = eval_position(result);
        obri_fprintf(debug_file_ptr, "\tposition : %f %f %f\n", Q.x(), Q.y(), Q.z());
    }
    return result;
}

void skin_spl_sur::eval(par_pos const &uv, position &P, vector *first, vector *second) const {
    surface_evaluator_poll();
    if (tracing(10))
        obri_fprintf(debug_file_ptr, "skin_spl_sur::eval for par_pos %f %f\n", uv.u, uv.v);
    par_pos at = uv;
    if (!isfinite(at.u) || !isfinite(at.v))
        sys_error(BAD_UV_VALUE);
    // complete() evaluates the surface before it has set an approximation, so there may be no
    // ranges yet to reduce against.
    if (sur_data != nullptr) {
        if (periodic_u())
            at.u = reduce_periodic(at.u, bs3_surface_range_u(sur_data), param_period_u());
        if (periodic_v())
            at.v = reduce_periodic(at.v, bs3_surface_range_v(sur_data), param_period_v());
    }
    // The kept result is looked up by the reduced parameters, so on a surface of period 1 with
    // range 0 to 1, u = 1.25 finds the result of u = 0.25. It serves a request only if it holds
    // the derivatives asked for; a position alone can always be taken from it.
    last_evaluation &m = last_eval;
    bool const want1 = first != nullptr, want2 = second != nullptr;
    // Traced evaluations are all written out.
    if (m.valid && (!want1 || m.has_first) && (!want2 || m.has_second) && same_bits(m.u, at.u) &&
        same_bits(m.v, at.v) && !tracing(10)) {
        P = m.P;
        for (int i = 0; want1 && i < 2; ++i)
            first[i] = m.first[i];
        for (int i = 0; want2 && i < 3; ++i)
            second[i] = m.second[i];
        return;
    }
    // Cleared before computing, so that an error raised in the evaluation cannot leave an old or
    // half-written result marked as valid.
    m.valid = false;
    if (two_one_skin)
        eval_2p1_skin(at, P, first, second);
    else
        eval_skin(at, P, first, second);
    // Kept for a repeat; fewer derivatives asked for give the same bits as more.
    m.u = at.u;
    m.v = at.v;
    m.P = P;
    m.has_first = want1;
    m.has_second = want2;
    for (int i = 0; want1 && i < 2; ++i)
        m.first[i] = first[i];
    for (int i = 0; want2 && i < 3; ++i)
        m.second[i] = second[i];
    m.valid = true;
}

// Agrees with eval(), which delivers two first and three second derivatives and nothing higher.
int skin_spl_sur::accurate_derivs(par_box const &) const { return 2; }

curve *skin_spl_sur::u_param_line(double v, spline const &owner) const {
    trace(20, "skin_spl_sur::u_param_line called\n");
    return spline_param_line(owner, par_int_cur_u_dir, v);
}

curve *skin_spl_sur::v_param_line(double u, spline const &owner) const {
    trace(20, "skin_spl_sur::v_param_line called\n");
    return spline_param_line(owner, par_int_cur_v_dir, u);
}

void skin_spl_sur::curve_add_discontinuities() {
    for (int i = 0; i < num_curves; ++i) {
        curve const *c = section(i);
        // The type test is what makes the static cast to intcurve below correct; sections of other
        // types add nothing here.
        if (c == nullptr || c->type() != 11)
            continue;
        // Fractions of the section's range, laid onto u as the evaluation lays the section.
        discontinuity_info own;
        // The irregularities go into a separate record first, because each one must pass through
        // this section's own map before it can join the surface's u values.
        add_curve_irregularities(*static_cast<intcurve const *>(c), own);
        section_map const map(natural_derivs, matching_derivs, i);
        for (int order = 1; order <= 3; ++order) {
            int m = 0;
            double const *d = own.discontinuities(m, order);
            for (int j = 0; j < m && d != nullptr; ++j)
                u_disc_info.add_discontinuity(map.u(d[j]), order);
        }
    }
}

// ---- persistence

void skin_spl_sur::save() const {
    int const version = save_version_number;
    // Before version 202 the record has no place for the three flags, and restore_data() then
    // assumes two_one_skin is set. A skin that depends on other values is written as its
    // approximation, if the option allows it.
    bool const needs_current =
        version < 202 && !two_one_skin && (!tangent_surfaces.empty() || arc_param == 1 || num_curves == 2);
    if ((version < 106 || needs_current) && save_unknown_subtype_as_approx_on())
        save_as_approx();
    else
        subtype_object::save();
}

void skin_spl_sur::save_data() const {
    int const version = save_version_number;
    if (version < 103) {
        // Such old records hold only the approximation. The warning is given when its tolerance is
        // not zero, that is, when something is lost by leaving out the sections.
        if (fitol_data != 0.0)
            sys_warning(OLD_SAVE_REV);
        spl_sur::save_data();
        return;
    }
    if (version >= 202) {
        write_logical(two_one_skin, "FALSE", "TRUE");
        write_logical(arc_param, "ISO", "ARC");
        write_logical(perpendicular, "SKIN", "PERPENDICULAR");
    }
    write_int(num_curves);
    write_newline(0);
    for (int i = 0; i < num_curves; ++i) {
        if (natural_derivs.empty()) {
            // Four times -1 stands for "no end lengths", which keeps the number of fields per
            // section fixed. restore_data() looks for this mark.
            write_real(-1.0);
            write_real(-1.0);
            write_real(-1.0);
            write_real(-1.0);
        } else {
            write_real(natural_derivs[2 * i]);
            write_real(natural_derivs[2 * i + 1]);
            write_real(matching_derivs[2 * i]);
            write_real(matching_derivs[2 * i + 1]);
        }
        write_real(v_knots[i]);
        write_newline(0);
        save_curve(section(i));
        write_newline(0);
        // Missing tangents and factors are written as zeros for the same reason, and
        // restore_data() turns them back into empty lists.
        write_vector(tangents.empty() ? vector(0.0, 0.0, 0.0) : tangents[i]);
        save_surface(tangent_surfaces.empty() ? nullptr : tangent_surfaces[i]);
        write_real(tangent_factors.empty() ? 0.0 : tangent_factors[i]);
        write_newline(0);
    }
    spl_sur::save_data();
}

void skin_spl_sur::restore_data() {
    initialize();
    if (restore_version_number < 103) {
        // The approximation alone (the restore function makes an exact spline of such records).
        spl_sur::restore_data();
        return;
    }
    // These records carry no flags, so fixed values are used for all three.
    if (restore_version_number < 202) {
        arc_param = 0;
        two_one_skin = 1;
        perpendicular = 1;
    } else {
        two_one_skin = read_logical("FALSE", "TRUE");
        arc_param = read_logical("ISO", "ARC");
        perpendicular = read_logical("SKIN", "PERPENDICULAR");
    }
    int const n = read_int();
    if (n < 0)
        sys_error(RESTORE_NO_INT);
    bool any_surface = false;
    // Grown as the sections arrive: a short file ends in a read error, never a huge array.
    for (int i = 0; i < n; ++i) {
        natural_derivs.push_back(read_real());
        natural_derivs.push_back(read_real());
        matching_derivs.push_back(read_real());
        matching_derivs.push_back(read_real());
        v_knots.push_back(read_real());
        curve *c = restore_curve();
        if (c == nullptr)
            sys_error(UNIMPLEMENTED_CURVE);
        curves.add(as_entry(c));
        ++num_curves;
        vector const t = read_vector();
        // Tangents are brought to unit length on reading; a zero vector stays zero and so still
        // marks a missing tangent.
        tangents.push_back(normalise(t));
        // The slot is made before the surface is read. Once restore_surface() returns, the pointer
        // goes straight into a list that release_data() frees, with no allocation between that
        // could fail and lose it.
        tangent_surfaces.push_back(nullptr);
        tangent_surfaces.back() = restore_surface();
        any_surface = any_surface || tangent_surfaces.back() != nullptr;
        tangent_factors.push_back(read_real());
    }
    if (n >= 1) {
        // Looking at the first section is enough, since save_data() writes the mark for all
        // sections or for none.
        if (natural_derivs[0] == -1.0)
            natural_derivs.clear();
        if (matching_derivs[0] == -1.0)
            matching_derivs.clear();
        // Keeps the rule that the two lists are both empty or both filled. section_map and
        // operator*= index them together.
        if (natural_derivs.empty() != matching_derivs.empty()) {
            natural_derivs.clear();
            matching_derivs.clear();
        }
        // The length of the vector as read: normalise gives a unit or the zero vector.
        if (tangents[0].len() < resnor)
            tangents.clear();
        if (fabs(tangent_factors[0]) < resmch)
            tangent_factors.clear();
    } else {
        natural_derivs.clear();
        matching_derivs.clear();
        tangents.clear();
        tangent_factors.clear();
    }
    // Factors without any tangent surface are dropped, as the constructor does.
    if (!any_surface) {
        tangent_surfaces.clear();
        tangent_factors.clear();
    }
    // Unlike check_knots(), this accepts a record with fewer than two sections and asks only that
    // the knots rise.
    check_increasing(num_curves, v_knots.data());
    forget_evaluation();
    // Comes after the sections because save_data() writes the base part last. The rebuild below
    // needs it done, as it starts from the ranges of the approximation read here.
    spl_sur::restore_data();
    if (regen_skin_approx_option.on())
        regen_approx_surf(*this, 10.0 * resfit);
}

subtype_object *restore_skin_spl_sur() {
    // Records before 103 hold the approximation alone: they restore as the exact spline they are.
    if (restore_version_number < 103)
        return restore_exact_spl_sur();
    return restore_subtype_kind([] { return new skin_spl_sur; });
}

// ---- debug

void skin_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    // A null leader is replaced by an empty string, since it is printed through %s.
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "skin\n%s", lead);
    debug_data(lead, brief, fp);
}

void skin_spl_sur::debug_data(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "%s2.1 skin surface : %s\n", lead, two_one_skin ? "TRUE" : "FALSE");
    obri_fprintf(fp, "%sNumber of curves : %d\n", lead, num_curves);
    obri_fprintf(fp, "%sArc length parameterisation : %s\n", lead, arc_param ? "TRUE" : "FALSE");
    obri_fprintf(fp, "%sPerpendicular option : %s\n", lead, perpendicular ? "TRUE" : "FALSE");
    for (int i = 0; i < num_curves; ++i) {
        curve const *c = section(i);
        obri_fprintf(fp, "%sCurve %d : ", lead, i);
        if (c == nullptr)
            obri_fprintf(fp, "NULL");
        else if (brief)
            obri_fprintf(fp, "%s", c->type_name());
        else
            c->debug(lead, fp);
        obri_fprintf(fp, "\n%sTangent surface : %s\n", lead,
                     !tangent_surfaces.empty() && tangent_surfaces[i] != nullptr ? "YES" : "NO");
        if (tangents.empty())
            obri_fprintf(fp, "%sTangent : NULL\n", lead);
        else
            obri_fprintf(fp, "%sTangent : %f %f %f\n", lead, tangents[i].x(), tangents[i].y(), tangents[i].z());
        obri_fprintf(fp, "%sV knot : %f\n", lead, v_knots[i]);
        obri_fprintf(fp, "%sMatching derivatives : %f %f\n", lead,
                     matching_derivs.empty() ? 0.0 : matching_derivs[2 * i],
                     matching_derivs.empty() ? 0.0 : matching_derivs[2 * i + 1]);
    }
    spl_sur::debug_data(lead, brief, fp);
}

// ---- approximation

namespace {

// Calls remove() on the law data when the scope ends, by whichever way it is left.
struct data_use {
    law_data *d;
    ~data_use() {
        if (d != nullptr)
            d->remove();
    }
};

// The knots of the lines u = start and u = end of the skin, each traced as a law curve over the
// v range: in arc-length mode the v spacing of the sections changes along u, and these lines
// show where the approximation needs v values.
void arc_v_values(skin_spl_sur const &sur, interval const &u_range, interval const &v_range, double tol, knot &V) {
    // A spline needs a surface it may change, while sur is const, so it is built on a copy. It is
    // declared first and hence destroyed last, after the laws that refer to it.
    spline whole(static_cast<spl_sur *>(sur.copy()));
    data_use data{new surface_law_data(&whole, &u_range, &v_range)};
    law_use on(new surface_law(data.d));
    knot second;
    for (int side = 0; side < 2; ++side) {
        double const c = side == 0 ? u_range.start_pt() : u_range.end_pt();
        law_use cc(new constant_law(c));
        law_use x(new identity_law(0, 'X'));
        law *inner[2] = {cc.get(), x.get()};
        // This law turns X into the pair (c, X). Composed with the surface law it gives the point
        // at u = c and v = X, a curve that runs along v at fixed u.
        law_use along(new vector_law(inner, 2));
        law_use line(law_compose(law_share(on.get()), law_share(along.get())));
        curve *made = nullptr;
        // Only the knots of this curve are used, so it is traced with ten times the tolerance of
        // the approximation.
        zk_curve_law(line.get(), v_range.start_pt(), v_range.end_pt(), 10.0 * tol, &made);
        std::unique_ptr<curve> hold(made);
        intcurve const *ic = dynamic_cast<intcurve const *>(made);
        // If no curve was made, or it has no B-spline, that side simply adds no values. The first
        // side writes straight into V and the second into its own list, which is merged in
        // afterwards.
        if (ic != nullptr && ic->cur() != nullptr)
            // The lines run over the v range, which may reach beyond [0, 1].
            inner_knots(ic->cur(), side == 0 ? V : second, true, v_range.start_pt(), v_range.end_pt());
    }
    V.merge(&second);
}

}  // namespace

// Chooses a grid of u and v values and fits a surface over it. Without arc-length mode the v
// values are the section knots; with it they come from arc_v_values(). The u values are gathered
// from the knots of the sections. Skins with two_one_skin set go to make_skin_approx_old().
bs3_surface make_skin_approx(skin_spl_sur const &sur, interval const &u_range, interval const &v_range,
                             double const &req_tol, double &actual_tol) {
    if (sur.two_one_skin)
        return make_skin_approx_old(sur, u_range, v_range, req_tol, actual_tol);
    trace(20, "make_skin_approx is called.\n");
    // The tolerance handed back is the one asked for, or 10 * resfit when the request is zero or
    // negative; it is not measured from the result.
    actual_tol = req_tol > 0.0 ? req_tol : 10.0 * resfit;
    knot V;
    if (!sur.arc_param) {
        for (int i = 0; i < sur.num_curves; ++i)
            V.append(sur.v_knots[i]);
    } else {
        arc_v_values(sur, u_range, v_range, actual_tol, V);
    }
    V.cull(v_range.start_pt(), v_range.end_pt());
    knot U;
    for (int i = 0; i < sur.num_curves; ++i) {
        curve const *c = sur.section(i);
        if (c == nullptr || c->type() == 3)
            continue;
        std::unique_ptr<intcurve> ic;
        if (c->type() == 11) {
            // A copy is used because the section is reparametrised below, and the skin's own
            // section must not change.
            ic.reset(static_cast<intcurve *>(c->copy_curve()));
        } else {
            interval const r = c->param_range();
            // Only the knots are kept: the fit's error is not asked for.
            bs3_curve fit = bs3_curve_make_cur(*c, r.start_pt(), r.end_pt(), 0.0, NULL_REF);
            if (c->type() == 2 && fit != nullptr) {
                // The cubic refit replaces the first fit only if it succeeds. The first is then
                // deleted here; otherwise it stays in use.
                bs3_curve refit = bs3_curve_cub_fit_to_conic(fit, resabs);
                if (refit != nullptr) {
                    bs3_curve_delete(fit);
                    fit = refit;
                }
            }
            // A section that could not be fitted adds no u values, but the others still do.
            if (fit == nullptr)
                continue;
            ic.reset(new intcurve(fit, 0.0));
        }
        if (ic->reversed())
            ic->reparam(-1.0, 0.0);
        else
            ic->reparam(0.0, 1.0);
        knot temp;
        inner_knots(ic->cur(), temp, true);
        // inner_knots() leaves out the ends of the range, so they are put in by hand.
        temp.insert(0.0);
        temp.insert(1.0);
        U.merge(&temp);
    }
    // Happens when no section contributed, for instance when all were skipped. The grid still
    // needs the two ends in u.
    if (U.count() == 0) {
        U.append(0.0);
        U.append(1.0);
    }
    U.cull(u_range.start_pt(), u_range.end_pt());
    std::vector<double> const uv = list_values(U);
    std::vector<double> const vv = list_values(V);
    return make_grid_approx(sur, (int)uv.size(), (int)vv.size(), uv.data(), vv.data(), 1);
}

// Used for skins with two_one_skin set. Here the grid is not read off the section knots:
// hermite_refined_values() supplies it for the tolerance, and the fit is then made as in
// make_skin_approx().
bs3_surface make_skin_approx_old(skin_spl_sur const &sur, interval const &u_range, interval const &v_range,
                                 double const &req_tol, double &actual_tol) {
    trace(20, "make_skin_approx is called.\n");
    actual_tol = req_tol > 0.0 ? req_tol : 10.0 * resfit;
    int nu = 4;
    // Two sections without tangent surfaces start with two v values; other skins start with four.
    int nv = sur.num_curves == 2 && sur.tangent_surfaces.empty() ? 2 : 4;
    double *u_values = nullptr;
    double *v_values = nullptr;
    hermite_refined_values(sur, u_range, v_range, actual_tol, nu, u_values, nv, v_values);
    // The value arrays are handed over by the call above, so they are put under smart pointers
    // before the fit, which might fail.
    std::unique_ptr<double[]> hu(u_values), hv(v_values);
    return make_grid_approx(sur, nu, nv, u_values, v_values, 1);
}

double surface_tolerance(skin_spl_sur const &sur, bs3_surface &approx) { return grid_surface_tolerance(sur, approx); }

// Replaces the approximation of a skin that already has one. The new surface is set only at the
// very end, so an error on the way leaves the old one and its tolerance in place.
int regen_approx_surf(skin_spl_sur &sur, double tol) {
    interval const ur = bs3_surface_range_u(sur.sur_data);
    interval vr = bs3_surface_range_v(sur.sur_data);
    // Widens the v range to cover all the sections: an approximation over 0 to 1 with knots from 0
    // to 1.5 is rebuilt over 0 to 1.5.
    if (sur.num_curves > 0)
        vr |= interval(sur.v_knots[0], sur.v_knots[sur.num_curves - 1]);
    double actual = 0.0;
    bs3_surface made = make_skin_approx(sur, ur, vr, tol, actual);
    double fit = tol;
    // Only these skins have their error measured; for others the requested tolerance is recorded.
    // Until set_sur() below takes the new surface nobody else owns it, so it has to be deleted
    // here if measuring fails.
    if (sur.two_one_skin) {
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            fit = surface_tolerance(sur, made);
        EXCEPTION_CATCH(true)
            // Also when an interrupt is pending: the trap's end raises it.
            if (error_no != 0 || obri_interrupted()) {
                bs3_surface_delete(made);
            }
        EXCEPTION_END
    }
    if (tracing(29)) {
        if (sur.sur_data != nullptr) {
            obri_fprintf(debug_file_ptr, "\n\tThe original bs3_surface:\n");
            bs3_surface_debug(sur.sur_data, "\t", debug_file_ptr);
        }
        obri_fprintf(debug_file_ptr, "\n\tThe regenerated bs3_surface:\n");
        bs3_surface_debug(made, "\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n\tThe requested tol is %g", tol);
        obri_fprintf(debug_file_ptr, "\n\tThe calculated tol is %g\n", fit);
    }
    sur.set_sur(made);
    sur.fitol_data = fit;
    return 1;
}
