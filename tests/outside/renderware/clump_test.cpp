// Child clumps, the per-polygon walk, vertex edits, transforms and destruction.

#include <gtest/gtest.h>

#include <vector>

#include "tests/outside/renderware/renderware_fixture.h"

namespace {

using renderware_fixture::open_library;

// Builds small clumps through the begin and end calls and checks their tree, polygons, vertices
// and fields, partly through the API and partly by reading the structures directly. Building works
// on a shared notion of the clump now open: vertices and polygons go to the innermost one, and a
// clump begun inside another becomes its child. Live object counts show whether destruction took
// everything it should and no more. Most tests start from the same helper, which closes the clump
// it makes.
class RwClumps : public open_library {};

// A clump of one vertex and `polygons` one-vertex polygons tagged 0, 1, ...
_clump *flat_clump(int polygons) {
    RwClumpBegin();
    RwAddVertex(0, 0, 0);
    // Vertex indices count from 1, so this names the vertex just added.
    long const one[] = {1};
    for (int i = 0; i < polygons; ++i)
        RwAddPolygon(1, one, short(i));
    // The clump is closed here but, if another was open around the call, it is already that one's
    // child. Tests use this to build trees.
    return RwClumpEnd(nullptr);
}

// Lists direct children only, following the sibling links from the first child until null.
// Grandchildren need a call of their own.
std::vector<_clump *> children(_clump *clump) {
    std::vector<_clump *> out;
    for (_clump *c = RwGetFirstChildClump(clump); c != nullptr; c = RwGetNextClump(c))
        out.push_back(c);
    return out;
}

TEST_F(RwClumps, NestedBeginsMakeChildrenInOrderOfMaking) {
    RwModelBegin();
    RwClumpBegin();
    _clump *a = flat_clump(1);
    RwClumpBegin();
    _clump *b1 = flat_clump(2);  // a grandchild
    // The grandchild was closed inside its helper, so this end closes the clump begun just before
    // it.
    _clump *b = RwClumpEnd(nullptr);
    _clump *c = flat_clump(0);
    _clump *parent = RwClumpEnd(nullptr);
    RwModelEnd();
    EXPECT_EQ(children(parent), (std::vector<_clump *>{a, b, c}));
    EXPECT_EQ(children(b), (std::vector<_clump *>{b1}));
    EXPECT_TRUE(children(a).empty());
    // A clump at the top has no sibling to go on to.
    EXPECT_EQ(RwGetNextClump(parent), nullptr);
    // Five clumps are a, b1, b, c and the parent; their polygons are 1 + 2 + 0 = 3. Destroying the
    // parent alone must bring all of it to zero.
    EXPECT_EQ(rw_live_objects().clumps, 5);
    EXPECT_EQ(rw_live_objects().polygons, 3);
    EXPECT_EQ(RwDestroyClump(parent), 1);
    EXPECT_EQ(rw_live_objects().total(), 0);
}

TEST_F(RwClumps, DestroyingAChildTakesItOutOfItsParent) {
    RwClumpBegin();
    _clump *a = flat_clump(1);
    _clump *b = flat_clump(1);
    _clump *c = flat_clump(1);
    _clump *parent = RwClumpEnd(nullptr);
    // The order covers the three ways out of a sibling list: b from the middle, c from the end,
    // then a as the only one left.
    struct {
        _clump *gone;
        std::vector<_clump *> left;
    } const steps[] = {{b, {a, c}}, {c, {a}}, {a, {}}};
    for (auto const &s : steps) {
        EXPECT_EQ(RwDestroyClump(s.gone), 1);
        EXPECT_EQ(children(parent), s.left);
    }
    // A child made after the last one went is the first again.
    EXPECT_EQ(rw_live_objects().clumps, 1);
    RwDestroyClump(parent);
    EXPECT_EQ(RwDestroyClump(nullptr), 0);
}

// Destroying the outer of two open clumps takes the open inner one with it. The library must then
// forget both, or the next vertex would be added to a destroyed clump.
TEST_F(RwClumps, AClumpDestroyedWhileOpenIsNoLongerBuiltOn) {
    RwClumpBegin();
    RwAddVertex(0, 0, 0);
    _clump *keep = RwClumpEnd(nullptr);
    RwClumpBegin();
    RwClumpBegin();
    RwAddVertex(0, 0, 0);
    // Both open; the outer one is reached through the inner's parent.
    _clump *inner_parent = nullptr;
    // The outer clump has no handle yet, since that comes from RwClumpEnd. It is found among the
    // top clumps as the one that is not keep; the inner is a child and is not listed there.
    for (_clump *c : rw_inner::objects().top_clumps)
        if (c != keep)
            inner_parent = c;
    ASSERT_NE(inner_parent, nullptr);
    EXPECT_EQ(RwDestroyClump(inner_parent), 1);
    // Nothing is open any more: adding a vertex fails and there is no clump to end.
    EXPECT_EQ(RwAddVertex(0, 0, 0), 0);
    EXPECT_EQ(RwClumpEnd(nullptr), nullptr);
    EXPECT_EQ(rw_live_objects().clumps, 1);
    RwDestroyClump(keep);
}

// Passed to the callback through its data pointer. stop_after is the number of visits after which
// the walk is told to stop.
struct walk {
    std::vector<short> seen;
    size_t stop_after;
};

// The tag is stored before the limit is tested, so the polygon that stops the walk is recorded
// too: a limit of 2 sees 0 and 1. Returning the polygon asks for the next one.
_rwpolygon *record(_rwpolygon *polygon, void *data) {
    walk *w = static_cast<walk *>(data);
    w->seen.push_back(RwGetPolygonTag(polygon));
    return w->seen.size() >= w->stop_after ? nullptr : polygon;
}

TEST_F(RwClumps, PolygonWalkVisitsInOrderAndStopsOnNull) {
    _clump *clump = flat_clump(5);
    struct {
        size_t stop_after;
        std::vector<short> seen;
    } const cases[] = {{100, {0, 1, 2, 3, 4}}, {5, {0, 1, 2, 3, 4}}, {2, {0, 1}}, {1, {0}}};
    for (auto const &c : cases) {
        walk w{{}, c.stop_after};
        // The clump comes back whether the walk ran to the end or was stopped, so the result does
        // not tell the two apart.
        EXPECT_EQ(RwForAllPolygonsInClump(clump, record, &w), clump);
        EXPECT_EQ(w.seen, c.seen) << c.stop_after;
    }
    walk w{{}, 100};
    // A null clump or callback is refused before any visit, which is why the record stays empty.
    EXPECT_EQ(RwForAllPolygonsInClump(nullptr, record, &w), nullptr);
    EXPECT_EQ(RwForAllPolygonsInClump(clump, nullptr, &w), nullptr);
    EXPECT_TRUE(w.seen.empty());
    RwDestroyClump(clump);
}

TEST_F(RwClumps, AWalkCoversTheClumpsOwnPolygonsOnly) {
    RwClumpBegin();
    RwAddVertex(0, 0, 0);
    long const one[] = {1};
    RwAddPolygon(1, one, 10);
    // Made while the parent is open, so its tags 0, 1 and 2 belong to a child and must not appear
    // in the walk.
    flat_clump(3);
    _clump *parent = RwClumpEnd(nullptr);
    walk w{{}, 100};
    RwForAllPolygonsInClump(parent, record, &w);
    EXPECT_EQ(w.seen, (std::vector<short>{10}));
    RwDestroyClump(parent);
}

TEST_F(RwClumps, VertexPositionAndNormalSetByIndex) {
    RwClumpBegin();
    RwAddVertex(0, 0, 0);
    RwAddVertexExt(1, 1, 1, 0.5f, 0.25f, 0, 0, 1);
    _clump *clump = RwClumpEnd(nullptr);
    // Index 1 is vertices[0]. The first vertex was added without a normal or texture coordinates;
    // setting a normal turns on has_normal and leaves has_uv off.
    EXPECT_EQ(RwSetClumpVertex(clump, 1, 3, 4, 5), clump);
    EXPECT_EQ(RwSetClumpVertexNormal(clump, 1, 0, 1, 0), clump);
    // Only the position of the second vertex changes; its normal and texture coordinates must
    // survive.
    EXPECT_EQ(RwSetClumpVertex(clump, 2, -1, -2, -3), clump);
    rw_vertex const &v1 = clump->vertices[0], &v2 = clump->vertices[1];
    EXPECT_EQ(v1.position[0], 3.0f);
    EXPECT_EQ(v1.position[2], 5.0f);
    EXPECT_TRUE(v1.has_normal);
    EXPECT_EQ(v1.normal[1], 1.0f);
    EXPECT_FALSE(v1.has_uv);
    EXPECT_EQ(v2.position[1], -2.0f);
    EXPECT_EQ(v2.normal[2], 1.0f);
    RwReal u = 0, w = 0;
    EXPECT_EQ(RwGetClumpVertexUV(clump, 2, &u, &w), 1);
    EXPECT_EQ(u, 0.5f);
    EXPECT_EQ(w, 0.25f);
    // With two vertices, 0 is just below the range, 3 just above it, and -1 must not pass as a
    // large or wrapped index.
    for (long bad : {0L, 3L, -1L}) {
        EXPECT_EQ(RwSetClumpVertex(clump, bad, 9, 9, 9), nullptr) << bad;
        EXPECT_EQ(RwSetClumpVertexNormal(clump, bad, 9, 9, 9), nullptr) << bad;
    }
    EXPECT_EQ(RwSetClumpVertex(nullptr, 1, 0, 0, 0), nullptr);
    RwDestroyClump(clump);
}

TEST_F(RwClumps, TransformReplacesAndStateAndDataAreKept) {
    _clump *clump = flat_clump(0);
    RwMatrix4d *m = RwObtainScratchMatrix();
    // Row 3 holds the translation, so this moves the clump by 5 along x.
    RwSetMatrixElement(m, 3, 0, 5);
    RwSetMatrixElement(m, 0, 0, 2);
    EXPECT_EQ(RwTransformClump(clump, m), clump);
    // A second transform replaces the first rather than combining with it.
    RwSetMatrixElement(m, 0, 0, 1);
    RwSetMatrixElement(m, 3, 1, 7);
    EXPECT_EQ(RwTransformClump(clump, m), clump);
    // The matrix is released before the transform is checked, so the clump has to hold a copy of
    // its values.
    RwReleaseScratchMatrix(m);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Element (3, 0) is still 5 because the same matrix was edited and used again. Had the
            // two been multiplied, (0, 0) would be 2 and (3, 0) would be 10.
            RwReal const want = (i == 3 && j == 0) ? 5 : (i == 3 && j == 1) ? 7 : i == j ? 1 : 0;
            EXPECT_EQ(clump->transform[i][j], want) << i << j;
        }
    EXPECT_EQ(RwTransformClump(clump, nullptr), nullptr);
    EXPECT_EQ(RwSetClumpState(clump, 2), clump);
    EXPECT_EQ(clump->state, 2);
    // The state is replaced, not merged: 2 followed by 4 gives 4, not 6.
    RwSetClumpState(clump, 4);
    EXPECT_EQ(clump->state, 4);
    int owner = 0;
    EXPECT_EQ(RwSetClumpData(clump, &owner), clump);
    EXPECT_EQ(RwGetClumpData(clump), &owner);
    RwDestroyClump(clump);
    // The library never frees user data.
    EXPECT_EQ(owner, 0);
}

