// The contains command: the example block, its arguments, and an error of the containment test.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/obri/obri_command.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"

namespace {

using ObriContains = obri_test::command_test<ModellerTest>;

TEST_F(ObriContains, ExampleBlock) {
    // The example block spans [0, 4] x [0, 3] x [0, 2].
    struct Case {
        char const *args;
        char const *want;
    } const cases[] = {
        {"1 1 1", "inside\n"},        {"4 1 1", "on\n"},           {"5 1 1", "outside\n"},
        {"4 3 2", "on\n"},            {"2 0 1", "on\n"},           {"3.9999 2.9999 1.9999", "inside\n"},
        {"-1e-3 1 1", "outside\n"},   {"2 1.5 -0.5", "outside\n"},
    };
    for (char const *name : {"block.txt", "block.bin"})
        for (Case const &c : cases) {
            SCOPED_TRACE(std::string(name) + " " + c.args);
            int status = -1;
            EXPECT_EQ(run("contains " + example(name) + " " + c.args, status), c.want);
            EXPECT_EQ(status, 0) << err;
        }
}

TEST_F(ObriContains, WrongArgumentsGiveTheUsage) {
    std::string const block = example("block.txt");
    for (std::string const &args : {std::string("contains"), "contains " + block + " 1 2",
                                    "contains " + block + " 1 2 x", "contains " + block + " 1 2 3 4",
                                    "contains " + block + " 1 2 nan"}) {
        SCOPED_TRACE(args);
        int status = -1;
        EXPECT_EQ(run(args, status), "");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, "usage: obri contains FILE x y z\n");
    }
}

TEST_F(ObriContains, AnErrorIsReportedByItsIdentifier) {
    ENTITY_LIST list;
    entity_test::operation([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        b.faces[2]->set_geometry(nullptr);
        list.add(b.body);
    });
    std::string const path = dir + "/bare.txt";
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(api_save_entity_list(fp, 1, list).ok());
    fclose(fp);
    int status = -1;
    EXPECT_EQ(run("contains " + path + " 0.5 0.5 0.5", status), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.rfind("error: ", 0), 0u) << err;
    EXPECT_TRUE(api_del_entity(list[0]).ok());
    EXPECT_EQ(run("contains " + dir + "/missing.txt 0 0 0", status), "");
    EXPECT_EQ(status, 1);
}

}  // namespace
