#include "viewkit/dlist/dl_item.h"

#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "kernel/geomhusk/wcs.h"
#include "kernel/kernutil/option/option.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/boards.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/round_bodies.h"
#include "tests/viewkit/test_context.h"
#include "tests/viewkit/recording_driver.h"
#include "viewkit/display/entity_display.h"
#include "viewkit/view/view3d.h"

namespace {

using viewkit_test::recording_driver;

// Keeps the colours as given, and refuses the font "refused".
class rgb_driver : public recording_driver {
public:
    // No test gives an item this background colour, so a call recorded with it can only come from
    // an erase. Its parts are exact in binary and can be compared with ==.
    rgb_color fg, bg{0.25, 0.5, 0.75};
    std::vector<std::string> fonts;
    rgb_driver() : recording_driver(0, 0, 200, 100) {}
    void set_foreground_rgb(rgb_color c) override { fg = c; }
    rgb_color get_foreground_rgb() override { return fg; }
    void set_background_rgb(rgb_color c) override { bg = c; }
    rgb_color get_background_rgb() override { return bg; }
    int set_text_font(char const *font) override {
        fonts.push_back(font ? font : "<default>");
        // Gives 1 for success and 0 only for "refused". A null font means the default and
        // succeeds; it is tested first because a std::string must not be built from null.
        return !(font && std::string(font) == "refused");
    }
};

// Positions equal to well within float rounding of the recorded points.
::testing::AssertionResult same(position const &a, position const &b) {
    if ((a - b).len() < 1e-9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x() << ", " << a.y() << ", " << a.z() << ") vs (" << b.x()
                                         << ", " << b.y() << ", " << b.z() << ")";
}

// One recorded request. The colour is the driver's foreground at the time of the call, which need
// not be the item's own colour, and the text stays empty except for text calls.
struct call {
    std::string kind;
    std::vector<position> points;
    rgb_color color;
    std::string text;
};

// Records what the items ask of the view, with the foreground colour at each call.
class item_view : public view3d {
public:
    rgb_driver *driver;
    std::vector<call> calls;
    item_view() : driver(new rgb_driver) {
        driver->set_view3d(this);
        set_driver_context(driver);
    }
    // Reads the foreground now, so an item has to set its colour before it draws for the record to
    // show it.
    void note(char const *kind, std::vector<position> pts, char const *text = "") {
        calls.push_back({kind, std::move(pts), driver->fg, text});
    }
    // The coordinates arrive flat, three floats to a point: point 2 of a polyline starts at
    // xyz[6]. They are widened to double here but keep their float rounding, so tests on curved
    // data need a looser tolerance.
    int draw_polyline_3d(int n, float const *xyz, int) override {
        std::vector<position> pts;
        for (int i = 0; i < n; ++i)
            pts.emplace_back(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
        note("polyline", pts);
        return 1;
    }
    // Recorded under its own kind, which keeps these calls out of the count in expect_rulings,
    // where only "polyline" is looked at.
    int draw_polyline_3d_positions(int n, position const *p, int) override {
        note("positions", std::vector<position>(p, p + n));
        return 1;
    }
    int draw_point_3d(position const &p) override {
        note("point", {p});
        return 1;
    }
    int draw_line(position const &a, position const &b) override {
        note("line", {a, b});
        return 1;
    }
    int draw_text_3d(position const &p, char const *text) override {
        note("text", {p}, text);
        return 1;
    }
};

// Saves the three global colours that tests change or rely on, and restores them afterwards so
// that one test's colours cannot reach the next.
class DLItem : public ModellerTest {
protected:
    item_view *view = nullptr;
    rgb_color saved_default, saved_highlight, saved_wcs;
    void SetUp() override {
        ModellerTest::SetUp();
        saved_default = get_default_color();
        saved_highlight = get_highlight_color();
        saved_wcs = get_active_wcs_color();
        set_default_color(rgb_color(1, 1, 1));
        set_highlight_color(rgb_color(1, 1, 0));
        view = new item_view;
    }
    void TearDown() override {
        // Goes before the base class tears down, the reverse of the order in SetUp, where the view
        // is made last.
        delete view;
        set_default_color(saved_default);
        set_highlight_color(saved_highlight);
        set_active_wcs_color(saved_wcs);
        ModellerTest::TearDown();
    }
};

// Adds one to the caller's counter when destroyed, also through a base pointer, since the
// destructor is virtual. The counter has to outlive the point.
struct counted_point : DL_point {
    int *deaths;
    counted_point(int *d) : DL_point(position(0, 0, 0)), deaths(d) {}
    ~counted_point() override { ++*deaths; }
};

// Children by walking forward and, separately, backward.
std::vector<DL_item *> forward(DL_parent &p) {
    // The last child's next is the parent itself, so meeting the parent ends the walk. The limit
    // of ten ends it too if broken links form a loop that misses the parent; the result then
    // differs from the expected list instead of hanging the test.
    std::vector<DL_item *> out;
    for (DL_item *c = p.first(); c != nullptr && c != &p && out.size() < 10; c = c->next())
        out.push_back(c);
    return out;
}
std::vector<DL_item *> backward(DL_parent &p) {
    // Inserting at the front turns the backward walk into first-to-last order, so the result can
    // be compared directly with that of forward().
    std::vector<DL_item *> out;
    for (DL_item *c = p.last(); c != nullptr && c != &p && out.size() < 10; c = c->previous())
        out.insert(out.begin(), c);
    return out;
}

TEST_F(DLItem, DeletingAnyOfThreeChildrenLeavesAConsistentRing) {
    // Removes the first, the middle and the last child in turn, each from a new ring, because each
    // position touches different links of the parent.
    for (int gone = 0; gone < 3; ++gone) {
        SCOPED_TRACE(gone);
        DL_parent parent;
        DL_item *kids[3] = {new DL_point(position(0, 0, 0)), new DL_point(position(1, 0, 0)),
                            new DL_point(position(2, 0, 0))};
        // Both ways of inserting are used: add appends 1 and then 2, and insert_top puts 0 before
        // them, giving 0, 1, 2.
        parent.add(kids[1]);
        parent.add(kids[2]);
        parent.insert_top(kids[0]);
        ASSERT_EQ(forward(parent), std::vector<DL_item *>(kids, kids + 3));
        EXPECT_EQ(kids[0]->previous(), &parent);
        EXPECT_EQ(kids[2]->next(), &parent);
        // No call to the parent is made here: the child's destructor has to unlink it. With gone =
        // 1, children 0 and 2 must become neighbours, in both directions.
        delete kids[gone];
        std::vector<DL_item *> left;
        for (int i = 0; i < 3; ++i)
            if (i != gone)
                left.push_back(kids[i]);
        EXPECT_EQ(forward(parent), left);
        EXPECT_EQ(backward(parent), left);
        EXPECT_EQ(parent.first(), left.front());
        EXPECT_EQ(parent.last(), left.back());
        EXPECT_EQ(parent.first()->previous(), &parent);
        EXPECT_EQ(parent.last()->next(), &parent);
    }
}

TEST_F(DLItem, OnlyChildEmptyParentAndFlush) {
    DL_parent parent;
    EXPECT_EQ(parent.execute(view, rgb_color(1, 0, 0), 0), 0);
    auto *only = new DL_point(position(0, 0, 0));
    parent.add(only);
    // Removing the only child must bring first and last back to null, not leave them on the
    // deleted point or on the parent.
    delete only;
    EXPECT_EQ(parent.first(), nullptr);
    EXPECT_EQ(parent.last(), nullptr);
    // Adding null is accepted and leaves the ring empty, at either end.
    parent.add(nullptr);
    parent.insert_top(nullptr);
    EXPECT_EQ(parent.first(), nullptr);

    // Declared after the parent and therefore destroyed before it, so flush has to destroy the
    // points while the counter still exists.
    int deaths = 0;
    for (int i = 0; i < 4; ++i)
        parent.add(new counted_point(&deaths));
    parent.flush();
    EXPECT_EQ(deaths, 4);
    EXPECT_EQ(parent.first(), nullptr);
    EXPECT_EQ(parent.last(), nullptr);
    EXPECT_EQ(parent.execute(view, rgb_color(1, 0, 0), 0), 0);
    EXPECT_TRUE(view->calls.empty());
}

TEST_F(DLItem, HighlightForcesItsColourOnNonInheritingChildren) {
    DL_parent parent;
    auto *own = new DL_point(position(0, 0, 0));
    // The 0 turns inheritance off, so this point keeps its blue under a parent of another colour.
    own->set_color(rgb_color(0, 0, 1), 0);
    auto *inheriting = new DL_point(position(1, 0, 0));
    parent.add(own);
    parent.add(inheriting);
    parent.set_color(rgb_color(1, 0, 0), 1);
    // Unhighlighted: the own-coloured child keeps blue, the other takes the parent's red.
    EXPECT_EQ(parent.draw(view), 2);
    ASSERT_EQ(view->calls.size(), 2u);
    EXPECT_EQ(view->calls[0].color, rgb_color(0, 0, 1));
    EXPECT_EQ(view->calls[1].color, rgb_color(1, 0, 0));
    view->calls.clear();
    // Highlighting redraws at once, and its yellow from SetUp replaces even the blue of the child
    // that does not inherit.
    parent.highlight(view, 1);
    ASSERT_EQ(view->calls.size(), 2u);
    EXPECT_EQ(view->calls[0].color, rgb_color(1, 1, 0));
    EXPECT_EQ(view->calls[1].color, rgb_color(1, 1, 0));
    view->calls.clear();
    // The parent is still highlighted here, yet erasing draws the same two points in the
    // background colour, which wins over the highlight and the child's own colour.
    parent.erase(view);
    ASSERT_EQ(view->calls.size(), 2u);
    EXPECT_EQ(view->calls[0].color, rgb_color(0.25, 0.5, 0.75));
    EXPECT_EQ(view->calls[1].color, rgb_color(0.25, 0.5, 0.75));
}

TEST_F(DLItem, SetColourWithoutInheritRecoloursInheritingGrandchildren) {
    DL_parent top;
    auto *middle = new DL_parent;
    auto *leaf = new DL_point(position(0, 0, 0));
    auto *fixed = new DL_point(position(0, 0, 0));
    fixed->set_color(rgb_color(0, 1, 0), 0);
    middle->add(leaf);
    middle->add(fixed);
    top.add(middle);
    // Colour is pushed down when it is set, not when the tree is drawn: leaf, two levels below,
    // already answers magenta before the draw. The walk passes through middle, which inherits, and
    // skips fixed, which does not.
    top.set_color(rgb_color(1, 0, 1), 0);
    EXPECT_EQ(leaf->get_color(), rgb_color(1, 0, 1));
    EXPECT_EQ(middle->get_color(), rgb_color(1, 0, 1));
    EXPECT_EQ(fixed->get_color(), rgb_color(0, 1, 0));
    EXPECT_FALSE(top.inherit_color());
    top.draw(view);
    ASSERT_EQ(view->calls.size(), 2u);
    EXPECT_EQ(view->calls[0].color, rgb_color(1, 0, 1));
    EXPECT_EQ(view->calls[1].color, rgb_color(0, 1, 0));
}

// Counts of the arrow's draw calls by their point counts.
struct arrow_case {
    int head;
    int three_point_lines;
    int ring_points;  // 0: no ring
    int rings;
};

TEST_F(DLItem, ArrowHeadsTable) {
    // The shaft is not counted in these rows. Type 3, for instance, makes 1 shaft, 8 three-point
    // lines and 1 ring of 17 points, ten calls in all. Types -1 and 1 draw the head of types 4 and
    // 7 twice, at the tip and at the middle, hence 4 and 2 instead of 2 and 1.
    arrow_case const cases[] = {{2, 0, 0, 0}, {3, 8, 17, 1}, {4, 2, 5, 1}, {7, 2, 5, 1}, {-1, 4, 5, 2}, {1, 4, 5, 2}};
    for (arrow_case const &c : cases) {
        SCOPED_TRACE(c.head);
        view->calls.clear();
        DL_arrow arrow(position(0, 0, 0), vector(0, 0, 10), unit_vector(1, 0, 0), 1.0, (arrow_head_type)c.head,
                       ARROW_SIZE_NORMAL);
        EXPECT_EQ(arrow.execute(view, rgb_color(1, 0, 0), 0), 0);
        ASSERT_FALSE(view->calls.empty());
        // The shaft must come first and end at base plus direction; the loop below starts at 1 to
        // leave it out.
        ASSERT_EQ(view->calls[0].points.size(), 2u);
        EXPECT_TRUE(same(view->calls[0].points[1], position(0, 0, 10)));
        int threes = 0, rings = 0;
        for (size_t i = 1; i < view->calls.size(); ++i) {
            size_t const n = view->calls[i].points.size();
            // Every call after the shaft has to be a V or a ring of the row's size, so a stray
            // two-point line fails the test instead of going uncounted.
            if (n == 3)
                ++threes;
            else if ((int)n == c.ring_points)
                ++rings;
            else
                ADD_FAILURE() << "a call of " << n << " points";
        }
        EXPECT_EQ(threes, c.three_point_lines);
        EXPECT_EQ(rings, c.rings);
    }
}

// The head's first V at the tip: tip + s(-0.2 d ± 0.08 r o).
TEST_F(DLItem, ArrowHeadOffsetsFollowSizeTypeAndHeadSize) {
    struct {
        int size;
        double head;
        double along, across;
    } const cases[] = {{5, 1.0, -2.0, 0.08}, {10, 1.0, -4.0, 0.16}, {5, -1.0, -2.0, 0.8}};
    // Here d is 10 long. Size 5 gives s = 1: 0.2 * 10 = 2 back along the shaft and 0.08 * 1
    // across. Size 10 doubles both to 4 and 0.16. A head size of -1 is taken relative to the
    // arrow's length, so r = 10 and the offset across becomes 0.8.
    for (auto const &c : cases) {
        SCOPED_TRACE(c.size);
        view->calls.clear();
        DL_arrow arrow(position(0, 0, 0), vector(0, 0, 10), unit_vector(1, 0, 0), c.head, ARROW_PLAIN_HEAD,
                       (arrow_size_type)c.size);
        arrow.execute(view, rgb_color(), 0);
        ASSERT_GE(view->calls.size(), 2u);
        // Points 0 and 2 are the ends of the barbs, on opposite sides of the shaft, and point 1 is
        // the tip.
        std::vector<position> const &v = view->calls[1].points;
        ASSERT_EQ(v.size(), 3u);
        EXPECT_NEAR(v[0].z(), 10 + c.along, 1e-12);
        EXPECT_NEAR(v[0].x(), c.across, 1e-12);
        EXPECT_NEAR(v[2].x(), -c.across, 1e-12);
        EXPECT_TRUE(same(v[1], position(0, 0, 10)));
    }
}

TEST_F(DLItem, MiddleHeadIsHalfSizeAndPointsByItsType) {
    for (int head : {-1, 1}) {
        SCOPED_TRACE(head);
        view->calls.clear();
        DL_arrow arrow(position(0, 0, 0), vector(0, 0, 10), unit_vector(1, 0, 0), 1.0, (arrow_head_type)head,
                       ARROW_SIZE_NORMAL);
        arrow.execute(view, rgb_color(), 0);
        // Shaft, two V's and a ring at the tip, then two V's and a ring at the middle.
        ASSERT_EQ(view->calls.size(), 7u);
        // Calls 0 to 3 are the shaft and the head at the tip, so call 4 is the first V at the
        // middle. Halving applies to the width only: 0.08 * 0.5 = 0.04, while the length along the
        // shaft stays 2. Type 1 puts the barbs at z = 7, so the head points back to the base; type
        // -1 puts them at 3, so it points to the tip.
        std::vector<position> const &v = view->calls[4].points;
        EXPECT_TRUE(same(v[1], position(0, 0, 5)));
        EXPECT_NEAR(v[0].z(), 5 + head * 2.0, 1e-12);
        EXPECT_NEAR(v[0].x(), 0.04, 1e-12);
    }
}

TEST_F(DLItem, WcsDrawsThreeLabelledAxesInTheActiveColourWhileTheOptionIsOn) {
    view->set_width(40);
    view->set_height(20);
    // Read back from the view in case setting one side changes the other. With 40 and 20 kept as
    // set, the axes are 4 long.
    double const length = std::max(view->get_width(), view->get_height()) * 0.1;
    WCS *wcs = nullptr;
    entity_test::operation([&] { wcs = new WCS(translate_transf(vector(1, 2, 3))); });
    // The previous active system is kept so that it can be put back before this one is deleted at
    // the end.
    WCS *before = wcs_set_active(wcs);
    set_active_wcs_color(rgb_color(0, 1, 0));
    {
        DL_wcs item(wcs);
        // The item has a blue of its own and does not inherit, so green lines below prove that the
        // active colour takes precedence.
        item.set_color(rgb_color(0, 0, 1), 0);
        EXPECT_EQ(item.draw(view), 3);
        ASSERT_EQ(view->calls.size(), 6u);
        char const *names[3] = {"X", "Y", "Z"};
        // Each axis records its label and then its line, so axis i is at calls 2i and 2i + 1; Z is
        // at 4 and 5.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(view->calls[2 * i].text, names[i]);
            call const &line = view->calls[2 * i + 1];
            EXPECT_TRUE(same(line.points[0], position(1, 2, 3)));
            EXPECT_NEAR((line.points[1] - line.points[0]).len(), length, 1e-12);
            // The origin has x = 1, so x - 1 is the full length for the X axis and zero for Y and
            // Z.
            EXPECT_NEAR(line.points[1].x() - 1, i == 0 ? length : 0.0, 1e-12);
            EXPECT_EQ(line.color, rgb_color(0, 1, 0));
        }
        option_header *o = find_option("use_active_wcs_color");
        ASSERT_NE(o, nullptr);
        // The option is pushed for a single draw and popped before the next assertion, which could
        // leave the test early and keep it off for others.
        o->push(0);
        view->calls.clear();
        item.draw(view);
        o->pop();
        ASSERT_FALSE(view->calls.empty());
        EXPECT_EQ(view->calls[1].color, rgb_color(0, 0, 1));
        EXPECT_EQ(item.execute(nullptr, rgb_color(), 0), 0);
    }
    wcs_set_active(before);
    entity_test::operation([&] { wcs->lose(); });
}

TEST_F(DLItem, RefusedFontFallsBackAndGridDrawsNothing) {
    DL_text text(position(1, 1, 1), "hello", "refused", 12);
    EXPECT_EQ(text.draw(view), 1);
    // The item asks for its own font, is answered 0, and then asks for the default by passing
    // null. The text is still drawn, once.
    ASSERT_EQ(view->driver->fonts.size(), 2u);
    EXPECT_EQ(view->driver->fonts[0], "refused");
    EXPECT_EQ(view->driver->fonts[1], "<default>");
    ASSERT_EQ(view->calls.size(), 1u);
    EXPECT_EQ(view->calls[0].text, "hello");

    view->calls.clear();
    DL_grid grid(nullptr);
    // The mode is not tied to the grid or the view, so it is switched on for this one draw and off
    // again at once.
    set_extrema_mode(1);
    EXPECT_EQ(grid.draw(view), 0);
    set_extrema_mode(0);
    EXPECT_TRUE(view->calls.empty());
}

TEST_F(DLItem, DeepCopyAndFigureTakeGeometryWithDefaultLooks) {
    // Declared before top so that the list made for this view is destroyed before the view it
    // refers to.
    view3d other;
    DL_entity top(nullptr);
    position const pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    auto *line = new DL_polyline(3, pts, 1);
    // Colour, inheritance and highlight all differ from the defaults here, so that the copy shows
    // whether any of them was carried over.
    line->set_color(rgb_color(1, 0, 0), 0);
    line->set_highlight(1);
    top.add(line);
    auto *mine = new DL_view_dependent(view);
    mine->add(new DL_point(position(5, 5, 5)));
    auto *theirs = new DL_view_dependent(&other);
    theirs->add(new DL_point(position(6, 6, 6)));
    top.add(mine);
    top.add(theirs);

    DL_item *copy = top.deep_copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type(), DL_ENTITY);
    auto *copied = static_cast<DL_parent *>(copy);
    // A deep copy keeps the lists of both views, unlike the figure below, which is made for one
    // view.
    ASSERT_EQ(forward(*copied).size(), 3u);
    auto *cline = static_cast<DL_polyline *>(copied->first());
    EXPECT_EQ(cline->count(), 3);
    EXPECT_EQ(cline->fill(), 1);
    // Index 7 is 3 * 2 + 1, the y of the third point.
    EXPECT_FLOAT_EQ(cline->points()[7], 1.0f);
    EXPECT_EQ(cline->get_color(), get_default_color());
    EXPECT_FALSE(cline->is_highlighted());
    EXPECT_TRUE(cline->inherit_color());
    // The copy belongs to the caller and is not linked under top.
    delete copy;

    DL_parent figure;
    // The figure is flat: the point from this view's list hangs directly under it without the list
    // around it, and the other view's point is left out. That makes two children out of three.
    top.make_figure(view, &figure);
    std::vector<DL_item *> kids = forward(figure);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0]->type(), DL_POLYLINE);
    ASSERT_EQ(kids[1]->type(), DL_POINT);
    EXPECT_TRUE(same(static_cast<DL_point *>(kids[1])->get_position(), position(5, 5, 5)));
}

