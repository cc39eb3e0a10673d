#pragma once
// The hidden-line tests: the library started over the modeller; the options a computation
// writes are put back at the end.

#include <gtest/gtest.h>

#include "hidlines/hidlines.h"
#include "tests/genattr/genattr_fixture.h"
#include "tests/support/modeller_fixture.h"

namespace hidlines_test {

using genattr_test::live;
using genattr_test::records;
using genattr_test::restored;
using genattr_test::saved;
using entity_test::captured_file;
using entity_test::operation;

class HidlinesTest : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        ASSERT_TRUE(initialize_precise_hidden_line());
    }
    void TearDown() override {
        set_phl_engine(nullptr);
        for (option_header *o : {&phl_cell_factor_option, &phl_approx_evaluators_option, &phl_smooth_angle_option,
                                 &phl_dialog_option, &phl_reshoot_option, &phl_rescrv_option, &phl_occlusion_option})
            o->reset();
        EXPECT_TRUE(terminate_precise_hidden_line());
        ModellerTest::TearDown();
    }
};

}  // namespace hidlines_test
