#pragma once
// What the curve and surface tests share: near comparison of points and vectors, and a fixture
// that runs inside error handling (floating-point traps on, as in production) and leaves the
// stream layer and the interrupt checker as it found them. Their save files are in save_files.h.

#include <gtest/gtest.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/save_files.h"

namespace obri_test {

inline void expect_near(position const &a, position const &b, double tol, char const *what = "") {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}
inline void expect_near(vector const &a, vector const &b, double tol, char const *what = "") {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}

// Geometry tests run inside error handling and leave the stream layer and the interrupt
// checker as they found them.
class GeometryTest : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        error_begin();
        init_warnings();
        set_save_versions(300);
    }
    void TearDown() override {
        set_savres_file(nullptr);
        set_save_versions(0);
        init_warnings();
        set_obri_interrupt_checker(nullptr);
        error_end();
        ModellerTest::TearDown();
    }
};

}  // namespace obri_test
