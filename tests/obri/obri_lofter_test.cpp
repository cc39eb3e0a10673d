// obri skin: the wire bodies of a file skinned into one sheet, simplified or not.

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/obri/obri_command.h"
#include "tests/support/modeller_fixture.h"

namespace {

class ObriSkin : public obri_test::command_test<ModellerTest> {};

BODY *circle_at(double z, double r = 1.0) {
    VERTEX *v = new VERTEX(new APOINT(position(r, 0, z)));
    auto *e = new EDGE(v, v, new ELLIPSE(position(0, 0, z), unit_vector(0, 0, 1), vector(r, 0, 0), 1.0), 0);
    v->add_edge(e);
    auto *c = new COEDGE(e, 0, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    auto *w = new WIRE(c, nullptr);
    c->set_wire(w);
    return new BODY(w);
}

// Circles of one coedge each: one stripe, a cylinder face when simplified, else a skin face.
TEST_F(ObriSkin, ThreeCirclesGiveACylinderSimplifiedElseASplineFace) {
    ENTITY_LIST list;
    entity_test::operation([&] {
        for (double z : {0.0, 1.0, 2.0})
            list.add(circle_at(z));
    });
    std::string const in = path("circles.txt");
    FILE *fp = fopen(in.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(api_save_entity_list(fp, 1, list).ok());
    fclose(fp);
    int status = -1;
    std::string out = run("skin " + in + " " + path("one.txt") + " --simplify", status);
    EXPECT_EQ(0, status) << err;
    EXPECT_EQ("faces 1\n", out);
    out = run("info " + path("one.txt"), status);
    EXPECT_EQ(0, status);
    EXPECT_NE(std::string::npos, out.find("type cone-surface 1\n")) << out;
    out = run("skin " + in + " " + path("three.txt"), status);
    EXPECT_EQ(0, status) << err;
    EXPECT_EQ("faces 1\n", out);
    out = run("info " + path("three.txt"), status);
    EXPECT_NE(std::string::npos, out.find("type spline-surface 1\n")) << out;
    // Both are open tubes: sheets, not solids.
    for (char const *made : {"one.txt", "three.txt"}) {
        out = run("info " + path(made), status);
        EXPECT_NE(std::string::npos, out.find("body 1: sheet body, lumps 1, shells 1, faces 1")) << made << out;
    }
    // A missing file is an error.
    run("skin " + path("none.txt") + " " + path("x.txt"), status);
    EXPECT_EQ(1, status);
    for (int i = 0; i < list.count(); ++i)
        api_del_entity(list[i]);
}

// Skins no face can hold are refused with the skinning module's error and nothing written: two
// equal circles at one height (no area between them), and two circles one apart so large that
// a circle's ends no longer meet within resabs.
TEST_F(ObriSkin, CoincidentAndOversizedSectionsAreRefused) {
    struct refusal {
        char const *name;
        double z1, r;
        char const *error;
    };
    for (refusal const &k : {refusal{"equal.txt", 0.0, 1.0, "SECTIONS_COINCIDE"},
                             refusal{"huge.txt", 1.0, 1e8, "SECTION_OFF_VERTEX"}}) {
        SCOPED_TRACE(k.name);
        ENTITY_LIST list;
        entity_test::operation([&] {
            list.add(circle_at(0.0, k.r));
            list.add(circle_at(k.z1, k.r));
        });
        std::string const in = path(k.name);
        FILE *fp = fopen(in.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(api_save_entity_list(fp, 1, list).ok());
        fclose(fp);
        for (char const *option : {"", " --simplify"}) {
            int status = -1;
            std::string const out = run("skin " + in + " " + path("made.txt") + option, status);
            EXPECT_EQ(1, status) << out;
            EXPECT_EQ("", out);
            EXPECT_NE(std::string::npos, err.find(k.error)) << err;
            FILE *made = fopen(path("made.txt").c_str(), "rb");
            EXPECT_EQ(nullptr, made);
            if (made)
                fclose(made);
        }
        for (int i = 0; i < list.count(); ++i)
            api_del_entity(list[i]);
    }
}

}  // namespace
