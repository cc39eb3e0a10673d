// The node predicates of the view space, each on a small model built with the constructors.

#include <math.h>

#include <string>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/hidlines/view_model_fixture.h"

namespace hidlines_test {
namespace {

using ViewPredicates = ViewModelTest;

// The mutual position works from a stored last value, so the previous call can decide this one. A
// clear turn takes the sign of the cross product: x × y gives +z and so 1, x × -y gives -1. When
// both pieces lie on one line, same way or opposite, the cross product vanishes and the sign of
// the stored value is returned.
TEST_F(ViewPredicates, TwoStraightsTurnByTheirCrossProductOrKeepThePreviousSign) {
    struct mutual_case {
        char const *name;
        position second_end;
        double previous;
        int expected;
    } const cases[] = {
        {"counter-clockwise", position(0, 1, 0), 0, 1},
        {"clockwise", position(0, -1, 0), 0, -1},
        {"clockwise, whatever came before", position(1, -1, 0), 0.7, -1},
        {"parallel after a positive call", position(2, 0, 0), 0.5, 1},
        {"parallel after a negative call", position(2, 0, 0), -0.5, -1},
        {"parallel after load", position(2, 0, 0), 0, 0},
        {"opposite after a negative call", position(-1, 0, 0), -0.5, -1},
    };
    for (mutual_case const &k : cases) {
        SCOPED_TRACE(k.name);
        ENODE *n = node(0, 0, 0);
        SEDGE *first = segment(n, node(1, 0, 0));
        ENODE *far = new ENODE(k.second_end, 0);
        SEDGE *second = segment(far, n);  // ends at the node: taken reversed
        // The stored value outlives a call, so it is seeded here for every case. Without this the
        // parallel cases would depend on whichever case ran before them.
        set_last_mutual_position(k.previous);
        EXPECT_EQ(mutual_position_of_projected_sedges(first, second, n), k.expected);
        // Parallel after load is the case where nothing may be invented: the stored value must
        // still be exactly 0, or the next parallel call would turn decided.
        if (k.previous == 0 && k.expected == 0) {
            EXPECT_EQ(get_last_mutual_position(), 0.0);
        }
        // This comparison cannot tell a negative stored value from zero, since both count as not
        // positive. That is why the zero case has its own check above.
        EXPECT_EQ(k.expected > 0, get_last_mutual_position() > 0);
    }
}

TEST_F(ViewPredicates, MutualPositionWritesItsPassesInDetail) {
    ENODE *n = node(0, 0, 0);
    SEDGE *first = segment(n, node(1, 0, 0));
    SEDGE *second = segment(n, node(0, 1, 0));
    captured_file debug;
    // The debug file is process-wide state. The old pointer is kept so that it can be put back
    // while the captured file still exists; otherwise later output would go to a file that is
    // gone.
    FILE *previous = get_debug_file_ptr();
    set_debug_file_ptr(debug.fp());
    phl_viewspac_module_header.level = 30;
    mutual_position_of_projected_sedges(first, second, n);
    // The second call runs with the capture still installed, so anything it wrote at level 0 would
    // land in the text and upset the check at the end.
    phl_viewspac_module_header.level = 0;
    mutual_position_of_projected_sedges(first, second, n);
    set_debug_file_ptr(previous);
    std::string const text = debug.text();
    EXPECT_NE(text.find("sedge1->hedge->number,  is: 0 \n"), std::string::npos) << text;
    // In pass 0 the tangents are x and y, whose cross product is (0, 0, 1). Along a line of sight
    // that runs in z this gives the dot of 1 expected next.
    EXPECT_NE(text.find("i is: 0   tang1 * tang2 is: 0.000000, 0.000000, 1.000000 \n\n"), std::string::npos) << text;
    EXPECT_NE(text.find("dot                     is: 1.000000\n"), std::string::npos) << text;
    // Once: the second call ran at level 0.
    std::string const ret = "return                  is: 1\n\n  %%%%%  \n\n";
    // find returns the first occurrence, so equality with the tail position proves two things at
    // once: the closing lines appear a single time, and nothing follows them.
    EXPECT_EQ(text.find(ret), text.size() - ret.size()) << text;
}

// The corner (0,0) of the unit square: K the co-sub-edge leaving it along x, P the one coming in
// along y.
TEST_F(ViewPredicates, TheAngleTestAtAConvexCorner) {
    // The interior of this corner is the quarter between +x and +y. With sense 1 the direction
    // (1,1) falls inside it, while (-1,-1) and (-1,1) fall outside. Sense -1 swaps which side
    // counts as interior, so the same (1,1) then gives 0.
    struct angle_case {
        char const *name;
        position far;  // the other end of the tested sub-edge
        int sface_sense;
        int expected;
    } const cases[] = {
        {"into the face", position(1, 1, 0), 1, 1},
        {"away from the face", position(-1, -1, 0), 1, 0},
        {"beside the face", position(-1, 1, 0), 1, 0},
        {"a sub-face that hides nothing", position(1, 1, 0), 0, 0},
        {"a sub-face turned away reads the corner as reflex", position(1, 1, 0), -1, 0},
    };
    for (angle_case const &k : cases) {
        SCOPED_TRACE(k.name);
        square_model m = square();
        // The sense is changed after the square is built, so geometry and loop order stay the same
        // and a different answer can come from the sense alone.
        m.sface->sense = k.sface_sense;
        SEDGE *s = segment(m.n[0], new ENODE(k.far, 0));
        // Passing a co-sub-edge picks the angle test at the node. The same function name given an
        // SLOOP runs the winding test instead, which the later tests use.
        EXPECT_EQ(sedge_projected_inside_the_face(s, m.n[0], m.loop[0]), k.expected);
        forget_model();
    }
}

// The angle test has a third answer, -1 for undecided, next to 0 and 1. A caller that treats the
// result as a plain truth value would take -1 for inside.
TEST_F(ViewPredicates, TheAngleTestIsUndecidedAsSoonAsAMutualPositionIs) {
    // A corner whose two pieces run on one line: the first mutual position has only the
    // previous value, 0.
    ENODE *a = node(-1, 0, 0), *n = node(0, 0, 0), *b = node(1, 0, 0), *c = node(0, 1, 0);
    // At n the incoming piece arrives along +x and the outgoing one leaves along +x, so their
    // cross product is zero. The other two pieces just close the loop through c.
    SEDGE *in = segment(a, n), *out = segment(n, b), *back = segment(b, c), *close = segment(c, a);
    std::vector<COSEDGE *> loop = ring({{in, 1}, {out, 1}, {back, 1}, {close, 1}});
    HFACE *f = plane_face(position(0, 0, 0), unit_vector(0, 0, 1));
    sface_of(f, loop[0], 1);
    SEDGE *s = segment(n, node(0, 1, 0));
    // The seed must be 0. Any other value would be taken over as the sign of the parallel pair,
    // and the corner would come out decided.
    set_last_mutual_position(0);
    EXPECT_EQ(sedge_projected_inside_the_face(s, n, loop[1]), -1);
    // A tested sub-edge along a loop piece, after a decided first position: the second is the
    // previous value, so the answer is decided.
    square_model m = square();
    SEDGE *along = segment(m.n[0], node(2, 0, 0));
    set_last_mutual_position(0);
    // The corner's own pieces, along x and y, leave a non-zero stored value, which the parallel
    // pair then takes over. The check accepts 0 as well as 1; it just rules out -1.
    EXPECT_NE(sedge_projected_inside_the_face(along, m.n[0], m.loop[0]), -1);
}

// The winding test samples points along the sub-edge at tenths of its length and averages their
// winding numbers around the projected loop. From (3, 0.5) to (-2, 0.5) a tenth is 0.5, so the
// fifth point is at x = 0.5, inside the square. Seen end-on, all points project to the centre
// (0.5, 0.5).
TEST_F(ViewPredicates, TheWindingTestCountsTheTestPointsInsideTheLoop) {
    struct winding_case {
        char const *name;
        position from, to;
        int expected;
    } const cases[] = {
        {"through the square", position(3, 0.5, 0), position(-2, 0.5, 0), 1},
        {"beside the square", position(3, 2.5, 0), position(-2, 2.5, 0), 0},
        {"seen end-on over the square", position(0.5, 0.5, 3), position(0.5, 0.5, 8), 1},
        {"along the loop: every test point dropped", position(0, 0, 0), position(1, 0, 0), 0},
    };
    for (winding_case const &k : cases) {
        SCOPED_TRACE(k.name);
        square_model m = square();
        ENODE *start = new ENODE(k.from, 0);
        SEDGE *s = segment(start, new ENODE(k.to, 0));
        EXPECT_EQ(sedge_projected_inside_the_face(s, start, m.sface->sloop), k.expected);
        // Walking from the other end must not change the answer: five tenths from x = -2 is again
        // x = 0.5.
        EXPECT_EQ(sedge_projected_inside_the_face(s, s->node_end, m.sface->sloop), k.expected);
        // A node that is neither end of the sub-edge gives no direction to walk in, and the answer
        // is 0 rather than an error, even for the sub-edge that runs through the square.
        EXPECT_EQ(sedge_projected_inside_the_face(s, m.n[2], m.sface->sloop), 0) << "not an end";
        forget_model();
    }
}

// Ten test points are taken, but the last two both sit at nine steps, so that position has double
// weight in the average. The printed sums are the way to see this, since the return value alone
// would not show it.
TEST_F(ViewPredicates, TheWindingTestCountsTheNinthPointTwice) {
    square_model m = square();
    // From x = 1.8 leftwards in steps of 0.1: only the points at nine steps (x = 0.9) are inside.
    ENODE *start = node(1.8, 0.5, 0);
    SEDGE *s = segment(start, node(0.8, 0.5, 0));
    captured_file debug;
    FILE *previous = get_debug_file_ptr();
    set_debug_file_ptr(debug.fp());
    phl_viewspac_module_header.level = 30;
    int const got = sedge_projected_inside_the_face(s, start, m.sface->sloop);
    phl_viewspac_module_header.level = 0;
    // The file pointer and level are put back before the ASSERT lines below, because a failing
    // ASSERT leaves the test at once and would skip any later restore.
    set_debug_file_ptr(previous);
    // An average of 0.2 in magnitude is already enough for the answer 1, so the limit for inside
    // lies below that.
    EXPECT_EQ(got, 1);
    std::string const text = debug.text();
    EXPECT_NE(text.find("sedge_projected_inside_the_face"), std::string::npos) << text;
    // The test points at 9 steps are the last two; the winding of each is 1 in magnitude.
    size_t const eighth = text.find("We get the 8-th winding number ");
    size_t const ninth = text.find("We get the 9-th winding number ");
    ASSERT_NE(eighth, std::string::npos) << text;
    ASSERT_NE(ninth, std::string::npos) << text;
    // 31 is the length of the searched phrase including its last blank, so the substring starts at
    // the number and runs to the end of the line. A changed wording of the message needs a changed
    // offset, here and for the ninth.
    std::string const w8 = text.substr(eighth + 31, text.find('\n', eighth) - eighth - 31);
    std::string const w9 = text.substr(ninth + 31, text.find('\n', ninth) - ninth - 31);
    EXPECT_EQ(w8, w9);
    // The magnitude is compared because the sign of a winding number depends on which way round
    // the loop is walked.
    EXPECT_NEAR(fabs(atof(w8.c_str())), 1.0, 1e-3);
    // Two of ten inside: 0.2 (counted once, 1/9 would be the average).
    size_t const average = text.find("Average winding number ");
    ASSERT_NE(average, std::string::npos) << text;
    // 23 is the length of "Average winding number " with its blank. The tolerance of 0.002 leaves
    // a wide gap to 1/9, about 0.111, so the two ways of counting cannot be confused.
    EXPECT_NEAR(fabs(atof(text.c_str() + average + 23)), 0.2, 0.002) << text;
    EXPECT_NE(text.find(" with 10 valid_sums\n", average), std::string::npos) << text;
}

// Level 20 writes a line with the position of the start node; the sums of the single test points
// appear at level 30, as the test above shows.
TEST_F(ViewPredicates, TheWindingTestWritesItsLineAtFlowLevel) {
    square_model m = square();
    ENODE *start = node(3, 0.5, 0);
    SEDGE *s = segment(start, node(-2, 0.5, 0));
    captured_file debug;
    FILE *previous = get_debug_file_ptr();
    set_debug_file_ptr(debug.fp());
    phl_viewspac_module_header.level = 20;
    sedge_projected_inside_the_face(s, start, m.sface->sloop);
    phl_viewspac_module_header.level = 0;
    set_debug_file_ptr(previous);
    std::string const text = debug.text();
    EXPECT_NE(text.find("3.000000, 0.500000, 0.000000"), std::string::npos) << text;
    EXPECT_EQ(text.find("We get the"), std::string::npos) << "the sums only in detail";
}

// Pieces that add no turning must be passed over without breaking the sum. An end-on piece
// projects to a single point, and a piece without geometry has no curve to follow.
TEST_F(ViewPredicates, TheWindingTestSkipsPiecesSeenEndOnOrWithoutGeometry) {
    // The square with a spike up at (1,0): (1,0,0)-(1,0,1)-(1,0,0), seen end-on from above,
    // and a piece without geometry.
    ENODE *n[4];
    double const xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        n[i] = node(xy[i][0], xy[i][1], 0);
    ENODE *top = node(1, 0, 1);
    ENODE *mid = node(1, 0.5, 0);
    // The bare piece and the segment after it both run from mid to n[2]. Skipping the bare one
    // therefore leaves the projected outline closed, and the expected answers are those of the
    // plain square.
    std::vector<COSEDGE *> loop = ring({{segment(n[0], n[1]), 1},
                                        {segment(n[1], top), 1},
                                        {segment(top, n[1]), 1},
                                        {segment(n[1], mid), 1},
                                        {bare(mid, n[2]), 1},
                                        {segment(mid, n[2]), 1},
                                        {segment(n[2], n[3]), 1},
                                        {segment(n[3], n[0]), 1}});
    HFACE *f = plane_face(position(0, 0, 0), unit_vector(0, 0, 1));
    // Made by hand so that the curveless piece stays in the ring.
    SLOOP *l = new SLOOP(loop[0]);
    // The relinking must follow the construction of the SLOOP. Both directions are set on both
    // sides of the bare piece, so that the ring can be walked either way.
    loop[3]->next_in_loop = loop[4];
    loop[4]->prev_in_loop = loop[3];
    loop[4]->next_in_loop = loop[5];
    loop[5]->prev_in_loop = loop[4];
    SFACE *sf = new SFACE(f, l);
    sf->sense = 1;
    ENODE *start = node(3, 0.5, 0);
    SEDGE *s = segment(start, node(-2, 0.5, 0));
    EXPECT_EQ(sedge_projected_inside_the_face(s, start, l), 1);
    ENODE *outside = node(3, 2.5, 0);
    // The line at y = 2.5 passes beside the square. It is the counter-check: a test that got stuck
    // on inside because of the spike would fail here.
    EXPECT_EQ(sedge_projected_inside_the_face(segment(outside, node(-2, 2.5, 0)), outside, l), 0);
}

// The sub-edge does cross this triangle: its fifth test point is (0.5, 0.2), and 0.5 + 0.2 is
// below 1. The 0 therefore comes from the curveless first piece, not from the position of the
// points.
TEST_F(ViewPredicates, TheWindingTestOfALoopWithoutGeometryAtItsFirstPieceIsOutside) {
    ENODE *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(0, 1, 0);
    std::vector<COSEDGE *> loop = ring({{bare(a, b), 1}, {segment(b, c), 1}, {segment(c, a), 1}});
    SLOOP *l = new SLOOP(loop[1]);
    // The loop is built from a piece with a curve and then pointed at the bare one, which makes
    // the curveless piece the place where the walk begins.
    l->cosedge = loop[0];
    ENODE *start = node(3, 0.2, 0);
    EXPECT_EQ(sedge_projected_inside_the_face(segment(start, node(-2, 0.2, 0)), start, l), 0);
}

TEST_F(ViewPredicates, UvInsideTheFace) {
    square_model m = square();
    HFACE *f = m.face;
    par_pos corner[4];
    for (int i = 0; i < 4; ++i)
        corner[i] = f->param(m.n[i]->position, NULL_REF);
    // Opposite corners span the box. It is set by hand because the box is asked before the loops,
    // and a point outside it is rejected straight away.
    m.sface->uv_box = par_box(corner[0], corner[2]);
    LOOP_OF_MEDGES *loops = create_medges_of_sface(m.sface);
    par_pos const centre = f->param(position(0.5, 0.5, 0), NULL_REF);
    par_pos const near_edge = f->param(position(0.9, 0.5, 0), NULL_REF);
    EXPECT_EQ(uv_inside_the_face(m.sface, loops, centre), 1);
    EXPECT_EQ(uv_inside_the_face(m.sface, loops, near_edge), 1);
    // The corners lie within the box, so these zeros come from the loops: a point on the boundary
    // does not count as inside.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(uv_inside_the_face(m.sface, loops, corner[i]), 0) << "corner " << i;
    EXPECT_EQ(uv_inside_the_face(m.sface, loops, f->param(position(1.5, 0.5, 0), NULL_REF)), 0);
    // Inside the loops but outside the box: the loops are not asked.
    m.sface->uv_box = par_box(corner[0], f->param(position(0.4, 0.4, 0), NULL_REF));
    // The same centre gave 1 with the larger box, and the loops are unchanged, so the box alone
    // turns the answer to 0.
    EXPECT_EQ(uv_inside_the_face(m.sface, loops, centre), 0);
    delete_medges_of_sface(loops);
}

// The box test takes uv by reference and may move v by one period to bring it into the box. The
// shifted v stays with the caller even if u then fails: (3, 1 + period) comes back as (3, 1) with
// the answer 0. If no shift brings v into 0.5 to 1.5, as for v = 3, it is left as it was.
TEST_F(ViewPredicates, UvInsideTheBoxShiftsByOnePeriod) {
    HFACE *f = new HFACE(nullptr);
    // With sine 0 and cosine 1 the cone is a cylinder of radius 1, closed around its axis and so
    // periodic in v, which the shifting needs.
    f->surface = new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0);
    ASSERT_TRUE(f->surface->periodic_v());
    double const period = f->surface->param_period_v();
    SFACE *sf = new SFACE(f, nullptr);
    sf->uv_box = par_box(par_pos(0, 0.5), par_pos(2, 1.5));
    struct box_case {
        par_pos uv;
        int inside;
        par_pos after;
    } const cases[] = {
        {par_pos(1, 1), 1, par_pos(1, 1)},
        {par_pos(1, 1 + period), 1, par_pos(1, 1)},
        {par_pos(1, 1 - period), 1, par_pos(1, 1)},
        {par_pos(1, 3), 0, par_pos(1, 3)},
        {par_pos(3, 1 + period), 0, par_pos(3, 1)},
    };
    for (box_case const &k : cases) {
        par_pos uv = k.uv;
        EXPECT_EQ(uv_inside_the_box(sf, uv), k.inside) << k.uv.u << ", " << k.uv.v;
        EXPECT_EQ(uv.u, k.after.u);
        EXPECT_NEAR(uv.v, k.after.v, 1e-12);
    }
    // Outside after the shift: 0 without loops to look at.
    EXPECT_EQ(uv_inside_the_face(sf, nullptr, par_pos(3, 1 + period)), 0);
}

// The result tells where the point lies against the sub-edge along the line of sight: 1 in front,
// -1 behind, 0 for no crossing. t is the curve parameter of the crossing, a length here and not a
// fraction: x = 1.5 on the piece of length 2 gives 1.5. Both ends are widened by resabs, and a t
// in that margin is returned unclamped. An end-on piece reports its start, t = 0.
TEST_F(ViewPredicates, TheLineOfSightThroughAStraight) {
    struct straight_case {
        char const *name;
        position a, b, p;
        int expected;
        double t;
    } const cases[] = {
        {"seen end-on, from in front", position(0, 0, 0), position(0, 0, 1), position(0, 0, 5), 1, 0},
        {"seen end-on, from behind", position(0, 0, 0), position(0, 0, 1), position(0, 0, -3), -1, 0},
        {"across, in front", position(0, 0, 0), position(2, 0, 0), position(0.5, 0, 1), 1, 0.5},
        {"across, behind", position(0, 0, 0), position(2, 0, 0), position(1.5, 0, -1), -1, 1.5},
        {"within resabs before the start", position(0, 0, 0), position(2, 0, 0), position(-resabs, 0, 1), 1,
         -resabs},
        {"within resabs after the end", position(0, 0, 0), position(2, 0, 0), position(2 + resabs, 0, 1), 1,
         2 + resabs},
        {"beyond the end", position(0, 0, 0), position(2, 0, 0), position(2 + 3 * resabs, 0, 1), 0, 0},
    };
    for (straight_case const &k : cases) {
        SCOPED_TRACE(k.name);
        SEDGE *s = segment(new ENODE(k.a, 0), new ENODE(k.b, 0));
        // -99 lies outside every parameter range used here, so finding it afterwards shows that a
        // miss leaves t untouched.
        double t = -99;
        EXPECT_EQ(intersection_view_sedge(k.p, s, t), k.expected);
        if (k.expected != 0) {
            EXPECT_NEAR(t, k.t, 1e-15);
        } else {
            EXPECT_EQ(t, -99);
        }
    }
}

// The line x = 0.5 meets the circle where cos t = 0.5, at t = -pi/3 with z = 0.866 and at t = pi/3
// with z = -0.866. The eye is on the +z side, so -pi/3 is the nearer one and is preferred if the
// sub-edge covers it. With the range 0 to pi just pi/3 is left. A point at z = 0 is behind the
// nearer crossing, hence -1.
TEST_F(ViewPredicates, TheLineOfSightThroughAnEllipse) {
    // The unit circle in the plane y = 0; its points are cos t (1,0,0) - sin t (0,0,1).
    ellipse const circle(position(0, 0, 0), unit_vector(0, 1, 0), vector(1, 0, 0), 1.0);
    struct ellipse_case {
        char const *name;
        double u0, u1;
        position p;
        int expected;
        double t;
    } const cases[] = {
        {"in front, the nearer crossing", -test_pi, test_pi, position(0.5, 0, 3), 1, -test_pi / 3},
        {"in front, the nearer crossing off the sub-edge", 0, test_pi, position(0.5, 0, 3), 1, test_pi / 3},
        {"behind", -test_pi, test_pi, position(0.5, 0, -3), -1, -test_pi / 3},
        {"between the crossings", -test_pi, test_pi, position(0.5, 0, 0), -1, -test_pi / 3},
        {"missing the circle", -test_pi, test_pi, position(1.5, 0, 3), 0, 0},
        {"out of the circle's plane", -test_pi, test_pi, position(0.5, 0.1, 3), 0, 0},
    };
    for (ellipse_case const &k : cases) {
        SCOPED_TRACE(k.name);
        SEDGE *s = sedge_on(circle, node(-1, 0, 0), node(-1, 0, 0), k.u0, k.u1);
        double t = -99;
        EXPECT_EQ(intersection_view_sedge(k.p, s, t), k.expected);
        if (k.expected != 0) {
            EXPECT_NEAR(t, k.t, 1e-9);
        }
    }
    // Not in the plane of sight.
    look_from(position(0, 10, 0));
    SEDGE *s = sedge_on(circle, node(-1, 0, 0), node(-1, 0, 0), -test_pi, test_pi);
    double t = -99;
    EXPECT_EQ(intersection_view_sedge(position(0.5, 3, 0), s, t), 0);
}

// The point does lie over the curve: at parameter 0.5 the weights 1/8, 3/8, 3/8, 1/8 give (1.5, 0,
// 0), right below (1.5, 0, 3). The 0 therefore means that this kind of curve is not intersected,
// and callers cannot read it as a proof of no crossing.
TEST_F(ViewPredicates, TheLineOfSightThroughOtherCurvesFindsNothing) {
    position const pts[4] = {position(0, 0, 0), position(1, 1, 0), position(2, -1, 0), position(3, 0, 0)};
    double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    intcurve const cubic(bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, resabs, 8, knots, resnor), 0.0);
    SEDGE *s = sedge_on(cubic, node(0, 0, 0), node(3, 0, 0), 0, 1);
    double t = -99;
    EXPECT_EQ(intersection_view_sedge(position(1.5, 0, 3), s, t), 0);
    EXPECT_EQ(t, -99);
}

