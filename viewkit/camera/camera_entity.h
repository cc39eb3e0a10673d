#pragma once
// OBRI_CAMERA: a camera kept in the model, saved, restored, copied and rolled back like any entity.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/data/entity_pattern.h"
#include "viewkit/camera/obri_camera.h"

ENTITY_DECLARATIONS(OBRI_CAMERA, 1)

class OBRI_CAMERA : public ENTITY {
    obri_camera camera_;

    ENTITY_FUNCTIONS(OBRI_CAMERA)

public:
    // The default camera.
    OBRI_CAMERA();
    explicit OBRI_CAMERA(obri_camera const &camera);
    OBRI_CAMERA(OBRI_CAMERA const &other) = default;
    OBRI_CAMERA &operator=(OBRI_CAMERA const &other) = default;

    obri_camera const &camera() const { return camera_; }
    // Backs the entity up first.
    void set_camera(obri_camera const &camera);

protected:
    ~OBRI_CAMERA() override = default;
};
