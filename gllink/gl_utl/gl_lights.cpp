/*
 * Turns light entities into OpenGL lights by compiling each one's settings into a display list
 * that the manager replays at draw time. A light copies the entity's values into its members and
 * compiles from those; eye lights are compiled again from the view at each draw. The manager keeps
 * a table of the light numbers in use and shows either its default light or the lights of its
 * list.
 */
#include "gllink/gl_utl/gl_lights.h"

#include <GL/gl.h>

#include <new>

#include "gllink/gl_utl/gl_emit.h"
#include "viewkit/display/rendering_context.h"
#include "viewkit/view/view3d.h"

// ---- GLLight

GLLight::GLLight(int number, RH_LIGHT *light) : render_light(light), number_(number) {
    // The base read the entity's switch and kind before this part was made.
    if (light != nullptr) {
        list_ = new GLList(1);
        CreateGlLightListFromRHLight();
    }
}

GLLight::GLLight(int number) : number_(number), position_(0, 0, 500), direction_(0, 0, 0) {
    // The type comes before the compile, which chooses what to record by it.
    set_type(RHL_EYE);
    list_ = new GLList(1);
    CreateGlLightListFromMembers();
}

GLLight::~GLLight() {
    // Without this the GL light would stay lit with its last settings after its list is gone.
    enable(false);
    delete list_;
}

void GLLight::enable(bool on) const {
    // GetLightID() answers -1 when no number is free, and GL_LIGHT0 plus a negative number names
    // no light.
    if (number_ < 0)
        return;
    mesa_calls const mesa;
    if (on)
        glEnable(GL_LIGHT0 + (GLenum)number_);
    else
        glDisable(GL_LIGHT0 + (GLenum)number_);
}

void GLLight::display_list() {
    // The list itself enables the light, so calling it is enough; a hidden light, or one with no
    // list, is switched off instead.
    if (is_displayed() && list_ != nullptr && list_->dl_id(0) != 0) {
        mesa_calls const mesa;
        glCallList(list_->dl_id(0));
    } else {
        enable(false);
    }
}

void GLLight::on() {
    enable(true);
    render_light::on();
}

void GLLight::off() {
    enable(false);
    render_light::off();
}

void GLLight::update() {
    render_light::update();
    CreateGlLightListFromRHLight();
}

void GLLight::draw(view3d *view) {
    render_light_manager *m = get_manager();
    if (m != nullptr)
        if (rendering_context *c = m->get_rendering_context())
            c->display_all(view);
}

void GLLight::erase(view3d *view) {
    render_light::erase(view);
    // Off before the redisplay, so that the picture is drawn again without this light.
    off();
    draw(view);
}

void GLLight::synch(position const &eye, position const &target) {
    position_ = eye;
    // From the eye towards the target: eye (0, 0, 500) and target (0, 0, 0) give (0, 0, -1).
    direction_ = normalise(target - eye);
    CreateGlLightListFromMembers();
}

void GLLight::CreateGlLightListFromRHLight() {
    RH_LIGHT *const e = get_entity();
    // A light without an entity, such as the default one, keeps the members it has.
    if (e == nullptr)
        return;
    RHLight_Intensity(e, &intensity_);
    RHLight_Color(e, &colour_);
    RHLight_Location(e, &position_);
    RHLight_Direction(e, &direction_);
    RHLight_ConeAngle(e, &cone_);
    CreateGlLightListFromMembers();
}

