// The contains command: the example block, its arguments, and an error of the containment test.

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/obri/obri_command.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/round_bodies.h"

namespace {

using ObriContains = obri_test::command_test<ModellerTest>;

// Each probe runs against the text and the binary form of the same model, so both must give the
// same answers. 4 1 1 lies on a face, 4 3 2 on a corner, and 3.9999 2.9999 1.9999 is 1e-4 short of
// that corner on every axis.
TEST_F(ObriContains, ExampleBlock) {
    // The example block spans [0, 4] x [0, 3] x [0, 2].
    expect_on_examples("contains", {"block.txt", "block.bin"},
                       {
                           {"1 1 1", "inside\n"},      {"4 1 1", "on\n"},          {"5 1 1", "outside\n"},
                           {"4 3 2", "on\n"},          {"2 0 1", "on\n"},          {"3.9999 2.9999 1.9999", "inside\n"},
                           {"-1e-3 1 1", "outside\n"}, {"2 1.5 -0.5", "outside\n"},
                       });
}

// An open sheet has no inside: every point off it is unknown, one on it is on. The same cylinder
// closed by its caps answers inside and outside.
TEST_F(ObriContains, AnOpenSheetKnowsOnlyItsBoundary) {
    // closed picks both the body built and the column of answers expected; reversed reaches only
    // the open sheet.
    struct model {
        char const *name;
        bool closed;
        bool reversed;
    };
    for (model const &m : {model{"sheet.txt", false, false}, model{"reversed.txt", false, true},
                           model{"solid.txt", true, false}}) {
        SCOPED_TRACE(m.name);
        ENTITY_LIST list;
        entity_test::operation([&] {
            list.add(m.closed ? obri_test::make_cylinder_body(1, 2).body
                              : obri_test::make_cone_sheet(1, 1, 2, m.reversed).body);
        });
        std::string const file = path(m.name);
        FILE *fp = fopen(file.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(api_save_entity_list(fp, 1, list).ok());
        // Closed before the runs below, since buffered bytes would otherwise not be there for the
        // separate process to read.
        fclose(fp);
        struct probe {
            char const *at;
            char const *solid, *sheet;
        };
        // The wall is at radius 1 about the z axis: 0.5 0.2 1.9 is about 0.54 from the axis, hence
        // inside the solid, while 0 -1 0.5 is exactly 1 away, hence on both bodies.
        for (probe const &p : {probe{"0 0 1", "inside", "unknown"}, probe{"0.5 0.2 1.9", "inside", "unknown"},
                               probe{"3 0 1", "outside", "unknown"}, probe{"0 0 5", "outside", "unknown"},
                               probe{"1 0 1", "on", "on"}, probe{"0 -1 0.5", "on", "on"}}) {
            SCOPED_TRACE(p.at);
            int status = -1;
            EXPECT_EQ(run("contains " + file + " " + p.at, status), std::string(m.closed ? p.solid : p.sheet) + "\n");
            EXPECT_EQ(status, 0) << err;
        }
        EXPECT_TRUE(api_del_entity(list[0]).ok());
    }
}

TEST_F(ObriContains, WrongArgumentsGiveTheUsage) {
    std::string const block = example("block.txt");
    // In turn: no file or point, two coordinates, a word for a number, one coordinate too many,
    // and nan, which is refused although it names a floating-point value.
    expect_usage({std::string("contains"), "contains " + block + " 1 2", "contains " + block + " 1 2 x",
                  "contains " + block + " 1 2 3 4", "contains " + block + " 1 2 nan"},
                 "usage: obri contains FILE x y z\n");
}

TEST_F(ObriContains, AnErrorIsReportedByItsIdentifier) {
    ENTITY_LIST list;
    // This local hides the fixture's path(), so the missing file's name below is built from dir.
    std::string const path = save_block_without_surface(list);
    ASSERT_FALSE(path.empty());
    int status = -1;
    EXPECT_EQ(run("contains " + path + " 0.5 0.5 0.5", status), "");
    EXPECT_EQ(status, 1);
    // rfind from position 0 can match only at the start, making this a prefix test.
    EXPECT_EQ(err.rfind("error: ", 0), 0u) << err;
    EXPECT_TRUE(api_del_entity(list[0]).ok());
    EXPECT_EQ(run("contains " + dir + "/missing.txt 0 0 0", status), "");
    // A file that cannot be opened gives 1, as a failed test does; 2 is kept for usage errors.
    EXPECT_EQ(status, 1);
}

}  // namespace