TEST_F(DLItem, TransformMapsPolylinePointsAndArrowParts) {
    position const pts[2] = {{1, 2, 3}, {-4, 0.5, 7}};
    DL_polyline line(2, pts, 0);
    // Products apply from left to right: the quarter turn first, then the shift. The arrow's base
    // (1, 0, 0) turns to (0, 1, 0) and moves to (0.1, 1, 0).
    transf const t = rotate_transf(M_PI / 2, vector(0, 0, 1)) * translate_transf(vector(0.1, 0, 0));
    line.transform(t);
    for (int i = 0; i < 2; ++i) {
        // The polyline stores floats, so the expected value is rounded to float before the
        // transform and again after it. Only then can the results be compared exactly.
        position const want = position((float)pts[i].x(), (float)pts[i].y(), (float)pts[i].z()) * t;
        EXPECT_EQ(line.points()[3 * i], (float)want.x());
        EXPECT_EQ(line.points()[3 * i + 1], (float)want.y());
        EXPECT_EQ(line.points()[3 * i + 2], (float)want.z());
    }
    DL_arrow arrow(position(1, 0, 0), vector(0, 2, 0), 1.0, ARROW_NO_HEAD, ARROW_SIZE_NORMAL);
    arrow.transform(t);
    EXPECT_NEAR((arrow.base() - position(0.1, 1, 0)).len(), 0, 1e-12);
    // A direction is turned but not shifted, so the 0.1 must not appear in it.
    EXPECT_NEAR((arrow.direction() - vector(-2, 0, 0)).len(), 0, 1e-12);
}

