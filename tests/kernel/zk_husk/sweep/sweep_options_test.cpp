// Sweep options: setters that keep alternatives exclusive, completion into laws, copies,
// comparison, and the plane normals of curves and coedge chains.

#include "kernel/zk_husk/sweep/sweep_options.h"

#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/law_domain.h"
#include "kernel/kernutil/law/path_laws.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/sweep/sweep_errmod.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kernutil/law/law_test_support.h"
#include "tests/support/block_body.h"

using law_test::parse;
using law_test::trapped;
using entity_test::operation;

namespace {

vector value_at(law *l, double x) { return l->evaluateV(x); }

void expect_vector(vector const &got, vector const &want, double tol = 1e-9) {
    EXPECT_NEAR(got.x(), want.x(), tol);
    EXPECT_NEAR(got.y(), want.y(), tol);
    EXPECT_NEAR(got.z(), want.z(), tol);
}

}  // namespace

class SweepOptions : public LawTest {};

// Compares with exact equality, since a value that was never computed has no rounding. The numeric
// options start at 0 except solid and the rail flag, which start at 1, and each held law or face
// starts as null.
TEST_F(SweepOptions, FreshObjectHoldsTheDefaults) {
    sweep_options o;
    EXPECT_EQ(o.get_solid(), 1);
    EXPECT_EQ(o.get_param_rail(), 1);
    EXPECT_EQ(o.get_draft_angle(), 0.0);
    EXPECT_EQ(o.get_start_draft_dist(), 0.0);
    EXPECT_EQ(o.get_end_draft_dist(), 0.0);
    EXPECT_EQ(o.get_twist_angle(), 0.0);
    EXPECT_EQ(o.get_gap_type(), 0);
    EXPECT_EQ(o.get_which_side(), 0);
    EXPECT_EQ(o.get_miter(), 0);
    EXPECT_EQ(o.get_draft_law(), nullptr);
    EXPECT_EQ(o.get_twist_law(), nullptr);
    EXPECT_EQ(o.get_rail_law(), nullptr);
    EXPECT_EQ(o.get_scale_law(), nullptr);
    EXPECT_EQ(o.get_to_face(), nullptr);
    EXPECT_EQ(sizeof(miter_type), sizeof(int));
}

TEST_F(SweepOptions, ExclusiveSettersReleaseEachLawOnce) {
    // Each law_use holds one use of the law it parsed. Below, a count of 2 therefore means that
    // the options hold exactly one use of their own, and a count of 1 that they have given it
    // back.
    law_use draft(parse("2*X")), twist(parse("X")), rail(parse("VEC(1,0,0)")), scale(parse("VEC(1,1,1)"));
    {
        sweep_options o;
        o.set_draft_angle(0.1);
        o.set_draft_law(draft.get());
        // Draft angle, draft law and draft distances are alternatives, and the last one set wins:
        // taking the law puts the angle 0.1 back to 0.
        EXPECT_EQ(o.get_draft_angle(), 0.0);
        EXPECT_EQ(draft->use_count(), 2);
        o.set_draft_angle(0.2);
        EXPECT_EQ(o.get_draft_law(), nullptr);
        EXPECT_EQ(draft->use_count(), 1);
        EXPECT_EQ(o.get_draft_angle(), 0.2);
        o.set_draft_law(draft.get());
        // A distance displaces a held law just as an angle does, and the count must fall back to 1
        // in both cases. A setter that only cleared its pointer would pass the null check but
        // leave the count at 2.
        o.set_start_draft_dist(1.0);
        EXPECT_EQ(o.get_draft_law(), nullptr);
        EXPECT_EQ(draft->use_count(), 1);
        // Angle and distances displace each other in both directions: 0.3 clears the start
        // distance of 1, then the end distance of 2 clears the 0.3.
        o.set_draft_angle(0.3);
        EXPECT_EQ(o.get_start_draft_dist(), 0.0);
        o.set_end_draft_dist(2.0);
        EXPECT_EQ(o.get_draft_angle(), 0.0);
        EXPECT_EQ(o.get_end_draft_dist(), 2.0);
        o.set_draft_law(draft.get());
        EXPECT_EQ(o.get_end_draft_dist(), 0.0);

        o.set_twist_law(twist.get());
        EXPECT_EQ(twist->use_count(), 2);
        o.set_twist_angle(1.0);
        EXPECT_EQ(o.get_twist_law(), nullptr);
        EXPECT_EQ(twist->use_count(), 1);
        o.set_twist_law(twist.get());
        EXPECT_EQ(o.get_twist_angle(), 0.0);

        o.set_rail_law(rail.get());
        o.set_rail_law(rail.get());  // the same law again keeps one use
        o.set_scale_law(scale.get());
        EXPECT_EQ(rail->use_count(), 2);
        EXPECT_EQ(scale->use_count(), 2);
    }
    // The options still held one use of each of the four laws when the block ended, so a count of
    // 1 here shows that their destructor gives back each law once and no more.
    EXPECT_EQ(draft->use_count(), 1);
    EXPECT_EQ(twist->use_count(), 1);
    EXPECT_EQ(rail->use_count(), 1);
    EXPECT_EQ(scale->use_count(), 1);
}

