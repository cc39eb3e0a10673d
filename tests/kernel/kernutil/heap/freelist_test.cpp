#include <string.h>

#include <vector>

#include "tests/kernel/kernutil/heap/heap_test_support.h"

#ifdef OBRI_FREE_LISTS
#define REQUIRE_FREE_LISTS()
#else
#define REQUIRE_FREE_LISTS() GTEST_SKIP() << "built without free lists (OBRI_FREE_LISTS)"
#endif

TEST_F(HeapTest, ItemSizeIsRaisedToAPointer) {
    free_list_desc small("heap_test_size3", 3);
    ASSERT_NE(small.data, nullptr);
    EXPECT_EQ(small.data->item_size, (int)sizeof(void *));
    EXPECT_EQ(small.data->items_per_block(), 2040 / (int)sizeof(void *));
    EXPECT_EQ(small.data->items_per_block(), 255);

    free_list_desc zero("heap_test_size0", 0);
    EXPECT_EQ(zero.data->item_size, 8);

    free_list_desc exact("heap_test_size64", 64);
    EXPECT_EQ(exact.data->item_size, 64);
    EXPECT_EQ(exact.data->items_per_block(), 31);

    free_list_desc large("heap_test_size3000", 3000);
    EXPECT_EQ(large.data->item_size, 3000);
    EXPECT_EQ(large.data->items_per_block(), 1);
}

TEST_F(HeapTest, NewListIsKeptEmptyAndRegisteredFirst) {
    free_list_desc fl("heap_test_new", 24);
    ASSERT_NE(fl.data, nullptr);
    EXPECT_EQ(get_free_list_head(), fl.data);  // newest first
    EXPECT_STREQ(fl.data->name, "heap_test_new");
    EXPECT_EQ(fl.data->status, free_list_keep);
    EXPECT_EQ(fl.data->in_use, 0);
    EXPECT_EQ(fl.data->blocks, nullptr);
    EXPECT_EQ(fl.data->free_items, nullptr);
}

TEST_F(HeapTest, LargeItemsGiveOneItemToABlock) {
    REQUIRE_FREE_LISTS();
    free_list_desc fl("heap_test_3000", 3000);
    void *a = fl.allocate();
    EXPECT_EQ(fl.data->block_count(), 1);
    void *b = fl.allocate();
    EXPECT_EQ(fl.data->block_count(), 2);
    EXPECT_NE(a, b);
    fl.discard(a);
    fl.discard(b);
    EXPECT_EQ(fl.data->block_count(), 2);  // status keep: blocks stay
    EXPECT_EQ(fl.data->free_count(), 2);
}

TEST_F(HeapTest, BlockItemsComeInAddressOrder) {
    REQUIRE_FREE_LISTS();
    free_list_desc fl("heap_test_order", 40);
    std::vector<void *> items;
    char *first = (char *)fl.allocate();
    items.push_back(first);
    for (int i = 1; i < fl.data->items_per_block(); ++i) {
        items.push_back(fl.allocate());
        EXPECT_EQ((char *)items.back(), first + 40 * i);
    }
    EXPECT_EQ(fl.data->block_count(), 1);
    EXPECT_EQ(fl.data->free_items, nullptr);
    items.push_back(fl.allocate());
    EXPECT_EQ(fl.data->block_count(), 2);
    EXPECT_EQ(fl.data->in_use, 52);
    for (void *p : items)
        fl.discard(p);
    EXPECT_EQ(fl.data->in_use, 0);
}

TEST_F(HeapTest, TwoBlocksFreedAtTheLastDiscardUnderClear) {
    REQUIRE_FREE_LISTS();
    free_list_desc fl("heap_test_256", 4);
    std::vector<void *> items;
    for (int i = 0; i < 256; ++i)
        items.push_back(fl.allocate());
    EXPECT_EQ(fl.data->block_count(), 2);
    EXPECT_EQ(fl.data->in_use, 256);

    clear_all_free_lists();
    EXPECT_EQ(fl.data->status, free_list_clear);
    EXPECT_EQ(fl.data->block_count(), 2);  // items in use: nothing freed yet

    for (int i = 0; i < 255; ++i)
        fl.discard(items[i]);
    EXPECT_EQ(fl.data->block_count(), 2);
    EXPECT_EQ(fl.data->in_use, 1);

    freelist_module_header.level = DEBUG_FLOW;
    debug_capture cap;
    fl.discard(items[255]);
    EXPECT_EQ(fl.data->in_use, 0);
    EXPECT_EQ(fl.data->block_count(), 0);
    EXPECT_EQ(fl.data->blocks, nullptr);
    EXPECT_EQ(fl.data->free_items, nullptr);
    EXPECT_EQ(cap.text(), "Freelist heap_test_256 being cleared\n");

    // The list serves on under status clear, with a new block.
    void *again = fl.allocate();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(fl.data->block_count(), 1);
    fl.discard(again);
    EXPECT_EQ(fl.data->block_count(), 0);
}

