// The mass command: the example block, its arguments, and an error of the drivers.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/obri/obri_command.h"
#include "tests/support/round_bodies.h"
#include "tests/support/modeller_fixture.h"

namespace {

using ObriMass = obri_test::command_test<ModellerTest>;

TEST_F(ObriMass, ExampleBlockInEveryForm) {
    expect_on_examples("mass", {"block.txt", "block.bin", "block_105.bin"},
                       {{"", "volume 24\ncentroid 2 1.5 1\narea 52\n"}});
    expect_on_examples("mass", {"block.txt"}, {{"1e-10", "volume 24\ncentroid 2 1.5 1\narea 52\n"}});
}

TEST_F(ObriMass, SavedCylinder) {
    ENTITY_LIST list;
    entity_test::operation([&] { list.add(obri_test::make_cylinder_body(1, 2).body); });
    std::string const path = dir + "/cylinder.txt";
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(api_save_entity_list(fp, 1, list).ok());
    fclose(fp);
    int status = -1;
    std::string const out = run("mass " + path, status);
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "volume 6.28318530718\n");
    EXPECT_NE(out.find("area 18.8495559215"), std::string::npos) << out;
    EXPECT_TRUE(api_del_entity(list[0]).ok());
}

TEST_F(ObriMass, WrongArgumentsGiveTheUsage) {
    std::string const block = example("block.txt");
    expect_usage({std::string("mass"), std::string("mass a b c"), "mass " + block + " -1", "mass " + block + " 1e-6x"},
                 "usage: obri mass FILE [accuracy]\n");
}

TEST_F(ObriMass, AnErrorOfTheDriversIsReportedByItsIdentifier) {
    ENTITY_LIST list;
    std::string const path = save_block_without_surface(list);
    ASSERT_FALSE(path.empty());
    int status = -1;
    EXPECT_EQ(run("mass " + path, status), "");
    EXPECT_EQ(status, 1);
    // The body box, the drivers' first step, finds the face without a surface.
    EXPECT_EQ(err, "error: NULL_SURFACE_GEOM\n");
    EXPECT_TRUE(api_del_entity(list[0]).ok());
}

}  // namespace
