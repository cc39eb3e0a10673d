/*
 * Intersects a cone with a torus and returns a chain of records, passed through the split-point
 * step for the caller's region. A coaxial pair is solved in closed form as circles, a tangent
 * circle or an apex point, and that answer is final even when it is empty. Other pairs go to a
 * numerical search, marching or subdivision as the option chooses, run inside an exception block
 * that drops the whole result on an error or interrupt. Throughout, reversed means the caller's
 * pair was (torus, cone), so surfaces and record indices are swapped to match.
 */
#include <math.h>

#include <memory>

#include "intersct/kernint/divcon/divcon.h"
#include "intersct/kernint/intsfsf/cone_torus.h"
#include "intersct/kernint/intsfsf/dc_sursur.h"
#include "intersct/kernint/intsfsf/int_cone_cone.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/int_torus_torus.h"
#include "intersct/kernint/intsfsf/split_points.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"

// Empty on purpose: a reference to it makes the linker keep this object file, and with it the
// static registration below.
void int_cone_torus_anchor() {}

namespace {

// On by default, which selects marching; off selects subdivision.
option_header intcoto("d3_intcoto", 1);

// Constructed at load time, entering int_cone_torus for surface types 2 (cone) and 4 (torus).
surf_surf_pair_intersectors<cone, torus, int_cone_torus> const cone_torus_pair(2, 4);

bool at_level(unsigned level) { return intsfsf_module().level >= level; }

void say(char const *text) {
    if (at_level(30))
        obri_fprintf(debug_file_ptr, "%s", text);
}

// Doesn't test the trace level itself, so callers must do so first.
void trace_list(char const *title, char const *none, surf_surf_int const *list) {
    FILE *fp = debug_file_ptr;
    if (!list) {
        obri_fprintf(fp, "%s", none);
        return;
    }
    obri_fprintf(fp, "%s", title);
    for (surf_surf_int const *r = list; r; r = r->next)
        r->debug(fp);
}

// The setup and its region tree: the setup is not deleted through its base.
struct setup_owner {
    dc_sursur *setup = nullptr;
    setup_owner() = default;
    setup_owner(setup_owner const &) = delete;
    setup_owner &operator=(setup_owner const &) = delete;
    ~setup_owner() { delete setup; }
};

bool special_cases_on() {
    option_header const *o = find_option("d3_special_cases");
    // An option that isn't registered counts as on.
    return !o || o->on();
}

surf_surf_int *marching(cone const &co, torus const &to, int reversed, box const &given) {
    // The cone is unbounded: without a region the march keeps to the torus's box, which holds
    // every point of the pair.
    box const &none = NULL_REF;
    box const region = is_null_ref(given) ? to.bound(none) : given & to.bound(none);
    surface const &first = reversed ? static_cast<surface const &>(to) : co;
    surface const &second = reversed ? static_cast<surface const &>(co) : to;
    // Built in the caller's order, since the records' indices follow first and second.
    std::unique_ptr<BOUNDED_SURFACE> b0(BSF_make_bounded_surface(&first, first.param_range(region)));
    std::unique_ptr<BOUNDED_SURFACE> b1(BSF_make_bounded_surface(&second, second.param_range(region)));
    std::unique_ptr<SSI> ssi(new SSI(b0.get(), b1.get(), region, resfit, resabs, 5, 0, 0, 0.0, 0.0));
    if (special_cases_on()) {
        ssi->set_completeness(3);
        ssi->set_safe_area(1);
        // With a null region and a marcher given, the special points go to the marcher;
        // subdivision makes the same call the other way round.
        cone_torus_special_points(co, to, reversed, nullptr, ssi.get());
    }
    surf_surf_list_owner out{ssi->intersect()};
    ssi->remove_results();
    // The intersector first: it refers to the bounded surfaces.
    ssi.reset();
    return out.release();
}

surf_surf_int *subdivision(cone const &co, torus const &to, int reversed, box const &region) {
    setup_owner own;
    own.setup = reversed ? new dc_sursur(to, co, 0) : new dc_sursur(co, to, 1);
    dc_region *root = new dc_region(own.setup);
    // Must come before solve, which works on the tree whose root is handed over here.
    surf_surf_list_owner apex{cone_torus_special_points(co, to, reversed, root, nullptr)};
    surf_surf_list_owner other{own.setup->solve(region)};
    if (at_level(40)) {
        trace_list("Apex intersections:\n", "No apex intersections\n", apex.list);
        trace_list("Other intersections:\n", "No other intersections\n", other.list);
    }
    // Both owners let go of their lists, so the merged chain belongs to the caller.
    return merge_apex_records(other.release(), apex.release());
}

// The auxiliary surface of a coaxial tangency circle: a plane across the axis for a cone
// steeper than 45 degrees, else the cylinder through the circle. outer: the outer tangency.
void coaxial_aux(surf_surf_int *rec, ellipse const &c, cone const &co, torus const &to, int ic, bool outer) {
    int const it = 1 - ic;
    // The auxiliary surface has to cross the cone at a good angle. A sine of 0.5 (30 degrees)
    // gives the plane, 0.8 (about 53 degrees) the cylinder.
    bool const by_plane = fabs(co.sine_angle) < sqrt(0.5);
    bool const side = by_plane ? co.hollow() != 0 : co.positive() != 0;
    bool const differ = (to.hollow() != 0) != side;
    if (by_plane)
        rec->aux_surface = new plane(c.centre, c.normal);
    else
        rec->aux_surface = new cone(c, 0.0, 1.0);
    rec->aux_left_sides[ic] = side ? surf_inside : surf_outside;
    if (outer)
        rec->aux_left_sides[it] = differ ? surf_inside : surf_outside;
    else
        rec->aux_left_sides[it] = differ ? surf_outside : surf_inside;
}

// At a tangency neither surface crosses the other, so left and right get the same containment.
void set_rels(surf_surf_int *rec, int i, int rel) { rec->left_containment[i] = rec->right_containment[i] = rel; }

// The cone against the torus's tangent cone at a point of the axis where a circle shrinks to
// the apex, in the caller's order.
surf_surf_int *apex_circle(cone const &co, torus const &to, int reversed, position const &Q, box const &region) {
    std::unique_ptr<surface> local(torus_local_surface(to, Q));
    surface const &first = reversed ? *local : static_cast<surface const &>(co);
    surface const &second = reversed ? static_cast<surface const &>(co) : *local;
    // Type 2 is a cone, as in the registration above, so both casts hold; other local surfaces
    // take the general route.
    if (local->type() == 2)
        return int_cone_cone(static_cast<cone const &>(first), static_cast<cone const &>(second), region);
    return int_surf_surf(first, nullptr, NULL_REF, second, nullptr, NULL_REF, region);
}

}  // namespace

