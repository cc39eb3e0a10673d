// Drawing a view through the RenderWare context: a faceted torus of about 2 000 polygons shown
// in a 512 × 512 parallel view, each iteration one display_all (camera set-up, lights,
// rendering through the library's rasteriser and the copy into the window's DC).

#include <benchmark/benchmark.h>

#include "bench/faceter_bench_main.h"
#include "intersct/crossings.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/zk_husk/api/api_option.h"
#include "outside/renderware/renderware.h"
#include "outside/tesskit/face_mesh_attrib.h"
#include "outside/tesskit/facet_entity.h"
#include "outside/tesskit/faceter_life.h"
#include "outside/tesskit/indexed_mesh.h"
#include "outside/win32/windows.h"
#include "rwlink/rwlink.h"
#include "tests/support/round_bodies.h"
#include "viewkit/view/driver_context.h"
#include "viewkit/view/view3d.h"

namespace {

// A driver on a real window with as little behaviour as the context needs: it keeps the two
// colours and lends out the window's DC, while the drawing mode and the image calls do nothing.
class window_driver : public driver_context {
    rgb_color foreground_, background_;

public:
    explicit window_driver(HWND window) : driver_context(window) {}
    unsigned long get_driver_capabilities() override { return 0; }
    // Each DC taken with GetDC has to go back through release_device_context, which passes it to
    // ReleaseDC for the same window.
    HDC get_device_context() override { return GetDC(get_window_handle()); }
    void release_device_context(HDC dc) override { ReleaseDC(get_window_handle(), dc); }
    void set_foreground_rgb(rgb_color c) override { foreground_ = c; }
    rgb_color get_foreground_rgb() override { return foreground_; }
    void set_background_rgb(rgb_color c) override { background_ = c; }
    rgb_color get_background_rgb() override { return background_; }
    void set_foreground_to_background() override { foreground_ = background_; }
    void set_drawing_mode(drawing_mode) override {}
    void get_color_map(ColorMode &mode, int &r, int &g, int &b) override {
        mode = COLOR_DIRECT;
        r = g = b = 256;
    }
    void image_start(int, int, int, int) override {}
    int draw_scanline(int, int, int, int *) override { return 0; }
    void image_end() override {}
};

// Counts the polygons the renderer will be given, by building a throwaway clump from the body's
// present facets; the body must have been faceted first.
long polygons_of(ENTITY *body) {
    CRwInterface builder;
    _clump *c = CreateClumpFromEntity(&builder, body, nullptr, nullptr);
    long const n = RwGetClumpNumPolygons(c);
    DestroyEntityClump(c);
    return n;
}

void BM_DisplayTorus512(benchmark::State &state) {
    open_bulletin_board(0);
    obri_test::round_body torus = obri_test::make_torus_body(10, 3);
    close_bulletin_board(1, 0);
    // The class has to be registered before a window can be created under its name. A WS_POPUP
    // window without a border has a client area of the full 520 × 520, enough for the 512 × 512
    // viewport, and it is never shown.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "RwDisplayBench";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "RwDisplayBench", "", WS_POPUP, 0, 0, 520, 520, nullptr, nullptr, nullptr, nullptr);
    long polygons = 0;
    {
        // The inner block ends the context's life before the window is destroyed and the torus is
        // lost.
        renderware_context ctx;
        // The chord tolerance that brings the clump to about 2 000 polygons.
        open_bulletin_board(0);
        // The chord shrinks by a tenth each round (2.0, 1.8, 1.62 and so on) until the count
        // reaches 2000. If it never does, the loop ends near 1e-3 and the last count is the one
        // reported.
        for (double chord = 2.0; chord > 1e-3; chord *= 0.9) {
            set_facet_tolerance_override(chord, 30);
            FacetEntity(torus.body, 0);
            polygons = polygons_of(torus.body);
            if (polygons >= 2000)
                break;
        }
        close_bulletin_board(1, 0);
        auto *view = new view3d;
        view->set_driver_context(new window_driver(window));
        view->set_viewport(0, 0, 512, 512);
        view->set_perspective(0);
        // The eye is 50 from the target, well between the near plane at 1 and the far plane at
        // 200. A width of 30 shows 15 units to each side of the target, at about 17 pixels a unit.
        view->set_eye(position(0, 0, 50));
        view->set_target(position(0, 0, 0));
        view->set_up(vector(0, 1, 0));
        view->set_width(30);
        view->set_height(30);
        view->set_hither(1);
        view->set_yon(200);
        ctx.add_view(view);
        ctx.add(torus.body, 0);
        // Faceting, window and view are all ready by now, so the loop times redrawing alone.
        for (auto _ : state)
            ctx.display_all(view);
        // The body leaves the context while both are alive, as it is lost further down.
        ctx.remove(torus.body);
    }
    state.counters["polygons"] = (double)polygons;
    // The override would otherwise stay at the tolerance found above for whatever is faceted next.
    set_facet_tolerance_override(0, 0);
    DestroyWindow(window);
    open_bulletin_board(0);
    torus.body->lose();
    close_bulletin_board(1, 0);
}

}  // namespace

BENCHMARK(BM_DisplayTorus512)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return run_faceter_benchmarks(argc, argv); }