TEST_F(SweepOptions, FixUpMakesTheDraftLaw) {
    // The domain [0, 4] matters as much as the curve: the laws built here spread a draft over its
    // length of 4.
    law_use path(parse("DOMAIN(VEC(0,0,X),0,4)"));
    double const a = 0.3;
    // Going from 0 to 2 over a length of 4 is a slope of 1/2, and atan(1/2) is 0.46365 radians.
    // Going from 1 to 3 has the same slope and so the same angle, with the law starting one
    // higher. A given angle a works the other way round, as the line x tan(a).
    struct {
        double start, end, angle;
        double at[3];  // the draft at 0, 2, 4
        double draft_angle;
    } const cases[] = {
        {0, 2, 0, {0, 1, 2}, 0.4636476090008061},
        {1, 3, 0, {1, 2, 3}, 0.4636476090008061},
        {0, 0, a, {0, 2 * tan(a), 4 * tan(a)}, a},
        {0, 0, 0, {0, 0, 0}, 0},
    };
    for (auto const &c : cases) {
        // Folds the three inputs into one number that tells the cases apart in a failure: 20, 31,
        // 30 and 0 in the order of the table.
        SCOPED_TRACE(c.start + 10 * c.end + 100 * c.angle);
        sweep_options o;
        // Calls a setter only for a value the case really gives, because setting one kind of draft
        // clears the others.
        if (c.angle != 0)
            o.set_draft_angle(c.angle);
        if (c.start != 0)
            o.set_start_draft_dist(c.start);
        if (c.end != 0)
            o.set_end_draft_dist(c.end);
        unit_vector n(1, 0, 0);
        o.fix_up(path.get(), &n, nullptr);
        ASSERT_NE(o.get_draft_law(), nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(o.get_draft_law()->eval(2.0 * i), c.at[i], 1e-12);
        EXPECT_NEAR(o.get_draft_angle(), c.draft_angle, 1e-15);
        // The distances stay as they were set, even where the law came from an angle: with a = 0.3
        // the law reaches about 1.24 at the end of the path, yet the end distance still reads 0.
        EXPECT_EQ(o.get_start_draft_dist(), c.start);
        EXPECT_EQ(o.get_end_draft_dist(), c.end);
        // No scale or rail was set, so fix_up supplies both: the constant (1, 1, 1) and the given
        // normal as a constant rail. The rail flag keeps its 1, unlike in the twist and
        // minimum-rotation cases.
        ASSERT_NE(o.get_scale_law(), nullptr);
        expect_vector(value_at(o.get_scale_law(), 1.5), vector(1, 1, 1));
        expect_vector(value_at(o.get_rail_law(), 1.5), vector(1, 0, 0));
        EXPECT_EQ(o.get_param_rail(), 1);
    }
}

TEST_F(SweepOptions, FixUpReadsAHeldDraftLawAtTheEnds) {
    law_use path(parse("DOMAIN(VEC(0,0,X),0,4)"));
    law_use draft(parse("X^2+1"));
    sweep_options o;
    o.set_draft_law(draft.get());
    unit_vector n(1, 0, 0);
    o.fix_up(path.get(), &n, nullptr);
    // A law that is already held stays the same object. The distances are then read from it at the
    // ends of the path: 0 + 1 = 1 at 0 and 16 + 1 = 17 at 4.
    EXPECT_EQ(o.get_draft_law(), draft.get());
    EXPECT_DOUBLE_EQ(o.get_start_draft_dist(), 1.0);
    EXPECT_DOUBLE_EQ(o.get_end_draft_dist(), 17.0);
}

TEST_F(SweepOptions, FixUpFoldsATwistIntoTheRail) {
    law_use path(parse("DOMAIN(VEC(0,0,X),0,2)"));
    sweep_options o;
    // The whole angle is spread evenly over the path's domain of length 2, which makes pi/2 for
    // each unit of the parameter.
    o.set_twist_angle(M_PI);
    unit_vector n(1, 0, 0);
    o.fix_up(path.get(), &n, nullptr);
    // The twist now lives in the rail, so no separate twist law is left for a caller to apply a
    // second time, and the rail flag drops to 0.
    EXPECT_EQ(o.get_twist_law(), nullptr);
    EXPECT_EQ(o.get_param_rail(), 0);
    ASSERT_NE(o.get_rail_law(), nullptr);
    EXPECT_TRUE(o.get_rail_law()->isa(twist_path_law::id()));
    // (1, 0, 0) turned about z by (pi/2) x.
    for (double x : {0.0, 0.5, 1.0, 2.0})
        expect_vector(value_at(o.get_rail_law(), x), vector(cos(M_PI / 2 * x), sin(M_PI / 2 * x), 0));
}

// With no normal given, the start vector must be found from the path's direction d. The expected
// values are x cross d: for z that is (0, -1, 0), and for (0, 2, 1) / sqrt(5) it is (0, -1, 2) /
// sqrt(5). Along x this product vanishes, and (0, 1, 0) is expected instead.
TEST_F(SweepOptions, FixUpStartsAMinimumRotationRail) {
    struct {
        char const *path;
        vector start;
    } const cases[] = {
        {"DOMAIN(VEC(X,0,0),0,4)", vector(0, 1, 0)},
        {"DOMAIN(VEC(0,0,X),0,4)", vector(0, -1, 0)},
        {"DOMAIN(VEC(0,2*X,X),1,3)", vector(0, -1 / sqrt(5.0), 2 / sqrt(5.0))},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.path);
        law_use path(parse(c.path));
        sweep_options o;
        o.fix_up(path.get(), nullptr, nullptr);
        ASSERT_NE(o.get_rail_law(), nullptr);
        EXPECT_TRUE(o.get_rail_law()->isa(min_rotation_law::id()));
        EXPECT_EQ(o.get_param_rail(), 0);
        // Takes the ends from the path's own domain, since the third path runs over [1, 3] and not
        // from 0.
        law_domain *d = path->domain();
        double const lo = d->greatest_lower_bound(0), hi = d->least_upper_bound(0);
        // A straight path carries the start vector unchanged.
        expect_vector(value_at(o.get_rail_law(), lo), c.start, 1e-9);
        expect_vector(value_at(o.get_rail_law(), hi), c.start, 1e-6);
    }
}

