/*
 * Compiles an entity's faces and edges into display lists and replays them for drawing or picking.
 * A GLEntList counts the faces and edges, takes that many list names, then has a gl_sketch walk
 * the geometry and fill one slot for each, noting the face or edge as the slot's pick id. The
 * index moves on as lists are opened or filled, so the counting walk and the compiling walk must
 * agree. A single face is later redone by finding its slot through the pick id. A scene chains the
 * entries and deletes them.
 */
#include "gllink/gl_utl/gl_lists.h"

#include <GL/gl.h>
#include <string.h>

#include <new>

#include "gllink/gl_utl/gl_emit.h"
#include "gllink/gl_utl/gl_mesh.h"
#include "gllink/gl_utl/gl_modes.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/surface/surface.h"
#include "renderkit/intrface/rbase_callback.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/view_context.h"

gl_texture_image const *texture_list::load_texture(char const *) { return nullptr; }

unsigned gl_pick_names::name_of(ENTITY *e) {
    // The name is the size after the push, so the first entity gets 1 and 0 stays free to mean
    // none. An entity added twice gets two names.
    entities_.push_back(e);
    return (unsigned)entities_.size();
}

ENTITY *gl_pick_names::entity(unsigned name) const {
    return name >= 1 && name <= entities_.size() ? entities_[name - 1] : nullptr;
}

// ---- GLList

GLList::GLList(unsigned n) { make_lists(n); }

int GLList::make_lists(unsigned n) {
    // The upper limit is the largest int, the type gl_gen_lists() takes.
    if (n == 0 || n > 0x7fffffffu)
        return 0;
    names_ = new (std::nothrow) unsigned[n];
    pick_ids_ = new (std::nothrow) ENTITY *[n];
    highlights_ = new (std::nothrow) int[n];
    // No names are asked for when has_lists() finds the arrays missing, so a failed allocation
    // uses up none in GL. Both failures then share the clean-up below.
    unsigned const start = has_lists() ? gl_gen_lists((int)n) : 0;
    if (start == 0) {
        delete[] names_;
        delete[] pick_ids_;
        delete[] highlights_;
        names_ = nullptr;
        pick_ids_ = nullptr;
        highlights_ = nullptr;
        count_ = 0;
        start_ = 0;
        return 0;
    }
    count_ = n;
    start_ = start;
    owns_ = 1;
    for (unsigned i = 0; i < n; ++i) {
        // glGenLists() gives a run of consecutive names: start 5 with n 3 gives 5, 6 and 7.
        names_[i] = start + i;
        pick_ids_[i] = nullptr;
        highlights_[i] = 0;
    }
    return 1;
}

void GLList::free_lists() {
    // Only the owner deletes the names in GL; the arrays belong to each object and are freed
    // either way. Everything ends at null or zero, so a second call does nothing.
    if (start_ != 0 && names_ != nullptr && owns_) {
        mesa_calls const mesa;
        for (unsigned i = 0; i < count_; ++i)
            glDeleteLists(names_[i], 1);
    }
    delete[] names_;
    delete[] pick_ids_;
    delete[] highlights_;
    names_ = nullptr;
    pick_ids_ = nullptr;
    highlights_ = nullptr;
    count_ = 0;
    start_ = 0;
}

GLList::GLList(GLList const &other) { *this = other; }

GLList &GLList::operator=(GLList const &other) {
    if (this == &other)
        return *this;
    free_lists();
    count_ = other.count_;
    start_ = other.start_;
    call_singly_ = other.call_singly_;
    next_ = other.next_;
    // The copy has arrays of its own but shares the GL names, so it must not delete them. It can
    // draw only as long as the owner keeps them.
    owns_ = 0;
    if (other.has_lists()) {
        names_ = new unsigned[count_];
        pick_ids_ = new ENTITY *[count_];
        highlights_ = new int[count_];
        memcpy(names_, other.names_, count_ * sizeof *names_);
        memcpy(pick_ids_, other.pick_ids_, count_ * sizeof *pick_ids_);
        memcpy(highlights_, other.highlights_, count_ * sizeof *highlights_);
    }
    return *this;
}

