/*
 * Pins down how parts are numbered, found again and deleted. A registered part gets a 16-bit
 * identifier and a slot; its handle carries both, and resolving one compares the identifier with
 * what the slot holds now, so a stale handle gives null. PartTest restarts identifiers at 1 and
 * deletes the registered parts after a test, which is why the tests write literal handles and
 * leave what they make with new undeleted. The later tests cover the active part and the events
 * heard while all parts are deleted.
 */
#include "part/pmhusk/part_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "tests/part/part_fixture.h"

namespace {

using namespace part_test;

using Registry = PartTest;

TEST_F(Registry, IdentifiersAndSlotsAndStaleHandles) {
    auto *first = new HASHTABLE_PART;
    auto *second = new HASHTABLE_PART;
    EXPECT_EQ(first->handle(), part_handle(1, 0));
    EXPECT_EQ(second->handle(), part_handle(2, 1));
    EXPECT_EQ(count_parts(), 2);
    EXPECT_EQ(part_handle(1, 0).Part(), first);
    delete first;
    EXPECT_EQ(count_parts(), 1);
    EXPECT_EQ(part_handle(1, 0).Part(), nullptr);
    // The freed slot 0 is filled again before slot 2 is opened, while the identifier moves on to
    // 3, so the handle (1, 0) still names nothing.
    auto *third = new HASHTABLE_PART;
    EXPECT_EQ(third->handle(), part_handle(3, 0));
    // Slot 0 now holds another identifier.
    EXPECT_EQ(part_handle(1, 0).Part(), nullptr);
    EXPECT_EQ(part_handle(3, 0).Part(), third);
    EXPECT_EQ(part_handle(3, 200).Part(), nullptr);  // beyond the slots
    // Identifier 0 is the background part, whatever the slot.
    EXPECT_EQ(part_handle(0, 1).Part(), backgroundPart);
    EXPECT_EQ(part_handle().Part(), backgroundPart);
    EXPECT_EQ(find_part(0), backgroundPart);
    EXPECT_EQ(find_part(2), second);
    EXPECT_EQ(find_part(3), third);
    EXPECT_EQ(find_part(1), nullptr);
    EXPECT_EQ(find_part(77), nullptr);
}

TEST_F(Registry, HalvesAreCutTo16Bits) {
    part_handle const h(0x12345, 0x10002);
    // Only the low 16 bits stay: 0x12345 becomes 0x2345 and 0x10002 becomes 2.
    EXPECT_EQ(h.Id(), 0x2345u);
    EXPECT_EQ(h.Index(), 2u);
    EXPECT_EQ(h, part_handle(0x2345, 2));
    EXPECT_FALSE(h == part_handle(0x2345, 3));
}

TEST_F(Registry, TheNinthPartGrowsTheSlots) {
    std::vector<PART *> parts;
    for (int i = 0; i < 8; ++i)
        parts.push_back(new HASHTABLE_PART);
    EXPECT_EQ(part_registry_capacity(), 8);
    parts.push_back(new HASHTABLE_PART);
    EXPECT_EQ(part_registry_capacity(), 16);
    // With nothing deleted the slot is one less than the identifier, so the ninth part sits in
    // slot 8, the first slot past the old capacity.
    EXPECT_EQ(parts[8]->handle().Index(), 8u);
    EXPECT_EQ(parts[8]->handle().Id(), 9u);
    EXPECT_EQ(count_parts(), 9);
}

TEST_F(Registry, IterationFromAnySlot) {
    auto *a = new HASHTABLE_PART;
    auto *b = new HASHTABLE_PART;
    auto *c = new HASHTABLE_PART;
    // This empties slot 1. A search from there passes on to c in slot 2 and leaves the index at 3,
    // one past the find; a start of -5 searches from slot 0.
    delete b;
    struct {
        int start;
        PART *found;
        int after;
    } const cases[] = {{-5, a, 1}, {0, a, 1}, {1, c, 3}, {3, nullptr, 8}, {40, nullptr, 40}};
    for (auto const &k : cases) {
        SCOPED_TRACE(k.start);
        int i = k.start;
        EXPECT_EQ(get_next_part(i), k.found);
        if (k.found) {
            EXPECT_EQ(i, k.after);
        }
    }
}

// 0 is the background part's identifier: after 65535 the next part takes 1.
TEST_F(Registry, IdentifiersSkipZeroWhenTheyWrap) {
    set_next_part_id(65535);
    auto *last = new HASHTABLE_PART;
    auto *wrapped = new HASHTABLE_PART;
    EXPECT_EQ(last->get_part_id(), 65535u);
    EXPECT_EQ(wrapped->get_part_id(), 1u);
    EXPECT_EQ(wrapped->handle().Part(), wrapped);
    EXPECT_EQ(find_part(1), wrapped);
}

TEST_F(Registry, UnregisteredPartsTakeNoSlot) {
    HASHTABLE_PART loose(0, 0);
    EXPECT_EQ(loose.handle(), part_handle());
    EXPECT_EQ(count_parts(), 0);
}

TEST_F(Registry, ActivePartIsTheFirstRegisteredAndStays) {
    EXPECT_EQ(ActivePart.GetActivePart(), nullptr);
    auto *a = new HASHTABLE_PART;
    EXPECT_EQ(ActivePart.GetActivePart(), a);
    auto *b = new HASHTABLE_PART;
    EXPECT_EQ(ActivePart.GetActivePart(), a);
    ActivePart.SetActivePart(b);
    EXPECT_EQ(ActivePart.GetActivePart(), b);
    // Null drops the choice, and the next query picks again: the first registered part, a, and not
    // b which was active last.
    ActivePart.SetActivePart(nullptr);
    EXPECT_EQ(ActivePart.GetActivePart(), a);
}

TEST_F(Registry, DeletingAllPartsReportsEveryEventAsPartDelete) {
    auto *a = new HASHTABLE_PART;
    auto *b = new HASHTABLE_PART;
    APOINT *p = nullptr, *q = nullptr;
    operation([&] {
        p = new APOINT(position(0, 0, 0));
        q = new APOINT(position(1, 0, 0));
    });
    a->add(p);
    b->add(q);
    EXPECT_EQ(events, (std::vector<event>{{'g', pm_add, p}, {'g', pm_add, q}}));
    events.clear();
    delete_all_parts();
    EXPECT_EQ(count_parts(), 0);
    ASSERT_FALSE(events.empty());
    bool p_seen = false, q_seen = false;
    // How many events come, and in what order, is left open; what matters is that none is a
    // pm_delete and that both points are reported.
    for (event const &e : events) {
        EXPECT_EQ(e.type, pm_part_delete);
        p_seen |= e.entity == p;
        q_seen |= e.entity == q;
    }
    EXPECT_TRUE(p_seen && q_seen);
    EXPECT_EQ(get_entity_callback_list().part_delete_flag(), 0);
    // Afterwards events come as they are.
    auto *c = new HASHTABLE_PART;
    events.clear();
    operation([&] { p = new APOINT(position(0, 0, 0)); });
    c->add(p);
    EXPECT_EQ(events, (std::vector<event>{{'g', pm_add, p}}));
}

// The stop chooses an active part while deleting states, then deletes every part: a deleted
// part is not held on to.
TEST_F(PartTest, ADeletedPartIsNotHeldActive) {
    auto *p = new HASHTABLE_PART;
    EXPECT_EQ(ActivePart.GetActivePart(), p);
    EXPECT_EQ(ActivePart.held(), p);
    // Nothing sets the active part to null beforehand, so the deletion itself has to let go of p.
    delete_all_parts();
    EXPECT_EQ(ActivePart.held(), nullptr);
}

}  // namespace
