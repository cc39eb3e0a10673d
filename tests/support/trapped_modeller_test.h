#pragma once
// A modeller test run inside error handling, so that the floating-point traps are armed as in
// production.

#include "kernel/kernutil/errorsys/errorsys.h"
#include "tests/support/modeller_fixture.h"

class TrappedModellerTest : public ModellerTest {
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
