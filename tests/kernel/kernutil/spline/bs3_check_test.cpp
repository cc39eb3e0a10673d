// nurbkit's checks on a check_status_list: the list gets exactly nurbkit's codes, newest
// (highest) first, on top of what it held; an empty finding leaves the list as it was.

#include <gtest/gtest.h>

#include <vector>

#include "kernel/kerngeom/curve/check_status.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/spline/bs3_check.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_curve_check.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/support/modeller_fixture.h"

namespace {

using Bs3Check = ModellerTest;

std::vector<int> codes_of(check_status_list const *l) {
    std::vector<int> out;
    for (; l; l = l->next())
        out.push_back(l->status());
    return out;
}

// Two cubic pieces joined at 1 (a triple knot, distinct control points); turned a corner there
// when kink is set.
bs3_curve cubic(int kink) {
    position P[7] = {{0, 0, 0}, {1, 0.5, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 0.5, 0}, {6, 0, 0}};
    if (kink)
        P[4] = position(4, 2, 0);
    double k[11] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    return bs3_curve_from_ctrlpts(3, 0, 0, 0, 7, P, nullptr, 1e-9, 11, k, 1e-10);
}

// The codes nurbkit itself reports, highest first (the order a list built lowest first has).
std::vector<int> nurbkit_codes(bs3_curve c) {
    int codes[16];
    int n = bs3_curve_check_codes(c, codes, 16);
    std::vector<int> out(codes, codes + n);
    return std::vector<int>(out.rbegin(), out.rend());
}

TEST_F(Bs3Check, AddErrorPutsTheNewCodeFirstAndKeepsTheTail) {
    check_status_list *l = check_status_list::add_error(nullptr, check_irregular);
    l = l->add_error(check_self_intersects);
    l = check_status_list::add_error(l, check_untreatable_singularity);
    EXPECT_EQ(codes_of(l), (std::vector<int>{6, 1, 0}));
    EXPECT_TRUE(check_status_list_has(l, check_self_intersects));
    EXPECT_FALSE(check_status_list_has(l, check_not_g2));
    delete_check_status_list(l);
    delete_check_status_list(nullptr);
}

TEST_F(Bs3Check, CurveCheckAddsNurbkitsCodesOnTopOfTheList) {
    struct row {
        char const *name;
        bs3_curve c;
    } rows[] = {{"smooth", cubic(0)}, {"kinked", cubic(1)}, {"none", nullptr}};
    for (auto &r : rows) {
        // An intcurve to pass along; it takes over its own copy.
        intcurve ic(r.c ? bs3_curve_copy(r.c) : cubic(0), 0.0);
        std::vector<int> want = nurbkit_codes(r.c);
        check_status_list *fresh = bs3_curve_check(r.c, ic, nullptr);
        EXPECT_EQ(codes_of(fresh), want) << r.name;
        delete_check_status_list(fresh);
        check_status_list *held = check_status_list::add_error(nullptr, check_irregular);
        check_status_list *grown = bs3_curve_check(r.c, ic, held);
        want.push_back(0);
        EXPECT_EQ(codes_of(grown), want) << r.name;
        if (want.size() == 1) {
            EXPECT_EQ(grown, held) << r.name;
        }
        delete_check_status_list(grown);
        bs3_curve_delete(r.c);
    }
    // The cases do differ: nothing, a G1 break, no curve.
    bs3_curve k = cubic(1);
    EXPECT_EQ(nurbkit_codes(k), std::vector<int>{check_not_g1});
    bs3_curve_delete(k);
    EXPECT_EQ(nurbkit_codes(nullptr), std::vector<int>{check_no_bs3});
}

TEST_F(Bs3Check, SurfaceCheckAddsNurbkitsCodes) {
    // A bilinear patch is sound; no surface gives code 3.
    position P[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0.5}};
    bs3_surface s = bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-9, 4,
                                             std::vector<double>{0, 0, 1, 1}.data(), 4,
                                             std::vector<double>{0, 0, 1, 1}.data(), 1e-10);
    ASSERT_NE(s, nullptr);
    spline sp(bs3_surface_copy(s));
    check_status_list *held = check_status_list::add_error(nullptr, check_bad_degeneracy);
    check_status_list *l = bs3_surface_check(s, sp, held);
    EXPECT_EQ(l, held);
    EXPECT_EQ(codes_of(l), std::vector<int>{5});
    l = bs3_surface_check(nullptr, sp, l);
    EXPECT_EQ(codes_of(l), (std::vector<int>{3, 5}));
    delete_check_status_list(l);
    bs3_surface_delete(s);
}

}  // namespace
