// The raytest command: the example block, its arguments, and an error of the ray tests.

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

using ObriRaytest = obri_test::command_test<ModellerTest>;

TEST_F(ObriRaytest, ExampleBlock) {
    struct Case {
        char const *args;
        char const *want;
    } const cases[] = {
        {"-5 1 1 1 0 0", "5 face thru\n9 face thru\n"},
        {"-5 1 1 1 0 0 1e-3 1", "5 face thru\n"},
        {"-5 1 1 2 0 0 0.01 0", "5 face thru\n9 face thru\n"},
        {"-5 0 0 1 0 0", "5 vertex thru\n9 vertex thru\n"},
        {"-5 1 0 1 0 0", "5 edge thru\n9 edge thru\n"},
        {"-5 9 1 1 0 0", ""},
    };
    for (char const *name : {"block.txt", "block.bin"})
        for (Case const &c : cases) {
            SCOPED_TRACE(std::string(name) + " " + c.args);
            int status = -1;
            EXPECT_EQ(run("raytest " + example(name) + " " + c.args, status), c.want);
            EXPECT_EQ(status, 0) << err;
        }
}

TEST_F(ObriRaytest, WrongArgumentsGiveTheUsage) {
    std::string const block = example("block.txt");
    for (std::string const &args :
         {std::string("raytest"), "raytest " + block + " 1 2 3 4 5", "raytest " + block + " 1 2 3 4 5 x",
          "raytest " + block + " 1 2 3 0 0 0", "raytest " + block + " 1 2 3 1 0 0 -1",
          "raytest " + block + " 1 2 3 1 0 0 0.1 -2", "raytest " + block + " 1 2 3 1 0 0 0.1 2 7"}) {
        SCOPED_TRACE(args);
        int status = -1;
        EXPECT_EQ(run(args, status), "");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, "usage: obri raytest FILE x y z dx dy dz [radius [hits]]\n");
    }
}

TEST_F(ObriRaytest, AnErrorOfTheRayTestIsReportedByItsIdentifier) {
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
    EXPECT_EQ(run("raytest " + path + " -5 0.5 0.5 1 0 0", status), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "error: NULL_SURFACE_GEOM\n");
    EXPECT_TRUE(api_del_entity(list[0]).ok());
}

}  // namespace
