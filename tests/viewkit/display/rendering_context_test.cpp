/*
 * Exercises rendering contexts and the manager that lists them: adding, updating, erasing,
 * fitting, moving views and deleting. The contexts under test log the calls made to their back
 * end, and the tests clear that log before a step and then count or order what the step caused.
 * What a context shows for a body is a datum found through the body, and live_data tells how many
 * exist, so leaks and early deletes show as a wrong number. Context one starts with the two views
 * v1 and v2, which is why one drawing of a body counts as two display_in_view calls.
 */
#include "viewkit/display/rendering_context.h"
#include "viewkit/display/figures.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kernutil/interrupt/interrupt.h"
#include "tests/viewkit/display/display_fixture.h"
#include "viewkit/color/attrib_rgb.h"
#include "viewkit/display/attrib_col.h"
#include "viewkit/drivers/driver_extrema.h"

namespace viewkit_test {
namespace {

using RenderingContext = DisplayTest;

// Gives 1 or 0 so that it compares directly with the table's columns. A lookup below zero means
// the entity is not in the list.
int listed(test_context *c, ENTITY *e) {
    ENTITY_LIST list;
    c->entities(list);
    return list.lookup(e) >= 0;
}

// An interrupt checker of the application: a signalled interrupt stops the operation.
void stop_when_signalled(char const *) {
    // Raising the error is what leaves the running operation; a checker that merely returned would
    // let it go on.
    if (check_interrupt())
        sys_error(SIGINT_FAULT);
}

// One row of the table: how the entity is added, how the back end behaves, and what must be found
// afterwards.
struct add_case {
    char const *name;
    // 0 adds the body, 1 a face of it.
    int face;
    // The display flag of the first add. A second add passes 1 whatever this says.
    int display;
    int twice;
    // 1 null datum, 2 compute raises, 3 compute signals an interrupt.
    int backend;
    // drawn and computes count back-end calls over both adds. An error of 1 means that the first
    // add must raise MATH_DOMAIN.
    int recorded, listed, drawn, computes, error;
};

class AddCases : public DisplayTest, public ::testing::WithParamInterface<add_case> {};

TEST_P(AddCases, StoresListsAndDraws) {
    add_case const &t = GetParam();
    if (t.backend == 1)
        one->null_data = 1;
    if (t.backend == 2)
        one->raise_in_compute = MATH_DOMAIN;
    if (t.backend == 3) {
        one->interrupt_in_compute = 1;
        set_obri_interrupt_checker(stop_when_signalled);
    }
    ENTITY *what = t.face ? (ENTITY *)block.faces[0] : (ENTITY *)block.body;
    // The error is caught here so that the checks below still run after a failing add.
    outcome const first = trapped([&] { one->add(what, t.display); });
    if (t.twice)
        one->add(what, 1);
    // The checker is shared by the whole process, and a pending interrupt outlives the add. Both
    // are reset before anything is checked, or they could disturb later operations.
    set_obri_interrupt_checker(nullptr);
    clear_interrupt();
    // The interrupted row expects 0 too: its add returns without an error and shows the failure
    // only by storing nothing.
    EXPECT_EQ(first.error_number(), t.error ? MATH_DOMAIN : 0);
    EXPECT_EQ(one->datum(block.body) != nullptr, t.recorded == 1);
    EXPECT_EQ(find_DISPLAY_ATTRIB(block.faces[0]), nullptr) << "the face itself carries nothing";
    if (t.recorded != 1) {
        EXPECT_EQ(find_DISPLAY_ATTRIB(block.body), nullptr);
    }
    EXPECT_EQ(listed(one, block.body), t.listed);
    EXPECT_EQ(listed(one, block.faces[0]), 0);
    EXPECT_EQ(one->count("display_in_view"), t.drawn);
    EXPECT_EQ(one->count("compute_data"), t.computes);
    for (logged_call const &c : one->calls("compute_data"))
        EXPECT_EQ(c.entity, block.body) << "the top-level owner is computed";
    // In the interrupted row the datum has already been computed when the operation fails, so a
    // count of 0 means that it was freed again.
    EXPECT_EQ(live_data, t.recorded ? 1 : 0) << "only a stored datum lives";
    // Each error bracket opened on the way must be closed again, also when the add was left by an
    // error.
    EXPECT_EQ(error_nesting(), 0);
}

// The first row reads: add a face with display 1, once, with a normal back end; then the body has
// a datum, is listed, is drawn twice (once for each view) and is computed once. The name becomes
// part of the test's name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, AddCases,
    ::testing::Values(add_case{"face_stores_and_lists_its_body", 1, 1, 0, 0, 1, 1, 2, 1, 0},
                      add_case{"again_does_nothing_even_with_display", 0, 0, 1, 0, 1, 1, 0, 1, 0},
                      add_case{"display_0_lists_without_drawing", 0, 0, 0, 0, 1, 1, 0, 1, 0},
                      add_case{"null_datum_leaves_no_record", 0, 1, 0, 1, 0, 0, 0, 1, 0},
                      add_case{"compute_raising_passes_the_error_out", 0, 1, 0, 2, 0, 0, 0, 1, 1},
                      add_case{"failed_bracket_frees_the_datum_and_draws_nothing", 0, 1, 0, 3, 0, 0, 0, 1, 0}),
    [](auto const &info) { return std::string(info.param.name); });

TEST_F(RenderingContext, DisplayDrawsInViewOrderRestoringEachViewContext) {
    std::vector<view3d *> const order = views_of(one);
    ASSERT_EQ(order.size(), 2u);
    for (view3d *v : order) {
        v->get_view_context().set_foreground_color(rgb_color(0, 0, 1));
        // Set apart from the view context's blue, so the later check can tell a restored driver
        // from one left in the back end's colour.
        driver_of(v)->foreground = 3;
    }
    // Setting up the views may already have flushed, so only the difference counts.
    int const flushes1 = driver_of(v1)->flushes, flushes2 = driver_of(v2)->flushes;
    one->add(block.body, 1);
    std::vector<logged_call> const drawn = one->calls("display_in_view");
    ASSERT_EQ(drawn.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(drawn[i].view, order[i]);
        EXPECT_EQ(drawn[i].entity, block.body);
        EXPECT_EQ(drawn[i].data, one->datum(block.body));
        EXPECT_TRUE(one->foreground_seen[i] == rgb_color(0, 0, 1));
        // The back end drew in red; the view's driver was given its own colour back.
        EXPECT_EQ(driver_of(order[i])->foreground, 3);
    }
    // Each view's flush, and flush_graphics the active view's once more.
    view3d *active = get_All_Views().get_active_viewport();
    EXPECT_EQ(driver_of(v1)->flushes - flushes1 + driver_of(v2)->flushes - flushes2, 3);
    EXPECT_TRUE(active == v1 || active == v2);
    // The entity enters the list after it has been drawn, as the last step of add.
    EXPECT_EQ(one->log.back().what, "entlist_add");
}

TEST_F(RenderingContext, EraseEndsWithTheListRemovalEvenForAPart) {
    one->add(block.body, 1);
    one->log.clear();
    // The datum is looked up on the body but erased under the face. Erase does not climb to the
    // owner, so the face is what the list removal receives.
    void *data = one->find_data(block.body);
    one->erase(block.faces[2], data);
    ASSERT_FALSE(one->log.empty());
    EXPECT_EQ(one->count("erase_from_view"), 2);
    EXPECT_EQ(one->log.back().what, "entlist_remove");
    EXPECT_EQ(one->log.back().entity, block.faces[2]);
    // Nothing to erase: nothing at all.
    one->log.clear();
    one->erase(block.edges[0], nullptr);
    EXPECT_TRUE(one->log.empty());
}

TEST_F(RenderingContext, UpdateRecomputesOnlyWhatHasADatum) {
    one->update(block.body);
    EXPECT_TRUE(one->log.empty()) << "no datum: nothing";
    one->add(block.body, 1);
    // The number is kept, not the pointer, because update frees the datum. A greater serial then
    // proves that a new one was made.
    int const old = one->datum(block.body)->serial;
    one->log.clear();
    one->update(block.body);
    EXPECT_EQ(one->count("erase_from_view"), 2);
    EXPECT_EQ(one->count("delete_data"), 1);
    EXPECT_EQ(one->count("display_in_view"), 2);
    ASSERT_NE(one->datum(block.body), nullptr);
    EXPECT_GT(one->datum(block.body)->serial, old);
    // The add made the first revision and the update the second.
    EXPECT_EQ(find_DISPLAY_ATTRIB(block.body)->revision(), 2);
    EXPECT_EQ(live_data, 1);
    // A new null datum leaves it erased.
    one->null_data = 1;
    one->update(block.body);
    EXPECT_EQ(one->datum(block.body), nullptr);
    EXPECT_EQ(live_data, 0);
}

TEST_F(RenderingContext, RollReplacesTheDatumWithoutErasing) {
    one->roll(block.body);
    EXPECT_TRUE(one->log.empty()) << "no attribute: nothing";
    one->add(block.body, 1);
    counted_datum *old = one->datum(block.body);
    // Kept only to compare addresses. Roll deletes the datum, so it must not be read through this
    // pointer.
    void *const old_address = old;
    one->log.clear();
    one->roll(block.body);
    EXPECT_EQ(one->count("erase_from_view"), 0);
    std::vector<logged_call> const dropped = one->calls("delete_data");
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].data, old_address);
    EXPECT_EQ(one->count("display_in_view"), 2);
    // Checked against null and not against the old address, which a new datum might be given
    // again.
    EXPECT_NE(one->find_data(block.body), nullptr);
    EXPECT_EQ(live_data, 1);
}

