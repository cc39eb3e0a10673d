#pragma once
// Shared helpers of the save tests of curves and surfaces: a stream fixture with the spline
// library running, and the library's error numbers.

#include <gtest/gtest.h>

#include "outside/nurbkit/nurbkit.h"
#include "tests/kernel/kernutil/fileio/stream_test_support.h"

namespace nurbkit_test {

inline int nurbkit_error(char const *ident) { return stream_test::error_number("outside/nurbkit", ident); }

class SplineStreamTest : public stream_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        ASSERT_TRUE(initialize_spline());
    }
    void TearDown() override {
        terminate_spline();
        StreamTest::TearDown();
    }
};

}  // namespace nurbkit_test
