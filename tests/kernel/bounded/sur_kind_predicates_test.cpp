// The kinds of spline surfaces by their definitions: analytic surfaces, an exact spline, the
// swept kinds built from real geometry and definitions of the other kinds with no geometry of
// their own; which predicate answers, whose
// parametrisation is the surface's own, the progenitor an offset holds and the offset of a
// vertex blend.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kernel/bounded/bounded_vbl_surface.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/off_spl_sur.h"
#include "kernel/kerngeom/splsur/pipe_spl_sur.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/splsur/rot_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/splsur/sum_spl_sur.h"
#include "kernel/kerngeom/splsur/tube_spl_sur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/spline/bs3_surface_make_pipe.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

namespace {

using namespace splsur_test;

// The number of fake definitions now in existence, shared by all instances of the templates below.
// Each constructor adds one and the destructor takes one away.
int fakes_alive = 0;

// What every fake definition answers: nothing of its own but its kind.
template <class Base>
class fake_parts : public Base {
public:
    fake_parts() { ++fakes_alive; }
    explicit fake_parts(surface const &prog) : Base(prog) { ++fakes_alive; }
    // This has to be written out: an implicit copy constructor would not count, and the destructor
    // would then bring the total below zero.
    fake_parts(fake_parts const &o) : Base(o) { ++fakes_alive; }
    ~fake_parts() override { --fakes_alive; }
    char const *type_name() const override { return "fakedef"; }
    void debug(char const *, int, FILE *) const override {}
    // There is nothing to cut, but both pieces are still set, so a caller never reads an unset
    // pointer.
    void split_u(double, spl_sur *pieces[2]) override { pieces[0] = pieces[1] = nullptr; }
    void split_v(double, spl_sur *pieces[2]) override { pieces[0] = pieces[1] = nullptr; }
    par_pos param(position const &, par_pos const & = NULL_REF) const override { return par_pos(0, 0); }
};

template <class Base>
class fake_def final : public fake_parts<Base> {
public:
    fake_def() = default;
    explicit fake_def(surface const &prog) : fake_parts<Base>(prog) {}
    // The copy goes through the counting constructor of fake_parts and keeps the progenitor held
    // by the base.
    subtrans_object *copy() const override { return new fake_def(*this); }
};

// A vertex blend that offsets outwards only; distance is how far it lies from the first.
template <class Base>
class fake_blend final : public fake_parts<Base> {
public:
    // Kept only so that a test can see which blend made an offset and how the distances add up.
    double distance = 0.0;
    subtrans_object *copy() const override { return new fake_blend(*this); }
    int n() const override { return 3; }
    par_pos vertex(int) const override { return par_pos(0, 0); }
    BDY_GEOM *boundary(int) const override { return nullptr; }
    par_box vbl_param_range() const override { return par_box(); }
    par_pos param_guess(position const &, int &side) const override {
        side = -1;
        return par_pos(0, 0);
    }
    curve *boundary_curve(int, double &, double &, par_pos &, par_pos &) const override { return nullptr; }
    bool boundary_degenerate(int) const override { return false; }
    // Refuses a negative distance with null, which lets a test see how a refusal is passed on.
    // Otherwise the caller gets a new definition to own.
    VBL_SURF *offset(double d) const override {
        if (d < 0.0)
            return nullptr;
        // The result has the offset base whatever Base is, so the offset of an offset is the same
        // class again and the template does not go on instantiating itself.
        fake_blend<VBL_OFFSURF> *made = new fake_blend<VBL_OFFSURF>;
        made->distance = distance + d;
        return made;
    }
};

class SurKindPredicateTest : public SplsurTest {
protected:
    // This runs after the locals of the test body are gone, so every spline has released its
    // definition by now. A positive count is a leak and a negative one a double release.
    void TearDown() override {
        EXPECT_EQ(fakes_alive, 0) << "definition left";
        SplsurTest::TearDown();
    }
};

using maker = std::function<surface *()>;

// One row of the table: a label, a function making a new surface that the caller owns, and the
// expected answers. The rows fill the ints by position, so reordering these fields would silently
// change what each row expects.
struct kind_case {
    char const *what;
    maker make;
    int pipe, rb_blend, offset, exact, vertex_blend, equiv;
};

template <class D>
maker over() {
    // Every call makes a fresh definition and gives it to the spline, which releases it.
    return [] { return new spline(new D); };
}

// The swept kinds round, about or along a circle of radius 4 in z = 0.
ellipse swept_circle() { return ellipse(position(0, 0, 0), z_axis, vector(4, 0, 0), 1.0); }
// Concentric with swept_circle and 6 - 4 = 2 outside it, so a sweep of radius 0.5 does not reach
// it.
ellipse swept_guide() { return ellipse(position(0, 0, 0), z_axis, vector(6, 0, 0), 1.0); }

spline *real_pipe() {
    // subset makes a new curve, freed when this function returns; the spline outlives it. The arc
    // from 0.3 to 2.9 lies inside the interval from 0 to 6 passed below.
    std::unique_ptr<curve> arc(swept_circle().subset(interval(0.3, 2.9)));
    return new spline(new pipe_spl_sur(0.5, *arc, swept_guide(), interval(0, 6.0)));
}
spline *real_tube() {
    std::unique_ptr<curve> arc(swept_circle().subset(interval(0.3, 2.9)));
    // Passed to the routine that makes the approximation and then handed on with it, so the two
    // must stay together.
    double err = 0.0;
    bs3_surface approx = bs3_surface_make_pipe(0.5, *arc, swept_guide(), interval(0, 6.0), 1e-4, err);
    return new spline(new tube_spl_sur(0.5, arc.get(), approx, err));
}
spline *real_revolution() {
    // A unit circle centred 3 from the axis, in a plane that contains the axis. Turned about z it
    // stays at least 3 - 1 = 2 away and has the shape of a torus, yet the table expects answers
    // that differ from those of a real torus.
    ellipse const profile(position(3, 0, 0), unit_vector(0, -1, 0), vector(1, 0, 0), 1.0);
    return new spline(new rot_spl_sur(profile, position(0, 0, 0), z_axis));
}
spline *real_sum() {
    // The circle slid along z for 2 units gives a piece of a cylinder of radius 4.
    straight const up(position(0, 0, 0), z_axis);
    return new spline(new sum_spl_sur(swept_circle(), up, NULL_REF, interval(0, 2)));
}

TEST_F(SurKindPredicateTest, EachPredicateAnswersForItsKindOnly) {
    // The offset row captures this by reference, so it must outlive the loop that calls the
    // makers.
    sphere const ball(position(0, 0, 0), 1.0);
    kind_case const cases[] = {
        {"plane", [] { return new plane(position(0, 0, 0), z_axis); }, 0, 0, 0, 0, 0, 1},
        {"elliptical cone", [] { return new cone(position(0, 0, 0), z_axis, vector(2, 0, 0), 0.5, 0.5, 0.8); },
         0, 0, 0, 0, 0, 1},
        {"sphere", [] { return new sphere(position(1, 0, 0), 2.0); }, 0, 0, 0, 0, 0, 1},
        {"torus", [] { return new torus(position(0, 0, 0), z_axis, 3.0, 1.0); }, 0, 0, 0, 0, 0, 1},
        {"undefined spline", [] { return new spline(); }, 0, 0, 0, 0, 0, 0},
        {"exact spline", [] { return new spline(biquad()); }, 0, 0, 0, 1, 0, 1},
        {"reversed exact spline", [] { return new spline(-spline(biquad())); }, 0, 0, 0, 1, 0, 1},
        {"pipe", real_pipe, 1, 0, 0, 0, 0, 0},
        {"tube", real_tube, 0, 0, 0, 0, 0, 0},
        {"revolution", real_revolution, 0, 0, 0, 0, 0, 0},
        {"sum", real_sum, 0, 0, 0, 0, 0, 1},
        {"rolling-ball blend",
         [] {
             // The spine runs along z at 2 from both the plane x = 0 and the plane y = 0, which
             // matches the two radii of 2.0. Its range from -1 to 11 leaves 1 to spare at each end
             // of the blend's 0 to 10.
             straight spine(position(2, 2, 0), z_axis);
             spine.limit(interval(-1, 11));
             return new spline(new rb_blend_spl_sur(plane(position(0, 0, 0), x_axis), plane(position(0, 0, 0), y_axis),
                                                    nullptr, nullptr, spine, interval(0, 10), 2.0, 2.0, CLOSURE_OPEN,
                                                    CLOSURE_OPEN));
         },
         0, 1, 0, 0, 0, 0},
        {"offset", [&ball] { return new spline(new fake_def<off_spl_sur>(ball)); }, 0, 0, 1, 0, 0, 0},
        {"vertex blend", over<fake_blend<VBL_SURF>>(), 0, 0, 0, 0, 1, 1},
        {"offset vertex blend", over<fake_blend<VBL_OFFSURF>>(), 0, 0, 0, 0, 1, 0},
        {"other kind", [] { return new spline(new test_wave_sur(0.1)); }, 0, 0, 0, 0, 0, 0},
    };
    for (kind_case const &k : cases) {
        std::unique_ptr<surface> s(k.make());
        EXPECT_EQ(SUR_is_pipe(*s), k.pipe) << k.what;
        EXPECT_EQ(SUR_is_rb_blend(*s), k.rb_blend) << k.what;
        EXPECT_EQ(SUR_is_offset(*s), k.offset) << k.what;
        EXPECT_EQ(SUR_is_exact_spline(*s), k.exact) << k.what;
        EXPECT_EQ(SUR_is_vertex_blend(*s), k.vertex_blend) << k.what;
        // This answer does not follow from the kinds above: exact and sum splines give 1 but pipes
        // and revolutions 0, and a vertex blend gives 1 but its offset 0.
        EXPECT_EQ(SUR_equiv_parametrisation(*s), k.equiv) << k.what;
    }
}

TEST_F(SurKindPredicateTest, OffsetProgenitorIsTheHeldCopy) {
    sphere const ball(position(1, 2, 3), 2.0);
    spline off(new fake_def<off_spl_sur>(ball));
    surface const &p = SUR_offset_progenitor(off);
    // The result refers to the surface inside the definition, equal to ball but not ball itself,
    // so it may be used only while off keeps that definition.
    EXPECT_EQ(&p, &static_cast<off_spl_sur const *>(off.get_spl_sur())->get_progenitor());
    EXPECT_NE(&p, static_cast<surface const *>(&ball));
    ASSERT_EQ(SUR_is_sphere(p), 1);
    EXPECT_TRUE(p == ball);

    // A moved copy of a shared definition moves its own progenitor and leaves the first.
    spline moved(off);
    // off and moved share one definition until here, so the move must work on a copy or both would
    // shift. The centre goes from (1, 2, 3) to (2, 2, 3) in moved only.
    moved *= translate_transf(vector(1, 0, 0));
    ASSERT_EQ(SUR_is_offset(moved), 1);
    surface const &q = SUR_offset_progenitor(moved);
    ASSERT_EQ(SUR_is_sphere(q), 1);
    expect_same_point(static_cast<sphere const &>(q).centre, position(2, 2, 3), 1e-12);
    expect_same_point(static_cast<sphere const &>(SUR_offset_progenitor(off)).centre, position(1, 2, 3), 1e-12);
}

TEST_F(SurKindPredicateTest, OffsetProgenitorOfOtherSurfacesIsNullRef) {
    sphere const ball(position(0, 0, 0), 1.0);
    spline exact(biquad());
    spline undefined;
    std::unique_ptr<spline> pipe_owner(real_pipe());
    spline const &pipe = *pipe_owner;
    // The list has a surface that is no spline, a spline with no definition at all and two with
    // definitions of other kinds. Reading a progenitor from any of them would be a wrong cast or a
    // null pointer.
    for (surface const *s : {static_cast<surface const *>(&ball), static_cast<surface const *>(&exact),
                             static_cast<surface const *>(&undefined), static_cast<surface const *>(&pipe)})
        EXPECT_TRUE(is_null_ref(SUR_offset_progenitor(*s))) << s->type_name();
    // An offset made from a null surface holds none.
    spline empty(new fake_def<off_spl_sur>(null_ref_object<surface>()));
    // Being an offset is thus not enough: a caller has to test the result with is_null_ref before
    // using it.
    EXPECT_TRUE(is_null_ref(SUR_offset_progenitor(empty)));
}

TEST_F(SurKindPredicateTest, OffsetVertexBlendWrapsTheBlendsOffset) {
    spline blend(new fake_blend<VBL_SURF>);
    std::unique_ptr<spline> off(SUR_offset_vertex_blend(blend, 0.5));
    ASSERT_NE(off, nullptr);
    ASSERT_NE(off->get_spl_sur(), nullptr);
    EXPECT_EQ(off->get_spl_sur()->type(), VBL_OFFSURF::id());
    // The count leaves out the first holder, so 0 means one. An extra use would keep the
    // definition alive after the spline is gone.
    EXPECT_EQ(off->get_spl_sur()->mult(), 0) << "the new spline holds the only use";
    EXPECT_EQ(static_cast<fake_blend<VBL_OFFSURF> const *>(off->get_spl_sur())->distance, 0.5);
    EXPECT_EQ(SUR_is_vertex_blend(*off), 1);

    // The offset of an offset blend is made by that blend.
    std::unique_ptr<spline> again(SUR_offset_vertex_blend(*off, 0.25));
    ASSERT_NE(again, nullptr);
    // The distances add up, 0.5 + 0.25 = 0.75, which shows that the offset blend was asked and not
    // the first one. All three are exact in binary, so plain equality will do.
    EXPECT_EQ(static_cast<fake_blend<VBL_OFFSURF> const *>(again->get_spl_sur())->distance, 0.75);

    // None made, or not a vertex blend: null.
    EXPECT_EQ(SUR_offset_vertex_blend(blend, -0.5), nullptr);
    // Two ways of not being a vertex blend: a spline with another definition, and a surface that
    // is no spline. Like the refused distance above, both must give a null pointer and not a
    // spline without a definition.
    spline exact(biquad());
    plane flat(position(0, 0, 0), z_axis);
    EXPECT_EQ(SUR_offset_vertex_blend(exact, 0.5), nullptr);
    EXPECT_EQ(SUR_offset_vertex_blend(flat, 0.5), nullptr);
}

}  // namespace