TEST_F(RenderingContext, HighlightAndColourGoThroughTheDatum) {
    one->highlight(block.body, 1);
    one->set_color(block.body, rgb_color(1, 0, 0));
    // Counts cannot be negative, so a sum of 0 means that none of the three calls was made.
    EXPECT_EQ(one->count("highlight_in_view") + one->count("set_data_color") + one->count("display_in_view"), 0)
        << "without a datum nothing happens";
    one->add(block.body, 1);
    one->log.clear();
    one->highlight(block.body, 1);
    std::vector<logged_call> const lit = one->calls("highlight_in_view");
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_EQ(lit[0].on, 1);
    one->set_color(block.body, rgb_color(1, 0, 0));
    EXPECT_EQ(one->count("set_data_color"), 1);
    EXPECT_TRUE(one->datum(block.body)->color == rgb_color(1, 0, 0));
    // The log was cleared after the add, so these two are the redraw in the new colour, one for
    // each view.
    EXPECT_EQ(one->count("display_in_view"), 2);
}

TEST_F(RenderingContext, ViewsMoveBetweenContextsAndRefreshDrawsEverything) {
    two->add_view(v1);
    EXPECT_EQ(v1->get_rendering_context(), two);
    EXPECT_FALSE(one->find_view(v1));
    EXPECT_TRUE(two->find_view(v1));
    EXPECT_EQ(two->count("display_all"), 1) << "a view added is refreshed";
    // A null view is passed over. The single display_all counted below comes from refresh_all, and
    // it goes to v2 because v1 has moved to the other context.
    one->refresh(nullptr);
    one->refresh_all();
    ASSERT_EQ(one->count("display_all"), 1);
    EXPECT_EQ(one->calls("display_all")[0].view, v2);
    // The view refreshes through its context.
    v1->refresh();
    EXPECT_EQ(two->count("display_all"), 2);
    // A view deleted leaves its context.
    delete v2;
    EXPECT_FALSE(one->find_view(v2));
    // The fixture's pointer must not go on naming the deleted view.
    v2 = nullptr;
}

