/*
 * Checks saving and restoring of entity lists through small models and hand-written files. The
 * usual path is to build a model inside an operation, turn it into a string with saved, feed that
 * or an edited string to restored, and then compare entities, warnings, error numbers and the live
 * counts from in_use. The save version, the active stream, the wire hooks and the history are
 * shared state, so tests set them before acting and several put them back or clear the history
 * first. Hand-written records refer to each other by position: $0 is the first record and $-1 is
 * no entity.
 */
#include <gtest/gtest.h>
#include <locale.h>

#include <string>
#include <vector>

#include "kernel/geomhusk/del_entity.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kerndata/attrib/attrib_hbl.h"
#include "kernel/kerndata/data/entity_hbl.h"
#include "kernel/kerndata/data/entity_ptr.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"

namespace {

using namespace savres_test;
using namespace entity_test;

// A model made by an outermost operation of its own.
template <class F>
void make(F f) {
    operation(f);
}

// Pins the file of the smallest model character by character, so any change to the layout shows
// here. The date differs from run to run, so it is cut out and checked only for its shape.
TEST_F(SaveRestore, AnEntityPointerAloneGivesTheWorkedExample) {
    ENTITY_LIST list;
    make([&] { list.add(new ENTITY_PTR); });
    std::string const text = saved(list);
    std::string const expected_head = "300 0 1 0           \n7 Unknown 11 OBRI 3.0 NT 24 ";
    ASSERT_EQ(text.substr(0, expected_head.size()), expected_head) << text;
    // The 24 that ends the expected head is the length of the date string that follows it, which
    // is why 24 characters are taken here and skipped again below.
    std::string const date = text.substr(expected_head.size(), 24);
    // ctime's layout: "Www Mmm dd hh:mm:ss yyyy".
    EXPECT_EQ(date[3], ' ');
    // In that layout the hour takes positions 11 and 12, so the colons fall at 13 and 16.
    EXPECT_EQ(date[13], ':');
    EXPECT_EQ(date[16], ':');
    EXPECT_EQ(text.substr(expected_head.size() + 24),
              " \n-1 9.999999999999999547e-07 1.000000000000000036e-10 \nentity_ptr $-1 #\nEnd-of-OBRI-data ");

    std::string const binary = saved(list, 0);
    EXPECT_EQ(binary.rfind("OBRI BinaryFile", 0), 0u);
    // The literal is split after \x0a because a hex escape takes in all hex digits that follow,
    // and the e of entity_ptr is one. The length given is 2 + 10 + 1 + 4 + 1 = 18 bytes.
    std::string const record("\x0d\x0a"
                             "entity_ptr\x0c\xff\xff\xff\xff\x11",
                             18);
    EXPECT_NE(binary.find(record), std::string::npos);
}

// Records are numbered as the save first meets them, not as they were made. The list supplies
// first as 0 and second as 1; third is met only through second and becomes 2, though it was made
// earlier. The record of second therefore reads $0 $2.
TEST_F(SaveRestore, RecordsFollowTheOrderOfFirstReference) {
    ENTITY_LIST list;
    make([&] {
        TEST_ENT *first = new TEST_ENT(1);
        TEST_ENT *third = new TEST_ENT(3);
        TEST_ENT *second = new TEST_ENT(2, first, third);
        list.add(first);
        list.add(second);
    });
    std::string const text = saved(list);
    std::string const records = "tent $-1 1 $-1 $-1 #\ntent $-1 2 $0 $2 #\ntent $-1 3 $-1 $-1 #\nEnd-of-OBRI-data ";
    EXPECT_EQ(text.substr(text.size() - records.size()), records) << text;
    // The third number of the header is the size of the list, 2 here, while the file holds three
    // records. The second stays 0 because the records are not counted unless that is asked for.
    EXPECT_EQ(text.substr(0, 10), "300 0 2 0 ");
}

// The list holds two entities, but the file also carries the entity a and both attributes, which
// are reached only through references. The test follows those links after the restore, then saves
// again to catch any loss the direct checks miss.
TEST_F(SaveRestore, TextAndBinaryRoundTripsGiveTheSameFile) {
    ENTITY_LIST list;
    make([&] {
        TEST_ENT *a = new TEST_ENT(11);
        new ATTRIB_SYS(a);
        ENTITY_PTR *p = new ENTITY_PTR(a);
        new ATTRIB(p);
        list.add(p);
        list.add(new TEST_ENT(-4, a, p));
    });
    for (int text : {1, 0}) {
        std::string const first = saved(list, text);
        ENTITY_LIST back;
        ASSERT_EQ(restored(first, text, back), 0) << text;
        // Only the listed entities come back on the list; a and the attributes are restored but
        // have to be reached from these two.
        EXPECT_EQ(back.iteration_count(), 2);
        ASSERT_TRUE(is_ENTITY_PTR(back[0]));
        EXPECT_TRUE(is_ATTRIB(back[0]->attrib()));
        EXPECT_EQ(back[0]->attrib()->entity(), back[0]);
        ASSERT_TRUE(is_TEST_ENT(back[1]));
        // The reference must lead to the very entity on the list, so sharing survives and no
        // second copy is made.
        EXPECT_EQ(((TEST_ENT *)back[1])->second(), back[0]);
        EXPECT_TRUE(is_ATTRIB_SYS(((TEST_ENT *)back[1])->first()->attrib()));
        // The dates are left out because the two saves may fall in different seconds.
        EXPECT_EQ(without_date(saved(back, text)), without_date(first)) << text;
    }
}

// With the option on, the header carries the number of records, 2, beside the list size, 1. The
// count tells the reader where to stop, so the end marker is left out.
TEST_F(SaveRestore, TheEntityCountOptionWritesTheCountAndNoEndMarker) {
    ENTITY_LIST list;
    make([&] { list.add(new TEST_ENT(1, new TEST_ENT(2))); });
    option_scope count("save_entity_count", 1);
    std::string const text = saved(list);
    // The count takes part of the blanks; the newline stays.
    EXPECT_EQ(text.substr(0, 21), "300 2 1 0           \n") << text;
    EXPECT_EQ(text.find("End-of-OBRI-data"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 21), "tent $-1 2 $-1 $-1 #\n");
    // The restore stops after the records counted: what follows is never read.
    ENTITY_LIST back;
    ASSERT_EQ(restored(text + "garbage that is no record", 1, back), 0);
    EXPECT_EQ(back.iteration_count(), 1);
    EXPECT_EQ(((TEST_ENT *)back[0])->first()->identity(), TEST_ENT_TYPE);
}

// A binary file of version 105 carries no OBRI tag, so the reader cannot recognise it by its
// start. The restore has to fall back to the old form by itself and warn that the file is from an
// earlier version.
TEST_F(SaveRestore, AnOldBinaryFileIsReadAfterTheTaggedAttemptFails) {
    ENTITY_LIST list;
    make([&] { list.add(new TEST_ENT(7, new ENTITY_PTR)); });
    set_save_file_version(1, 5);
    std::string const old = saved(list, 0);
    EXPECT_EQ(old.find("OBRI"), std::string::npos);
    // The pair 0, -1 selects the current version, 300, so the restore runs under the normal
    // setting and must learn the version from the file.
    set_save_file_version(0, -1);
    ENTITY_LIST back;
    ASSERT_EQ(restored(old, 0, back), 0);
    ASSERT_EQ(back.iteration_count(), 1);
    EXPECT_EQ(((TEST_ENT *)back[0])->value(), 7);
    EXPECT_TRUE(is_ENTITY_PTR(((TEST_ENT *)back[0])->first()));
    EXPECT_TRUE(warned(EARLIER_VERSION));
}

// The rule for a zero record count changes between versions: 105 refuses it, while 106 takes it as
// a request to read up to the end marker. In the 106 row the second record is reached from
// nothing, so the list still has one entity.
TEST_F(SaveRestore, HeadersAreReadByTheirVersionsRules) {
    struct Case {
        char const *what;
        std::string file;
        char const *expect;
        int entities;
    } const cases[] = {
        {"105 without a count", "105 0 1 0 \ntent $-1 1 $-1 $-1 #\n", "API_FAILED", 0},
        {"105 with its count", "105 1 1 0 \ntent $-1 1 $-1 $-1 #\n", "SUCCESS", 1},
        {"106 read to the end marker", "106 0 0 0 \ntent $-1 1 $-1 $-1 #\ntent $-1 2 $-1 $-1 #\nEnd-of-OBRI-data ",
         "SUCCESS", 1},
        {"no header", "tent $-1 1 $-1 $-1 #\n", "API_FAILED", 0},
        {"later version", text_head(301) + "tent $-1 1 $-1 $-1 #\nEnd-of-OBRI-data ", "LATER_VERSION", 0},
        {"truncated", text_head() + "tent $-1 1 $-1", "RESTORE_EOF", 0},
        {"no end marker", text_head() + "tent $-1 1 $-1 $-1 #\n", "RESTORE_EOF", 0},
    };
    for (Case const &c : cases) {
        // Counted anew for each row because rows that succeed leave their entities alive. Only
        // failing rows must return to this number.
        int const tents = in_use("tent");
        ENTITY_LIST back;
        EXPECT_STREQ(find_err_ident(restored(c.file, 1, back)), c.expect) << c.what;
        EXPECT_EQ(back.iteration_count(), c.entities) << c.what;
        if (c.entities == 0) {
            EXPECT_EQ(in_use("tent"), tents) << c.what;
        }
    }
}

TEST_F(SaveRestore, AnUnregisteredAttributeIsKeptAndWrittenBack) {
    std::string const records = "tent $1 5 $-1 $-1 #\ncolour-attrib $-1 $-1 $-1 $0 3 1.5 #\nEnd-of-OBRI-data ";
    ENTITY_LIST back;
    ASSERT_EQ(restored(text_head() + records, 1, back), 0);
    EXPECT_TRUE(warned(UNKNOWN_SUBTYPE));
    ASSERT_EQ(back.iteration_count(), 1);
    ATTRIB *a = back[0]->attrib();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->identity(), ATTRIB_TYPE);
    EXPECT_EQ(a->entity(), back[0]);
    ASSERT_NE(a->unknown_text(), nullptr);
    EXPECT_STREQ(a->unknown_text()->id(), "colour");
    std::string const again = saved(back);
    EXPECT_EQ(again.substr(again.size() - records.size()), records) << again;
}

