// Crossings of projected mini-edges in the view plane: segments and arcs placed in the plane
// directly, checked against closed forms; the perspective correction against the crossing in
// space.

#include <math.h>

#include <memory>
#include <string>

#include "kernel/kerngeom/curve/ellipse.h"
#include "tests/hidlines/view_model_fixture.h"

namespace hidlines_test {
namespace {

using ViewPlane = ViewModelTest;

// Builds mini-edges whose three view-plane points are set by hand, runs the crossing functions on
// them and compares the fractions returned with values worked out on paper. The pieces come from
// the model class below, which puts a sub-edge over [0, 1] under a mini-edge and then overwrites
// its projected points. What the tests hand on between calls is module state: the current view set
// by look_from, the end tolerance left by the last pair tested, the print level, the debug file
// and the interrupt flag. Tests that change the level, the file or the interrupt checker put them
// back before their expectations run, so a failure does not spill over.
constexpr double degree = 3.1415926535898 / 180;

// The curves only tell segments from arcs here; the pieces' points are placed in the plane.
straight const line_curve(position(0, 0, 0), unit_vector(1, 0, 0));
// Stays the unit circle about the origin whatever arc a piece stands for; the centre and radius
// given to arc_piece reach the code under test only through the three projected points.
ellipse const arc_curve(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1);

// The angle is in radians, counter-clockwise from the +u axis, so callers multiply by degree
// first: radius 1 about the origin at 90 degrees gives (0, 1).
par_pos on_circle(par_pos const &c, double r, double angle) {
    return par_pos(c.u + r * cos(angle), c.v + r * sin(angle));
}

// Pieces are handed out as unique_ptr because mini-edges are counted in current_memory, which the
// fixture's TearDown expects to be 0. They die with the test body, before TearDown deletes the
// arena that holds their sub-edges and nodes.
class ViewPlaneModel : public ViewPlane {
protected:
    // A whole sub-edge over [0, 1] between new nodes at the given points, one mini-edge of it.
    std::unique_ptr<MEDGE> piece(curve const &c, par_pos s, par_pos e, par_pos mid) {
        // Nodes apart from every other piece's.
        ++count_;
        // The first piece's nodes lie at z = 101 and 201, the second's at 102 and 202. These
        // depths have nothing to do with the projected points, which is enough for a parallel
        // view; a perspective test must use the overload with real node positions.
        return piece(c, s, e, mid, position(s.u, s.v, 100 + count_), position(e.u, e.v, 200 + count_));
    }
    // Here a and b are the nodes' positions in space, while s, e and mid are points in the view
    // plane. Nothing checks that they agree, so the caller projects them itself or accepts the
    // mismatch on purpose.
    std::unique_ptr<MEDGE> piece(curve const &c, par_pos s, par_pos e, par_pos mid, position const &a,
                                 position const &b) {
        SEDGE *sedge = sedge_on(c, new ENODE(a, 0), new ENODE(b, 0), 0, 1);
        auto m = std::make_unique<MEDGE>(sedge);
        // The points are set after construction, replacing whatever the mini-edge's constructor
        // left there.
        m->xy_start = s;
        m->xy_end = e;
        m->xy_mid = mid;
        return m;
    }
    std::unique_ptr<MEDGE> segment_piece(par_pos s, par_pos e) {
        return piece(line_curve, s, e, par_pos((s.u + e.u) / 2, (s.v + e.v) / 2));
    }
    // The arc of the circle from angle a0 to a1 (radians).
    std::unique_ptr<MEDGE> arc_piece(par_pos c, double r, double a0, double a1) {
        // The middle point is taken at the mean angle, so it lies on the arc and tells which way
        // round the circle the piece runs. A fraction along the arc is a fraction of its angle: 30
        // degrees on an arc from 0 to 90 is 1/3.
        return piece(arc_curve, on_circle(c, r, a0), on_circle(c, r, a1), on_circle(c, r, (a0 + a1) / 2));
    }

private:
    int count_ = 0;
};

using ViewPlaneCrossings = ViewPlaneModel;

// The two points are checked by what they must satisfy, not by their order: the distance from the
// centre is r, and the cross product with the line's direction is zero.
TEST_F(ViewPlaneCrossings, CirclesAndLinesAgainstClosedForms) {
    struct line_case {
        char const *name;
        par_pos c;
        double r;
        par_pos p;
        par_vec d;
        // The function's return value, which is 1 for a hit and not the number of points.
        int expected;
    } const cases[] = {
        {"shallow line", par_pos(1, 2), 2, par_pos(-3, 2.5), par_vec(1, 0.2), 1},
        {"steep line", par_pos(1, 2), 2, par_pos(1.5, -5), par_vec(0.1, 1), 1},
        {"vertical line", par_pos(1, 2), 2, par_pos(2, 0), par_vec(0, 3), 1},
        {"diagonal line", par_pos(0, 0), 1, par_pos(0, 0), par_vec(1, 1), 1},
        {"missing line", par_pos(1, 2), 2, par_pos(0, 5), par_vec(1, 0.1), 0},
        {"no direction", par_pos(1, 2), 2, par_pos(0, 2), par_vec(0, 0), 0},
    };
    for (line_case const &k : cases) {
        par_pos q1(0, 0), q2(0, 0);
        ASSERT_EQ(intersection_circle_and_straight(k.c, k.r, k.p, k.d, q1, q2), k.expected) << k.name;
        if (!k.expected)
            continue;
        for (par_pos const &q : {q1, q2}) {
            EXPECT_NEAR(hypot(q.u - k.c.u, q.v - k.c.v), k.r, 1e-12) << k.name;
            EXPECT_NEAR((q.u - k.p.u) * k.d.v - (q.v - k.p.v) * k.d.u, 0.0, 1e-12) << k.name;
        }
        // Without this, one root returned twice would pass the two checks above.
        EXPECT_GT(hypot(q1.u - q2.u, q1.v - q2.v), 0.1) << k.name;
    }
    // A tangent gives the point of contact twice; the line y = 4 touches the circle's top.
    par_pos q1(0, 0), q2(0, 0);
    ASSERT_EQ(intersection_circle_and_straight(par_pos(1, 2), 2, par_pos(-5, 4), par_vec(1, 0), q1, q2), 1);
    EXPECT_NEAR(q1.u, 1.0, 1e-12);
    EXPECT_NEAR(q2.u, 1.0, 1e-12);
    EXPECT_EQ(q1.v, 4.0);
    EXPECT_EQ(q2.v, 4.0);
}

TEST_F(ViewPlaneCrossings, TheCircleOfAPiece) {
    par_pos c(0, 0);
    double r = 0;
    // Centre (1, -2) and radius 3 differ from those of arc_curve, so the right answer can only
    // come from the three points.
    auto arc = arc_piece(par_pos(1, -2), 3, 10 * degree, 70 * degree);
    ASSERT_EQ(parameters_of_circle(arc.get(), c, r), 1);
    EXPECT_NEAR(c.u, 1.0, 1e-12);
    EXPECT_NEAR(c.v, -2.0, 1e-12);
    EXPECT_NEAR(r, 3.0, 1e-12);
    // The curve is an ellipse but its three points are collinear, so no circle passes through them
    // and the result must be 0.
    auto flat = piece(arc_curve, par_pos(0, 0), par_pos(2, 2), par_pos(1, 1));
    EXPECT_EQ(parameters_of_circle(flat.get(), c, r), 0) << "points in a line";
    auto seg = segment_piece(par_pos(0, 0), par_pos(1, 0));
    EXPECT_EQ(parameters_of_circle(seg.get(), c, r), 0);
}

// Each case: two pieces and whether their projections cross, with the fractions on each.
TEST_F(ViewPlaneCrossings, PairsOfPieces) {
    struct pair_case {
        char const *name;
        std::unique_ptr<MEDGE> m1, m2;
        int expected;
        double l1, l2;
    };
    // Adjacency means sharing the same node record. The arc from 0 to 90 degrees ends at (0, 1),
    // where the segment starts; the later case with the same shapes but separate nodes expects a
    // crossing at 1.0 and 0.0.
    ENODE *shared = node(0, 1, 50);
    auto adjacent_arc = [&] {
        auto m = arc_piece(par_pos(0, 0), 1, 0, 90 * degree);
        m->sedge->node_end = shared;
        return m;
    };
    auto adjacent_segment = [&] {
        auto m = segment_piece(par_pos(0, 1), par_pos(0, 3));
        m->sedge->node_start = shared;
        return m;
    };
    ENODE *corner = node(2, 0, 60);
    auto first_leg = [&] {
        auto m = segment_piece(par_pos(0, 0), par_pos(2, 0));
        m->sedge->node_end = corner;
        return m;
    };
    auto second_leg = [&] {
        auto m = segment_piece(par_pos(2, 0), par_pos(1, 1));
        m->sedge->node_start = corner;
        return m;
    };
    // Some expected values worked out: the line v = 0.6 meets the unit circle at u = 0.8, an angle
    // of about 36.87 degrees, so on the arc from 30 to 90 the fraction is 6.87 / 60, about 0.114,
    // and on the segment from u = 0 to 2 it is 0.4. Unit circles about (0, 0) and (1, 0) meet at
    // 60 degrees on the first and 120 on the second, giving 60 / 90 and 30 / 90. The line v = 0.9
    // meets the short arc at about 64 and 116 degrees, both inside it, and that double cut counts
    // as no crossing.
    pair_case cases[] = {
        {"segments crossing", segment_piece(par_pos(0, 0), par_pos(4, 0)), segment_piece(par_pos(1, -1), par_pos(1, 3)),
         1, 0.25, 0.25},
        {"at an end of one, not adjacent", segment_piece(par_pos(0, 0), par_pos(2, 0)),
         segment_piece(par_pos(2, -1), par_pos(2, 1)), 1, 1.0, 0.5},
        {"parallel segments", segment_piece(par_pos(0, 0), par_pos(2, 0)), segment_piece(par_pos(0, 1), par_pos(2, 1)),
         0, 0, 0},
        {"adjacent segments", first_leg(), second_leg(), 0, 0, 0},
        {"arc and segment at their common node", adjacent_arc(), adjacent_segment(), 0, 0, 0},
        {"arc and segment meeting at an end, not adjacent", arc_piece(par_pos(0, 0), 1, 0, 90 * degree),
         segment_piece(par_pos(0, 1), par_pos(0, 3)), 1, 1.0, 0.0},
        {"segment cutting a short arc twice", arc_piece(par_pos(0, 0), 1, 60 * degree, 120 * degree),
         segment_piece(par_pos(-2, 0.9), par_pos(2, 0.9)), 0, 0, 0},
        {"segment cutting an arc once", arc_piece(par_pos(0, 0), 1, 30 * degree, 90 * degree),
         segment_piece(par_pos(0, 0.6), par_pos(2, 0.6)), 1, (acos(0.8) / degree - 30) / 60, 0.4},
        {"segment first, arc second", segment_piece(par_pos(0, 0.6), par_pos(2, 0.6)),
         arc_piece(par_pos(0, 0), 1, 30 * degree, 90 * degree), 1, 0.4, (acos(0.8) / degree - 30) / 60},
        {"segment cutting the circle beyond the arc", arc_piece(par_pos(0, 0), 1, 60 * degree, 90 * degree),
         segment_piece(par_pos(0, 0.6), par_pos(2, 0.6)), 0, 0, 0},
        {"segment missing the circle", arc_piece(par_pos(0, 0), 1, 30 * degree, 150 * degree),
         segment_piece(par_pos(-2, 1.5), par_pos(2, 1.5)), 0, 0, 0},
        {"arcs crossing", arc_piece(par_pos(0, 0), 1, 0, 90 * degree),
         arc_piece(par_pos(1, 0), 1, 90 * degree, 180 * degree),
         1, 2.0 / 3, 1.0 / 3},
        {"concentric arcs", arc_piece(par_pos(0, 0), 1, 0, 90 * degree), arc_piece(par_pos(0, 0), 2, 0, 90 * degree), 0,
         0, 0},
        {"equal circles", arc_piece(par_pos(0, 0), 1, 0, 90 * degree),
         arc_piece(par_pos(0, 0), 1, 45 * degree, 135 * degree),
         0, 0, 0},
        {"nested circles", arc_piece(par_pos(0, 0), 3, 0, 90 * degree),
         arc_piece(par_pos(0.5, 0), 1, 0, 180 * degree), 0,
         0, 0},
        {"circles apart", arc_piece(par_pos(0, 0), 1, 0, 90 * degree),
         arc_piece(par_pos(3, 0), 1, 90 * degree, 180 * degree),
         0, 0, 0},
        {"arcs on circles crossing outside them", arc_piece(par_pos(0, 0), 1, 180 * degree, 270 * degree),
         arc_piece(par_pos(1, 0), 1, 90 * degree, 180 * degree), 0, 0, 0},
        {"points in a line cross as a segment", piece(arc_curve, par_pos(0, -1), par_pos(0, 1), par_pos(0, 0)),
         segment_piece(par_pos(-1, 0.5), par_pos(1, 0.5)), 1, 0.75, 0.5},
    };
    for (pair_case &k : cases) {
        // A start value outside [0, 1], so a reported crossing that leaves a parameter unset fails
        // the comparison below.
        parameter t1 = -7.0, t2 = -7.0;
        EXPECT_EQ(intersection_of_projected_medges(k.m1.get(), k.m2.get(), t1, t2), k.expected) << k.name;
        if (!k.expected)
            continue;
        // Over [0, 1] the parameters are the fractions.
        EXPECT_NEAR((double)t1, k.l1, 1e-9) << k.name;
        EXPECT_NEAR((double)t2, k.l2, 1e-9) << k.name;
    }
}

// Under perspective the fractions on the screen are turned into fractions along the segments in
// space: two segments that meet in space at known fractions, seen from the eye.
TEST_F(ViewPlaneCrossings, PerspectiveFractionsAreTheFractionsInSpace) {
    look_from(position(0, 0, 10), 1);
    // Central projection from the eye at (0, 0, 10) onto the plane z = 0: b = (3, -0.5, -6) goes
    // to (30 / 16, -5 / 16) = (1.875, -0.3125).
    auto screen = [](position const &p) { return par_pos(10 * p.x() / (10 - p.z()), 10 * p.y() / (10 - p.z())); };
    position const a(-2, 0.5, 0), b(3, -0.5, -6);
    position const x = a + 0.3 * (b - a);
    position const c(0, 2, -1);
    position const d = c + (x - c) / 0.6;  // x at 0.6 from c to d
    // The middle point is the image of the midpoint in space, which is not the middle of the
    // segment on the screen: about u = 0.385 here, against -0.0625. The nodes get the true a and
    // b, since depth is needed to turn screen fractions into fractions in space.
    auto m1 = piece(line_curve, screen(a), screen(b), screen(POS_mid_point(a, b)), a, b);
    auto m2 = piece(line_curve, screen(c), screen(d), screen(POS_mid_point(c, d)), c, d);
    parameter t1 = 0, t2 = 0;
    ASSERT_EQ(intersection_of_projected_medges(m1.get(), m2.get(), t1, t2), 1);
    EXPECT_NEAR((double)t1, 0.3, 1e-9);
    EXPECT_NEAR((double)t2, 0.6, 1e-9);
    // The screen fraction of the crossing along the first is another number.
    par_pos const sa = screen(a), sb = screen(b), sx = screen(x);
    // About 0.407 for x = (-0.5, 0.2, -1.8), against 0.3 in space. The margin of 0.05 below makes
    // sure the test could tell a missing correction from a correct one.
    double const on_screen = hypot(sx.u - sa.u, sx.v - sa.v) / hypot(sb.u - sa.u, sb.v - sa.v);
    EXPECT_GT(fabs(on_screen - 0.3), 0.05);
    // Seen in parallel the fractions are those on the screen.
    look_from(position(0, 0, 10), 0);
    // The same pieces with the same placed points; only the view has changed, so the difference in
    // t1 comes from the perspective correction alone.
    ASSERT_EQ(intersection_of_projected_medges(m1.get(), m2.get(), t1, t2), 1);
    EXPECT_NEAR((double)t1, on_screen, 1e-9);
}

// The eye is at z = 10 looking along the z axis, so a node at z = 10 has distance 0 from the eye
// plane. Such a point has no projection, which is why the plane points are placed by hand as a
// cross meeting at (0, 0).
TEST_F(ViewPlaneCrossings, NodesInTheEyePlane) {
    look_from(position(0, 0, 10), 1);
    struct eye_plane_case {
        char const *name;
        position a, b, c, d;
        char const *message;
        int expected;
    } const cases[] = {
        {"first's start", position(-1, 0, 10), position(1, 0, 0), position(0, -1, 0), position(0, 1, 0),
         "Watch out, medge1->node_start is 0.000000 close to the eye plane!\n", 1},
        {"first's end", position(-1, 0, 0), position(1, 0, 10), position(0, -1, 0), position(0, 1, 0),
         "Watch out, medge1->node_end is 0.000000 close to the eye plane!\n", 1},
        {"second's start", position(-1, 0, 0), position(1, 0, 0), position(0, -1, 10), position(0, 1, 0),
         "Watch out, medge2->node_start is 0.000000 close to the eye plane!\n", 1},
        {"second's end", position(-1, 0, 0), position(1, 0, 0), position(0, -1, 0), position(0, 1, 10),
         "Watch out, medge2->node_end is 0.000000 close to the eye plane!\n", 1},
        {"the first wholly in it", position(-1, 0, 10), position(1, 0, 10), position(0, -1, 0), position(0, 1, 0),
         "The unthinkable happened in straight_straight\n", 0},
    };
    for (eye_plane_case const &k : cases) {
        for (int level : {30, 0}) {
            auto m1 = piece(line_curve, par_pos(-1, 0), par_pos(1, 0), par_pos(0, 0), k.a, k.b);
            auto m2 = piece(line_curve, par_pos(0, -1), par_pos(0, 1), par_pos(0, 0), k.c, k.d);
            captured_file debug;
            // The captured file lives for one round only, so the previous pointer has to be back
            // before debug goes out of scope.
            FILE *previous = get_debug_file_ptr();
            set_debug_file_ptr(debug.fp());
            phl_viewplan_module_header.level = level;
            parameter t1 = 0, t2 = 0;
            int const got = intersection_of_projected_medges(m1.get(), m2.get(), t1, t2);
            phl_viewplan_module_header.level = 0;
            set_debug_file_ptr(previous);
            std::string const text = debug.text();
            EXPECT_EQ(got, k.expected) << k.name;
            // The message for a segment wholly in the eye plane is expected at level 0 too; the
            // close-node warnings appear at level 30 only.
            bool const every_level = std::string(k.message).find("unthinkable") != std::string::npos;
            EXPECT_EQ(text.find(k.message) != std::string::npos, level == 30 || every_level) << k.name << text;
            if (level == 30) {
                EXPECT_NE(text.find("First  straight: from ( "), std::string::npos) << text;
            }
        }
    }
}

TEST_F(ViewPlaneCrossings, TheEndToleranceOfThePair) {
    auto seg = segment_piece(par_pos(0, 0), par_pos(1, 0));
    auto other = segment_piece(par_pos(5, 5), par_pos(6, 6));
    auto arc = arc_piece(par_pos(0, 0), 1, 0, 90 * degree);
    // An adjacent pair with an arc sets the tolerance to 1e-8.
    auto near_arc = arc_piece(par_pos(0, 0), 2, 0, 90 * degree);
    // Sharing the start node makes the two arcs adjacent, although at radii 1 and 2 about one
    // centre they never meet. Only the tolerance this pair leaves behind is wanted.
    near_arc->sedge->node_start = arc->sedge->node_start;
    struct tolerance_case {
        char const *name;
        // Borrowed from the unique_ptrs above. The pair that sets the tolerance need not contain
        // the piece that is then measured.
        MEDGE *set_by_a, *set_by_b;
        MEDGE *piece;
        par_pos q;
        int expected;
        double lambda;
    } const cases[] = {
        {"a segment's start, no tolerance", seg.get(), other.get(), seg.get(), par_pos(0, 0), 1, 0.0},
        {"a segment's end, no tolerance", seg.get(), other.get(), seg.get(), par_pos(1, 0), 1, 1.0},
        {"beyond a segment's end", seg.get(), other.get(), seg.get(), par_pos(1.01, 0), 0, 1.01},
        {"a segment's start, tolerance 1e-8", arc.get(), near_arc.get(), seg.get(), par_pos(0, 0), 0, 0.0},
        {"just inside the tolerance", arc.get(), near_arc.get(), seg.get(), par_pos(1e-8, 0), 1, 1e-8},
        {"the other end inside", arc.get(), near_arc.get(), seg.get(), par_pos(1 - 1e-8, 0), 1, 1 - 1e-8},
        {"an arc's end, no tolerance", seg.get(), other.get(), arc.get(), par_pos(0, 1), 1, 1.0},
        {"an arc's end, tolerance 1e-8", arc.get(), near_arc.get(), arc.get(), par_pos(0, 1), 0, 1.0},
        {"an arc's middle", arc.get(), near_arc.get(), arc.get(), on_circle(par_pos(0, 0), 1, 30 * degree), 1, 1.0 / 3},
        {"off the arc's ends", seg.get(), other.get(), arc.get(), on_circle(par_pos(0, 0), 1, 120 * degree), 0, 0},
    };
    for (tolerance_case const &k : cases) {
        parameter t1 = 0, t2 = 0;
        // Called for its side effect, hence the ignored result: it leaves the end tolerance that
        // parameter_on_medge then reads. With tolerance 0 both ends count as inside; with 1e-8 the
        // accepted range shrinks to [1e-8, 1 - 1e-8], so 0 is refused and 1e-8 is taken.
        intersection_of_projected_medges(k.set_by_a, k.set_by_b, t1, t2);
        double lambda = -3;
        EXPECT_EQ(parameter_on_medge(k.piece, par_pos(0, 0), k.q, &lambda), k.expected) << k.name;
        // The fraction is written even for a refused point, as the 1.01 case shows. A refused case
        // listed with 0 has its fraction left unchecked.
        if (k.expected || k.lambda != 0) {
            EXPECT_NEAR(lambda, k.lambda, 1e-12) << k.name;
        }
    }
}

// An ellipse whose type cannot be asked.
class raising_ellipse : public ellipse {
public:
    using ellipse::ellipse;
    // sedge_on stores a copy of the curve it is given, so the copy must be of this class for the
    // raising type() to reach the code under test.
    curve *make_copy() const override { return new raising_ellipse(*this); }
    int type() const override {
        sys_error(MATH_DOMAIN);
        return 2;
    }
};

TEST_F(ViewPlaneCrossings, AnErrorInTheGeometryIsNoCrossing) {
    raising_ellipse const bad(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1);
    auto m1 = piece(bad, par_pos(-1, 0), par_pos(1, 0), par_pos(0, 1));
    auto m2 = segment_piece(par_pos(0, -1), par_pos(0, 3));
    for (int level : {30, 0}) {
        captured_file debug;
        FILE *previous = get_debug_file_ptr();
        set_debug_file_ptr(debug.fp());
        phl_viewplan_module_header.level = level;
        parameter t1 = 0, t2 = 0;
        int const got = intersection_of_projected_medges(m1.get(), m2.get(), t1, t2);
        phl_viewplan_module_header.level = 0;
        set_debug_file_ptr(previous);
        EXPECT_EQ(got, 0);
        // At level 0 the debug file must stay empty; at 30 it holds the warning and nothing else.
        EXPECT_EQ(debug.text(), level == 30 ? "Warning: Ignoring the computation of this edge\n" : "");
        EXPECT_EQ(obri_interrupted(), 0);
    }
    // Only the frame opened by the fixture's error_begin may remain: a frame left open on the
    // error path in either round would raise the count.
    EXPECT_EQ(error_nesting(), 1);
}

// An interrupt polled in the frame: no crossing for this pair, and still pending for the
// driver's next poll.
TEST_F(ViewPlaneCrossings, AnInterruptEndsOnlyThisTestAndStaysPending) {
    auto m1 = segment_piece(par_pos(0, 0), par_pos(4, 0));
    auto m2 = segment_piece(par_pos(1, -1), par_pos(1, 3));
    for (bool raised_as_error : {true, false}) {
        // Static because the checker is a lambda without captures, which can still use a static
        // local. The initialiser runs only once, so the value is assigned anew in each round.
        static bool as_error = false;
        as_error = raised_as_error;
        set_obri_interrupt_checker([](char const *) {
            if (as_error) {
                // In this round the pending flag expected below has to be set by the code that
                // catches the error; in the other the checker sets it before raising.
                sys_error(SIGINT_FAULT);  // raised without marking it pending
            } else {
                set_obri_interrupted(1);
                sys_error(0);
            }
        });
        parameter t1 = 0, t2 = 0;
        int const got = intersection_of_projected_medges(m1.get(), m2.get(), t1, t2);
        // Read before the clean-up clears it. The clearing matters for the next round as well,
        // which would otherwise find the flag already set.
        int const pending = obri_interrupted();
        set_obri_interrupt_checker(nullptr);
        set_obri_interrupted(0);
        EXPECT_EQ(got, 0) << raised_as_error;
        EXPECT_EQ(pending, 1) << raised_as_error;
    }
    parameter t1 = 0, t2 = 0;
    // The two segments do cross, at (1, 0), so the zeros above came from the interrupt and not
    // from the geometry.
    EXPECT_EQ(intersection_of_projected_medges(m1.get(), m2.get(), t1, t2), 1) << "without the interrupt";
}

}  // namespace
}  // namespace hidlines_test
