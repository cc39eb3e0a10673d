#pragma once
// The hidden-line tests: the library started over the modeller; the options a computation
// writes are put back at the end.

#include <gtest/gtest.h>

#include "hidlines/hidlines.h"
#include "tests/genattr/genattr_fixture.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/support/boards.h"
#include "tests/support/modeller_fixture.h"

namespace hidlines_test {

using genattr_test::live;
using genattr_test::records;
using genattr_test::restored;
using genattr_test::saved;
using entity_test::captured_file;
using entity_test::operation;

// The result edges of a computation given back: each cleaned of its segments and lost, in a board
// of its own; the list is left empty.
inline void lose_results(ENTITY_LIST &results) {
    obri_test::in_board([&] {
        for (int i = 0; i < results.count(); ++i)
            if (ENTITY *e = results[i]) {
                static_cast<PHL_EDGE *>(e)->clean();
                e->lose();
            }
    });
    results.clear();
}

class HidlinesTest : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        ASSERT_TRUE(initialize_precise_hidden_line());
        cell_factor_ = get_cell_factor();
        resolution_ = get_resolution_curve();
        shooting_ = get_shooting_precision();
        occlusion_ = get_occlusion_switch();
    }
    void TearDown() override {
        set_phl_engine(nullptr);
        // The settings the stages read, as they were (their setters also set the options,
        // which are reset below).
        set_cell_factor(cell_factor_);
        set_resolution_curve(resolution_);
        set_shooting_precision(shooting_);
        set_occlusion_switch(occlusion_);
        for (option_header *o : {&phl_cell_factor_option, &phl_approx_evaluators_option, &phl_smooth_angle_option,
                                 &phl_dialog_option, &phl_reshoot_option, &phl_rescrv_option, &phl_occlusion_option})
            o->reset();
        EXPECT_TRUE(terminate_precise_hidden_line());
        ModellerTest::TearDown();
    }

private:
    double cell_factor_ = 1.0;
    double resolution_ = 24.0;
    double shooting_ = 0.001;
    int occlusion_ = 0;
};

}  // namespace hidlines_test
