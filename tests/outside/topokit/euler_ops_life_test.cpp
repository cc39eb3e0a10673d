/*
 * Walks the starts and stops of the euler ops through one scripted sequence and checks each answer
 * and the use count after it. The rows share one counter, so each expected count holds only if the
 * rows before it ran in order.
 */
#include <gtest/gtest.h>

#include "outside/topokit/topokit.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

class EulerOpsLife : public TrappedModellerTest {};

struct life_step {
    char const *what;
    int (*call)();
    int answer;
    int count_after;
};

// A stop at count 0 answers 0 and leaves the count there.
TEST_F(EulerOpsLife, StartsAndStopsAreCounted) {
    ASSERT_EQ(euler_ops_use_count(), 0);
    life_step const steps[] = {
        {"stop before any start", terminate_euler_ops, 0, 0},
        {"first start", initialize_euler_ops, 1, 1},
        {"second start", initialize_euler_ops, 1, 2},
        {"stop of one of two", terminate_euler_ops, 1, 1},
        {"last stop", terminate_euler_ops, 1, 0},
        {"stop after the full stop", terminate_euler_ops, 0, 0},
        {"restart", initialize_euler_ops, 1, 1},
        {"stop of the restart", terminate_euler_ops, 1, 0},
    };
    for (life_step const &s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.call(), s.answer);
        EXPECT_EQ(euler_ops_use_count(), s.count_after);
    }
}

}  // namespace