option_header &d3_intcoto_option() { return intcoto; }

// Returns 0 when the pair isn't coaxial, and 1 when it is settled, including the empty cases that
// leave list as it was. The two-circle case overwrites list instead of extending it, so pass it in
// null.
int int_cone_torus_coaxial(cone const &co, torus const &to, int reversed, box const &region, surf_surf_int *&list) {
    position const &B = co.base.centre, &O = to.centre;
    unit_vector const &a = co.base.normal, &n = to.normal;
    if (!co.circular() || (a * n).len() >= resnor || ((B - O) * n).len() >= resabs)
        return 0;
    int const ic = reversed ? 1 : 0, it = 1 - ic;
    double const rho = co.base.major_axis.len(), s = co.sine_angle, c = co.cosine_angle, R = to.major_radius;
    double const h = (B - O) % a;
    // Signed distance from the tube's centre to the cone's generator, in the half-plane through
    // the axis, measured along cosine outwards minus sine up the axis. With a positive cosine,
    // negative values mean the cone passes on the axis side of the tube's centre; a negative
    // cosine swaps the two sides.
    double const d = rho * c - h * s - R * c;
    double const t = fabs(to.minor_radius);
    unit_vector const M = normalise(co.base.major_axis);
    if (at_level(30)) {
        obri_fprintf(debug_file_ptr, "Parallel axes, spine distance ");
        debug_real(d, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    bool const thollow = to.hollow() != 0;
    if (d < -t - resabs) {
        say("\ttoo small\n");
        return 1;
    }
    // For R = 4, t = 2 and a cylinder with cosine 1, radius 2 gives d = -2, the inner tangency,
    // and radius 6 gives d = 2, the outer one.
    if (d < -t + resabs || (d >= t - resabs && d < t + resabs)) {
        bool const inner = d < -t + resabs;
        say(inner ? "\tinside tangency\n" : "\toutside tangency\n");
        // The foot of the perpendicular from the tube's centre to the generator; q is its distance
        // from the axis.
        position const P = O - (d * s) * a;
        double const q = d * c + R;
        surf_surf_int *rec;
        if (inner && q < resabs) {
            // The circle has shrunk to a point.
            rec = new surf_surf_int(P, list);
        } else {
            ellipse *E = new ellipse(P, a, q * M, 1.0, 0.0);
            rec = new surf_surf_int(E, list, nullptr, nullptr);
            coaxial_aux(rec, *E, co, to, ic, !inner);
        }
        list = rec;
        set_rels(rec, ic, thollow ? surf_inside : surf_outside);
        // The cone's normal faces the tube at the inner tangency, so the normals oppose there
        // unless the torus is hollow. The outer tangency is the mirror case.
        if (inner) {
            set_rels(rec, it, surf_outside);
            rec->int_kind = thollow ? int_tangent : int_antitangent;
        } else {
            set_rels(rec, it, surf_inside);
            rec->int_kind = thollow ? int_antitangent : int_tangent;
        }
        return 1;
    }
    if (d >= t + resabs) {
        say("\ttoo big\n");
        return 1;
    }
    say("\ttwo circles\n");
    // Half the chord the generator cuts from the tube. For R = 4, t = 2 and a cylinder of radius
    // 5, d = 1 and w = 1.732, giving two circles of radius 5 at heights -1.732 and 1.732.
    double const w = sqrt(fmax(t * t - d * d, 0.0));
    // Swapping the pair or turning the torus hollow flips both circles; the second one always runs
    // against the first.
    unit_vector const e = (thollow ? 1 : 0) == (reversed ? 1 : 0) ? a : -a;
    surf_surf_list_owner out{nullptr};
    double const r1 = d * c + R - w * s;
    position const Q1 = O - (d * s + w * c) * a;
    // A radius within resabs of zero is an apex contact, handled by the local tangent surface.
    // Anything more negative lies beyond the apex and gives no record.
    if (r1 > resabs)
        out.list = new surf_surf_int(new ellipse(Q1, e, r1 * M, 1.0, 0.0), nullptr, nullptr, nullptr);
    else if (r1 >= -resabs)
        out.list = apex_circle(co, to, reversed, Q1, region);
    double const r2 = d * c + R + w * s;
    position const Q2 = O - (d * s - w * c) * a;
    if (r2 > resabs) {
        out.list = new surf_surf_int(new ellipse(Q2, -e, r2 * M, 1.0, 0.0), out.list, nullptr, nullptr);
    } else if (r2 >= -resabs) {
        surf_surf_list_owner more{apex_circle(co, to, reversed, Q2, region)};
        while (surf_surf_int *r = more.list) {
            // Each record is unhooked before it is relinked, so no record is ever in both owners'
            // chains.
            more.list = r->next;
            r->next = out.list;
            out.list = r;
        }
    }
    list = out.release();
    return 1;
}

surf_surf_int *int_cone_torus(cone const &co, torus const &to, int reversed, box const &region) {
    surf_surf_int *list = nullptr;
    // A null list here means the coaxial surfaces don't meet, so no numerical search follows.
    if (int_cone_torus_coaxial(co, to, reversed, region, list))
        return construct_split_points(list, region);
    bool const march = intcoto.on();
    // Volatile so that the value set in the try block can still be read in the catch block if
    // control gets there by longjmp.
    surf_surf_int *volatile result = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        result = march ? marching(co, to, reversed, region) : subdivision(co, to, reversed, region);
    EXCEPTION_CATCH(true)
        if (error_no != 0 || obri_interrupted()) {
            // An interrupted search may leave a partial list, so it is dropped whole, and the null
            // stops the freed records from being used below.
            delete_surf_surf_list(result);
            result = nullptr;
        }
    EXCEPTION_END
    return construct_split_points(result, region);
}