TEST_F(DLItem, ViewDependentListChangesWithDirectionNotPan) {
    DL_view_dependent list(view);
    EXPECT_EQ(list.view_has_changed(view), 0);
    view3d other;
    // A list made for one view reports no change for another and draws nothing into it.
    EXPECT_EQ(list.view_has_changed(&other), 0);
    EXPECT_EQ(list.execute(&other, rgb_color(), 0), 0);
    view->pan(3, 2);
    EXPECT_EQ(list.view_has_changed(view), 0);
    // Moves the eye but not the target, which turns the line of sight; a pan leaves the direction
    // as it was.
    view->set_eye(view->get_eye() + vector(0, 5, 0));
    EXPECT_EQ(list.view_has_changed(view), 1);

    view->set_perspective(1);
    DL_view_dependent persp(view);
    EXPECT_EQ(persp.view_has_changed(view), 0);
    // Stays on the same line of sight but triples the distance to the target. For a perspective
    // list the distance matters even though the direction is unchanged.
    view->set_eye(view->get_eye() + 2.0 * (view->get_eye() - view->get_target()));
    EXPECT_EQ(persp.view_has_changed(view), 1);
    view->set_perspective(0);
    EXPECT_EQ(persp.view_has_changed(view), 1);
}

TEST_F(DLItem, SettingsAnswerThePreviousValue) {
    int const size = set_point_size(4);
    // Restores the saved size and checks in the same call that the setter answers the value it
    // replaces, here 4. The other settings follow the same pattern.
    EXPECT_EQ(set_point_size(size), 4);
    int const dyn = dynamic_silhouette_display(0);
    EXPECT_EQ(dynamic_silhouette_display(dyn), 0);
    point_style const style = set_point_style(POINT_DEFAULT);
    EXPECT_EQ(set_point_style(style), POINT_DEFAULT);
    DL_point p(position(1, 2, 3));
    EXPECT_EQ(p.draw(view), 1);
    EXPECT_EQ(view->get_point_size(), get_point_size());
    // The point was drawn directly into the view, which does not enter it in the global list.
    EXPECT_EQ(get_global_display_list().first(), nullptr);
}

