#pragma once
// Tests of the Boolean library: the trapped modeller fixture with the library started, work in
// an outermost board, and small checks of bodies.

#include <string>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/boolkit/boolkit.h"
#include "tests/support/boards.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"
#include "tests/support/trapped_modeller_test.h"

namespace boolkit_test {

class BoolkitTest : public TrappedModellerTest {
protected:
    void SetUp() override {
        TrappedModellerTest::SetUp();
        ASSERT_TRUE(initialize_booleans());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_booleans());
        TrappedModellerTest::TearDown();
    }
};

using obri_test::trial;

inline int boolkit_error(char const *ident) { return obri_test::error_number("outside/boolkit", ident); }

// The error number raised by the work, 0 when it returns.
template <class F>
int raised(F work) {
    volatile int err = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        work();
    EXCEPTION_CATCH(false)
        err = error_no;
    EXCEPTION_END_NO_RESIGNAL
    }
    return err;
}

inline position vertex_pos(VERTEX const *v) { return v->geometry()->coords(); }

// The walk's first fault, empty when the body's links are consistent.
inline std::string body_faults(BODY *b) {
    obri_test::topology_walk w(b);
    return w.faults.empty() ? std::string() : w.faults[0];
}

}  // namespace boolkit_test