// The unit cube seen from (1, 2, 3) far away: faces on the planes z = 1 (top, towards the eye)
// and x = 0 (away from it).
TEST_F(ViewPredicates, AnEdgeLeavingACubeVertexBehindOrInFrontOfAFace) {
    look_from(position(10, 20, 30));
    struct behind_case {
        char const *name;
        position face_root;
        unit_vector normal;
        position vertex, far;
        int on_face;
        int expected;
    } const cases[] = {
        {"down a vertical edge from the top face", position(0, 0, 1), unit_vector(0, 0, 1), position(0, 0, 1),
         position(0, 0, 0), 0, 1},
        {"down across, below the top face", position(0, 0, 1), unit_vector(0, 0, 1), position(0, 0, 1),
         position(1, 1, 0), 0, 1},
        {"up towards the eye", position(0, 0, 1), unit_vector(0, 0, 1), position(0, 0, 1),
         position(1, 2, 4), 0, 0},
        {"along the top face, an edge of it", position(0, 0, 1), unit_vector(0, 0, 1), position(0, 0, 1),
         position(1, 0, 1), 1, 0},
        {"the top edge in front of the back face x = 0", position(0, 0, 0), unit_vector(-1, 0, 0),
         position(0, 0, 1), position(1, 0, 1), 0, 0},
        {"behind the back face x = 0", position(0, 0, 0), unit_vector(-1, 0, 0), position(0, 0, 1),
         position(-1, 0, 1), 0, 1},
    };
    for (behind_case const &k : cases) {
        SCOPED_TRACE(k.name);
        HFACE *f = plane_face(k.face_root, k.normal);
        ENODE *n = new ENODE(k.vertex, 0);
        SEDGE *s = segment(n, new ENODE(k.far, 0));
        // Here the sub-edge itself becomes a piece of the face's loop. An edge that bounds the
        // face lies in its plane and must not count as hidden by it.
        if (k.on_face) {
            std::vector<COSEDGE *> loop = ring({{s, 1}});
            sface_of(f, loop[0], 1);
        }
        EXPECT_EQ(sedge_behind_the_loop(f, s, n), k.expected);
        // The same leaving the other way round: from its end node.
        SEDGE *back = segment(new ENODE(k.far, 0), n);
        // The reversed sub-edge is a new object that was never put into the loop, so the on-face
        // case has no counterpart to compare with.
        if (!k.on_face) {
            EXPECT_EQ(sedge_behind_the_loop(f, back, n), k.expected);
        }
        forget_model();
    }
}

