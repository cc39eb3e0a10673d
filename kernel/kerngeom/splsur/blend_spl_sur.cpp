/*
 * Holds the data that blend surfaces share: two supports, a defining curve, offsets or radius
 * functions, a cross-section, and the parameter ranges and closures. Sections come from
 * compute_section, which derived classes supply, and the last one can be kept in a single-record
 * cache keyed by v. Restore reads the fields in the order save writes them, then may build the
 * approximating surface at once or leave it to a deferred maker. Many enquiries use the
 * approximation when sur_data is set and fall back to the stored ranges or to direct evaluation
 * when it is not. One support or one radius function may serve both sides, so copying,
 * transforming and destroying compare the two pointers first.
 */
#include "kernel/kerngeom/splsur/blend_spl_sur.h"

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/intcur/blend_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/heap/enum_table.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_cross_section.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// save_data picks the form from the two radius pointers and restore_data branches on the same
// numbers, so the two must change together.
enum_entry const radius_form_entries[] = {
    {-1, "no_radius"}, {0, "single_radius"}, {1, "two_radii"}, {-2, nullptr},
};
enum_table const radius_form_table(radius_form_entries);

// Null until a maker is installed; while it is null, restore_data neither builds nor defers an
// approximation.
blend_approximation_maker approximation_maker = nullptr;

// Bounded at one end only, so that intersecting it with legal_range moves just that end.
interval from_below(double v) { return interval(finite_below_interval, v, NULL_REF); }
interval from_above(double v) { return interval(finite_above_interval, NULL_REF, v); }

// Reads one support record: its type name, then its data into the kind it names.
blend_support *read_support_kind(char const *name) {
    blend_support *made = make_empty_blend_support(name);
    if (made == nullptr)
        sys_error(UNIMPLEMENTED_SURFACE);
    return made;
}

}  // namespace

namespace {
// The sentinel of an omitted definition: a blend with nothing in it.
class null_blend final : public blend_spl_sur {
public:
    int type() const override { return 0; }
    char const *type_name() const override { return "null_blend"; }
    subtrans_object *copy() const override { return nullptr; }
    // The negative result tells a caller that nothing was evaluated; the position and derivatives
    // are left untouched.
    int evaluate(par_pos const &, position &, vector ** = nullptr, int = 0,
                 evaluate_surface_quadrant = evaluate_surface_unknown) const override {
        return -1;
    }
    int accurate_derivs(par_box const & = NULL_REF) const override { return 0; }
    double blend_total_angle(position const &, unit_vector const &, vector const &, vector const &,
                             double & = NULL_REF, double & = NULL_REF) const override {
        return 0.0;
    }
    double blend_angle(unit_vector const &, vector const &, vector const &, double & = NULL_REF,
                       double & = NULL_REF) const override {
        return 0.0;
    }
    void compute_section(double, int, int, int, blend_section &, int) const override {}
};
}  // namespace

template <>
spl_sur &null_ref_object<spl_sur>() {
    // A function-local static is built on the first call and the same object is returned from then
    // on, so its address stays fixed for the life of the program.
    static null_blend sentinel;
    return sentinel;
}

// Returns the maker that was in force, so that a caller can install its own for a while and put
// the old one back.
blend_approximation_maker set_blend_approximation_maker(blend_approximation_maker make) {
    blend_approximation_maker const was = approximation_maker;
    approximation_maker = make;
    return was;
}

// ---- construction

blend_spl_sur::blend_spl_sur()
    : def_bcu(nullptr), def_cvec_(nullptr), section_cache(new blend_section), section_range(), initial_fitol(-1.0),
      initial_num_u(-1), left_support(nullptr), right_support(nullptr), contact_range_check(0), def_curve(nullptr),
      left_offset(0.0), right_offset(0.0), radius(nullptr), left_radius(nullptr), right_radius(nullptr),
      cross_section(nullptr), u_range(0.0, 0.0), v_range(0.0, 0.0), u_closure(0), v_closure(3),
      legal_range(unbounded_interval()) {}