TEST_F(SweepOptions, TransformActsOnlyOnARailBuiltHere) {
    law_use path(parse("DOMAIN(VEC(0,0,X),0,4)"));
    transf const quarter = rotate_transf(M_PI / 2, vector(0, 0, 1));
    {
        law_use rail(parse("VEC(1,0,0)"));
        sweep_options o;
        o.set_rail_law(rail.get());
        transf t = quarter;
        o.fix_up(path.get(), nullptr, &t);
        // A rail set by the caller survives as the same object, untouched by the quarter turn, and
        // so does its flag.
        EXPECT_EQ(o.get_rail_law(), rail.get());
        EXPECT_EQ(o.get_param_rail(), 1);
    }
    {
        sweep_options o;
        unit_vector n(1, 0, 0);
        transf t = quarter;
        o.fix_up(path.get(), &n, &t);
        // The constant rail is still a plain vector law after the turn, with (1, 0, 0) itself
        // carried to (0, 1, 0). The varying rail of the next block is wrapped in a rotate_law
        // instead.
        EXPECT_TRUE(o.get_rail_law()->isa(vector_law::id()));
        expect_vector(value_at(o.get_rail_law(), 1.0), vector(0, 1, 0));
    }
    {
        sweep_options o;
        transf t = quarter;
        o.fix_up(path.get(), nullptr, &t);
        EXPECT_TRUE(o.get_rail_law()->isa(rotate_law::id()));
        // (0, -1, 0) turned a quarter about z.
        expect_vector(value_at(o.get_rail_law(), 2.0), vector(1, 0, 0), 1e-6);
    }
    {
        // A translation neither rotates nor reflects: the built rail stays.
        sweep_options o;
        unit_vector n(1, 0, 0);
        transf t = translate_transf(vector(1, 2, 3));
        o.fix_up(path.get(), &n, &t);
        expect_vector(value_at(o.get_rail_law(), 1.0), vector(1, 0, 0));
    }
}

