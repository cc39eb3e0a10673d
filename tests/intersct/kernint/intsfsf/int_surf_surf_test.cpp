// The surface-surface dispatch: coincidences found before any intersector, the registry
// searched in the caller's order, misses giving nothing, end terms completed in the caller's
// order, and errors of an intersector passing through.

#include <memory>
#include <string>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/meshhusk/surface/meshsurf.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

using IntSurfSurf = CrossingsTest;

surf_surf_int *intersect(surface const &a, surface const &b, box const &region = NULL_REF) {
    return int_surf_surf(a, nullptr, NULL_REF, b, nullptr, NULL_REF, region);
}

int count(surf_surf_int const *l) {
    int n = 0;
    for (; l; l = l->next)
        ++n;
    return n;
}

bool all_coincident(surf_surf_int const *r) {
    return r->left_containment[0] == surf_coincident && r->left_containment[1] == surf_coincident &&
           r->right_containment[0] == surf_coincident && r->right_containment[1] == surf_coincident;
}

// A cone-sphere intersector as the registration pattern has it: the surfaces in the order of
// its name and a reversed flag. Its one point record marks each surface's side: 1 on the cone,
// 2 on the sphere, at the indices of the caller's order.
surf_surf_int *test_cone_sphere(cone const &, sphere const &sp, int reversed, box const &) {
    surf_surf_int *r = new surf_surf_int(sp.centre + vector(0, 0, fabs(sp.radius)), nullptr);
    int const cone_index = reversed ? 1 : 0;
    r->left_containment[cone_index] = r->right_containment[cone_index] = surf_inside;
    r->left_containment[1 - cone_index] = r->right_containment[1 - cone_index] = surf_outside;
    return r;
}
surf_surf_int *cone_first(surface const &a, surface const &b, box const &box_) {
    return test_cone_sphere(static_cast<cone const &>(a), static_cast<sphere const &>(b), 0, box_);
}
surf_surf_int *sphere_first(surface const &a, surface const &b, box const &box_) {
    return test_cone_sphere(static_cast<cone const &>(b), static_cast<sphere const &>(a), 1, box_);
}

int last_called = 0;
surf_surf_int *first_test_fn(surface const &, surface const &, box const &) {
    last_called = 1;
    return nullptr;
}
surf_surf_int *second_test_fn(surface const &, surface const &, box const &) {
    last_called = 2;
    return nullptr;
}
surf_surf_int *raising_fn(surface const &, surface const &, box const &) {
    sys_error(MATH_DOMAIN);
    return nullptr;
}

}  // namespace

TEST_F(IntSurfSurf, DispatchTable) {
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    plane flipped(position(3, 4, 0), unit_vector(0, 0, -1));
    sphere sp(position(0, 0, 0), 2.0);
    cone co(position(0, 0, -1), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0);
    meshsurf mesh;

    // Coincidences come before any lookup.
    struct {
        char const *what;
        surface const *a, *b;
        int kind;
    } const coincident[] = {
        {"plane with itself", &pl, &pl, int_tangent},
        {"plane with its negation", &pl, &flipped, int_antitangent},
    };
    for (auto const &c : coincident) {
        surf_surf_int *r = intersect(*c.a, *c.b);
        ASSERT_EQ(count(r), 1) << c.what;
        EXPECT_EQ(r->int_curve, nullptr) << c.what;
        EXPECT_EQ(r->start_term, nullptr) << c.what;
        EXPECT_EQ(r->int_kind, c.kind) << c.what;
        EXPECT_TRUE(all_coincident(r)) << c.what;
        delete_surf_surf_list(r);
    }

    // Nothing registered, or nothing to intersect: no records and no error.
    struct {
        char const *what;
        surface const &a, &b;
    } const misses[] = {
        {"mesh and plane", mesh, pl},
        {"plane and mesh", pl, mesh},
        {"null first surface", NULL_REF, pl},
        {"null second surface", sp, NULL_REF},
    };
    for (auto const &c : misses) {
        EXPECT_EQ(raised_by([&] { EXPECT_EQ(intersect(c.a, c.b), nullptr) << c.what; }), 0) << c.what;
    }

    // (sphere, cone) through a (cone, sphere) intersector: index 0 is the sphere's.
    surf_surf_intersector const cs(2, 3, cone_first), sc(3, 2, sphere_first);
    for (bool sphere_is_first : {true, false}) {
        surface const &a = sphere_is_first ? (surface const &)sp : (surface const &)co;
        surface const &b = sphere_is_first ? (surface const &)co : (surface const &)sp;
        surf_surf_int *r = intersect(a, b);
        ASSERT_EQ(count(r), 1);
        int const sphere_index = sphere_is_first ? 0 : 1;
        EXPECT_EQ(r->left_containment[sphere_index], surf_outside);
        EXPECT_EQ(r->left_containment[1 - sphere_index], surf_inside);
        // The post-pass gave the term its parameters on the caller's first and second surface.
        ASSERT_TRUE(r->start_term);
        EXPECT_TRUE(r->start_term->params_known);
        position const p = r->start_term->point;
        par_pos const on_a = a.param(p), on_b = b.param(p);
        EXPECT_NEAR(r->start_term->uv1.u, on_a.u, 1e-12);
        EXPECT_NEAR(r->start_term->uv1.v, on_a.v, 1e-12);
        EXPECT_NEAR(r->start_term->uv2.u, on_b.u, 1e-12);
        EXPECT_NEAR(r->start_term->uv2.v, on_b.v, 1e-12);
        delete_surf_surf_list(r);
    }
}

