// The driver's start-up through counting stand-ins for the libraries it starts, its api_
// functions' traces and its registrations at load.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "gllink/gllink.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"
#include "viewkit/display/rendering_context.h"

namespace {

std::vector<int> calls;  // start i noted as i, stop i as 10 + i
int failing = -1;        // the start that fails

template <int I>
int start() {
    calls.push_back(I);
    return I == failing ? 0 : 1;
}
template <int I>
int stop() {
    calls.push_back(10 + I);
    return 1;
}

gl_dependency const counted[5] = {{start<0>, stop<0>}, {start<1>, stop<1>}, {start<2>, stop<2>},
                                  {start<3>, stop<3>}, {start<4>, stop<4>}};

// The kernel started around the test: the api frames need it (the stand-ins start nothing).
class GlStartTest : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        // calls and failing are globals, so each test begins by clearing what the last one left.
        calls.clear();
        failing = -1;
        set_gl_dependencies(counted);
    }
    void TearDown() override {
        // A failed start is remembered, so without the reset the starts of the next test would
        // answer 0 as well.
        set_gl_dependencies(nullptr);
        reset_gl_start_state();
        ModellerTest::TearDown();
    }
};

std::vector<int> const started = {0, 1, 2, 3, 4};
std::vector<int> const stopped = {10, 11, 12, 13, 14};

// Starts are counted: the first one runs the five start functions, the second only adds to the
// count, and the stops run when the last open start is matched. They run in the order of the
// starts, 10 up to 14, not in reverse.
TEST_F(GlStartTest, TwoStartsAndTwoStopsStartAndStopEachOnceInOrder) {
    EXPECT_EQ(initialize_opengl_rendering(), 1);
    EXPECT_EQ(calls, started);
    EXPECT_EQ(initialize_opengl_rendering(), 1);
    EXPECT_EQ(calls, started);
    EXPECT_EQ(terminate_opengl_rendering(), 1);
    EXPECT_EQ(calls, started);
    EXPECT_EQ(terminate_opengl_rendering(), 1);
    std::vector<int> all = started;
    all.insert(all.end(), stopped.begin(), stopped.end());
    EXPECT_EQ(calls, all);
}

TEST_F(GlStartTest, StopWithoutStartAnswers0) {
    EXPECT_EQ(terminate_opengl_rendering(), 0);
    EXPECT_TRUE(calls.empty());
    // The plain function's 0 comes out of the api_ function as API_FAILED.
    EXPECT_EQ(api_terminate_opengl_rendering().error_number(), API_FAILED);
}

// Start 2 answers 0, yet 3 and 4 still run. A failed start counts like any other and needs its own
// stop: three starts and three stops here. Once failing is cleared the start functions run again,
// but the answer stays 0, because the first failure is remembered.
TEST_F(GlStartTest, FailedDependencyFailsEveryLaterStart) {
    failing = 2;
    EXPECT_EQ(initialize_opengl_rendering(), 0);
    // The others were started all the same and stay started.
    EXPECT_EQ(calls, started);
    EXPECT_EQ(terminate_opengl_rendering(), 1);
    failing = -1;
    calls.clear();
    EXPECT_EQ(initialize_opengl_rendering(), 0);
    EXPECT_EQ(calls, started);
    EXPECT_EQ(api_initialize_opengl_rendering().error_number(), API_FAILED);
    EXPECT_EQ(terminate_opengl_rendering(), 1);
    EXPECT_EQ(terminate_opengl_rendering(), 1);
}

class GlApiTest : public ModellerTest {
protected:
    // The two modes outlive a test; setting them back lets the test of the initial modes pass in
    // whatever order the tests run.
    void TearDown() override {
        SetGLFillMode(GL_FILL);
        SetGLCullMode(CULL_FROM_PROPERTIES);
        ModellerTest::TearDown();
    }
};

TEST_F(GlApiTest, TracesUnderTheirNames) {
    entity_test::captured_file out;
    FILE *was = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    uint32_t const level = api_module_header.level;
    api_module_header.level = 20;
    unsigned fill = 0;
    GL_CullMode cull = CULL_NEVER;
    EXPECT_TRUE(api_initialize_opengl_rendering().ok());
    EXPECT_TRUE(api_gl_set_fill_style(GL_LINE).ok());
    EXPECT_TRUE(api_gl_get_fill_style(fill).ok());
    EXPECT_TRUE(api_gl_set_cull_mode(CULL_NEVER).ok());
    EXPECT_TRUE(api_gl_get_cull_mode(cull).ok());
    EXPECT_TRUE(api_terminate_opengl_rendering().ok());
    // Level and debug file are put back before the first check on the text, so a failing check
    // leaves both restored.
    api_module_header.level = level;
    set_debug_file_ptr(was);
    EXPECT_EQ(fill, (unsigned)GL_LINE);
    EXPECT_EQ(cull, CULL_NEVER);
    std::string const text = out.text();
    // The leaving lines are matched only up to the colon, as the rest depends on the result. The
    // fill functions trace as fill_mode though they are called fill_style, and the checks after
    // the loop make sure the called names do not appear.
    for (char const *line :
         {"calling api_initialize_opengl_rendering\n", "leaving api_initialize_opengl_rendering: ",
          "calling api_gl_set_fill_mode\n", "leaving api_gl_set_fill_mode: ", "calling api_gl_get_fill_mode\n",
          "leaving api_gl_get_fill_mode: ", "calling api_gl_set_cull_mode\n", "leaving api_gl_set_cull_mode: ",
          "calling api_gl_get_cull_mode\n", "leaving api_gl_get_cull_mode: ",
          "calling api_terminate_opengl_rendering\n", "leaving api_terminate_opengl_rendering: "})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("api_gl_set_fill_style"), std::string::npos);
    EXPECT_EQ(text.find("api_gl_get_fill_style"), std::string::npos);
}

// The setters store what they are given without a check: 0x1234 and 7 come back as they went in.
TEST_F(GlApiTest, ModesStartAsTheyShouldAndAreStoredUnchanged) {
    EXPECT_EQ(GetGLFillMode(), (unsigned)GL_FILL);
    EXPECT_EQ(GetGLCullMode(), CULL_FROM_PROPERTIES);
    EXPECT_TRUE(api_gl_set_fill_style(0x1234).ok());
    EXPECT_EQ(GetGLFillMode(), 0x1234u);
    EXPECT_TRUE(api_gl_set_cull_mode((GL_CullMode)7).ok());
    EXPECT_EQ((int)GetGLCullMode(), 7);
}

// Uses no fixture, so the entries have to be there without any start of the kernel or the driver.
TEST(GlRegistrations, OptionsTypeAndModuleAreKnownAtLoad) {
    option_header *single = find_option("gl_single_buffer");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single, &gl_single_buffer_option);
    // A shortened name finds the same option object.
    EXPECT_EQ(find_option("gl_single"), single);
    EXPECT_EQ(single->default_value()->type(), logical_option);
    EXPECT_EQ(single->on(), 0);
    option_header *array = find_option("gl_vertex_array");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->default_value()->type(), logical_option);
    EXPECT_EQ(array->on(), 0);
    EXPECT_STREQ(GL_Context_Type.get_name(), "gl_context");
    EXPECT_EQ(find_module("gl_utl"), &gl_utl_module_header);
}

}  // namespace
