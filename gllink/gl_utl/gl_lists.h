#pragma once
// What the OpenGL driver keeps of an entity: one display list per face and per edge in sketch
// order, plus a header list, compiled by gl_sketch from the faceter's meshes and the edges'
// polylines; and the scene list that owns a chain of entries.

#include <vector>

#include "viewkit/color/rgb_color.h"
#include "viewkit/sketch/render_sketch.h"

class ENTITY;
class FACE;
class EDGE;
class view3d;

// A texture picture as OpenGL takes it.
struct gl_texture_image {
    unsigned target = 0;
    int components = 0, width = 0, height = 0, border = 0;
    unsigned format = 0, type = 0;
    void const *pixels = nullptr;
};

// The textures of a context by file name. Until textures are read every face is untextured.
class texture_list {
public:
    texture_list() = default;
    texture_list(texture_list const &) = delete;
    texture_list &operator=(texture_list const &) = delete;
    virtual ~texture_list() = default;
    virtual gl_texture_image const *load_texture(char const *name);
};

// Pick names of one pick: small numbers pushed on the name stack, turned back into the entities
// they stand for (a pointer does not fit a name). Name 0 stands for nothing.
class gl_pick_names {
    std::vector<ENTITY *> entities_;

public:
    unsigned name_of(ENTITY *e);
    ENTITY *entity(unsigned name) const;
    unsigned count() const { return (unsigned)entities_.size(); }
    void clear() { entities_.clear(); }
};

class GLList {
protected:
    unsigned count_ = 0;
    unsigned *names_ = nullptr;
    unsigned start_ = 0;
    ENTITY **pick_ids_ = nullptr;
    int *highlights_ = nullptr;
    int call_singly_ = 1;
    GLList *next_ = nullptr;
    // A copy calls the same lists but leaves deleting them to the entry it was copied from.
    int owns_ = 1;

    // n lists in one block with their arrays; on failure nothing is kept and the answer is 0.
    int make_lists(unsigned n);
    void free_lists();
    // The lists exist: every walk over them goes by this, never by the count alone.
    bool has_lists() const { return names_ != nullptr && pick_ids_ != nullptr && highlights_ != nullptr; }
    void call_lists(int pick, gl_pick_names *names);

public:
    GLList() = default;
    explicit GLList(unsigned n);
    GLList(GLList const &other);
    GLList &operator=(GLList const &other);
    virtual ~GLList();

    // In pick mode each list is called with a name of the table pushed around it (name 0 without one).
    virtual void draw(int pick, view3d *view, gl_pick_names *names = nullptr);

    unsigned count() const { return count_; }
    unsigned start_id() const { return start_; }
    unsigned dl_id(unsigned i) const;
    ENTITY *pick_id(unsigned i) const;
    void set_pick_id(unsigned i, ENTITY *value);
    void set_highlight(unsigned i, int flag);
    int is_highlighted(unsigned i) const;
    GLList *next() const { return next_; }
    void set_next(GLList *n) { next_ = n; }
};

class GLEntList : public GLList {
    unsigned header_ = 0;
    int highlighted_ = 0;
    ENTITY *entity_ = nullptr;
    texture_list *textures_ = nullptr;
    unsigned mode_;

    void create_all_lists(ENTITY *entity);
    void rebuild(rgb_color const *colour);
    void face_list(FACE *face, rgb_color const *colour);

public:
    GLEntList(ENTITY *entity, texture_list *textures, unsigned mode);
    GLEntList(GLEntList const &) = delete;
    GLEntList &operator=(GLEntList const &) = delete;
    ~GLEntList() override;

    void draw(int pick, view3d *view, gl_pick_names *names = nullptr) override;

    int is_valid() const { return header_ != 0 || count_ != 0; }
    int is_highlighted() const { return highlighted_; }
    void set_highlight(int on) { highlighted_ = on; }
    using GLList::is_highlighted;
    using GLList::set_highlight;

    unsigned header_id() const { return header_; }
    ENTITY *entity() const { return entity_; }
    texture_list *textures() const { return textures_; }
    unsigned list_mode() const { return mode_; }

    void build_all_lists();
    void build_all_lists(rgb_color const &colour);
    void build_face_list(FACE *face);
    void build_face_list(FACE *face, rgb_color const &colour);
    void set_face_highlight(FACE *face, int on);
    int is_face_highlighted(FACE *face) const;
    int find_face_idx(FACE *face) const;
};

class GLSceneList {
    GLList *head_ = nullptr;
    GLList *tail_ = nullptr;

public:
    GLSceneList() = default;
    GLSceneList(GLSceneList const &) = delete;
    GLSceneList &operator=(GLSceneList const &other);
    ~GLSceneList();
    GLList *Head() const { return head_; }
    GLList *Tail() const { return tail_; }
    void add_item(GLList *item);
    int remove_item(GLList *item);
    void delete_all();
    void draw(int pick, view3d *view, gl_pick_names *names = nullptr);
};

class gl_sketch : public render_sketch {
    int force_ = 0;
    rgb_color forced_;
    int changed_ = 0;
    int reverse_ = 0;
    GLEntList *entry_;
    int index_ = 0;
    FACE *only_ = nullptr;
    render_sketch_props saved_;
    unsigned mode_;
    int edge_open_ = 0;  // an edge's list is open for its polylines

    void generate(render_sketch_props const &props, int forced);
    void close_edge_list();
    bool slot_ok(int i) const;

public:
    gl_sketch(GLEntList *entry, unsigned mode);

    void entity_only(FACE *face, int index) {
        only_ = face;
        index_ = index;
    }
    void force_color(rgb_color const &c) {
        force_ = 1;
        forced_ = c;
    }
    int current_index() const { return index_; }
    // An edge's own properties, kept while its colour is forced.
    render_sketch_props const &saved_props() const { return saved_; }

    void new_props_notification(render_sketch_props const &) override;
    void restore_props_notification(render_sketch_props const &) override;
    RH_SKETCH_NOTIFY_RES entity_notification(ENTITY *, render_sketch_props const &, transf const *) override;
    RH_SKETCH_NOTIFY_RES face_notification(FACE *, render_sketch_props const &, transf const *) override;
    RH_SKETCH_NOTIFY_RES edge_notification(EDGE *, render_sketch_props const &, transf const *) override;
    RH_SKETCH_NOTIFY_RES indexed_mesh_notification(INDEXED_MESH *, render_sketch_props const &,
                                                   transf const *) override;
    void polyline_notification(int count, position const *points) override;
    void end_notification() override;
};

// Null when the entity has neither faces nor edges.
GLEntList *CreateGLEntListFromEntity(ENTITY *entity, texture_list *textures, unsigned mode);
void EntityCount(ENTITY *entity, int &faces, int &edges);