TEST_F(DLItem, FindEntityReturnsTheDeepestOwningList) {
    // These are only two distinct addresses used as keys. No ENTITY lives there, so nothing on
    // this path may dereference them; the lookup has to compare pointers.
    ENTITY *const a = (ENTITY *)&view->calls, *const b = (ENTITY *)&view->driver;
    DL_parent top;
    auto *ea = new DL_entity(a);
    auto *eb = new DL_entity(b);
    ea->add(eb);
    top.add(ea);
    EXPECT_EQ(top.find_entity(a), ea);
    // The list for b lies inside the one for a, and the inner list is the answer, not the outer
    // one that also contains it.
    EXPECT_EQ(top.find_entity(b), eb);
    EXPECT_EQ(top.find_entity(nullptr), nullptr);
}

// Agrees to show display-list items, in contrast to the plain test_context, whose views are
// skipped below.
class item_context : public viewkit_test::test_context {
public:
    int dl_item_display_ok() override { return 1; }
};

TEST_F(DLItem, DisplayInAllViewsSkipsRefusingContextsAndRestoresEach) {
    auto *refusing = new viewkit_test::test_context;
    auto *taking = new item_context;
    auto *second = new item_view;
    auto *third = new item_view;
    second->set_rendering_context(refusing);
    third->set_rendering_context(taking);
    int const size = view->get_view_context().get_text_size();
    // Seven above the current size, so drawing has to change the view's text size and a missing
    // restore would show.
    DL_text text(position(0, 0, 0), "t", nullptr, size + 7);
    display_in_all_views(&text);
    EXPECT_EQ(view->calls.size(), 1u);
    EXPECT_TRUE(second->calls.empty());
    ASSERT_EQ(third->calls.size(), 1u);
    EXPECT_EQ(view->get_view_context().get_text_size(), size);
    EXPECT_EQ(third->get_view_context().get_text_size(), size);
    erase_from_all_views(&text);
    // Erasing draws the item a second time, in the background colour, so the count goes from one
    // to two.
    ASSERT_EQ(view->calls.size(), 2u);
    EXPECT_EQ(view->calls[1].color, rgb_color(0.25, 0.5, 0.75));
    EXPECT_TRUE(second->calls.empty());
    display_in_all_views(nullptr);
    EXPECT_EQ(view->calls.size(), 2u);
    // The contexts are detached first, then the views are deleted, then the contexts, so no view
    // is left holding a deleted context.
    second->set_rendering_context(nullptr);
    third->set_rendering_context(nullptr);
    delete second;
    delete third;
    delete refusing;
    delete taking;
}

