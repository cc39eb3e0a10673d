/*
 * Runs trim_line_to_face and find_interior_point on small faces and checks their results and what
 * they leave allocated. The trimming tests pass a list of curves over the square and look at the
 * headers made, the curves handed back, and the state after an injected error. The interior point
 * tests compare the answer with a centre known beforehand, or with the middle of the surface's
 * range for a face without loops. TearDown requires the count of face records to be back at its
 * value from SetUp, so each test must delete the headers it is given.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "intersct/kerndata/makeint/face_surf_int.h"
#include "intersct/kerndata/makeint/trim_line.h"
#include "intersct/zk_husk/utils/delete_ff_header.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kerndata/makeint/polygon_face.h"
#include "tests/support/raising_poll.h"

namespace {

using namespace makeint_test;

class TrimLine : public CrossingsTest {
protected:
    polygon_face square;  // [0, 2]² in z = 0
    int ff_base = 0;

    void SetUp() override {
        CrossingsTest::SetUp();
        in_board([&] {
            square = make_polygon_face({position(0, 0, 0), position(2, 0, 0), position(2, 2, 0), position(0, 2, 0)});
        });
        ff_base = face_face_ints_in_use();
    }
    void TearDown() override {
        EXPECT_EQ(face_face_ints_in_use(), ff_base);
        in_board([&] { lose_polygon_face(square); });
        CrossingsTest::TearDown();
    }
};

TEST_F(TrimLine, WithoutASecondSurfaceOnlyTheFirstCurveIsTrimmed) {
    // The line y = 1 crosses the square as well, so a single header at the end proves that it was
    // left untrimmed and not merely missed the face.
    surf_surf_int *second = new surf_surf_int(new straight(position(0, 1, 0), x_axis), nullptr, nullptr, nullptr);
    surf_surf_int *first = new surf_surf_int(new straight(position(1, -5, 0), y_axis), second, nullptr, nullptr);
    plane const face_plane(position(0, 0, 0), z_axis);
    ff_header *headers = nullptr;
    surf_surf_int *rest = trim_line_to_face(square.face, NULL_REF, face_plane, first, headers);
    EXPECT_EQ(rest, second);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(first->next, nullptr) << "taken off the list";
    ASSERT_NE(headers, nullptr);
    EXPECT_EQ(headers->next, nullptr) << "one header";
    face_face_int const *f = headers->ff_list;
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->next, nullptr);
    EXPECT_EQ(f->next->next, nullptr);
    // The line x = 1 crosses the square from y = 0 to y = 2: parameters 5 and 7.
    EXPECT_NEAR(f->param, 5.0, 1e-9);
    EXPECT_NEAR(f->next->param, 7.0, 1e-9);
    EXPECT_EQ(f->after_cont, cont_in);
    EXPECT_EQ(f->next->before_cont, cont_in);
    // The trimmed curve has been taken off the list but still belongs to the caller, so both
    // curves are deleted separately here.
    zk_delete_ff_header(headers);
    delete first;
    delete second;
}

TEST_F(TrimLine, NoCurvesLeaveTheHeadersAlone) {
    // An address that is only compared, not a real header: with no curves the call must neither
    // follow the pointer nor replace it.
    ff_header *headers = reinterpret_cast<ff_header *>(&square);
    EXPECT_EQ(trim_line_to_face(square.face, NULL_REF, plane(position(0, 0, 0), z_axis), nullptr, headers), nullptr);
    EXPECT_EQ(headers, reinterpret_cast<ff_header *>(&square));
}

TEST_F(TrimLine, AnErrorWithASecondSurfaceLeavesNoHeaders) {
    surf_surf_int *curves = new surf_surf_int(new straight(position(1, -5, 0), y_axis), nullptr, nullptr, nullptr);
    // The curve x = 1 lies in both planes. Passing the second one selects the case in which the
    // curve list is not handed over, so the same list serves every round and is deleted once at
    // the end.
    plane const face_plane(position(0, 0, 0), z_axis), cut(position(1, 0, 0), x_axis);
    int raised = 0;
    // Each round lets the poll raise at a later point of the call, until the call runs to its end
    // and yields one header.
    for (int n = 1; n < 400; ++n) {
        ff_header *headers = nullptr;
        int error = 0;
        {
            // Lives only in this block, so the checks and the deletion below run without injected
            // errors.
            obri_test::poll_injection inject;
            obri_test::checks_left = n;
            error = raised_by([&] { trim_line_to_face(square.face, NULL_REF, face_plane, curves, headers, cut); });
        }
        if (error == 0) {
            ASSERT_NE(headers, nullptr);
            EXPECT_EQ(headers->next, nullptr);
            zk_delete_ff_header(headers);
            break;
        }
        ++raised;
        EXPECT_EQ(headers, nullptr) << n;
        EXPECT_EQ(face_face_ints_in_use(), ff_base) << n;
    }
    // At least one round must have raised, or the checks on the error path never ran.
    EXPECT_GT(raised, 0);
    delete curves;
}

TEST_F(TrimLine, TheInteriorPointOfASquareIsItsCentre) {
    position p;
    par_pos uv;
    EXPECT_EQ(find_interior_point(square.face, p, uv), 1);
    EXPECT_LT((p - position(1, 1, 0)).len(), resabs);
    plane const face_plane(position(0, 0, 0), z_axis);
    EXPECT_LT((face_plane.eval_position(uv) - p).len(), resabs) << "the parameters are the point's";
    EXPECT_EQ(find_interior_point(square.face, p), 1) << "without parameters";
    EXPECT_LT((p - position(1, 1, 0)).len(), resabs);
}

TEST_F(TrimLine, TheInteriorPointOfAReversedRectangleIsItsCentre) {
    // Seen from -z, the outside of a reversed face on the plane z = 0 with normal +z, the
    // corners run anticlockwise.
    polygon_face r;
    in_board([&] {
        r = make_polygon_face({position(0, 0, 0), position(0, 2, 0), position(4, 2, 0), position(4, 0, 0)});
        r.face->set_sense(1);
    });
    position p;
    par_pos uv;
    EXPECT_EQ(find_interior_point(r.face, p, uv), 1);
    EXPECT_LT((p - position(2, 1, 0)).len(), resabs);
    in_board([&] { lose_polygon_face(r); });
}

TEST_F(TrimLine, AFaceWithoutLoopsAnswersTheMiddleOfItsSurface) {
    FACE *ball = nullptr;
    in_board([&] { ball = new FACE(nullptr, nullptr, new SPHERE(position(1, 2, 3), 2.0), 0); });
    position p;
    // Starts away from any expected answer, so that a call which left the parameters unset would
    // be noticed.
    par_pos uv(7, 7);
    EXPECT_EQ(find_interior_point(ball, p, uv), 1);
    // Refers to the equation inside the face's geometry, so the face must not be lost until the
    // last check is done.
    surface const &s = ball->geometry()->equation();
    par_box const range = s.param_range();
    par_pos const mid(range.u_range().mid_pt(), range.v_range().mid_pt());
    EXPECT_DOUBLE_EQ(uv.u, mid.u);
    EXPECT_DOUBLE_EQ(uv.v, mid.v);
    EXPECT_NEAR((p - position(1, 2, 3)).len(), 2.0, 1e-12) << "on the sphere";
    EXPECT_LT((p - s.eval_position(mid)).len(), 1e-12);
    in_board([&] { ball->lose(); });
}

}  // namespace