GLList::~GLList() { free_lists(); }

unsigned GLList::dl_id(unsigned i) const { return has_lists() && i < count_ ? names_[i] : 0; }
ENTITY *GLList::pick_id(unsigned i) const { return has_lists() && i < count_ ? pick_ids_[i] : nullptr; }
void GLList::set_pick_id(unsigned i, ENTITY *value) {
    if (has_lists() && i < count_)
        pick_ids_[i] = value;
}
void GLList::set_highlight(unsigned i, int flag) {
    if (has_lists() && i < count_)
        highlights_[i] = flag;
}
int GLList::is_highlighted(unsigned i) const { return has_lists() && i < count_ ? highlights_[i] : 0; }

void GLList::call_lists(int pick, gl_pick_names *names) {
    if (!has_lists())
        return;
    mesa_calls const mesa;
    for (unsigned i = 0; i < count_; ++i) {
        // Each list is called under a name of its own, so a hit tells which face or edge was
        // struck. The pop after each call keeps the name stack level.
        if (pick)
            glPushName(names != nullptr ? names->name_of(pick_ids_[i]) : 0);
        glCallList(names_[i]);
        if (pick)
            glPopName();
    }
}

void GLList::draw(int pick, view3d *, gl_pick_names *names) { call_lists(pick, names); }

// ---- GLEntList

GLEntList::GLEntList(ENTITY *entity, texture_list *textures, unsigned mode) : textures_(textures), mode_(mode) {
    create_all_lists(entity);
}

GLEntList::~GLEntList() {
    // The header has a name of its own outside the slots; the base destructor sees to the slot
    // lists.
    if (header_ != 0) {
        mesa_calls const mesa;
        glDeleteLists(header_, 1);
    }
    header_ = 0;
}

void GLEntList::create_all_lists(ENTITY *entity) {
    free_lists();
    if (header_ != 0) {
        mesa_calls const mesa;
        glDeleteLists(header_, 1);
        header_ = 0;
    }
    entity_ = entity;
    highlighted_ = 0;
    int faces = 0, edges = 0;
    EntityCount(entity, faces, edges);
    long const n = (long)faces + edges;
    // With no faces or edges count_ stays 0, and draw() returns at once.
    if (n <= 0)
        return;
    if (!make_lists((unsigned)n)) {
        // Kept so that the entry stays valid and every draw tries again.
        count_ = (unsigned)n;
        return;
    }
    header_ = gl_gen_lists(1);
    // If no header name was given, the slots stay uncompiled, and header_ at 0 makes draw() start
    // over.
    if (header_ != 0)
        build_all_lists();
}

void GLEntList::rebuild(rgb_color const *colour) {
    if (header_ == 0 || !has_lists())
        return;
    // The walk below notes the pick ids again; until then no slot may claim a face it held before.
    // The list names are reused, and opening a list again replaces its contents.
    for (unsigned i = 0; i < count_; ++i)
        pick_ids_[i] = nullptr;
    gl_sketch sketch(this, mode_);
    if (colour != nullptr)
        sketch.force_color(*colour);
    sketch.sketch_entity_geometry(entity_, 0);
}

void GLEntList::build_all_lists() { rebuild(nullptr); }
void GLEntList::build_all_lists(rgb_color const &colour) { rebuild(&colour); }

void GLEntList::face_list(FACE *face, rgb_color const *colour) {
    if (face == nullptr)
        return;
    // When the entry was made from this very face, the whole entry is rebuilt, with no slot
    // search.
    if ((ENTITY *)face == entity_) {
        rebuild(colour);
        return;
    }
    int const i = find_face_idx(face);
    if (i < 0 || header_ == 0)
        return;
    gl_sketch sketch(this, mode_);
    // Confines the sketch to this face and its slot, so the other lists stay as they are.
    sketch.entity_only(face, i);
    if (colour != nullptr)
        sketch.force_color(*colour);
    sketch.sketch_entity_geometry(face, 0);
}

