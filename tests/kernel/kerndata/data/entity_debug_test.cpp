/*
 * Checks the text that the debug printers give for small entity graphs. The fixture builds one
 * entity that refers to two others, and the tests compare captured output with exact strings or
 * parts of them. Numbers such as "tent 0" come from debug lists shared by the printing calls: a
 * reference keeps its number until the lists are cleared. A test that numbers entities without a
 * full printout therefore has to clear the lists itself before it ends.
 */
#include "kernel/kerndata/data/entity_debug.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/kerndata/data/debug_list.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using namespace entity_test;

class EntityDebug : public ModellerTest {
protected:
    // The graph is top (value 7) referring to first (8) and second (9). Top and first share one
    // type and second is of another, so numbering runs in two lists.
    TEST_ENT *top = nullptr, *first = nullptr;
    TEST_SUB *second = nullptr;

    void SetUp() override {
        ModellerTest::SetUp();
        // In a block of its own in TearDown and up to the end of SetUp here: the entities are made
        // and lost without logging, while the tests themselves run with it on.
        logging_off_scope quiet;
        first = new TEST_ENT(8);
        second = new TEST_SUB(9);
        top = new TEST_ENT(7, first, second);
    }
    void TearDown() override {
        {
            logging_off_scope quiet;
            top->lose();
            first->lose();
            second->lose();
        }
        ModellerTest::TearDown();
    }

    static std::string printout(ENTITY const *e) {
        captured_file out;
        debug_entity(e, out.fp());
        return out.text();
    }
};

// Builds the expected text of one record. Titles are padded to 16 characters after a tab, and an
// empty line closes the record.
std::string record(char const *header, int value, char const *first, char const *second) {
    return std::string(header) + ":\n" + "\tRollback pointer: NULL\n" + "\tAttribute list  : NULL\n" +
           "\tValue           : " + std::to_string(value) + "\n" + "\tFirst           : " + first + "\n" +
           "\tSecond          : " + second + "\n" + "\n";
}

TEST_F(EntityDebug, EntityAndWhatItReferencesInNumberedLists) {
    // Addresses change from run to run, so they are switched off wherever whole texts are
    // compared.
    option_scope no_addresses("address_debug", 0);
    char sizes[256];
    // Sizes are computed with sizeof, so the text follows the class layouts. Two tent records are
    // top and first, the single tsub is second, and the word changes between "records" and
    // "record" with the count.
    snprintf(sizes, sizeof sizes,
             "    2 tent records, %6u bytes\n    1 tsub record, %6u bytes\nTotal storage %lu bytes\n",
             (unsigned)(2 * sizeof(TEST_ENT)), (unsigned)sizeof(TEST_SUB),
             (unsigned long)(2 * sizeof(TEST_ENT) + sizeof(TEST_SUB)));
    // Numbers count from 0 within each type: top is tent 0, first is tent 1, and second is tsub 0
    // under a heading of its own.
    std::string const expected = "================ TENT LIST ================\n\n" +
                                 record("tent 0", 7, "tent 1", "tsub 0") + record("tent 1", 8, "NULL", "NULL") +
                                 "================ TSUB LIST ================\n\n" +
                                 record("tsub 0", 9, "NULL", "NULL") + sizes;
    EXPECT_EQ(printout(top), expected);
    // The lists are gone afterwards, and a second printout is the same text.
    EXPECT_EQ(get_debug_lists(), nullptr);
    EXPECT_EQ(printout(top), expected);
}

TEST_F(EntityDebug, SizesOnlyStillReachEverything) {
    captured_file out;
    debug_size(top, out.fp());
    std::string const text = out.text();
    EXPECT_EQ(text.find("LIST"), std::string::npos);
    EXPECT_NE(text.find("    2 tent records"), std::string::npos) << text;
    EXPECT_NE(text.find("    1 tsub record,"), std::string::npos) << text;
}

