// The contains command: the example block, its arguments, and an error of the containment test.

#include <gtest/gtest.h>

#include <string>

#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/obri/obri_command.h"
#include "tests/support/modeller_fixture.h"

namespace {

using ObriContains = obri_test::command_test<ModellerTest>;

TEST_F(ObriContains, ExampleBlock) {
    // The example block spans [0, 4] x [0, 3] x [0, 2].
    expect_on_examples("contains", {"block.txt", "block.bin"},
                       {
                           {"1 1 1", "inside\n"},      {"4 1 1", "on\n"},          {"5 1 1", "outside\n"},
                           {"4 3 2", "on\n"},          {"2 0 1", "on\n"},          {"3.9999 2.9999 1.9999", "inside\n"},
                           {"-1e-3 1 1", "outside\n"}, {"2 1.5 -0.5", "outside\n"},
                       });
}

TEST_F(ObriContains, WrongArgumentsGiveTheUsage) {
    std::string const block = example("block.txt");
    expect_usage({std::string("contains"), "contains " + block + " 1 2", "contains " + block + " 1 2 x",
                  "contains " + block + " 1 2 3 4", "contains " + block + " 1 2 nan"},
                 "usage: obri contains FILE x y z\n");
}

TEST_F(ObriContains, AnErrorIsReportedByItsIdentifier) {
    ENTITY_LIST list;
    std::string const path = save_block_without_surface(list);
    ASSERT_FALSE(path.empty());
    int status = -1;
    EXPECT_EQ(run("contains " + path + " 0.5 0.5 0.5", status), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.rfind("error: ", 0), 0u) << err;
    EXPECT_TRUE(api_del_entity(list[0]).ok());
    EXPECT_EQ(run("contains " + dir + "/missing.txt 0 0 0", status), "");
    EXPECT_EQ(status, 1);
}

}  // namespace
