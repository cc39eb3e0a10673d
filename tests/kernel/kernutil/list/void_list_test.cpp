#include "kernel/kernutil/list/void_list.h"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <random>
#include <vector>

#include "tests/kernel/kernutil/list/list_test_support.h"

namespace {

using namespace list_test;

class VoidList : public Lists {};

std::vector<void *> walk(VOID_LIST const &l) {
    std::vector<void *> seen;
    l.init();
    while (void *p = l.next())
        seen.push_back(p);
    return seen;
}

TEST_F(VoidList, AddingTwiceKeepsTheIndex) {
    VOID_LIST l;
    void *p = item(1);
    trace_capture trace;
    EXPECT_EQ(l.add(p), 0);
    EXPECT_EQ(l.add(p), 0);
    trace.stop();
    EXPECT_EQ(l.count(), 1);
    EXPECT_EQ(l.iteration_count(), 1);
    std::string t = trace.text();
    EXPECT_EQ(count_of(t, "\tadded 0\n"), 1);
    EXPECT_EQ(count_of(t, "\talready there 0\n"), 1);
}

TEST_F(VoidList, RemovalLeavesATombstone) {
    VOID_LIST l;
    void *a = item(1), *b = item(2), *c = item(3);
    EXPECT_EQ(l.add(a), 0);
    EXPECT_EQ(l.add(b), 1);
    EXPECT_EQ(l.add(c), 2);
    EXPECT_EQ(l.remove(b), 1);
    EXPECT_EQ(l.count(), 3);
    EXPECT_EQ(l.iteration_count(), 2);
    EXPECT_EQ(l[1], LIST_ENTRY_DELETED);
    EXPECT_EQ((intptr_t)l[1], (intptr_t)-1);
    EXPECT_EQ(l[0], a);
    EXPECT_EQ(l[2], c);
    EXPECT_EQ(walk(l), (std::vector<void *>{a, c}));
    EXPECT_EQ(l.next(), nullptr);  // and on every later call
    EXPECT_EQ(l.lookup(b), -1);
    EXPECT_EQ(l.remove(b), -1);
    // Added again: a new slot at the end.
    EXPECT_EQ(l.add(b), 3);
    EXPECT_EQ(l.lookup(b), 3);
    EXPECT_EQ(l.count(), 4);
    EXPECT_EQ(walk(l), (std::vector<void *>{a, c, b}));
}

TEST_F(VoidList, NeutralAnswers) {
    VOID_LIST l;
    EXPECT_EQ(l.count(), 0);
    EXPECT_EQ(l.iteration_count(), 0);
    EXPECT_EQ(l.lookup(item(1)), -1);
    EXPECT_EQ(l.remove(item(1)), -1);
    EXPECT_EQ(l[0], nullptr);
    EXPECT_EQ(l.next(), nullptr);
    EXPECT_EQ(headers_made(), 0);  // none of these makes storage

    // A null pointer is not added, but the header is made.
    EXPECT_EQ(l.add(nullptr), -1);
    EXPECT_EQ(l.count(), 0);
    EXPECT_EQ(headers_made(), 1);
    EXPECT_EQ(entries_made(), 0);
    EXPECT_EQ(l.lookup(nullptr), -1);
    EXPECT_EQ(l.remove(nullptr), -1);

    // Nor is the tombstone itself, which would alias every removed slot.
    l.add(item(4));
    l.remove(item(4));
    EXPECT_EQ(l.add(LIST_ENTRY_DELETED), -1);
    EXPECT_EQ(l.lookup(LIST_ENTRY_DELETED), -1);
    EXPECT_EQ(l.remove(LIST_ENTRY_DELETED), -1);
    EXPECT_EQ(l.count(), 1);

    l.clear();
    EXPECT_EQ(headers_made(), 0);
    EXPECT_EQ(l.count(), 0);
    EXPECT_EQ(l.add(item(5)), 0);  // indices start again
}

TEST_F(VoidList, TheNullListAddsNothing) {
    VOID_LIST &none = NULL_REF;
    EXPECT_TRUE(is_null_ref(none));
    EXPECT_EQ(none.add(item(1)), -1);
    EXPECT_EQ(none.add(nullptr), -1);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.lookup(item(1)), -1);
    none.clear();
    EXPECT_EQ(headers_made(), 0);
}

TEST_F(VoidList, IndexPastTheEndLeavesTheCursor) {
    VOID_LIST l;
    for (int i = 0; i < 5; ++i)
        l.add(item(i));
    l.init();
    EXPECT_EQ(l.next(), item(0));
    EXPECT_EQ(l.next(), item(1));
    EXPECT_EQ(l[5], nullptr);
    EXPECT_EQ(l[-1], nullptr);
    EXPECT_EQ(l.next(), item(2));
    // operator[] moves the cursor: next continues after the slot read.
    EXPECT_EQ(l[3], item(3));
    EXPECT_EQ(l.next(), item(4));
    // Reading backwards walks from the start.
    EXPECT_EQ(l[1], item(1));
    EXPECT_EQ(l.next(), item(2));
}

