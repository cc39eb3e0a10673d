// The interrupt poll of the free lists: allocate polls OBRIExceptionCheck("free_list_data") once
// the shared counter is above 1000; discard only counts, so a raising checker never fires from a
// discard (which runs in deletes and destructors).

#include <string>
#include <vector>

#include "tests/kernel/kernutil/heap/heap_test_support.h"

namespace {
int checker_calls = 0;
std::string checker_name;

void counting_checker(char const *name) {
    ++checker_calls;
    checker_name = name != nullptr ? name : "";
}

void raising_checker(char const *name) {
    counting_checker(name);
    sys_error(WATCH_POINT);
}

// Allocates until the poll runs: afterwards the shared counter is 1.
void sync_with_poll(free_list_desc &fl, std::vector<void *> &items) {
    set_obri_interrupt_checker(counting_checker);
    int before = checker_calls;
    for (int i = 0; i < 2000 && checker_calls == before; ++i)
        items.push_back(fl.allocate());
    ASSERT_EQ(checker_calls, before + 1);
    EXPECT_EQ(checker_name, "free_list_data");
}
}  // namespace

TEST_F(HeapTest, AllocatePollsOnceInAThousandAndOneCalls) {
    free_list_desc fl("heap_test_poll", 16);
    std::vector<void *> items;
    sync_with_poll(fl, items);
    int before = checker_calls;
    for (int i = 0; i < 1000; ++i)
        items.push_back(fl.allocate());
    EXPECT_EQ(checker_calls, before);
    items.push_back(fl.allocate());
    EXPECT_EQ(checker_calls, before + 1);
    for (void *p : items)
        fl.discard(p);
    EXPECT_EQ(fl.data->in_use, 0);
}

TEST_F(HeapTest, RaisingCheckerNeverFiresFromDiscard) {
    free_list_desc fl("heap_test_raise", 16);
    std::vector<void *> pool;
    for (int i = 0; i < 1500; ++i)
        pool.push_back(fl.allocate());
    std::vector<void *> items;
    sync_with_poll(fl, items);  // counter 1

    set_obri_interrupt_checker(raising_checker);
    int before = checker_calls;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        // Far more discards than the threshold: they count, but never poll.
        for (void *p : pool)
            fl.discard(p);
        for (void *p : items)
            fl.discard(p);
    EXCEPTION_CATCH(false)
    EXCEPTION_END_NO_RESIGNAL
        EXPECT_EQ(error_no, 0);
    }
    EXPECT_EQ(checker_calls, before);
    EXPECT_EQ(fl.data->in_use, 0);
}

TEST_F(HeapTest, DiscardsCountTowardsThePollOfAllocate) {
    free_list_desc fl("heap_test_count_poll", 16);
    std::vector<void *> pool;
    for (int i = 0; i < 1000; ++i)
        pool.push_back(fl.allocate());
    std::vector<void *> items;
    sync_with_poll(fl, items);  // counter 1
    for (void *p : pool)        // counter 1001
        fl.discard(p);
    int in_use = fl.data->in_use;

    set_obri_interrupt_checker(raising_checker);
    int before = checker_calls;
    void *volatile got = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        got = fl.allocate();  // polls: the checker raises
    EXCEPTION_CATCH(false)
    EXCEPTION_END_NO_RESIGNAL
        EXPECT_EQ(error_no, WATCH_POINT);
    }
    EXPECT_EQ(checker_calls, before + 1);
    EXPECT_EQ(checker_name, "free_list_data");
    EXPECT_EQ((void *)got, nullptr);
    EXPECT_EQ(fl.data->in_use, in_use);  // the interrupted allocate took nothing

    // The poll reset the counter: the next 1000 calls do not poll.
    for (int i = 0; i < 1000; ++i)
        items.push_back(fl.allocate());
    EXPECT_EQ(checker_calls, before + 1);
    set_obri_interrupt_checker(nullptr);
    for (void *p : items)
        fl.discard(p);
    EXPECT_EQ(fl.data->in_use, 0);
}

TEST_F(HeapTest, RaisingCheckerFromDeleteOfAnObjectIsImpossible) {
    // The way classes use a free list: operator new allocates, operator delete discards.
    struct item {
        double x[4];
    };
    static free_list_desc item_list("heap_test_object", (int)sizeof(item));
    std::vector<item *> objs;
    for (int i = 0; i < 3000; ++i)
        objs.push_back(new (item_list.allocate()) item{});
    set_obri_interrupt_checker(raising_checker);
    int before = checker_calls;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        for (item *o : objs) {
            o->~item();
            item_list.discard(o);
        }
    EXCEPTION_CATCH(false)
    EXCEPTION_END_NO_RESIGNAL
        EXPECT_EQ(error_no, 0);
    }
    EXPECT_EQ(checker_calls, before);
    EXPECT_EQ(item_list.data->in_use, 0);
}

TEST_F(HeapTest, AHeldPollWaitsForTheFirstAllocateAfterTheHold) {
    free_list_desc fl("heap_test_hold", 16);
    std::vector<void *> items;
    sync_with_poll(fl, items);  // counter 1
    for (int i = 0; i < 1000; ++i)
        items.push_back(fl.allocate());  // counter 1001: the next allocate polls
    set_obri_interrupt_checker(raising_checker);
    int const before = checker_calls;
    {
        // Outside any trap: a poll here would end the program.
        free_list_poll_hold hold;
        for (int i = 0; i < 5; ++i)
            items.push_back(fl.allocate());
        {
            free_list_poll_hold inner;
            items.push_back(fl.allocate());
        }
        items.push_back(fl.allocate());
    }
    EXPECT_EQ(checker_calls, before);
    void *volatile got = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        got = fl.allocate();
    EXCEPTION_CATCH(false)
    EXCEPTION_END_NO_RESIGNAL
        EXPECT_EQ(error_no, WATCH_POINT);
    }
    EXPECT_EQ((void *)got, nullptr);
    EXPECT_EQ(checker_calls, before + 1);
    set_obri_interrupt_checker(nullptr);
    for (void *p : items)
        fl.discard(p);
    EXPECT_EQ(fl.data->in_use, 0);
}