TEST_F(SweepOptions, SecondFixUpFoldsATwistAngleAgain) {
    law_use path(parse("DOMAIN(VEC(0,0,X),0,2)"));
    sweep_options o;
    o.set_twist_angle(M_PI / 2);
    unit_vector n(1, 0, 0);
    o.fix_up(path.get(), &n, nullptr);
    // The first call leaves the twist angle in place, so the second one turns the already twisted
    // rail by another pi/2, which makes pi at the end of the path.
    o.fix_up(path.get(), &n, nullptr);
    // Twice a quarter turn over the path.
    expect_vector(value_at(o.get_rail_law(), 2.0), vector(-1, 0, 0));
}

TEST_F(SweepOptions, FixUpRefusesADomainItCannotDivideBy) {
    // The first path has no domain at all and the second has one of length 0. Neither gives a
    // length over which a draft could be spread.
    for (char const *text : {"VEC(0,0,X)", "DOMAIN(VEC(0,0,X),1,1)"}) {
        SCOPED_TRACE(text);
        law_use path(parse(text));
        // Makes sure that the text parsed, so that the error below can only come from fix_up.
        ASSERT_NE(path.get(), nullptr);
        sweep_options o;
        o.set_start_draft_dist(1.0);
        EXPECT_EQ(trapped([&] { o.fix_up(path.get(), nullptr, nullptr); }), VALUE_OUT_RANGE);
        // The refusal comes before any law is stored: even the scale, which does not depend on the
        // length, is still missing.
        EXPECT_EQ(o.get_draft_law(), nullptr);
        EXPECT_EQ(o.get_scale_law(), nullptr);
        EXPECT_EQ(o.get_rail_law(), nullptr);
    }
    sweep_options o;
    // The cast picks the overload that takes a law, as a bare nullptr would fit the coedge one
    // too. A missing path has an error code of its own, apart from that of a bad domain.
    EXPECT_EQ(trapped([&] { o.fix_up(static_cast<law *>(nullptr), nullptr, nullptr); }), NULL_LAW);
}

