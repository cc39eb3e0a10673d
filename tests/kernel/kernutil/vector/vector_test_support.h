#pragma once
// Support for the tests of the value types: numerical code runs inside error handling (so the
// floating-point traps are on, as in production), errors are caught by a local trap, and
// debug output is read back from a temporary file.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/support/test_helpers.h"

// Runs each test inside error_begin / error_end and restores the tolerances.
class ValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_resabs_ = resabs;
        saved_resnor_ = resnor;
        error_begin();
    }
    void TearDown() override {
        error_end();
        resabs = saved_resabs_;
        resnor = saved_resnor_;
        EXPECT_EQ(error_nesting(), 0);
    }

private:
    double saved_resabs_ = 0;
    double saved_resnor_ = 0;
};

using obri_test::trapped;
using obri_test::written;