TEST_F(RenderingContext, FitWithNothingDisplayedLeavesTheView) {
    obri_camera const before = v1->get_camera();
    one->update_view_extrema(v1);
    one->recenter_view(v1);
    // Compared with exactly 0, as the camera has to stay untouched and not be computed anew to
    // nearly the same place.
    EXPECT_EQ((v1->get_eye() - before.GetPosition()).len(), 0.0);
    EXPECT_EQ((v1->get_target() - before.GetTarget()).len(), 0.0);
    EXPECT_EQ(v1->get_width(), before.GetWidth());
}

TEST_F(RenderingContext, FitMeasuresTheEightCornersOfTheBox) {
    v1->set_eye(position(10, -20, 30));
    v1->set_target(position(0, 0, 0));
    one->add(block.body, 1);
    // An independent extents view fed the corners in the same order.
    view_3d_extrema by_hand(v1);
    position const corners[8] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0},
                                 {0, 2, 2}, {0, 0, 2}, {4, 0, 2}, {4, 2, 2}};
    for (position const &p : corners)
        by_hand.draw_point_3d(p);
    by_hand.recompute_parameters();
    one->update_view_extrema(v1);
    EXPECT_LT((v1->get_target() - by_hand.get_target()).len(), 1e-9);
    EXPECT_LT((v1->get_eye() - by_hand.get_eye()).len(), 1e-9);
    EXPECT_NEAR(v1->get_width(), by_hand.get_width(), 1e-9);
    EXPECT_NEAR(v1->get_height(), by_hand.get_height(), 1e-9);
    // Every corner lands inside the view's window.
    v1->compute_ctm();
    for (position const &p : corners) {
        float x = 0, y = 0;
        v1->world_to_drawable(p, x, y);
        // The limits leave half a pixel beyond 0 and 100 for rounding.
        EXPECT_GE(x, -0.5f);
        EXPECT_LE(x, 100.5f);
        EXPECT_GE(y, -0.5f);
        EXPECT_LE(y, 100.5f);
    }
    // Through the view functions as well.
    EXPECT_EQ(zoom_all_in_view(v2, 1.0, 0), 1);
    EXPECT_EQ(recenter_view(v2, 0), 1);
}

