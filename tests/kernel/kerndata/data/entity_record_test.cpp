#include <gtest/gtest.h>

#include <string>

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using namespace entity_test;

class EntityRecords : public ModellerTest {
protected:
    void TearDown() override {
        set_savres_file(nullptr);
        ModellerTest::TearDown();
    }
};

// The records of a list saved through a text stream, each entity's own save.
std::string saved_text(ENTITY_LIST &list) {
    captured_file out;
    QtxFile file(out.fp());
    set_savres_file(&file);
    for (int i = 0; i < list.count(); ++i)
        list[i]->save(list);
    set_savres_file(nullptr);
    return out.text();
}

// Reads the records back as a restore does: resolve the name, restore, keep what was not
// recognised, then fix the references.
std::vector<ENTITY *> restored(std::string const &text, int records) {
    captured_file in;
    fputs(text.c_str(), in.fp());
    rewind(in.fp());
    QtxFile file(in.fp());
    set_savres_file(&file);
    std::vector<ENTITY *> ents;
    char name[256];
    for (int i = 0; i < records && read_id(name, sizeof name) > 0; ++i) {
        restore_def const *r = find_restore_def(name);
        if (r == nullptr)
            break;
        ENTITY *e = r->restore_function()();
        e->restore_end(name);
        ents.push_back(e);
    }
    for (ENTITY *e : ents)
        e->fix_pointers(ents.data());
    set_savres_file(nullptr);
    return ents;
}

TEST_F(EntityRecords, ReferencesBecomeRecordIndicesAndBack) {
    logging_off_scope quiet;
    TEST_ENT *first = new TEST_ENT(8);
    TEST_SUB *top = new TEST_SUB(7);
    {
        // A derived class with no setters of its own: reach the fields through the parent's.
        TEST_ENT *as_ent = top;
        as_ent->set_first(first);
    }
    ENTITY_LIST list;
    list.add(top);
    std::string const text = saved_text(list);
    // The reference appended the entity it names: two records, the caller's first.
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list[1], first);
    EXPECT_EQ(text.find("tsub-tent "), 0u) << text;
    EXPECT_NE(text.find("\ntent "), std::string::npos) << text;

    std::vector<ENTITY *> back = restored(text, 2);
    ASSERT_EQ(back.size(), 2u);
    ASSERT_TRUE(is_TEST_SUB(back[0]));
    ASSERT_TRUE(is_TEST_ENT(back[1]));
    TEST_ENT *top2 = (TEST_ENT *)back[0];
    EXPECT_EQ(top2->value(), 7);
    EXPECT_EQ(top2->first(), back[1]);
    EXPECT_EQ(top2->second(), nullptr);
    EXPECT_EQ(top2->attrib(), nullptr);
    EXPECT_EQ(top2->unknown_text(), nullptr);
    EXPECT_EQ(((TEST_ENT *)back[1])->value(), 8);
    for (ENTITY *e : back)
        e->lose();
    top->lose();
    first->lose();
}

TEST_F(EntityRecords, AnUnknownPartIsKeptAndWrittenBackUnchanged) {
    logging_off_scope quiet;
    TEST_ENT *plain = new TEST_ENT(3);
    ENTITY_LIST list;
    list.add(plain);
    std::string const known = saved_text(list);
    ASSERT_EQ(known.find("tent "), 0u) << known;
    // The same record as written by a library this process does not have, with one more
    // field of its own after the known ones.
    std::string unknown = "mystery-" + known;
    size_t end = unknown.rfind('#');
    ASSERT_NE(end, std::string::npos);
    unknown.insert(end, "42 ");

    std::vector<ENTITY *> back = restored(unknown, 1);
    ASSERT_EQ(back.size(), 1u);
    ASSERT_TRUE(is_TEST_ENT(back[0]));
    EXPECT_EQ(((TEST_ENT *)back[0])->value(), 3);
    unknown_entity_text *kept = back[0]->unknown_text();
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->id(), "mystery");
    // Of a known class, it goes with its owner as any of the class would.
    EXPECT_TRUE(back[0]->deletable());

    ENTITY_LIST again;
    again.add(back[0]);
    EXPECT_EQ(saved_text(again), unknown);

    // A backup copy shares the kept text; losing both frees it.
    TEST_ENT *copy = new TEST_ENT;
    *copy = *(TEST_ENT *)back[0];
    EXPECT_EQ(copy->unknown_text(), kept);
    EXPECT_EQ(kept->use_count(), 2);
    copy->lose();
    EXPECT_EQ(kept->use_count(), 1);
    back[0]->lose();
    plain->lose();
}

TEST_F(EntityRecords, CopyMapsReferencesThroughTheList) {
    logging_off_scope quiet;
    TEST_ENT *first = new TEST_ENT(8);
    TEST_ENT *top = new TEST_ENT(7, first, first);
    ENTITY_LIST list;
    list.add(top);
    for (int i = 0; i < list.count(); ++i)
        list[i]->copy_scan(list);
    ASSERT_EQ(list.count(), 2);
    std::vector<ENTITY *> copies;
    for (int i = 0; i < list.count(); ++i)
        copies.push_back(list[i]->copy_data(list));
    for (ENTITY *c : copies)
        c->fix_pointers(copies.data());
    TEST_ENT *top2 = (TEST_ENT *)copies[0];
    EXPECT_NE(top2, top);
    EXPECT_EQ(top2->value(), 7);
    EXPECT_EQ(top2->first(), copies[1]);
    EXPECT_EQ(top2->second(), copies[1]);
    for (ENTITY *c : copies)
        c->lose();
    top->lose();
    first->lose();
}

}  // namespace
