#pragma once
// The OpenGL rendering context: one OpenGL context per view, all sharing the display lists of
// one shared context; entities drawn from their display-list entries, lights from the light
// manager, picks through the selection buffer.

#include "gllink/gl_ctx/gl_figures.h"
#include "gllink/gl_utl/gl_lights.h"
#include "gllink/gl_utl/gl_lists.h"
#include "gllink/gl_utl/gl_texture.h"
#include "outside/win32/windows.h"
#include "viewkit/display/rendering_context.h"

struct gl_context_data {
    HDC dc = nullptr;
    HGLRC rc = nullptr;
    PIXELFORMATDESCRIPTOR pfd{};
    int format = 0;  // chosen once
    HPALETTE palette = nullptr;
    // Rendering to a bitmap: the memory bitmap, what it replaced in the context, its size.
    HBITMAP bitmap = nullptr;
    HGDIOBJ replaced = nullptr;
    int width = 0, height = 0, bits = 0;
};

class gl_context : public rendering_context {
    GLSceneList scene_;
    gl_texture_list textures_;
    int updating_ = 0;
    int to_bitmap_ = 0;
    gl_context_data *shared_ = nullptr;
    gl_context_data *bitmap_data_ = nullptr;
    gl_figure *figure_ = nullptr;  // set while a figure asks to be drawn
    tk_list deformables_;

    void prepare(gl_context_data *data, view3d *view, int to_bitmap);
    void make_bitmap(gl_context_data *data, view3d *view);
    static void release_bitmap(gl_context_data *data);
    void choose_format(gl_context_data *data);
    void make_palette(gl_context_data *data);
    static void free_data(gl_context_data *data);
    static void initial_state();

protected:
    virtual void do_construct() {}

public:
    gl_context();
    gl_context(gl_context const &) = delete;
    gl_context &operator=(gl_context const &) = delete;
    ~gl_context() override;

    void *find_data(ENTITY const *entity) const override;
    void update(ENTITY *entity) override;
    void highlight(ENTITY *entity, int on) override;
    void add_view(view3d *view) override;
    void remove_view(view3d *view) override;
    void SetRenderToBitmap(int on) override { to_bitmap_ = on; }
    int GetRenderToBitmap() override { return to_bitmap_; }
    void *compute_data(ENTITY *entity) override;
    render_light *compute_light(ENTITY *entity) override;
    void delete_data(ENTITY *entity, void *data) override;
    void set_data_color(ENTITY *entity, rgb_color const &color, void *data) override;
    void display_in_view(ENTITY *entity, view3d *view, void *data) override;
    void erase_from_view(ENTITY *, view3d *, void *) override {}
    void highlight_in_view(ENTITY *entity, int on, view3d *view, void *data) override;
    void display_all(view3d *view) override;
    void refresh(view3d *view) override { display_all(view); }
    int is_highlighted(ENTITY const *entity) const override;
    int pick(pick_manager *manager) override;
    rendering_figure *make_figure(ENTITY_LIST const &list, view3d *view) override;
    deformable_figure *make_deformable(ENTITY_LIST const &list, view3d *view) override;
    int dl_item_display_ok() override { return 0; }
    void debug(int) override {}
    rendering_context_type const &get_type() const override;
    virtual void AddDLtoCtxList(GLSceneList *scene, GLList *entry);
    virtual void RemoveDLfromCtxList(GLSceneList *scene, GLList *entry);

    gl_context_data *Get_gl_context_data(view3d *view);
    void make_current(view3d *view, gl_context_data *data);
    // The active view's context made current; false when that view has none of this context's
    // data (true when there is no active view).
    bool make_active_view_current();
    void setup_rendering_transforms(view3d *view, int pick);
    int share_lists(gl_context_data *shared, gl_context_data *other);
    void swap_buffers(view3d *view, gl_context_data *data);
    void draw_to_bitmap(int flag, view3d *view);
    gl_context_data *bitmap_data() const { return bitmap_data_; }
    void shutdown();
    gl_deflist_object *add_deformable(gl_deformable *figure);
    void remove_deformable(gl_deformable *figure);
    void set_current_figure(gl_figure *figure) { figure_ = figure; }
    gl_figure *current_figure() const { return figure_; }

    GLSceneList &scene() { return scene_; }
    gl_texture_list &textures() { return textures_; }
    gl_context_data *shared_data() const { return shared_; }
};

// Palette entry i's channel of the given size and shift: 0 for a channel of no bits.
BYTE gl_palette_channel(int i, int bits, int shift);
// The selection buffer's largest size in names.
constexpr int gl_largest_select_buffer = 65536;
