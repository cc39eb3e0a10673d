#pragma once
// Support for the tests of the value types: numerical code runs inside error handling (so the
// floating-point traps are on, as in production), errors are caught by a local trap, and
// debug output is read back from a temporary file.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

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

// Runs f inside a local trap and answers the error number that arrived (0 for none).
template <class F>
int trapped(F f) {
    volatile int got = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        f();
    EXCEPTION_CATCH(false)
        got = error_no;
    EXCEPTION_END_NO_RESIGNAL
    }
    return got;
}

// What f(fp) writes to a temporary file.
template <class F>
std::string written(F f) {
    FILE *fp = tmpfile();
    f(fp);
    fflush(fp);
    rewind(fp);
    std::string s;
    int c;
    while ((c = fgetc(fp)) != EOF)
        s += (char)c;
    fclose(fp);
    return s;
}
