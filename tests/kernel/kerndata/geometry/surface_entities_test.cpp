/*
 * Checks the plane, cone, sphere and torus entities: construction, boxes, transforms, debug output
 * and saving, and how make_surface picks the entity for a surface. Entities are made, changed and
 * lost inside operation, and several tests count the bulletins on the board it returns. The box
 * tests steer make_box through global state: the tight box options, the point-in-loop function and
 * the function that boxes a chain of loops. Scope objects or explicit calls put that state back,
 * so one test does not disturb the next. Stub functions give fixed answers, which lets the
 * expected boxes be worked out by hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <math.h>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kernutil/callback/hooks.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"

namespace {

using namespace entity_test;
using namespace geometry_test;
using savres_test::restored;
using savres_test::saved;

class SurfaceKinds : public savres_test::SaveRestore {};

// Compares all six sides, so a box that is merely large enough does not pass.
void expect_box(box const &b, position const &low, position const &high) {
    EXPECT_NEAR(b.low().x(), low.x(), 1e-12);
    EXPECT_NEAR(b.low().y(), low.y(), 1e-12);
    EXPECT_NEAR(b.low().z(), low.z(), 1e-12);
    EXPECT_NEAR(b.high().x(), high.x(), 1e-12);
    EXPECT_NEAR(b.high().y(), high.y(), 1e-12);
    EXPECT_NEAR(b.high().z(), high.z(), 1e-12);
}

TEST_F(SurfaceKinds, TheConeValueConstructorNormalisesTheAnglePair) {
    // (3, 4) has length 5 and becomes (0.6, 0.8). A pair of resnor / 4 has length of about 0.35
    // resnor, too short to give a direction, and becomes (0, 0) instead of being scaled up to unit
    // length.
    struct {
        double s, c, want_s, want_c;
    } const cases[] = {
        {0.6, 0.8, 0.6, 0.8},
        {3, 4, 0.6, 0.8},
        {resnor / 4, resnor / 4, 0, 0},
    };
    for (auto const &k : cases) {
        CONE *c = nullptr;
        operation([&] { c = new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, k.s, k.c); });
        EXPECT_NEAR(c->sine_angle(), k.want_s, 1e-15) << k.s;
        EXPECT_NEAR(c->cosine_angle(), k.want_c, 1e-15) << k.c;
        // The setter stores the value as given. Unlike the constructor it does not normalise, so 3
        // stays 3.
        BULLETIN_BOARD *bb = operation([&] { c->set_sine_angle(3); });
        EXPECT_EQ(bulletin_count(bb), 1);
        EXPECT_EQ(c->sine_angle(), 3.0);
        operation([&] { c->lose(); });
    }
}

// Accepts whatever point it is asked about, so every extreme that make_box tests counts as inside
// the face.
point_face_containment always_inside(position const &, LOOP *, transf const &, surface const *, int, par_pos const &) {
    return point_face_inside;
}

// A point-in-loop function for the span of a scope.
class containment_scope {
    // The function in force before the scope. Nested scopes end in reverse order, so each puts
    // back what it found.
    pt_srf_loop_function saved_;

public:
    explicit containment_scope(pt_srf_loop_function f) : saved_(set_pt_srf_loop_cb(f)) {}
    ~containment_scope() { set_pt_srf_loop_cb(saved_); }
};

TEST_F(SurfaceKinds, SphereBoxesAreTheWholeSphereWithoutALoop) {
    SPHERE *s = nullptr, *hollow = nullptr;
    operation([&] {
        s = new SPHERE(position(0, 0, 0), 2);
        // Centre x = 1 and radius of size 2 give x from 1 - 2 = -1 to 1 + 2 = 3.
        hollow = new SPHERE(position(1, 0, 0), -2);
    });
    expect_box(s->make_box(), position(-2, -2, -2), position(2, 2, 2));
    {
        option_scope tight("tight_s#phere_box", 1);
        // The option alone changes nothing here: without a loop the result is still the whole
        // sphere.
        expect_box(s->make_box(), position(-2, -2, -2), position(2, 2, 2));
        // With all extremes accepted the tight box again reaches the full radius on every side.
        containment_scope stub(always_inside);
        expect_box(s->make_box(), position(-2, -2, -2), position(2, 2, 2));
    }
    // A negative radius lists each pair the other way round: the same box.
    expect_box(hollow->make_box(), position(-1, -2, -2), position(3, 2, 2));
    operation([&] {
        s->lose();
        hollow->lose();
    });
}

// A face near the north pole of a sphere of radius 2: its loops' box, and a containment that
// finds only the pole inside the face (and records how it was asked).
box near_pole_loops(LOOP *) { return box(position(-0.5, -0.5, 1.8), position(0.5, 0.5, 1.9)); }
// Global because the hook is a plain function pointer and has no other place to keep a count.
int asked = 0;
point_face_containment only_pole(position const &p, LOOP *, transf const &t, surface const *s, int multi,
                                 par_pos const &guess) {
    ++asked;
    // make_box passes neither a transform nor a guess. Both arrive as null references and must not
    // be read.
    EXPECT_TRUE(is_null_ref(t));
    EXPECT_TRUE(is_null_ref(guess));
    EXPECT_EQ(multi, 1);
    EXPECT_NE(s, nullptr);
    // The north pole has z = 2. The other five extremes have z = 0 or z = -2 and are refused.
    return p.z() > 1.99 ? point_face_inside : point_face_outside;
}

TEST_F(SurfaceKinds, ATightSphereBoxGrowsOnlyByExtremesInsideTheFace) {
    SPHERE *s = nullptr;
    operation([&] { s = new SPHERE(position(0, 0, 0), 2); });
    int handle = 0;
    // Only a non-null address is needed, since the stubs below ignore the loop they are given.
    LOOP *loop = reinterpret_cast<LOOP *>(&handle);
    loop_chain_box_function old = set_loop_chain_box_function(near_pole_loops);
    // The handle is no loop: nothing may look into it.
    loop_face_reversed_function old_reversed = set_loop_face_reversed_function(nullptr);
    {
        option_scope tight("tight_s#phere_box", 1);
        containment_scope pole(only_pole);
        asked = 0;
        // The loops' box ends at z = 1.9 and grows to 2 because the pole is inside the face. The x
        // and y sides stay at 0.5, as the extremes on the equator are outside.
        expect_box(s->make_box(loop), position(-0.5, -0.5, 1.8), position(0.5, 0.5, 2));
        // Two extremes on each of the three axes, each asked about once.
        EXPECT_EQ(asked, 6);
    }
    // Off: the loop is forgotten and the box is the whole sphere.
    expect_box(s->make_box(loop), position(-2, -2, -2), position(2, 2, 2));
    // These two functions have no scope object here, so they are put back by hand.
    set_loop_chain_box_function(old);
    set_loop_face_reversed_function(old_reversed);
    operation([&] { s->lose(); });
}

TEST_F(SurfaceKinds, TorusBoxes) {
    TORUS *ring = nullptr, *lemon = nullptr;
    operation([&] {
        ring = new TORUS(position(0, 0, 0), unit_vector(0, 0, 1), 5, 1);
        lemon = new TORUS(position(1, 1, 1), unit_vector(0, 0, 1), -1, 2);
    });
    {
        option_scope loose("tight_t#orus_box", 0);
        containment_scope stub(always_inside);
        // With the option off the box is a cube of half side 5 + 1 = 6, even along z where the
        // tube reaches only 1.
        expect_box(ring->make_box(), position(-6, -6, -6), position(6, 6, 6));
        // The lemon's tube meets the axis at height sqrt(2² - 1²) = sqrt(3). That is farther than
        // its equator radius of -1 + 2 = 1, so it sets the half side of the cube round (1, 1, 1).
        double const h = sqrt(3.0);
        expect_box(lemon->make_box(), position(1 - h, 1 - h, 1 - h), position(1 + h, 1 + h, 1 + h));
    }
    {
        containment_scope stub(always_inside);
        // The tight box keeps 6 across the ring but drops to the tube's own radius of 1 along its
        // axis.
        expect_box(ring->make_box(), position(-6, -6, -1), position(6, 6, 1));
    }
    // On by default, but with no point-in-loop function the cube again.
    expect_box(ring->make_box(), position(-6, -6, -6), position(6, 6, 6));
    operation([&] {
        ring->lose();
        lemon->lose();
    });
}

// The tight box of a whole torus whose tube reaches or crosses the axis (lemons, the spindle,
// apples, placed square or tilted) against a dense sampling of the surface: it holds every
// sample and reaches no farther than the samples do.
TEST_F(SurfaceKinds, TightBoxesOfDegenerateToriHoldTheWholeSurface) {
    struct Case {
        char const *what;
        position centre;
        unit_vector normal;
        double major, minor;
    } const cases[] = {
        {"lemon", position(0, 0, 0), unit_vector(0, 0, 1), -0.5, 1},
        {"hollow lemon", position(0, 0, 0), unit_vector(0, 0, 1), -0.5, -1},
        {"thin lemon", position(1, 2, 3), unit_vector(0, 0, 1), -1.9, 2},
        {"spindle", position(0, 0, 0), unit_vector(0, 0, 1), 0, 1},
        {"apple", position(0, 0, 0), unit_vector(0, 0, 1), 0.5, 1},
        {"tilted lemon", position(1, -1, 2), normalise(vector(1, 2, 3)), -0.5, 1},
        {"lemon along x", position(0, 0, 0), unit_vector(1, 0, 0), -0.5, 1},
        {"tilted spindle", position(0, 0, 0), normalise(vector(1, 1, 0)), 0, 1.5},
        {"tilted apple", position(0, 0, 0), normalise(vector(0, 1, 3)), 0.3, 1},
    };
    // Needed for the tight path: without a point-in-loop function make_box falls back to the cube.
    containment_scope stub(always_inside);
    for (Case const &c : cases) {
        // Names the case in a failure message, as the checks are the same for every row.
        SCOPED_TRACE(c.what);
        TORUS *t = nullptr;
        operation([&] { t = new TORUS(c.centre, c.normal, c.major, c.minor); });
        box const b = t->make_box();
        torus const &g = static_cast<torus const &>(t->equation());
        // The tube meets the axis where major + |minor| cos u = 0. For the first lemon cos u =
        // 0.5, so u runs over [-pi/3, pi/3], and sampling beyond that would leave the surface.
        double const A = g.apex_angle();
        box samples;
        int const n = 600;
        // i includes both ends so that the apexes themselves are sampled. j stops one short,
        // because its last value would repeat the first after a full turn.
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j < n; ++j) {
                position p;
                g.eval(par_pos(-A + 2 * A * i / n, -3.1415926535898 + 6.2831853071796 * j / n), p);
                samples |= box(p);
            }
        for (int k = 0; k < 3; ++k) {
            // The strict half of the test: every sample must lie in the box, up to rounding.
            EXPECT_LE(b.low().coordinate(k), samples.low().coordinate(k) + 1e-12) << "axis " << k;
            EXPECT_GE(b.high().coordinate(k), samples.high().coordinate(k) - 1e-12) << "axis " << k;
            // The samples can miss an extreme by half a step. With steps of 2 pi / 600, about
            // 0.0105, the shortfall for radius 1 is near 0.0052² / 2, or 1.4e-5, so 1e-4 leaves
            // room without accepting a loose box.
            EXPECT_NEAR(b.low().coordinate(k), samples.low().coordinate(k), 1e-4) << "axis " << k;
            EXPECT_NEAR(b.high().coordinate(k), samples.high().coordinate(k), 1e-4) << "axis " << k;
        }
        operation([&] { t->lose(); });
    }
    // The closed form of the square lemon: its equator and its apexes.
    TORUS *lemon = nullptr;
    operation([&] { lemon = new TORUS(position(0, 0, 0), unit_vector(0, 0, 1), -0.5, 1); });
    // The equator has radius -0.5 + 1 = 0.5, and the apexes lie at z = ±sqrt(1 - 0.25) =
    // ±sqrt(0.75), about 0.866.
    expect_box(lemon->make_box(), position(-0.5, -0.5, -sqrt(0.75)), position(0.5, 0.5, sqrt(0.75)));
    operation([&] { lemon->lose(); });
}

TEST_F(SurfaceKinds, TorusBoxTraces) {
    TORUS *ring = nullptr;
    operation([&] { ring = new TORUS(position(0, 0, 0), unit_vector(0, 0, 1), 5, 1); });
    // Puts make_box on the path that tests extremes, which the last check below looks for in the
    // trace.
    containment_scope stub(always_inside);
    captured_file out;
    {
        // Redirects the debug output to the captured file. The block ends before the text is read,
        // so both settings are back by then.
        debug_file_scope file(out.fp());
        debug_level_scope level("torus", 30);
        ring->make_box();
    }
    std::string const t = out.text();
    // The heading must be the very first output, while the other two lines may stand anywhere.
    EXPECT_EQ(t.rfind("Boxing TORUS ", 0), 0u) << t;
    EXPECT_NE(t.find("\tloop box:\n\t\t"), std::string::npos) << t;
    EXPECT_NE(t.find("\ttest extremum "), std::string::npos) << t;
    operation([&] { ring->lose(); });
}

TEST_F(SurfaceKinds, APlaneOrConeBoxWithoutALoopIsAllOfSpace) {
    PLANE *p = nullptr;
    operation([&] { p = new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)); });
    // Without a loop nothing bounds the face, so even z is infinite although every point of this
    // plane has z = 0.
    box const b = p->make_box();
    EXPECT_TRUE(b.x_range().infinite());
    EXPECT_TRUE(b.y_range().infinite());
    EXPECT_TRUE(b.z_range().infinite());
    operation([&] { p->lose(); });
}

TEST_F(SurfaceKinds, ASharedSurfaceMovesOnceAndANullTransformStillBacksUp) {
    PLANE *p = nullptr;
    operation([&] { p = new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)); });
    operation([&] {
        ENTITY_LIST done;
        transf const t = translate_transf(vector(0, 0, 1));
        // The list remembers what has been moved. The second call finds the plane there and leaves
        // it alone, so the root point ends at z = 1 and not 2.
        p->apply_transform(t, done, 0);
        p->apply_transform(t, done, 0);
    });
    EXPECT_TRUE(same(p->root_point(), position(0, 0, 1)));
    BULLETIN_BOARD *bb = operation([&] {
        // A new list, because the old one would have the plane marked as done.
        ENTITY_LIST done;
        // The result 1 and the single bulletin show that a null transform still counts as handling
        // the surface.
        EXPECT_EQ(p->apply_transform(NULL_REF, done, 0), 1);
    });
    EXPECT_EQ(bulletin_count(bb), 1);
    operation([&] { p->lose(); });
}

// Surfaces of a type the switch does not know, for the registry.
class typed_plane : public plane {
    int type_;

public:
    explicit typed_plane(int type) : plane(position(0, 0, 0), unit_vector(0, 0, 1)), type_(type) {}
    int type() const override { return type_; }
    // Keeps the type number in a copy, so a copied surface is still dispatched in the same way.
    surface *make_copy() const override { return new typed_plane(*this); }
};

int registry_made = 0;
SURFACE *make_typed(surface const &s) {
    ++registry_made;
    // Both makers return a plain PLANE whatever the type, so only the counters tell which one ran.
    return new PLANE(static_cast<plane const &>(s));
}
int switch_made = 0;
SURFACE *make_strip(surface const &s) {
    ++switch_made;
    return new PLANE(static_cast<plane const &>(s));
}

TEST_F(SurfaceKinds, MakeSurfaceTriesItsSwitchThenTheRegistry) {
    SURFACE_constructor mesh(30, make_typed);
    // Type 20 is entered in the registry as well as in the switch, so the test can show which of
    // the two wins.
    SURFACE_constructor strip(20, make_typed);
    // Replaces the maker that the switch uses for strips. The old one is put back at the end of
    // the test.
    surface_entity_maker old = set_stripc_entity_maker(make_strip);
    registry_made = switch_made = 0;
    operation([&] {
        // The switch has no case for 30, so the registry makes it.
        SURFACE *s = make_surface(typed_plane(30));
        EXPECT_TRUE(is_PLANE(s));
        EXPECT_EQ(registry_made, 1);
        s->lose();
        s = make_surface(typed_plane(20));
        EXPECT_EQ(switch_made, 1);
        // Still 1 from the surface of type 30: type 20 stopped at the switch.
        EXPECT_EQ(registry_made, 1);
        s->lose();
        // Neither the switch nor the registry knows 31, and the result is null rather than an
        // error.
        EXPECT_EQ(make_surface(typed_plane(31)), nullptr);
        EXPECT_EQ(make_surface(NULL_REF), nullptr);
        s = make_surface(sphere(position(0, 0, 0), 1));
        EXPECT_TRUE(is_SPHERE(s));
        EXPECT_EQ(s->use_count(), 0);
        s->lose();
        s = make_surface(torus(position(0, 0, 0), unit_vector(0, 0, 1), 3, 1));
        EXPECT_TRUE(is_TORUS(s));
        s->lose();
        // Sine 0 and cosine 1 describe a cylinder, which is also kept as a CONE.
        s = make_surface(cone(ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1), 0, 1));
        EXPECT_TRUE(is_CONE(s));
        s->lose();
    });
    set_stripc_entity_maker(old);
}

struct round_trip_case {
    char const *chained;
    // Builds the entity on demand. The table is filled outside any operation, so the entity must
    // not be made until the loop calls this inside one.
    std::function<SURFACE *()> make;
};

TEST_F(SurfaceKinds, EachKindRoundTripsUnderItsChainedName) {
    round_trip_case const cases[] = {
        {"plane-surface", [] { return new PLANE(position(1, 2, 3), unit_vector(0, 1, 0)); }},
        {"cone-surface",
         [] { return new CONE(position(1, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5, 0.6, 0.8); }},
        {"sphere-surface", [] { return new SPHERE(position(0, 1, 0), 3); }},
        {"torus-surface", [] { return new TORUS(position(0, 0, 1), unit_vector(0, 1, 0), 4, 1); }},
    };
    for (auto const &c : cases) {
        ENTITY_LIST list;
        operation([&] { list.add(c.make()); });
        auto *original = static_cast<SURFACE *>(list[0]);
        for (int text : {1, 0}) {
            std::string const file = saved(list, text);
            if (text) {
                EXPECT_EQ(records(file).rfind(std::string(c.chained) + " $-1 ", 0), 0u) << records(file);
            }
            ENTITY_LIST back;
            operation([&] { ASSERT_EQ(restored(file, text, back), 0) << c.chained; });
            ASSERT_EQ(back.iteration_count(), 1);
            auto *got = static_cast<SURFACE *>(back[0]);
            EXPECT_EQ(got->identity(), original->identity()) << c.chained;
            EXPECT_TRUE(got->equation() == original->equation()) << c.chained << " " << text;
            // Saving the restored entity must reproduce the first file's records in both formats.
            EXPECT_EQ(records(saved(back, text)), records(file)) << c.chained << " " << text;
            operation([&] { got->lose(); });
        }
        // The original outlives both passes because each restored surface is compared with it.
        operation([&] { original->lose(); });
    }
}

TEST_F(SurfaceKinds, DebugLinesNameTheSurface) {
    CONE *c = nullptr;
    operation([&] { c = new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.6, 0.8); });
    expect_titles_in_order(c, {"Use count", "Surface type    : cone", "Root point", "Direction", "Major axis",
                               "Radius ratio", "Angle ratios"});
    operation([&] { c->lose(); });
}

}  // namespace