void GLEntList::build_face_list(FACE *face) { face_list(face, nullptr); }
void GLEntList::build_face_list(FACE *face, rgb_color const &colour) { face_list(face, &colour); }

int GLEntList::find_face_idx(FACE *face) const {
    if (!has_lists() || face == nullptr)
        return -1;
    for (unsigned i = 0; i < count_; ++i)
        if (pick_ids_[i] == (ENTITY *)face)
            return (int)i;
    return -1;
}

// Sets the flag alone; the compiled list keeps its colours until it is built again.
void GLEntList::set_face_highlight(FACE *face, int on) {
    int const i = find_face_idx(face);
    if (i >= 0)
        highlights_[i] = on;
}

int GLEntList::is_face_highlighted(FACE *face) const {
    int const i = find_face_idx(face);
    return i >= 0 ? highlights_[i] : 0;
}

void GLEntList::draw(int pick, view3d *view, gl_pick_names *names) {
    if (count_ == 0)
        return;
    if (header_ == 0 || !has_lists()) {
        create_all_lists(entity_);
        // Recurses only once both conditions for drawing hold, so it goes one level deep at most.
        // Otherwise the next draw tries again.
        if (header_ != 0 && has_lists())
            draw(pick, view, names);
        return;
    }
    Render_Mode mode = Render_Mode(2);
    rh_get_render_mode(mode);
    unsigned const fill = GetGLFillMode();
    {
        mesa_calls const mesa;
        glShadeModel((int)mode == 0 ? GL_FLAT : GL_SMOOTH);
        // Set at draw time, outside the lists, so a new fill mode needs no recompile.
        glPolygonMode(GL_FRONT_AND_BACK, fill);
        if (fill == GL_POINT) {
            // Without lighting the materials have no effect, and the colour comes from the
            // glColor3d() recorded by gl_sketch::generate().
            glDisable(GL_LIGHTING);
            if (view != nullptr)
                glPointSize((float)view->get_view_context().get_point_size());
        } else if (fill == GL_LINE) {
            glDisable(GL_LIGHTING);
            if (view != nullptr)
                glLineWidth((float)view->get_view_context().get_line_width());
        } else {
            glEnable(GL_LIGHTING);
        }
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
        // The entity's name lies under the names pushed by call_lists(). With a fresh table and
        // two faces, the entity is 1 and the faces 2 and 3, so hits read (1, 2) and (1, 3).
        if (pick)
            glPushName(names != nullptr ? names->name_of(entity_) : 0);
    }
    call_lists(pick, names);
    if (pick) {
        mesa_calls const mesa;
        glPopName();
    }
}

// ---- GLSceneList

GLSceneList &GLSceneList::operator=(GLSceneList const &other) {
    head_ = other.head_;
    tail_ = other.tail_;
    return *this;
}

GLSceneList::~GLSceneList() {
    if (head_ != nullptr)
        delete_all();
}

// Appends, so items are drawn in the order they were added. The scene now owns the item, and as
// the link is inside the item, it can be in one scene only.
void GLSceneList::add_item(GLList *item) {
    if (item == nullptr)
        return;
    item->set_next(nullptr);
    if (tail_ != nullptr)
        tail_->set_next(item);
    else
        head_ = item;
    tail_ = item;
}

int GLSceneList::remove_item(GLList *item) {
    GLList *prev = nullptr;
    for (GLList *l = head_; l != nullptr; prev = l, l = l->next()) {
        if (l != item)
            continue;
        if (prev != nullptr)
            prev->set_next(l->next());
        else
            head_ = l->next();
        // Taking C from A, B, C moves the tail back to B. Taking the only item finds prev null,
        // which empties both ends.
        if (tail_ == l)
            tail_ = prev;
        // The item is unlinked but not deleted, so it is the caller's again.
        l->set_next(nullptr);
        return 1;
    }
    return 0;
}

void GLSceneList::delete_all() {
    GLList *l = head_;
    head_ = tail_ = nullptr;
    while (l != nullptr) {
        // The link is read first because it goes with the item.
        GLList *const n = l->next();
        delete l;
        l = n;
    }
}

