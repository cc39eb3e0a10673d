// Scenes: what they hold, the walk over their lights, objects destroyed leaving them, and
// picking through a camera.

#include "tests/outside/renderware/render_fixture.h"

namespace {

using renderware_fixture::make_square;
using renderware_fixture::render_test;
using renderware_fixture::square_spec;

class RwScenes : public render_test {};

_rwlight *count_light(_rwlight *light, void *data) {
    ++*static_cast<int *>(data);
    return light;
}

_rwlight *stop_at_first(_rwlight *, void *data) {
    ++*static_cast<int *>(data);
    return nullptr;
}

_rwlight *destroy_next(_rwlight *light, void *data) {
    // Destroys the light after this one, which the walk then must not visit.
    _rwlight **next = static_cast<_rwlight **>(data);
    if (*next != nullptr && *next != light) {
        RwDestroyLight(*next);
        *next = nullptr;
    }
    return light;
}

TEST_F(RwScenes, LightsAreWalkedInOrderUntilANullAnswer) {
    _rwlight *a = RwCreateLight(rwPOINT, 0, 0, 0, 1);
    _rwlight *b = RwCreateLight(rwPOINT, 0, 0, 0, 1);
    _rwlight *c = RwCreateLight(rwPOINT, 0, 0, 0, 1);
    for (_rwlight *l : {a, b, c})
        ASSERT_EQ(RwAddLightToScene(scene, l), scene);
    ASSERT_EQ(RwAddLightToScene(scene, a), scene);  // held already: not twice
    int seen = 0;
    EXPECT_EQ(RwForAllLightsInScene(scene, count_light, &seen), scene);
    EXPECT_EQ(seen, 3);
    seen = 0;
    RwForAllLightsInScene(scene, stop_at_first, &seen);
    EXPECT_EQ(seen, 1);
    _rwlight *next = b;
    RwForAllLightsInScene(scene, destroy_next, &next);
    EXPECT_EQ(scene->lights, (std::vector<_rwlight *>{a, c}));
    EXPECT_EQ(RwRemoveLightFromScene(a), scene);
    EXPECT_EQ(RwRemoveLightFromScene(a), nullptr);
    // A light destroyed leaves its scene.
    RwDestroyLight(c);
    EXPECT_TRUE(scene->lights.empty());
    RwDestroyLight(a);
    EXPECT_EQ(RwForAllLightsInScene(scene, nullptr, nullptr), nullptr);
}

TEST_F(RwScenes, AClumpIsInOneSceneAndADestroyedSceneLeavesItsClumps) {
    RwScene *other = RwCreateScene();
    _clump *clump = make_square(square_spec{0, 0, 1, 1, 0});
    RwAddClumpToScene(scene, clump);
    RwAddClumpToScene(other, clump);
    EXPECT_TRUE(scene->clumps.empty());
    EXPECT_EQ(other->clumps, (std::vector<_clump *>{clump}));
    EXPECT_EQ(RwDestroyScene(other), 1);
    EXPECT_EQ(RwDestroyScene(other), 0);
    EXPECT_EQ(RwRemoveClumpFromScene(clump), nullptr);
    EXPECT_EQ(rw_live_objects().clumps, 1);
    // Close takes scenes and clumps in any state.
    RwAddClumpToScene(scene, clump);
}

TEST_F(RwScenes, PickAnswersTheNearerSquareAndNothingElsewhere) {
    make_camera(40, 40, rwPERSPECTIVE, 0.5f, 0.5f);
    _clump *far = make_square(square_spec{-1.5, -1.5, 0.5, 0.5, 0});
    _clump *near = make_square(square_spec{-0.5, -0.5, 1.5, 1.5, 1});
    RwAddClumpToScene(scene, near);
    RwAddClumpToScene(scene, far);
    RwPickRecord record;
    // The overlap, seen at the image centre, and the nearer square's own centre.
    for (int x : {20, 24}) {
        ASSERT_EQ(RwPickScene(scene, x, 16, camera, &record), &record);
        EXPECT_EQ(record.kind, rwPICKPOLYGON);
        EXPECT_EQ(record.clump, near);
        EXPECT_EQ(record.polygon, near->polygons[0]);
    }
    RwPickScene(scene, 11, 29, camera, &record);
    EXPECT_EQ(record.kind, rwPICKPOLYGON);
    EXPECT_EQ(record.clump, far);
    RwPickScene(scene, 2, 2, camera, &record);
    EXPECT_EQ(record.kind, rwPICKNOTHING);
    EXPECT_EQ(record.clump, nullptr);
    EXPECT_EQ(record.polygon, nullptr);
    for (auto [x, y] : {std::pair{40, 20}, std::pair{20, 40}, std::pair{-1, 20}}) {
        ASSERT_EQ(RwPickScene(scene, x, y, camera, &record), &record);
        EXPECT_EQ(record.kind, rwPICKNOTHING) << x << " " << y;
    }
    // A viewport offset: pixels count from its corner, and the near distance hides what is in
    // front of it.
    RwSetCameraViewport(camera, 10, 10, 20, 20);
    RwPickScene(scene, 8, 10, camera, &record);
    EXPECT_EQ(record.clump, near);
    RwSetCameraNearClipping(camera, 4.5f);
    RwPickScene(scene, 8, 10, camera, &record);
    EXPECT_EQ(record.clump, far);
    EXPECT_EQ(RwPickScene(nullptr, 0, 0, camera, &record), nullptr);
}

TEST_F(RwScenes, ParallelPickFollowsThePixelCentre) {
    make_camera(40, 40, rwPARALLEL, 2, 2);
    _clump *clump = make_square(square_spec{0, 0, 1, 1, 0});
    RwAddClumpToScene(scene, clump);
    RwPickRecord record;
    // x 0 ... 1 is columns 20 ... 30, y 0 ... 1 rows 10 ... 20.
    for (int i = 18; i < 32; ++i) {
        RwPickScene(scene, i, 15, camera, &record);
        EXPECT_EQ(record.kind, i >= 20 && i < 30 ? rwPICKPOLYGON : rwPICKNOTHING) << i;
    }
}

}  // namespace