void GLLight::CreateGlLightListFromMembers() {
    if (list_ == nullptr || list_->dl_id(0) == 0 || number_ < 0)
        return;
    float const k[4] = {(float)colour_.red() * intensity_, (float)colour_.green() * intensity_,
                        (float)colour_.blue() * intensity_, 1};
    float const black[4] = {0, 0, 0, 1};
    GLenum const l = GL_LIGHT0 + (GLenum)number_;
    // GL_COMPILE records without running, so nothing takes effect until the list is called.
    // Positions and directions are then transformed by the modelview matrix of that moment.
    gl_new_list(list_->dl_id(0), GL_COMPILE);
    mesa_calls const mesa;
    switch (get_type()) {
    case RHL_AMBIENT: {
        float const at[4] = {0, 0, 0, 1};
        glLightfv(l, GL_POSITION, at);
        // With diffuse and specular black, only the ambient term is left, and the position has no
        // effect.
        glLightfv(l, GL_DIFFUSE, black);
        glLightfv(l, GL_SPECULAR, black);
        glLightfv(l, GL_AMBIENT, k);
        glEnable(l);
        break;
    }
    case RHL_DISTANT:
    case RHL_EYE:
    case RHL_POINT:
    case RHL_SPOT: {
        RHLType const t = get_type();
        if (t == RHL_DISTANT || t == RHL_EYE) {
            // A fourth component of 0 makes the light directional, and GL wants the vector towards
            // the source, hence the minus: direction (0, 0, -1) becomes (0, 0, 1, 0).
            float const at[4] = {(float)-direction_.x(), (float)-direction_.y(), (float)-direction_.z(), 0};
            glLightfv(l, GL_POSITION, at);
        } else {
            float const at[4] = {(float)position_.x(), (float)position_.y(), (float)position_.z(), 1};
            glLightfv(l, GL_POSITION, at);
        }
        if (t == RHL_SPOT) {
            float const along[4] = {(float)direction_.x(), (float)direction_.y(), (float)direction_.z(), 0};
            glLightfv(l, GL_SPOT_DIRECTION, along);
            glLightf(l, GL_SPOT_CUTOFF, cone_);
        }
        glLightfv(l, GL_DIFFUSE, k);
        glLightfv(l, GL_SPECULAR, k);
        glLightfv(l, GL_AMBIENT, black);
        glEnable(l);
        break;
    }
    // An unknown type leaves an empty list, which does not enable the light when called.
    default:
        break;
    }
    glEndList();
}

// ---- GLLightList

GLLightList::GLLightList(rendering_context *context) : render_light_manager(context) {
    // Stays 0 if the query sets nothing; the table is then empty and GetLightID() answers -1.
    GLint n = 0;
    {
        mesa_calls const mesa;
        glGetIntegerv(GL_MAX_LIGHTS, &n);
        glEnable(GL_LIGHTING);
    }
    if (n > 0) {
        slots_.assign((size_t)n, 0);
        count_ = n;
    }
    // Uses number 0 without marking slot 0, so GetLightID() can still give 0 to a listed light.
    // draw() shows one or the other.
    set_default_light(new GLLight(0));
}

// Finds the lowest free number but does not reserve it; SetID() must mark it as taken.
int GLLightList::GetLightID() const {
    for (int i = 0; i < count_; ++i)
        if (slots_[(size_t)i] == 0)
            return i;
    return -1;
}

void GLLightList::SetID(int slot, int value) {
    if (slot >= 0 && slot < count_)
        slots_[(size_t)slot] = (unsigned char)value;
}

void GLLightList::remove(render_light *light) {
    if (light == nullptr)
        return;
    SetID(static_cast<GLLight *>(light)->Id(), 0);
    render_light_manager::remove(light);
}

void GLLightList::draw(view3d *view) {
    if (view == nullptr)
        return;
    position const eye = view->get_eye(), target = view->get_target();
    toggle_default_light();
    auto *d = static_cast<GLLight *>(get_default_light());
    if (d != nullptr && d->is_displayed()) {
        d->synch(eye, target);
        d->display_list();
        // A displayed default light takes the place of the whole list.
        return;
    }
    init();
    while (render_light *r = next()) {
        auto *l = static_cast<GLLight *>(r);
        if (l->is_displayed()) {
            if (l->get_type() == RHL_EYE)
                l->synch(eye, target);
            l->on();
            l->display_list();
        } else {
            l->off();
        }
    }
}