void GLSceneList::draw(int pick, view3d *view, gl_pick_names *names) {
    for (GLList *l = head_; l != nullptr; l = l->next())
        l->draw(pick, view, names);
}

// ---- gl_sketch

gl_sketch::gl_sketch(GLEntList *entry, unsigned mode) : entry_(entry), mode_(mode) {}

// dl_id() answers 0 past the end, so this also stops a walk that meets more faces or edges than
// were counted.
bool gl_sketch::slot_ok(int i) const { return entry_ != nullptr && i >= 0 && entry_->dl_id((unsigned)i) != 0; }

// Called while a list is open, so the state set here is recorded in that list. A forced colour
// replaces the base colour only; the reflection factors and the specular colour still come from
// the properties.
void gl_sketch::generate(render_sketch_props const &props, int forced) {
    double r = props.red, g = props.green, b = props.blue;
    if (forced) {
        r = forced_.red();
        g = forced_.green();
        b = forced_.blue();
    }
    mesa_calls const mesa;
    gl_texture_image const *image = nullptr;
    if (entry_ != nullptr && entry_->textures() != nullptr && props.texture_name != nullptr &&
        props.texture_name[0] != '\0')
        image = entry_->textures()->load_texture(props.texture_name);
    if (image != nullptr) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
        glTexImage2D(image->target, 0, image->components, image->width, image->height, image->border,
                     image->format, image->type, image->pixels);
        // GL_MODULATE multiplies the texture by the lit colour, so a white base leaves the image's
        // own colours.
        r = g = b = 1.0;
    } else {
        // A list called earlier may have left texturing on.
        glDisable(GL_TEXTURE_2D);
    }
    // Base colour times factor: red 0.8 with ambient 0.5 gives 0.4.
    float const ambient[4] = {(float)(r * props.ambient), (float)(g * props.ambient), (float)(b * props.ambient), 1};
    float const diffuse[4] = {(float)(r * props.diffuse), (float)(g * props.diffuse), (float)(b * props.diffuse), 1};
    float const specular[4] = {(float)(props.specular_red * props.specular),
                               (float)(props.specular_green * props.specular),
                               (float)(props.specular_blue * props.specular), 1};
    float const emission[4] = {0, 0, 0, 1};
    int const shininess = (int)props.exponent;
    GL_CullMode const cull = GetGLCullMode();
    // Two sides in the properties count only under CULL_FROM_PROPERTIES. CULL_NEVER makes even a
    // one-sided face two-sided, and any other mode culls the back even when sides is 2.
    bool const two = (props.sides > 1 && cull == CULL_FROM_PROPERTIES) || cull == CULL_NEVER;
    GLenum const faces = two ? GL_FRONT_AND_BACK : GL_FRONT;
    if (two) {
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        glDisable(GL_CULL_FACE);
    } else {
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    glMaterialfv(faces, GL_AMBIENT, ambient);
    glMaterialfv(faces, GL_DIFFUSE, diffuse);
    glMaterialfv(faces, GL_SPECULAR, specular);
    glMaterialfv(faces, GL_EMISSION, emission);
    glMateriali(faces, GL_SHININESS, shininess);
    glColor3d(r, g, b);
}

// An edge's list stays open after its notification, waiting for polylines. GL does not allow one
// list to be opened inside another, so the notifications that open lists call this first; the flag
// avoids an unmatched glEndList().
void gl_sketch::close_edge_list() {
    if (!edge_open_)
        return;
    edge_open_ = 0;
    mesa_calls const mesa;
    glEndList();
}

// Only marks the change; the materials go into the next list that is compiled. Later lists without
// materials inherit them, because call_lists() replays the slots in order.
void gl_sketch::new_props_notification(render_sketch_props const &) { changed_ = 1; }
void gl_sketch::restore_props_notification(render_sketch_props const &) { changed_ = 1; }

RH_SKETCH_NOTIFY_RES gl_sketch::entity_notification(ENTITY *, render_sketch_props const &, transf const *) {
    close_edge_list();
    changed_ = 1;
    // Redoing a single face leaves the header list alone.
    if (only_ != nullptr)
        return RH_SKETCH_CONTINUE;
    if (entry_ != nullptr && entry_->header_id() != 0) {
        gl_new_list(entry_->header_id(), GL_COMPILE);
        mesa_calls const mesa;
        glEndList();
    }
    return RH_SKETCH_FACET;
}

