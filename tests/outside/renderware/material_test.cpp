// Materials: their fields, duplicates, and the uses that polygons hold.

#include <gtest/gtest.h>

#include "tests/outside/renderware/renderware_fixture.h"
#include "tests/support/raster_pictures.h"

namespace {

using renderware_fixture::open_library;

// Checks the fields of a material and, above all, how long it lives. A material has the caller's
// hold, ended by RwDestroyMaterial, and one use for each polygon that shows it, and it is freed
// when the last of these goes. The tests follow this through the live-object counts, which change
// only at the call that drops the last hold.
class RwMaterials : public open_library {};

// Builds a clump with a single vertex, so every polygon can name vertex 1 and no real shape is
// needed. The tags run from 0 to count - 1. The library must be open, and the caller has the clump
// to destroy or leave to RwClose.
_clump *clump_of_polygons(int count) {
    RwClumpBegin();
    RwAddVertex(0, 0, 0);
    long const one[] = {1};
    for (int i = 0; i < count; ++i)
        RwAddPolygon(1, one, short(i));
    return RwClumpEnd(nullptr);
}

TEST_F(RwMaterials, EveryFieldIsKept) {
    _rwmaterial *m = RwCreateMaterial();
    ASSERT_NE(m, nullptr);
    _rwmaterial const fresh;
    EXPECT_EQ(m->colour[0], fresh.colour[0]);
    EXPECT_EQ(RwSetMaterialColor(m, 0.1f, 0.2f, 0.3f), m);
    EXPECT_EQ(RwSetMaterialSurface(m, 0.4f, 0.5f, 0.6f), m);
    EXPECT_EQ(RwSetMaterialOpacity(m, 0.7f), m);
    EXPECT_EQ(RwSetMaterialLightSampling(m, rwVERTEX), m);
    // The refused value must not disturb rwVERTEX, which is checked further down.
    EXPECT_EQ(RwSetMaterialLightSampling(m, 3), nullptr);
    EXPECT_EQ(RwSetMaterialMode(m, 1), m);
    RwRGB c{};
    EXPECT_EQ(RwGetMaterialColor(m, &c), &c);
    EXPECT_EQ(c.red, 0.1f);
    EXPECT_EQ(c.green, 0.2f);
    EXPECT_EQ(c.blue, 0.3f);
    EXPECT_EQ(RwGetMaterialColor(m, nullptr), nullptr);
    EXPECT_EQ(RwGetMaterialColor(nullptr, &c), nullptr);
    EXPECT_EQ(m->ambient, 0.4f);
    EXPECT_EQ(m->diffuse, 0.5f);
    EXPECT_EQ(m->specular, 0.6f);
    EXPECT_EQ(m->opacity, 0.7f);
    EXPECT_EQ(m->light_sampling, rwVERTEX);
    EXPECT_EQ(m->mode, 1u);

    raster_pictures::bytes const file = raster_pictures::p6(3, 2, raster_pictures::sample_rgb());
    // The raster is destroyed before the texture's pixels are compared, so the texture must hold
    // its own copy of them.
    _RwRaster *raster = rw_raster_from_bytes(file.data(), file.size(), 0);
    _RwTexture *texture = RwCreateTexture(raster);
    ASSERT_NE(texture, nullptr);
    RwDestroyRaster(raster);
    EXPECT_EQ(texture->rgb, raster_pictures::sample_rgb());
    EXPECT_EQ(RwSetMaterialTexture(m, texture), m);
    EXPECT_EQ(m->texture, texture);
    EXPECT_EQ(RwSetMaterialTexture(m, nullptr), m);
    EXPECT_EQ(m->texture, nullptr);
    EXPECT_EQ(RwDestroyMaterial(m), 1);
    EXPECT_EQ(rw_live_objects().materials, 0);
    // Neither unsetting the texture nor destroying the material destroys the texture, so it still
    // counts as alive.
    EXPECT_EQ(rw_live_objects().textures, 1);
}

TEST_F(RwMaterials, ADuplicateIsIndependent) {
    _rwmaterial *original = RwCreateMaterial();
    RwSetMaterialColor(original, 1, 0, 0);
    RwSetMaterialSurface(original, 0.3f, 0.3f, 0.3f);
    RwSetMaterialOpacity(original, 0.5f);
    RwSetMaterialMode(original, 1);
    _rwmaterial *copy = RwDuplicateMaterial(original);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->colour[0], 1.0f);
    EXPECT_EQ(copy->ambient, 0.3f);
    EXPECT_EQ(copy->opacity, 0.5f);
    EXPECT_EQ(copy->mode, 1u);
    // Changing the copy must not reach back into the original, which stays red at half opacity.
    RwSetMaterialColor(copy, 0, 0, 1);
    RwSetMaterialOpacity(copy, 1);
    EXPECT_EQ(original->colour[0], 1.0f);
    EXPECT_EQ(original->colour[2], 0.0f);
    EXPECT_EQ(original->opacity, 0.5f);
    EXPECT_EQ(rw_live_objects().materials, 2);
    // The copy is the caller's to destroy, whatever becomes of the original.
    RwDestroyMaterial(original);
    EXPECT_EQ(copy->colour[2], 1.0f);
    RwDestroyMaterial(copy);
    EXPECT_EQ(RwDuplicateMaterial(nullptr), nullptr);
}