TEST_F(SweepOptions, CopyCarriesTheSettersInOrder) {
    law_use draft(parse("X")), twist(parse("X")), rail(parse("VEC(0,1,0)")), scale(parse("VEC(2,2,2)"));
    {
        sweep_options o;
        o.set_start_draft_dist(1.0);
        o.set_end_draft_dist(2.0);
        std::unique_ptr<sweep_options> c(o.copy());
        // A copy taken before fix_up carries neither of the distances 1 and 2: its draft reads as
        // unset in all four forms.
        EXPECT_EQ(c->get_draft_law(), nullptr);
        EXPECT_EQ(c->get_draft_angle(), 0.0);
        EXPECT_EQ(c->get_start_draft_dist(), 0.0);
        EXPECT_EQ(c->get_end_draft_dist(), 0.0);
    }
    {
        sweep_options o;
        o.set_solid(0);
        o.set_gap_type(2);
        o.set_miter(static_cast<miter_type>(3));
        o.set_which_side(1);
        o.set_draft_law(draft.get());
        o.set_twist_law(twist.get());
        o.set_rail_law(rail.get());
        o.set_param_rail(0);
        o.set_scale_law(scale.get());
        std::unique_ptr<sweep_options> c(o.copy());
        // The twist law is the one law that does not reach the copy. Draft, rail and scale are
        // shared with the original as the same objects.
        EXPECT_EQ(c->get_twist_law(), nullptr);
        EXPECT_EQ(c->get_draft_law(), draft.get());
        EXPECT_EQ(c->get_rail_law(), rail.get());
        EXPECT_EQ(c->get_scale_law(), scale.get());
        EXPECT_EQ(c->get_solid(), 0);
        EXPECT_EQ(c->get_gap_type(), 2);
        EXPECT_EQ(c->get_miter(), 3);
        EXPECT_EQ(c->get_which_side(), 1);
        EXPECT_EQ(c->get_param_rail(), 0);
        // One use belongs to the test, one to the original and one to the copy. The copy equals
        // the original although it lacks the twist law, because the comparison does not look at
        // twist laws.
        EXPECT_EQ(draft->use_count(), 3);
        EXPECT_TRUE(*c == o);
    }
    EXPECT_EQ(draft->use_count(), 1);
    EXPECT_EQ(twist->use_count(), 1);
}

TEST_F(SweepOptions, ComparisonIgnoresDistancesAndTwistLaws) {
    law_use t1(parse("X")), t2(parse("2*X"));
    // r1 and r2 are two objects parsed from the same text, so they show that rails are compared by
    // content and not by address.
    law_use r1(parse("VEC(1,0,0)")), r2(parse("VEC(1,0,0)")), r3(parse("VEC(0,1,0)"));
    sweep_options a, b;
    a.set_start_draft_dist(1.0);
    b.set_end_draft_dist(5.0);
    a.set_twist_law(t1.get());
    b.set_twist_law(t2.get());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    a.set_rail_law(r1.get());
    EXPECT_TRUE(a != b);  // a held law differs from none
    b.set_rail_law(r2.get());
    EXPECT_TRUE(a == b);  // equal laws
    b.set_rail_law(r3.get());
    EXPECT_TRUE(a != b);
    // Gives both objects the same rail again, so that the draft angle is the only difference left.
    // Below, the angle goes back to 0 in the same way before the side is tried.
    b.set_rail_law(r1.get());
    b.set_draft_angle(0.5);
    EXPECT_TRUE(a != b);
    b.set_draft_angle(0.0);
    b.set_which_side(1);
    EXPECT_TRUE(a != b);
}

TEST_F(SweepOptions, CurvePlaneNormals) {
    ellipse const circle(position(1, 2, 3), unit_vector(0, 0.6, 0.8), vector(2, 0, 0), 1.0);
    straight const line(position(0, 0, 0), unit_vector(1, 1, 0));
    // Starts from a vector that is not zero, so that the zero vector expected for the line shows
    // that n was written.
    unit_vector n(9, 9, 9);
    EXPECT_EQ(zk_curve_plane_normal(&circle, n), 1);
    expect_vector(n, vector(0, 0.6, 0.8));
    // A line lies in many planes, so it has no normal of its own: the answer is -1 and n is
    // exactly zero, as the tolerance of 0 demands.
    EXPECT_EQ(zk_curve_plane_normal(&line, n), -1);
    expect_vector(n, vector(0, 0, 0), 0);
}

