// Records of a type this program does not know, kept on restore: every form and save version
// either writes them with what a restore needs to read them back, or refuses the save.

#include <gtest/gtest.h>

#include <string>

#include "kernel/geomhusk/del_entity.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"

namespace {

using namespace savres_test;
using namespace entity_test;

struct model_case {
    char const *what;
    char const *records;  // after a header of this release, before the end marker
};

model_case const models[] = {
    {"a record known to no class, alone", "mystery_thing $-1 #\n"},
    {"a record known to no class, named by a known one, keeping data and a reference",
     "tent $-1 5 $1 $-1 #\nwidget-gadget $-1 12 1.5 $2 #\ntent $-1 7 $-1 $-1 #\n"},
    {"an attribute of a class no one registered", "tent $1 5 $-1 $-1 #\ncolour-attrib $-1 $-1 $-1 $0 3 1.5 #\n"},
    // The kept data is what holds the record it names in the model: the old form, which cannot
    // write the data, refuses the save rather than leave that record out.
    {"a known record keeping data after its own that names a record",
     "tent $-1 5 $-1 $-1 12 $1 #\ntent $-1 7 $-1 $-1 #\n"},
};

enum class form { text, tagged, old };

struct save_case {
    form how;
    int version;
};

// Every version at which the layout of a file changes, in each form that writes it.
save_case const saves[] = {
    {form::text, 104},   {form::text, 105},   {form::text, 106},   {form::text, 107},
    {form::text, 200},   {form::text, 300},   {form::tagged, 106}, {form::tagged, 107},
    {form::tagged, 200}, {form::tagged, 300}, {form::old, 104},    {form::old, 105},
    {form::old, 300},
};

char const *form_name(form f) { return f == form::text ? "text" : f == form::tagged ? "tagged binary" : "old binary"; }

// Each test runs unrecorded: what it restores it deletes, and that goes at once.
class UnknownRecords : public SaveRestore {
protected:
    static void drop(ENTITY_LIST &list) {
        for (ENTITY *e : live(list))
            EXPECT_EQ(trapped([&] { del_entity(e); }), 0);
        list.clear();
    }
};

TEST_F(UnknownRecords, AreSavedSoThatTheyReadBackOrTheSaveIsRefused) {
    logging_off_scope unrecorded;
    for (model_case const &m : models) {
        SCOPED_TRACE(m.what);
        std::string const file = text_head() + m.records + "End-of-OBRI-data ";
        ENTITY_LIST model;
        ASSERT_EQ(restored(file, 1, model), 0);
        std::string const reference = without_date(saved(model));
        ASSERT_NE(reference.find(m.records), std::string::npos) << reference;
        for (save_case const &s : saves) {
            SCOPED_TRACE(std::string(form_name(s.how)) + " at " + std::to_string(s.version));
            int const text = s.how == form::text;
            option_scope old_form("save_old_qbx", s.how == form::old);
            set_save_file_version(s.version / 100, s.version % 100);
            int error = 0;
            std::string const bytes = saved(model, text, error);
            set_save_file_version(0, -1);
            if (s.how == form::old) {
                // The old form keeps no type names it does not know, nor data after a record.
                EXPECT_STREQ(find_err_ident(error), "UNKNOWN_ENTITY");
                continue;
            }
            ASSERT_EQ(error, 0) << find_err_ident(error);
            ENTITY_LIST back;
            ASSERT_EQ(restored(bytes, text, back), 0) << find_err_ident(restored(bytes, text, back));
            EXPECT_EQ(back.iteration_count(), model.iteration_count());
            // Read back, the records are those first read, data and references included.
            EXPECT_EQ(without_date(saved(back)), reference);
            drop(back);
        }
        drop(model);
    }
}

// A record whose type is known but that keeps data after its own, as a later version's record
// does, has nothing that the old form needs: the save drops the data and reads back.
TEST_F(UnknownRecords, DataKeptAfterAKnownRecordIsLeftOutOfTheOldForm) {
    logging_off_scope unrecorded;
    std::string const file = text_head() + "tent $-1 5 $-1 $-1 12 1.5 #\nEnd-of-OBRI-data ";
    ENTITY_LIST model;
    ASSERT_EQ(restored(file, 1, model), 0);
    ASSERT_NE(saved(model).find("tent $-1 5 $-1 $-1 12 1.5 #\n"), std::string::npos);
    set_save_file_version(1, 5);
    std::string const bytes = saved(model, 0);
    set_save_file_version(0, -1);
    ENTITY_LIST back;
    ASSERT_EQ(restored(bytes, 0, back), 0);
    ASSERT_EQ(back.iteration_count(), 1);
    EXPECT_NE(saved(back).find("tent $-1 5 $-1 $-1 #\n"), std::string::npos);
    drop(back);
    drop(model);
}

}  // namespace