TEST_F(RenderingContext, ScaleUpdatesEveryDisplayedEntityAndRefreshes) {
    one->add(block.body, 1);
    one->log.clear();
    manager->update_display_scale(2.0);
    // One body is displayed, so one datum is replaced; the two display_all calls are one for each
    // view.
    EXPECT_EQ(one->count("delete_data"), 1);
    EXPECT_EQ(one->count("display_all"), 2);
    EXPECT_EQ(live_data, 1);
}

TEST_F(RenderingContext, DebugNamesTheType) {
    entity_test::captured_file out;
    FILE *before = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    two->debug(0);
    // The debug file is a global setting, so it is put back before the first check.
    set_debug_file_ptr(before);
    EXPECT_EQ(out.text(), "Rendering Context Type = ctx_two\n");
    EXPECT_TRUE(one->is_a(ctx_one_type));
    // A context answers only to its own type here, not to the general one.
    EXPECT_FALSE(one->is_a(Rendering_Context_Type));
}

// ---- the manager

TEST_F(RenderingContext, ManagerListAndFinders) {
    EXPECT_EQ(manager->first_rendering_context(), one);
    EXPECT_EQ(one->next(), two);
    EXPECT_EQ(two->get_rendering_manager(), manager);
    // A name may be cut short: "ctx_t" finds ctx_two. A name longer than the type's, as in the
    // next line, finds nothing.
    EXPECT_EQ(manager->find_rendering_context("ctx_t"), two);
    EXPECT_EQ(manager->find_rendering_context("ctx_one_and_more"), nullptr);
    EXPECT_EQ(manager->find_rendering_context(""), one);
    EXPECT_EQ(manager->find_rendering_context(ctx_two_type), two);
    EXPECT_EQ(manager->find_rendering_context(v2), one);
    manager->add_rendering_context(nullptr);
    // A null context and one already in the list are both ignored. Linking two a second time would
    // corrupt the chain.
    manager->add_rendering_context(two);
    EXPECT_EQ(two->next(), nullptr) << "listed once";
    manager->set_default_rendering_context(one);
    EXPECT_EQ(manager->first_rendering_context(), one);
    EXPECT_EQ(one->next(), two);
    // Making a context the default moves it to the front: one, two becomes two, one, and the chain
    // still ends after the last.
    manager->set_default_rendering_context(two);
    EXPECT_EQ(manager->first_rendering_context(), two);
    EXPECT_EQ(two->next(), one);
    EXPECT_EQ(one->next(), nullptr);
    EXPECT_EQ(manager->find_rendering_context(""), two);

    // With no contexts the finders answer null and do not fail.
    RENDERING_MANAGER empty;
    EXPECT_EQ(empty.first_rendering_context(), nullptr);
    EXPECT_EQ(empty.find_rendering_context(""), nullptr);
    EXPECT_EQ(empty.find_rendering_context(ctx_one_type), nullptr);
    EXPECT_EQ(empty.find_rendering_context(v1), nullptr);
    EXPECT_EQ(empty.get_auto_display(), 1);
}

