// The library lights of light entities, their manager's switching, and the eye lights.

#include "rwlink/rw_light/rw_light.h"

#include "rwlink/rw_context/rw_context.h"
#include "rwlink/rw_lib/rw_library_ops.h"
#include "viewkit/view/view3d.h"

namespace {
enum { light_off = 1, light_on = 2 };
}

// A null light leaves light_ null, and the other methods test for that before they call the
// library. Otherwise the state is set before the light joins the scene, so a hidden light is
// already off when it enters.
rw_light::rw_light(RwScene *scene, RH_LIGHT *light) : render_light(light), scene_(scene), kind_(get_type()) {
    if (light == nullptr)
        return;
    CreateRwLightFromRHLight();
    set_state(is_displayed() ? light_on : light_off);
    add_to_scene();
}

rw_light::rw_light(RwScene *scene)
    : scene_(scene), kind_(RHL_EYE), location_(0, 0, 500), direction_(0, 0, 0) {
    CreateRwLightFromMembers();
    set_state(light_on);
    add_to_scene();
}

// The light leaves the scene before it is destroyed, because the scene would otherwise keep a
// pointer to it.
rw_light::~rw_light() {
    if (light_ == nullptr)
        return;
    rwl_remove_light_from_scene(light_);
    rwl_destroy_light(light_);
}

void rw_light::set_state(int state) {
    if (light_ != nullptr)
        rwl_set_light_state(light_, state);
}

void rw_light::remove_from_scene() {
    if (light_ != nullptr)
        rwl_remove_light_from_scene(light_);
}

void rw_light::add_to_scene() {
    if (light_ != nullptr && scene_ != nullptr)
        rwl_add_light_to_scene(scene_, light_);
}

// Copies the entity's values into the members and then builds from those, so that entity lights
// and the manager's default light share one creation path.
void rw_light::CreateRwLightFromRHLight() {
    RH_LIGHT *const e = get_entity();
    RHLight_Intensity(e, &intensity_);
    RHLight_Color(e, &colour_);
    RHLight_Location(e, &location_);
    RHLight_Direction(e, &direction_);
    RHLight_ConeAngle(e, &cone_angle_);
    RHLight_Target(e, &target_);
    CreateRwLightFromMembers();
}

void rw_light::CreateRwLightFromMembers() {
    uintptr_t tag = 0;
    // The reach of point and spot lights is the distance to the target: location (0,0,0) and
    // target (3,4,0) give 5.
    double const radius = (target_ - location_).len();
    switch (kind_) {
    case RHL_DISTANT:
        light_ = rwl_create_light(rwDIRECTIONAL, direction_.x(), direction_.y(), direction_.z(), intensity_);
        break;
    case RHL_EYE:
        light_ = rwl_create_light(rwDIRECTIONAL, -direction_.x(), -direction_.y(), -direction_.z(), intensity_);
        tag = RW_DEFAULT_LIGHT_TAG;
        break;
    case RHL_POINT:
        light_ = rwl_create_light(rwPOINT, location_.x(), location_.y(), location_.z(), intensity_);
        if (light_ != nullptr)
            rwl_set_light_radius(light_, radius);
        break;
    case RHL_SPOT:
        light_ = rwl_create_light(rwCONE, location_.x(), location_.y(), location_.z(), intensity_);
        if (light_ != nullptr) {
            rwl_set_light_cone_angle(light_, cone_angle_);
            rwl_set_light_radius(light_, radius);
            rwl_set_light_position(light_, location_.x(), location_.y(), location_.z());
            rwl_set_light_direction(light_, direction_.x(), direction_.y(), direction_.z());
        }
        break;
    // Other kinds make no library light. light_ stays null and the later switching and scene calls
    // do nothing.
    default:
        return;
    }
    if (light_ == nullptr)
        return;
    rwl_set_light_data(light_, (void *)tag);
    rwl_set_light_color(light_, colour_.red() * intensity_, colour_.green() * intensity_,
                        colour_.blue() * intensity_);
}

