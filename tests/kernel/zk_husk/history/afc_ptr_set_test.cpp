/*
 * Exercises a set of pointers that numbers its members in the order they are added. A small set is
 * searched linearly; one with a capacity above 20, or with a hash function of its own, uses a hash
 * table, and several tests run the same steps on both kinds. Removal either closes the gap, which
 * lowers later indices, or leaves a tombstone, which keeps them. Sets whose keys all hash to one
 * slot show that removed marks do not disturb a search.
 */
#include "kernel/zk_husk/history/afc_ptr_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int cells[4000];
void *at(int i) { return &cells[i]; }

// Every key on one probe path.
int same_slot(void const *, int) { return 0; }

TEST(PointerSet, HashedFromTheStartAboveCapacity20) {
    // The table size is 0 while the set is linear. The other sizes fit one and a half times the
    // capacity, rounded down and made odd: 21 gives 31, and 32 gives 48 and then 49.
    struct hash_case {
        int capacity;
        bool hashed;
        int table;
    } const cases[] = {{21, true, 31}, {20, false, 0}, {32, true, 49}, {0, false, 0}};
    for (hash_case const &c : cases) {
        AfcPtrSetBase s(c.capacity);
        EXPECT_EQ(s.hashed(), c.hashed) << c.capacity;
        EXPECT_EQ(s.table_size(), c.table) << c.capacity;
    }
    // A hash function of one's own hashes at once, whatever the capacity.
    AfcPtrSetBase own(4, same_slot);
    EXPECT_TRUE(own.hashed());
    EXPECT_EQ(own.table_size(), 7);
}

