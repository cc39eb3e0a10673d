#pragma once
// Helpers of the save and restore tests: saving a list into a text, restoring from bytes, and
// the parts of a file that every save writes.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/savres/savres_options.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/save_files.h"

namespace savres_test {

using entity_test::captured_file;

// What api_save_entity_list writes, with its outcome's number in error.
inline std::string saved(ENTITY_LIST const &list, int text, int &error) {
    captured_file out;
    error = api_save_entity_list(out.fp(), text, list).error_number();
    return out.text();
}

inline std::string saved(ENTITY_LIST const &list, int text = 1) {
    int error = 0;
    std::string s = saved(list, text, error);
    EXPECT_EQ(error, 0) << find_err_ident(error);
    return s;
}

// Restores bytes through api_restore_entity_list; the outcome's number.
inline int restored(std::string const &bytes, int text, ENTITY_LIST &list) {
    captured_file in;
    fwrite(bytes.data(), 1, bytes.size(), in.fp());
    rewind(in.fp());
    return api_restore_entity_list(in.fp(), text, list).error_number();
}

using obri_test::without_date;

// The header and file information lines of a text file of this release.
inline std::string text_head(int version = 300, int records = 0, int entities = 1, char const *resabs_text = nullptr) {
    std::string head = std::to_string(version) + " " + std::to_string(records) + " " + std::to_string(entities) + " 0 ";
    head += records == 0 ? "          \n" : "\n";
    head += "7 Unknown 11 OBRI 3.0 NT 24 Mon Dec 21 21:00:00 2026 \n-1 ";
    head += resabs_text ? resabs_text : "9.999999999999999547e-07";
    head += " 1.000000000000000036e-10 \n";
    return head;
}

// The live entities of a list, in order (removal leaves slots that count() still counts).
inline std::vector<ENTITY *> live(ENTITY_LIST const &list) {
    std::vector<ENTITY *> v;
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = list.next_from(index, entry))
        v.push_back(e);
    return v;
}

// The warnings raised since init_warnings.
inline std::vector<int> warnings() {
    int *list = nullptr;
    int n = get_warnings(list);
    return std::vector<int>(list, list + (list ? n : 0));
}

inline bool warned(int error) {
    for (int w : warnings())
        if (w == error)
            return true;
    return false;
}

class SaveRestore : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        set_save_file_version(0, -1);
        init_warnings();
    }
    void TearDown() override {
        set_save_file_version(0, -1);
        set_savres_file(nullptr);
        ModellerTest::TearDown();
    }
};

}  // namespace savres_test
