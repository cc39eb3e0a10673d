// The mass command: the example block, its arguments, and an error of the drivers.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <functional>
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

// The body made by make, saved as text in the scratch folder; the body stays in list.
std::string save_one(std::string const &dir, char const *name, std::function<BODY *()> const &make,
                     ENTITY_LIST &list) {
    entity_test::operation([&] { list.add(make()); });
    std::string const path = dir + "/" + name;
    FILE *fp = fopen(path.c_str(), "wb");
    if (fp == nullptr)
        return std::string();
    bool const saved = api_save_entity_list(fp, 1, list).ok();
    fclose(fp);
    return saved ? path : std::string();
}

// The figures of a closed body's three lines, false unless all five numbers are read.
struct figures {
    double volume = 0, cx = 0, cy = 0, cz = 0, area = 0;
};
bool read_figures(std::string const &out, figures &f) {
    return sscanf(out.c_str(), "volume %lf\ncentroid %lf %lf %lf\narea %lf\n", &f.volume, &f.cx, &f.cy, &f.cz,
                  &f.area) == 5;
}

TEST_F(ObriMass, SavedCylinder) {
    ENTITY_LIST list;
    std::string const path = save_one(dir, "cylinder.txt", [] { return obri_test::make_cylinder_body(1, 2).body; }, list);
    ASSERT_FALSE(path.empty());
    int status = -1;
    std::string const out = run("mass " + path, status);
    EXPECT_EQ(status, 0) << err;
    // Radius 1, height 2: volume 2 pi, area 6 pi, to the accuracy asked (1e-6).
    figures f;
    ASSERT_TRUE(read_figures(out, f)) << out;
    EXPECT_NEAR(f.volume, 2 * M_PI, 2 * M_PI * 1e-6);
    EXPECT_NEAR(f.area, 6 * M_PI, 6 * M_PI * 1e-6);
    EXPECT_TRUE(api_del_entity(list[0]).ok());
}

// Numbers keep every digit they have: a block moved 1e12 along x has its centroid at
// 1000000000002, not 1e+12.
TEST_F(ObriMass, NumbersKeepTheirDigits) {
    ENTITY_LIST list;
    std::string const path = save_one(
        dir, "far.txt", [] { return obri_test::make_block_body(position(1e12, 0, 0), position(1e12 + 4, 3, 2)).body; },
        list);
    ASSERT_FALSE(path.empty());
    int status = -1;
    std::string const out = run("mass " + path, status);
    EXPECT_EQ(status, 0) << err;
    figures f;
    ASSERT_TRUE(read_figures(out, f)) << out;
    EXPECT_NE(out.find("\ncentroid 10000000000"), std::string::npos) << out;
    EXPECT_NEAR(f.cx, 1e12 + 2, 1e-3);
    EXPECT_NEAR(f.cy, 1.5, 1e-9);
    EXPECT_NEAR(f.cz, 1, 1e-9);
    EXPECT_NEAR(f.volume, 24, 1e-6);
    EXPECT_NEAR(f.area, 52, 1e-9);
    EXPECT_TRUE(api_del_entity(list[0]).ok());
}

// The number after "area " in the output, NaN when there is none.
double area_in(std::string const &out) {
    size_t const at = out.find("area ");
    return at == std::string::npos ? NAN : strtod(out.c_str() + at + 5, nullptr);
}

TEST_F(ObriMass, AnOpenSheetHasItsAreaAndNoVolume) {
    double const pi = 3.14159265358979323846;
    struct sheet {
        char const *name;
        double r0, r1, h;
        bool reversed;
    };
    for (sheet const &c : {sheet{"cylinder", 1, 1, 2, false}, sheet{"cylinder_reversed", 1, 1, 2, true},
                           sheet{"frustum", 1, 2, 1, false}, sheet{"frustum_reversed", 0.5, 1, 1, true}}) {
        SCOPED_TRACE(c.name);
        ENTITY_LIST list;
        std::string const path = save_one(dir, c.name, [&] {
            return obri_test::make_cone_sheet(c.r0, c.r1, c.h, c.reversed).body;
        }, list);
        ASSERT_FALSE(path.empty());
        int status = -1;
        std::string const out = run("mass " + path, status);
        EXPECT_EQ(status, 0) << err;
        EXPECT_EQ(out.rfind("not closed\narea ", 0), 0u) << out;
        EXPECT_EQ(out.find("volume"), std::string::npos) << out;
        double const slant = sqrt(c.h * c.h + (c.r1 - c.r0) * (c.r1 - c.r0));
        EXPECT_NEAR(area_in(out), pi * (c.r0 + c.r1) * slant, 1e-6 * c.r1 * slant) << out;
        EXPECT_TRUE(api_del_entity(list[0]).ok());
    }
}