// Here no part of the name is registered, so the record becomes a plain ENTITY that keeps its
// text. The reference to it from the first record must hold, and the save must give back both the
// full name and the data.
TEST_F(SaveRestore, AnUnknownRecordRestoresAsAnEntityAndIsWrittenBackWhole) {
    std::string const records = "tent $-1 5 $1 $-1 #\nwidget-gadget $-1 12 #\nEnd-of-OBRI-data ";
    ENTITY_LIST back;
    ASSERT_EQ(restored(text_head() + records, 1, back), 0);
    EXPECT_TRUE(warned(UNKNOWN_ENTITY));
    ASSERT_EQ(back.iteration_count(), 1);
    ENTITY *unknown = ((TEST_ENT *)back[0])->first();
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->identity(), ENTITY_TYPE);
    std::string const again = saved(back);
    EXPECT_EQ(again.substr(again.size() - records.size()), records) << again;
    // Nothing deletes a kept record of unknown type with history: lose it here.
    operation([&] { unknown->lose(); });
}

// Kept in history and lost by no one, a record of unknown type goes when the history does.
TEST_F(SaveRestore, AKeptRecordOfUnknownTypeGoesWithTheHistory) {
    std::string const records = "tent $-1 5 $1 $-1 #\nwidget-gadget $-1 12 #\nEnd-of-OBRI-data ";
    // The history is emptied first so that entities kept by earlier operations are not freed later
    // in the test and do not disturb the counts.
    delete_all_delta_states();
    int const unknowns = in_use("unknown_entity"), tents = in_use("tent");
    ENTITY_LIST back;
    ASSERT_EQ(restored(text_head() + records, 1, back), 0);
    ASSERT_EQ(back.iteration_count(), 1);
    EXPECT_EQ(in_use("unknown_entity"), unknowns + 1);
    // Only the tent is lost by hand. The unknown record it refers to is left alone, so its count
    // can fall back only through deleting the history.
    operation([&] { back[0]->lose(); });
    back.clear();
    delete_all_delta_states();
    EXPECT_EQ(in_use("unknown_entity"), unknowns);
    EXPECT_EQ(in_use("tent"), tents);
}

