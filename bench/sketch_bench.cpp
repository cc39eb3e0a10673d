// Sketching a body of 501 faces with curved edges into a display list, and drawing that list
// into a counting driver.

#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/lump.h"
#include "tests/support/round_bodies.h"
#include "viewkit/dlist/dl_item.h"
#include "viewkit/sketch/sketch_methods.h"
#include "viewkit/view/driver_context.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/viewport_manager.h"

namespace {

// A driver without a window: polylines are tallied and dropped, so the time measured is that of
// walking and projecting the list and not of any real drawing.
class counting_driver : public driver_context {
public:
    long long points = 0, calls = 0;
    counting_driver() : driver_context((HWND) nullptr) {}
    unsigned long get_driver_capabilities() override { return 0; }
    unsigned foreground = 7;
    void set_foreground_to_background() override {}
    void set_foreground_color(unsigned int index) override { foreground = index; }
    unsigned get_foreground_color() override { return foreground; }
    void set_drawing_mode(drawing_mode) override {}
    void get_color_map(ColorMode &mode, int &r, int &g, int &b) override {
        mode = COLOR_DIRECT;
        r = g = b = 256;
    }
    void image_start(int, int, int, int) override {}
    int draw_scanline(int, int, int, int *) override { return 0; }
    void image_end() override {}
    int draw_polyline_2d(int n, float const *, int) override {
        points += n;
        ++calls;
        return 0;
    }
};

// 167 cylinders of radius 1 + i / 100 and height 2 + i / 50 about z, as the lumps of one body:
// 501 faces, 334 circles.
BODY *cylinders() {
    open_bulletin_board(0);
    BODY *all = nullptr;
    LUMP *chain = nullptr;
    // The first cylinder's body is kept as the owner; each later one gives up its lump and is
    // lost. The last, i = 166, has radius 2.66 and height 5.32.
    for (int i = 0; i < 167; ++i) {
        obri_test::round_body c = obri_test::make_cylinder_body(1.0 + i / 100.0, 2.0 + i / 50.0);
        if (all == nullptr) {
            all = c.body;
            chain = all->lump();
            continue;
        }
        LUMP *l = c.body->lump();
        // The lump is detached before its body is lost, so that losing the empty body cannot reach
        // it.
        c.body->set_lump(nullptr);
        c.body->lose();
        l->set_body(all);
        // Each lump goes in front of the chain, so the order ends up as 166, 165 down to 0. The
        // body still points at lump 0 until set_lump after the loop gives it the whole chain.
        l->set_next(chain);
        chain = l;
    }
    all->set_lump(chain);
    close_bulletin_board(1, 0);
    return all;
}

// Losing a body is a change to the model, so it gets a board of its own, opened and closed around
// it.
void lose(BODY *b) {
    open_bulletin_board(0);
    b->lose();
    close_bulletin_board(1, 0);
}

void BM_SketchBody(benchmark::State &state) {
    api_start_modeller(0);
    BODY *body = cylinders();
    long long items = 0;
    for (auto _ : state) {
        DL_entity *item = sketch_entity(body, rgb_color(1, 1, 1), nullptr);
        benchmark::DoNotOptimize(item);
        // This is 1 or 0: the counter tells whether an item came back, not how many.
        items = item != nullptr;
        // The deletion is inside the timed loop, so the figure covers making and freeing the list.
        delete item;
    }
    state.counters["made"] = (double)items;
    state.SetItemsProcessed(state.iterations() * 501);
    lose(body);
}

void BM_DrawSketch(benchmark::State &state) {
    api_start_modeller(0);
    BODY *body = cylinders();
    // The sketch is made once, before the loop, so only drawing it is timed.
    DL_entity *item = sketch_entity(body, rgb_color(1, 1, 1), nullptr);
    auto *view = new view3d;
    auto *driver = new counting_driver;
    view->set_driver_context(driver);
    // The link is set in both directions: the view draws through the driver, and the driver knows
    // its view.
    driver->set_view3d(view);
    view->set_eye(position(3, -4, 5));
    for (auto _ : state)
        benchmark::DoNotOptimize(item->draw(view));
    // The driver's tally runs over all iterations, so it is divided by their number to give the
    // polylines of one drawing.
    state.counters["polylines"] =
        benchmark::Counter(double(driver->calls) / double(state.iterations()), benchmark::Counter::kDefaults);
    state.SetItemsProcessed(state.iterations() * 501);
    delete item;
    // The views go only after the driver's tally has been read for the counter above.
    delete_all_views();
    lose(body);
}

}  // namespace

BENCHMARK(BM_SketchBody)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawSketch)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