// Each closed form against a copy of itself moved along x by less than resabs, as it is and
// negated: a coincidence of the matching kind, found before any intersector.
TEST_F(IntSurfSurf, CoincidenceOfEachClosedFormWithinResabs) {
    unit_vector const z(0, 0, 1);
    auto make = [&](int kind, double dx, bool negated) -> std::unique_ptr<surface> {
        position const o(dx, 0, 0);
        std::unique_ptr<surface> s;
        switch (kind) {
        case 0: s.reset(new plane(o, z)); break;
        case 1: s.reset(new cone(o, z, vector(1, 0, 0), 1.0, 0.6, 0.8)); break;
        case 2: s.reset(new sphere(o, 2.0)); break;
        default: s.reset(new torus(o, z, 3.0, 1.0)); break;
        }
        if (negated)
            s->negate();
        return s;
    };
    char const *const names[] = {"plane", "cone", "sphere", "torus"};
    for (int kind = 0; kind < 4; ++kind)
        for (bool negated : {false, true})
            for (double frac : {0.0, 0.5, 0.9}) {
                std::unique_ptr<surface> const a = make(kind, 0.0, false), b = make(kind, frac * resabs, negated);
                std::string const what = std::string(names[kind]) + (negated ? " negated" : "") + " moved by " +
                                         std::to_string(frac) + " resabs";
                surf_surf_int *r = intersect(*a, *b);
                bool const coincidence = r && !r->next && !r->int_curve && !r->start_term && all_coincident(r);
                EXPECT_TRUE(coincidence) << what;
                if (coincidence) {
                    EXPECT_EQ(r->int_kind, negated ? int_antitangent : int_tangent) << what;
                }
                delete_surf_surf_list(r);
            }
}

// Two cones compare by their bases' centres first (by the squared distance, as the comparison of
// their bases has it): moved diagonally by just under resabs a cone is still the same surface,
// found before any intersector, and by just over, or the same cone given by another base, the
// pair goes to the cone-cone intersector.
TEST_F(IntSurfSurf, ConesApartByTheirBasesCentres) {
    unit_vector const z(0, 0, 1);
    vector const diagonal = normalise(vector(1, 1, 1)) * resabs;
    cone const a(position(0, 0, 0), z, vector(1, 0, 0), 1.0, 0.6, 0.8);
    surf_surf_intersector const probe(2, 2, first_test_fn);
    struct moved {
        vector by;
        bool negated, same;
    } const cases[] = {
        {0.99 * diagonal, false, true}, {0.99 * diagonal, true, true},   {1.01 * diagonal, false, false},
        {1.01 * diagonal, true, false}, {vector(0, 0, 0), true, true},    {vector(0, 0, 2.5 * resabs), false, false},
    };
    for (moved const &m : cases) {
        cone b(position(0, 0, 0) + m.by, z, vector(1, 0, 0), 1.0, 0.6, 0.8);
        if (m.negated)
            b.negate();
        last_called = 0;
        surf_surf_int *r = intersect(a, b);
        EXPECT_EQ(last_called, m.same ? 0 : 1) << m.by.len() / resabs;
        if (m.same) {
            ASSERT_EQ(count(r), 1);
            EXPECT_TRUE(all_coincident(r));
            EXPECT_EQ(r->int_kind, m.negated ? int_antitangent : int_tangent);
        } else {
            EXPECT_EQ(r, nullptr);
        }
        delete_surf_surf_list(r);
    }
    // The same cone by another base: for the intersector to find.
    cone const moved_base(position(0, 0, 0.8), z, vector(1.6, 0, 0), 1.0, 0.6, 0.8);
    last_called = 0;
    EXPECT_EQ(intersect(a, moved_base), nullptr);
    EXPECT_EQ(last_called, 1);
}