// The blend takes ownership of both supports. Because the default constructor has already
// completed by delegation, an exception out of init_blend runs the destructor, which frees what
// has been stored so far.
blend_spl_sur::blend_spl_sur(blend_support *left, blend_support *right, curve const &def, interval const &vr,
                             double loff, double roff, var_radius *lrad, var_radius *rrad,
                             var_cross_section const *xs, closed_forms uc, closed_forms vc)
    : blend_spl_sur() {
    left_support = left;
    right_support = right;
    init_blend(def, vr, loff, roff, lrad, rrad, xs, uc, vc);
}

void blend_spl_sur::init_blend(curve const &def, interval const &vr, double loff, double roff, var_radius *lrad,
                               var_radius *rrad, var_cross_section const *xs, closed_forms uc, closed_forms vc) {
    // The radius functions and the cross-section are adopted and later deleted by the destructor,
    // while the defining curve is copied and stays the caller's. A null rrad makes both sides
    // share lrad; a null xs gives a circular section.
    left_radius = lrad;
    right_radius = rrad != nullptr ? rrad : lrad;
    radius = left_radius;
    cross_section = xs != nullptr ? const_cast<var_cross_section *>(xs) : new var_cross_section(CIRCULAR);
    def_curve = copy_curve(&def);
    make_cursor();
    u_range = interval(0.0, 1.0);
    section_range = interval(0.0, 1.0);
    v_range = vr;
    left_offset = loff;
    right_offset = roff;
    u_closure = uc;
    v_closure = vc;
    // The radius functions must cover the same v interval as the blend. An unbounded range has no
    // ends to pass on, and a shared function is set once only.
    if (left_radius != nullptr && v_range.finite()) {
        left_radius->set_start_param(v_range.start_pt());
        left_radius->set_end_param(v_range.end_pt());
        if (right_radius != left_radius) {
            right_radius->set_start_param(v_range.start_pt());
            right_radius->set_end_param(v_range.end_pt());
        }
    }
}

// A deep copy that keeps sharing as it was: a support or radius function used for both sides in
// the source is copied once and used for both sides here. The curve cursor is not copied but built
// anew, since it has to follow this object's own curve.
blend_spl_sur::blend_spl_sur(blend_spl_sur const &other)
    : spl_sur(other), def_bcu(nullptr), def_cvec_(nullptr), section_cache(new blend_section(*other.section_cache)),
      section_range(other.section_range), initial_fitol(other.initial_fitol), initial_num_u(other.initial_num_u),
      left_support(nullptr), right_support(nullptr), contact_range_check(other.contact_range_check),
      def_curve(nullptr), left_offset(other.left_offset), right_offset(other.right_offset), radius(nullptr),
      left_radius(nullptr), right_radius(nullptr), cross_section(nullptr), u_range(other.u_range),
      v_range(other.v_range), u_closure(other.u_closure), v_closure(other.v_closure),
      legal_range(other.legal_range) {
    u_disc_info.reset();
    v_disc_info.reset();
    if (other.left_support != nullptr)
        left_support = other.left_support->copy();
    // Also covers the case of no supports at all, where both pointers stay null.
    if (other.right_support == other.left_support)
        right_support = left_support;
    else if (other.right_support != nullptr)
        right_support = other.right_support->copy();
    def_curve = copy_curve(other.def_curve);
    make_cursor();
    if (other.left_radius != nullptr)
        left_radius = other.left_radius->copy();
    if (other.right_radius == other.left_radius)
        right_radius = left_radius;
    else if (other.right_radius != nullptr)
        right_radius = other.right_radius->copy();
    radius = left_radius;
    if (other.cross_section != nullptr)
        cross_section = new var_cross_section(*other.cross_section);
}

blend_spl_sur::~blend_spl_sur() {
    // With a shared support or radius function both pointers are equal, and deleting each of them
    // would free the same object twice.
    if (right_support != left_support)
        delete right_support;
    delete left_support;
    delete def_curve;
    if (right_radius != left_radius)
        delete right_radius;
    delete left_radius;
    delete def_cvec_;
    delete def_bcu;
    delete cross_section;
    delete section_cache;
}

// Has to be called again whenever def_curve is set or transformed, as construction, copying,
// restore and operator*= do.
void blend_spl_sur::make_cursor() { make_blend_curve_cursor(def_curve, def_bcu, def_cvec_); }

void blend_spl_sur::reset_section_cache() { *section_cache = blend_section(); }

// ---- accessors and setters

