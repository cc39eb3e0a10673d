#pragma once
// The persistent identifier tests: the library started over the modeller, and saves and
// restores through the api.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kernutil/list/entity_list.h"
#include "persistid/persistid.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace persistid_test {

using entity_test::captured_file;
using entity_test::operation;

class PersistidTest : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        ASSERT_TRUE(initialize_persistent_id());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_persistent_id());
        ModellerTest::TearDown();
    }
};

// The list saved at a version (major.minor; 0, -1 the current one) in text or binary.
inline std::string saved(ENTITY_LIST const &list, int text, int major = 0, int minor = -1) {
    set_save_file_version(major, minor);
    captured_file out;
    outcome const o = api_save_entity_list(out.fp(), text, list);
    set_save_file_version(0, -1);
    EXPECT_TRUE(o.ok()) << find_err_ident(o.error_number());
    return out.text();
}

// The bytes restored into list; the outcome's number.
inline int restored(std::string const &bytes, int text, ENTITY_LIST &list) {
    captured_file in;
    fwrite(bytes.data(), 1, bytes.size(), in.fp());
    rewind(in.fp());
    return api_restore_entity_list(in.fp(), text, list).error_number();
}

}  // namespace persistid_test
