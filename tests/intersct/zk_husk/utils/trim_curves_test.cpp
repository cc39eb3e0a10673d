/*
 * Trims lists of intersection curves to a face with zk_trim_curves_to_face and checks the headers
 * and crossing records it hands back. The tests rely on one header per curve, in the order of the
 * list, with crossings in order along the curve. Curves and headers have separate lives: trimming
 * leaves the curve list with the caller, who deletes it and the headers by separate calls. The
 * fixture counts the face_face_int records in use around each test, and one test raises errors
 * part way to show that nothing is lost.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/zk_husk/utils/delete_ff_header.h"
#include "intersct/zk_husk/utils/param_line.h"
#include "intersct/zk_husk/utils/trim_curves.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/zk_husk/curve_faces.h"
#include "tests/support/boards.h"
#include "tests/support/raising_poll.h"
#include "tests/support/round_bodies.h"

namespace {

using obri_test::trial;

// A leak check around each test: every face_face_int made in the body must be gone by TearDown, so
// a test has to delete the headers it receives.
class TrimCurves : public CrossingsTest {
protected:
    int ff_base = 0;
    void SetUp() override {
        CrossingsTest::SetUp();
        // Taken after the base SetUp, so that records the base fixture may hold are part of the
        // baseline and not counted as leaks.
        ff_base = face_face_ints_in_use();
    }
    void TearDown() override {
        // Compared before the base TearDown, while the base fixture is in the same state as when
        // the baseline was taken.
        EXPECT_EQ(face_face_ints_in_use(), ff_base);
        CrossingsTest::TearDown();
    }
};

// A line along x (along y when vertical) at the given offset, starting far outside the square.
surf_surf_int *line(double offset, bool vertical, surf_surf_int *next = nullptr) {
    // The direction is a unit vector, so the parameter is the distance from the root. The square
    // spans 0 to 2 and is therefore entered at 5 and left at 7; the hole, from 0.5 to 1.5, gives
    // 5.5 and 6.5.
    position const root = vertical ? position(offset, -5, 0) : position(-5, offset, 0);
    return new surf_surf_int(new straight(root, vertical ? y_axis : x_axis), next, nullptr, nullptr);
}

// The values are copied out of the face_face_int, so they can still be compared after the headers
// are deleted.
struct crossing {
    double param;
    int before, after;
};

std::vector<std::vector<crossing>> crossings_of(ff_header const *h) {
    std::vector<std::vector<crossing>> out;
    for (; h; h = h->next) {
        // The entry is added before the crossings are read, so a curve that misses the face still
        // shows up, as an empty list.
        out.emplace_back();
        for (face_face_int const *f = h->ff_list; f; f = f->next)
            out.back().push_back({f->param, f->before_cont, f->after_cont});
    }
    return out;
}

TEST_F(TrimCurves, CurvesOfAListAgainstAHoledSquare) {
    plane const face_plane(position(0, 0, 0), z_axis);
    struct Case {
        char const *what;
        std::vector<std::pair<double, bool>> lines;  // offset, vertical
        // Per curve, the expected crossing parameters (the line starts 5 before the square).
        std::vector<std::vector<double>> params;
    } const cases[] = {
        {"two lines across", {{0.25, false}, {0.25, true}}, {{5.0, 7.0}, {5.0, 7.0}}},
        {"through the hole", {{1.0, false}}, {{5.0, 5.5, 6.5, 7.0}}},
        {"missing the face", {{5.0, false}}, {{}}},
        {"one across, one missing, one through", {{0.25, true}, {3.0, true}, {1.0, true}},
         {{5.0, 7.0}, {}, {5.0, 5.5, 6.5, 7.0}}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        trial([&] {
            FACE *face = curve_faces::holed_square();
            surf_surf_int *curves = nullptr;
            // line() puts the new record in front of the list it is given, so building from the
            // last entry leaves the list in the order of c.lines.
            for (size_t i = c.lines.size(); i-- > 0;)
                curves = line(c.lines[i].first, c.lines[i].second, curves);
            std::vector<surf_surf_int *> before;
            for (surf_surf_int *r = curves; r; r = r->next)
                before.push_back(r);
            surf_surf_int *const head = curves;
            // A non-null start value shows that the call sets headers itself and does not append
            // to what was there. The pointer is a mere marker and must not be followed.
            ff_header *headers = reinterpret_cast<ff_header *>(face);
            zk_trim_curves_to_face(face, NULL_REF, face_plane, NULL_REF, curves, headers);
            // The list comes back as it went.
            EXPECT_EQ(curves, head);
            std::vector<surf_surf_int *> after;
            for (surf_surf_int *r = curves; r; r = r->next)
                after.push_back(r);
            EXPECT_EQ(after, before);
            auto const got = crossings_of(headers);
            // Stops here on a mismatch, since the loop below indexes c.params by the headers
            // found.
            ASSERT_EQ(got.size(), c.params.size()) << "one header per curve";
            for (size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(got[i].size(), c.params[i].size()) << "curve " << i;
                for (size_t k = 0; k < got[i].size(); ++k) {
                    EXPECT_NEAR(got[i][k].param, c.params[i][k], 1e-6) << i << " " << k;
                    // Inside after the first and the third crossing, outside after the others.
                    EXPECT_EQ(got[i][k].after, k % 2 == 0 ? cont_in : cont_out) << i << " " << k;
                }
            }
            zk_delete_ff_header(headers);
            zk_delete_ss_list(curves);
        });
    }
}

TEST_F(TrimCurves, ASecondSurfaceTrimsAllCurvesInOneGo) {
    // The lines y = 0.25 and y = 1.75 both lie on the cylinder of radius 0.75 about the line
    // y = 1, z = 0, which misses the hole. Each runs along the plane's normal crossed with the
    // cylinder's, as an intersection of the two would: +x at y = 0.25, -x at y = 1.75.
    plane const face_plane(position(0, 0, 0), z_axis);
    cone const holder(position(0, 1, 0), x_axis, vector(0, 0.75, 0), 1.0, 0.0, 1.0);
    trial([&] {
        FACE *face = curve_faces::holed_square();
        std::vector<std::vector<crossing>> by_curve[2];
        // Way 0 trims without a second surface and serves as the reference; way 1 passes the
        // cylinder. The curves are built afresh for each pass.
        for (int way = 0; way < 2; ++way) {
            // This line starts at x = 7 and runs backwards, so it meets x = 2 at parameter 5 and x
            // = 0 at parameter 7, the same values as the forward line at y = 0.25.
            surf_surf_int *curves = line(0.25, false, new surf_surf_int(new straight(position(7, 1.75, 0), -x_axis),
                                                                        nullptr, nullptr, nullptr));
            ff_header *headers = nullptr;
            zk_trim_curves_to_face(face, NULL_REF, face_plane, way ? static_cast<surface const &>(holder) : NULL_REF,
                                   curves, headers);
            by_curve[way] = crossings_of(headers);
            zk_delete_ff_header(headers);
            zk_delete_ss_list(curves);
        }
        ASSERT_EQ(by_curve[0].size(), 2u);
        ASSERT_EQ(by_curve[1].size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            ASSERT_EQ(by_curve[0][i].size(), 2u) << i;
            ASSERT_EQ(by_curve[1][i].size(), 2u) << i;
            for (size_t k = 0; k < 2; ++k) {
                // Naming the second surface must not change the answer: parameters agree closely,
                // and the containments on both sides of each crossing agree exactly.
                EXPECT_NEAR(by_curve[1][i][k].param, by_curve[0][i][k].param, 1e-9);
                EXPECT_EQ(by_curve[1][i][k].before, by_curve[0][i][k].before);
                EXPECT_EQ(by_curve[1][i][k].after, by_curve[0][i][k].after);
            }
        }
    });
}

// The seam of a cylinder's side, as the face splitting takes it: the u line at the start of the
// v range within the face's box, trimmed with the auxiliary surface it came with (none).
TEST_F(TrimCurves, TheSeamOfACylinderRunsFromCapToCap) {
    trial([&] {
        obri_test::round_body const cyl = obri_test::make_cylinder_body(1.0, 2.0);
        FACE *face = cyl.side;
        surface const &sf = face->geometry()->equation();
        box const region = get_face_box(face);
        surf_surf_int *seam = nullptr;
        surface *aux = nullptr;
        zk_surface_u_param_line(sf, sf.param_range_v(region).start_pt(), region, seam, aux);
        ASSERT_NE(seam, nullptr);
        // With no auxiliary surface there is nothing to pass as the second surface, which is why
        // the trimming call below can take NULL_REF.
        ASSERT_EQ(aux, nullptr);
        ff_header *headers = nullptr;
        zk_trim_curves_to_face(face, NULL_REF, sf, NULL_REF, seam, headers);
        ASSERT_NE(headers, nullptr);
        EXPECT_EQ(headers->next, nullptr);
        face_face_int const *f = headers->ff_list;
        ASSERT_NE(f, nullptr);
        // Exactly two crossings are expected. Each link is asserted before it is followed, so a
        // short list fails here instead of crashing.
        ASSERT_NE(f->next, nullptr);
        EXPECT_EQ(f->next->next, nullptr);
        // On the generator through (-1, 0), at the bottom and the top circle, inside between.
        EXPECT_LT((f->int_point - position(-1, 0, 0)).len(), 1e-6);
        // The cylinder has height 2 with its bottom at z = 0, so the second crossing lies at z =
        // 2.
        EXPECT_LT((f->next->int_point - position(-1, 0, 2)).len(), 1e-6);
        EXPECT_EQ(f->after_cont, cont_in);
        EXPECT_EQ(f->next->before_cont, cont_in);
        zk_delete_ff_header(headers);
        zk_delete_ss_list(seam);
    });
}

TEST_F(TrimCurves, AnErrorOnTheWayLeavesTheListWholeAndNoHeaders) {
    plane const face_plane(position(0, 0, 0), z_axis);
    trial([&] {
        FACE *face = curve_faces::holed_square();
        // The same three curves serve every pass of the sweep, so damage done by one failed pass
        // would carry over to the next.
        surf_surf_int *curves = line(0.25, false, line(1.0, true, line(1.0, false)));
        std::vector<surf_surf_int *> before;
        for (surf_surf_int *r = curves; r; r = r->next)
            before.push_back(r);
        int raised = 0;
        bool done = false;
        // Each pass lets the trimming get one poll further before the error is raised, until a
        // pass ends without one. The bound stops the sweep if that never happens.
        for (int n = 1; n < 2000; ++n) {
            ff_header *headers = nullptr;
            int error = 0;
            {
                // The inner block limits the life of the injection to the trimming call, ahead of
                // the checks that follow.
                obri_test::poll_injection inject;
                obri_test::checks_left = n;
                error = raised_by([&] { zk_trim_curves_to_face(face, NULL_REF, face_plane, NULL_REF, curves, headers); });
            }
            std::vector<surf_surf_int *> after;
            for (surf_surf_int *r = curves; r; r = r->next)
                after.push_back(r);
            // Holds after failed passes and after the whole one: same records, same order, none
            // dropped or unlinked.
            EXPECT_EQ(after, before) << n;
            if (error == 0) {
                done = true;
                EXPECT_EQ(crossings_of(headers).size(), 3u);
                zk_delete_ff_header(headers);
                break;
            }
            ++raised;
            // After an error the caller gets no headers to delete, so the records made up to that
            // point must already have been released; the count on the next line shows it.
            EXPECT_EQ(headers, nullptr) << n;
            EXPECT_EQ(face_face_ints_in_use(), ff_base) << n;
        }
        EXPECT_TRUE(done) << "the sweep reached a whole run";
        // Without at least one raised error the loop would have tested only the ordinary run.
        EXPECT_GT(raised, 0);
        zk_delete_ss_list(curves);
    });
}

TEST_F(TrimCurves, NoCurvesGiveNoHeaders) {
    trial([&] {
        FACE *face = curve_faces::holed_square();
        surf_surf_int *curves = nullptr;
        // Starts non-null, so the null expected below has to be written by the call even when
        // there is no curve to work on.
        ff_header *headers = reinterpret_cast<ff_header *>(face);
        zk_trim_curves_to_face(face, NULL_REF, plane(position(0, 0, 0), z_axis), NULL_REF, curves, headers);
        EXPECT_EQ(headers, nullptr);
    });
}

TEST_F(TrimCurves, DeletingAListFreesItsCurvesAndTerms) {
    // Shared terms, parameter curves and a record without a curve: the sanitizer build finds
    // anything left.
    surf_surf_term *shared = new surf_surf_term(position(1, 0, 0));
    // The test holds its own use of the term while the records are built and gives it up
    // afterwards. The count of 2 checked below is then one use for a, as its last term, and one
    // for b, as its first.
    shared->add();
    surf_surf_int *a = new surf_surf_int(new straight(position(0, 0, 0), x_axis), nullptr, nullptr, shared);
    surf_surf_int *b = new surf_surf_int(new straight(position(1, 0, 0), y_axis), nullptr, shared,
                                         new surf_surf_term(position(1, 1, 0)));
    shared->remove();
    // Built from a position, this record has no curve, so the deletion must cope with a null one.
    surf_surf_int *point = new surf_surf_int(position(3, 3, 3), nullptr);
    a->next = b;
    b->next = point;
    EXPECT_EQ(shared->use_count, 2);
    zk_delete_ss_list(a);
    // An empty list must be accepted and do nothing.
    zk_delete_ss_list(nullptr);
}

}  // namespace
