// The mass command on a sheet that closes on itself: one skin face through five circles about
// a ring, the last on the first, bounded by the first and the last circle and no seam between
// (as earlier skinning made it). Its area is the whole surface's, by a rule of the test's own
// over the surface's parameter box, not the 1e-15 the loops' integrals gave when they folded
// the last circle onto the first; skinning the ring's sections makes it again. Skins whose
// sections come back onto an earlier pass are refused.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/obri/obri_command.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/surface_area.h"

namespace {

using ObriRingSheet = obri_test::command_test<ModellerTest>;

std::string data(char const *name) { return std::string(OBRI_TEST_DATA_DIR) + "/" + name; }

// The area of the surface over its parameter box: 24 x 24 cells of 4 x 4 points (the skin's
// section knots, at quarters of v, lie on cell bounds).
double surface_area(surface const &s) { return obri_test::parameter_box_area(s, 24, 4); }

TEST_F(ObriRingSheet, MassGivesTheWholeArea) {
    std::string const file = data("ring-sheet-closing-on-its-first-circle.txt");
    double whole = 0.0;
    entity_test::operation([&] {
        FILE *fp = fopen(file.c_str(), "r");
        ASSERT_NE(fp, nullptr);
        ENTITY_LIST list;
        bool const restored = api_restore_entity_list(fp, 1, list).ok();
        fclose(fp);
        ASSERT_TRUE(restored);
        ASSERT_EQ(list.count(), 1);
        ENTITY_LIST faces;
        get_faces(list[0], faces);
        ASSERT_EQ(faces.count(), 1);
        whole = surface_area(static_cast<FACE *>(faces[0])->geometry()->equation());
        EXPECT_TRUE(api_del_entity(list[0]).ok());
    });
    // Near the torus's 4 pi^2 r R = 118.4, less where the skin cuts across between sections.
    EXPECT_GT(whole, 100.0);
    EXPECT_LT(whole, 119.0);
    for (char const *asked : {"", " 1e-9"}) {
        SCOPED_TRACE(asked);
        int status = -1;
        std::string const out = run("mass " + file + asked, status);
        EXPECT_EQ(status, 0) << err;
        ASSERT_EQ(out.rfind("not closed\narea ", 0), 0u) << out;
        double const area = strtod(out.c_str() + 16, nullptr);
        EXPECT_NEAR(area, whole, (*asked ? 1e-9 : 1e-6) * whole) << out;
    }
    // Skinning the ring's sections makes that sheet again, with that area, simplified or not.
    for (char const *option : {"", " --simplify"}) {
        SCOPED_TRACE(option);
        int status = -1;
        std::string const sheet = path("ring.txt");
        std::string out = run("skin " + data("ring-of-circles-closing-on-the-first-sections.txt") + " " + sheet + option,
                              status);
        ASSERT_EQ(status, 0) << err;
        EXPECT_EQ(out, "faces 1\n");
        out = run("mass " + sheet, status);
        EXPECT_EQ(status, 0) << err;
        ASSERT_EQ(out.rfind("not closed\narea ", 0), 0u) << out;
        EXPECT_NEAR(strtod(out.c_str() + 16, nullptr), whole, 1e-6 * whole) << out;
    }
}

// Sections that come back onto an earlier one (up and back down to the first circle), or whose
// last lies on the first span of the sheet (heights 0, 1, 2 and 0.5), are refused: the sheet
// would pass twice there, and a face made of it lost the sections between.
TEST_F(ObriRingSheet, SectionsOnAnEarlierPassAreRefused) {
    for (char const *file : {"circles-up-and-back.txt", "circles-last-on-the-first-span.txt"})
        for (char const *option : {"", " --simplify"}) {
            SCOPED_TRACE(file);
            SCOPED_TRACE(option);
            int status = -1;
            std::string const out = run("skin " + data(file) + " " + path("s.txt") + option, status);
            EXPECT_EQ(status, 1) << out;
            EXPECT_NE(err.find("SECTION_RETURNS"), std::string::npos) << err;
        }
}

}  // namespace