TEST_F(RenderingContext, ManagerDisplaysInEveryContext) {
    manager->display(block.faces[1]);
    EXPECT_NE(one->find_data(block.body), nullptr);
    EXPECT_NE(two->find_data(block.body), nullptr);
    EXPECT_EQ(manager->is_displayed(block.body), 1);
    DISPLAY_ATTRIB *attrib = find_DISPLAY_ATTRIB(block.body);
    // The first call starts a walk that the attribute itself remembers, and each next call moves
    // it on, so the order of these three lines matters.
    EXPECT_EQ(attrib->get_first_rendering_context(), two) << "newest first";
    EXPECT_EQ(attrib->get_next_rendering_context(), one);
    EXPECT_EQ(attrib->get_next_rendering_context(), nullptr);
    // An edge carries no display record of its own; the manager is found through the body it
    // belongs to.
    EXPECT_EQ(get_rendering_manager(block.edges[3]), manager);
    manager->erase(block.body);
    EXPECT_EQ(manager->is_displayed(block.body), 0);
    EXPECT_EQ(live_data, 0);
}

TEST_F(RenderingContext, ManagerAddColoursOnlyTheUncolouredAndShowsNothing) {
    ENTITY *coloured = block.faces[0];
    operation([&] { new ATTRIB_COL(coloured, 5); });
    set_default_color(rgb_color(0, 0, 1));
    manager->add(block.faces[1], 0);
    // With flag 0 the face gets no colour attribute, so the one found after the next add comes
    // from flag 1.
    EXPECT_EQ(find_attrib(block.faces[1], ATTRIB_KW_TYPE, ATTRIB_RGB_TYPE), nullptr) << "flag 0";
    manager->add(block.faces[1], 1);
    auto *rgb = static_cast<ATTRIB_RGB *>(find_attrib(block.faces[1], ATTRIB_KW_TYPE, ATTRIB_RGB_TYPE));
    ASSERT_NE(rgb, nullptr);
    EXPECT_TRUE(rgb->color() == rgb_color(0, 0, 1));
    manager->add(coloured, 1);
    // The face already has colour 5, so the default blue must neither replace it nor be added
    // beside it.
    EXPECT_EQ(find_attrib(coloured, ATTRIB_KW_TYPE, ATTRIB_RGB_TYPE), nullptr);
    EXPECT_EQ(find_ATTRIB_COL(coloured)->colour(), 5);
    EXPECT_EQ(manager->is_displayed(block.body), 0);
    EXPECT_EQ(one->count("compute_data") + two->count("compute_data"), 0);
}

TEST_F(RenderingContext, ManagerDestructorDeletesContextsAndTheirViews) {
    // Counted up as the contexts and drivers are destroyed. They are locals so that they can still
    // be read once the manager is gone.
    int contexts_gone = 0, drivers_gone = 0;
    auto *mine = new RENDERING_MANAGER(new test_context(ctx_one_type, &contexts_gone));
    mine->add_rendering_context(new test_context(ctx_two_type, &contexts_gone));
    mine->add_view(view_with_driver(50, 50, &drivers_gone));
    mine->add_view(view_with_driver(50, 50, &drivers_gone), mine->find_rendering_context("ctx_two"));
    mine->display(block.body);
    // Each of the two contexts computes a datum of its own for the same body.
    EXPECT_EQ(live_data, 2);
    mine->Activate();
    EXPECT_EQ(active_rendering_manager(), mine);
    // Taken just before the delete, because the fixture's views are in the same global list.
    int const views_before = get_All_Views().count();
    delete mine;
    EXPECT_EQ(contexts_gone, 2);
    EXPECT_EQ(drivers_gone, 2);
    EXPECT_EQ(get_All_Views().count(), views_before - 2);
    EXPECT_EQ(active_rendering_manager(), nullptr);
    EXPECT_EQ(live_data, 0) << "the contexts removed what they showed";
    EXPECT_EQ(is_displayed(block.body), 0);
}