TEST_F(HeapTest, KeepReusesItemsWithoutNewBlocks) {
    REQUIRE_FREE_LISTS();
    free_list_desc fl("heap_test_keep", 64);
    void *a = fl.allocate();
    fl.discard(a);
    EXPECT_EQ(fl.data->block_count(), 1);
    for (int i = 0; i < 10000; ++i) {
        void *b = fl.allocate();
        EXPECT_EQ(b, a);  // the last discarded item comes back first
        fl.discard(b);
    }
    EXPECT_EQ(fl.data->block_count(), 1);
    EXPECT_EQ(fl.data->in_use, 0);
}

// A run of discards at once leaves the list as the discards in turn do: the same items in the
// same order, the same count in use, the same count of calls towards the poll (also where it
// stops above the threshold).
TEST_F(HeapTest, ARunOfDiscardsLeavesWhatDiscardsInTurnLeave) {
    REQUIRE_FREE_LISTS();
    for (int calls_before : {0, free_list_poll_threshold - 3, free_list_poll_threshold + 1}) {
        free_list_desc one("heap_test_run_one", 32), run("heap_test_run_all", 32);
        ASSERT_TRUE(run.data->run_discard_quick());
        std::vector<void *> a, b;
        for (int i = 0; i < 10; ++i) {
            a.push_back(one.allocate());
            b.push_back(run.allocate());
        }
        free_list_calls = calls_before;
        for (int i : {7, 2, 9, 0, 4})
            one.discard(a[i]);
        int const calls_one = free_list_calls;
        void *newest = nullptr;
        void *oldest = nullptr;
        for (int i : {7, 2, 9, 0, 4}) {
            memcpy(b[i], &newest, sizeof newest);
            newest = b[i];
            if (oldest == nullptr)
                oldest = b[i];
        }
        free_list_calls = calls_before;
        run.data->discard_run(newest, oldest, 5);
        EXPECT_EQ(free_list_calls, calls_one) << calls_before;
        EXPECT_EQ(run.data->in_use, one.data->in_use);
        EXPECT_EQ(run.data->free_count(), one.data->free_count());
        // The order of the free items, as indices into what each list handed out.
        for (int k = 0; k < 5; ++k) {
            void *x = one.allocate();
            void *y = run.allocate();
            int ix = -1, iy = -1;
            for (int i = 0; i < 10; ++i) {
                if (a[i] == x)
                    ix = i;
                if (b[i] == y)
                    iy = i;
            }
            EXPECT_EQ(ix, iy) << k;
        }
        for (void *p : a)
            one.discard(p);
        for (void *p : b)
            run.discard(p);
        restart_free_list_poll();
    }
    // A traced list takes each discard in turn.
    free_list_desc traced("heap_test_run_traced", 32);
    unsigned const level = freelist_module_header.level;
    freelist_module_header.level = DEBUG_DETAILS;
    EXPECT_FALSE(traced.data->run_discard_quick());
    freelist_module_header.level = level;
}

TEST_F(HeapTest, WithoutFreeListsEveryItemIsItsOwnAllocation) {
#ifdef OBRI_FREE_LISTS
    GTEST_SKIP() << "built with free lists";
#else
    free_list_desc fl("heap_test_plain", 16);
    void *a = fl.allocate();
    void *b = fl.allocate();
    EXPECT_NE(a, b);
    EXPECT_EQ(fl.data->blocks, nullptr);
    EXPECT_EQ(fl.data->in_use, 2);
    memset(a, 0xab, 16);
    memset(b, 0xcd, 16);
    clear_all_free_lists();
    fl.discard(a);
    fl.discard(b);
    EXPECT_EQ(fl.data->in_use, 0);
    EXPECT_EQ(fl.data->free_items, nullptr);
#endif
}

#if defined(OBRI_SANITIZE) && !defined(OBRI_FREE_LISTS)
TEST_F(HeapTest, SanitizerSeesAUseAfterDiscard) {
    EXPECT_DEATH(
        {
            free_list_desc fl("heap_test_uaf", 32);
            char *p = (char *)fl.allocate();
            fl.discard(p);
            volatile char *q = p;
            q[3] = 1;
        },
        "use-after-free");
}
#endif

