/*
 * Runs one table of starts and stops of the covering library in order, checking each call's answer
 * and the use count it leaves. Every row builds on the count left by the row before, so the rows
 * can't be reordered alone.
 */
#include <gtest/gtest.h>

#include "outside/patchkit/patchkit.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

class CoveringLife : public TrappedModellerTest {};

struct life_step {
    char const *what;
    int (*call)();
    // 0 only for a stop that finds the count already at zero.
    int answer;
    int count_after;
};

TEST_F(CoveringLife, StartsAndStopsAreCounted) {
    ASSERT_EQ(covering_use_count(), 0);
    life_step const steps[] = {
        {"stop before any start", terminate_covering, 0, 0},
        {"first start", initialize_covering, 1, 1},
        {"second start", initialize_covering, 1, 2},
        {"stop of one of two", terminate_covering, 1, 1},
        {"last stop", terminate_covering, 1, 0},
        {"stop after the full stop", terminate_covering, 0, 0},
        {"restart", initialize_covering, 1, 1},
        {"stop of the restart", terminate_covering, 1, 0},
    };
    for (life_step const &s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.call(), s.answer);
        EXPECT_EQ(covering_use_count(), s.count_after);
    }
}

}  // namespace