TEST_F(SweepOptions, CoedgeChainPlaneNormals) {
    COEDGE *line_arc = nullptr, *two_lines = nullptr, *up_line = nullptr;
    operation([&] {
        VERTEX *v0 = new VERTEX(new APOINT(position(0, 0, 0)));
        VERTEX *v1 = new VERTEX(new APOINT(position(1, 0, 0)));
        VERTEX *v2 = new VERTEX(new APOINT(position(0, 1, 0)));
        EDGE *line = new EDGE(v0, v1, new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
        // A quarter circle about the origin from (1, 0, 0) to (0, 1, 0) in the plane z = 0.
        EDGE *arc = new EDGE(v1, v2, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), 0);
        // The second coedge is linked by passing the first one to its constructor, so only the
        // first pointer needs to be kept to reach the whole chain.
        line_arc = new COEDGE(line, 0, nullptr, nullptr);
        new COEDGE(arc, 0, line_arc, nullptr);
        // Two lines, the second along z: the normal lies across it.
        VERTEX *w0 = new VERTEX(new APOINT(position(5, 0, 0)));
        VERTEX *w1 = new VERTEX(new APOINT(position(6, 0, 0)));
        VERTEX *w2 = new VERTEX(new APOINT(position(6, 0, 1)));
        EDGE *l1 = new EDGE(w0, w1, new STRAIGHT(position(5, 0, 0), unit_vector(1, 0, 0)), 0);
        EDGE *l2 = new EDGE(w1, w2, new STRAIGHT(position(6, 0, 0), unit_vector(0, 0, 1)), 0);
        two_lines = new COEDGE(l1, 0, nullptr, nullptr);
        new COEDGE(l2, 0, two_lines, nullptr);
        // A lone line along (1, 1, 0).
        VERTEX *u0 = new VERTEX(new APOINT(position(0, 0, 0)));
        VERTEX *u1 = new VERTEX(new APOINT(position(1, 1, 0)));
        up_line = new COEDGE(new EDGE(u0, u1, new STRAIGHT(position(0, 0, 0), unit_vector(1, 1, 0)), 0), 0, nullptr, nullptr);
    });
    // Checks that the arc really follows the line. Otherwise the call below would see a lone line,
    // which gives -1.
    ASSERT_EQ(line_arc->next()->edge()->geometry()->identity(2), ELLIPSE_TYPE);
    unit_vector n;
    EXPECT_EQ(zk_coedge_plane_normal(line_arc, n), 1);
    expect_vector(n, vector(0, 0, 1));

    // Lines alone give -1, even two that meet at a right angle. n is then just a unit vector
    // perpendicular to the second line.
    EXPECT_EQ(zk_coedge_plane_normal(two_lines, n), -1);
    // |d.z| >= 0.9: the axis (1, 0, 0) gives the normal (1, 0, 0) across z.
    expect_vector(n, vector(1, 0, 0));

    EXPECT_EQ(zk_coedge_plane_normal(up_line, n), -1);
    // (d x z) x d = z - (z.d) d = z for a line in the plane z = 0.
    expect_vector(n, vector(0, 0, 1));
}

TEST_F(SweepOptions, FixUpOnACoedgeChainUsesItsPlaneNormal) {
    COEDGE *first = nullptr;
    operation([&] {
        VERTEX *v0 = new VERTEX(new APOINT(position(0, 0, 0)));
        VERTEX *v1 = new VERTEX(new APOINT(position(0, 0, 2)));
        // A chain along z gives the normal (1, 0, 0), by the same rule as the second line of the
        // chain above. fix_up takes it for a given normal and builds a constant rail, not a
        // minimum-rotation one.
        first = new COEDGE(new EDGE(v0, v1, new STRAIGHT(position(0, 0, 0), unit_vector(0, 0, 1)), 0), 0, nullptr, nullptr);
    });
    sweep_options o;
    o.set_end_draft_dist(1.0);
    o.fix_up(first, nullptr);
    ASSERT_NE(o.get_rail_law(), nullptr);
    EXPECT_TRUE(o.get_rail_law()->isa(vector_law::id()));
    expect_vector(value_at(o.get_rail_law(), 1.0), vector(1, 0, 0));
    // The wire parameter is arc length: the draft grows by 1 over the 2 of the path.
    EXPECT_NEAR(o.get_draft_law()->eval(2.0), 1.0, 1e-12);
    EXPECT_EQ(o.get_param_rail(), 1);
}