// A light has no picture of its own, so drawing one redraws everything in the manager's context.
// Without a manager or context nothing happens.
void rw_light::draw(view3d *view) {
    render_light_manager *const m = get_manager();
    if (m != nullptr)
        if (rendering_context *c = m->get_rendering_context())
            c->display_all(view);
}

void rw_light::erase(view3d *view) {
    render_light::erase(view);
    // Must come before the redraw, so that the new picture is made without this light.
    off();
    draw(view);
}

void rw_light::on() {
    set_state(light_on);
    render_light::on();
}

void rw_light::off() {
    set_state(light_off);
    render_light::off();
}

// Only the direction goes to the library; the location is just remembered. Location (0,0,10) with
// target (0,0,0) gives the direction (0,0,-1).
void rw_light::synch(position const &location, position const &target) {
    location_ = location;
    direction_ = normalise(target - location);
    if (light_ != nullptr)
        rwl_set_light_direction(light_, direction_.x(), direction_.y(), direction_.z());
}

// ---- rw_light_manager

rw_light_manager::rw_light_manager(rendering_context *context) : render_light_manager(context) {
    auto *const rw = (renderware_context *)context;
    // With a null context the default light is created without a scene, and add_to_scene then
    // skips it.
    set_default_light(new rw_light(rw != nullptr ? rw->get_scene() : nullptr));
    get_default_light()->set_manager(this);
}

void rw_light_manager::draw(view3d *view) {
    if (view == nullptr)
        return;
    position const eye = view->get_eye(), target = view->get_target();
    auto *const rw = (renderware_context *)get_rendering_context();
    render_light *const fallback = get_default_light();
    if (rw != nullptr && rw->IsDefLightOn()) {
        if (fallback != nullptr)
            fallback->off();
    } else {
        toggle_default_light();
    }
    // Tested after the switching above, which can change whether the fallback is shown. When it
    // is, it is aimed along the view and the loop over the other lights is not run.
    if (fallback != nullptr && fallback->is_displayed()) {
        fallback->synch(eye, target);
        fallback->on();
        return;
    }
    init();
    while (render_light *l = next()) {
        if (l->is_displayed()) {
            // Only eye lights follow the view; the other kinds keep the direction they were
            // created with.
            if (l->get_type() == RHL_EYE)
                l->synch(eye, target);
            l->on();
        } else {
            l->off();
        }
    }
}

// ---- eye lights

namespace {

struct eye_frames {
    unit_vector const *old_right, *old_up, *old_at, *new_right, *new_up, *new_at;
};

// Keeps a tagged light fixed relative to the camera: its direction is split into components along
// the old axes, then rebuilt from the same components along the new ones. With old_at (0,0,1) and
// new_at (1,0,0), a light along (0,0,1) has components 0, 0, 1 and becomes (1,0,0). The old axes
// must be perpendicular unit vectors for this to hold.
_rwlight *turn_eye_light(_rwlight *light, void *data) {
    if ((uintptr_t)rwl_get_light_data(light) != RW_EYE_LIGHT_TAG)
        return light;
    auto const *f = (eye_frames const *)data;
    double d[3] = {0, 0, 0};
    rwl_get_light_direction(light, d);
    vector const dv(d[0], d[1], d[2]);
    double const cx = dv % *f->old_right, cy = dv % *f->old_up, cz = dv % *f->old_at;
    unit_vector const n = normalise(cx * *f->new_right + cy * *f->new_up + cz * *f->new_at);
    rwl_set_light_direction(light, n.x(), n.y(), n.z());
    return light;
}

}  // namespace

int UpdateEyeLights(RwScene *scene, unit_vector const *old_right, unit_vector const *old_up,
                    unit_vector const *old_at, unit_vector const *new_right, unit_vector const *new_up,
                    unit_vector const *new_at) {
    if (scene == nullptr)
        return 1;
    eye_frames f{old_right, old_up, old_at, new_right, new_up, new_at};
    rwl_for_all_lights(scene, turn_eye_light, &f);
    return 1;
}
