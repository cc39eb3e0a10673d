/*
 * Exercises the growable arrays, first the one for plain pointers and then the ones with insertion
 * and with long values. The tests follow length and capacity apart from each other: adding or
 * indexing with [] lengthens an array and may grow its slots, while get only reads and answers
 * null or 0 outside the length. Removal closes the gap and keeps the order. Copies own their
 * slots, so a later change to the source must not reach them.
 */
#include "kernel/zk_husk/history/afc_ptr_array.h"

#include <gtest/gtest.h>
#include <string.h>

#include <new>

#include "kernel/zk_husk/history/afc_dyn_array.h"

namespace {

int cells[200];
void *at(int i) { return &cells[i]; }

TEST(GrowableArray, FirstAddOfAnEmptyArrayAllocates32Slots) {
    AfcPtrArrayBase a(0);
    EXPECT_EQ(a.capacity(), 0);
    EXPECT_EQ(a.get(0), nullptr);
    EXPECT_EQ(a.first(), nullptr);
    EXPECT_EQ(a.lookup(at(0)), -1);
    EXPECT_EQ(a.removeAtIndex(0), 0);
    EXPECT_EQ(a.add(at(7)), 0);
    EXPECT_EQ(a.capacity(), 32);
    EXPECT_EQ(a.length(), 1);
    EXPECT_EQ(a.first(), at(7));
}

// The capacity at the start, the index written, and the capacity expected afterwards.
struct growth_case {
    int capacity, index, grown;
};

TEST(GrowableArray, IndexingBeyondTheEndGrowsByDoubling) {
    // Capacity doubles until the index fits: 32 goes through 64 and 128 to 256 for index 200. An
    // array without slots starts at 32, and the last existing slot, as 31 of 32, causes no growth.
    growth_case const cases[] = {
        {32, 40, 64}, {32, 31, 32}, {0, 0, 32}, {20, 20, 40}, {32, 200, 256}, {5, 4, 5},
    };
    for (growth_case const &c : cases) {
        AfcPtrArrayBase a(c.capacity, 1);
        a[c.index] = at(1);
        EXPECT_EQ(a.capacity(), c.grown) << c.capacity << " at " << c.index;
        EXPECT_EQ(a.length(), c.index + 1);
        EXPECT_EQ(a.get(c.index), at(1));
        // Zero fill: the slots passed over hold null.
        for (int i = 0; i < c.index; ++i)
            EXPECT_EQ(a.get(i), nullptr);
        EXPECT_EQ(a.get(c.index + 1), nullptr);
        EXPECT_EQ(a.get(-1), nullptr);
    }
}

TEST(GrowableArray, GrowingKeepsEverySlot) {
    AfcPtrArrayBase a(0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.add(at(i)), i);
    // Starting from nothing, 100 adds take the capacity through 32 and 64 to 128.
    EXPECT_EQ(a.capacity(), 128);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.lookup(at(i)), i);
    EXPECT_EQ(a.last(), at(99));
}

TEST(GrowableArray, RemovalShiftsDownAndNullsTheFreedSlot) {
    AfcPtrArrayBase a(32, 1);
    for (int i = 0; i < 4; ++i)
        a.add(at(i));
    EXPECT_EQ(a.remove(at(1)), 1);
    EXPECT_EQ(a.length(), 3);
    EXPECT_EQ(a.get(1), at(2));
    EXPECT_EQ(a.get(2), at(3));
    EXPECT_EQ(a[3], nullptr);  // the freed slot, read through [] (which lengthens again)
    EXPECT_EQ(a.remove(at(50)), 0);
    EXPECT_EQ(a.removeAtIndex(-1), 0);
    // The read of a[3] above made the length 4 again, so this index is one past the end.
    EXPECT_EQ(a.removeAtIndex(a.length()), 0);
}

TEST(GrowableArray, ANegativeIndexNeverReachesOutsideTheArray) {
    AfcPtrArrayBase a(4, 1);
    a.add(at(1));
    // The write is absorbed: length and slot 0 stay as they are, and reading the same index
    // afterwards gives null, not the value written.
    a[-3] = at(9);
    EXPECT_EQ(a.length(), 1);
    EXPECT_EQ(a.get(0), at(1));
    EXPECT_EQ(a[-3], nullptr);
}

TEST(GrowableArray, ClearKeepsOrReleasesTheSlots) {
    AfcPtrArrayBase a(8, 1);
    a.add(at(1));
    a.add(at(2));
    a.clear(0);
    EXPECT_EQ(a.length(), 0);
    EXPECT_EQ(a.capacity(), 8);
    // The slots were kept but emptied, so the old second pointer must not reappear when []
    // lengthens the array over it.
    EXPECT_EQ(a[1], nullptr);
    a.clear(1);
    EXPECT_EQ(a.capacity(), 0);
    EXPECT_EQ(a.get(0), nullptr);
    EXPECT_EQ(a.add(at(3)), 0);
    // Once the slots are released, the next add starts at 32 again, not at the former 8.
    EXPECT_EQ(a.capacity(), 32);
}

