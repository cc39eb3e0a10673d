/*
 * Checks a registry that files function entries under a tuple of integer keys, as a tree with one
 * level per key. Constructing an entry links it in through a reference to the header pointer, and
 * destroying it unlinks it, so the lifetimes of the local entries drive the state under test. The
 * first registration fills a null header pointer, and the removal of the last sets it back to
 * null, so the pointer has to outlive its entries. The tests read the tree through first, next and
 * first_child, and compare it with what the find functions return.
 */
#include "kernel/kernutil/registry/polyadic_function.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The tag tells apart registrations that share both keys, such as the two under (4, 5) with tags 1
// and 2.
struct pair_entry : diadic_function_entry {
    int tag;
    pair_entry(int k1, int k2, int t, polyadic_function_header *&h)
        : diadic_function_entry(k1, k2, h), tag(t) {}
};

struct single_entry : monadic_function_entry {
    int tag;
    single_entry(int k, int t, polyadic_function_header *&h) : monadic_function_entry(k, h), tag(t) {}
};

// Follows the sibling links from first, so equal keys show up once per entry, in list order. A
// null start gives an empty vector.
std::vector<int> keys_of_level(polyadic_function_entry const *first) {
    std::vector<int> keys;
    for (; first; first = first->next())
        keys.push_back(first->key());
    return keys;
}

// The cast is unchecked: it holds because the two-key entries registered here are pair_entry
// objects. A miss becomes -1, which no test uses as a tag, so it fails a comparison instead of
// crashing.
int tag_of(diadic_function_entry *e) { return e ? static_cast<pair_entry *>(e)->tag : -1; }
int tag_of(monadic_function_entry *e) { return e ? static_cast<single_entry *>(e)->tag : -1; }

TEST(PolyadicRegistry, LevelsStandInKeyOrder) {
    polyadic_function_header *reg = nullptr;
    // (1, 3) is registered before (1, 2), so the level {2, 3} under key 1 shows that entries are
    // sorted on insertion rather than appended.
    pair_entry e13(1, 3, 13, reg), e12(1, 2, 12, reg), e21(2, 1, 21, reg);
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->key_count, 2);
    EXPECT_EQ(keys_of_level(reg->first), (std::vector<int>{1, 2}));
    EXPECT_EQ(keys_of_level(reg->first->first_child()), (std::vector<int>{2, 3}));
    EXPECT_EQ(keys_of_level(reg->first->next()->first_child()), (std::vector<int>{1}));
    // The registrations are the last level; the inner entries are the registry's own.
    EXPECT_EQ(reg->first->first_child(), &e12);
    // Both registrations with first key 1 hang below the same inner entry; a second one does not
    // make a second inner entry.
    EXPECT_EQ(e12.parent(), reg->first);
    EXPECT_EQ(e13.parent(), reg->first);
    EXPECT_EQ(reg->first->parent(), nullptr);

    EXPECT_EQ(tag_of(find_diadic_function_entry(1, 3, reg)), 13);
    EXPECT_EQ(tag_of(find_diadic_function_entry(1, 2, reg)), 12);
    EXPECT_EQ(tag_of(find_diadic_function_entry(2, 1, reg)), 21);
    EXPECT_EQ(find_diadic_function_entry(1, 4, reg), nullptr);
    // Second key 3 exists, but only under first key 1. The next two look-ups try first keys just
    // below and just above the range {1, 2}.
    EXPECT_EQ(find_diadic_function_entry(2, 3, reg), nullptr);
    EXPECT_EQ(find_diadic_function_entry(0, 1, reg), nullptr);
    EXPECT_EQ(find_diadic_function_entry(3, 1, reg), nullptr);
    EXPECT_EQ(find_diadic_function_entry(1, 3, nullptr), nullptr);
}