TEST_F(HeapTest, DiscardOfNullIsIgnored) {
    free_list_desc fl("heap_test_null", 8);
    void *a = fl.allocate();
    freelist_module_header.level = DEBUG_ALL;
    debug_capture cap;
    fl.discard(nullptr);
    EXPECT_EQ(fl.data->in_use, 1);
    EXPECT_EQ(cap.text(), "");
    freelist_module_header.level = 0;
    fl.discard(a);
    EXPECT_EQ(fl.data->in_use, 0);
}

TEST_F(HeapTest, DestructorWithItemsInUseWaitsForTheLastItem) {
    free_list_desc *fl = new free_list_desc("heap_test_late", 32);
    free_list_data *rec = fl->data;
    void *a = fl->allocate();
    void *b = fl->allocate();

    freelist_module_header.level = DEBUG_FLOW;
    debug_capture cap;
    delete fl;
    EXPECT_EQ(cap.text(), "Freelist heap_test_late setting status to delete\n");
    ASSERT_TRUE(free_list_linked(rec));
    EXPECT_EQ(rec->status, free_list_delete);
    EXPECT_EQ(rec->in_use, 2);
    EXPECT_EQ(check_free_lists(), 2);

    // A list being deleted is left so by the "all" functions.
    keep_all_free_lists();
    clear_all_free_lists();
    EXPECT_EQ(rec->status, free_list_delete);

    rec->discard(a);
    ASSERT_TRUE(free_list_linked(rec));
    rec->discard(b);  // the last item: the record goes
    EXPECT_FALSE(free_list_linked(rec));
    EXPECT_EQ(check_free_lists(), 0);
    std::string t = cap.text();
    EXPECT_NE(t.find("Freelist heap_test_late being destroyed\nFreelist heap_test_late being cleared\n"),
              std::string::npos)
        << t;
}

TEST_F(HeapTest, DestructorWithNothingInUseDestroysAtOnce) {
    free_list_desc *fl = new free_list_desc("heap_test_gone", 32);
    free_list_data *rec = fl->data;
    fl->discard(fl->allocate());
    ASSERT_TRUE(free_list_linked(rec));
    freelist_module_header.level = DEBUG_FLOW;
    debug_capture cap;
    delete fl;
    EXPECT_FALSE(free_list_linked(rec));
    EXPECT_EQ(cap.text(),
              "Freelist heap_test_gone setting status to delete\n"
              "Freelist heap_test_gone being destroyed\n"
              "Freelist heap_test_gone being cleared\n");
}

TEST_F(HeapTest, CheckFreeListsCountsItemsInUse) {
    int base = check_free_lists();
    EXPECT_EQ(base, 0);
    free_list_desc a("heap_test_count_a", 16);
    free_list_desc b("heap_test_count_b", 100);
    std::vector<void *> ia, ib;
    for (int i = 0; i < 3; ++i)
        ia.push_back(a.allocate());
    for (int i = 0; i < 400; ++i)
        ib.push_back(b.allocate());
    EXPECT_EQ(check_free_lists(), 403);

    freelist_module_header.level = DEBUG_DETAILS;
    {
        debug_capture cap;
        EXPECT_EQ(check_free_lists(), 403);
        EXPECT_EQ(cap.text(),
                  "Freelist heap_test_count_b has 400 allocated\n"
                  "Freelist heap_test_count_a has 3 allocated\n");
    }
    freelist_module_header.level = 0;
    for (void *p : ia)
        a.discard(p);
    for (void *p : ib)
        b.discard(p);
    EXPECT_EQ(check_free_lists(), 0);
}

TEST_F(HeapTest, TracesOfAllocateAndDiscard) {
    free_list_desc fl("heap_test_trace", 12);
    freelist_module_header.level = DEBUG_DETAILS;
    debug_capture cap;
    void *a = fl.allocate();
    void *b = fl.allocate();
    fl.discard(a);
    fl.discard(b);
    EXPECT_EQ(cap.text(),
              "Freelist heap_test_trace allocated 1\n"
              "Freelist heap_test_trace allocated 2\n"
              "Freelist heap_test_trace freeing 2\n"
              "Freelist heap_test_trace freeing 1\n");
}

