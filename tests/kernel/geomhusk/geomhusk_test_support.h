#pragma once
// Shared fixtures of the geomhusk tests.

#include "kernel/kernutil/errorsys/errorsys.h"
#include "tests/support/modeller_fixture.h"

namespace geomhusk_test {

// Inside error handling, so that the floating-point traps are armed as in production.
class TrappedTest : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        error_begin();
    }
    void TearDown() override {
        error_end();
        ModellerTest::TearDown();
    }
};

}  // namespace geomhusk_test
