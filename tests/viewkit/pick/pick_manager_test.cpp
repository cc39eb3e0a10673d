/*
 * Checks what picks by click and by region leave behind over the two blocks, and how records,
 * managers and events behave without a view. A pick_event names a pixel and a view, a pick_manager
 * built on it does the work in do_pick, and the records it kept are read from get_first through
 * next. In the tests level 0 of a record is the body and level 8 asks for the innermost entity.
 * The pick aperture is shared state, so the test that changes it puts it back.
 */
#include "viewkit/pick/pick_manager.h"

#include <gtest/gtest.h>

#include <set>

#include "kernel/geomhusk/entity_filter.h"
#include "kernel/kerndata/top/edge.h"
#include "tests/viewkit/pick/pick_fixture.h"
#include "viewkit/display/rendering_context.h"
#include "viewkit/pick/pick_functions.h"

namespace {

using viewkit_test::TwoBlocks;

// Counts what it is asked about and refuses one entity.
class refusing_filter : public entity_filter {
public:
    ENTITY const *refused;
    // test is const, so the log has to be mutable. A multiset keeps repeated questions, which lets
    // the tests count how often one entity was judged.
    mutable std::multiset<ENTITY const *> asked;
    explicit refusing_filter(ENTITY const *r) : refused(r) {}
    ~refusing_filter() override = default;
    int test(ENTITY const *e) const override {
        asked.insert(e);
        return e != refused;
    }
};

// The edge runs along y at x = -4.
bool along_y_at(EDGE const *e, double x) {
    // The y comparison rules out the edges along z, which also have both ends at x = -4. The x
    // comparison is exact, which suits corners given as whole numbers.
    return e->start_pos().x() == x && e->end_pos().x() == x && e->start_pos().y() != e->end_pos().y();
}

TEST_F(TwoBlocks, AClickOnAnEdgeKeepsOneRecordFromTheBodyDownToTheEdge) {
    pick_event const click(px(-4), py(0), 1, view);
    pick_manager pm(PICK_FIRST, &click);
    ASSERT_EQ(pm.do_pick(), 1);
    pick_record *r = pm.get_first();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->next(), nullptr);
    EXPECT_EQ(r->get_entity(0), a.body);
    // A record holds at most eight levels, 0 to 7, so level 8 falls back to the innermost one,
    // here the edge.
    ENTITY *inner = r->get_entity(8);
    ASSERT_TRUE(is_EDGE(inner));
    EXPECT_TRUE(along_y_at(static_cast<EDGE *>(inner), -4));
    EXPECT_NE(r->get_dl_item(0), nullptr);
}

TEST_F(TwoBlocks, EveryHitUnderTheApertureIsKept) {
    pick_event const click(px(-4), py(0), 1, view);
    pick_manager pm(PICK_ALL, &click);
    int const n = pm.do_pick();
    // Both edges along y at x = -4 (at z 0 and 10) lie under the aperture, nothing of block b.
    std::set<ENTITY *> edges;
    int records = 0;
    for (pick_record *r = pm.get_first(); r != nullptr; r = r->next(), ++records) {
        EXPECT_EQ(r->get_entity(0), a.body);
        ASSERT_TRUE(is_EDGE(r->get_entity(8)));
        EXPECT_TRUE(along_y_at(static_cast<EDGE *>(r->get_entity(8)), -4));
        edges.insert(r->get_entity(8));
    }
    // The walk along the list has to agree with both the answer of do_pick and count(). The set
    // drops repeats, so only the number of distinct edges is fixed at 2, not n.
    EXPECT_EQ(records, n);
    EXPECT_EQ(pm.count(), n);
    EXPECT_EQ(edges.size(), 2u);
}

TEST_F(TwoBlocks, AFilterAtLevelZeroRefusingABodySkipsItsWholeTree) {
    refusing_filter filter(a.body);
    pick_event const click(px(-4), py(0), 1, view);
    {
        pick_manager pm(PICK_ALL, 0, &filter, &click);
        EXPECT_EQ(pm.do_pick(), 0);
    }
    // Asked once before the walk went into a's tree, never again for a hit under it.
    EXPECT_EQ(filter.asked.count(a.body), 1u);
    // Over b the same filter lets the hits through, each judged by its body.
    filter.asked.clear();
    pick_event const other(px(4), py(0), 1, view);
    pick_manager pm(PICK_ALL, 0, &filter, &other);
    int const n = pm.do_pick();
    EXPECT_GT(n, 0);
    // One question comes before the walk enters b's tree and one with each of the n hits; two hits
    // would make three questions.
    EXPECT_EQ(filter.asked.count(b.body), (size_t)n + 1);
}

TEST_F(TwoBlocks, APickLeavesTheViewsAttributesAndPickModeAsTheyWere) {
    view->get_view_context().set_foreground_color(rgb_color(0.25, 0.5, 0.75));
    pick_event const click(px(-4), py(0), 1, view);
    pick_manager pm(PICK_FIRST, &click);
    ASSERT_EQ(pm.do_pick(), 1);
    EXPECT_EQ(view->get_pickmode(), 0);
    EXPECT_EQ(view->get_view_context().get_foreground_color(), rgb_color(0.25, 0.5, 0.75));
}