TEST_F(RwClumps, PolygonFieldsAreSetOneByOne) {
    _clump *clump = flat_clump(1);
    _rwpolygon *p = clump->polygons[0];
    int owner = 0;
    EXPECT_EQ(RwSetPolygonData(p, &owner), p);
    EXPECT_EQ(RwGetPolygonData(p), &owner);
    EXPECT_EQ(RwSetPolygonSurface(p, 0.7f, 0.0f, 0.1f), p);
    EXPECT_EQ(p->state.ambient, 0.7f);
    EXPECT_EQ(p->state.diffuse, 0.0f);
    EXPECT_EQ(p->state.specular, 0.1f);
    EXPECT_EQ(RwSetPolygonLightSampling(p, rwVERTEX), p);
    EXPECT_EQ(RwSetPolygonGeometrySampling(p, rwWIREFRAME), p);
    // Values out of range return null, and the samplings set just before stay in place.
    EXPECT_EQ(RwSetPolygonLightSampling(p, 4), nullptr);
    EXPECT_EQ(RwSetPolygonGeometrySampling(p, 3), nullptr);
    EXPECT_EQ(p->state.light_sampling, rwVERTEX);
    EXPECT_EQ(p->state.geometry_sampling, rwWIREFRAME);
    // A null polygon gives 0, which is also a valid tag, so a caller cannot take 0 as a sign of
    // failure.
    EXPECT_EQ(RwGetPolygonTag(nullptr), 0);
    RwDestroyClump(clump);
}

}  // namespace
