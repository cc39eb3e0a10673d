// Traps that make an object and hand it back free it when an interrupt is pending as the trap
// closes: the trap's end raises the interrupt, so the object would never reach the caller.
// Measured by the heap in use across repeated interrupted calls (the normal build runs its tests
// without the allocator's per-thread cache, whose freed blocks count as in use).

#include <gtest/gtest.h>
#include <malloc.h>

#include <functional>
#include <memory>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/zk_husk/skin/net_corner.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"
#include "tests/support/test_helpers.h"

#ifdef __SANITIZE_ADDRESS__
// The address sanitizer's own count of the bytes it has handed out and not had back.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

size_t heap_in_use() {
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

using PendingInterrupt = curve_test::CurveTest;
using curve_test::text_file;
using obri_test::trapped;

// A bicubic patch z = x y over the unit square.
bs3_surface saddle() {
    position P[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            P[i * 4 + j] = position(i / 3.0, j / 3.0, (i / 3.0) * (j / 3.0));
    double const k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, P, nullptr, 0.0, 8, k, 8, k, 0.0);
}

}  // namespace

TEST_F(PendingInterrupt, WhatATrapMadeIsFreedWhenTheInterruptIsRaised) {
    straight const line(position(1, 2, 3), unit_vector(0, 0, 1), 1.0);
    plane const flat(position(1, 2, 3), unit_vector(0, 1, 0));
    spline const patch(saddle());
    BOUNDED_CURVE bounded(&line, interval(0.0, 2.0));
    struct Case {
        char const *what;
        std::function<void()> prepare;  // before each call (writes what a restore reads)
        std::function<void *()> make;   // the maker under test; what it hands back
        std::function<void(void *)> free_it;
    } const cases[] = {
        {"a curve restored", [&] { line.save_curve(); }, [] { return (void *)restore_curve(); },
         [](void *p) { delete (curve *)p; }},
        {"a surface restored", [&] { flat.save_surface(); }, [] { return (void *)restore_surface(); },
         [](void *p) { delete (surface *)p; }},
        {"the corner rows of a net", [] {}, [] { return (void *)zk_create_corner_data(3, 4); },
         [](void *p) { zk_delete_corner_data((corner **)p, 4); }},
        {"the marched points of a bounded curve", [] {},
         [&] {
             int n = 0;
             return (void *)bounded.march(n);
         },
         [](void *p) { delete (CVEC_ARRAY *)p; }},
        {"a parameter line of a spline", [] {}, [&] { return (void *)patch.u_param_line(0.5); },
         [](void *p) { delete (curve *)p; }},
    };
    for (Case const &c : cases) {
        // Without an interrupt the maker hands its object back.
        {
            text_file f;
            c.prepare();
            f.bytes();
            void *got = nullptr;
            ASSERT_EQ(trapped([&] { got = c.make(); }), 0) << c.what;
            ASSERT_NE(got, nullptr) << c.what;
            c.free_it(got);
        }
        auto interrupted = [&] {
            text_file f;
            c.prepare();
            f.bytes();
            void *volatile got = nullptr;
            set_obri_interrupted(1);
            int const raised = trapped([&] { got = c.make(); });
            set_obri_interrupted(0);
            EXPECT_EQ(raised, SIGINT_FAULT) << c.what;
            EXPECT_EQ(got, nullptr) << c.what << ": nothing reaches the caller";
        };
        interrupted();  // anything made once for good
        size_t const before = heap_in_use();
        for (int k = 0; k < 4; ++k)
            interrupted();
        EXPECT_EQ(heap_in_use(), before) << c.what << ": the made object leaks";
    }
}