TEST(PointerSet, ALinearSetIsHashedOnceItGrowsPast20) {
    AfcPtrSetBase s(20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(s.add(at(i)), i);
    EXPECT_FALSE(s.hashed());
    EXPECT_EQ(s.add(at(20)), 20);
    EXPECT_TRUE(s.hashed());
    // The 21st member doubles the capacity from 20 to 40, which passes the limit and brings in the
    // table; the indices already given out stay valid.
    EXPECT_EQ(s.capacity(), 40);
    EXPECT_EQ(s.table_size(), 61);
    for (int i = 0; i <= 20; ++i)
        EXPECT_EQ(s.lookup(at(i)), i);
}

TEST(PointerSet, AddingAMemberAgainAnswersItsIndex) {
    for (int capacity : {4, 64}) {
        AfcPtrSetBase s(capacity);
        for (int i = 0; i < 10; ++i)
            s.add(at(i));
        EXPECT_EQ(s.add(at(3)), 3);
        EXPECT_EQ(s.length(), 10);
        // Null and the tombstone cannot be members. The tombstone stands for a removed entry, so
        // as a member it could not be told from a gap.
        EXPECT_EQ(s.add(nullptr), -1);
        EXPECT_EQ(s.add(kAfcTombStone), -1);
        EXPECT_EQ(s.length(), 10);
    }
}

TEST(PointerSet, GrowingRebuildsTheTableAndKeepsEveryIndex) {
    AfcPtrSetBase s(32);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(s.add(at(i)), i);
    EXPECT_GE(s.table_size(), s.capacity());
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(s.lookup(at(i)), i);
    EXPECT_EQ(s.lookup(at(3500)), -1);
}

TEST(PointerSet, CompactingRemovalLowersLaterIndices) {
    for (int capacity : {8, 64}) {
        AfcPtrSetBase s(capacity);
        for (int i = 0; i < 6; ++i)
            s.add(at(i));
        EXPECT_EQ(s.remove(at(2)), 1);
        EXPECT_EQ(s.length(), 5);
        EXPECT_EQ(s.lookup(at(2)), -1);
        EXPECT_EQ(s.lookup(at(1)), 1);
        // The member that had index 5, for instance, is now found at 4, in the linear set and in
        // the hashed one.
        for (int i = 3; i < 6; ++i)
            EXPECT_EQ(s.lookup(at(i)), i - 1) << capacity;
        EXPECT_EQ(s.remove(at(2)), 0);
        EXPECT_EQ(s.remove(nullptr), 0);
    }
}

TEST(PointerSet, RemovalWithoutCompactionLeavesATombstone) {
    for (int capacity : {8, 64}) {
        AfcPtrSetBase s(capacity);
        for (int i = 0; i < 6; ++i)
            s.add(at(i));
        // With 0 as second argument the gap stays: the length still counts it, and later members
        // keep their indices.
        EXPECT_EQ(s.removeHelper(at(2), 0), 1);
        EXPECT_EQ(s.length(), 6);
        EXPECT_EQ(s.get(2), kAfcTombStone);
        EXPECT_EQ(s.lookup(kAfcTombStone), -1);
        EXPECT_EQ(s.lookup(at(2)), -1);
        for (int i = 3; i < 6; ++i)
            EXPECT_EQ(s.lookup(at(i)), i);
        // Added again, it takes a new index.
        EXPECT_EQ(s.add(at(2)), 6);
    }
}

TEST(PointerSet, AMemberBeyondARemovedSlotIsNotAddedTwice) {
    // All keys share one probe path: removing the first leaves a removed mark before the rest.
    for (int compact : {0, 1}) {
        AfcPtrSetBase s(8, same_slot);
        s.add(at(0));
        s.add(at(1));
        s.add(at(2));
        ASSERT_EQ(s.removeHelper(at(0), compact), 1);
        // Read from the set because it depends on the kind of removal: 1 after compaction, 2 with
        // a tombstone.
        int const two = s.lookup(at(2));
        // The search has to go on past the removed mark. An add that took the first reusable slot
        // at once would store this member a second time.
        EXPECT_EQ(s.add(at(2)), two);
        int const length = s.length();
        EXPECT_EQ(s.add(at(1)), s.lookup(at(1)));
        EXPECT_EQ(s.length(), length);
        // A new key takes the removed slot and is found.
        int const three = s.add(at(3));
        EXPECT_EQ(s.lookup(at(3)), three);
        EXPECT_EQ(s.lookup(at(2)), two);
    }
}

TEST(PointerSet, ManyRemovalsNeverStallALookup) {
    // All 2000 keys in turn use one probe path. If removed marks piled up without being reused or
    // cleared, a search for an absent key might find no free slot to stop at.
    AfcPtrSetBase s(24, same_slot);
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 10; ++i)
            s.add(at(round * 10 + i));
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(s.remove(at(round * 10 + i)), 1);
    }
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(s.lookup(at(5)), -1);
}

TEST(PointerSet, CopiesAndClear) {
    AfcPtrSetBase s(64);
    for (int i = 0; i < 30; ++i)
        s.add(at(i));
    AfcPtrSetBase copy(s);
    // Comes after the copy, which must still find member 0.
    s.remove(at(0));
    EXPECT_TRUE(copy.hashed());
    EXPECT_EQ(copy.lookup(at(0)), 0);
    EXPECT_EQ(copy.lookup(at(29)), 29);
    AfcPtrSetBase small(4);
    small.add(at(1));
    copy = small;
    // Assignment takes over the source's linear form, so the former table of the target is gone.
    EXPECT_FALSE(copy.hashed());
    EXPECT_EQ(copy.length(), 1);
    EXPECT_EQ(copy.lookup(at(1)), 0);
    s.clear();
    EXPECT_EQ(s.length(), 0);
    // Clearing drops the table too; the next add builds it again.
    EXPECT_FALSE(s.hashed());
    EXPECT_EQ(s.lookup(at(3)), -1);
    EXPECT_EQ(s.add(at(3)), 0);
    EXPECT_TRUE(s.hashed());
}

TEST(PointerSet, IteratorWalksInIndexOrder) {
    AfcPtrSetBase s;
    for (int i = 0; i < 4; ++i)
        s.add(at(i));
    AfcPtrSetIteratorBase it(s);
    std::vector<void *> seen;
    while (it.notDone())
        seen.push_back(it++);
    EXPECT_EQ(seen, (std::vector<void *>{at(0), at(1), at(2), at(3)}));
}

}  // namespace
