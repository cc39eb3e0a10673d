#pragma once
// Light entities as OpenGL lights: each compiled into a one-entry display list, kept by a light
// manager that hands out OpenGL light numbers and owns a default light following the eye.

#include <vector>

#include "gllink/gl_utl/gl_lists.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "viewkit/lights/render_light.h"

class GLLight : public render_light {
    int number_;
    GLList *list_ = nullptr;
    rgb_color colour_ = rgb_color(1, 1, 1);
    float intensity_ = 1.0f;
    position position_ = position(0, 0, 0);
    unit_vector direction_ = unit_vector(0, 0, -1);
    float cone_ = 30.0f;

    void enable(bool on) const;

public:
    GLLight(int number, RH_LIGHT *light);
    // The default light: an eye light on number 0.
    explicit GLLight(int number);
    GLLight(GLLight const &) = delete;
    GLLight &operator=(GLLight const &) = delete;
    ~GLLight() override;

    int Id() const { return number_; }
    GLList *light_list() const { return list_; }
    void display_list();

    void draw(view3d *view) override;
    void erase(view3d *view) override;
    void on() override;
    void off() override;
    void update() override;
    void synch(position const &eye, position const &target) override;

    void CreateGlLightListFromRHLight();
    void CreateGlLightListFromMembers();
};

class GLLightList : public render_light_manager {
    std::vector<unsigned char> slots_;
    int count_ = 0;

public:
    explicit GLLightList(rendering_context *context);
    GLLightList(GLLightList const &) = delete;
    GLLightList &operator=(GLLightList const &) = delete;
    ~GLLightList() override = default;

    int slot_count() const { return count_; }
    int GetLightID() const;
    void SetID(int slot, int value);
    void remove(render_light *light) override;
    void draw(view3d *view) override;
};