CVEC *blend_spl_sur::support_cvec(int side) const {
    // Side 0 is the left support; any other value selects the right one.
    blend_support *s = side == 0 ? left_support : right_support;
    return s != nullptr ? s->cvec() : nullptr;
}

SVEC *blend_spl_sur::support_svec(int side) const {
    blend_support *s = side == 0 ? left_support : right_support;
    return s != nullptr ? s->svec() : nullptr;
}

void blend_spl_sur::set_left_bs2_curve(bs2_curve c) {
    if (left_support != nullptr)
        left_support->set_bs2_curve(c);
}

void blend_spl_sur::set_right_bs2_curve(bs2_curve c) {
    if (right_support != nullptr)
        right_support->set_bs2_curve(c);
}

// Keeps the section at the same relative place within the u range. With u_range [0, 1],
// section_range [0.25, 0.75] and a new range [10, 14], f is 4 and the section becomes [11, 13].
// Reversed arguments empty both ranges.
void blend_spl_sur::set_u_range(double a, double b) {
    if (a > b) {
        u_range = interval();
        section_range = interval();
        return;
    }
    double const old_len = u_range.finite() && !u_range.empty() ? u_range.length() : 0.0;
    if (!(old_len > 0.0)) {
        // No old range to map from: the section spans the new one.
        section_range = interval(a, b);
    } else {
        double const f = (b - a) / old_len;
        double const s0 = a + f * (section_range.start_pt() - u_range.start_pt());
        double const s1 = a + f * (section_range.end_pt() - u_range.start_pt());
        section_range = interval(s0, s1);
    }
    // Assigned last, because the mapping above still needs the old start.
    u_range = interval(a, b);
}

void blend_spl_sur::set_v_range(double a, double b) { v_range = a > b ? interval() : interval(a, b); }

// Side 0 sets a lower limit and any other side an upper one. Limits are intersected, so a call can
// narrow the range but not widen it. On a periodic curve the legal part is at most one period
// long, so a lower limit of 2 with period 10 also sets an upper limit of 12.
void blend_spl_sur::update_legal_range(double v, int side) {
    legal_range &= side == 0 ? from_below(v) : from_above(v);
    if (def_curve != nullptr && def_curve->periodic()) {
        double const P = def_curve->param_period();
        legal_range &= side == 0 ? from_above(v + P) : from_below(v - P);
    }
}

// An end without a bound accepts everything, and a bounded end gives way by resmch, so that a v
// lying on the limit up to rounding still passes.
int blend_spl_sur::legal_v_param(double v) const {
    if (legal_range.bounded_below() && v < legal_range.start_pt() - resmch)
        return 0;
    if (legal_range.bounded_above() && v > legal_range.end_pt() + resmch)
        return 0;
    return 1;
}

// A negative argument tests the low end, a positive one the high end and zero both. Only a
// defining curve of type 11 can be cast to intcurve and asked for its safe range; others leave
// legal_range alone.
void blend_spl_sur::check_safe_range(int which) {
    if (def_curve == nullptr || def_curve->type() != 11)
        return;
    interval const safe = static_cast<intcurve const *>(def_curve)->safe_range();
    // Decides whether the section at an end is unusable: either the evaluation reports a negative
    // count, or the directions from the centre to the two contacts are more than a right angle
    // apart. With directions (1, 0, 0) and (-1, 1, 0) the product is -1, so the end counts as
    // illegal.
    auto illegal = [&](double v, int side) {
        blend_section rec;
        compute_section(v, 0, 0, 0, rec, side);
        if (rec.spine_count < 0 || rec.support_count < 0)
            return true;
        position const K = pd_point(rec.centre);
        return ((pd_point(rec.left) - K) % (pd_point(rec.right) - K)) < 0.0;
    };
    // The range is cut at an end only if the section there fails; a good section leaves that end
    // as it was.
    if (which <= 0 && safe.bounded_below() && illegal(safe.start_pt(), 1))
        update_legal_range(safe.start_pt(), 0);
    if (which >= 0 && safe.bounded_above() && illegal(safe.end_pt(), -1))
        update_legal_range(safe.end_pt(), 1);
}