TEST_F(RwMaterials, AMaterialLivesWhilePolygonsHoldIt) {
    _clump *clump = clump_of_polygons(3);
    _rwmaterial *m = RwCreateMaterial();
    // Polygons 0 and 2 take a use each, while polygon 1 is left without a material.
    RwSetPolygonMaterial(clump->polygons[0], m);
    RwSetPolygonMaterial(clump->polygons[2], m);
    EXPECT_EQ(RwGetPolygonMaterial(clump->polygons[0]), m);
    EXPECT_EQ(RwGetPolygonMaterial(clump->polygons[1]), nullptr);
    EXPECT_EQ(RwGetPolygonMaterial(clump->polygons[2]), m);
    // This ends only the caller's hold. It answers 1 as a success, yet the material stays alive
    // for its two polygons.
    EXPECT_EQ(RwDestroyMaterial(m), 1);
    EXPECT_EQ(rw_live_objects().materials, 1);
    // Still readable through the polygons that show it.
    RwRGB c{};
    EXPECT_NE(RwGetMaterialColor(RwGetPolygonMaterial(clump->polygons[2]), &c), nullptr);
    // A second destroy is the caller's mistake: it must not take a polygon's use.
    EXPECT_EQ(RwDestroyMaterial(m), 0);
    EXPECT_EQ(m->uses, 2);
    // The clump's polygons give back both uses as they go, and the second one frees the material.
    RwDestroyClump(clump);
    EXPECT_EQ(rw_live_objects().materials, 0);
    EXPECT_EQ(RwDestroyMaterial(m), 0);
}

TEST_F(RwMaterials, ReplacingAPolygonsMaterialGivesBackTheOldOne) {
    _clump *clump = clump_of_polygons(1);
    _rwpolygon *p = clump->polygons[0];
    _rwmaterial *a = RwCreateMaterial();
    _rwmaterial *b = RwCreateMaterial();
    RwSetPolygonMaterial(p, a);
    // From here the polygon's use is all that keeps the first material alive.
    RwDestroyMaterial(a);
    EXPECT_EQ(rw_live_objects().materials, 2);
    // Taking the second material drops the last use of the first, so the count falls from 2 to 1.
    RwSetPolygonMaterial(p, b);
    EXPECT_EQ(rw_live_objects().materials, 1);
    // Setting the material it already shows keeps it alive.
    RwDestroyMaterial(b);
    RwSetPolygonMaterial(p, b);
    // The polygon's use was the only hold left. Giving back the old use before taking the new one
    // would have brought the count to 0 and freed the material in the middle of the call.
    EXPECT_EQ(rw_live_objects().materials, 1);
    EXPECT_EQ(b->uses, 1);
    RwSetPolygonMaterial(p, nullptr);
    EXPECT_EQ(rw_live_objects().materials, 0);
    RwDestroyClump(clump);
}

TEST_F(RwMaterials, CloseFreesMaterialsStillHeld) {
    _clump *clump = clump_of_polygons(2);
    _rwmaterial *m = RwCreateMaterial();
    RwSetPolygonMaterial(clump->polygons[0], m);
    // Nothing holds this one but the caller, so close has to free both held and unheld materials.
    RwCreateMaterial();
    RwClose();
    EXPECT_EQ(rw_live_objects().total(), 0);
}

// A plain TEST without the fixture, so the library has not been opened here.
TEST(MaterialsClosed, NothingIsMadeWhileTheLibraryIsClosed) {
    EXPECT_EQ(RwCreateMaterial(), nullptr);
    EXPECT_EQ(rw_live_objects().materials, 0);
}

}  // namespace