TEST(GrowableArray, CopiesAreDeepAndArraysMoveAsBytes) {
    AfcPtrArrayBase a(2);
    a.add(at(1));
    a.add(at(2));
    AfcPtrArrayBase b(a);
    a[0] = at(5);
    EXPECT_EQ(b.get(0), at(1));
    EXPECT_EQ(b.length(), 2);
    AfcPtrArrayBase c(0);
    c = b;
    b[1] = at(6);
    EXPECT_EQ(c.get(1), at(2));

    // Moved as raw bytes, as bulletins move entities: the storage goes with it.
    alignas(AfcPtrArrayBase) unsigned char raw[sizeof(AfcPtrArrayBase)];
    memcpy(raw, (void *)&c, sizeof c);
    new (&c) AfcPtrArrayBase(0);  // c gives up what the bytes now own
    AfcPtrArrayBase *moved = reinterpret_cast<AfcPtrArrayBase *>(raw);
    EXPECT_EQ(moved->get(1), at(2));
    moved->add(at(3));
    EXPECT_EQ(moved->lookup(at(3)), 2);
    // The byte buffer has no destructor of its own, so the array in it must be destroyed by hand
    // to release its slots. The fresh empty array built in c keeps c's own destructor from
    // releasing the same slots again.
    moved->~AfcPtrArrayBase();
}

TEST(GrowableArray, VisitAndIteratorGoInIndexOrder) {
    AfcPtrArrayBase a;
    for (int i = 0; i < 5; ++i)
        a.add(at(i));
    int seen = 0;
    // The counter passed as user data is both the index expected next and the number of calls
    // made.
    a.visit([](void *p, void *user) { EXPECT_EQ(p, at((*(int *)user)++)); }, &seen);
    EXPECT_EQ(seen, 5);
    AfcPtrArrayIteratorBase it(a);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(it.notDone());
        EXPECT_EQ(it++, at(i));
    }
    EXPECT_FALSE(it.notDone());
    EXPECT_EQ(it.next(), nullptr);
    it.reset();
    EXPECT_EQ(it.next(), at(0));
}

TEST(GrowableDynArray, InsertAndRemoveShiftTheSlots) {
    AfcDynArrayBase a(0);
    a.add(at(0));
    a.add(at(2));
    a.insert(1, at(1));
    // An index equal to the length is still valid for an insertion and appends; 9 and -1 are
    // ignored.
    a.insert(3, at(3));  // at the end
    a.insert(9, at(9));  // beyond: nothing
    a.insert(-1, at(9));
    ASSERT_EQ(a.length(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.get(i), at(i));
    a.remove(0);
    a.remove(7);
    EXPECT_EQ(a.length(), 3);
    EXPECT_EQ(a.get(0), at(1));
    EXPECT_EQ(a.get(3), nullptr);
    // Through the table of virtual operations.
    AfcDynArrayBase &base = a;
    base.remove(2);
    EXPECT_EQ(a.length(), 2);
}

TEST(GrowableDynArray, LongValuesAndAddUnique) {
    AfcDynArrayLong a;
    EXPECT_EQ(a.add(-7), 0);
    // Needs more than 32 bits, so a slot that held less than a full long would lose the value.
    EXPECT_EQ(a.add(1L << 40), 1);
    // Already present at index 0, so that index is the answer and nothing is added; 5 is new and
    // gets index 2.
    EXPECT_EQ(a.add_unique(-7), 0);
    EXPECT_EQ(a.add_unique(5), 2);
    EXPECT_EQ(a.length(), 3);
    EXPECT_EQ(a.get(1), 1L << 40);
    EXPECT_EQ(a.get(3), 0);
    a[40] = 11;
    EXPECT_EQ(a.capacity(), 64);
    EXPECT_EQ(a.length(), 41);
    EXPECT_EQ(a.lookup(11), 40);
    a.insert_value(0, 3);
    EXPECT_EQ(a.get(0), 3);
    EXPECT_EQ(a.get(1), -7);
}

TEST(GrowableDynArray, ACopyWithoutSlotsStaysWithoutThem) {
    AfcDynArrayBase empty(0);
    AfcDynArrayBase copy(empty);
    EXPECT_EQ(copy.capacity(), 0);
    EXPECT_EQ(copy.get(0), nullptr);
    AfcDynArrayBase full(4);
    full.add(at(1));
    copy = full;
    full.add(at(2));
    EXPECT_EQ(copy.length(), 1);
    // The copy takes the source's capacity as well as its contents, and the add to the source
    // after the assignment does not reach it.
    EXPECT_EQ(copy.capacity(), 4);
}

}  // namespace
