#pragma once
// Light entities shown in a RenderWare context become library lights in the context's scene:
// rw_light makes, switches and moves one; rw_light_manager switches them before each drawing.
// UpdateEyeLights keeps the eye lights (tag 0xffff) fixed relative to a moving camera.

#include <stdint.h>

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "outside/renderware/rw_types.h"
#include "viewkit/color/rgb_color.h"
#include "viewkit/lights/render_light.h"

// The library light's user data.
enum : uintptr_t { RW_EYE_LIGHT_TAG = 0xffff, RW_DEFAULT_LIGHT_TAG = 0xaaaa5555 };

class rw_light : public render_light {
    RwScene *scene_;
    _rwlight *light_ = nullptr;
    RHLType kind_;  // the base's type, but eye for the manager's default light
    rgb_color colour_{1, 1, 1};
    float intensity_ = 1.0f;
    position location_{0, 0, 0};
    position target_{0, 0, 0};
    unit_vector direction_{0, 0, -1};
    float cone_angle_ = 30.0f;

    void set_state(int state);

public:
    rw_light(RwScene *scene, RH_LIGHT *light);
    // The manager's default light: an eye light, on, in the scene.
    explicit rw_light(RwScene *scene);
    rw_light(rw_light const &) = delete;
    rw_light &operator=(rw_light const &) = delete;
    ~rw_light() override;

    void draw(view3d *view) override;
    void erase(view3d *view) override;
    void on() override;
    void off() override;
    void synch(position const &location, position const &target) override;

    void CreateRwLightFromRHLight();
    void CreateRwLightFromMembers();
    void remove_from_scene();
    void add_to_scene();

    _rwlight *get_rw_light() const { return light_; }
    RHLType kind() const { return kind_; }
};

class rw_light_manager : public render_light_manager {
public:
    // The context must be a renderware_context.
    explicit rw_light_manager(rendering_context *context);
    void draw(view3d *view) override;
};

// Always 1; a null scene does nothing.
int UpdateEyeLights(RwScene *scene, unit_vector const *old_right, unit_vector const *old_up,
                    unit_vector const *old_at, unit_vector const *new_right, unit_vector const *new_up,
                    unit_vector const *new_at);
