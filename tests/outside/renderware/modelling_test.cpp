// Clumps built by the modelling calls hold exactly what was sent, with the modelling state of
// each polygon's moment.

#include <gtest/gtest.h>

#include <vector>

#include "tests/outside/renderware/renderware_fixture.h"

namespace {

using renderware_fixture::open_library;
using renderware_fixture::polygon_indices;

// Sends vertices, polygons and state through the modelling calls and compares the finished clump
// with what was sent. The calls nest: a model may surround clumps, clumps may hold clumps, and a
// material block saves and restores the current state. Setters change only that current state, and
// RwAddPolygon copies it into the new polygon, so the order of setters and polygons decides the
// result. Calls made out of place answer 0 or null and add nothing.
class RwModelling : public open_library {};

// Holds the values of one polygon's state in the form the setters take them, so that the same
// entry can be sent by set_state and checked by expect_state. A new state field needs a place in
// all three.
struct face_state {
    RwReal colour[3];
    RwReal ambient, diffuse, specular, opacity;
    int geometry_sampling, light_sampling;
    unsigned long texture_modes, hints, mode;
};

// One state for each face of the cube, all fields different from the last face's.
face_state const cube_states[6] = {
    {{1, 0, 0}, 0.1f, 0.5f, 0.3f, 1.0f, rwSOLID, rwFACET, 0, 0, 0},
    {{0, 1, 0}, 0.2f, 0.6f, 0.1f, 0.5f, rwWIREFRAME, rwVERTEX, rwLIT, rwHS, 8},
    {{0, 0, 1}, 0.3f, 0.7f, 0.2f, 0.25f, rwPOINTCLOUD, rwFACET, rwFORESHORTEN, rwEDITABLE, 0},
    {{0.5f, 0.5f, 0}, 0.4f, 0.1f, 0.9f, 0.75f, rwSOLID, rwVERTEX, rwLIT | rwFORESHORTEN, rwHS | rwEDITABLE, 8},
    {{0, 0.5f, 0.5f}, 0.6f, 0.2f, 0.4f, 0.1f, rwWIREFRAME, rwFACET, 0, rwCONTAINER, 0},
    {{0.3f, 0.2f, 0.1f}, 0.7f, 0.3f, 0.6f, 0.9f, rwPOINTCLOUD, rwVERTEX, rwLIT, rwCONTAINER | rwHS | rwEDITABLE, 8},
};

// Vertex numbers start at 1. The order within each face matters, since the clump's indices are
// compared with this table as they stand.
std::vector<std::vector<long>> const cube_faces = {{1, 2, 3, 4}, {5, 8, 7, 6}, {1, 5, 6, 2},
                                                   {2, 6, 7, 3}, {3, 7, 8, 4}, {4, 8, 5, 1}};

// Each setter must answer 1. A failed ASSERT leaves only this helper, not the test that called it,
// so the test goes on to add its polygon with a state that is partly set.
void set_state(face_state const &s) {
    ASSERT_EQ(RwSetColor(s.colour[0], s.colour[1], s.colour[2]), 1);
    ASSERT_EQ(RwSetSurface(s.ambient, s.diffuse, s.specular), 1);
    ASSERT_EQ(RwSetOpacity(s.opacity), 1);
    ASSERT_EQ(RwSetGeometrySampling(s.geometry_sampling), 1);
    ASSERT_EQ(RwSetLightSampling(s.light_sampling), 1);
    ASSERT_EQ(RwSetTextureModes(s.texture_modes), 1);
    ASSERT_EQ(RwSetHints(s.hints), 1);
    ASSERT_EQ(RwSetModellingMode(s.mode), 1);
}

// Compares the floats exactly, because the state is stored as sent and no arithmetic touches it.
void expect_state(rw_polygon_state const &got, face_state const &s) {
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(got.colour[i], s.colour[i]);
    EXPECT_EQ(got.ambient, s.ambient);
    EXPECT_EQ(got.diffuse, s.diffuse);
    EXPECT_EQ(got.specular, s.specular);
    EXPECT_EQ(got.opacity, s.opacity);
    EXPECT_EQ(got.geometry_sampling, s.geometry_sampling);
    EXPECT_EQ(got.light_sampling, s.light_sampling);
    EXPECT_EQ(got.texture_modes, s.texture_modes);
    EXPECT_EQ(got.hints, s.hints);
    EXPECT_EQ(got.mode, s.mode);
}

TEST_F(RwModelling, CubeReadsBackWhatWasSent) {
    ASSERT_EQ(RwModelBegin(), 1);
    ASSERT_EQ(RwClumpBegin(), 1);
    // Vertices 1-4 at z = 0 with (u, v) and normal, 5-8 at z = 1 plain; coordinates in doubles
    // that floats do not hold exactly.
    double const d = 0.1;
    for (int i = 0; i < 8; ++i) {
        // The corners go round the square: i = 0, 1, 2, 3 gives (0.1, 0.1), (1.1, 0.1), (1.1,
        // 1.1), (0.1, 1.1), and 4 to 7 repeat them at z = 1.
        double const x = (i % 4 == 1 || i % 4 == 2) ? 1 + d : d, y = (i % 4 >= 2) ? 1 + d : d, z = i < 4 ? 0 : 1;
        long index = i < 4 ? RwAddVertexExt(RwReal(x), RwReal(y), RwReal(z), RwReal(x / 2), RwReal(y / 2), 0, 0, -1)
                           : RwAddVertex(RwReal(x), RwReal(y), RwReal(z));
        // Both ways of adding a vertex share one numbering, which starts at 1.
        EXPECT_EQ(index, i + 1);
    }
    for (int f = 0; f < 6; ++f) {
        // The state changes before every face, so polygons that shared one state would all show
        // the last entry.
        set_state(cube_states[f]);
        ASSERT_NE(RwAddPolygon(4, cube_faces[size_t(f)].data(), short(f)), nullptr);
    }
    _clump *clump = RwClumpEnd(nullptr);
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(RwModelEnd(), 1);

    EXPECT_EQ(RwGetClumpNumVertices(clump), 8);
    EXPECT_EQ(RwGetClumpNumPolygons(clump), 6);
    EXPECT_EQ(polygon_indices(clump), cube_faces);
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(RwGetPolygonTag(clump->polygons[size_t(f)]), f);
        EXPECT_EQ(RwGetPolygonMaterial(clump->polygons[size_t(f)]), nullptr);
        expect_state(clump->polygons[size_t(f)]->state, cube_states[f]);
    }
    for (long i = 1; i <= 8; ++i) {
        // The same corners as above, but i now starts at 1, so the remainders are shifted by one:
        // vertex 4 has remainder 0 and gets x = 0.1, y = 1.1.
        double const x = (i % 4 == 2 || i % 4 == 3) ? 1 + d : d, y = (i % 4 == 3 || i % 4 == 0) ? 1 + d : d;
        rw_vertex const &v = clump->vertices[size_t(i - 1)];
        // The doubles were narrowed to floats on the way in. For 1.1 that costs about 2.4e-8, well
        // inside the tolerance.
        EXPECT_NEAR(v.position[0], x, 1e-6);
        EXPECT_NEAR(v.position[1], y, 1e-6);
        // The value -1 is never sent as a coordinate, so finding it still in u shows that a failed
        // call wrote nothing there.
        RwReal u = -1, w = -1;
        if (i <= 4) {
            ASSERT_NE(RwGetClumpVertexUV(clump, i, &u, &w), 0) << i;
            EXPECT_NEAR(u, x / 2, 1e-6);
            EXPECT_NEAR(w, y / 2, 1e-6);
            EXPECT_TRUE(v.has_normal);
            EXPECT_EQ(v.normal[2], -1.0f);
        } else {
            EXPECT_EQ(RwGetClumpVertexUV(clump, i, &u, &w), 0) << i;
            EXPECT_EQ(u, -1.0f);
            EXPECT_FALSE(v.has_normal);
        }
    }
    // These are the numbers just outside 1 to 8. They are refused, and the null pointers do no
    // harm.
    EXPECT_EQ(RwGetClumpVertexUV(clump, 0, nullptr, nullptr), 0);
    EXPECT_EQ(RwGetClumpVertexUV(clump, 9, nullptr, nullptr), 0);
    EXPECT_EQ(RwDestroyClump(clump), 1);
    // Destroying the clump must take its polygons with it, since nothing else here destroys them.
    EXPECT_EQ(rw_live_objects().total(), 0);
}

