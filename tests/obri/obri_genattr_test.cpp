// Files holding the generic and named attributes through the obri program.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/obri/obri_command.h"
#include "tests/support/app_attributes_model.h"
#include "tests/support/modeller_fixture.h"

namespace {

// Saves one model carrying generic and named attributes as text and as binary, then has the obri
// program's info command count the records of each file by type. The fixture brings the generic
// attributes up around each test, and both forms must give the same counts.
class ObriGenattr : public obri_test::command_test<ModellerTest> {
protected:
    void SetUp() override {
        command_test::SetUp();
        ASSERT_TRUE(initialize_generic_attributes());
    }
    // Undoes SetUp in reverse order; EXPECT rather than ASSERT lets the base teardown run even
    // when the termination fails.
    void TearDown() override {
        EXPECT_TRUE(terminate_generic_attributes());
        command_test::TearDown();
    }
};

TEST_F(ObriGenattr, InfoCountsEveryAttributeKindInBothForms) {
    ENTITY_LIST list;
    entity_test::operation([&] { obri_test::make_app_attributes_model(list); });
    // One line per type in alphabetical order: 16 attribute types once each and two points make
    // the 18 records expected below.
    std::string const types =
        "type entity_attrib-name_attrib-gen-attrib 1\ntype gen-attrib 1\ntype integer_attrib-name_attrib-gen-attrib 1\n"
        "type name_attrib-gen-attrib 1\ntype named_attribute-kw-attrib 1\n"
        "type named_int_attribute-named_attribute-kw-attrib 1\n"
        "type named_logical_attribute-named_attribute-kw-attrib 1\n"
        "type named_pos_attribute-named_attribute-kw-attrib 1\n"
        "type named_real_attribute-named_attribute-kw-attrib 1\n"
        "type named_string_attribute-named_attribute-kw-attrib 1\n"
        "type named_vec_attribute-named_attribute-kw-attrib 1\ntype point 2\n"
        "type pointer_attrib-name_attrib-gen-attrib 1\ntype position_attrib-name_attrib-gen-attrib 1\n"
        "type real_attrib-name_attrib-gen-attrib 1\ntype string_attrib-name_attrib-gen-attrib 1\n"
        "type vector_attrib-name_attrib-gen-attrib 1\n";
    for (int text : {1, 0}) {
        std::string const path = dir + (text ? "/model.txt" : "/model.bin");
        FILE *fp = fopen(path.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(api_save_entity_list(fp, text, list).ok());
        // Closing flushes the buffered data, so the program run next reads a whole file.
        fclose(fp);
        int status = 0;
        std::string const out = run("info " + path, status);
        ASSERT_EQ(status, 0) << out;
        // Searching for one joined string also pins the order of the type lines and leaves no room
        // for an extra type among them.
        EXPECT_NE(out.find("top entities 2\nrecords read 18\n" + types), std::string::npos) << out;
    }
    EXPECT_TRUE(api_del_entity(list[0]).ok());
}

}  // namespace
