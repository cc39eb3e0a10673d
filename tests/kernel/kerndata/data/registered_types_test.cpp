#include <gtest/gtest.h>

#include <string>

#include "kernel/kerndata/data/entity.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace entity_test;

class RegisteredTypes : public ModellerTest {};

// Whether a free list of that name has items of that size; true when no list has the name.
// Two classes may share a list name ("hbl" of ENTITY_HBL and of ATTRIB_HBL).
bool has_list_of_size(char const *name, int size) {
    bool named = false;
    for (free_list_data *d = get_free_list_head(); d; d = d->next) {
        if (strcmp(d->name, name) != 0 || d->status == free_list_delete)
            continue;
        named = true;
        if (d->item_size == size)
            return true;
    }
    return !named;
}

// Makes one entity of every registration below list (with no stream active every read gives
// its default) and checks what the pattern promises of it.
void check_all(restore_def const *list, int parent_type, int level, std::string const &chain, int &seen) {
    for (restore_def const *r = list; r; r = r->next()) {
        std::string const name = chain.empty() ? r->name() : std::string(r->name()) + "-" + chain;
        char resolved[256];
        snprintf(resolved, sizeof resolved, "%s", name.c_str());
        EXPECT_EQ(find_entity_code(resolved), r->type()) << name;
        // A class whose record cannot be all defaults (a torus needs a normal) refuses the
        // empty read; its subclasses are still checked.
        ENTITY *e = nullptr;
        int refused = 0;
        {
            newest_entity_scope made;
            refused = obri_test::trapped([&] { e = r->restore_function()(); });
            if (refused != 0 && made.entity() != nullptr)
                made.entity()->lose_restored();  // as a failed restore frees it
        }
        if (refused != 0) {
            check_all(r->get_sub_classes(), r->type(), level + 1, name, seen);
            continue;
        }
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->identity(), r->type()) << name;
        EXPECT_EQ(e->identity(level), r->type()) << name;
        EXPECT_EQ(e->identity(-1), parent_type) << name;
        EXPECT_EQ(e->identity(level + 1), -1) << name;
        EXPECT_STREQ(e->type_name(), r->name()) << name;
        EXPECT_GE(e->size(), (int)sizeof(ENTITY)) << name;
        // The record a class's free list hands out is the whole object.
        EXPECT_TRUE(has_list_of_size(r->name(), e->size())) << name;
        e->lose();
        ++seen;
        check_all(r->get_sub_classes(), r->type(), level + 1, name, seen);
    }
}

TEST_F(RegisteredTypes, EveryRegisteredClassFollowsThePattern) {
    logging_off_scope quiet;
    int seen = 0;
    check_all(ENTITY_subclasses, ENTITY_TYPE, 1, "", seen);
    EXPECT_GE(seen, 3);
}

}  // namespace