TEST_F(RwModelling, StateIsCopiedAtAddition) {
    ASSERT_EQ(RwClumpBegin(), 1);
    RwAddVertex(0, 0, 0);
    long const one[] = {1};
    RwSetColor(0.25f, 0.5f, 0.75f);
    _rwpolygon *first = RwAddPolygon(1, one, 0);
    RwSetColor(1, 0, 0);
    RwSetSurface(0.9f, 0.8f, 0.7f);
    _rwpolygon *second = RwAddPolygon(1, one, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->state.colour[0], 0.25f);
    EXPECT_EQ(first->state.colour[2], 0.75f);
    // No surface was set before the first polygon, so this is the default. It also shows that the
    // later RwSetSurface did not reach back.
    EXPECT_EQ(first->state.ambient, 0.2f);
    EXPECT_EQ(second->state.colour[0], 1.0f);
    EXPECT_EQ(second->state.ambient, 0.9f);
    RwClumpEnd(nullptr);
}

TEST_F(RwModelling, AModelStartsFromTheDefaultState) {
    // Set outside any model, these values must be gone once RwModelBegin has run.
    RwSetColor(0, 0, 0);
    RwSetGeometrySampling(rwWIREFRAME);
    ASSERT_EQ(RwModelBegin(), 1);
    RwClumpBegin();
    RwAddVertex(0, 0, 0);
    long const one[] = {1};
    _rwpolygon *p = RwAddPolygon(1, one, 0);
    RwClumpEnd(nullptr);
    RwModelEnd();
    rw_polygon_state const fresh;
    // White is the default colour, not the black set before the model began.
    EXPECT_EQ(p->state.colour[0], 1.0f);
    EXPECT_EQ(p->state.geometry_sampling, fresh.geometry_sampling);
}

