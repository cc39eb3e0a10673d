// Display lights and the readers of light entities.

#include "viewkit/lights/render_light.h"

#include <string.h>

#include "kernel/geomhusk/check_outcome.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "renderkit/entities/rh_entity.h"
#include "renderkit/entities/rh_readers.h"
#include "renderkit/intrface/rh_entity_api.h"
#include "viewkit/view/view3d.h"

module_debug lights_module_header("lights");
module_debug light_manager_module_header("light_manager");

namespace {

void trace(module_debug const &m, char const *name) {
    if (m.level >= 10 && debug_file_ptr != nullptr)
        obri_fprintf(debug_file_ptr, "calling %s\n", name);
}
void light_trace(char const *name) { trace(lights_module_header, name); }
void manager_trace(char const *name) { trace(light_manager_module_header, name); }

// A light's shader arguments; empty when it has none or the render library cannot say.
struct light_args {
    char const *type = nullptr;
    int count = 0;
    char const **names = nullptr;
    Render_Arg *values = nullptr;

    explicit light_args(RH_LIGHT *light) {
        if (light == nullptr)
            return;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            if (!rh_get_light_args(light, type, count, names, values))
                count = 0;
        EXCEPTION_CATCH(false)
            type = nullptr;
            count = 0;
        EXCEPTION_END_NO_RESIGNAL
        }
        if (names == nullptr || values == nullptr)
            count = 0;
    }
    bool is(char const *kind) const { return type != nullptr && strcmp(type, kind) == 0; }
    // The last occurrence of the name, or null.
    Render_Arg const *find(char const *name) const {
        Render_Arg const *found = nullptr;
        for (int i = 0; i < count; ++i)
            if (names[i] != nullptr && strcmp(names[i], name) == 0)
                found = &values[i];
        return found;
    }
    position point(char const *name, position const &fallback) const {
        Render_Arg const *a = find(name);
        if (a == nullptr)
            return fallback;
        Render_Color const c = *a;
        return position(c.red(), c.green(), c.blue());
    }
};

int spot_real(RH_LIGHT *light, char const *name, float spot_default, float *value) {
    light_args const a(light);
    bool const spot = a.is("spot");
    if (value != nullptr)
        *value = spot ? spot_default : 0.0f;
    if (a.count == 0 || !spot)
        return 0;
    if (Render_Arg const *v = a.find(name))
        if (value != nullptr)
            *value = (float)(double)*v;
    return 1;
}

bool spot_or_point(light_args const &a) { return a.is("spot") || a.is("point"); }

}  // namespace

// ---- render_light

render_light::render_light(RH_LIGHT *entity) : entity_(entity), type_(RHL_NONE), manager_(nullptr), on_(0) {
    light_trace("render_light::render_light(RH_LIGHT *)");
    update();
}

render_light::render_light() : entity_(nullptr), type_(RHL_DEFAULT), manager_(nullptr), on_(1) {
    light_trace("render_light::render_light()");
}

render_light::~render_light() { light_trace("render_light::~render_light()"); }

void render_light::draw(view3d *) { light_trace("render_light::draw()"); }

void render_light::erase(view3d *) {
    light_trace("render_light::erase()");
    on_ = 0;
}

void render_light::on() {
    light_trace("render_light::on()");
    on_ = 1;
}

void render_light::off() {
    light_trace("render_light::off()");
    on_ = 0;
}

int render_light::is_displayed() {
    light_trace("render_light::is_displayed()");
    return on_;
}

void render_light::update() {
    light_trace("render_light::update()");
    if (type_ == RHL_DEFAULT)
        return;
    if (entity_ == nullptr) {
        type_ = RHL_NONE;
        return;
    }
    int state = 0;
    check_outcome(api_rh_get_light_state(entity_, &state));
    if (state)
        on();
    else
        off();
    type_ = RHLight_Type(entity_);
}

void render_light::synch(position const &, position const &) { light_trace("render_light::synch()"); }

