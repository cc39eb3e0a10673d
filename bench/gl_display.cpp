// display_all of 334 blocks (2 004 faces) into a 512 × 512 off-screen view: drawing lists already
// compiled against compiling them again before each drawing.

#include <benchmark/benchmark.h>

#include <vector>

#include "gllink/gllink.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/top/body.h"
#include "outside/win32/win32_test.h"
#include "tests/support/block_body.h"
#include "viewkit/view/viewport_manager.h"
#include "viewkit/windows/driver_ms.h"

namespace {

// Times the drawing of a fixed scene of block bodies in two ways that differ only in whether the
// drawing lists are built again inside the timed loop. The scene object holds the whole set-up:
// its constructor starts the modeller and the rendering, opens the view, makes the bodies and adds
// them to the context, and its destructor undoes this in an order that matters. A benchmark makes
// one scene before its loop, so none of that work is timed. The item rate counts faces, 334 × 6 =
// 2004 a round.
struct scene {
    gl_context *context = new gl_context;
    std::vector<BODY *> bodies;
    view3d *view;

    scene() {
        api_start_modeller(0);
        initialize_opengl_rendering();
        view = new view_3d_MS(0, 0, 512, 512, 0, WS_POPUP | WS_VISIBLE);
        view->set_perspective(0);
        view->set_eye(position(0, 0, 200));
        view->set_target(position(0, 0, 0));
        view->set_up(vector(0, 1, 0));
        view->set_width(100);
        view->set_height(100);
        view->set_yon(1000);
        context->add_view(view);
        open_bulletin_board(0);
        for (int i = 0; i < 334; ++i) {
            // Rows of 18 at a pitch of 5: i = 20 gives column 2, row 1, so x = -35 and y = -40.
            // Blocks 4 wide leave gaps of 1, and the last row starts at y = 45, so the grid stays
            // inside the 100 × 100 view.
            double const x = -45 + 5 * (i % 18), y = -45 + 5 * (i / 18);
            bodies.push_back(obri_test::make_block_body(position(x, y, 0), position(x + 4, y + 4, 2)).body);
        }
        close_bulletin_board(1, 0);
        for (BODY *b : bodies)
            context->add(b, 1);
    }
    ~scene() {
        // The context goes first, while the bodies added to it still exist.
        delete context;
        open_bulletin_board(0);
        for (BODY *b : bodies)
            b->lose();
        close_bulletin_board(1, 0);
        terminate_opengl_rendering();
        win32_reset();
    }
};

void BM_DisplayCompiled(benchmark::State &state) {
    scene s;
    for (auto _ : state)
        s.context->display_all(s.view);
    state.SetItemsProcessed(state.iterations() * 2004);
}

void BM_DisplayRecompiled(benchmark::State &state) {
    scene s;
    for (auto _ : state) {
        for (BODY *b : s.bodies)
            static_cast<GLEntList *>(s.context->find_data(b))->build_all_lists();
        s.context->display_all(s.view);
    }
    state.SetItemsProcessed(state.iterations() * 2004);
}

}  // namespace

BENCHMARK(BM_DisplayCompiled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayRecompiled)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
