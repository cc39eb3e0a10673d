/*
 * Makes coordinate systems from three points, checks their mapping in both directions and the
 * refusal of points that span no plane, and follows the active system through a callback. The
 * callback has no argument for a context, so it writes through the file-wide pointer seen, which
 * must be set before registering and stay valid until the callback list is emptied. Each test
 * deletes the systems it made.
 */
#include "kernel/kernapi/api/api_wcs.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/geomhusk/wcs.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kernapi/api/core_api_support.h"

namespace {

using namespace core_api_test;

class CoreApiWcs : public ModellerTest {};

TEST_F(CoreApiWcs, ASystemFromThreePointsMapsItsAxes) {
    WCS *wcs = nullptr;
    // x along +y from (1, 2, 3); the y point off to -x: the y axis is -x and z stays +z.
    ASSERT_TRUE(api_wcs_create(position(1, 2, 3), position(1, 7, 3), position(-4, 9, 3), wcs).ok());
    ASSERT_NE(wcs, nullptr);
    // The last row combines all axes: (1, 2, 3) + 2 * (0, 1, 0) + 3 * (-1, 0, 0) + 4 * (0, 0, 1) =
    // (-2, 4, 7).
    struct row {
        position local, model;
    } const rows[] = {
        {{0, 0, 0}, {1, 2, 3}}, {{1, 0, 0}, {1, 3, 3}}, {{0, 1, 0}, {0, 2, 3}}, {{0, 0, 1}, {1, 2, 4}},
        {{2, 3, 4}, {-2, 4, 7}},
    };
    for (row const &r : rows) {
        expect_near(r.local * wcs->to_model(), r.model, 1e-12);
        expect_near(r.model * wcs->to_wcs(), r.local, 1e-12);
    }
    expect_near(wcs->origin(), position(1, 2, 3), 1e-12);
    ASSERT_TRUE(api_del_entity(wcs).ok());
}

TEST_F(CoreApiWcs, CollinearPointsMakeNoSystem) {
    int const collinear = obri_test::error_number("kernel/geomhusk", "COLLINEAR_POINTS");
    ASSERT_NE(collinear, 0);
    struct row {
        position o, x, y;
    } const rows[] = {
        {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}},  // on one line
        {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}},  // x point on the origin
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}},  // y point on the origin
    };
    for (row const &r : rows) {
        WCS *wcs = reinterpret_cast<WCS *>(this);  // a pointer that the failure must clear
        EXPECT_EQ(api_wcs_create(r.o, r.x, r.y, wcs).error_number(), collinear);
        EXPECT_EQ(wcs, nullptr);
    }
}

std::vector<std::pair<WCS *, WCS *>> *seen = nullptr;

void record(wcs_change_type type, WCS *old_wcs, WCS *new_wcs) {
    // Other kinds of change are dropped, so that the count of calls covers activations only.
    if (type == WCS_ACTIVE_CHANGED)
        seen->push_back({old_wcs, new_wcs});
}

TEST_F(CoreApiWcs, TheActiveSystemAndItsCallbacks) {
    WCS *active = reinterpret_cast<WCS *>(this);
    ASSERT_TRUE(api_wcs_get_active(active).ok());
    EXPECT_EQ(active, nullptr);
    std::vector<std::pair<WCS *, WCS *>> calls;
    seen = &calls;
    register_wcs_change_callback(record);
    WCS *a = nullptr, *b = nullptr;
    ASSERT_TRUE(api_wcs_create(position(0, 0, 0), position(1, 0, 0), position(0, 1, 0), a).ok());
    ASSERT_TRUE(api_wcs_create(position(1, 0, 0), position(1, 1, 0), position(0, 0, 0), b).ok());
    ASSERT_TRUE(api_wcs_set_active(a).ok());
    ASSERT_TRUE(api_wcs_set_active(b).ok());
    ASSERT_TRUE(api_wcs_get_active(active).ok());
    EXPECT_EQ(active, b);
    ASSERT_TRUE(api_wcs_set_active(nullptr).ok());
    // Emptied before seen goes back to null; a later change would otherwise reach record() with
    // nowhere to write.
    get_WCS_callback_list().clear();
    seen = nullptr;
    // Three activations, three calls: nothing to a, a to b, b to nothing. The size is asserted
    // first because the entries are indexed next.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::make_pair(static_cast<WCS *>(nullptr), a));
    EXPECT_EQ(calls[1], std::make_pair(a, b));
    EXPECT_EQ(calls[2], std::make_pair(b, static_cast<WCS *>(nullptr)));
    ASSERT_TRUE(api_del_entity(a).ok());
    ASSERT_TRUE(api_del_entity(b).ok());
}

}  // namespace