TEST(PolyadicRegistry, LaterRegistrationWinsUntilDestroyed) {
    polyadic_function_header *reg = nullptr;
    pair_entry first(4, 5, 1, reg);
    auto second = std::make_unique<pair_entry>(4, 5, 2, reg);
    EXPECT_EQ(tag_of(find_diadic_function_entry(4, 5, reg)), 2);
    // Among equal keys the newer entry stands in front, which is why a look-up that stops at the
    // first match returns it.
    EXPECT_EQ(reg->first->first_child(), second.get());
    EXPECT_EQ(second->next(), &first);
    second.reset();
    EXPECT_EQ(tag_of(find_diadic_function_entry(4, 5, reg)), 1);
    EXPECT_EQ(first.next(), nullptr);

    // Destroying the earlier one leaves the later one found.
    auto third = std::make_unique<pair_entry>(4, 5, 3, reg);
    {
        // Inside this block three entries share (4, 5), in the order 4, 3, 1. Leaving it removes
        // the front one, and the next in line answers again.
        pair_entry fourth(4, 5, 4, reg);
        EXPECT_EQ(tag_of(find_diadic_function_entry(4, 5, reg)), 4);
    }
    EXPECT_EQ(tag_of(find_diadic_function_entry(4, 5, reg)), 3);
    third.reset();
    EXPECT_EQ(tag_of(find_diadic_function_entry(4, 5, reg)), 1);
}

// Answers asked again after the registry changed: a miss that a new entry fills, a find that
// a later registration supersedes, and two registries under the same keys kept apart.
TEST(PolyadicRegistry, RepeatedLookUpsFollowChanges) {
    polyadic_function_header *reg = nullptr, *other = nullptr;
    pair_entry base(6, 1, 1, reg);
    EXPECT_EQ(find_diadic_function_entry(6, 2, reg), nullptr);
    // Asked twice so that an answer remembered from the first miss would be used; the entry made
    // next must still be found.
    EXPECT_EQ(find_diadic_function_entry(6, 2, reg), nullptr);
    {
        pair_entry filled(6, 2, 2, reg);
        EXPECT_EQ(tag_of(find_diadic_function_entry(6, 2, reg)), 2);
    }
    // The entry found a moment ago is destroyed by now, so a remembered answer would point at a
    // dead object.
    EXPECT_EQ(find_diadic_function_entry(6, 2, reg), nullptr);

    EXPECT_EQ(tag_of(find_diadic_function_entry(6, 1, reg)), 1);
    pair_entry later(6, 1, 3, reg);
    EXPECT_EQ(tag_of(find_diadic_function_entry(6, 1, reg)), 3);

    pair_entry apart(6, 1, 4, other);
    // The registries are asked in turn with the same keys, and the second round repeats each
    // question right after the other registry has answered.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tag_of(find_diadic_function_entry(6, 1, reg)), 3);
        EXPECT_EQ(tag_of(find_diadic_function_entry(6, 1, other)), 4);
    }
}

TEST(PolyadicRegistry, LastEntryPrunesUpwards) {
    polyadic_function_header *reg = nullptr;
    auto only = std::make_unique<pair_entry>(7, 8, 1, reg);
    ASSERT_NE(reg, nullptr);
    only.reset();
    EXPECT_EQ(reg, nullptr);

    // Pruning stops at a level that still has entries.
    auto a = std::make_unique<pair_entry>(1, 1, 1, reg);
    auto b = std::make_unique<pair_entry>(1, 2, 2, reg);
    auto c = std::make_unique<pair_entry>(2, 1, 3, reg);
    // c was alone under first key 2, so its inner entry goes too, leaving {1} on top.
    c.reset();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(keys_of_level(reg->first), (std::vector<int>{1}));
    // Inner entry 1 stays because b is still below it, and the level there shrinks from {1, 2} to
    // {2}.
    a.reset();
    EXPECT_EQ(keys_of_level(reg->first->first_child()), (std::vector<int>{2}));
    EXPECT_EQ(tag_of(find_diadic_function_entry(1, 2, reg)), 2);
    b.reset();
    EXPECT_EQ(reg, nullptr);

    // A registry emptied this way can be filled again.
    pair_entry again(3, 3, 9, reg);
    EXPECT_EQ(tag_of(find_diadic_function_entry(3, 3, reg)), 9);
}

