#pragma once
// renderware_context: the rendering context that draws through RenderWare. One scene per
// context, one clump per displayed top-level entity (a light entity's datum is its rw_light),
// lights through an rw_light_manager, an optional default light that follows the camera, a
// highlight material, a texture cache and the context's deformable figures. Every context of
// the process shares one camera, sized and aimed from each view before it is drawn or picked.

#include "intersct/interface/tk_list.h"
#include "kernel/kerndata/data/method.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/renderware/rw_types.h"
#include "rwlink/rw_utl/rw_utils.h"
#include "viewkit/display/rendering_context.h"

class renderware_deformable;

extern rendering_context_type const RenderWare_Context_Type;
rendering_context_type const &get_RenderWare_Context_Type();

// The "rwdisplay" method through which an entity class may give its own clump.
extern METHOD_ID const rwdisplay_method;

class RWDISPLAY_ARGS : public METHOD_ARGS {
public:
    // Both out: the clump the method made, and 1 when the clump keeps its own user data.
    _clump **clump;
    int *keep_data;
    RWDISPLAY_ARGS(_clump **c, int *keep) : clump(c), keep_data(keep) {}
    char const *id() const override;
};

class rw_deflist_object : public tk_list_object {
public:
    renderware_deformable *figure;
    explicit rw_deflist_object(renderware_deformable *f) : figure(f) {}
};

class renderware_context : public rendering_context {
public:
    static int m_nInstances;
    static int m_nIsOpen;
    static RwCamera *m_pCamera;
    static long m_nCamWidth, m_nCamHeight;
    static char m_pShapePath[1024];

private:
    RwScene *scene_ = nullptr;
    _rwlight *default_light_ = nullptr;
    int default_light_on_ = 0;
    vector default_direction_{0, 0, 0};
    _rwmaterial *highlight_material_ = nullptr;
    rw_texture_list textures_;
    tk_list deformables_;
    int eye_lights_ = 0;

protected:
    void init_rw();
    int check_camera(view3d *view, int);
    void setup_rendering_transforms(view3d *view);
    void make_camera_current(view3d *view);
    void copy_camera_to_view(view3d *view);

public:
    // The view is not used.
    explicit renderware_context(view3d *view = nullptr);
    renderware_context(renderware_context const &) = delete;
    renderware_context &operator=(renderware_context const &) = delete;
    ~renderware_context() override;

    void *find_data(ENTITY const *entity) const override;
    void update_transform(ENTITY *entity) override;
    void highlight(ENTITY *entity, int on) override;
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
    int pick(pick_manager *pm) override;
    rendering_figure *make_figure(ENTITY_LIST const &list, view3d *view) override;
    deformable_figure *make_deformable(ENTITY_LIST const &list, view3d *view) override;
    int dl_item_display_ok() override { return 0; }
    void debug(int) override {}
    rendering_context_type const &get_type() const override { return RenderWare_Context_Type; }

    virtual void AddClump(_clump *clump);
    virtual void RemoveClump(_clump *clump);

    _clump *GetClump(ENTITY const *entity) const { return (_clump *)find_data(entity); }
    RwScene *get_scene() const { return scene_; }
    rw_texture_list *get_texture_list() { return &textures_; }
    rw_deflist_object *add_deformable(renderware_deformable *d);
    void remove_deformable(renderware_deformable *d);
    int deformable_count() const { return deformables_.count(); }
    int IsDefLightOn() const { return default_light_on_; }
    void EyeLightAdded() { ++eye_lights_; }
    void EyeLightDeleted() { --eye_lights_; }
    int eye_light_count() const { return eye_lights_; }
    _rwlight *get_default_light() const { return default_light_; }
    _rwmaterial *get_highlight_material() const { return highlight_material_; }
    void enable_default_light(view3d *view);
    void disable_default_light();
    void set_default_light_direction(vector const *v);
    int set_background_image(char const *file, view3d *view);

    // 0 for a null path or one of 1024 characters or more, which leaves the stored one.
    static int set_shape_path(char const *path);
    static char const *get_shape_path();
};