// Succeeds if the cached section was made at exactly this v and side with at least the derivatives
// asked for: a record holding two spine derivatives answers a request for one, but not for three.
// On failure rec is left unchanged.
int blend_spl_sur::check_cache(double v, int spine_min, int spine_min2, int support_min, int tangent,
                               blend_section &rec, int side) const {
    blend_section const &c = *section_cache;
    if (c.v != v || c.spine_count < spine_min || c.spine_count2 < spine_min2 || c.support_count < support_min ||
        c.side != side)
        return 0;
    // A tangent shorter than resabs is taken as not computed, so the caller has to evaluate the
    // section again.
    if (tangent && c.tangent.len() < resabs)
        return 0;
    // Callers may pass the cache itself as rec, in which case there is nothing to copy.
    if (&rec != &c)
        rec = c;
    return 1;
}

// ---- comparison

int blend_spl_sur::operator==(subtype_object const &other) const {
    // What the approximation does not change is compared first: blends that differ there are
    // told apart without making an approximation a restore left to first use.
    blend_spl_sur const *b = dynamic_cast<blend_spl_sur const *>(&other);
    // The cast fails for anything that is not a blend, which is then simply unequal.
    if (b == nullptr)
        return 0;
    if (!spl_same_or_equal(left_support, b->left_support) || !spl_same_or_equal(right_support, b->right_support))
        return 0;
    if (!spl_same_or_equal(def_curve, b->def_curve))
        return 0;
    if (fabs(left_offset - b->left_offset) >= resabs || fabs(right_offset - b->right_offset) >= resabs)
        return 0;
    // Radius functions and cross-sections count by presence only.
    if ((radius == nullptr) != (b->radius == nullptr) || (left_radius == nullptr) != (b->left_radius == nullptr) ||
        (right_radius == nullptr) != (b->right_radius == nullptr) ||
        (cross_section == nullptr) != (b->cross_section == nullptr))
        return 0;
    if (!spl_sur::operator==(other))
        return 0;
    // Compared after the base class, because making an approximation can alter the v range and the
    // closures. Unlike the offsets, the ranges get no tolerance here.
    if (!(u_range == b->u_range) || !(section_range == b->section_range) || !(v_range == b->v_range))
        return 0;
    if (u_closure != b->u_closure || v_closure != b->v_closure)
        return 0;
    // The cached section itself is ignored, since it depends on what was last evaluated and not on
    // the shape.
    return (section_cache == nullptr) == (b->section_cache == nullptr);
}

// ---- saved form

void blend_spl_sur::save_data() const {
    // Nothing is read before this call, so the values written below are the ones it leaves behind.
    settle();
    if (save_version_number <= 102) {
        // The old form holds the approximation alone: a blend that has none yet is fitted for
        // the file, on a copy, so that the save leaves the model as it was.
        if (sur_data == nullptr) {
            std::unique_ptr<subtrans_object> copied(copy());
            blend_spl_sur &fitted = static_cast<blend_spl_sur &>(*copied);
            fitted.make_approximating_surface(initial_fitol, v_range.finite() ? v_range : NULL_REF);
            if (fitted.sur_data == nullptr)
                sys_error(UNIMPLEMENTED_SURFACE);
            // The qualified name bypasses virtual dispatch; a plain call would come back into this
            // method instead of writing the base class's form.
            fitted.spl_sur::save_data();
            return;
        }
        spl_sur::save_data();
        return;
    }
    if (left_support != nullptr)
        left_support->save_data();
    // A shared support is written twice, because restore_data expects two records whatever the
    // sharing.
    if (right_support != nullptr)
        right_support->save_data();
    save_curve(def_curve);
    write_real(left_offset);
    write_real(right_offset);
    write_newline(0);
    // No left radius gives -1, a missing or shared right one gives 0, and two separate functions
    // give 1.
    int const form = left_radius == nullptr ? -1 : (right_radius == nullptr || right_radius == left_radius) ? 0 : 1;
    write_enum(form, radius_form_table);
    if (form != -1) {
        left_radius->save();
        if (form == 1)
            right_radius->save();
        // restore_data reads a cross-section whenever the form is not -1, so one must be written
        // even if the blend has none. With form -1 neither radius nor section is written.
        if (cross_section != nullptr)
            cross_section->save();
        else
            var_cross_section(CIRCULAR).save();
    }
    write_newline(0);
    write_interval(u_range);
    write_interval(section_range);
    write_interval(v_range);
    write_int(u_closure);
    write_int(v_closure);
    write_newline(0);
    // The same threshold as the test for versions above 200 in restore_data; the two must stay
    // equal, or the reader loses its place in the file.
    if (save_version_number >= 201) {
        write_interval(legal_range);
        write_newline(0);
        // Lets restore_data tell a blend that was saved without an approximation, for which it
        // makes none.
        write_int(sur_data != nullptr ? 1 : 0);
        write_real(initial_fitol);
        // This value and the zero after it are read back and dropped, but they hold their places
        // in the record.
        write_real(fitol_data);
        write_newline(0);
        write_int(0);
        write_newline(0);
    }
}