TEST(PolyadicRegistry, KeyCountMismatchLeavesEntryOut) {
    polyadic_function_header *reg = nullptr;
    pair_entry pair(1, 2, 1, reg);
    // Key 1 does exist on the top level, but only as an inner entry of a two-key registry, so a
    // one-key look-up must not return it.
    EXPECT_EQ(find_monadic_function_entry(1, reg), nullptr);
    {
        // A one-key entry offered to a two-key registry keeps its key but gets no links, and the
        // registry's key count and levels stay as they were.
        single_entry stray(6, 2, reg);
        EXPECT_EQ(stray.key(), 6);
        EXPECT_EQ(stray.next(), nullptr);
        EXPECT_EQ(stray.parent(), nullptr);
        EXPECT_EQ(stray.first_child(), nullptr);
        EXPECT_EQ(reg->key_count, 2);
        EXPECT_EQ(keys_of_level(reg->first), (std::vector<int>{1}));
    }
    // Its destruction touches nothing.
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(tag_of(find_diadic_function_entry(1, 2, reg)), 1);
    int const three[3] = {1, 2, 3};
    EXPECT_EQ(find_polyadic_function_entry(3, three, reg), nullptr);
}

TEST(PolyadicRegistry, OneKeyRegistry) {
    polyadic_function_header *reg = nullptr;
    auto e5 = std::make_unique<single_entry>(5, 50, reg);
    auto e2 = std::make_unique<single_entry>(2, 20, reg);
    auto e9 = std::make_unique<single_entry>(9, 90, reg);
    // A second entry under 5 goes in front of the first, so the level reads 2, 5 (tag 51), 5 (tag
    // 50), 9.
    auto e5b = std::make_unique<single_entry>(5, 51, reg);
    EXPECT_EQ(reg->key_count, 1);
    EXPECT_EQ(keys_of_level(reg->first), (std::vector<int>{2, 5, 5, 9}));
    EXPECT_EQ(tag_of(find_monadic_function_entry(5, reg)), 51);
    EXPECT_EQ(find_monadic_function_entry(3, reg), nullptr);
    EXPECT_EQ(find_diadic_function_entry(5, 5, reg), nullptr);
    e2.reset();  // the first of its level
    EXPECT_EQ(keys_of_level(reg->first), (std::vector<int>{5, 5, 9}));
    // Removing the newer of the two equal keys uncovers the older one, tag 50.
    e5b.reset();
    EXPECT_EQ(tag_of(find_monadic_function_entry(5, reg)), 50);
    e9.reset();
    e5.reset();
    EXPECT_EQ(reg, nullptr);
}

TEST(PolyadicRegistry, ThreeKeys) {
    polyadic_function_header *reg = nullptr;
    struct triple_entry : polyadic_function_entry {
        triple_entry(int const *k, polyadic_function_header *&h) : polyadic_function_entry(3, k, h) {}
    };
    // Together these make the tree 1 -> {2 -> {3, 4}, 5 -> {3}}, with one top entry shared by all
    // three.
    int const k1[3] = {1, 2, 3}, k2[3] = {1, 2, 4}, k3[3] = {1, 5, 3};
    auto a = std::make_unique<triple_entry>(k1, reg);
    auto b = std::make_unique<triple_entry>(k2, reg);
    auto c = std::make_unique<triple_entry>(k3, reg);
    EXPECT_EQ(find_polyadic_function_entry(3, k1, reg), a.get());
    EXPECT_EQ(find_polyadic_function_entry(3, k2, reg), b.get());
    EXPECT_EQ(find_polyadic_function_entry(3, k3, reg), c.get());
    // The prefix (1, 2) leads to an inner entry, which is not a registration, so a two-key search
    // gives null.
    EXPECT_EQ(find_polyadic_function_entry(2, k1, reg), nullptr);
    a.reset();
    c.reset();  // prunes its two inner entries, not the shared top one
    EXPECT_EQ(keys_of_level(reg->first), (std::vector<int>{1}));
    EXPECT_EQ(keys_of_level(reg->first->first_child()), (std::vector<int>{2}));
    EXPECT_EQ(find_polyadic_function_entry(3, k2, reg), b.get());
    b.reset();
    EXPECT_EQ(reg, nullptr);
}

}  // namespace