TEST_F(ViewPredicates, AtASilhouetteWithoutUsableDirectionsTheEdgeIsNotBehind) {
    // Both along the line of sight: no cross product in any pass.
    ENODE *n = node(0, 0, 0);
    SEDGE *s = segment(n, node(0, 0, 1));
    SEDGE *l = segment(n, node(0, 0, -1));
    EXPECT_EQ(sedge_behind_the_loop_at_silhouette(s, n, l), 0);
    // Decided in the first pass: the sign of (d2 × d1) · (d2 × e).
    SEDGE *across = segment(n, node(1, 0, 0));
    SEDGE *sil = segment(n, node(0, 1, 0));
    // d2 × d1 = y × x = -z, d2 × e = y × z = x: cosine 0, undecided; tilt the edge towards the eye.
    SEDGE *tilted = segment(n, node(1, 0, 1));
    int const got = sedge_behind_the_loop_at_silhouette(tilted, n, sil);
    // Here * is the cross product and % the dot product. a is (1, 0, -1) and b is (1, 0, 0), so
    // the cosine is 1/sqrt(2), about 0.71. That is above -0.01, and the expected answer is 0.
    vector const a = vector(0, 1, 0) * vector(1, 0, 1);
    vector const b = vector(0, 1, 0) * vector(0, 0, 1);
    EXPECT_EQ(got, (a % b) / (a.len() * b.len()) < -0.01 ? 1 : 0);
    EXPECT_EQ(sedge_behind_the_loop_at_silhouette(across, n, sil), 0);
}