namespace {

// The rebuild a restore left: the maker named then, with what restore gave it.
void make_deferred_blend_fit(spl_sur &s) {
    // The cast holds because restore_data registers this function on a blend only.
    blend_spl_sur &b = static_cast<blend_spl_sur &>(s);
    b.make_deferred_approximation();
}

}  // namespace

void blend_spl_sur::make_deferred_approximation() {
    auto const make = deferred_maker_;
    if (make == nullptr)
        return;
    // An interrupt or error part way leaves the blend as restore left it, still waiting: a half
    // made approximation must not be taken for the blend's.
    struct as_restored {
        interval v_range, legal_range;
        int u_closure, v_closure, initial_num_u;
        double initial_fitol, fitol;
    } const was{v_range, legal_range, u_closure, v_closure, initial_num_u, initial_fitol, fitol_data};
    // Cleared before the maker runs, so that a nested call made during the fit returns at the null
    // test above instead of starting a second fit.
    deferred_maker_ = nullptr;
    try {
        make(*this, initial_fitol, v_range);
    } catch (...) {
        // The maker may have set a surface and changed ranges, closures or tolerances before it
        // threw, so all of them go back and the section cache is emptied too.
        set_sur(nullptr);
        v_range = was.v_range;
        legal_range = was.legal_range;
        u_closure = was.u_closure;
        v_closure = was.v_closure;
        initial_num_u = was.initial_num_u;
        initial_fitol = was.initial_fitol;
        fitol_data = was.fitol;
        reset_section_cache();
        // Putting the maker back keeps the fit pending, and a later call can try again.
        deferred_maker_ = make;
        throw;
    }
}

// Reads in exactly the order save_data writes. Pointers are stored as soon as they are made, so an
// error part way leaves them to the destructor.
void blend_spl_sur::restore_data() {
    // Asked first: what the supports and curves read below nest may not defer.
    bool const may_defer = restore_may_defer_fit();
    char name[64];
    read_string(name, sizeof name);
    left_support = read_support_kind(name);
    left_support->restore_data();
    read_string(name, sizeof name);
    // Compares the first 11 characters, the whole of the literal, so a longer name with this
    // beginning matches too.
    if (strncmp(name, "blendsupzro", 11) == 0) {
        // One zero curve serves both sides.
        delete left_support;
        // Cleared before the allocation: if new throws, the destructor would otherwise delete the
        // old support again.
        left_support = nullptr;
        left_support = new blend_support_zero_curve;
        right_support = left_support;
    } else {
        right_support = read_support_kind(name);
    }
    // For the zero curve this fills the one object both sides share; the data read for the first
    // record went with the support deleted above.
    right_support->restore_data();
    def_curve = restore_curve();
    left_offset = read_real();
    right_offset = read_real();
    int const form = read_enum(radius_form_table);
    if (form == 0 || form == 1) {
        left_radius = restore_radius();
        if (left_radius == nullptr)
            sys_error(UNIMPLEMENTED_SURFACE);
        if (form == 1) {
            right_radius = restore_radius();
            if (right_radius == nullptr)
                sys_error(UNIMPLEMENTED_SURFACE);
        } else {
            // Sharing is rebuilt from form 0, as the destructor and operator*= recognise it by
            // equal pointers.
            right_radius = left_radius;
        }
        radius = left_radius;
        cross_section = restore_cross_section();
    } else if (form == -1) {
        // As a blend made from supports: a circular section, so that a read-back blend
        // compares equal to the one saved.
        cross_section = new var_cross_section(CIRCULAR);
    } else {
        sys_error(UNIMPLEMENTED_SURFACE);
    }
    u_range = read_interval();
    section_range = read_interval();
    v_range = read_interval();
    u_closure = read_int();
    v_closure = read_int();
    // Files of version 200 and below carry no flag and are treated as having an approximation.
    int has_approx = 1;
    if (restore_version_number > 200) {
        legal_range = read_interval();
        has_approx = read_int();
        initial_fitol = read_real();
        (void)read_real();
        (void)read_int();
    }
    make_cursor();
    reset_section_cache();
    // Only blends without radius functions get their approximation from the installed maker, and
    // only if the file says they had one.
    if (radius == nullptr && has_approx == 1 && approximation_maker != nullptr) {
        // If deferral was allowed at the start, the maker is remembered now, so replacing the
        // global maker later does not affect this blend. Otherwise the surface is built before
        // restore returns.
        if (may_defer) {
            deferred_maker_ = approximation_maker;
            defer_fit(make_deferred_blend_fit);
        } else {
            approximation_maker(*this, initial_fitol, v_range);
        }
    }
}

