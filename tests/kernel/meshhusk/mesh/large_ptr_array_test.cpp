/*
 * Checks a pointer array that grows as a tree, where the first block takes 507 items and each
 * added level multiplies the room by eight. The tests fill arrays with known non-null addresses
 * and read them back by index in several orders, including just past the end. Node ownership is
 * checked by counting live tree nodes in the heap's free lists, compared with a count taken before
 * the array is filled, because other nodes may already be in use.
 */
#include "kernel/meshhusk/mesh/large_ptr_array.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kernel/kernutil/heap/freelist.h"
#include "tests/support/modeller_fixture.h"

namespace {

class PointerArrays : public ModellerTest {};

// Item k of a test is the address k + 1 (never null).
void *item(int k) { return reinterpret_cast<void *>((intptr_t)(k + 1)); }

// The loop does not stop at the first match, so lists sharing the name are summed.
int branches_in_use() {
    int n = 0;
    for (free_list_data *d = get_free_list_head(); d; d = d->next)
        if (strcmp(d->name, "array_branches") == 0)
            n += d->in_use;
    return n;
}

struct growth_case {
    int adds;
    int last_index;
    int depth;
    int full;
};

// The index of each add and the depth reached, against the capacities 507 · 8^d.
TEST_F(PointerArrays, AddsGiveConsecutiveIndicesAndGrowAtTheCapacities) {
    // The capacity 507 shows the pattern: add 507 lands at index 506 and reports full, and add 508
    // raises the depth to 1 and reports not full again.
    growth_case const cases[] = {
        {1, 0, 0, 0},       {506, 505, 0, 0},  {507, 506, 0, 1},   {508, 507, 1, 0},
        {4056, 4055, 1, 1}, {4057, 4056, 2, 0}, {10000, 9999, 2, 0},
    };
    for (growth_case const &c : cases) {
        large_ptr_array a;
        EXPECT_TRUE(a.empty());
        int last = -1;
        // Starts at neither 0 nor 1, so an add that failed to write it would show up.
        int full = -1;
        for (int k = 0; k < c.adds; ++k) {
            last = a.add(item(k), full);
            ASSERT_EQ(last, k) << c.adds;
        }
        EXPECT_EQ(last, c.last_index) << c.adds;
        EXPECT_EQ(a.get_depth(), c.depth) << c.adds;
        EXPECT_EQ(full, c.full) << c.adds;
        EXPECT_FALSE(a.empty()) << c.adds;
        for (int k = 0; k < c.adds; ++k)
            ASSERT_EQ(a[k], item(k)) << c.adds << " at " << k;
    }
}

TEST_F(PointerArrays, CapacityIsTruncatedFloatingPoint) {
    EXPECT_EQ(large_ptr_array_capacity(0), 507);
    EXPECT_EQ(large_ptr_array_capacity(1), 4056);
    EXPECT_EQ(large_ptr_array_capacity(2), 32448);
}

// Null outside the filled range, and set there changes nothing.
TEST_F(PointerArrays, ReadsAndSetsOutsideTheFilledRangeDoNothing) {
    int const sizes[] = {0, 5, 507, 600, 4056};
    for (int n : sizes) {
        large_ptr_array a;
        for (int k = 0; k < n; ++k)
            a.add(item(k));
        // With n = 600 the depth is 1 and there is room for 4056, so 600 and 601 lie inside the
        // capacity but past the fill. The index 32451 is beyond even a depth 2 tree.
        int const outside[] = {-1, n, n + 1, 8 * 4056 + 3, -600};
        for (int i : outside) {
            EXPECT_EQ(a[i], nullptr) << n << " at " << i;
            a.set(i, item(99999));
            EXPECT_EQ(a[i], nullptr) << n << " at " << i;
        }
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(a[k], item(k));
        if (n > 0) {
            a.set(n - 1, item(-5));
            EXPECT_EQ(a[n - 1], item(-5));
        }
    }
}

// The lookup memory must never answer for an index it does not hold.
TEST_F(PointerArrays, ReadsInAnyOrderGiveTheItemsAdded) {
    int const n = 9000;  // depth 2
    large_ptr_array a;
    for (int k = 0; k < n; ++k)
        a.add(item(k));
    for (int k = n - 1; k >= 0; --k)
        ASSERT_EQ(a[k], item(k)) << k;
    std::vector<int> order(n);
    for (int k = 0; k < n; ++k)
        order[k] = k;
    std::mt19937 rng(7);
    std::shuffle(order.begin(), order.end(), rng);
    for (int k : order)
        ASSERT_EQ(a[k], item(k)) << k;
    // Runs crossing the block edges, forward and back.
    for (int k = 500; k < 520; ++k)
        ASSERT_EQ(a[k], item(k));
    // Steps from 4056 to 4055, where one depth 1 subtree gives way to the one before it.
    for (int k = 4070; k > 4040; --k)
        ASSERT_EQ(a[k], item(k));
}

TEST_F(PointerArrays, AMissClearsTheLookupMemory) {
    large_ptr_array a;
    for (int k = 0; k < 4056; ++k)
        a.add(item(k));
    ASSERT_EQ(a.get_depth(), 1);
    EXPECT_EQ(a[4055], item(4055));
    // This index is one past the last item. The null it gives must not be handed out by the reads
    // that follow.
    EXPECT_EQ(a[4056], nullptr);
    EXPECT_EQ(a[4055], item(4055));
    EXPECT_EQ(a[4054], item(4054));
}

TEST_F(PointerArrays, ClearFreesEveryNodeAndStartsAgainAtZero) {
    int const before = branches_in_use();
    large_ptr_array a;
    // One more than 4056, which forces the second level.
    for (int k = 0; k < 4057; ++k)
        a.add(item(k));
    ASSERT_EQ(a.get_depth(), 2);
    // Root, child 0 (the old depth-1 root) and child 1 with its first child.
    EXPECT_EQ(branches_in_use() - before, 3);
    a.clear();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(branches_in_use(), before);
    EXPECT_EQ(a.get_depth(), 0);
    EXPECT_EQ(a[0], nullptr);
    EXPECT_EQ(a.add(item(3)), 0);
    EXPECT_EQ(a[0], item(3));
}

TEST_F(PointerArrays, ADestroyedTreeReturnsItsNodes) {
    int const before = branches_in_use();
    {
        large_ptr_array *a = new large_ptr_array;
        for (int k = 0; k < 5000; ++k)
            a->add(item(k));
        // Without this check the last comparison would also hold for a tree that never made a
        // branch.
        EXPECT_GT(branches_in_use(), before);
        delete a;
    }
    EXPECT_EQ(branches_in_use(), before);
}

}  // namespace