TEST_F(ViewPredicates, TheSenseOfAnAngleInTheFacesParameters) {
    square_model m = square();
    // At (0,0): the piece along x, then the one along y, turn the face's way.
    par_pos const du = m.face->param(position(1, 0, 0), NULL_REF);
    par_pos const dv = m.face->param(position(0, 1, 0), NULL_REF);
    par_pos const o = m.face->param(position(0, 0, 0), NULL_REF);
    // The expected sign is worked out from the face's own parameters, because u and v need not run
    // along x and y. This is the 2D cross product of the two directions leaving the corner.
    double const turn = (du.u - o.u) * (dv.v - o.v) - (du.v - o.v) * (dv.u - o.u);
    int const expected = turn > 0 ? 1 : -1;
    EXPECT_EQ(sense_of_angle(m.face, m.n[0], m.e[0], m.e[3]), expected);
    // Exchanging the two pieces reverses the turn, so the order of the arguments matters to
    // callers.
    EXPECT_EQ(sense_of_angle(m.face, m.n[0], m.e[3], m.e[0]), -expected);
    SEDGE *along = segment(m.n[0], node(2, 0, 0));
    EXPECT_EQ(sense_of_angle(m.face, m.n[0], m.e[0], along), 0);
}

}  // namespace
}  // namespace hidlines_test

