/*
 * Wraps an obri_camera in a model entity, so that the camera takes part in saving, restoring,
 * copying and rollback. Changes go through set_camera, which backs the entity up before the value
 * is replaced. Saving writes the camera's values in a fixed order, and restoring reads them in
 * that same order and feeds them to the camera's setters. The two sequences carry no field names,
 * so they must be changed together.
 */
#include "viewkit/camera/camera_entity.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/fileio/savres_io.h"

ENTITY_DEF(OBRI_CAMERA, ENTITY, "camera")

OBRI_CAMERA::OBRI_CAMERA() : ENTITY(), camera_() {}

OBRI_CAMERA::OBRI_CAMERA(obri_camera const &camera) : ENTITY(), camera_(camera) {}

void OBRI_CAMERA::set_camera(obri_camera const &camera) { backed_up_set(this, camera_, camera); }

// The order here is the file format that restore_common reads. As the method is const, GetUp gives
// the stored up vector, which may not yet be perpendicular to the line of sight.
void OBRI_CAMERA::save_common(ENTITY_LIST &list) const {
    write_id_level("camera", OBRI_CAMERA_LEVEL);
    ENTITY::save_common(list);
    write_position(camera_.GetPosition());
    write_position(camera_.GetTarget());
    write_vector(camera_.GetUp());
    write_real(camera_.GetWidth());
    write_real(camera_.GetHeight());
    write_real(camera_.GetNear());
    write_real(camera_.GetFar());
    write_real(camera_.GetCenterOffsetX());
    write_real(camera_.GetCenterOffsetY());
    write_real(camera_.GetImageScale());
    write_logical(camera_.GetPerspective(), "F", "T");
}

void OBRI_CAMERA::restore_common() {
    ENTITY::restore_common();
    // Read into locals because the order in which call arguments are evaluated is unspecified, and
    // the reads must follow the order of the file.
    position const eye = read_position();
    position const target = read_position();
    unit_vector const up = read_unit_vector();
    // Each value goes through its setter, which repairs what breaks the camera's invariants.
    camera_.SetOrientation(eye, target, up);
    camera_.SetWidth(read_real());
    camera_.SetHeight(read_real());
    camera_.SetNear(read_real());
    // Near has to be set before far, since SetFar compares with the near distance: a saved near of
    // 5 with a far of 2 comes back as 5 and 5.025.
    camera_.SetFar(read_real());
    camera_.SetCenterOffsetX(read_real());
    camera_.SetCenterOffsetY(read_real());
    camera_.SetImageScale(read_real());
    camera_.SetPerspective(read_logical("F", "T"));
}

// The camera holds plain values and no entity pointers, so only the base class has pointers to
// fix.
void OBRI_CAMERA::fix_common(ENTITY **array) { ENTITY::fix_common(array); }

void OBRI_CAMERA::copy_common(ENTITY_LIST &list, OBRI_CAMERA const *from) {
    ENTITY::copy_common(list, from);
    camera_ = from->camera_;
}

void OBRI_CAMERA::copy_scan(ENTITY_LIST &list) const { ENTITY::copy_scan(list); }

void OBRI_CAMERA::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_field("camera position", camera_.GetPosition(), fp);
    debug_field("target position", camera_.GetTarget(), fp);
    debug_field("up direction", (vector)camera_.GetUp(), fp);
    debug_real("width", camera_.GetWidth(), fp);
    debug_real("height", camera_.GetHeight(), fp);
    debug_real("near", camera_.GetNear(), fp);
    debug_real("far", camera_.GetFar(), fp);
    debug_real("center offset x", camera_.GetCenterOffsetX(), fp);
    debug_real("center offset y", camera_.GetCenterOffsetY(), fp);
    debug_string("projection", camera_.GetPerspective() ? "perspective" : "parallel", fp);
    debug_real("image scale", camera_.GetImageScale(), fp);
}
