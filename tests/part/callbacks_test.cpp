/*
 * Checks the callbacks that hear of entity events: the texts of the default callback, the order in
 * which registered functions run, who deletes callbacks, and how a list rewrites events while a
 * part is being deleted. Output is caught by a callback that joins the output list for one call at
 * a time. Results of plain functions and destructors are passed back through globals, which each
 * test sets to zero before use.
 */
#include "part/pmhusk/entity_callback.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/kernutil/callback/callback.h"
#include "tests/part/part_fixture.h"

namespace {

using namespace part_test;

// Keeps what obri_printf writes to standard output while it lives.
struct stdout_capture : output_callback {
    std::string *text;
    explicit stdout_capture(std::string *t) : output_callback(stdout), text(t) {}
    // Appends, so a message printed in several pieces is still compared as one text.
    int print_string(char const *s) override {
        *text += s;
        return 1;
    }
};

using Callbacks = PartTest;

TEST_F(Callbacks, DefaultTexts) {
    struct {
        entity_event_type type;
        char const *text;
    } const cases[] = {
        {pm_add, "Add entity PTR to PART\n"},
        {pm_delete, "Delete entity PTR\n"},
        {pm_roll_creation, "Roll creation of entity PTR\n"},
        {pm_roll_deletion, "Roll deletion of entity PTR\n"},
        {pm_roll_update, ""},
        {pm_part_delete, "Delete entity due to part delete PTR\n"},
        {pm_update, "Update entity PTR in PART\n"},
        {(entity_event_type)9, ""},
    };
    entity_callback plain;
    for (auto const &c : cases) {
        SCOPED_TRACE(c.type);
        std::string text;
        auto *cap = new stdout_capture(&text);
        get_output_callback_list().add(cap);
        // The address is made up, so the default callback can print the pointer but must not look
        // into the entity. masked() turns the printed address into PTR. The value 9 is not a
        // listed event, and nothing is printed for it.
        plain.execute(c.type, reinterpret_cast<ENTITY *>(0x1234));
        get_output_callback_list().remove(cap);
        EXPECT_EQ(masked(text), c.text);
    }
}

// Running number shared by both functions; each stores the position at which it was called.
int order = 0;
int first_seen = 0, second_seen = 0;
void first_fn(ENTITY *, entity_event_type) { first_seen = ++order; }
void second_fn(ENTITY *, entity_event_type) { second_seen = ++order; }

TEST_F(Callbacks, RegisteredFunctionsGoAtTheHead) {
    order = first_seen = second_seen = 0;
    register_Entity_Callback(first_fn);
    register_Entity_Callback(second_fn);
    get_entity_callback_list().execute(pm_add, nullptr);
    // The function registered last runs first, because registering puts it at the head.
    EXPECT_EQ(second_seen, 1);
    EXPECT_EQ(first_seen, 2);
    // A null function is held and does nothing.
    register_Entity_Callback(nullptr);
    get_entity_callback_list().execute(pm_add, nullptr);
}

// Counts destructor calls, which shows when a list really deletes a callback and does not merely
// unlink it.
int deleted = 0;
struct counted : entity_callback {
    ~counted() override { ++deleted; }
    void execute(entity_event_type, ENTITY *) override {}
};

// Removing b deletes it at once and leaves a as the head; deleting the part then deletes a,
// bringing the count to 2. A callback handed to a part therefore must not be deleted by the
// caller.
TEST_F(Callbacks, PartListsAddAtTheHeadAndRemovingDeletes) {
    deleted = 0;
    auto *part = new HASHTABLE_PART;
    auto *a = new counted, *b = new counted;
    EXPECT_EQ(&part->set_callback(a), &part->get_callbacks());
    part->set_callback(b);
    EXPECT_EQ(part->get_callbacks().first(), b);
    EXPECT_EQ(&part->remove_callback(b), &part->get_callbacks());
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(part->get_callbacks().first(), a);
    delete part;
    EXPECT_EQ(deleted, 2);
}

TEST_F(Callbacks, ThePartDeleteFlagChangesEveryEvent) {
    entity_callback_list list;
    list.append(new part_recorder);
    events.clear();
    // While the flag is set, the pm_update passed in reaches the callback as pm_part_delete. Once
    // it is cleared, the same call arrives unchanged.
    list.set_part_delete_flag(1);
    list.execute(pm_update, nullptr);
    list.set_part_delete_flag(0);
    list.execute(pm_update, nullptr);
    EXPECT_EQ(events, (std::vector<event>{{'p', pm_part_delete, nullptr}, {'p', pm_update, nullptr}}));
}

}  // namespace