// ---- debug

void blend_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "blend spline surf\n%s", lead);
    debug_data(lead, brief, fp);
}

void blend_spl_sur::debug_data(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    spl_sur::debug_data(lead, brief, fp);
    // Owns the indented leader text; the pointers taken from it below are valid only while this
    // vector lives.
    std::vector<char> const inner = spl_tabbed(lead);
    obri_fprintf(fp, "\n%s Left support entity: ", inner.data());
    if (left_support != nullptr)
        left_support->debug(inner.data(), brief, fp);
    obri_fprintf(fp, "\n%s Right support entity: ", inner.data());
    if (right_support != nullptr)
        right_support->debug(inner.data(), brief, fp);
    obri_fprintf(fp, "\n");
    obri_fprintf(fp, "%sDefining Curve:\t", inner.data());
    if (def_curve != nullptr)
        def_curve->debug(inner.data(), fp);
    else
        obri_fprintf(fp, "\tNULL");
    obri_fprintf(fp, "\n");
    // Without radius functions the offsets stand in for a constant radius. Separate functions are
    // printed under their own headings and a shared one is printed once.
    if (left_radius == nullptr) {
        obri_fprintf(fp, "%sConstant Radius:\n", inner.data());
        debug_real("Left offset", left_offset, fp);
        debug_real("Right offset", right_offset, fp);
    } else if (right_radius != nullptr && right_radius != left_radius) {
        obri_fprintf(fp, "\n%s Left Radius ", inner.data());
        left_radius->debug(inner.data(), fp);
        obri_fprintf(fp, "\n%s Right Radius ", inner.data());
        right_radius->debug(inner.data(), fp);
    } else {
        left_radius->debug(inner.data(), fp);
    }
    if (cross_section != nullptr)
        cross_section->debug(inner.data(), fp);
    obri_fprintf(fp, "%su-param range", inner.data());
    u_range.debug(fp);
    obri_fprintf(fp, "\n%sv-param range", inner.data());
    v_range.debug(fp);
}

// ---- transforms, shifts, splits, joins

void blend_spl_sur::operator*=(transf const &t) {
    settle();
    spl_sur::operator*=(t);
    if (left_support != nullptr)
        *left_support *= t;
    // A shared support would otherwise be transformed twice, so that a scaling by 2 would act as
    // one by 4. The same holds for the radius functions below.
    if (right_support != nullptr && right_support != left_support)
        *right_support *= t;
    if (def_curve != nullptr)
        *def_curve *= t;
    make_cursor();
    // Offsets are lengths, so only the scale of the transform affects them: 2.5 scaled by 2
    // becomes 5.
    left_offset *= t.scaling();
    right_offset *= t.scaling();
    if (left_radius != nullptr)
        *left_radius *= t;
    if (right_radius != nullptr && right_radius != left_radius)
        *right_radius *= t;
    if (cross_section != nullptr)
        *cross_section *= t;
    // The cached section holds points from before the transform, yet its v would still match in
    // check_cache.
    reset_section_cache();
}

// The section cache is kept, since check_cache does not look at u.
void blend_spl_sur::shift_u(double d) {
    spl_sur::shift_u(d);
    u_range += d;
    section_range += d;
}