// A file before 107 that leaves its list uncounted lists its first record: the records that
// one does not reach are no part of the list and go, the others stay with it.
TEST_F(SaveRestore, AnUncountedListKeepsWhatItsFirstRecordReaches) {
    // The numbers of each row are the tents and straights that must stay alive. In the rows with a
    // widget, the widget itself is unreached, so a reference from it does not count: the curve or
    // transform it names must go as well.
    struct row {
        char const *what;
        std::string file;
        int tents, straights;
    } const rows[] = {
        {"106, a second record reached from nothing",
         "106 0 0 0 \ntent $-1 1 $-1 $-1 #\ntent $-1 2 $-1 $-1 #\nEnd-of-OBRI-data ", 1, 0},
        {"106, a second record the first names",
         "106 0 0 0 \ntent $-1 1 $1 $-1 #\ntent $-1 2 $-1 $-1 #\nEnd-of-OBRI-data ", 2, 0},
        {"104, a counted unit with a record reached from nothing",
         "104 2 0 0 \ntent $-1 1 $-1 $-1 #\ntent $-1 2 $-1 $-1 #\n", 1, 0},
        {"104, a curve reached from nothing", "104 2 0 0 \ntent $-1 1 $-1 $-1 #\nstraight-curve $-1 0 3 0 1 0 0 I I #\n", 1,
         0},
        {"104, a curve the first names", "104 2 0 0 \ntent $-1 1 $1 $-1 #\nstraight-curve $-1 0 3 0 1 0 0 I I #\n", 1, 1},
        {"104, a curve named only by the kept data of a record reached from nothing",
         "104 3 0 0 \ntent $-1 1 $-1 $-1 #\nwidget $-1 $2 #\nstraight-curve $-1 0 3 0 1 0 0 I I #\n", 1, 0},
        {"104, a transform named only by the kept data of a record reached from nothing",
         "104 3 0 0 \ntent $-1 1 $-1 $-1 #\nwidget $-1 $2 #\ntransform $-1 1 0 0 0 1 0 0 0 1 1 2 3 1 0 0 0 #\n", 1, 0},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        delete_all_delta_states();
        int const tents = in_use("tent"), straights = in_use("straight"), transforms = in_use("transform");
        ENTITY_LIST back;
        // The right side is a std::string so that the text is compared; two char pointers would be
        // compared by address.
        ASSERT_EQ(find_err_ident(restored(r.file, 1, back)), std::string("SUCCESS"));
        // No row keeps a transform, so this count must not move. It matters for the last row, the
        // one that contains a transform.
        EXPECT_EQ(in_use("transform"), transforms);
        ASSERT_EQ(back.iteration_count(), 1);
        EXPECT_EQ(static_cast<TEST_ENT *>(back[0])->value(), 1);
        EXPECT_EQ(in_use("tent"), tents + r.tents);
        EXPECT_EQ(in_use("straight"), straights + r.straights);
        // The first record and what it reaches go with the history.
        back.clear();
        delete_all_delta_states();
        EXPECT_EQ(in_use("tent"), tents);
        EXPECT_EQ(in_use("straight"), straights);
    }
}