TEST_F(IntSurfSurf, RegistryLookup) {
    meshsurf mesh;
    EXPECT_EQ(find_ssint_function(NULL_REF, mesh), nullptr);
    EXPECT_EQ(find_ssint_function(mesh, NULL_REF), nullptr);
    EXPECT_EQ(find_ssint_function(mesh, mesh), nullptr);
    {
        surf_surf_intersector const first(30, 30, first_test_fn);
        EXPECT_EQ(find_ssint_function(mesh, mesh), &first_test_fn);
        {
            surf_surf_intersector const second(30, 30, second_test_fn);
            EXPECT_EQ(find_ssint_function(mesh, mesh), &second_test_fn);
            last_called = 0;
            EXPECT_EQ(intersect(mesh, plane(position(0, 0, 0), unit_vector(1, 0, 0))), nullptr);
            EXPECT_EQ(last_called, 0);
        }
        EXPECT_EQ(find_ssint_function(mesh, mesh), &first_test_fn);
    }
    EXPECT_EQ(find_ssint_function(mesh, mesh), nullptr);
    // The pairs of this unit's own intersectors.
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    sphere sp(position(0, 0, 0), 1.0);
    EXPECT_NE(find_ssint_function(pl, pl), nullptr);
    EXPECT_NE(find_ssint_function(pl, sp), nullptr);
    EXPECT_NE(find_ssint_function(sp, pl), nullptr);
    EXPECT_NE(find_ssint_function(sp, sp), nullptr);
}

TEST_F(IntSurfSurf, AnIntersectorsErrorPassesThrough) {
    sphere a(position(0, 0, 0), 1.0), b(position(1, 0, 0), 1.0);
    surf_surf_intersector const raising(3, 3, raising_fn);
    EXPECT_EQ(raised_by([&] { intersect(a, b); }), MATH_DOMAIN);
}

TEST_F(IntSurfSurf, TracesAtLevelThirty) {
    captured_text out;
    FILE *was = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    intsfsf_module().level = DEBUG_DETAILS;
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    delete_surf_surf_list(intersect(pl, pl));
    intsfsf_module().level = DEBUG_OFF;
    set_debug_file_ptr(was);
    std::string const text = out.text();
    EXPECT_NE(text.find("\n****** Intersecting surfaces:\n\t"), std::string::npos);
    EXPECT_NE(text.find("Surfaces equal\n"), std::string::npos);
    EXPECT_NE(text.find("Intersection:\n"), std::string::npos);
}

namespace {
std::string first_poll;
void note_poll(char const *name) {
    if (first_poll.empty())
        first_poll = name;
}
}  // namespace

TEST_F(IntSurfSurf, DispatchesPollForAnInterruptFirst) {
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    sphere sp(position(0, 0, 0), 2.0);
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    curve_bounds bounds(line, nullptr, nullptr);
    set_obri_interrupt_checker(note_poll);
    first_poll.clear();
    delete_surf_surf_list(intersect(pl, sp));
    EXPECT_EQ(first_poll, "int_surf_surf");
    first_poll.clear();
    delete_curve_surf_list(int_cur_sur(line, pl, bounds));
    EXPECT_EQ(first_poll, "int_cur_sur");
    set_obri_interrupt_checker(nullptr);
}