TEST_F(DLItem, SketchArgsCarryTheirFields) {
    DL_entity *made = nullptr;
    transf const t = translate_transf(vector(1, 0, 0));
    SKETCH_ARGS args(made, rgb_color(1, 0, 0), 1, &t);
    SKETCH_ARGS copy(args);
    EXPECT_STREQ(copy.id(), "sketch");
    DL_entity item(nullptr);
    // The result field refers to the caller's pointer, and a copy refers to the same one, so
    // writing through the copy changes made.
    copy.result = &item;
    EXPECT_EQ(made, &item);
    EXPECT_EQ(copy.transform, &t);
    EXPECT_EQ(copy.all_edges, 1);
}

// Every polyline of the list as seen by a view looking along -x at a cylinder of radius 1
// about z: the silhouette is the two rulings at y = ±1.
void expect_rulings(item_view *v) {
    int lines = 0;
    for (call const &c : v->calls) {
        if (c.kind != "polyline")
            continue;
        ++lines;
        for (position const &p : c.points) {
            EXPECT_NEAR(fabs(p.y()), 1.0, 1e-6);
            EXPECT_NEAR(p.x(), 0.0, 1e-6);
        }
    }
    EXPECT_EQ(lines, 2);
}

TEST_F(DLItem, SilhouetteListsPerViewRenewedWhenTheDirectionChanges) {
    obri_test::round_body cyl;
    obri_test::in_board([&] { cyl = obri_test::make_cylinder_body(1.0, 2.0); });
    auto *second = new item_view;
    // Both views look along -x at the cylinder's middle, so either one must show the same two
    // rulings.
    for (item_view *v : {view, second}) {
        v->set_target(position(0, 0, 1));
        v->set_eye(position(10, 0, 1));
    }
    {
        DL_silhouette sil(cyl.side, nullptr);
        sil.draw(view);
        expect_rulings(view);
        sil.draw(second);
        expect_rulings(second);
        ASSERT_EQ(forward(sil).size(), 2u);
        // Kept to tell a reused list from a rebuilt one by its address.
        DL_item *const first_list = sil.first();
        EXPECT_EQ(first_list->get_view(), view);
        // Panning along the view keeps the list; a new direction replaces it.
        view->set_eye(position(10, 0.5, 1.5));
        // Eye and target have now both moved by (0, 0.5, 0.5). The direction differs between the
        // two calls, but the list is compared with the view only when drawn.
        view->set_target(position(0, 0.5, 1.5));
        sil.draw(view);
        EXPECT_EQ(sil.first(), first_list);
        view->set_eye(position(0, 10, 1));
        view->set_target(position(0, 0, 1));
        sil.draw(view);
        // The list for the old direction is gone and the new one was appended, so there are still
        // two and the second view's list has moved to the front.
        ASSERT_EQ(forward(sil).size(), 2u);
        EXPECT_EQ(sil.last()->get_view(), view);
        EXPECT_EQ(sil.first()->get_view(), second);
        // With dynamic silhouettes off no list is made.
        int const before = dynamic_silhouette_display(0);
        DL_silhouette still(cyl.side, nullptr);
        EXPECT_EQ(still.draw(view), 0);
        EXPECT_EQ(still.first(), nullptr);
        dynamic_silhouette_display(before);
    }
    // The temporary edges were rolled back: the body still has its own faces only.
    EXPECT_EQ(cyl.side->shell()->face(), cyl.faces.front());
    // The silhouette, whose lists refer to this view, was destroyed at the end of the block above.
    delete second;
}

}  // namespace
