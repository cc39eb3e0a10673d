// References inside kept subtype objects of unknown name: fixed up on restore as the record's
// own references are, so that a restore followed by a save gives back the same records.

#include <gtest/gtest.h>

#include <string>

#include "kernel/geomhusk/del_entity.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"

namespace {

using namespace savres_test;
using namespace entity_test;

// The records of a text save: everything after the three header lines.
std::string records_of(std::string const &text) {
    size_t at = 0;
    for (int i = 0; i < 3 && at != std::string::npos; ++i)
        at = text.find('\n', at) + 1;
    return at == std::string::npos ? std::string() : text.substr(at);
}

// A save with its date ("Www Mmm dd hh:mm:ss yyyy") left out: two saves a second apart differ
// there only.
std::string undated(std::string save) {
    auto digit = [&](size_t i) { return save[i] >= '0' && save[i] <= '9'; };
    for (size_t i = 0; i + 24 <= save.size(); ++i)
        if (save[i + 3] == ' ' && save[i + 7] == ' ' && save[i + 10] == ' ' && save[i + 13] == ':' &&
            save[i + 16] == ':' && save[i + 19] == ' ' && digit(i + 11) && digit(i + 12) && digit(i + 20) &&
            digit(i + 23))
            return save.replace(i, 24, "(date)");
    return save;
}

void delete_all(ENTITY_LIST &list) {
    operation([&] { del_entities(list); });
    list.clear();
}

TEST_F(SaveRestore, AReferenceInAKeptSubtypeIsFixedUpAndSavedBack) {
    struct {
        char const *what;
        char const *records;
        int referring;  // the record whose kept data names the other
    } const cases[] = {
        {"left over after a known record", "point $-1 0 0 0 { x $1 } #\npoint $-1 0 0 0 #\nEnd-of-OBRI-data ", 0},
        {"nested twice", "point $-1 0 0 0 { x 4 { y $1 } 5 } #\npoint $-1 1 2 3 #\nEnd-of-OBRI-data ", 0},
        {"in a record of unknown type", "tent $-1 5 $1 $-1 #\nh $-1 { x $2 } #\npoint $-1 0 0 0 #\nEnd-of-OBRI-data ",
         1},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        ENTITY_LIST back;
        ASSERT_EQ(restored(text_head(300, 0, 2) + c.records, 1, back), 0);
        // Restored, the kept reference is the entity it names, not the index it was read as.
        ENTITY_LIST all;
        for (int i = 0; i < back.count(); ++i)
            all.add(back[i]);
        for (int i = 0; i < all.count(); ++i)
            all[i]->copy_scan(all);
        ASSERT_GT(all.count(), c.referring + 1);
        ENTITY_LIST scanned;
        all[c.referring]->copy_scan(scanned);
        EXPECT_GE(scanned.lookup(all[c.referring + 1]), 0);

        std::string const text = saved(back);
        EXPECT_EQ(records_of(text), c.records);
        // Through the binary form and back.
        std::string const binary = saved(back, 0);
        ENTITY_LIST again;
        ASSERT_EQ(restored(binary, 0, again), 0);
        EXPECT_EQ(records_of(saved(again)), c.records);
        ASSERT_NE(undated(binary), binary) << "the save's date not found";
        EXPECT_EQ(undated(saved(again, 0)), undated(binary));
        delete_all(back);
        delete_all(again);
    }
}

// A copy of the entity maps the kept reference to the copy of what it names.
TEST_F(SaveRestore, ACopyMapsAKeptSubtypesReference) {
    std::string const records = "point $-1 0 0 0 { x $1 } #\npoint $-1 0 0 0 #\nEnd-of-OBRI-data ";
    ENTITY_LIST back;
    ASSERT_EQ(restored(text_head(300, 0, 2) + records, 1, back), 0);
    ENTITY_LIST list;
    list.add(back[0]);
    back[0]->copy_scan(list);
    ASSERT_EQ(list.count(), 2);
    ASSERT_EQ(list[1], back[1]);
    ENTITY_LIST copies;
    operation([&] {
        ENTITY *array[2];
        for (int i = 0; i < 2; ++i)
            array[i] = list[i]->copy_data(list);
        for (int i = 0; i < 2; ++i) {
            array[i]->fix_pointers(array);
            copies.add(array[i]);
        }
    });
    ENTITY_LIST scanned;
    copies[0]->copy_scan(scanned);
    EXPECT_GE(scanned.lookup(copies[1]), 0);
    EXPECT_LT(scanned.lookup(back[1]), 0);
    EXPECT_EQ(records_of(saved(copies)), records);
    delete_all(back);
    delete_all(copies);
}

}  // namespace