TEST_F(VoidList, CountingDoesNotDisturbAnIteration) {
    VOID_LIST l;
    for (int i = 0; i < 6; ++i)
        l.add(item(i));
    l.remove(item(3));
    l.init();
    EXPECT_EQ(l.next(), item(0));
    EXPECT_EQ(l.next(), item(1));
    EXPECT_EQ(l.iteration_count(), 5);
    EXPECT_EQ(l.next(), item(2));
    EXPECT_EQ(l.next(), item(4));
    EXPECT_EQ(l.iteration_count(), 5);
    EXPECT_EQ(l.next(), item(5));
    EXPECT_EQ(l.next(), nullptr);
}

TEST_F(VoidList, NinthPointerOfAChainMakesATable) {
    // 1024 bytes apart: bits 6 to 9 agree, so all share the top chain.
    VOID_LIST l;
    trace_capture trace;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(l.add(item(i, 1024)), i);
    EXPECT_EQ(tables_made(), 0);
    EXPECT_EQ(l.add(item(8, 1024)), 8);
    trace.stop();
    EXPECT_EQ(tables_made(), 1);
    std::string t = trace.text();
    EXPECT_EQ(count_of(t, "\tconstructing new hash table for shift 6\n"), 1);
    EXPECT_EQ(count_of(t, "constructing"), 1);
    // The table comes while the ninth is added, before its index is reported.
    EXPECT_NE(t.find("\tconstructing new hash table for shift 6\n\tadded 8\n"), std::string::npos);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(l.lookup(item(i, 1024)), i);
    std::vector<void *> want;
    for (int i = 0; i < 9; ++i)
        want.push_back(item(i, 1024));
    EXPECT_EQ(walk(l), want);
    EXPECT_EQ(l.lookup(item(9, 1024)), -1);
}