TEST_F(TwoBlocks, ARegionPickListsEachBodyOnceAndNothingAcrossViews) {
    pick_event const c1(0, 0, 1, view), c2(399, 399, 1, view);
    ENTITY_LIST result;
    pick_in_region(c1, c2, nullptr, result);
    EXPECT_EQ(result.iteration_count(), 2);
    EXPECT_GE(result.lookup(a.body), 0);
    EXPECT_GE(result.lookup(b.body), 0);
    // A rectangle over block b alone.
    ENTITY_LIST right;
    // The corners become pixels (208, 152) and (288, 248). Block b covers about 216 to 280 across
    // and 160 to 240 down, while a ends at 184, so b alone can be listed.
    pick_in_region(pick_event(px(2), py(12), 1, view), pick_event(px(22), py(-12), 1, view), nullptr, right);
    EXPECT_EQ(right.iteration_count(), 1);
    EXPECT_EQ(right.lookup(b.body), 0);

    view3d *second = viewkit_test::view_with_driver(400, 400);
    context->add_view(second);
    ENTITY_LIST across;
    pick_in_region(c1, pick_event(399, 399, 1, second), nullptr, across);
    EXPECT_EQ(across.iteration_count(), 0);
}

TEST_F(TwoBlocks, TheWindowOfARegionPickIsCentredOnTheCornersMean) {
    // The corners are pixels (179, 203) and (188, 196), a small rectangle around the edge at x =
    // -4, so the pick further down has something to find.
    pick_event const c1(px(-4) - 5, py(0) + 3, 1, view), c2(px(-4) + 4, py(0) - 4, 1, view);
    pick_manager pm(PICK_REGION, &c1, &c2);
    pick_event const centre = pm.center();
    EXPECT_EQ(centre.x(), (c1.x() + c2.x()) / 2);
    EXPECT_EQ(centre.y(), (c1.y() + c2.y()) / 2);
    EXPECT_EQ(centre.view(), view);
    EXPECT_GT(pm.do_pick(), 0);
    // With one corner the centre is the corner itself.
    pick_manager one(PICK_FIRST, &c1);
    EXPECT_TRUE(one.center() == c1);
}

TEST_F(TwoBlocks, AnEdgePickOverAVertexAndItsEdgesSavesEachEdgeOnce) {
    // Over the corner (-4, 10): the edge along z there, and the four edges along x and y that
    // meet its two vertices, are within the aperture's radius of the ray.
    pick_event const click(px(-4), py(10), 1, view);
    pick_manager pm(PICK_ALL, &click);
    // The context is called directly, without do_pick. Five is the edge along z, seen end on, plus
    // one edge along x and one along y at each of z = 0 and z = 10.
    int const saved = context->pick_edge(&pm);
    std::set<ENTITY *> edges;
    for (pick_record *r = pm.get_first(); r != nullptr; r = r->next()) {
        ASSERT_TRUE(is_EDGE(r->get_entity(8)));
        EXPECT_TRUE(edges.insert(r->get_entity(8)).second) << "an edge saved twice";
    }
    EXPECT_EQ(saved, 5);
    EXPECT_EQ(pm.count(), 5);
    for (EDGE *e : a.edges) {
        position const s = e->start_pos(), t = e->end_pos();
        bool const touches = (s.x() == -4 && s.y() == 10) || (t.x() == -4 && t.y() == 10);
        EXPECT_EQ(edges.count(e), touches ? 1u : 0u);
    }
}

TEST_F(TwoBlocks, PickingWithRaysFindsTheEntityUnderTheCursor) {
    pick_event const click(px(-4), py(0), 1, view);
    entity_with_ray const hit = pick_entity_with_ray(click, nullptr, 0, nullptr);
    EXPECT_EQ(hit.entity(), a.body);
    entity_with_ray const edge = pick_edge_with_ray(click, nullptr, nullptr);
    ASSERT_TRUE(is_EDGE(edge.entity()));
    EXPECT_TRUE(along_y_at(static_cast<EDGE *>(edge.entity()), -4));
    // The caller's filter is asked too, and stays the caller's.
    refusing_filter filter(edge.entity());
    // Two edges project onto this pixel, at z = 0 and z = 10, so refusing the first answer leaves
    // the other to be found.
    entity_with_ray const other = pick_edge_with_ray(click, &filter, nullptr);
    ASSERT_TRUE(is_EDGE(other.entity()));
    EXPECT_NE(other.entity(), edge.entity());
    EXPECT_FALSE(filter.asked.empty());
    // Nothing under the cursor: null, with the ray.
    pick_event const empty(px(0), py(0), 1, view);
    entity_with_ray const none = pick_entity_with_ray(empty, nullptr, 0, nullptr);
    EXPECT_EQ(none.entity(), nullptr);
    EXPECT_NEAR(none.ray().point().x(), 0.125, 1e-6);
}