void blend_spl_sur::shift_v(double d) {
    spl_sur::shift_v(d);
    v_range += d;
    // The cached record is filed under a v from before the shift.
    reset_section_cache();
}

// Hides sur_data while copying, so the copy is made without the approximation and is cheaper. The
// caller owns the result.
blend_spl_sur *blend_spl_sur::copy_without_approx() {
    bs3_surface const kept = sur_data;
    sur_data = nullptr;
    // The destructor puts the surface back after copy() has returned, and also if it throws;
    // otherwise this blend would lose its approximation.
    struct restore_sur {
        blend_spl_sur *b;
        bs3_surface s;
        ~restore_sur() { b->sur_data = s; }
    } const put_back{this, kept};
    return static_cast<blend_spl_sur *>(copy());
}

void blend_spl_sur::split_u(double u, spl_sur *pieces[2]) {
    int const was_periodic = periodic_u();
    interval const old = u_range;
    std::unique_ptr<blend_spl_sur> made(copy_without_approx());
    // If the split does not take place, the unused copy is freed on return and this blend's ranges
    // stay as they were.
    if (!split_spl_sur_u(u, made.get(), pieces))
        return;
    // After a successful split the copy belongs to the pieces. This object keeps the lower part:
    // [0, 1] split at 0.3 leaves [0, 0.3] here and [0.3, 1] in the copy.
    blend_spl_sur *upper = made.release();
    u_range = interval(old.start_pt(), u);
    upper->u_range = interval(u, old.end_pt());
    u_closure = upper->u_closure = was_periodic ? 1 : 0;
}

void blend_spl_sur::split_v(double v, spl_sur *pieces[2]) {
    int const was_periodic = periodic_v();
    interval const old = v_range;
    std::unique_ptr<blend_spl_sur> made(copy_without_approx());
    if (!split_spl_sur_v(v, made.get(), pieces))
        return;
    blend_spl_sur *upper = made.release();
    v_range = interval(old.start_pt(), v);
    upper->v_range = interval(v, old.end_pt());
    v_closure = upper->v_closure = was_periodic ? 1 : 0;
}

void blend_spl_sur::append_u(spl_sur &other) {
    if (is_null_ref(other))
        return;
    spl_sur::append_u(other);
    blend_spl_sur const *b = dynamic_cast<blend_spl_sur const *>(&other);
    // Keeps this start and takes the other's end, so the other blend is expected to follow on in
    // u.
    if (b != nullptr)
        u_range = interval(u_range.start_pt(), b->u_range.end_pt());
}

void blend_spl_sur::append_v(spl_sur &other) {
    if (is_null_ref(other))
        return;
    reset_section_cache();
    spl_sur::append_v(other);
    blend_spl_sur const *b = dynamic_cast<blend_spl_sur const *>(&other);
    if (b != nullptr)
        v_range = interval(v_range.start_pt(), b->v_range.end_pt());
}

// ---- enquiries

void blend_spl_sur::point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                               par_pos const &guess, par_pos &param_out) const {
    spl_sur::point_perp(P, foot, normal, curv, guess, param_out);
}

par_pos blend_spl_sur::param(position const &P, par_pos const &guess) const {
    par_pos uv(0.0, 0.0);
    // The null references mark the foot, normal and curvature as not wanted; only the parameters
    // are returned.
    point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, uv);
    return uv;
}

unit_vector blend_spl_sur::eval_outdir(par_pos const &uv) const {
    unit_vector const n = spl_sur::eval_outdir(uv);
    if (!(n.x() == 0.0 && n.y() == 0.0 && n.z() == 0.0))
        return n;
    double const um = param_range_u().mid_pt(), vm = param_range_v().mid_pt();
    // Where the normal vanishes, tries four points drawn towards the middle of the patch, with
    // factors 0.99, 0.94, 0.89 and 0.84. On a range [0, 1], u = 1 is first replaced by 0.995. If
    // all four fail, the zero vector is returned.
    for (double f = 0.99; f > 0.8; f -= 0.05) {
        unit_vector const m = eval_normal(par_pos(um + f * (uv.u - um), vm + f * (uv.v - vm)));
        if (!(m.x() == 0.0 && m.y() == 0.0 && m.z() == 0.0))
            return m;
    }
    return n;
}