TEST_F(RwModelling, MaterialBlockGivesBackTheStateOfItsBegin) {
    RwClumpBegin();
    RwAddVertex(0, 0, 0);
    long const one[] = {1};
    RwSetColor(0, 1, 0);
    // The state is saved here with green and full opacity, and RwMaterialEnd brings both back for
    // the second polygon.
    ASSERT_EQ(RwMaterialBegin(), 1);
    RwSetColor(1, 0, 0);
    RwSetOpacity(0.5f);
    _rwpolygon *inside = RwAddPolygon(1, one, 0);
    ASSERT_EQ(RwMaterialEnd(), 1);
    _rwpolygon *after = RwAddPolygon(1, one, 1);
    EXPECT_EQ(inside->state.colour[0], 1.0f);
    EXPECT_EQ(inside->state.opacity, 0.5f);
    EXPECT_EQ(after->state.colour[1], 1.0f);
    EXPECT_EQ(after->state.colour[0], 0.0f);
    EXPECT_EQ(after->state.opacity, 1.0f);
    // The only block is already closed, so there is no saved state to return to.
    EXPECT_EQ(RwMaterialEnd(), 0);
    RwClumpEnd(nullptr);
}

TEST_F(RwModelling, SettersRefuseValuesNotOfTheirKind) {
    struct {
        int (*set)(int);
        // All the listed setters take an int and answer an int, which lets one table drive them.
        int value;
    } const cases[] = {{RwSetGeometrySampling, 0}, {RwSetGeometrySampling, 3}, {RwSetGeometrySampling, 8},
                       {RwSetLightSampling, 0},    {RwSetLightSampling, 3},    {RwSetLightSampling, 4}};
    for (auto const &c : cases)
        EXPECT_EQ(c.set(c.value), 0) << c.value;
    RwClumpBegin();
    RwAddVertex(0, 0, 0);
    long const one[] = {1};
    // A polygon added after the refusals still shows the defaults, so a refused value never
    // reached the current state.
    _rwpolygon *p = RwAddPolygon(1, one, 0);
    EXPECT_EQ(p->state.geometry_sampling, rwSOLID);
    EXPECT_EQ(p->state.light_sampling, rwFACET);
    RwClumpEnd(nullptr);
}

