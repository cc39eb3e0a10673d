#pragma once
// Tests of the offsetting library: the trapped modeller fixture with the library started, and
// helpers to read curves back.

#include <math.h>

#include <string>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "offset/spacer.h"
#include "tests/offset/spacer_shapes.h"
#include "tests/support/boards.h"
#include "tests/support/test_helpers.h"
#include "tests/support/trapped_modeller_test.h"

namespace spacer_test {

constexpr double pi = 3.14159265358979323846;

class SpacerTest : public TrappedModellerTest {
protected:
    void SetUp() override {
        TrappedModellerTest::SetUp();
        ASSERT_TRUE(initialize_offsetting());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_offsetting());
        TrappedModellerTest::TearDown();
    }
};

using obri_test::in_board;
using obri_test::trial;

inline int api_error(char const *ident) { return obri_test::error_number("kernel/kernapi/api", ident); }

// A debug module's level for a stretch, put back afterwards.
class debug_level {
    module_debug *m_;
    unsigned saved_;

public:
    debug_level(char const *name, unsigned level) : m_(find_module(name)), saved_(m_->level) { m_->level = level; }
    ~debug_level() { m_->level = saved_; }
};

// What the debug file receives during f, the file put back afterwards.
template <class F>
std::string debug_text(F f) {
    FILE *fp = tmpfile();
    FILE *saved = get_debug_file_ptr();
    set_debug_file_ptr(fp);
    f();
    set_debug_file_ptr(saved);
    std::string s = obri_test::file_bytes(fp);
    fclose(fp);
    return s;
}

inline double dist(position const &a, position const &b) { return (a - b).len(); }

}  // namespace spacer_test
