// The registrations at unload: a process that ends with its entries still linked, one of them
// made after the library's own, runs every unlinking cleanly and exits as asked.

#include <stdlib.h>

#include "intersct/kernint/extend/ext_spline.h"
#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "tests/intersct/kernint/extend/extend_test_support.h"
#include "gtest/gtest.h"

namespace {

par_box late_surface_extender(surface &, par_box const &, int, extension_info &, extension_info &) {
    return par_box(interval(5, 6), interval(5, 6));
}

TEST(ExtendUnloadDeathTest, EntriesUnlinkAtExitWhateverTheirOrder) {
    EXPECT_EXIT(
        {
            // Made after the library's entry for the same key, so destroyed before it.
            static surface_extend_calculator const late(10, late_surface_extender);
            bool found = false;
            {
                spline s(paraboloid_bs3());
                found = find_surface_extend_function(s) == &late_surface_extender;
            }
            exit(found ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
