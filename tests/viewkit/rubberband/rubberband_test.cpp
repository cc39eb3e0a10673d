/*
 * Drives the shared stack of rubberband managers with made-up pick events and checks what the
 * drivers hear and which pixels they light. A driver joins the current manager, hears start on the
 * first event in a view, update on later ones there, and stop when the cursor enters another view
 * or a new manager is pushed. Logging drivers check the order of these calls, while figure and
 * camera drivers are compared with closed forms or with a second view moved directly. The stack
 * and the angle scale outlive a test, so the fixture resets them.
 */
#include "viewkit/rubberband/rubberband.h"

#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "tests/viewkit/display/display_fixture.h"
#include "tools/obri/raster_driver.h"
#include "viewkit/dlist/dl_item.h"
#include "viewkit/input/input_events.h"
#include "viewkit/rubberband/rubberband_drivers.h"
#include "viewkit/view/view3d.h"

namespace {

// Logs its calls by name into a shared log.
class logging_driver : public rubberband_driver {
public:
    // Borrowed from the fixture. It must outlive the drivers, as stop and end still write here
    // while TearDown clears them.
    std::vector<std::string> *log;
    std::string name;
    int *deleted;
    int raise_in_init = 0;
    // Negative asks for no clear. From 0 up the value goes to rb_clear_drivers inside update, and
    // clear_answer must then be set, since the result is written through it.
    int clear_in_update = -1;
    int *clear_answer = nullptr;
    logging_driver(std::vector<std::string> *l, std::string n, int *d = nullptr)
        : log(l), name(std::move(n)), deleted(d) {}
    void start(pick_event const &) override { log->push_back(name + ".start"); }
    void update(pick_event const &) override {
        log->push_back(name + ".update");
        if (clear_in_update >= 0)
            *clear_answer = rb_clear_drivers(clear_in_update);
    }
    void stop() override { log->push_back(name + ".stop"); }
    void init() override {
        log->push_back(name + ".init");
        if (raise_in_init)
            sys_error(raise_in_init);
    }
    void end() override { log->push_back(name + ".end"); }
    void delete_view_notify(view3d const *) override { log->push_back(name + ".deleted_view"); }

protected:
    // Protected, so a test cannot delete a driver directly: it goes when its last use is lost, and
    // the counter records that.
    ~logging_driver() override {
        if (deleted)
            ++*deleted;
    }
};

// Two raster views 400 × 300 looking down the z axis; drivers and managers cleared after.
class Rubberbands : public ModellerTest {
protected:
    raster_driver *d1 = nullptr, *d2 = nullptr;
    view3d *v1 = nullptr, *v2 = nullptr;
    std::vector<std::string> log;
    double saved_scale = 1;
    void SetUp() override {
        ModellerTest::SetUp();
        v1 = raster_view(400, 300, d1);
        v2 = raster_view(400, 300, d2);
        saved_scale = rubberband_view::m_angleScale;
    }
    void TearDown() override {
        // Drivers go before the views, since deleting a view notifies those still listed. The
        // argument 1 drops the manager too, where 0 would leave it empty.
        rb_clear_drivers(1);
        rubberband_view::m_angleScale = saved_scale;
        delete v1;
        delete v2;
        ModellerTest::TearDown();
    }
    // rb_add_driver has already called init when it returns. The pointer given back stays good
    // only while the manager, or a use taken by the test, keeps the driver.
    logging_driver *add(char const *name, int *deleted = nullptr) {
        auto *d = new logging_driver(&log, name, deleted);
        rb_add_driver(d);
        return d;
    }
    // Row by row from y = 0 with three bytes to a pixel, so a 400 × 300 view gives 360000 bytes.
    std::vector<uint8_t> pixels(raster_driver const *d) const {
        std::vector<uint8_t> out;
        for (int y = 0; y < d->height(); ++y)
            for (int x = 0; x < d->width(); ++x)
                out.insert(out.end(), d->pixel(x, y), d->pixel(x, y) + 3);
        return out;
    }
    // Looks at the first channel alone; a view with nothing drawn, or with its figure erased,
    // counts 0.
    static int lit(raster_driver const *d) {
        int n = 0;
        for (int y = 0; y < d->height(); ++y)
            for (int x = 0; x < d->width(); ++x)
                n += d->pixel(x, y)[0] != 0;
        return n;
    }
    // The cursor's point on the working plane z = 0.
    position model(view3d *v, int x, int y) {
        position p(0, 0, 0);
        v->drawable_to_world(x, y, p);
        return p;
    }
};

TEST_F(Rubberbands, ManagersStackAndDriversHearNewestFirst) {
    add("a");
    add("b");
    EXPECT_EQ(log, (std::vector<std::string>{"a.init", "b.init"}));
    log.clear();
    // The first event in a view only starts the drivers; the second is the first they hear as an
    // update.
    rb_update_notify(pick_event(1, 1, 0, v1));
    rb_update_notify(pick_event(2, 2, 0, v1));
    EXPECT_EQ(log, (std::vector<std::string>{"b.start", "a.start", "b.update", "a.update"}));
    log.clear();
    // A move into the second view stops the drivers in the first and starts them there.
    rb_update_notify(pick_event(3, 3, 0, v2));
    EXPECT_EQ(log, (std::vector<std::string>{"b.stop", "a.stop", "b.start", "a.start"}));
    log.clear();
    rubberband_manager *outer = static_cast<rubberband_manager *>(rb_list(0));
    // Pushing stops the outer manager's drivers without ending them, so they are still listed
    // after the pop.
    rubberband_manager *inner = rb_push();
    EXPECT_EQ(log, (std::vector<std::string>{"b.stop", "a.stop"}));
    EXPECT_EQ(inner->previous(), outer);
    EXPECT_EQ(rb_list(0), inner);
    EXPECT_EQ(rb_list(1), outer);
    EXPECT_EQ(rb_list(2), nullptr);
    EXPECT_EQ(init(rb_list(0)), nullptr);
    add("c");
    log.clear();
    // Deleting a view reaches every manager of the stack, current first.
    rb_delete_view_notify(v1);
    EXPECT_EQ(log, (std::vector<std::string>{"c.deleted_view", "b.deleted_view", "a.deleted_view"}));
    log.clear();
    EXPECT_EQ(rb_pop(), outer);
    // No event came after c was added, so it was never started, yet the pop sends it stop before
    // end.
    EXPECT_EQ(log, (std::vector<std::string>{"c.stop", "c.end"}));
    // init rewinds the list and gives its newest driver, and next steps on from there, so the two
    // calls depend on each other's order.
    rubberband_driver *first = init(rb_list(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<logging_driver *>(first)->name, "b");
    EXPECT_EQ(static_cast<logging_driver *>(next(rb_list(0)))->name, "a");
    EXPECT_EQ(next(rb_list(0)), nullptr);
    // The first pop removes the last manager and has none below to return; the second finds the
    // stack already empty.
    EXPECT_EQ(rb_pop(), nullptr);
    EXPECT_EQ(rb_pop(), nullptr);
}

// If the base name matched, the first removal would take all three drivers. The count stays 3, and
// the circle name then takes both circles, on either side of the line.
TEST_F(Rubberbands, RemovingByNameMatchesOnlyTheClassOwnName) {
    rb_add_driver(new rubberband_circle(position(0, 0, 0), rubberband_circle::CENTER_EDGE));
    rb_add_driver(new rubberband_line(position(0, 0, 0)));
    rb_add_driver(new rubberband_circle(position(1, 0, 0), rubberband_circle::DIAMETER));
    EXPECT_EQ(rb_list(0)->count(), 3);
    rb_remove_driver("Rubberband_Driver");
    EXPECT_EQ(rb_list(0)->count(), 3);
    rb_remove_driver("Circle_Rubberband_Driver");
    ASSERT_EQ(rb_list(0)->count(), 1);
    EXPECT_TRUE(init(rb_list(0))->is_a("Line_Rubberband_Driver"));
    EXPECT_FALSE(init(rb_list(0))->is_a("Rubberband_Driver"));
}

TEST_F(Rubberbands, UseCountsDecideWhetherARemovedDriverGoes) {
    int deleted = 0;
    logging_driver *kept = new logging_driver(&log, "kept", &deleted);
    // One use is the application's and one the list's, so removal takes kept from 2 to 1 and lose
    // takes it to 0. The other driver has only the list's use and goes on removal.
    kept->increment_use();
    rb_add_driver(kept);
    logging_driver *gone = add("gone", &deleted);
    rb_remove_driver(gone);
    EXPECT_EQ(deleted, 1);
    rb_remove_driver(kept);
    EXPECT_EQ(deleted, 1) << "the application's use keeps it";
    EXPECT_EQ(kept->use_count(), 1);
    kept->lose();
    EXPECT_EQ(deleted, 2);
}

TEST_F(Rubberbands, AClearAskedDuringANotificationWaitsForItsEnd) {
    int deleted = 0;
    logging_driver *d = add("a", &deleted);
    // Uses up the start, so that the next event reaches update, where the clear is asked.
    rb_update_notify(pick_event(1, 1, 0, v1));
    // Neither 0 nor 1, the two answers expected in this test, so an update that never ran would
    // show.
    int answer = -2;
    d->clear_in_update = 0;
    d->clear_answer = &answer;
    rb_update_notify(pick_event(2, 2, 0, v1));
    // 0 tells that the clear was put off. Done at once, it would delete d while its own update is
    // still running.
    EXPECT_EQ(answer, 0);
    // d is gone now: the clear ran when the notification returned.
    EXPECT_EQ(deleted, 1);
    // The postponed clear was asked with 0 and keeps the manager, now empty. With 1 and no
    // notification under way it happens at once, returns 1 and removes the manager.
    ASSERT_NE(rb_list(0), nullptr);
    EXPECT_EQ(rb_list(0)->count(), 0);
    EXPECT_EQ(rb_clear_drivers(1), 1);
    EXPECT_EQ(rb_list(0), nullptr);
}

TEST_F(Rubberbands, ADriverFailingItsInitTakesItsManagerButNotTheOneBelow) {
    add("outer");
    rubberband_manager *outer = static_cast<rubberband_manager *>(rb_list(0));
    // This inner manager is the one lost when init fails; the outer one becomes current again with
    // its single driver.
    rb_push();
    auto *bad = new logging_driver(&log, "bad");
    bad->raise_in_init = SIGSEGV_FAULT;
    outcome const out = viewkit_test::trapped([&] { rb_add_driver(bad); });
    EXPECT_EQ(out.error_number(), SIGSEGV_FAULT);
    EXPECT_EQ(rb_list(0), outer);
    EXPECT_EQ(rb_list(0)->count(), 1);
}

TEST_F(Rubberbands, TheMousePathNotifiesTheDrivers) {
    add("a");
    log.clear();
    pick_event move(5, 5, 0, v1);
    // The move is the first event in v1 and gives a start, the drag in the same view an update,
    // and the end of the drag a stop.
    processMouseEvent(MOUSE_MOVE, move);
    processMouseEvent(MOUSE_DRAG, move);
    processMouseEvent(MOUSE_DRAG_END, move);
    EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.update", "a.stop"}));
    // Deleting a view tells the drivers through the view manager.
    log.clear();
    raster_driver *small = nullptr;
    view3d *third = raster_view(10, 10, small);
    delete third;
    EXPECT_EQ(log, (std::vector<std::string>{"a.deleted_view"}));
}

// ---- figure drivers

TEST_F(Rubberbands, ALineShowsOnlyItsNewestPosition) {
    auto *line = new rubberband_line(position(0, 0, 0));
    rb_add_driver(line);
    rb_update_notify(pick_event(300, 100, 0, v1));
    EXPECT_GT(lit(d1), 0);
    // The first line has to be erased before the new one is drawn: one pixel left from it would
    // break the comparison below.
    rb_update_notify(pick_event(350, 250, 0, v1));
    position const end = model(v1, 350, 250);
    EXPECT_NEAR(line->get_end().x(), end.x(), 1e-9);
    EXPECT_NEAR(line->get_end().y(), end.y(), 1e-9);
    // The same line drawn alone in a clean view of the same camera.
    raster_driver *fresh = nullptr;
    view3d *alone = raster_view(400, 300, fresh);
    float const xyz[6] = {0, 0, 0, (float)end.x(), (float)end.y(), 0};
    alone->set_rubberband_mode(1);
    alone->draw_polyline_3d(2, xyz, 0);
    alone->set_rubberband_mode(0);
    EXPECT_EQ(pixels(d1), pixels(fresh));
    delete alone;
    // Stopping erases it.
    rb_stop_notify();
    EXPECT_EQ(lit(d1), 0);
}

TEST_F(Rubberbands, RectangleCornersAreTheEndsFeetOnTheAxisLines) {
    auto *r = new rubberband_rectangle(position(1, 2, 0));
    rb_add_driver(r);
    rb_update_notify(pick_event(300, 60, 0, v1));
    position const end = model(v1, 300, 60);
    EXPECT_NEAR(r->get_end_corner().x(), end.x(), 1e-9);
    struct {
        int i;
        double x, y;
    } const cases[] = {{0, 1, 2}, {1, end.x(), 2}, {2, end.x(), end.y()}, {3, 1, end.y()}, {4, 1, 2}};
    // Corner 1 takes the end's x and the start's y, corner 3 the reverse, and corner 4 repeats
    // corner 0 to close the outline.
    for (auto const &c : cases) {
        EXPECT_NEAR(r->corner(c.i).x(), c.x, 1e-5) << c.i;
        EXPECT_NEAR(r->corner(c.i).y(), c.y, 1e-5) << c.i;
    }
    EXPECT_GT(lit(d1), 0);
    rb_stop_notify();
    EXPECT_EQ(lit(d1), 0);
}

TEST_F(Rubberbands, CirclesCloseAndFollowTheirKind) {
    auto *c = new rubberband_circle(position(0, 0, 0), rubberband_circle::CENTER_EDGE);
    rb_add_driver(c);
    rb_update_notify(pick_event(300, 150, 0, v1));
    position const edge = model(v1, 300, 150);
    EXPECT_NEAR(c->get_radius(), (edge - position(0, 0, 0)).len(), 1e-9);
    // 25 points make 24 chords, as the last point repeats the first.
    ASSERT_EQ(c->get_num_display_points(), 25);
    position const p0 = c->display_point(0), p24 = c->display_point(24);
    EXPECT_NEAR(p0.x(), p24.x(), 1e-5);
    EXPECT_NEAR(p0.y(), p24.y(), 1e-5);
    for (int i = 0; i < 25; ++i)
        EXPECT_NEAR((c->display_point(i) - position(0, 0, 0)).len(), c->get_radius(), 1e-4) << i;
    // A request for 2 is raised to 4, which with the closing point is still a triangle.
    c->set_num_display_points(2);
    EXPECT_EQ(c->get_num_display_points(), 4);
    rb_clear_drivers(0);

    auto *d = new rubberband_circle(position(-10, 0, 0), rubberband_circle::DIAMETER);
    rb_add_driver(d);
    rb_update_notify(pick_event(300, 150, 0, v1));
    position const far = model(v1, 300, 150);
    // Start and cursor are the two ends of the diameter, so the centre is halfway, at x = (-10 +
    // far.x) / 2.
    EXPECT_NEAR(d->get_center().x(), (far.x() - 10) / 2, 1e-9);
    EXPECT_NEAR(d->get_center().y(), far.y() / 2, 1e-9);
    rb_clear_drivers(0);
    EXPECT_EQ(lit(d1), 0);

    // Through three points: collinear ones show nothing, the next update starts again.
    position const a = model(v1, 100, 150), b = model(v1, 200, 150);
    auto *t = new rubberband_circle(a, b, 1);
    rb_add_driver(t);
    // Pixels 100, 200 and 300 on row 150 lie on one line, which no circle passes through; (200,
    // 50) is off it.
    rb_update_notify(pick_event(300, 150, 0, v1));
    EXPECT_EQ(lit(d1), 0);
    rb_update_notify(pick_event(200, 50, 0, v1));
    EXPECT_GT(lit(d1), 0);
    position const third = model(v1, 200, 50);
    for (position const &p : {a, b, third})
        EXPECT_NEAR((p - t->get_center()).len(), t->get_radius(), 1e-6);
}

TEST_F(Rubberbands, AWindowShowsOnlyInTheViewWhereItBegan) {
    rb_add_driver(new rubberband_window(pick_event(50, 50, 1, v1)));
    rb_update_notify(pick_event(120, 90, 0, v2));
    EXPECT_EQ(lit(d2), 0);
    rb_update_notify(pick_event(120, 90, 0, v1));
    EXPECT_GT(lit(d1), 0);
    // The box runs from (50, 50) to (120, 90). The probes sit at mid-side, y = 70 and x = 85, away
    // from corners where another side could light them.
    EXPECT_NE(d1->pixel(50, 70)[0], 0) << "the left side";
    EXPECT_NE(d1->pixel(120, 70)[0], 0) << "the right side";
    EXPECT_NE(d1->pixel(85, 90)[0], 0) << "the bottom";
    rb_stop_notify();
    EXPECT_EQ(lit(d1), 0);
}

// ---- camera moves

TEST_F(Rubberbands, CameraMovesFollowClosedForms) {
    // 400 × 300: the size is the smaller side, the units per pixel the window's width over 400.
    auto *pan = new rubberband_view(pick_event(200, 150, 1, v1), rubberband_view::PAN, 0);
    EXPECT_EQ(pan->get_size(), 300);
    double const upp = v1->get_width() / 400;
    EXPECT_NEAR(pan->get_units_per_pixel(), upp, 1e-12);
    rb_add_driver(pan);
    rb_update_notify(pick_event(200, 150, 1, v1));
    position const eye = v1->get_eye(), target = v1->get_target();
    // The cursor goes 10 pixels right and 20 up. Screen y grows downwards, so 150 to 130 is a
    // positive pan.
    rb_update_notify(pick_event(210, 130, 1, v1));
    // A second view panned directly by the same amounts.
    v2->pan(10 * upp, 20 * upp);
    EXPECT_NEAR((v1->get_eye() - v2->get_eye()).len(), 0, 1e-9);
    EXPECT_NEAR((v1->get_target() - target).len(), (v2->get_target() - position(0, 0, 0)).len(), 1e-9);
    // Keeps the comparisons above from passing with neither view moved.
    EXPECT_GT((v1->get_eye() - eye).len(), 1);
    rb_clear_drivers(0);

    // Orbit: dx = size pixels turns 6.28 × the angle scale about the up vector.
    rubberband_view::m_angleScale = 0.5;
    view3d *o1 = v1, *o2 = v2;
    // The pan has moved both cameras, so they go back to one common start.
    o1->set_camera(obri_camera());
    o2->set_camera(obri_camera());
    auto *orbit = new rubberband_view(pick_event(0, 150, 1, o1), rubberband_view::ORBIT, 1);
    rb_add_driver(orbit);
    rb_update_notify(pick_event(0, 150, 1, o1));
    // 300 pixels are one full size: 300 / 300 × 6.28 × 0.5 = 3.14 radians, nearly half a turn.
    rb_update_notify(pick_event(300, 150, 1, o1));
    o2->rotate(o2->get_up(), o2->get_target(), -6.28 * 0.5);
    EXPECT_NEAR((o1->get_eye() - o2->get_eye()).len(), 0, 1e-6);
    rb_clear_drivers(0);
}

TEST_F(Rubberbands, ZoomNearClipAndTrackballStayInRange) {
    // Zoom: dy = h gives 3, dy = -h/2 gives 1/2.
    auto *zoom = new rubberband_view(pick_event(0, 300, 1, v1), rubberband_view::ZOOM, 0);
    rb_add_driver(zoom);
    rb_update_notify(pick_event(0, 300, 1, v1));
    double const w0 = v1->get_width();
    // Steps are measured from the event before, not from the start of the drag: 300 to 0 is dy =
    // h, then 0 to 150 is dy = -h/2. Both views end up zoomed by 3 × 0.5 = 1.5.
    rb_update_notify(pick_event(0, 0, 1, v1));
    v2->zoom(3);
    EXPECT_NEAR(v1->get_width(), v2->get_width(), 1e-9);
    EXPECT_NE(v1->get_width(), w0);
    rb_update_notify(pick_event(0, 150, 1, v1));
    v2->zoom(0.5);
    EXPECT_NEAR(v1->get_width(), v2->get_width(), 1e-9);
    rb_clear_drivers(0);

    // The near plane never comes nearer than 0.025.
    auto *near = new rubberband_view(pick_event(0, 0, 1, v1), rubberband_view::NEAR_CLIP, 0);
    rb_add_driver(near);
    rb_update_notify(pick_event(0, 0, 1, v1));
    rb_update_notify(pick_event(0, 299, 1, v1));
    EXPECT_NEAR(v1->get_hither(), 0.025, 1e-12);
    rb_clear_drivers(0);

    // A trackball drag between far-apart positions turns the view without a fault.
    // From the top of the sphere to its rim: a quarter turn, where |c| / R² meets 1.
    auto *ball = new rubberband_view(pick_event(200, 150, 1, v1), rubberband_view::TRACKBALL, 0);
    rb_add_driver(ball);
    position const before = v1->get_eye();
    // Trapped, so that a numeric error in the rotation shows as a failed outcome and the drivers
    // are still cleared.
    outcome const out = viewkit_test::trapped([&] {
        rb_update_notify(pick_event(200, 150, 1, v1));
        rb_update_notify(pick_event(399, 150, 1, v1));
    });
    EXPECT_TRUE(out.ok());
    EXPECT_GT((v1->get_eye() - before).len(), 1e-3);
    rb_clear_drivers(0);
}

TEST_F(Rubberbands, AnEmptyViewportCountsOnePixel) {
    view3d *empty = new view3d;
    auto *dd = new viewkit_test::recording_driver(0, 0, 0, 0);
    dd->set_view3d(empty);
    empty->set_driver_context(dd);
    for (auto mode : {rubberband_view::PAN, rubberband_view::ORBIT, rubberband_view::WALK, rubberband_view::ZOOM,
                      rubberband_view::NEAR_CLIP}) {
        auto *v = new rubberband_view(pick_event(0, 0, 1, empty), mode, 0);
        // With a size of 0, dividing a cursor move by it would have no finite result; counted as
        // 1, the move of (3, 4) below can be scaled.
        EXPECT_EQ(v->get_size(), 1);
        rb_add_driver(v);
        outcome const out = viewkit_test::trapped([&] {
            rb_update_notify(pick_event(0, 0, 1, empty));
            rb_update_notify(pick_event(3, 4, 8, empty, 8u));
        });
        EXPECT_TRUE(out.ok()) << (int)mode;
        // Each mode is tried alone, and no driver is left to notify when the view is deleted.
        rb_clear_drivers(0);
    }
    delete empty;
}

}  // namespace

namespace {

// Kept outside the test because the refresh procedure is a plain function; -1 means that no
// refresh was seen.
int silhouettes_at_refresh = -1;
int refreshes = 0;
void note_refresh(view3d *) {
    ++refreshes;
    // The setting is read by replacing it: the call returns the old value, which is then put back.
    int const now = dynamic_silhouette_display(0);
    dynamic_silhouette_display(now);
    silhouettes_at_refresh = now;
}

TEST_F(Rubberbands, WalkingMovesAlongTheViewAndEveryStepRefreshes) {
    v1->set_refresh_procedure(note_refresh);
    refreshes = 0;
    // Switched on first, so that the walk has something to switch off and restore.
    int const before_setting = dynamic_silhouette_display(1);
    auto *walk = new rubberband_view(pick_event(200, 150, 1, v1), rubberband_view::WALK, 0);
    rb_add_driver(walk);
    rb_update_notify(pick_event(200, 150, 1, v1));
    position const eye = v1->get_eye(), target = v1->get_target();
    rb_update_notify(pick_event(200, 130, 1, v1));
    // dy = 20 pixels: along the view by (T - E) · 20 · upp / width, with no turn for dx = 0.
    double const step = 20 * walk->get_units_per_pixel() / v1->get_width();
    vector const expected = (target - eye) * step;
    EXPECT_NEAR((v1->get_eye() - eye - expected).len(), 0, 1e-9);
    // Two events but one refresh: the start moves nothing and does not refresh.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(silhouettes_at_refresh, 0) << "silhouettes off while refreshing";
    // Reports the setting the walk left and puts the saved one back in the same call.
    EXPECT_EQ(dynamic_silhouette_display(before_setting), 1) << "and back on after";
    rb_clear_drivers(0);
    v1->set_refresh_procedure(nullptr);
}

TEST_F(Rubberbands, CopiedCirclesAndDragsOwnTheirParts) {
    auto *c = new rubberband_circle(position(0, 0, 0), rubberband_circle::CENTER_EDGE);
    c->set_num_display_points(7);
    rb_add_driver(c);
    rb_update_notify(pick_event(300, 150, 0, v1));
    // Never added to a manager, so clearing the drivers does not touch the copy and the test must
    // give it up with lose.
    auto *copy = new rubberband_circle(*c);
    EXPECT_EQ(copy->get_num_display_points(), 7);
    EXPECT_EQ(copy->display_point(3).x(), c->display_point(3).x());
    rb_clear_drivers(0);
    // The source is gone: reading the copy's points would touch freed memory if they were shared.
    EXPECT_NE(copy->display_point(6).x(), 12345);
    copy->lose();

    ENTITY_LIST none;
    auto *drag = new rubberband_drag(none, position(1, 2, 3));
    rb_add_driver(drag);
    rb_update_notify(pick_event(10, 10, 0, v1));
    auto *drag_copy = new rubberband_drag(*drag);
    // The figure stays with the drag that built it; the copy has none of its own yet but keeps the
    // start position.
    EXPECT_EQ(drag_copy->figure(), nullptr);
    EXPECT_NE(drag->figure(), nullptr);
    EXPECT_EQ(drag_copy->get_start_position().z(), 3);
    drag_copy->lose();
    rb_clear_drivers(0);
}

}  // namespace