namespace hidlines_test {
namespace {

// Components are compared, not angles, so the length is checked too and a zero vector can be
// expected like any other.
void expect_direction(vector const &a, vector const &b, char const *what) {
    EXPECT_NEAR(a.x(), b.x(), 1e-12) << what;
    EXPECT_NEAR(a.y(), b.y(), 1e-12) << what;
    EXPECT_NEAR(a.z(), b.z(), 1e-12) << what;
}

// The inward direction is the face normal crossed with the piece's direction in the loop: z × x =
// y for the bottom piece, z × -x = -y for the top one. At the corner y and x are averaged and
// brought to length 1, which gives (h, h, 0).
TEST_F(ViewPredicates, IntoTheFaceFromItsBoundary) {
    square_model m = square();
    double const h = 1 / sqrt(2.0);
    // At the corner (0,0) the mean of both pieces' inward directions; without the node, the
    // piece's own.
    expect_direction(direction_inside_the_face(nullptr, m.loop[0], position(0, 0, 0), m.n[0]), vector(h, h, 0),
                     "at the corner");
    expect_direction(direction_inside_the_face(m.face, m.loop[0], position(0.5, 0, 0), nullptr), vector(0, 1, 0),
                     "along the piece");
    expect_direction(direction_inside_the_face(m.face, m.loop[2], position(0.5, 1, 0), nullptr), vector(0, -1, 0),
                     "the opposite piece");
    // The side is the sign of d against the inward direction of the bottom piece, +y. There is a
    // dead band around zero: the slope of 0.0005 still counts as along the boundary.
    struct side_case {
        char const *name;
        unit_vector d;
        int expected;
    } const cases[] = {
        {"into the face", unit_vector(0.3, 1, 0), 1},
        {"out of it", unit_vector(0, -1, 0.2), -1},
        {"along its boundary", unit_vector(1, 0.0005, 0), 0},
        {"along its normal", unit_vector(0, 0, 1), 0},
    };
    for (side_case const &k : cases)
        EXPECT_EQ(front_or_back_side_of_face(m.e[0], nullptr, k.d), k.expected) << k.name;
    // A piece without geometry hands on to the next piece that has one, on the node's side.
    ENODE *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(1, 1, 0);
    std::vector<COSEDGE *> loop = ring({{bare(a, b), 1}, {segment(b, c), 1}, {segment(c, a), 1}});
    HFACE *f = plane_face(position(0, 0, 0), unit_vector(0, 0, 1));
    // b is the end of the bare piece, so the search goes forward to b-c. That piece runs along +y,
    // and z × y = -x points into the triangle.
    expect_direction(direction_inside_the_face(f, loop[0], position(1, 0.5, 0), b), vector(-1, 0, 0),
                     "handed on forwards");
    // Without a node there is no side to search on, and the result is the zero vector. A caller
    // must expect it before normalising or comparing directions.
    expect_direction(direction_inside_the_face(f, loop[0], position(1, 0.5, 0), nullptr), vector(0, 0, 0),
                     "no node to go by");
    // The same lack of a direction shows up here as 0, which a caller cannot tell from a direction
    // that runs along the boundary.
    EXPECT_EQ(front_or_back_side_of_face(loop[0]->sedge, nullptr, unit_vector(0, 1, 0)), 0);
}

}  // namespace
}  // namespace hidlines_test
