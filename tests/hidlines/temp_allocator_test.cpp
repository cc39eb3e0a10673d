/*
 * Checks the temporary allocator by the addresses it hands out and by the global memory counters.
 * An allocator takes its first block when constructed, serves requests from it in sequence and
 * gives all blocks back when destroyed, so several tests put it in an inner scope and read the
 * counters after the brace. Refusals are forced through a replaceable block hook, which is global
 * and has to be put back to null within the test.
 */
#include "hidlines/phl_talloc/temp_allocator.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include "hidlines/phl_compute/phl_memory.h"
#include "kernel/kernutil/heap/heap_errmod.h"
#include "tests/hidlines/hidlines_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace hidlines_test;
using obri_test::trapped;

class TempAllocator : public HidlinesTest {
protected:
    void SetUp() override {
        HidlinesTest::SetUp();
        // The tests compare absolute byte counts, so the counters have to start from zero.
        reset_memory_counters();
    }
};

char *at(void *p) { return static_cast<char *>(p); }

TEST_F(TempAllocator, RequestsAreRaisedToEightBytes) {
    struct request_case {
        unsigned size;
        long taken;
    } const cases[] = {{1, 8}, {8, 8}, {9, 16}, {0, 0}, {15, 16}};
    // The distance to the next request shows what the first took: 9 bytes push it 16 on, while 0
    // bytes take nothing and both pointers are equal.
    for (request_case const &c : cases) {
        SCOPED_TRACE(c.size);
        temp_allocator a;
        void *first = a.allocate(c.size);
        void *second = a.allocate(1);
        EXPECT_EQ(at(second) - at(first), c.taken);
        EXPECT_EQ((uintptr_t)first % 8, 0u);
        EXPECT_EQ((uintptr_t)second % 8, 0u);
    }
}

TEST_F(TempAllocator, BlocksAreCountedAndFreed) {
    {
        temp_allocator a;
        EXPECT_EQ(current_memory(), 8176u);
        void *first = a.allocate(8000);
        EXPECT_EQ(current_memory(), 8176u);
        // 168 bytes are left: 200 opens a second block, abandoning them.
        void *second = a.allocate(200);
        EXPECT_EQ(current_memory(), 2 * 8176u);
        EXPECT_FALSE(at(second) >= at(first) && at(second) < at(first) + 8168);
        void *third = a.allocate(8);
        EXPECT_EQ(at(third) - at(second), 200);
        // The second block has served 208 bytes, so 8168 cannot fit there; it exactly fills a
        // third ordinary block, as 8176 counted bytes leave 8168 usable.
        a.allocate(8168);
        EXPECT_EQ(current_memory(), 3 * 8176u);
        EXPECT_EQ(peak_memory(), 3 * 8176u);
    }
    EXPECT_EQ(current_memory(), 0u);
    // Freeing lowers the current count only; the peak stays.
    EXPECT_EQ(peak_memory(), 3 * 8176u);
}

TEST_F(TempAllocator, ALargeRequestHasABlockOfItsOwn) {
    {
        temp_allocator a;
        void *small = a.allocate(8);
        char *large = at(a.allocate(10000));
        EXPECT_EQ(current_memory(), 8176u + 10000u);
        for (int i = 0; i < 10000; ++i)
            large[i] = (char)i;
        // The newest ordinary block keeps serving.
        void *next = a.allocate(8);
        EXPECT_EQ(at(next) - at(small), 8);
        EXPECT_EQ(current_memory(), 8176u + 10000u);
    }
    EXPECT_EQ(current_memory(), 0u);
}

int refusals = 0;
void *refuse(size_t) {
    ++refusals;
    return nullptr;
}

TEST_F(TempAllocator, ARefusedBlockRaisesAfterItsMessage) {
    captured_file debug;
    FILE *previous = get_debug_file_ptr();
    set_debug_file_ptr(debug.fp());
    {
        temp_allocator a;
        a.allocate(8100);
        // The first block has 68 bytes left, so the request for 100 must ask the hook for a new
        // one.
        set_temp_allocator_block_hook(refuse);
        EXPECT_EQ(trapped([&] { a.allocate(100); }), FREE_STORE_OVERFLOW);
        set_temp_allocator_block_hook(nullptr);
    }
    set_debug_file_ptr(previous);
    EXPECT_EQ(debug.text(), "sys_error (PHL_MEMORY_EXHAUSTED)\n");
    EXPECT_EQ(current_memory(), 0u);
}

TEST_F(TempAllocator, AnAllocatorWithoutABlockTriesAgain) {
    // Set before construction, so the constructor's own block is refused; that raises nothing, and
    // the error comes with the first request.
    set_temp_allocator_block_hook(refuse);
    temp_allocator a;
    EXPECT_EQ(current_memory(), 0u);
    EXPECT_EQ(trapped([&] { a.allocate(8); }), FREE_STORE_OVERFLOW);
    set_temp_allocator_block_hook(nullptr);
    void *p = a.allocate(8);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(current_memory(), 8176u);
}

TEST_F(TempAllocator, StatusOfMemoryPrintsTheCount) {
    more_memory(40);
    less_memory(8);
    EXPECT_EQ(current_memory(), 32u);
    EXPECT_EQ(peak_memory(), 40u);
    testing::internal::CaptureStdout();
    status_of_memory();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " Actual size of memory 32 \n");
    reset_memory_counters();
}

}  // namespace
