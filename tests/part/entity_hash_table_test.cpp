/*
 * Checks the table that maps entity numbers to entities: chaining within a bucket, replacement,
 * removal, listing and the debug print. A number goes to the bucket given by its remainder on
 * division by the bucket count, and a new entry goes to the head of its chain, so both listings
 * come out in bucket order with the newest first. The table is tested by itself, with the numbers
 * chosen by the tests so that they collide where needed.
 */
#include "part/pmhusk/entity_hash_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/geomhusk/entity_filter.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/part/part_fixture.h"
#include "tests/support/block_body.h"

namespace {

using namespace part_test;

// Provides four separate points as entities to store. They are deleted through the API in
// TearDown, before the base fixture closes down, since the tables in these tests do not delete
// them.
class HashTable : public PartTest {
protected:
    std::vector<APOINT *> points;
    void SetUp() override {
        PartTest::SetUp();
        operation([&] {
            for (int i = 0; i < 4; ++i)
                points.push_back(new APOINT(position(i, 0, 0)));
        });
    }
    void TearDown() override {
        for (APOINT *p : points)
            EXPECT_TRUE(api_del_entity(p).ok());
        PartTest::TearDown();
    }
};

TEST_F(HashTable, ChainsKeepTheNewestAtTheHead) {
    // The numbers are picked to collide: 1014 % 1009 = 5, and 3, 10 and 17 all leave 3 on division
    // by 7. A bucket count of 0 stands for the default of 1009, where 1013 falls to 4.
    struct {
        unsigned long buckets;
        std::vector<unsigned long> ids;  // added in this order, all in one bucket
    } const cases[] = {{1009, {5, 1014}}, {7, {3, 10, 17}}, {0, {4, 1013}}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.buckets);
        entity_hash_table t(c.buckets);
        EXPECT_EQ(t.bucket_count(), c.buckets == 0 ? 1009u : c.buckets);
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_TRUE(t.add(points[i], c.ids[i]));
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(t.hash(c.ids[i]), c.ids[0] % t.bucket_count());
            EXPECT_EQ(t.lookup(c.ids[i]), points[i]);
        }
        // From the head: the last added first, each entry's predecessor the one added after it.
        for (size_t i = 0; i < c.ids.size(); ++i) {
            // 99 is none of the expected buckets, so a find that left it unset would be noticed.
            unsigned long bucket = 99;
            ent_hash_entry *entry = nullptr, *previous = nullptr;
            ASSERT_TRUE(t.find(c.ids[i], bucket, entry, previous));
            EXPECT_EQ(bucket, c.ids[0] % t.bucket_count());
            EXPECT_EQ(entry->entity, points[i]);
            // The last number added is at the head and has no predecessor. In the chain 17, 10, 3
            // the predecessor of 3 is 10 and that of 10 is 17.
            if (i + 1 == c.ids.size()) {
                EXPECT_EQ(previous, nullptr);
            } else {
                ASSERT_NE(previous, nullptr);
                EXPECT_EQ(previous->id, c.ids[i + 1]);
            }
        }
        // Removing the newest leaves the others reachable.
        EXPECT_TRUE(t.remove(c.ids.back()));
        EXPECT_EQ(t.lookup(c.ids.back()), nullptr);
        for (size_t i = 0; i + 1 < c.ids.size(); ++i)
            EXPECT_EQ(t.lookup(c.ids[i]), points[i]);
    }
}

TEST_F(HashTable, ReAddingReplacesAndAbsentNumbersAreNotFound) {
    entity_hash_table t(1009);
    EXPECT_TRUE(t.add(points[0], 8));
    // FALSE says the number was already present, yet the new entity does take the place of the old
    // one.
    EXPECT_FALSE(t.add(points[1], 8));
    EXPECT_EQ(t.lookup(8), points[1]);
    EXPECT_TRUE(t.remove(8));
    EXPECT_FALSE(t.remove(8));  // one entry only
    EXPECT_EQ(t.lookup(8), nullptr);
    EXPECT_EQ(t.lookup(9), nullptr);
    EXPECT_FALSE(t.remove(9));
    unsigned long bucket = 0;
    // Both pointers start out non-null, so the checks below prove that a failed find sets them to
    // null.
    ent_hash_entry *entry = reinterpret_cast<ent_hash_entry *>(this), *previous = entry;
    EXPECT_FALSE(t.find(9, bucket, entry, previous));
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(previous, nullptr);
}

// Lets through everything but one entity, to show that the listing asks the filter.
struct not_first : entity_filter {
    ENTITY const *first;
    explicit not_first(ENTITY const *f) : first(f) {}
    int test(ENTITY const *e) const override { return e != first; }
};

TEST_F(HashTable, AllEntitiesAreTopLevelInBucketAndChainOrder) {
    obri_test::block_body b;
    operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    // Seven buckets keep the order easy to follow by hand: 8 and 1 share bucket 1, and 10 and 3
    // share bucket 3.
    entity_hash_table t(7);
    t.add(points[0], 3);
    t.add(points[1], 10);    // bucket 3, before 3
    t.add(points[2], 1);     // bucket 1
    t.add(b.faces[0], 2);    // not top level
    t.add(points[3], 20);    // bucket 6
    t.add(b.body, 8);        // bucket 1, before 1
    ENTITY_LIST all;
    t.get_all_entities(all, nullptr);
    std::vector<ENTITY *> got;
    for (int i = 0; i < all.count(); ++i)
        got.push_back(all[i]);
    // Bucket 1 gives the body and then points[2], bucket 2 holds just the face, which is skipped,
    // bucket 3 gives points[1] before points[0], and bucket 6 ends with points[3].
    EXPECT_EQ(got, (std::vector<ENTITY *>{b.body, points[2], points[1], points[0], points[3]}));
    ENTITY_LIST some;
    not_first f(b.body);
    t.get_all_entities(some, &f);
    // The five top-level entities less the body that the filter rejects.
    EXPECT_EQ(some.count(), 4);
    EXPECT_EQ(some[0], points[2]);
    EXPECT_TRUE(api_del_entity(b.body).ok());
}

// Unlike the listing, the print includes entities that are not top level and says so. 10 % 7 is 3,
// so both entries share a bucket and the later one is printed first.
TEST_F(HashTable, DebugPrintsEveryEntry) {
    obri_test::block_body b;
    operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    entity_hash_table t(7);
    t.add(points[0], 3);
    t.add(b.faces[1], 10);
    captured_file out;
    t.debug(out.fp());
    EXPECT_EQ(masked(out.text()),
              "--- Entity ID table ---\n10, face, PTR, not top level\n3, point, PTR, top level\n"
              "--- End of ID table ---\n");
    EXPECT_TRUE(api_del_entity(b.body).ok());
}

}  // namespace
