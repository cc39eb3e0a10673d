// The 3D polyline pipeline of the driver base: 10^6 points of open polylines projected, clipped
// and handed to a driver that only counts them; half of the points lie outside the view.

#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

#include "viewkit/view/driver_context.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/viewport_manager.h"

namespace {

class counting_driver : public driver_context {
public:
    long long points = 0, calls = 0;
    counting_driver() : driver_context((HWND) nullptr) {}
    unsigned long get_driver_capabilities() override { return 0; }
    void set_foreground_to_background() override {}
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

// 10 000 polylines of 100 points across x from -100 to 100; the default window spans -50 to 50,
// so every polyline leaves the view on both sides.
std::vector<float> polylines(int count, int points) {
    std::vector<float> all;
    all.reserve(size_t(count) * size_t(points) * 3);
    for (int k = 0; k < count; ++k) {
        double const y0 = -40 + 80.0 * k / count;
        for (int j = 0; j < points; ++j) {
            double const x = -100 + 200.0 * j / (points - 1);
            all.insert(all.end(), {(float)x, (float)(y0 + 5 * sin(x / 7)), (float)(10 * cos(x / 11))});
        }
    }
    return all;
}

void open_polylines(benchmark::State &state, int perspective) {
    int const count = 10000, points = 100;
    std::vector<float> const xyz = polylines(count, points);
    auto *view = new view3d;
    auto *driver = new counting_driver;
    view->set_driver_context(driver);
    driver->set_view3d(view);
    view->set_perspective(perspective);
    for (auto _ : state) {
        for (int k = 0; k < count; ++k)
            view->draw_polyline_3d(points, xyz.data() + size_t(k) * points * 3, 0);
    }
    state.SetItemsProcessed(state.iterations() * count * points);
    state.counters["drawn_points"] =
        benchmark::Counter(double(driver->points) / double(state.iterations()), benchmark::Counter::kDefaults);
    delete_all_views();
}

void BM_OpenPolylinesParallel(benchmark::State &state) { open_polylines(state, 0); }
void BM_OpenPolylinesPerspective(benchmark::State &state) { open_polylines(state, 1); }

}  // namespace

BENCHMARK(BM_OpenPolylinesParallel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPolylinesPerspective)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
