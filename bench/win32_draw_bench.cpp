// A window refresh of a large model: 10 000 polylines of 100 points each into a 1024 × 768
// window, with a one-pixel pen, a wide one and in exclusive or.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "outside/win32/win32_test.h"
#include "outside/win32/windows.h"

namespace {

LRESULT quiet(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

// Faceted curves: each polyline a walk of short steps (up to 8 pixels a coordinate) from a point
// of its own, kept inside the window.
std::vector<POINT> polylines(int count, int points) {
    std::vector<POINT> all;
    all.reserve(size_t(count) * size_t(points));
    // A fixed seed gives each benchmark the same polylines, so their times can be compared.
    unsigned seed = 12345;
    auto next = [&seed](unsigned range) {
        // Unsigned arithmetic wraps, which the generator relies on; the shift after it drops the
        // low bits, whose periods are short.
        seed = seed * 1103515245u + 12345u;
        return LONG((seed >> 8) % range);
    };
    for (int k = 0; k < count; ++k) {
        POINT p{next(1024), next(768)};
        for (int j = 0; j < points; ++j) {
            all.push_back(p);
            // next(17) - 8 steps from -8 to 8, and the clamp stops the walk at the border: from
            // 1020 a step of 7 gives 1023.
            p.x = std::clamp<LONG>(p.x + next(17) - 8, 0, 1023);
            p.y = std::clamp<LONG>(p.y + next(17) - 8, 0, 767);
        }
    }
    return all;
}

void refresh(benchmark::State &state, int width, int mode) {
    win32_reset();
    WNDCLASSA c{};
    c.style = CS_OWNDC;
    c.lpfnWndProc = quiet;
    c.lpszClassName = "BenchClass";
    RegisterClassA(&c);
    RECT r{0, 0, 1024, 768};
    // The rectangle goes in as the wanted client area and comes out as the whole window's, so the
    // drawing area stays 1024 by 768 whatever the style adds.
    AdjustWindowRect(&r, WS_POPUP, 0);
    HWND const w = CreateWindowExA(0, "BenchClass", "", WS_POPUP, 0, 0, r.right - r.left, r.bottom - r.top, nullptr,
                                   nullptr, nullptr, nullptr);
    HDC const dc = GetDC(w);
    HPEN const pen = CreatePen(PS_SOLID, width, RGB(0, 255, 0));
    HGDIOBJ const before = SelectObject(dc, pen);
    SetROP2(dc, mode);
    int const count = 10000, points = 100;
    // Built before the timed loop, so only drawing is measured; polyline k starts at point 100k,
    // so k = 3 uses points 300 to 399.
    std::vector<POINT> const all = polylines(count, points);
    for (auto _ : state) {
        for (int k = 0; k < count; ++k)
            Polyline(dc, all.data() + size_t(k) * points, points);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    // A pen still selected into a device context must not be deleted, so the former one goes back
    // first.
    SelectObject(dc, before);
    DeleteObject(pen);
    win32_reset();
}

void BM_PolylineRefresh(benchmark::State &state) { refresh(state, 1, R2_COPYPEN); }
BENCHMARK(BM_PolylineRefresh)->Unit(benchmark::kMillisecond);

void BM_PolylineRefreshWidePen(benchmark::State &state) { refresh(state, 3, R2_COPYPEN); }
BENCHMARK(BM_PolylineRefreshWidePen)->Unit(benchmark::kMillisecond);

// Exclusive or undoes itself: a second iteration draws the same polylines and restores the pixels
// the first changed.
void BM_PolylineRefreshExclusiveOr(benchmark::State &state) { refresh(state, 1, R2_XORPEN); }
BENCHMARK(BM_PolylineRefreshExclusiveOr)->Unit(benchmark::kMillisecond);

void BM_PolylineRefreshWideExclusiveOr(benchmark::State &state) { refresh(state, 3, R2_XORPEN); }
BENCHMARK(BM_PolylineRefreshWideExclusiveOr)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
