#pragma once
// Support for the tests of law-driven geometry: the curve fixture with a check that every law
// made in a test is gone at its end, and law makers.

#include <math.h>

#include <string>

#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_parser.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

namespace derived_test {

using namespace intcur_test;

inline law *parse(char const *text) { return str_to_law(text, nullptr, 0); }

class DerivedTest : public CurveTest {
protected:
    int laws_at_start = 0;
    void SetUp() override {
        CurveTest::SetUp();
        laws_at_start = law::how_many_laws;
    }
    void TearDown() override {
        CurveTest::TearDown();
        EXPECT_EQ(law::how_many_laws, laws_at_start) << "laws left alive";
    }
};

}  // namespace derived_test