// Deleting an entity takes along what it reaches that nothing holds: a record of unknown type
// and geometry no one uses, named through a plain reference or through data kept unread.
TEST_F(SaveRestore, DeletingAnEntityTakesAlongWhatNothingHolds) {
    struct row {
        char const *what;
        std::string records;
    } const rows[] = {
        {"a record of unknown type", "tent $-1 5 $1 $-1 #\nwidget-gadget $-1 12 #\n"},
        {"a curve no one uses", "tent $-1 5 $1 $-1 #\nstraight-curve $-1 0 0 0 0 0 1 I I #\n"},
        {"a curve named by the kept data of a record of unknown type",
         "tent $-1 5 $1 $-1 #\nwidget-gadget $-1 $2 #\nstraight-curve $-1 0 0 0 0 0 1 I I #\n"},
    };
    // The counts are taken before the restore, so after the deletion they must be back where they
    // were. That covers the listed entity and also what was reached through it, including the
    // curve named only by the widget's unread data.
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        int const tents = in_use("tent"), unknowns = in_use("unknown_entity"), straights = in_use("straight");
        // Unrecorded: what the deletion loses is freed at once, and nothing else would free it.
        logging_off_scope unrecorded;
        ENTITY_LIST back;
        ASSERT_EQ(restored(text_head() + r.records + "End-of-OBRI-data ", 1, back), 0);
        ASSERT_EQ(back.iteration_count(), 1);
        EXPECT_EQ(trapped([&] { del_entity(back[0]); }), 0);
        EXPECT_EQ(in_use("tent"), tents);
        EXPECT_EQ(in_use("unknown_entity"), unknowns);
        EXPECT_EQ(in_use("straight"), straights);
    }
}

// A list that holds an entity and its attribute, deleted entity by entity as a caller does:
// the attribute went with its owner, and deleting it again changes nothing.
TEST_F(SaveRestore, AListOfAnEntityAndItsAttributeDeletesOneByOne) {
    // The header given below announces a list of two, so the attribute is a list member in its own
    // right as well as hanging on its owner.
    std::string const records = "tent $1 5 $-1 $-1 #\nsys-attrib $-1 $-1 $-1 $0 #\nEnd-of-OBRI-data ";
    delete_all_delta_states();
    int const before = check_free_lists();
    ENTITY_LIST back;
    ASSERT_EQ(restored(text_head(300, 0, 2) + records, 1, back), 0);
    ASSERT_EQ(back.iteration_count(), 2);
    // The pointers are copied before anything is deleted. Deleting the first entity takes the
    // attribute along, and the loop must still pass the attribute's pointer to the second call.
    std::vector<ENTITY *> const got = live(back);
    for (ENTITY *e : got)
        EXPECT_TRUE(api_del_entity(e).ok());
    // The list is cleared and the history deleted before the last count, since both can still hold
    // free-list memory that the comparison would otherwise see.
    back.clear();
    delete_all_delta_states();
    EXPECT_EQ(check_free_lists(), before);
}

// A mesh curve attribute and the back-pointer on its surface element name each other; a
// file where one names a partner that does not name it back is refused.
TEST_F(SaveRestore, MeshAttributePartnersMustNameEachOther) {
    // Builds four records: 0 is the curve element, 1 the surface element, 2 the attribute on the
    // curve and 3 the back-pointer on the surface. Record 3 always names 2; the argument decides
    // what 2 names in return.
    auto file = [](char const *curve_element) {
        return text_head(300, 0, 2) + "1d-elem $2 straight 0 0 0 1 0 0 I I #\n2d-elem $3 #\n" +
               "cs-ms-attrib $-1 $-1 $-1 $0 $-1 " + curve_element + " $-1 $-1 -1 2 -1 #\n" +
               "bk-ms-attrib $-1 $-1 $-1 $1 $2 $-1 #\nEnd-of-OBRI-data ";
    };
    struct row {
        char const *what;
        char const *curve_element;
        char const *expect;
    } const rows[] = {
        {"each names the other", "$3", "SUCCESS"},
        {"the curve attribute names no back-pointer", "$-1", "BAD_ENTITY_ID"},
        {"the curve attribute names the surface element, the back-pointer there names it", "$1", "SUCCESS"},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        delete_all_delta_states();
        int const before = check_free_lists();
        ENTITY_LIST back;
        EXPECT_STREQ(find_err_ident(restored(file(r.curve_element), 1, back)), r.expect);
        for (ENTITY *e : live(back))
            api_del_entity(e);
        back.clear();
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), before);
    }
}

