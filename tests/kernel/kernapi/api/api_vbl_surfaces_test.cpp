/*
 * Checks that api_make_VBL_output_surfaces() sends a vertex blend surface to the installed patch
 * maker and gives success without patches for other surfaces. The maker used here notes its
 * arguments in the file-wide record and answers with fixed values, so both directions of the call
 * can be compared. The fixture clears the record and removes the installed maker before each test,
 * then puts it back; a test that wants stand_in_maker() installs it itself.
 */
#include "kernel/kernapi/api/api_vbl_surfaces.h"

#include <gtest/gtest.h>

#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/support/modeller_fixture.h"

namespace {

// A unit square in the plane z = 0, given by its four corners with y running fastest; the knots 0,
// 0, 1, 1 serve both directions.
bs3_surface flat_square() {
    position P[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    double k[4] = {0, 0, 1, 1};
    return bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 4, k, 4, k, 1e-10);
}

// A definition that carries the vertex blend surface's saved name.
class named_vbl_sur : public exact_spl_sur {
public:
    explicit named_vbl_sur(bs3_surface bs) : exact_spl_sur(bs) {}
    // Only the name differs from an exact surface. The spline adds "-spline" to it, as the string
    // check in the second test shows.
    char const *type_name() const override { return "vertexblendsur"; }
};

// What the stand-in patch maker was asked, and what it hands back.
struct maker_record {
    int calls = 0;
    spl_sur const *definition = nullptr;
    double tol1 = 0, tol2 = 0;
} record;

bs3_surf_def **stand_in_maker(spl_sur const *definition, int &count, double &tol1, double &tol2) {
    ++record.calls;
    record.definition = definition;
    // The tolerances are both input and output, so they are noted before being overwritten.
    record.tol1 = tol1;
    record.tol2 = tol2;
    tol1 = 0.5;
    tol2 = 0.25;
    count = 2;
    // The array passes to the caller, who frees it with delete[]; its two entries are null and
    // need no freeing.
    return new bs3_surf_def *[2]{nullptr, nullptr};
}

class LawApiVblSurfaces : public ModellerTest {
protected:
    vbl_output_surfaces_function installed = nullptr;
    void SetUp() override {
        ModellerTest::SetUp();
        record = maker_record();
        // Without the maker installed at load, to be put back after.
        installed = set_vbl_output_surfaces_function(nullptr);
        error_begin();
    }
    void TearDown() override {
        set_vbl_output_surfaces_function(installed);
        error_end();
        ModellerTest::TearDown();
    }
};

TEST_F(LawApiVblSurfaces, OtherSurfacesGiveSuccessWithoutPatches) {
    set_vbl_output_surfaces_function(stand_in_maker);
    plane const flat(position(0, 0, 1), unit_vector(0, 0, 1));
    spline const exact(flat_square());
    spline const undefined;
    surface const *cases[] = {&flat, &exact, &undefined, nullptr};
    for (surface const *s : cases) {
        double tol1 = 1e-3, tol2 = 1e-4;
        // A non-null address to start from, like the count of 9, so that a null and a zero
        // afterwards must have been written by the call.
        auto *sentinel = reinterpret_cast<bs3_surf_def **>(&tol1);
        bs3_surf_def **patches = sentinel;
        int count = 9;
        EXPECT_TRUE(api_make_VBL_output_surfaces(s, tol1, tol2, patches, count).ok());
        EXPECT_EQ(patches, nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(tol1, 1e-3);
        EXPECT_EQ(tol2, 1e-4);
    }
    EXPECT_EQ(record.calls, 0);
}

TEST_F(LawApiVblSurfaces, AVertexBlendSurfaceGoesToThePatchMaker) {
    spline const blend(new named_vbl_sur(flat_square()));
    ASSERT_STREQ(blend.type_name(), "vertexblendsur-spline");
    double tol1 = 1e-3, tol2 = 1e-4;
    bs3_surf_def **patches = nullptr;
    int count = 9;
    // Without a maker there are no patches.
    EXPECT_TRUE(api_make_VBL_output_surfaces(&blend, tol1, tol2, patches, count).ok());
    EXPECT_EQ(patches, nullptr);
    EXPECT_EQ(count, 0);

    set_vbl_output_surfaces_function(stand_in_maker);
    EXPECT_TRUE(api_make_VBL_output_surfaces(&blend, tol1, tol2, patches, count).ok());
    EXPECT_EQ(record.calls, 1);
    // Compared by address: the maker must be given the surface's own definition, not a copy.
    EXPECT_EQ(record.definition, blend.get_spl_sur());
    EXPECT_EQ(record.tol1, 1e-3);
    EXPECT_EQ(record.tol2, 1e-4);
    ASSERT_NE(patches, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(tol1, 0.5);
    EXPECT_EQ(tol2, 0.25);
    delete[] patches;
}

}  // namespace