// Closure 2 means periodic, and 1 or 2 closed. The default v closure of 3 is neither.
int blend_spl_sur::periodic_u() const { return u_closure == 2; }
int blend_spl_sur::periodic_v() const { return v_closure == 2; }
int blend_spl_sur::closed_u() const { return u_closure == 1 || u_closure == 2; }
int blend_spl_sur::closed_v() const { return v_closure == 1 || v_closure == 2; }
// The period is the full length of the stored range, and zero means not periodic.
double blend_spl_sur::param_period_u() const { return periodic_u() ? u_range.length() : 0.0; }
double blend_spl_sur::param_period_v() const { return periodic_v() ? v_range.length() : 0.0; }
par_box blend_spl_sur::param_range(box const &) const { return par_box(u_range, v_range); }
interval blend_spl_sur::param_range_u(box const &) const {
    // The approximation's own range takes precedence over the stored one, and the box is ignored.
    return sur_data != nullptr ? bs3_surface_range_u(sur_data) : u_range;
}
interval blend_spl_sur::param_range_v(box const &) const {
    return sur_data != nullptr ? bs3_surface_range_v(sur_data) : v_range;
}

curve *blend_spl_sur::u_param_line(double v, spline const &owner) const {
    if (sur_data != nullptr)
        return spl_sur::u_param_line(v, owner);
    interval const ur = param_range_u();
    double const u0 = ur.start_pt(), u1 = ur.end_pt();
    // Without an approximation the line is a cubic through the two end points with the u
    // derivatives there, so only the ends are evaluated for its shape.
    position pts[2];
    vector d[2];
    vector first[2];
    eval(par_pos(u0, v), pts[0], first);
    d[0] = first[0];
    eval(par_pos(u1, v), pts[1], first);
    d[1] = first[0];
    double const params[2] = {u0, u1};
    // Frees the curve on every early return or exception until ownership has been handed on.
    struct cur3 {
        bs3_curve c;
        ~cur3() { bs3_curve_delete(c); }
    } c3{bs3_curve_hermite_interp(2, pts, d, params)};
    if (c3.c == nullptr)
        return nullptr;
    if (periodic_u())
        bs3_curve_set_periodic(c3.c);
    double got = 0.0;
    struct cur2 {
        bs2_curve c;
        ~cur2() { bs2_curve_delete(c); }
    } c2{bs2_curve_make_line(par_pos(u0, v), par_pos(u1, v), resabs, got)};
    if (c2.c == nullptr)
        return nullptr;
    // Gives the parameter-space line the same parameter as the 3D curve, so that both describe the
    // same point at each u.
    bs2_curve_reparam(u0, u1, c2.c);
    if (periodic_u())
        bs2_curve_set_periodic(c2.c);
    double const um = 0.5 * (u0 + u1);
    // The cubic's error is estimated at the middle parameter alone and doubled: a gap of 0.001
    // there gives a tolerance of 0.002.
    double const tol = 2.0 * (eval_position(par_pos(um, v)) - bs3_curve_position(um, c3.c)).len();
    std::unique_ptr<par_int_cur> def(new par_int_cur(c3.c, tol, owner, c2.c, 1));
    // The new par_int_cur now holds both curves, so the guards must let go of them or they would
    // be freed twice.
    c3.c = nullptr;
    c2.c = nullptr;
    std::unique_ptr<intcurve> made(new intcurve(def.get()));
    // Released only once the intcurve exists; had its constructor thrown, the unique_ptr would
    // still free the definition.
    def.release();
    return made.release();
}

curve *blend_spl_sur::v_param_line(double u, spline const &owner) const {
    // Without an approximation there is no B-spline line to follow.
    if (sur_data == nullptr)
        return nullptr;
    // Handed over in the same order as in u_param_line, so a throw part way leaks nothing.
    std::unique_ptr<blend_int_cur> def(new blend_int_cur(owner, blend_int_cur_v_dir, u, 1));
    std::unique_ptr<intcurve> made(new intcurve(def.get()));
    def.release();
    return made.release();
}

// ---- added slots

int blend_spl_sur::old_make_approximating_surface(double) { return 0; }
// Does nothing at this level; the interval is ignored.
void blend_spl_sur::extend_surface(interval const &) {}