TEST_F(HeapTest, FlowLevelHidesItemTraces) {
    free_list_desc fl("heap_test_flow", 12);
    freelist_module_header.level = DEBUG_FLOW;
    debug_capture cap;
    fl.discard(fl.allocate());
    EXPECT_EQ(cap.text(), "");
}

TEST_F(HeapTest, CreationAndStatusTraces) {
    freelist_module_header.level = DEBUG_FLOW;
    debug_capture cap;
    {
        free_list_desc fl("heap_test_made", 3);
        std::string t = cap.text();
        EXPECT_NE(t.find("heap_test_made"), std::string::npos) << t;
        EXPECT_NE(t.find(" 8"), std::string::npos) << t;  // the item size in decimal
        EXPECT_EQ(t.back(), '\n');
    }
    freelist_module_header.level = 0;
}

TEST_F(HeapTest, ClearAndKeepAllSetEveryList) {
    free_list_desc a("heap_test_all_a", 16);
    free_list_desc b("heap_test_all_b", 16);
    void *ia = a.allocate();
    void *ib = b.allocate();
    b.discard(ib);
#ifdef OBRI_FREE_LISTS
    EXPECT_EQ(b.data->block_count(), 1);
#endif

    freelist_module_header.level = DEBUG_FLOW;
    {
        debug_capture cap;
        clear_all_free_lists();
        std::string t = cap.text();
        EXPECT_NE(t.find("Freelist heap_test_all_a setting status to clear\n"), std::string::npos) << t;
        EXPECT_NE(t.find("Freelist heap_test_all_b setting status to clear\n"
                         "Freelist heap_test_all_b being cleared\n"),
                  std::string::npos)
            << t;
        EXPECT_EQ(t.find("Freelist heap_test_all_a being cleared"), std::string::npos) << t;
    }
    EXPECT_EQ(a.data->status, free_list_clear);
    EXPECT_EQ(b.data->status, free_list_clear);
    EXPECT_EQ(b.data->blocks, nullptr);  // nothing in use: cleared now
#ifdef OBRI_FREE_LISTS
    EXPECT_EQ(a.data->block_count(), 1);  // an item in use: cleared later
#endif
    {
        debug_capture cap;
        keep_all_free_lists();
        std::string t = cap.text();
        EXPECT_NE(t.find("Freelist heap_test_all_a setting status to keep\n"), std::string::npos) << t;
    }
    EXPECT_EQ(a.data->status, free_list_keep);
    EXPECT_EQ(b.data->status, free_list_keep);
    freelist_module_header.level = 0;
    a.discard(ia);
#ifdef OBRI_FREE_LISTS
    EXPECT_EQ(a.data->block_count(), 1);  // back under keep: the block stays
#endif
}

TEST_F(HeapTest, PrintersPrintNothing) {
    free_list_desc fl("heap_test_print", 16);
    void *a = fl.allocate();
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    fl.print(fp);
    print_desc_list(fp);
    print_main_heap(fp);
    print_heap_tables(fp);
    fflush(fp);
    EXPECT_EQ(len, 0u);
    fclose(fp);
    free(buf);
    fl.discard(a);
}

TEST_F(HeapTest, ApplicationMallocAndFree) {
    char *p = (char *)obri_malloc(100);
    ASSERT_NE(p, nullptr);
    memset(p, 7, 100);
    obri_free(p);
    obri_free(nullptr);
}

TEST_F(HeapTest, DebugModuleIsRegistered) {
    EXPECT_EQ(find_module("freelist"), &freelist_module_header);
    EXPECT_EQ(find_module("FreeList"), &freelist_module_header);
    EXPECT_EQ(freelist_module_header.level, 0u);
}

namespace {
void *no_memory(size_t) {
    return nullptr;
}
}  // namespace

TEST_F(HeapTest, OutOfMemoryRaisesFreeStoreOverflow) {
    free_list_desc fl("heap_test_oom", 48);
    set_free_list_memory_source(no_memory);
    void *volatile got = &fl;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        got = fl.allocate();
    EXCEPTION_CATCH(false)
    EXCEPTION_END_NO_RESIGNAL
        EXPECT_EQ(error_no, FREE_STORE_OVERFLOW);
    }
    EXPECT_EQ((void *)got, (void *)&fl);  // allocate never returned
    EXPECT_EQ(fl.data->in_use, 0);
    EXPECT_EQ(fl.data->free_items, nullptr);
    EXPECT_EQ(fl.data->blocks, nullptr);

    set_free_list_memory_source(nullptr);
    void *a = fl.allocate();
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(fl.data->in_use, 1);
    fl.discard(a);
}
