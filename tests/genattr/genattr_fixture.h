#pragma once
// The generic attribute tests: the library started over the modeller, and saves and restores
// through the api.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "genattr/genattr.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace genattr_test {

using entity_test::captured_file;
using entity_test::operation;

class GenattrTest : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        ASSERT_TRUE(initialize_generic_attributes());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_generic_attributes());
        ModellerTest::TearDown();
    }
};

// What api_save_entity_list writes of the list at the save version major.minor (0, -1: the
// current one); the outcome's number in error.
inline std::string saved_with_error(ENTITY_LIST const &list, int text, int &error, int major = 0, int minor = -1) {
    set_save_file_version(major, minor);
    captured_file out;
    error = api_save_entity_list(out.fp(), text, list).error_number();
    set_save_file_version(0, -1);
    return out.text();
}

inline std::string saved(ENTITY_LIST const &list, int text = 1, int major = 0, int minor = -1) {
    int error = 0;
    std::string s = saved_with_error(list, text, error, major, minor);
    EXPECT_EQ(error, 0) << find_err_ident(error);
    return s;
}

// Restores the bytes through api_restore_entity_list into list; the outcome's number.
inline int restored(std::string const &bytes, int text, ENTITY_LIST &list) {
    captured_file in;
    fwrite(bytes.data(), 1, bytes.size(), in.fp());
    rewind(in.fp());
    return api_restore_entity_list(in.fp(), text, list).error_number();
}

// The saved records of a text file: the lines after the header's three.
inline std::string records(std::string const &text) {
    size_t at = 0;
    for (int i = 0; i < 3 && at != std::string::npos; ++i)
        at = text.find('\n', at + 1);
    return at == std::string::npos ? std::string() : text.substr(at + 1);
}

// The live entries of a list, in order.
inline std::vector<ENTITY *> live(ENTITY_LIST const &list) {
    std::vector<ENTITY *> v;
    for (int i = 0; i < list.count(); ++i)
        if (ENTITY *e = list[i]; e != nullptr && e != LIST_ENTRY_DELETED)
            v.push_back(e);
    return v;
}

// The attributes of an entity that pass the test, newest first.
template <class Test>
std::vector<ATTRIB *> attributes(ENTITY const *e, Test test) {
    std::vector<ATTRIB *> v;
    for (ATTRIB *a = e ? e->attrib() : nullptr; a; a = a->next())
        if (test(a))
            v.push_back(a);
    return v;
}

}  // namespace genattr_test