RH_LIGHT *render_light::get_entity() {
    light_trace("render_light::get_entity()");
    return entity_;
}

// ---- render_light_manager

render_light_manager::render_light_manager(rendering_context *context)
    : lights_(new ENTITY_LIST), default_light_(nullptr), context_(context) {
    manager_trace("render_light_manager::render_light_manager");
}

render_light_manager::~render_light_manager() {
    manager_trace("render_light_manager::~render_light_manager");
    delete default_light_;
    default_light_ = nullptr;
    clear();
    delete lights_;
}

int render_light_manager::add(render_light *light) {
    manager_trace("render_light_manager::add");
    if (light == nullptr)
        return -1;
    light->set_manager(this);
    return lights_->add((ENTITY *)light);
}

void render_light_manager::remove(render_light *light) {
    manager_trace("render_light_manager::remove");
    if (light == nullptr)
        return;
    lights_->remove((ENTITY *)light);
    delete light;
}

void render_light_manager::clear() {
    manager_trace("render_light_manager::clear");
    // Collected first: remove changes the list being walked.
    ENTITY_LIST all;
    lights_->init();
    while (ENTITY *e = lights_->next())
        all.add(e);
    all.init();
    while (ENTITY *e = all.next())
        remove((render_light *)e);
}

void render_light_manager::toggle_default_light() {
    manager_trace("render_light_manager::toggle_default_light");
    if (default_light_ == nullptr)
        return;
    if (active_count() > 0) {
        if (default_light_->is_displayed())
            default_light_->off();
    } else if (!default_light_->is_displayed()) {
        default_light_->on();
    }
}

void render_light_manager::draw(view3d *view) {
    manager_trace("render_light_manager::draw");
    if (view == nullptr)
        return;
    position const eye = view->get_eye(), target = view->get_target();
    toggle_default_light();
    if (default_light_ != nullptr && default_light_->is_displayed()) {
        default_light_->synch(eye, target);
        default_light_->draw(view);
        return;
    }
    lights_->init();
    while (ENTITY *e = lights_->next()) {
        auto *l = (render_light *)e;
        if (!l->is_displayed())
            continue;
        if (l->get_type() == RHL_EYE)
            l->synch(eye, target);
        l->draw(view);
    }
}

int render_light_manager::get_lights(ENTITY_LIST *list) {
    manager_trace("render_light_manager::get_lights");
    int n = 0;
    lights_->init();
    while (ENTITY *e = lights_->next()) {
        auto *l = (render_light *)e;
        if (l->is_displayed()) {
            if (list != nullptr)
                list->add((ENTITY *)l->get_entity());
            ++n;
        }
    }
    return n;
}

rendering_context *render_light_manager::get_rendering_context() { return context_; }

int render_light_manager::count() {
    manager_trace("render_light_manager::count");
    return lights_->iteration_count();
}

int render_light_manager::active_count() {
    manager_trace("render_light_manager::active_count");
    int n = 0;
    for (int i = 0, m = lights_->count(); i < m; ++i)
        if (ENTITY *e = (*lights_)[i])
            if (e != LIST_ENTRY_DELETED && ((render_light *)e)->is_displayed())
                ++n;
    return n;
}

render_light *render_light_manager::lookup(RH_LIGHT const *entity) {
    manager_trace("render_light_manager::lookup");
    if (default_light_ != nullptr && default_light_->get_entity() == entity)
        return default_light_;
    for (int i = 0, m = lights_->count(); i < m; ++i) {
        ENTITY *e = (*lights_)[i];
        if (e != nullptr && e != LIST_ENTRY_DELETED && ((render_light *)e)->get_entity() == entity)
            return (render_light *)e;
    }
    return nullptr;
}

render_light *render_light_manager::operator[](int i) {
    manager_trace("render_light_manager::operator[]");
    ENTITY *e = (*lights_)[i];
    return e == LIST_ENTRY_DELETED ? nullptr : (render_light *)e;
}

