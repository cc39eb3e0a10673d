/*
 * Keeps track of which clumps and lights belong to which scene, and passes a scene with the
 * current camera to the rasteriser. Membership is recorded twice, in the scene's list and in the
 * member's scene pointer, and the two are changed together. The registry holds the scenes that are
 * alive. Adding an item first takes it out of its old scene, so it does not end up in two lists.
 */
#include "outside/renderware/rw_scene.h"

#include <algorithm>
#include <new>

#include "outside/renderware/rw_objects.h"

namespace {

// Erasing from the vector keeps the order of the rest, which for clumps is the order of drawing.
template <class T>
bool take_out(std::vector<T *> &list, T *item) {
    auto at = std::find(list.begin(), list.end(), item);
    if (at == list.end())
        return false;
    list.erase(at);
    return true;
}

}  // namespace

namespace rw_inner {

void leave_scene(_clump *clump) {
    if (clump->scene != nullptr)
        take_out(clump->scene->clumps, clump);
    clump->scene = nullptr;
}

void leave_scene(_rwlight *light) {
    if (light->scene != nullptr)
        take_out(light->scene->lights, light);
    light->scene = nullptr;
}

// The members outlive the scenes here, so their pointers are cleared before each scene is freed.
// The registry is emptied only after the loop, because erasing inside it would disturb the
// iteration.
void close_scenes() {
    registry &r = objects();
    for (RwScene *scene : r.scenes) {
        for (_clump *clump : scene->clumps)
            clump->scene = nullptr;
        for (_rwlight *light : scene->lights)
            light->scene = nullptr;
        delete scene;
    }
    r.scenes.clear();
}

}  // namespace rw_inner

extern "C" {

RwScene *RwCreateScene(void) {
    if (!rw_inner::library_open())
        return nullptr;
    RwScene *scene = new (std::nothrow) RwScene;
    if (scene == nullptr)
        return nullptr;
    rw_inner::objects().scenes.insert(scene);
    return scene;
}

int RwDestroyScene(RwScene *scene) {
    // The registry lookup compares the address without reading through it, so destroying the same
    // scene twice finds nothing the second time and answers 0.
    if (scene == nullptr || rw_inner::objects().scenes.erase(scene) == 0)
        return 0;
    for (_clump *clump : scene->clumps)
        clump->scene = nullptr;
    for (_rwlight *light : scene->lights)
        light->scene = nullptr;
    delete scene;
    return 1;
}

RwScene *RwAddClumpToScene(RwScene *scene, _clump *clump) {
    if (scene == nullptr || clump == nullptr)
        return nullptr;
    // A clump already in this scene keeps its place in the drawing order and does not move to the
    // end.
    if (clump->scene != scene) {
        rw_inner::leave_scene(clump);
        scene->clumps.push_back(clump);
        clump->scene = scene;
    }
    return scene;
}

RwScene *RwRemoveClumpFromScene(_clump *clump) {
    if (clump == nullptr || clump->scene == nullptr)
        return nullptr;
    // Read first, since leave_scene sets the pointer to null.
    RwScene *scene = clump->scene;
    rw_inner::leave_scene(clump);
    return scene;
}

RwScene *RwAddLightToScene(RwScene *scene, _rwlight *light) {
    if (scene == nullptr || light == nullptr)
        return nullptr;
    if (light->scene != scene) {
        rw_inner::leave_scene(light);
        scene->lights.push_back(light);
        light->scene = scene;
    }
    return scene;
}

RwScene *RwRemoveLightFromScene(_rwlight *light) {
    if (light == nullptr || light->scene == nullptr)
        return nullptr;
    RwScene *scene = light->scene;
    rw_inner::leave_scene(light);
    return scene;
}

RwScene *RwRenderScene(RwScene *scene) {
    RwCamera *camera = rw_inner::current_camera();
    if (scene == nullptr || camera == nullptr)
        return nullptr;
    rw_inner::draw_scene(*scene, *camera);
    return scene;
}

RwScene *RwForAllLightsInScene(RwScene *scene, RwLightCallback callback, void *data) {
    if (scene == nullptr || callback == nullptr)
        return nullptr;
    // The callback may take lights out or destroy them: each is looked for in the scene before
    // it is handed over, and lights added meanwhile are not visited.
    std::vector<_rwlight *> const lights = scene->lights;
    for (_rwlight *light : lights) {
        // Only addresses are compared, so a light that the callback destroyed is not read.
        if (std::find(scene->lights.begin(), scene->lights.end(), light) == scene->lights.end())
            continue;
        if (callback(light, data) == nullptr)
            break;
    }
    return scene;
}

}