// The old binary form does not keep a record it cannot identify, unlike the text files above. An
// unknown attribute type and an unknown entity type both stop the restore, and the tent of the
// same file must not stay alive.
TEST_F(SaveRestore, UnknownTypesAreErrorsInTheOldBinaryForm) {
    ENTITY_LIST list;
    make([&] {
        TEST_ENT *t = new TEST_ENT(1);
        new ATTRIB_SYS(t);
        list.add(t);
        list.add(new ENTITY_PTR);
    });
    set_save_file_version(1, 5);
    std::string const old = saved(list, 0);
    set_save_file_version(0, -1);
    int const tents = in_use("tent");
    struct Case {
        char const *from;
        char const *to;
        char const *expect;
    } const cases[] = {{"sys", "zzz", "UNKNOWN_SUBTYPE"}, {"entity_ptr", "entity_zzz", "UNKNOWN_ENTITY"}};
    for (Case const &c : cases) {
        std::string file = old;
        size_t at = file.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        // Each replacement is as long as the name it replaces, so all other bytes of the binary
        // file keep their positions and the name is the only difference.
        file.replace(at, strlen(c.to), c.to);
        ENTITY_LIST back;
        EXPECT_STREQ(find_err_ident(restored(file, 0, back)), c.expect);
        EXPECT_EQ(back.iteration_count(), 0);
        EXPECT_EQ(in_use("tent"), tents);
        EXPECT_EQ(in_use("unknown_entity"), 0);
    }
}

TEST_F(SaveRestore, ADuplicatedSequenceNumberIsReportedAndTheLaterRecordWins) {
    std::string const file = text_head(300, 0, 1) + "-0 tent $-1 1 $-1 $-1 #\n-0 tent $-1 2 $-1 $-1 #\nEnd-of-OBRI-data ";
    int const tents = in_use("tent");
    // The duplicate is reported on stderr while the restore still returns success, so the output
    // has to be captured around the call.
    testing::internal::CaptureStderr();
    ENTITY_LIST back;
    int error = restored(file, 1, back);
    std::string const err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(error, 0) << find_err_ident(error);
    EXPECT_NE(err.find("More than one ENTITY with sequence number 0\n"), std::string::npos) << err;
    ASSERT_EQ(back.iteration_count(), 1);
    EXPECT_EQ(((TEST_ENT *)live(back)[0])->value(), 2);
    // The earlier record is not left alive unreached.
    EXPECT_EQ(in_use("tent"), tents + 1);
    // Nor its place on the list: a caller walks it by index, and a save takes it as it is.
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back[0], live(back)[0]);
    EXPECT_NE(saved(back).find("\ntent $-1 2 $-1 $-1 #\n"), std::string::npos);
}

// With the option on, each record starts with its own number, written as -0 and -1. The option is
// still in force for the second save, so the restored list must give the same numbered file.
TEST_F(SaveRestore, SequenceNumbersAreWrittenWhenAsked) {
    ENTITY_LIST list;
    make([&] { list.add(new TEST_ENT(1, new TEST_ENT(2))); });
    option_scope seq("seq#uence_save_files", 1);
    std::string const text = saved(list);
    EXPECT_NE(text.find("\n-0 tent $-1 1 $1 $-1 #\n-1 tent $-1 2 $-1 $-1 #\n"), std::string::npos) << text;
    ENTITY_LIST back;
    ASSERT_EQ(restored(text, 1, back), 0);
    EXPECT_EQ(without_date(saved(back)), without_date(text));
}

TEST_F(SaveRestore, SaveVersionsThisReleaseCannotWriteAreRefused) {
    struct Case {
        int major, minor;
        int expect;  // the version set, 0 when refused
    } const cases[] = {{1, 9, 0}, {3, 1, 0}, {2, 150, 0}, {0, 5, 0}, {4, 0, 0}, {1, -1, 0},
                       {1, 8, 108}, {2, 50, 250}, {3, 0, 300}, {0, -1, 300}};
    // A version is major * 100 + minor, so 2 and 50 give 250, and 0 with -1 stands for the current
    // 300. A minor of 150 is refused, although the sum would be 350.
    for (Case const &c : cases) {
        // Starting each row from 106, a version no row asks for, lets the test see that a refused
        // call leaves the setting as it was.
        set_save_file_version(1, 6);
        outcome r = api_save_version(c.major, c.minor);
        if (c.expect == 0) {
            EXPECT_EQ(r.error_number(), BAD_SAVE_VERSION) << c.major << "." << c.minor;
            EXPECT_EQ(save_version_number, 106);
        } else {
            EXPECT_TRUE(r.ok()) << c.major << "." << c.minor;
            EXPECT_EQ(save_version_number, c.expect);
        }
    }
}

