/*
 * Exercises a map from pointers to pointers that keeps its pairs in order of insertion, so a key
 * and its value share one index. Lookups by key and reads by index are compared after puts,
 * removals and a clear. The keys and values are only addresses of array elements, and the integers
 * behind them are never read.
 */
#include "kernel/zk_husk/history/afc_pp_map.h"

#include <gtest/gtest.h>

#include "kernel/zk_husk/history/entity_stream_map.h"

namespace {

int cells[100];
void *at(int i) { return &cells[i]; }

TEST(HistMap, GetOfAnAbsentKeyIsNull) {
    AfcPPMapBase m;
    EXPECT_EQ(m.get(at(1)), nullptr);
    m.put(at(1), at(50));
    EXPECT_EQ(m.get(at(2)), nullptr);
    EXPECT_EQ(m.get(nullptr), nullptr);
    EXPECT_EQ(m.lookup(at(2)), -1);
}

TEST(HistMap, PutReplacesTheValueOfAPresentKey) {
    // A small and a large capacity must behave alike: the second put for key 1 changes its value
    // in place, so the key stays at index 0 and the length at 2.
    for (int capacity : {4, 100}) {
        AfcPPMapBase m(capacity);
        m.put(at(1), at(50));
        m.put(at(2), at(51));
        m.put(at(1), at(52));
        EXPECT_EQ(m.length(), 2);
        EXPECT_EQ(m.get(at(1)), at(52));
        EXPECT_EQ(m.key(0), at(1));
        EXPECT_EQ(m.value(0), at(52));
        EXPECT_EQ(m.value(1), at(51));
    }
}

TEST(HistMap, RemovalCompactsKeysAndValuesTogether) {
    AfcPPMapBase m(32);
    for (int i = 0; i < 40; ++i)
        m.put(at(i), at(i + 50));
    EXPECT_EQ(m.remove(at(10)), 1);
    EXPECT_EQ(m.remove(at(10)), 0);
    EXPECT_EQ(m.length(), 39);
    for (int i = 0; i < 40; ++i) {
        if (i != 10) {
            EXPECT_EQ(m.get(at(i)), at(i + 50)) << i;
        }
    }
    // Pairs after the removed one move down by one, so index 10 now holds key 11 with its value 11
    // + 50 = 61.
    EXPECT_EQ(m.key(10), at(11));
    EXPECT_EQ(m.value(10), at(61));
    m.clear();
    EXPECT_EQ(m.length(), 0);
    EXPECT_EQ(m.get(at(0)), nullptr);
    EXPECT_EQ(m.value(0), nullptr);
}

TEST(HistMap, TheEntityStreamMapIsHashedByDefault) {
    ENTITYHISTORY_STREAMAfcPPMap m;
    // Taken while the map is empty, so the later put must not show in it.
    AfcPPMapBase copy(m);
    m.put((ENTITY *)at(1), (HISTORY_STREAM *)at(2));
    EXPECT_EQ(m.get((ENTITY *)at(1)), (HISTORY_STREAM *)at(2));
    EXPECT_EQ(m.key(0), (ENTITY *)at(1));
    EXPECT_EQ(m.length(), 1);
    EXPECT_EQ(copy.length(), 0);
}

}  // namespace