RH_SKETCH_NOTIFY_RES gl_sketch::face_notification(FACE *face, render_sketch_props const &, transf const *) {
    close_edge_list();
    int left = 0;
    if (face->geometry() != nullptr)
        left = face->geometry()->equation().left_handed_uv() ? 1 : 0;
    // A left-handed surface and a reversed sense each turn the facets round, and together they
    // cancel: 1 ^ 1 gives 0. Kept for the mesh notification that follows.
    reverse_ = left ^ (face->sense() ? 1 : 0);
    if (only_ != nullptr)
        return face == only_ ? RH_SKETCH_FACET : RH_SKETCH_STOP;
    // Notes the face without moving index_; the mesh notification moves it once the list is
    // filled.
    if (slot_ok(index_))
        entry_->set_pick_id((unsigned)index_, face);
    return RH_SKETCH_CONTINUE;
}

RH_SKETCH_NOTIFY_RES gl_sketch::edge_notification(EDGE *edge, render_sketch_props const &props, transf const *) {
    close_edge_list();
    if (only_ != nullptr) {
        if ((ENTITY *)edge != (ENTITY *)only_)
            return RH_SKETCH_STOP;
    } else if (slot_ok(index_)) {
        entry_->set_pick_id((unsigned)index_, (ENTITY *)edge);
    }
    // A list opened only for an edge that is drawn: its polylines close it.
    if (!slot_ok(index_))
        return RH_SKETCH_STOP;
    gl_new_list(entry_->dl_id((unsigned)index_), GL_COMPILE);
    edge_open_ = 1;
    // Moved on at once, since the polylines go to the list now open and not to the slot index_
    // names.
    ++index_;
    if (changed_) {
        // Kept because polyline_notification() is given no properties of its own.
        if (force_)
            saved_ = props;
        generate(props, force_);
        changed_ = 0;
    }
    return RH_SKETCH_CONTINUE;
}

RH_SKETCH_NOTIFY_RES gl_sketch::indexed_mesh_notification(INDEXED_MESH *mesh, render_sketch_props const &props,
                                                          transf const *t) {
    close_edge_list();
    if (!slot_ok(index_))
        return RH_SKETCH_STOP;
    gl_new_list(entry_->dl_id((unsigned)index_), mode_);
    if (changed_) {
        generate(props, force_);
        changed_ = 0;
    }
    MeshToGL(mesh, t, reverse_);
    if (only_ == nullptr)
        ++index_;
    else if (force_)
        generate(props, 0);
    mesa_calls const mesa;
    glEndList();
    return RH_SKETCH_STOP;
}

void gl_sketch::polyline_notification(int count, position const *points) {
    if (!edge_open_ || points == nullptr)
        return;
    mesa_calls const mesa;
    glLineWidth(2.0f);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < count; ++i)
        glVertex3f((float)points[i].x(), (float)points[i].y(), (float)points[i].z());
    glEnd();
    // As for a mesh, the edge's own properties follow the forced ones within the list.
    if (only_ != nullptr && force_)
        generate(saved_, 0);
}

// The last edge has no later notification to close its list.
void gl_sketch::end_notification() { close_edge_list(); }

// ---- entries

void EntityCount(ENTITY *entity, int &faces, int &edges) {
    // Both results are overwritten, not added to.
    sketch_count count;
    count.sketch_entity_geometry(entity, 0);
    faces = count.get_num_faces();
    edges = count.get_num_edges();
}

// The caller owns the entry; adding it to a GLSceneList hands it over. An entry that is not valid
// is deleted here and answered as null.
GLEntList *CreateGLEntListFromEntity(ENTITY *entity, texture_list *textures, unsigned mode) {
    GLEntList *entry = new GLEntList(entity, textures, mode);
    if (entry->is_valid())
        return entry;
    delete entry;
    return nullptr;
}
