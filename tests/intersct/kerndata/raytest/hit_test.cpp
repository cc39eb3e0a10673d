/*
 * Checks lists of ray hits: how two are merged into one, how a list is counted, and what it
 * prints. The fixture builds lists from (parameter, face index) pairs and reads them back into the
 * same form, so an expected list can be written as plain numbers. Merging consumes both input
 * lists and updates the ray it is given, so the tests check the returned list, the ray's fields
 * and the count of live hits together. The printing tests redirect the global debug file, and one
 * also raises a module's debug level; both are put back before the text is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "intersct/kerndata/raytest/hit.h"
#include "intersct/kerndata/raytest/ray.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

// Three faces to be hit, F, G and H.
class Hits : public CrossingsTest {
protected:
    // The index into this array is the face's identity in the tables below; the faces live from
    // SetUp to TearDown.
    FACE *faces[3] = {};

    void SetUp() override {
        CrossingsTest::SetUp();
        open_bulletin_board(0);
        for (FACE *&f : faces)
            f = new FACE();
        close_bulletin_board(1, 0);
    }
    // The faces are given up inside a bulletin board of their own, and before the base fixture is
    // torn down.
    void TearDown() override {
        open_bulletin_board(0);
        for (FACE *f : faces)
            f->lose();
        close_bulletin_board(1, 0);
        CrossingsTest::TearDown();
    }

    // A list of (parameter, face index) in order.
    hit *list(std::vector<std::pair<double, int>> const &entries) const {
        // Built from the back, so that each new hit takes the list so far as its next: for (1, F),
        // (5, G) the hit at 5 is made first and the one at 1 ends up as head. The caller owns the
        // result.
        hit *head = nullptr;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            head = new hit(faces[it->second], hit_thru, it->first, cur_surf_inside, head);
        return head;
    }
    std::vector<std::pair<double, int>> contents(hit *h) const {
        std::vector<std::pair<double, int>> out;
        for (; h; h = h->next) {
            // A hit on some other entity leaves k at 3, which matches no table entry and so fails
            // the comparison. The list is only read, not freed.
            int k = 0;
            while (k < 3 && faces[k] != h->entity_hit)
                ++k;
            out.emplace_back((double)h->ray_param, k);
        }
        return out;
    }
};

enum { F, G, H };

TEST_F(Hits, Merging) {
    using entries = std::vector<std::pair<double, int>>;
    // Half the tolerance above 1, so it counts as the same parameter; the row using it expects the
    // survivor to be exactly 1, the first argument's hit.
    double const near1 = 1 + 0.5 * resabs;
    struct Case {
        char const *what;
        entries a, b;
        // Zero sets no limit. Otherwise the merged list is cut to this many: with 2 wanted, 1 and
        // 3 merged with 2 leave 1 and 2, so max_param becomes 2 and the count 2.
        int wanted;
        entries merged;
        double max_param;
        int found;
    } const cases[] = {
        {"a duplicate is dropped", {{1, F}, {5, G}}, {{1, F}}, 0, {{1, F}, {5, G}}, 5, 2},
        {"equal parameters on two faces, the first argument's first", {{1, F}}, {{1, H}}, 0, {{1, F}, {1, H}}, 1, 2},
        {"the second argument starts first", {{1, F}}, {{0.5, H}}, 0, {{0.5, H}, {1, F}}, 1, 2},
        {"interleaved", {{1, F}, {4, G}}, {{2, H}, {3, F}, {6, G}}, 0, {{1, F}, {2, H}, {3, F}, {4, G}, {6, G}}, 6, 5},
        {"within resabs on the same face", {{1, F}}, {{near1, F}}, 0, {{1, F}}, 1, 1},
        {"one wanted keeps the nearest", {{2, F}, {4, G}}, {{1, H}, {3, F}}, 1, {{1, H}}, 1, 1},
        {"two wanted", {{1, F}, {3, G}}, {{2, H}}, 2, {{1, F}, {2, H}}, 2, 2},
        {"the first list empty", {}, {{2, G}, {3, H}}, 0, {{2, G}, {3, H}}, 3, 2},
        {"the second list empty", {{2, G}}, {}, 0, {{2, G}}, 2, 1},
    };
    for (Case const &c : cases) {
        // Taken before the lists are built, so their hits count too: the first row makes three and
        // keeps two, and a difference of three would mean the duplicate leaked.
        int const before = hits_in_use();
        ray r(position(0, 0, 0), x_axis, 0.0, c.wanted);
        hit *m = merge_hits(list(c.a), list(c.b), r);
        EXPECT_EQ(contents(m), c.merged) << c.what;
        EXPECT_EQ(hits_in_use() - before, (int)c.merged.size()) << c.what << ": what is dropped is freed";
        EXPECT_EQ(r.max_param, c.max_param) << c.what;
        EXPECT_EQ(r.hits_found, c.found) << c.what;
        // Only the merged list is deleted; the count returning to its start shows that no input
        // hit is left outside it.
        delete_hit_list(m);
        EXPECT_EQ(hits_in_use(), before) << c.what;
    }
}

TEST_F(Hits, TwoEmptyListsLeaveTheRayAlone) {
    ray r(position(0, 0, 0), x_axis, 0.0, 0);
    // Values that a merge of nothing could not arrive at itself, so any write to the ray would
    // show.
    r.max_param = 4;
    r.hits_found = 3;
    EXPECT_EQ(merge_hits(nullptr, nullptr, r), nullptr);
    EXPECT_EQ(r.max_param, 4.0);
    EXPECT_EQ(r.hits_found, 3);
}

TEST_F(Hits, Enquiry) {
    // A marker value: an empty list must leave the caller's variable untouched, not set it to
    // zero.
    double last = -7;
    EXPECT_EQ(enquire_hit_list(nullptr, last), 0);
    EXPECT_EQ(last, -7.0);
    hit *h = list({{1, F}, {2.5, G}, {4, H}});
    EXPECT_EQ(enquire_hit_list(h, last), 3);
    EXPECT_EQ(last, 4.0);
    EXPECT_EQ(enquire_hit_list(h), 3);
    delete_hit_list(h);
}

TEST_F(Hits, Debug) {
    struct Case {
        hit_type kind;
        // Held as an int because the last row uses 7, which has no name of its own; that row
        // checks the fallback texts for both kind and relation.
        int rel;
        char const *text;
    } const cases[] = {
        {hit_thru, cur_surf_unknown, "raytest hit : entity hit face hit_thru ray param 5.000000 curve_surf_unknown\n"},
        {hit_along, cur_surf_inside, "raytest hit : entity hit face hit_along ray param 5.000000 curve_in\n"},
        {hit_thru, cur_surf_outside, "raytest hit : entity hit face hit_thru ray param 5.000000 curve_out\n"},
        {hit_thru, cur_surf_in_tangent, "raytest hit : entity hit face hit_thru ray param 5.000000 curve_in_tan\n"},
        {hit_thru, cur_surf_out_tangent, "raytest hit : entity hit face hit_thru ray param 5.000000 curve_out_tan\n"},
        {hit_thru, cur_surf_coincident, "raytest hit : entity hit face hit_thru ray param 5.000000 curve_coin\n"},
        {hit_thru, cur_surf_dummy_coin, "raytest hit : entity hit face hit_thru ray param 5.000000 curve_dummy_coin\n"},
        {(hit_type)2, 7, "raytest hit : entity hit face hit_unknown ray param 5.000000 curve_?\n"},
    };
    for (Case const &c : cases) {
        hit const h(faces[F], c.kind, 5.0, (curve_surf_rel)c.rel, nullptr);
        captured_text out;
        h.debug(out.fp());
        EXPECT_EQ(out.text(), c.text);
    }
    captured_text null_out;
    // Called through the class, since there is no object: a null hit prints a bare word with no
    // newline.
    hit::debug(nullptr, null_out.fp());
    EXPECT_EQ(null_out.text(), "NULL");
}

TEST_F(Hits, ListDebugGoesToTheDebugFile) {
    captured_text out;
    FILE *const saved = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    debug_hit_list(nullptr);
    hit *h = list({{1, F}, {2, G}});
    debug_hit_list(h);
    // Restored while the capture still exists, so the global pointer does not outlive the file
    // behind it.
    set_debug_file_ptr(saved);
    delete_hit_list(h);
    EXPECT_EQ(out.text(), "\tnone\n"
                          "raytest hit : entity hit face hit_thru ray param 1.000000 curve_in\n"
                          "raytest hit : entity hit face hit_thru ray param 2.000000 curve_in\n");
}

TEST_F(Hits, MergeTracesAtLevelForty) {
    captured_text out;
    FILE *const saved = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    module_debug *m = find_module("raytest");
    ASSERT_NE(m, nullptr);
    m->level = 40;
    ray r(position(0, 0, 0), x_axis, 0.0, 0);
    hit *h = merge_hits(list({{1, F}}), nullptr, r);
    // The level is shared by the whole module, so it goes back to 0 before any later merge can
    // trace.
    m->level = 0;
    set_debug_file_ptr(saved);
    delete_hit_list(h);
    std::string const t = out.text();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; the two below accept their text anywhere.
    EXPECT_EQ(t.rfind("Merge_hits entry: lists are\n", 0), 0u) << t;
    EXPECT_NE(t.find("Merge_hits exit: list is\n"), std::string::npos) << t;
    EXPECT_NE(t.find("ray is\nray: root "), std::string::npos) << t;
}

}  // namespace