TEST_F(EntityDebug, ReferencesByNumberingMode) {
    option_scope no_addresses("address_debug", 0);
    captured_file out;
    // The order of these three calls is the test: the old-pointer form shows **** while the entity
    // has no number and gives it none, the new-pointer form numbers it, and after that the old
    // form shows the number.
    debug_old_pointer("Unnumbered", first, out.fp());
    debug_new_pointer("Numbered", first, out.fp());
    debug_old_pointer("Now numbered", first, out.fp());
    // This global switch decides how a sibling is printed: at 0 it stays unnumbered, at 1 it gets
    // a number. It is back at 1 when the test ends.
    debug_siblings = 0;
    debug_sib_pointer("Sibling", second, out.fp());
    debug_siblings = 1;
    debug_sib_pointer("Sibling", second, out.fp());
    // Without a title the reference stands bare, with no tab and no line end, which is why the
    // expected text stops right after NULL.
    debug_old_pointer(nullptr, out.fp());
    EXPECT_EQ(out.text(), "\tUnnumbered      : tent ****\n"
                          "\tNumbered        : tent 0\n"
                          "\tNow numbered    : tent 0\n"
                          "\tSibling         : tsub ****\n"
                          "\tSibling         : tsub 0\n"
                          "NULL");
    clear_debug_lists();
}

TEST_F(EntityDebug, AddressesFollowTheReferenceWhenAsked) {
    char address[64];
    debug_pointer_str(first, address);
    // Argument 0 must come first: argument 1 gives the entity its number, and **** would not
    // appear after that.
    EXPECT_EQ(std::string(format_pointer(first, 0)), std::string("tent **** ") + address);
    EXPECT_EQ(std::string(format_pointer(first, 1)), std::string("tent 0 ") + address);
    clear_debug_lists();
}

TEST_F(EntityDebug, LongReferencesAreNotCut) {
    // The reference text grows with the type name and a full 64-bit address.
    option_scope absolute("debug_abs#olute_addresses", 1);
    ENTITY *e;
    {
        logging_off_scope quiet;
        e = new TEST_LONG_NAME;
    }
    char address[64];
    debug_pointer_str(e, address);
    std::string const expected = std::string(e->type_name()) + " 0 " + address;
    // Makes sure the case is a real one: with a text of 32 characters or fewer the test would pass
    // without showing anything about long references.
    ASSERT_GT(expected.size(), 32u);
    EXPECT_EQ(std::string(format_pointer(e, 1)), expected);
    captured_file out;
    debug_new_pointer(e, out.fp());
    EXPECT_EQ(out.text(), expected);
    clear_debug_lists();
    logging_off_scope quiet;
    e->lose();
}

TEST_F(EntityDebug, NothingWithoutAStream) {
    debug_entity(top, nullptr);
    // The two calls cover the two missing arguments, a null stream and a null entity. Neither may
    // leave debug lists behind.
    debug_entity(nullptr, stdout);
    EXPECT_EQ(get_debug_lists(), nullptr);
}

}  // namespace

namespace {

TEST_F(EntityDebug, ATransformPrintsItsFormUnderTheTitleAndKeepsItsNumber) {
    option_scope no_addresses("address_debug", 0);
    BODY *body;
    TRANSFORM *other;
    {
        logging_off_scope quiet;
        body = new BODY();
        body->set_transform(new TRANSFORM(translate_transf(vector(1, 2, 3))));
        other = new TRANSFORM();
    }
    // Another transform takes number 0, so that the body's is numbered 1 by the printer.
    debug_add(other);
    captured_file out;
    debug_transform(body->transform(), out.fp());
    debug_transform(nullptr, out.fp());
    // Looked up with 0, the transform only reports its number and is not given one, so 1 shows
    // that the printer itself entered it after the other transform.
    EXPECT_EQ(body->transform()->lookup(0), 1);
    std::string const leader = "\t                : ";
    // The title stands on the first line alone, and the lines of numbers continue under its
    // column: three rows of the identity matrix, then the translation 1, 2, 3 followed by 1.
    EXPECT_EQ(out.text(), "\tTransform       : no rotation, no reflection, no shear\n" + leader + "1, 0, 0\n" +
                              leader + "0, 1, 0\n" + leader + "0, 0, 1\n" + leader + "1, 2, 3, 1\n" +
                              "\tTransform       : NULL\n");
    // The body's own printout names the same transform by the same number.
    captured_file body_out;
    body->debug_ent(body_out.fp());
    EXPECT_NE(body_out.text().find("\tTransform       : transform 1\n"), std::string::npos) << body_out.text();
    EXPECT_EQ(body->transform()->lookup(0), 1);
    clear_debug_lists();
    logging_off_scope quiet;
    body->lose();
    other->lose();
}

}  // namespace
