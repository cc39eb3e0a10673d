/*
 * Draws two kinds of figure through OpenGL: one replays display lists built from its entities at
 * construction, the other runs the immediate callback and issues each primitive as it is added. In
 * both, draw() only asks the context to display everything, while draw_figure() does the drawing
 * between a push and a pop of the modelview matrix. The deformable figure remembers the mode and
 * colour it last set, so that a run of like primitives sets its materials once.
 */
#include "gllink/gl_ctx/gl_figures.h"

#include <GL/gl.h>

#include "gllink/gl_ctx/gl_context.h"
#include "gllink/gl_utl/gl_emit.h"
#include "gllink/gl_utl/gl_mesh.h"
#include "gllink/gl_utl/gl_modes.h"
#include "kernel/kernutil/vector/position.h"

namespace {

gl_material_fn material_hook = nullptr;

// Saves the modelview matrix before multiplying the transform onto it. Each call needs one
// pop_transform(), or the matrix stack keeps growing.
void push_transform(transf const &t) {
    double m[16];
    transfToGLMatrix(t, m);
    mesa_calls const mesa;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixd(m);
}

void pop_transform() {
    mesa_calls const mesa;
    // Set again because the drawing in between may have left another matrix mode current, and
    // glPopMatrix() pops the stack of the current mode.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

}  // namespace

gl_material_fn set_gl_material_hook(gl_material_fn hook) {
    gl_material_fn const was = material_hook;
    material_hook = hook;
    return was;
}

// ---- gl_figure

gl_figure::gl_figure(ENTITY_LIST const &entities, gl_context *context, texture_list *textures)
    : context_(context) {
    for (int i = 0; i < entities.count(); ++i) {
        ENTITY *const e = entities[i];
        // A deleted entry holds a marker that is no entity, so it must be skipped before it is
        // used as one.
        if (e == nullptr || e == LIST_ENTRY_DELETED)
            continue;
        if (GLEntList *entry = CreateGLEntListFromEntity(e, textures, GL_COMPILE))
            scene_.add_item(entry);
    }
}

// Deletes the entries, which the scene owns, and leaves the scene empty for its own destructor.
gl_figure::~gl_figure() { scene_.delete_all(); }

void gl_figure::draw_figure(view3d *view) {
    if (scene_.Head() == nullptr)
        return;
    push_transform(get_transform());
    scene_.draw(0, view);
    pop_transform();
}

void gl_figure::draw(view3d *view) {
    if (context_ == nullptr)
        return;
    // This figure is the current one only while the display runs; clearing it afterwards keeps the
    // context from holding a pointer to it.
    context_->set_current_figure(this);
    context_->display_all(view);
    context_->set_current_figure(nullptr);
    drawn_ = 1;
}

void gl_figure::erase(view3d *view, int keep) {
    // Redisplays only if draw() ran since the last erase. Unlike draw(), the redisplay runs
    // without this figure set as current.
    if (keep != 0 || !drawn_ || context_ == nullptr)
        return;
    context_->display_all(view);
    drawn_ = 0;
}

// ---- gl_deformable

gl_deformable::gl_deformable(ENTITY_LIST const *entities, gl_context *context)
    : deformable_figure(entities), context_(context) {
    if (context_ != nullptr)
        context_->add_deformable(this);
}

// The context is used here once more, so it must outlive the figure.
gl_deformable::~gl_deformable() {
    if (context_ != nullptr)
        context_->remove_deformable(this);
}

void gl_deformable::draw(view3d *view) {
    if (context_ != nullptr)
        context_->display_all(view);
}

void gl_deformable::draw_figure(view3d *) {
    immediate_callback const cb = get_immediate_callback();
    if (cb == nullptr)
        return;
    // Other drawing may have changed the GL materials since the last call; 0 matches no
    // primitive's mode, so the first one sets them afresh.
    mode_ = 0;
    push_transform(get_transform());
    cb(&get_entities(), this);
    pop_transform();
}

void *gl_deformable::add_mesh(INDEXED_MESH *mesh, rgb_color const &colour, int sides, int a, int b) {
    // Two red meshes in a row set the materials once. A blue mesh after a red one sets them again,
    // and so does a red mesh after a red polyline, because mode_ is then 3.
    if (mode_ != 1 || colour != colour_) {
        float const ad[4] = {(float)colour.red(), (float)colour.green(), (float)colour.blue(), 1};
        float const black[4] = {0, 0, 0, 1};
        mesa_calls const mesa;
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, ad);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
        glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 0);
        if (sides < 2) {
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        } else {
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
            glDisable(GL_CULL_FACE);
        }
        mode_ = 1;
        colour_ = colour;
        if (material_hook != nullptr)
            material_hook(mode_, colour_);
    }
    // A logical exclusive or: a=1, b=0 gives true, while a=4, b=1 gives false, since any nonzero
    // value counts as set.
    MeshToGL(mesh, nullptr, (a != 0) != (b != 0));
    return nullptr;
}

void *gl_deformable::add_mesh(INDEXED_MESH *mesh, RH_MATERIAL *, int a, int b) {
    if (mode_ != 1) {
        float ambient, diffuse, specular, emission;
        int shininess;
        GetDefaultGLSurfaceProps(ambient, diffuse, specular, emission, shininess);
        float const green[4] = {0, 1, 0, 1};
        float const s[4] = {specular, specular, specular, 1};
        float const e[4] = {emission, emission, emission, 1};
        mesa_calls const mesa;
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        glDisable(GL_CULL_FACE);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, green);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, s);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, e);
        glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
        mode_ = 1;
        // Recorded so that a coloured add_mesh() that follows compares its colour with what GL now
        // holds.
        colour_ = rgb_color(0, 1, 0);
        if (material_hook != nullptr)
            material_hook(mode_, colour_);
    }
    MeshToGL(mesh, nullptr, (a != 0) != (b != 0));
    return nullptr;
}

// Points and lines are sent without normals, so their colour goes into the emission term, which
// lighting adds whatever the lights are; the other terms are black.
void gl_deformable::line_materials(rgb_color const &colour, int mode) {
    if (mode_ == mode && !(colour != colour_))
        return;
    float ambient, diffuse, specular, emission;
    int shininess;
    GetDefaultGLSurfaceProps(ambient, diffuse, specular, emission, shininess);
    float const black[4] = {0, 0, 0, 1};
    float const glow[4] = {(float)colour.red(), (float)colour.green(), (float)colour.blue(), 1};
    mesa_calls const mesa;
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, glow);
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    mode_ = mode;
    colour_ = colour;
    if (material_hook != nullptr)
        material_hook(mode_, colour_);
}

void *gl_deformable::add_marker(position &p, marker_type, rgb_color const &colour, float size) {
    line_materials(colour, 2);
    mesa_calls const mesa;
    glPointSize(size);
    glBegin(GL_POINTS);
    glVertex3f((float)p.x(), (float)p.y(), (float)p.z());
    glEnd();
    return nullptr;
}

void *gl_deformable::add_polyline(int count, position *const points, rgb_color const &colour, float width) {
    line_materials(colour, 3);
    // Tested after the materials are set, so even an empty polyline leaves mode_ at 3.
    if (points == nullptr || count <= 0)
        return nullptr;
    mesa_calls const mesa;
    glLineWidth(width);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < count; ++i)
        glVertex3f((float)points[i].x(), (float)points[i].y(), (float)points[i].z());
    glEnd();
    return nullptr;
}
