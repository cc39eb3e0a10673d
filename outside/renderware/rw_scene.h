#pragma once
// Scenes: the clumps and lights drawn together. A scene holds, never owns: a clump or light is in
// at most one scene (adding it to another moves it), and leaves its scene when destroyed. Clumps
// are drawn in order of addition, each with its children.

#include "outside/renderware/rw_types.h"

extern "C" {

// The walk over a scene's lights: the callback returns the light, or null to stop.
typedef _rwlight *(*RwLightCallback)(_rwlight *light, void *data);

// Scene role: create (null when the library is closed or memory runs out) and destroy (0 for
// null or a scene not alive; its clumps and lights stay alive).
RwScene *RwCreateScene(void);
int RwDestroyScene(RwScene *scene);

// Scene role: add and remove a clump or a light. Adding what the scene holds already changes
// nothing; removing what it does not hold answers null.
RwScene *RwAddClumpToScene(RwScene *scene, _clump *clump);
RwScene *RwRemoveClumpFromScene(_clump *clump);
RwScene *RwAddLightToScene(RwScene *scene, _rwlight *light);
RwScene *RwRemoveLightFromScene(_rwlight *light);

// Scene role: draw the scene into the camera between its begin and end of update (rw_camera.h).
// Null, drawing nothing, when no camera is in an update.
RwScene *RwRenderScene(RwScene *scene);

// Scene role: call the function for each light of the scene in order of addition, with the
// caller's data, until one call answers null. A light the function takes out of the scene is
// not visited after. Null for a null scene or function.
RwScene *RwForAllLightsInScene(RwScene *scene, RwLightCallback callback, void *data);

}