TEST_F(SaveRestore, DifferentTolerancesWarnAndTheRestoreGoesOn) {
    ENTITY_LIST back;
    ASSERT_EQ(restored(text_head(300, 0, 1, "1e-05") + "tent $-1 1 $-1 $-1 #\nEnd-of-OBRI-data ", 1, back), 0);
    EXPECT_TRUE(warned(TOLERANCE_MISMATCH));
    EXPECT_EQ(back.iteration_count(), 1);
    // The information kept after a restore is what the header said: the tolerance is the file's
    // 1e-05, even though it differs from the one in force.
    FileInfo info;
    get_file_info(info);
    EXPECT_EQ(info.tol_abs(), 1e-5);
    EXPECT_EQ(info.file_version(), 300);
    EXPECT_STREQ(info.product_id(), "Unknown");
    EXPECT_STREQ(info.date(), "Mon Dec 21 21:00:00 2026");
}

// An error in the third record: nothing restored stays alive, with history or without.
TEST_F(SaveRestore, AFailedRestoreLeavesNothingAlive) {
    // The first three rows fail at different stages: a value that is no integer, a reference to
    // record 9 where the file has records 0 to 2, and an attribute link that leads to a tent. By
    // then earlier records have been made, and these must be freed too.
    struct Case {
        char const *what;
        std::string records;
        char const *expect;
    } const cases[] = {
        {"bad value", "tent $-1 1 $1 $-1 #\ntent $0 2 $-1 $-1 #\ntent $-1 x", "RESTORE_NO_INT"},
        {"reference past the records", "tent $-1 1 $1 $-1 #\ntent $-1 2 $-1 $-1 #\ntent $-1 3 $9 $-1 #\nEnd-of-OBRI-data ",
         "BAD_ENTITY_ID"},
        {"attribute link to a non-attribute", "tent $-1 1 $1 $-1 #\ntent $-1 2 $-1 $-1 #\ntent $0 3 $-1 $-1 #\nEnd-of-OBRI-data ",
         "BAD_ENTITY_ID"},
        {"attribute chain through a non-attribute",
          "tent $2 1 $-1 $-1 #\ntent $-1 2 $-1 $-1 #\nsys-attrib $-1 $1 $-1 $0 #\nEnd-of-OBRI-data ", "BAD_ENTITY_ID"},
        {"negative sequence jump", "tent $-1 1 $-1 $-1 #\n-2000000 tent $-1 2 $-1 $-1 #\n", "BAD_ENTITY_ID"},
    };
    int const tents = in_use("tent"), sys = in_use("sys");
    for (int logging : {1, 0}) {
        for (Case const &c : cases) {
            ENTITY_LIST back;
            int error;
            if (logging) {
                error = restored(text_head(300, 0, 3) + c.records, 1, back);
            } else {
                // The scope covers the restore alone, so logging is as before when the counts are
                // checked and the next row starts.
                logging_off_scope quiet;
                error = restored(text_head(300, 0, 3) + c.records, 1, back);
            }
            EXPECT_STREQ(find_err_ident(error), c.expect) << c.what << " logging " << logging;
            EXPECT_EQ(back.iteration_count(), 0) << c.what;
            EXPECT_EQ(in_use("tent"), tents) << c.what << " logging " << logging;
            EXPECT_EQ(in_use("sys"), sys) << c.what;
        }
    }
}

TEST_F(SaveRestore, TheLocaleAndTheActiveStreamComeBackOnEveryPath) {
    // Calling uselocale with 0 only asks for the thread's current locale and changes nothing.
    locale_t const before = uselocale((locale_t)0);
    captured_file dummy;
    QtxFile outer(dummy.fp());
    // An outer stream is made active so that putting the old stream back can be told apart from
    // merely setting it to null.
    set_savres_file(&outer);
    ENTITY_LIST list;
    make([&] { list.add(new ENTITY_PTR); });
    std::string const text = saved(list);
    EXPECT_EQ(get_savres_file(), &outer);
    EXPECT_EQ(uselocale((locale_t)0), before);
    {
        // The locale does not exist, so the restore fails while setting up. The option is popped
        // again afterwards, or the later restores would fail in the same way.
        find_option("restore_locale")->push("no_such_locale_here");
        ENTITY_LIST back;
        EXPECT_EQ(restored(text, 1, back), BAD_RESTORE_LOCALE);
        find_option("restore_locale")->pop();
    }
    EXPECT_EQ(get_savres_file(), &outer);
    EXPECT_EQ(uselocale((locale_t)0), before);
    ENTITY_LIST back;
    EXPECT_EQ(restored(text + "", 1, back), 0);
    // The input ends inside the header, which gives a failure after reading has begun, unlike the
    // locale failure above.
    EXPECT_EQ(restored("300 0 1 0 \n7 Unknown", 1, back), RESTORE_EOF);
    EXPECT_EQ(get_savres_file(), &outer);
    EXPECT_EQ(uselocale((locale_t)0), before);
}

TEST_F(SaveRestore, EndingALocalBracketForgetsItsStream) {
    captured_file out;
    // With -1 for both version numbers the bracket takes the current version, 300. Values written
    // inside it go to the stream given, and ending it leaves no stream active.
    begin_local_savres(out.fp(), -1, -1);
    EXPECT_NE(get_savres_file(), nullptr);
    EXPECT_EQ(save_version_number, 300);
    write_int(5);
    end_local_savres();
    EXPECT_EQ(get_savres_file(), nullptr);
    EXPECT_EQ(out.text(), "5 ");
}