TEST_F(VoidList, RemovedEntriesDoNotCountTowardsASplit) {
    VOID_LIST l;
    for (int i = 0; i < 8; ++i)
        l.add(item(i, 1024));
    l.remove(item(2, 1024));
    l.add(item(8, 1024));  // the chain held 7 live entries
    EXPECT_EQ(tables_made(), 0);
    l.add(item(9, 1024));  // now 8
    EXPECT_EQ(tables_made(), 1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(l.lookup(item(i, 1024)), i == 2 ? -1 : i);
}

TEST_F(VoidList, ManyPointersKeepTheirIndices) {
    VOID_LIST l;
    int const n = 6000;
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(l.add(item(i, 40)), i);
    EXPECT_GT(tables_made(), 1);
    for (int i = 0; i < n; i += 2)
        ASSERT_EQ(l.remove(item(i, 40)), i);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(l.lookup(item(i, 40)), i % 2 ? i : -1);
    EXPECT_EQ(l.count(), n);
    EXPECT_EQ(l.iteration_count(), n / 2);
    std::vector<void *> seen = walk(l);
    ASSERT_EQ(seen.size(), (size_t)n / 2);
    for (int k = 0; k < n / 2; ++k)
        ASSERT_EQ(seen[k], item(2 * k + 1, 40));
    // Re-added pointers get new indices at the end.
    for (int i = 0; i < 100; i += 2)
        ASSERT_EQ(l.add(item(i, 40)), n + i / 2);
}

// A long list keeps a side index for lookups and steps by index: every answer stays what the
// plain model of the list (slots in order, a pointer's live slot) gives, through removals,
// re-additions, steps to random indices and iterations from wherever the cursor was left.
TEST_F(VoidList, LongListsAnswerAsThePlainModel) {
    VOID_LIST l;
    std::vector<void *> slots;        // what each index holds, null once removed
    std::map<void *, int> live_slot;  // the live index of each pointer
    std::mt19937 gen(7);
    int const items = 3000;
    for (int step = 0; step < 40000; ++step) {
        void *p = item((int)(gen() % items), 40);
        switch (gen() % 8) {
        case 0:
        case 1:
        case 2: {
            auto it = live_slot.find(p);
            int const want = it != live_slot.end() ? it->second : (int)slots.size();
            if (it == live_slot.end()) {
                live_slot[p] = want;
                slots.push_back(p);
            }
            ASSERT_EQ(l.add(p), want);
            break;
        }
        case 3: {
            auto it = live_slot.find(p);
            ASSERT_EQ(l.remove(p), it != live_slot.end() ? it->second : -1);
            if (it != live_slot.end()) {
                slots[(size_t)it->second] = nullptr;
                live_slot.erase(it);
            }
            break;
        }
        case 4:
        case 5: {
            auto it = live_slot.find(p);
            ASSERT_EQ(l.lookup(p), it != live_slot.end() ? it->second : -1);
            break;
        }
        default: {
            // A step to an index (past the end too), then the rest of an iteration from there.
            int const i = (int)(gen() % (slots.size() + 3));
            void *want = i < (int)slots.size() ? (slots[(size_t)i] ? slots[(size_t)i] : LIST_ENTRY_DELETED) : nullptr;
            ASSERT_EQ(l[i], want) << i;
            if (want != nullptr && gen() % 4 == 0) {
                int k = i + 1;
                while (void *q = l.next()) {
                    while (k < (int)slots.size() && slots[(size_t)k] == nullptr)
                        ++k;
                    ASSERT_LT(k, (int)slots.size());
                    ASSERT_EQ(q, slots[(size_t)k]);
                    ++k;
                }
            }
            break;
        }
        }
        ASSERT_EQ(l.count(), (int)slots.size());
    }
    EXPECT_EQ(l.iteration_count(), (int)live_slot.size());
    std::vector<void *> seen = walk(l), want;
    for (void *p : slots)
        if (p)
            want.push_back(p);
    EXPECT_EQ(seen, want);
}

// The chains and tables of a long list are those of the same additions and removals without
// the side index: 64 pointers that agree in every hashed bit make one table per shift, and
// the removals and additions after the index exists change no table.
TEST_F(VoidList, TheSideIndexLeavesTheTablesAlone) {
    VOID_LIST l;
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(l.add(item(i, 1)), i);
    int const tables = tables_made();
    EXPECT_EQ(tables, (64 - 6 + 3) / 4);
    for (int i = 0; i < 64; i += 3)
        ASSERT_EQ(l.remove(item(i, 1)), i);
    for (int i = 0; i < 64; i += 3)
        ASSERT_EQ(l.add(item(i, 1)), 64 + i / 3);
    EXPECT_EQ(tables_made(), tables);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(l.lookup(item(i, 1)), i % 3 ? i : 64 + i / 3);
}

TEST_F(VoidList, PointersThatShareEveryHashedBit) {
    // 64 addresses in one 64-byte line agree in every bit from 6 up: the tables go as deep
    // as the pointer is wide and then the chain simply grows.
    VOID_LIST l;
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(l.add(item(i, 1)), i);
    EXPECT_EQ(tables_made(), (64 - 6 + 3) / 4);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(l.lookup(item(i, 1)), i);
    EXPECT_EQ(l.remove(item(10, 1)), 10);
    EXPECT_EQ(l.lookup(item(10, 1)), -1);
    EXPECT_EQ(l.iteration_count(), 63);
}

TEST_F(VoidList, MovedAsBytes) {
    // Entities holding a list are swapped byte for byte with their backups.
    alignas(VOID_LIST) unsigned char first[sizeof(VOID_LIST)], second[sizeof(VOID_LIST)];
    VOID_LIST *a = new (first) VOID_LIST;
    for (int i = 0; i < 20; ++i)
        a->add(item(i));
    memcpy(second, first, sizeof first);
    VOID_LIST *b = std::launder(reinterpret_cast<VOID_LIST *>(second));
    EXPECT_EQ(b->lookup(item(7)), 7);
    EXPECT_EQ(b->add(item(20)), 20);
    EXPECT_EQ(b->iteration_count(), 21);
    b->~VOID_LIST();  // the bytes of a are not destroyed a second time
}

TEST_F(VoidList, TracesOfTheCore) {
    void *p = item(1), *q = item(2);
    std::string P = pointer_text(p), Q = pointer_text(q);
    trace_capture trace;
    {
        VOID_LIST l;
        l.add(p);
        l.add(p);
        l.lookup(q);
        l.lookup(p);
        l.remove(q);
        l.remove(p);
        (void)l[0];
        (void)l[1];
        l.add(q);
        (void)l[1];
    }
    trace.stop();
    EXPECT_EQ(mask_headers(trace.text()),
              "Initialise void list H"
              "Add item " + P + " to void list H\tadded 0\n"
              "Add item " + P + " to void list H\talready there 0\n"
              "Lookup item " + Q + " in void list H\tnot found\n"
              "Lookup item " + P + " in void list H\tfound 0\n"
              "Delete item " + Q + " from void list H\tnot found\n"
              "Delete item " + P + " from void list H\tfound 0\n"
              "Find item 0 in void list H\tdeleted entry found\n"
              "Find item 1 in void list H\tnot found\n"
              "Add item " + Q + " to void list H\tadded 1\n"
              "Find item 1 in void list H\tvoid " + Q + " found\n"
              "Destroying void list H without hash table\n");
}

TEST_F(VoidList, QuietBelowDetails) {
    FILE *fp = tmpfile();
    FILE *saved = debug_file_ptr;
    set_debug_file_ptr(fp);
    lists_module_header.level = DEBUG_FLOW;
    {
        VOID_LIST l;
        l.add(item(1));
        l.lookup(item(1));
    }
    lists_module_header.level = 0;
    set_debug_file_ptr(saved);
    EXPECT_EQ(ftell(fp), 0);
    fclose(fp);
}

}  // namespace