TEST_F(RwModelling, ClumpEndStoresThroughWhere) {
    EXPECT_EQ(RwClumpEnd(nullptr), nullptr);
    // This address serves only as a mark and is never followed. If it is still there after the
    // failed call, nothing was stored through the pointer.
    _clump *where = reinterpret_cast<_clump *>(0x10);
    EXPECT_EQ(RwClumpEnd(&where), nullptr);
    EXPECT_EQ(where, reinterpret_cast<_clump *>(0x10));
    RwClumpBegin();
    _clump *clump = RwClumpEnd(&where);
    EXPECT_NE(clump, nullptr);
    EXPECT_EQ(where, clump);
    // A clump can be built without a model around it, but RwModelEnd then has nothing to end.
    EXPECT_EQ(RwModelEnd(), 0);
}

TEST_F(RwModelling, VertexNumbersRestartInEachClump) {
    RwClumpBegin();
    EXPECT_EQ(RwAddVertex(0, 0, 0), 1);
    EXPECT_EQ(RwAddVertex(1, 0, 0), 2);
    RwClumpBegin();
    // The inner clump counts from 1 by itself. When it ends, the outer one goes on from its own 2
    // to 3, and its total does not include the child's vertex.
    EXPECT_EQ(RwAddVertex(0, 1, 0), 1);
    _clump *child = RwClumpEnd(nullptr);
    EXPECT_EQ(RwAddVertex(0, 0, 1), 3);
    _clump *parent = RwClumpEnd(nullptr);
    RwClumpBegin();
    EXPECT_EQ(RwAddVertexExt(0, 0, 0, 0, 0, 0, 0, 1), 1);
    _clump *other = RwClumpEnd(nullptr);
    EXPECT_EQ(RwGetClumpNumVertices(parent), 3);
    EXPECT_EQ(RwGetClumpNumVertices(child), 1);
    EXPECT_EQ(RwGetClumpNumVertices(other), 1);
}

TEST_F(RwModelling, PolygonsNamingVerticesOutsideTheClumpAreRefused) {
    RwClumpBegin();
    for (int i = 0; i < 3; ++i)
        RwAddVertex(RwReal(i), 0, 0);
    // With three vertices the valid numbers are 1 to 3. One bad number refuses the whole polygon,
    // as does a count of zero or less, while a polygon of one vertex is allowed.
    struct {
        int count;
        std::vector<long> indices;
        bool added;
    } const cases[] = {
        {3, {1, 2, 3}, true}, {3, {0, 1, 2}, false}, {3, {1, 2, 4}, false}, {3, {1, -1, 2}, false},
        {1, {3}, true},       {0, {1}, false},       {-2, {1}, false},
    };
    long added = 0;
    for (auto const &c : cases) {
        _rwpolygon *p = RwAddPolygon(c.count, c.indices.data(), 7);
        EXPECT_EQ(p != nullptr, c.added) << c.count << " " << c.indices[0];
        added += c.added ? 1 : 0;
    }
    EXPECT_EQ(RwAddPolygon(3, nullptr, 0), nullptr);
    _clump *clump = RwClumpEnd(nullptr);
    EXPECT_EQ(RwGetClumpNumPolygons(clump), added);
    // Two of the seven are added. A refused polygon must not stay behind as a live object either.
    EXPECT_EQ(rw_live_objects().polygons, added);
}

TEST_F(RwModelling, NothingIsAddedWithoutAnOpenClump) {
    // The library is open here, but no clump is, so there is nowhere to put a vertex.
    EXPECT_EQ(RwAddVertex(0, 0, 0), 0);
    EXPECT_EQ(RwAddVertexExt(0, 0, 0, 0, 0, 0, 0, 1), 0);
    long const one[] = {1};
    EXPECT_EQ(RwAddPolygon(1, one, 0), nullptr);
    EXPECT_EQ(rw_live_objects().total(), 0);
}

TEST(ModellingClosed, CallsAnswer0WhileTheLibraryIsClosed) {
    EXPECT_EQ(RwModelBegin(), 0);
    EXPECT_EQ(RwClumpBegin(), 0);
    EXPECT_EQ(RwMaterialBegin(), 0);
    EXPECT_EQ(RwSetColor(1, 1, 1), 0);
    EXPECT_EQ(RwSetHints(6), 0);
    EXPECT_EQ(RwAddVertex(0, 0, 0), 0);
    EXPECT_EQ(rw_live_objects().total(), 0);
}

}  // namespace