// A file before 105 holds one entity, so a list of two becomes two complete units in a row, each
// with its own header counting one record. The caller is warned that this was done.
TEST_F(SaveRestore, BelowVersion105AListIsSavedAsSingleEntityFiles) {
    ENTITY_LIST list;
    make([&] {
        list.add(new TEST_ENT(1));
        list.add(new TEST_ENT(2));
    });
    set_save_file_version(1, 4);
    std::string const text = saved(list);
    EXPECT_TRUE(warned(MULTIPLE_ENT));
    EXPECT_EQ(text, "104 1 0 0           \ntent $-1 1 $-1 $-1 #\n104 1 0 0           \ntent $-1 2 $-1 $-1 #\n");
}

}  // namespace

// An entity whose record cannot be written.
ENTITY_DECLARATIONS(TEST_UNSAVABLE, 1)

class TEST_UNSAVABLE : public ENTITY {
    ENTITY_FUNCTIONS(TEST_UNSAVABLE)

public:
    TEST_UNSAVABLE() = default;

protected:
    ~TEST_UNSAVABLE() override = default;
};

ENTITY_DEF(TEST_UNSAVABLE, ENTITY, "tunsavable")

void TEST_UNSAVABLE::save_common(ENTITY_LIST &list) const {
    // The type name and the base part are written before the error is raised, so the save fails in
    // the middle of a record and not before it has started.
    write_id_level("tunsavable", TEST_UNSAVABLE_LEVEL);
    ENTITY::save_common(list);
    sys_error(ERROR_IN_FWRITE);
}
void TEST_UNSAVABLE::restore_common() { ENTITY::restore_common(); }
void TEST_UNSAVABLE::fix_common(ENTITY **array) { ENTITY::fix_common(array); }
void TEST_UNSAVABLE::copy_common(ENTITY_LIST &list, TEST_UNSAVABLE const *from) { ENTITY::copy_common(list, from); }
void TEST_UNSAVABLE::copy_scan(ENTITY_LIST &list) const { ENTITY::copy_scan(list); }
void TEST_UNSAVABLE::debug_ent(FILE *fp) const { ENTITY::debug_ent(fp); }

namespace {

using namespace savres_test;
using namespace entity_test;

// The hooks are plain functions and carry no state, so they count their calls here. The test sets
// both counters to 0 before it saves.
int to_old_calls = 0, back_calls = 0;
void count_to_old(ENTITY_LIST const &) { ++to_old_calls; }
void count_back(ENTITY_LIST const &) { ++back_calls; }

// A save below 107 converts the wires to the old form first. The conversion must be undone even
// when writing fails, or the caller's model would be left in the old form; one call of each hook
// proves the pairing.
TEST_F(SaveRestore, WiresGoBackToTheCurrentFormAlsoWhenTheSaveFails) {
    ENTITY_LIST back;
    operation([&] { back.add(new TEST_UNSAVABLE); });
    savres_list_hook was_to_old, was_back;
    savres_entity_hook was_on_restore;
    // The installed hooks are fetched before they are replaced and put back at the end, because
    // they are shared with the other tests.
    get_savres_wire_hooks(was_to_old, was_back, was_on_restore);
    set_savres_wire_hooks(count_to_old, count_back, nullptr);
    to_old_calls = back_calls = 0;
    set_save_file_version(1, 5);
    int error = 0;
    saved(back, 0, error);
    EXPECT_EQ(error, ERROR_IN_FWRITE);
    EXPECT_EQ(to_old_calls, 1);
    EXPECT_EQ(back_calls, 1);
    // From version 107 nothing is converted.
    set_save_file_version(0, -1);
    saved(back, 1, error);
    EXPECT_EQ(to_old_calls, 1);
    EXPECT_EQ(back_calls, 1);
    set_savres_wire_hooks(was_to_old, was_back, was_on_restore);
}

// Every cut and every damaged byte of a file ends in success or in an error, never in a crash,
// and a failed restore leaves the model as it was.
TEST_F(SaveRestore, DamagedFilesFailCleanly) {
    // The model is small but has attributes and several entity types, since the loops below
    // restore it twice for each byte of the file, in two versions and both modes.
    ENTITY_LIST list;
    operation([&] {
        TEST_ENT *a = new TEST_ENT(3);
        new ATTRIB_SYS(a);
        ENTITY_PTR *p = new ENTITY_PTR;
        new ATTRIB(p);
        list.add(new TEST_ENT(1, a, p));
    });
    for (int version : {300, 105}) {
        set_save_file_version(version / 100, version % 100);
        for (int text : {1, 0}) {
            std::string const good = saved(list, text);
            for (size_t cut = 0; cut < good.size(); ++cut) {
                for (int damage : {0, 1}) {
                    // For damage 0 the file ends before position cut, so cut 0 gives an empty
                    // file. For damage 1 the length stays and one byte is changed; the xor with a
                    // nonzero value never leaves it as it was, for example t (0x74) becomes a dot
                    // (0x2e).
                    std::string file = damage ? good : good.substr(0, cut);
                    if (damage)
                        file[cut] = (char)(file[cut] ^ 0x5a);
                    int const tents = in_use("tent"), ptrs = in_use("entity_ptr"), attribs = in_use("attrib");
                    ENTITY_LIST back;
                    // A bracket that is always rolled back takes a successful restore away again.
                    api_bb_begin(0);
                    int error = restored(file, text, back);
                    if (error != 0) {
                        EXPECT_EQ(back.iteration_count(), 0) << version << " " << text << " " << cut;
                        EXPECT_EQ(in_use("tent"), tents) << version << " " << text << " " << cut << " "
                                                         << find_err_ident(error);
                        EXPECT_EQ(in_use("entity_ptr"), ptrs);
                        EXPECT_EQ(in_use("attrib"), attribs);
                    }
                    outcome discard(error);
                    api_bb_end(discard, 0);
                    // Checked for both outcomes: a failed restore must already have cleaned up,
                    // and a successful one is undone by the end of the bracket.
                    EXPECT_EQ(in_use("tent"), tents) << version << " " << text << " " << cut;
                }
            }
        }
    }
}

}  // namespace

