#pragma once
// Tests of the local-operation library: the trapped modeller fixture with the library started,
// error numbers of "facemover/api" by identifier, and the debug file caught for a stretch.

#include <stdio.h>

#include <string>

#include "facemover/facemover.h"
#include "kernel/kernutil/debug/debug.h"
#include "tests/support/test_helpers.h"
#include "tests/support/trapped_modeller_test.h"

namespace facemover_test {

class FacemoverTest : public TrappedModellerTest {
protected:
    void SetUp() override {
        TrappedModellerTest::SetUp();
        ASSERT_TRUE(initialize_local_ops());
        lop_init();
    }
    void TearDown() override {
        lop_init();
        EXPECT_TRUE(terminate_local_ops());
        TrappedModellerTest::TearDown();
    }
};

inline int lop_code(char const *ident) { return obri_test::error_number("facemover/api", ident); }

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

}  // namespace facemover_test