TEST_F(RenderingContext, RemovingAContextDeletesIt) {
    int gone = 0;
    auto *extra = new test_context(ctx_two_type, &gone);
    manager->remove_rendering_context(extra);
    // The manager deletes only what it lists, so extra is still alive and can be added next.
    EXPECT_EQ(gone, 0) << "not listed: nothing";
    manager->add_rendering_context(extra);
    EXPECT_EQ(two->next(), extra);
    // From here on extra is deleted and may only be judged by the counter.
    manager->remove_rendering_context(extra);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(two->next(), nullptr);
}

// A context taken from another manager belongs to the new one alone: deleting both managers
// deletes it once (the sanitizers see a second delete).
TEST_F(RenderingContext, DefaultFromAnotherManagerLeavesTheOldOne) {
    int gone = 0;
    auto *other = new RENDERING_MANAGER(new test_context(ctx_one_type, &gone));
    rendering_context *moved = new test_context(ctx_two_type, &gone);
    other->add_rendering_context(moved);
    manager->set_default_rendering_context(moved);
    EXPECT_EQ(manager->first_rendering_context(), moved);
    EXPECT_EQ(moved->next(), one);
    EXPECT_EQ(moved->get_rendering_manager(), manager);
    EXPECT_FALSE(other->contains_rendering_context(moved));
    EXPECT_EQ(other->first_rendering_context()->next(), nullptr);
    delete other;
    // Only the old manager's remaining context has gone. The moved one follows with its new
    // manager, which brings the counter to 2; the fixture's own contexts do not count here.
    EXPECT_EQ(gone, 1);
    delete manager;
    // The test has deleted the fixture's manager itself, so the pointer must not be left naming
    // it.
    manager = nullptr;
    EXPECT_EQ(gone, 2);
}

TEST_F(RenderingContext, AutoDisplayStartsFromTheOption) {
    option_header *opt = find_option("auto_display");
    ASSERT_NE(opt, nullptr);
    EXPECT_EQ(opt->on(), 1);
    opt->push(0);
    RENDERING_MANAGER off;
    opt->pop();
    // The option is back at 1 by now. The manager still answers 0 because it read the option when
    // it was constructed.
    EXPECT_EQ(off.get_auto_display(), 0);
    RENDERING_MANAGER on;
    EXPECT_EQ(on.get_auto_display(), 1);
    on.set_auto_display(0);
    EXPECT_EQ(on.get_auto_display(), 0);
}

// Both would delete the views, lights and contexts they shared.
static_assert(!std::is_copy_constructible_v<test_context> && !std::is_copy_assignable_v<test_context>);
static_assert(!std::is_copy_constructible_v<RENDERING_MANAGER> && !std::is_copy_assignable_v<RENDERING_MANAGER>);

TEST_F(RenderingContext, TheBaseAnswersOfLaterWork) {
    EXPECT_EQ(one->compute_light(block.body), nullptr);
    ENTITY_LIST list;
    // The base's figure is a display-list figure of its own sketches.
    rendering_figure *fig = one->make_figure(list, v1);
    EXPECT_NE(dynamic_cast<display_list_figure *>(fig), nullptr);
    // The figure belongs to the caller, who has to delete it.
    delete fig;
    EXPECT_EQ(one->make_deformable(list, v1), nullptr);
    EXPECT_EQ(one->pick(nullptr), 0);
    EXPECT_EQ(one->dl_item_display_ok(), 0);
    EXPECT_EQ(one->GetRenderToBitmap(), 0);
    EXPECT_FLOAT_EQ(one->get_wire_width(), 2.0f);
    EXPECT_FALSE(is_light_entity(block.body));
    EXPECT_FALSE(is_light_entity(nullptr));
}

}  // namespace
}  // namespace viewkit_test