void render_light_manager::init() {
    manager_trace("render_light_manager::init");
    lights_->init();
}

render_light *render_light_manager::next() {
    manager_trace("render_light_manager::next");
    return (render_light *)lights_->next();
}

// ---- readers

RHLType RHLight_Type(RH_LIGHT *light) {
    light_args const a(light);
    if (a.type == nullptr)
        return RHL_NONE;
    struct kind {
        char const *name;
        RHLType type;
    } const kinds[] = {{"ambient", RHL_AMBIENT}, {"distant", RHL_DISTANT}, {"eye", RHL_EYE}, {"point", RHL_POINT},
                       {"spot", RHL_SPOT}};
    for (kind const &k : kinds)
        if (a.is(k.name))
            return k.type;
    return RHL_NONE;
}

int RHLight_IsOn(RH_LIGHT *light) { return light != nullptr && light->active_state() != 0; }

int RHLight_BeamDistribution(RH_LIGHT *light, float *value) {
    return spot_real(light, "beam distribution", 2.0f, value);
}

int RHLight_ConeAngle(RH_LIGHT *light, float *value) { return spot_real(light, "cone angle", 60.0f, value); }

int RHLight_ConeDeltaAngle(RH_LIGHT *light, float *value) {
    return spot_real(light, "cone delta angle", 5.0f, value);
}

int RHLight_Color(RH_LIGHT *light, rgb_color *color) {
    light_args const a(light);
    if (color != nullptr)
        *color = rgb_color(1.0, 1.0, 1.0);
    if (a.count == 0)
        return 0;
    if (Render_Arg const *v = a.find("color"))
        if (color != nullptr) {
            Render_Color const c = *v;
            *color = rgb_color(c.red(), c.green(), c.blue());
        }
    return 1;
}

int RHLight_FallOff(RH_LIGHT *light, Fall_Off_Type *value) {
    light_args const a(light);
    if (value != nullptr)
        *value = FALL_OFF_CONSTANT;
    if (a.count == 0 || !spot_or_point(a))
        return 0;
    if (Render_Arg const *v = a.find("fall off"))
        if (value != nullptr)
            *value = (Fall_Off_Type)(int)*v;
    return 1;
}

int RHLight_Intensity(RH_LIGHT *light, float *value) {
    light_args const a(light);
    if (value != nullptr)
        *value = 1.0f;
    if (a.count == 0)
        return 0;
    if (Render_Arg const *v = a.find("intensity"))
        if (value != nullptr)
            *value = (float)(double)*v;
    return 1;
}

int RHLight_Shadows(RH_LIGHT *light) {
    light_args const a(light);
    Render_Arg const *v = a.count > 0 ? a.find("shadows") : nullptr;
    return v != nullptr && (int)*v != 0;
}

int RHLight_Location(RH_LIGHT *light, position *value) {
    light_args const a(light);
    if (value != nullptr)
        *value = position(1, 0, 0);
    if (a.count == 0 || !spot_or_point(a))
        return 0;
    if (value != nullptr)
        *value = a.point("location", position(1, 0, 0));
    return 1;
}

int RHLight_Target(RH_LIGHT *light, position *value) {
    light_args const a(light);
    if (value != nullptr)
        *value = position(0, 0, 0);
    if (a.count == 0 || !spot_or_point(a))
        return 0;
    if (value != nullptr)
        *value = a.point("to", position(0, 0, 0));
    return 1;
}

int RHLight_Direction(RH_LIGHT *light, unit_vector *value) {
    light_args const a(light);
    if (value != nullptr)
        *value = unit_vector(0, 0, -1);
    if (a.count == 0 || a.type == nullptr || a.is("ambient") || a.is("point"))
        return 0;
    vector const d = a.point("to", position(0, 0, 0)) - a.point("location", position(1, 0, 0));
    if (value != nullptr && d.len() > 0.0)
        *value = normalise(d);
    return 1;
}