TEST(PickRecord, LevelsAndTheAperture) {
    pick_record r;
    EXPECT_EQ(r.get_entity(0), nullptr) << "depth 0";
    EXPECT_EQ(r.get_entity(8), nullptr) << "depth 0";
    EXPECT_EQ(r.min_distance(), 1e30);
    ENTITY *e[9];
    // These addresses are distinct, non-null markers with nothing behind them: the record may
    // store and compare them but must not dereference them.
    for (int i = 0; i < 9; ++i)
        e[i] = reinterpret_cast<ENTITY *>((uintptr_t)(16 * (i + 1)));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.push_level(nullptr, e[i]), i + 1);
    struct {
        int level;
        ENTITY *expected;
    } const cases[] = {{0, e[0]}, {2, e[2]}, {3, e[2]}, {8, e[2]}, {-1, nullptr}};
    for (auto const &c : cases)
        EXPECT_EQ(r.get_entity(c.level), c.expected) << c.level;
    for (int i = 3; i < 8; ++i)
        r.push_level(nullptr, e[i]);
    // Entries 3 to 7 have filled the eight places, so the ninth push drops its entity and repeats
    // the depth 8. The pop below therefore takes off e[7].
    EXPECT_EQ(r.push_level(nullptr, e[8]), 8) << "nothing stored at depth 8";
    EXPECT_EQ(r.get_entity(8), e[7]);
    EXPECT_EQ(r.pop_level(), 7);
    pick_record copy(r, &r);
    EXPECT_EQ(copy.next(), &r);
    EXPECT_EQ(copy.depth(), 7);
    EXPECT_EQ(copy.get_entity(6), e[6]);
    // Nine pops meet only seven levels; the last two must leave the depth at 0 rather than take it
    // below.
    for (int i = 0; i < 9; ++i)
        r.pop_level();
    EXPECT_EQ(r.depth(), 0);

    int w = 0, h = 0;
    get_pick_aperture(w, h);
    EXPECT_EQ(w, 15);
    EXPECT_EQ(h, 15);
    // Each dimension is raised to at least 1, whether it comes in as zero or negative.
    set_pick_aperture(0, -5);
    int w2 = 0, h2 = 0;
    get_pick_aperture(w2, h2);
    EXPECT_EQ(w2, 1);
    EXPECT_EQ(h2, 1);
    // The aperture outlives this test. No ASSERT stands between the change and this line, so it is
    // put back even when a check fails.
    set_pick_aperture(w, h);
}

TEST(PickManager, WithoutAViewNothingIsPickedAndCopiesTakeNoRecords) {
    // The cast chooses between the view3d and HWND constructors, which a bare nullptr could not
    // do.
    pick_event const click(10, 10, 1, (view3d *)nullptr);
    pick_manager pm(PICK_FIRST, &click);
    EXPECT_EQ(pm.view(), nullptr);
    EXPECT_EQ(pm.do_pick(), 0);
    pick_manager none(PICK_FIRST, nullptr);
    EXPECT_EQ(none.do_pick(), 0);
    EXPECT_TRUE(none.center() == pick_event());
    // A manager with a saved record, copied and assigned: each deletes its own.
    pick_manager holder(PICK_ALL, &click);
    holder.save_current_if_ok();
    EXPECT_EQ(holder.count(), 1);
    pick_manager copy(holder);
    EXPECT_EQ(copy.count(), 0);
    EXPECT_EQ(copy.get_first(), nullptr);
    copy.save_current_if_ok();
    // The copy now holds one record of its own. Assignment drops it and takes none from holder,
    // since a shared record would be deleted by both managers.
    copy = holder;
    EXPECT_EQ(copy.count(), 0);
    EXPECT_EQ(copy.get_first(), nullptr);
}

TEST(PickEvent, FieldsStatesAndWindows) {
    pick_event e(3, 4, 2, (view3d *)nullptr, 4u);
    EXPECT_TRUE(e.middle_button());
    EXPECT_FALSE(e.left_button());
    EXPECT_TRUE(e.shift_state());
    EXPECT_FALSE(e.control_state());
    EXPECT_EQ(e.alt_state(), 0);
    // States combine bit by bit: 4 | 8 | 16 = 28, so the shift state given at construction
    // survives.
    EXPECT_EQ(e.add_state(8u | 16u), 28u);
    EXPECT_TRUE(e.control_state());
    EXPECT_EQ(e.alt_state(), 0) << "no bit stands for alt";
    EXPECT_EQ(e.has_state(1u), 0);
    EXPECT_EQ(e.window(), nullptr);
    pick_event w(1, 2, 1, (HWND) nullptr);
    EXPECT_EQ(w.view(), nullptr);
    EXPECT_FALSE(w == e);
    pick_event same = e;
    EXPECT_TRUE(same == e);
}

}  // namespace