TEST(SweepMessages, ModuleTableInOrder) {
    EXPECT_STREQ(kernel_sweep_errmod.module(), "kernel/zk_husk/sweep");
    EXPECT_EQ(kernel_sweep_errmod.count(), 39);
    struct {
        int index;
        char const *ident, *text;
    } const cases[] = {
        {0, "PROF_NOT_PLANAR", "Sweep profile not planar"},
        {11, "SW_ANGLE_OR", "sweep angle out of Range > 2*pi or < -2*pi"},
        {23, "PATH_OFF_PROF", "Start of the path is not in the plane of the profile"},
        {32, "PROF_NOT_MITRE", "The swept profile does not lie in the mitre plane at start of a closed path."},
        {38, "DIRTY_WIRE", "Coedge has a partner. Try cleanwire before sweeping."},
    };
    for (auto const &c : cases) {
        // Turns the place in the table into the global error number, and the three lookups must
        // lead from that number back to the same entry. Moving a message in the table therefore
        // changes its number.
        int const n = kernel_sweep_errmod.message_code(c.index);
        EXPECT_STREQ(find_err_ident(n), c.ident);
        EXPECT_STREQ(find_err_mess(n), c.text);
        EXPECT_STREQ(find_err_module(n), "kernel/zk_husk/sweep");
    }
    // Every identifier is found once, by its name.
    char const *const idents[] = {
        "PROF_NOT_PLANAR", "TWIST_NOT_PERP", "PATH_TANGENT", "FACE_NOT_LAMINA", "MITRE_PLANE_ZERO",
        "LAT_CURVE_NULL", "NO_X_LAT_TOSUR", "TO_CURVE_NULL", "NEG_VOLUME", "RIGID_W_DRAFT",
        "ENDS_NOT_DSTNCT", "SW_ANGLE_OR", "DR_ANGLE_OR", "SMOOTH_W_DRAFT", "COMP_W_DRAFT",
        "MULTIPLE_WIRES", "OPEN_FACE", "AXIS_N_PLANE", "WIRE_X_AXIS", "NO_PT_OFF_AXIS",
        "UNSMOOTH_DRAFT", "SELF_INTER", "DRAFT_ON_SMOOTH", "PATH_OFF_PROF", "PATH_NOT_PLANAR",
        "CMPLX_PROF", "RAIL_CURVE_NULL", "LAT_SURF_NULL", "CHAIN_NO_OWNER", "CHAIN_NO_ENDS",
        "CHAIN_BRANCHING", "CHAIN_BAD_ORDER", "PROF_NOT_MITRE", "COVER_FACE_NULL", "LAT_SURF_INTER",
        "TOP_BOT_INTER", "CHAIN_PARALLEL_PATH", "SWEEP_DANGLING_WIRE", "DIRTY_WIRE",
    };
    // found keeps the last match, so the comparison with i fails for a name that is missing, that
    // has moved, or that appears again further down.
    for (int i = 0; i < 39; ++i) {
        int found = -1;
        for (int k = 0; k < kernel_sweep_errmod.count(); ++k)
            if (std::string(kernel_sweep_errmod.message(k)->ident) == idents[i])
                found = k;
        EXPECT_EQ(found, i) << idents[i];
    }
}

TEST_F(SweepOptions, FixUpOnNoChainMakesNoLaws) {
    sweep_options o;
    // The cast selects the coedge overload. A missing chain is reported as a range error here, not
    // as NULL_LAW as with a missing path law, and again no law may be left behind.
    int const got = trapped([&] { o.fix_up(static_cast<COEDGE *>(nullptr), nullptr); });
    EXPECT_EQ(got, VALUE_OUT_RANGE);
    EXPECT_EQ(o.get_rail_law(), nullptr);
    EXPECT_EQ(o.get_draft_law(), nullptr);
}