TEST_F(ObriMass, ClosedRoundBodiesHaveTheirVolume) {
    double const pi = 3.14159265358979323846;
    struct solid {
        char const *name;
        std::function<BODY *()> make;
        double volume;
    };
    for (solid const &c : {solid{"frustum", [] { return obri_test::make_cone_body(1, 2, 1).body; }, pi * 7 / 3},
                           solid{"sphere", [] { return obri_test::make_sphere_body(2).body; }, pi * 32 / 3}}) {
        SCOPED_TRACE(c.name);
        ENTITY_LIST list;
        std::string const path = save_one(dir, c.name, c.make, list);
        ASSERT_FALSE(path.empty());
        int status = -1;
        std::string const out = run("mass " + path, status);
        EXPECT_EQ(status, 0) << err;
        ASSERT_EQ(out.rfind("volume ", 0), 0u) << out;
        EXPECT_NEAR(strtod(out.c_str() + 7, nullptr), c.volume, 1e-5 * c.volume) << out;
        EXPECT_TRUE(api_del_entity(list[0]).ok());
    }
}

// A figure whose integration fell short of the accuracy asked is followed, after the figures, by
// a warning with the accuracy it reached: the example sphere's closed forms hold to a few units
// in 1e-14 (the kernel's π), short of 1e-14 itself; at the default accuracy nothing is short.
TEST_F(ObriMass, AFigureShortOfTheAccuracyAskedSaysSo) {
    int status = -1;
    std::string const out = run("mass " + example("sphere.txt") + " 1e-14", status);
    EXPECT_EQ(status, 0) << err;
    figures f;
    ASSERT_TRUE(read_figures(out, f)) << out;
    EXPECT_NEAR(f.volume, 4 * M_PI / 3, 1e-12);
    for (char const *what : {"volume", "area"}) {
        std::string const key = std::string("\nwarning: ") + what + " accurate to ";
        size_t const at = out.find(key);
        ASSERT_NE(at, std::string::npos) << out;
        char *end = nullptr;
        double const reached = strtod(out.c_str() + at + key.size(), &end);
        EXPECT_EQ(std::string(end, 6), " only\n") << out;
        EXPECT_GT(reached, 1e-14) << what;
        EXPECT_LT(reached, 1e-13) << what;
    }
    EXPECT_EQ(run("mass " + example("sphere.txt"), status).find("warning"), std::string::npos);
    EXPECT_EQ(status, 0);
}

// An accuracy finer than the integrals reach in doubles is refused, not answered with figures
// that miss it unsaid (the holed block's volume is 2.6e-15 off, the cylinder's 4.6e-15, both
// given without a warning at 1e-15 and below); from 1e-14 on, what is short of it says so.
TEST_F(ObriMass, AnAccuracyFinerThanTheIntegralsReachIsRefused) {
    for (char const *model : {"holed_block.txt", "cylinder.txt"})
        for (char const *accuracy : {"9.9e-15", "1e-15", "1e-300"}) {
            SCOPED_TRACE(std::string(model) + " " + accuracy);
            int status = -1;
            EXPECT_EQ(run("mass " + example(model) + " " + accuracy, status), "");
            EXPECT_EQ(status, 2);
            EXPECT_EQ(err, std::string("error: ACCURACY_TOO_FINE: the accuracy ") + accuracy +
                               " is finer than 1e-14, the finest the integrals reach\n");
        }
    // Radius 1, height 2: the volume against 2 pi within the accuracy asked, or a warning.
    int status = -1;
    std::string const out = run("mass " + example("cylinder.txt") + " 1e-14", status);
    EXPECT_EQ(status, 0) << err;
    figures f;
    ASSERT_TRUE(read_figures(out, f)) << out;
    if (out.find("warning: volume") == std::string::npos) {
        EXPECT_NEAR(f.volume, 2 * M_PI, 1e-14 * 2 * M_PI) << out;
    }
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
    EXPECT_EQ(err, "error: NULL_SURFACE_GEOM: face without surface: body 1, its box\n");
    EXPECT_TRUE(api_del_entity(list[0]).ok());
}

}  // namespace

namespace {

// Blocks 4k × 3k × 2k: the volume, centroid and area while they fit a double (from side 4e62
// on the mass faulted with SIGFPE_FAULT on its second moments, which it does not give), refused
// with LARGE_MOMENTS once the first moment would not fit.
TEST_F(ObriMass, HugeBlocksGiveWhatFits) {
    for (double k : {1e62, 1e76, 1e77}) {
        SCOPED_TRACE(k);
        ENTITY_LIST list;
        std::string const file = save_one(dir, "huge.txt", [&] {
            return obri_test::make_block_body(position(0, 0, 0), position(4 * k, 3 * k, 2 * k)).body;
        }, list);
        ASSERT_FALSE(file.empty());
        obri_test::obri_run const r = run("mass " + file);
        if (k > 1e76) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(err, "error: LARGE_MOMENTS: body too large for the moments asked to fit a double: body 1, its "
                           "volume\n");
            continue;
        }
        ASSERT_EQ(r.status, 0) << err;
        figures f;
        ASSERT_TRUE(read_figures(r.out, f)) << r.out;
        EXPECT_LT(fabs(f.volume - 24 * k * k * k), 1e-12 * 24 * k * k * k);
        EXPECT_LT(fabs(f.cx - 2 * k) + fabs(f.cy - 1.5 * k) + fabs(f.cz - k), 1e-12 * k);
        EXPECT_LT(fabs(f.area - 52 * k * k), 1e-12 * 52 * k * k);
    }
}

}  // namespace