namespace {

using namespace savres_test;
using namespace entity_test;

TEST_F(SaveRestore, AHistorySectionIsSkippedWhenNotAskedFor) {
    std::string head = text_head(300, 0, 1);
    // Sets the fourth number of the header to 1, the sign that a history section follows the
    // records. The ten characters replaced are the ones that read 300 0 1 0 before.
    head.replace(0, 10, "300 0 1 1 ");
    // Tents with the values 9 and 8 stand inside the section and after its end mark. Neither may
    // appear in the model, and history_stream must not be kept as an unknown record.
    std::string const file = head + "tent $-1 1 $-1 $-1 #\nBegin-of-OBRI-History-Data tent $-1 9 $0 $-1 #\n" +
                             "history_stream 3 4 #\nEnd-of-OBRI-History-Section tent $-1 8 $-1 $-1 #\nEnd-of-OBRI-data ";
    int const tents = in_use("tent");
    ENTITY_LIST back;
    ASSERT_STREQ(find_err_ident(restored(file, 1, back)), "SUCCESS");
    ASSERT_EQ(back.iteration_count(), 1);
    EXPECT_EQ(((TEST_ENT *)back[0])->value(), 1);
    EXPECT_EQ(in_use("tent"), tents + 1);
    EXPECT_EQ(in_use("unknown_entity"), 0);
}

}  // namespace

namespace {

using namespace savres_test;
using namespace entity_test;

TEST_F(SaveRestore, HblNamesTheEntityBaseAloneAndTheAttributeBaseUnderAttrib) {
    // The names are writable arrays because find_restore_def changes its argument: it cuts off the
    // part it recognised and leaves the unknown front part. After the lookup colour-hbl-attrib
    // reads colour.
    char alone[] = "hbl";
    char attribute[] = "hbl-attrib";
    char unknown_prefix[] = "colour-hbl-attrib";
    restore_def const *a = find_restore_def(alone);
    restore_def const *b = find_restore_def(attribute);
    restore_def const *c = find_restore_def(unknown_prefix);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->type(), ENTITY_HBL_TYPE);
    EXPECT_EQ(b->type(), ATTRIB_HBL_TYPE);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type(), ATTRIB_HBL_TYPE);
    EXPECT_STREQ(unknown_prefix, "colour");
}

// Reading a single entity from a file that lists two gives the first one and a warning, not an
// error.
TEST_F(SaveRestore, OneEntityFromAFileOfSeveralWarns) {
    ENTITY_LIST list;
    operation([&] {
        list.add(new TEST_ENT(1));
        list.add(new TEST_ENT(2));
    });
    std::string const text = saved(list);
    captured_file in;
    fputs(text.c_str(), in.fp());
    rewind(in.fp());
    ENTITY *first = nullptr;
    operation([&] { first = restore_entity_from_file(in.fp(), 1); });
    ASSERT_TRUE(is_TEST_ENT(first));
    EXPECT_EQ(((TEST_ENT *)first)->value(), 1);
    EXPECT_TRUE(warned(TOO_MANY_ENTS));
}

TEST_F(SaveRestore, TracesTheFormAndTheListSize) {
    ENTITY_LIST list;
    operation([&] { list.add(new TEST_ENT(1, new TEST_ENT(2))); });
    captured_file out;
    {
        debug_file_scope file(out.fp());
        debug_level_scope level("savres", DEBUG_CALLS);
        std::string const text = saved(list);
        saved(list, 0);
        ENTITY_LIST back;
        restored(text, 1, back);
    }
    // The size traced is 2 although the list has one member, because the entity it refers to is
    // written too. The binary save adds a line of its own, which is why the second save shows two
    // lines and the first only one.
    EXPECT_EQ(out.text(), "Save_entity_list: list made with 2 entries\n"
                          "Writing new style binary file\n"
                          "Save_entity_list: list made with 2 entries\n"
                          "Restore_entity_list_from_file: file mode is text\n");
}

}  // namespace
