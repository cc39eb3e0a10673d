#pragma once
// Display lights: a render_light wraps a light entity of the render library for a rendering
// context; the context's render_light_manager keeps them, with a default light that stands in
// while none is on. Display drivers derive from both to switch lights on in their graphics.
// The RHLight_ readers give a light entity's shader arguments with the defaults drivers use.

#include <stdint.h>

#include "renderkit/intrface/render_values.h"
#include "viewkit/color/rgb_color.h"

class ENTITY_LIST;
class RH_LIGHT;
class module_debug;
class position;
class unit_vector;
class view3d;
class rendering_context;
class render_light_manager;

extern module_debug lights_module_header, light_manager_module_header;

enum RHLType : int32_t {
    RHL_NONE = 0,
    RHL_DEFAULT = 1,
    RHL_AMBIENT = 2,
    RHL_DISTANT = 3,
    RHL_EYE = 4,
    RHL_POINT = 5,
    RHL_SPOT = 6
};

class render_light {
    RH_LIGHT *entity_;
    RHLType type_;
    render_light_manager *manager_;
    int32_t on_;

protected:
    // A driver's own default light takes the kind it stands for.
    void set_type(RHLType type) { type_ = type; }

public:
    explicit render_light(RH_LIGHT *entity);
    // The default light: no entity, switched on.
    render_light();
    render_light(render_light const &) = default;
    render_light &operator=(render_light const &) = default;
    virtual ~render_light();
    virtual void draw(view3d *view);
    virtual void erase(view3d *view);
    virtual void on();
    virtual void off();
    virtual int is_displayed();
    // Follows the entity's switch (raising what the render library reports) and kind.
    virtual void update();
    virtual void synch(position const &eye, position const &target);
    virtual RH_LIGHT *get_entity();

    RHLType get_type() const { return type_; }
    render_light_manager *get_manager() const { return manager_; }
    void set_manager(render_light_manager *m) { manager_ = m; }
};

class render_light_manager {
    ENTITY_LIST *lights_;  // of render_light*, owned
    render_light *default_light_;
    rendering_context *context_;

protected:
    void set_default_light(render_light *light) { default_light_ = light; }

public:
    explicit render_light_manager(rendering_context *context);
    render_light_manager(render_light_manager const &) = default;
    render_light_manager &operator=(render_light_manager const &) = default;
    virtual ~render_light_manager();
    // The light's index; one already listed keeps its own; -1 for null.
    virtual int add(render_light *light);
    // Unlists and deletes it.
    virtual void remove(render_light *light);
    virtual void clear();
    virtual void draw(view3d *view);
    virtual void toggle_default_light();
    // The entities of the lights that are on, added to the list; their number.
    virtual int get_lights(ENTITY_LIST *list);
    virtual rendering_context *get_rendering_context();

    int count();
    int active_count();
    render_light *lookup(RH_LIGHT const *entity);
    render_light *operator[](int i);
    void init();
    render_light *next();
    render_light *get_default_light() const { return default_light_; }
};

RHLType RHLight_Type(RH_LIGHT *light);
int RHLight_IsOn(RH_LIGHT *light);
int RHLight_BeamDistribution(RH_LIGHT *light, float *value);
int RHLight_Color(RH_LIGHT *light, rgb_color *color);
int RHLight_ConeAngle(RH_LIGHT *light, float *value);
int RHLight_ConeDeltaAngle(RH_LIGHT *light, float *value);
int RHLight_FallOff(RH_LIGHT *light, Fall_Off_Type *value);
int RHLight_Intensity(RH_LIGHT *light, float *value);
int RHLight_Shadows(RH_LIGHT *light);
int RHLight_Location(RH_LIGHT *light, position *value);
int RHLight_Direction(RH_LIGHT *light, unit_vector *value);
int RHLight_Target(RH_LIGHT *light, position *value);
