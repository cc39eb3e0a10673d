// The RenderWare rendering context: library life, the shared camera, drawing, highlighting and
// picking.

#include "rwlink/rw_context/rw_context.h"

#include <string.h>

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kernapi/api/tolerance_compare.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "outside/renderware/rw_camera.h"
#include "outside/win32/alerts.h"
#include "rwlink/rw_context/rw_figure.h"
#include "rwlink/rw_intf/rw_interface.h"
#include "rwlink/rw_lib/rw_library_ops.h"
#include "rwlink/rw_light/rw_light.h"
#include "rwlink/rw_sketch/rw_sketch.h"
#include "viewkit/display/display_api.h"
#include "viewkit/display/display_attrib.h"
#include "viewkit/display/entity_display.h"
#include "viewkit/pick/pick_manager.h"
#include "viewkit/sketch/render_sketch.h"
#include "viewkit/sketch/sketch_methods.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/viewport_manager.h"

rendering_context_type const &get_RenderWare_Context_Type() { return RenderWare_Context_Type; }

char const *RWDISPLAY_ARGS::id() const { return "rwdisplay"; }

// These statics are shared by all contexts: m_nInstances counts the live ones, and the last to go
// destroys the camera and closes the library. m_nCamWidth and m_nCamHeight are the size the camera
// was last made at.
int renderware_context::m_nInstances = 0;
int renderware_context::m_nIsOpen = 0;
RwCamera *renderware_context::m_pCamera = nullptr;
long renderware_context::m_nCamWidth = 0;
long renderware_context::m_nCamHeight = 0;
char renderware_context::m_pShapePath[1024] = "";

namespace {

unit_vector read_frame(int (*reader)(RwCamera const *, double[3])) {
    double v[3] = {0, 0, 0};
    if (renderware_context::m_pCamera != nullptr)
        reader(renderware_context::m_pCamera, v);
    return unit_vector(v[0], v[1], v[2]);
}

}  // namespace

renderware_context::renderware_context(view3d *) {
    init_rw();
    // With the library closed no scene or light manager is made; display_all, compute_data and
    // pick return early when scene_ is null.
    if (!m_nIsOpen) {
        default_direction_ = vector(1, -1, -1);
        return;
    }
    scene_ = rwl_create_scene();
    if (scene_ == nullptr)
        obri_printf("Error creating RW scene\n");
    set_light_manager(new rw_light_manager(this));
    // The path buffer is shared: while it is empty it is filled from the library, and once set it
    // is applied again for each new context.
    if (m_pShapePath[0] == '\0')
        rwl_get_search_path(m_pShapePath, (int)sizeof m_pShapePath);
    else
        rwl_set_search_path(m_pShapePath, 1);
    rwl_set_message_prefix("DEBUG:");
    rwl_set_first_library_setting(2);
    rwl_set_second_library_setting(2);
    default_direction_ = vector(1, -1, -1);
}

// The library is opened for the first context only. The count goes up even when opening fails,
// which matches the decrement in the destructor and keeps later contexts from trying again while
// one is alive.
void renderware_context::init_rw() {
    if (m_nInstances == 0) {
        m_nIsOpen = 0;
        if (rwl_open_library())
            m_nIsOpen = 1;
        else
            MessageBoxA(nullptr, "Error opening the RenderWare(tm) library", "Error", MB_OK | MB_ICONERROR);
    }
    ++m_nInstances;
}

// Takes things down in the reverse order of need: shown entities, figures, lights and the
// highlight material while the scene and library exist, then the scene, and with the last context
// the camera and the library.
renderware_context::~renderware_context() {
    ENTITY_LIST shown;
    get_entities(shown);
    shown.init();
    while (ENTITY *e = shown.next())
        remove(e);
    // Figures outliving their context must not reach back into it.
    for (tk_list_object *o = deformables_.head(); o != nullptr; o = deformables_.next())
        ((rw_deflist_object *)o)->figure->forget_context();
    while (tk_list_object *o = deformables_.del_head())
        delete (rw_deflist_object *)o;
    // The lights go while their scene and the library are still there.
    delete get_light_manager();
    set_light_manager(nullptr);
    if (default_light_ != nullptr) {
        rwl_remove_light_from_scene(default_light_);
        rwl_destroy_light(default_light_);
        default_light_ = nullptr;
    }
    if (highlight_material_ != nullptr) {
        rw_material_release(highlight_material_);
        highlight_material_ = nullptr;
    }
    if (scene_ != nullptr)
        rwl_destroy_scene(scene_);
    scene_ = nullptr;
    if (--m_nInstances == 0) {
        if (m_pCamera != nullptr) {
            // The backdrop raster is taken off the camera before it is destroyed, and both go
            // before the library closes.
            if (_RwRaster *backdrop = rwl_get_camera_backdrop(m_pCamera)) {
                rwl_clear_camera_backdrop(m_pCamera);
                rwl_destroy_raster(backdrop);
            }
            rwl_destroy_camera(m_pCamera);
            m_pCamera = nullptr;
        }
        if (m_nIsOpen) {
            rw_set_current_material(nullptr);
            rwl_close_library();
        }
        m_nIsOpen = 0;
    }
}

// Display data is looked up under the owner, so asking for an entity that belongs to another gives
// the owner's clump.
void *renderware_context::find_data(ENTITY const *entity) const {
    if (entity == nullptr)
        return nullptr;
    return rendering_context::find_data(get_owner(const_cast<ENTITY *>(entity)));
}

// Moves the existing clump to the owner's transform instead of building it again; nothing happens
// when this context has no data for the entity.
void renderware_context::update_transform(ENTITY *entity) {
    DISPLAY_ATTRIB *attrib = entity != nullptr ? find_DISPLAY_ATTRIB(entity) : nullptr;
    if (attrib == nullptr)
        return;
    auto *clump = (_clump *)attrib->get_data(this);
    if (clump == nullptr)
        return;
    if (!is_light_entity(entity)) {
        RwMatrix4d *m = rwl_obtain_matrix();
        transfToRwMatrix(get_owner_transf(entity), m);
        rwl_transform_clump(clump, m);
        rwl_release_matrix(m);
    }
    attrib->update_revision();
    display(entity, clump);
}

// An entity may draw itself through rwdisplay_method, which hands back its own clump; only when
// that method does not answer is the clump built by CreateClumpFromEntity. Either way the clump is
// added to the scene and returned as the entity's display data, which delete_data takes out and
// destroys.
void *renderware_context::compute_data(ENTITY *entity) {
    if (entity == nullptr || scene_ == nullptr)
        return nullptr;
    _clump *own = nullptr;
    int keep = 0;
    RWDISPLAY_ARGS args(&own, &keep);
    if (entity->call_method(rwdisplay_method, args)) {
        if (own == nullptr)
            return nullptr;
        // Unless keep is set, the clump and its polygons are given a one-entry EntityData array
        // naming the entity; pick reads that entry back to find what was hit.
        if (!keep) {
            EntityData *entries = NewEntityData(1);
            entries[0].entity = entity;
            rwl_set_clump_data(own, entries);
            rwl_for_all_polygons(
                own,
                [](_rwpolygon *p, void *d) {
                    rwl_set_polygon_data(p, d);
                    return p;
                },
                entries);
        }
        AddClump(own);
        return own;
    }
    CRwInterface builder;
    builder.ModelBegin();
    _clump *clump = CreateClumpFromEntity(&builder, entity, &textures_, this);
    builder.ModelEnd();
    if (clump != nullptr)
        AddClump(clump);
    return clump;
}

render_light *renderware_context::compute_light(ENTITY *entity) {
    if (!is_light_entity(entity) || get_light_manager() == nullptr)
        return nullptr;
    auto *light = new rw_light(scene_, (RH_LIGHT *)entity);
    get_light_manager()->add(light);
    return light;
}

void renderware_context::delete_data(ENTITY *entity, void *data) {
    if (is_light_entity(entity))
        return;
    // The clump leaves the scene before it is destroyed, so the redraw below does not reach freed
    // data.
    if (auto *clump = (_clump *)data) {
        rwl_remove_clump_from_scene(clump);
        DestroyEntityClump(clump);
    }
    viewport_iterator it(views());
    while (view3d *view = it.next())
        display_all(view);
}

void renderware_context::set_data_color(ENTITY *entity, rgb_color const &color, void *data) {
    if (is_light_entity(entity))
        return;
    SetRwColor(entity, (_clump *)data, color);
}

void renderware_context::display_in_view(ENTITY *, view3d *view, void *data) {
    if (data != nullptr)
        display_all(view);
}

int renderware_context::is_highlighted(ENTITY const *entity) const {
    if (entity == nullptr || is_light_entity(entity))
        return 0;
    _clump *clump = GetClump(entity);
    return clump != nullptr ? GetRwHighlight(entity, clump) : 0;
}

void renderware_context::AddClump(_clump *clump) {
    if (scene_ != nullptr && clump != nullptr)
        rwl_add_clump_to_scene(scene_, clump);
}

void renderware_context::RemoveClump(_clump *clump) {
    if (scene_ != nullptr && clump != nullptr)
        rwl_remove_clump_from_scene(clump);
}

rw_deflist_object *renderware_context::add_deformable(renderware_deformable *d) {
    auto *o = new rw_deflist_object(d);
    deformables_.add_tail(o);
    return o;
}

void renderware_context::remove_deformable(renderware_deformable *d) {
    for (tk_list_object *o = deformables_.head(); o != nullptr; o = deformables_.next())
        if (((rw_deflist_object *)o)->figure == d) {
            // The search ends here because the item the loop stands on is gone. The figure itself
            // is not deleted.
            deformables_.del();
            delete (rw_deflist_object *)o;
            return;
        }
}

rendering_figure *renderware_context::make_figure(ENTITY_LIST const &list, view3d *) {
    return new renderware_figure(list, this, &textures_);
}

deformable_figure *renderware_context::make_deformable(ENTITY_LIST const &list, view3d *) {
    return new renderware_deformable(&list, this);
}

// ---- camera

int renderware_context::check_camera(view3d *view, int) {
    int x = 0, y = 0, w = 0, h = 0;
    view->get_viewport(x, y, w, h);
    // The first camera is made at the viewport's size as it stands. It is shared by all views, so
    // a view of another size makes the code below replace it.
    if (m_nIsOpen && m_pCamera == nullptr) {
        m_nCamWidth = w;
        m_nCamHeight = h;
        m_pCamera = rwl_create_camera(w, h);
        return m_pCamera != nullptr;
    }
    // A viewport with a zero side is ignored and the camera stays: from 800 by 600, a change to 0
    // by 0 keeps it and one to 1024 by 768 replaces it.
    if ((w != m_nCamWidth || h != m_nCamHeight) && w != 0 && h != 0) {
        if (m_pCamera != nullptr)
            rwl_destroy_camera(m_pCamera);
        m_pCamera = rwl_create_camera(w, h);
        if (m_pCamera != nullptr) {
            m_nCamWidth = w;
            m_nCamHeight = h;
            return 1;
        }
        // If the new size fails, a camera of the old size is made again. The stored size is not
        // changed, so the next call sees the difference and retries.
        m_pCamera = rwl_create_camera((int)m_nCamWidth, (int)m_nCamHeight);
        if (m_pCamera == nullptr)
            return 0;
    }
    return 1;
}

void renderware_context::setup_rendering_transforms(view3d *view) {
    RwCamera *const cam = m_pCamera;
    if (cam == nullptr || view == nullptr)
        return;
    int x = 0, y = 0, w = 0, h = 0;
    view->get_viewport(x, y, w, h);
    rwl_set_camera_viewport(cam, x, y, w, h);
    rwl_set_camera_clear_region(cam, x, y, w, h);
    rgb_color const back = view->get_background_rgb();
    rwl_set_camera_back_color(cam, back.red(), back.green(), back.blue());
    position const eye = view->get_eye(), target = view->get_target();
    rwl_set_camera_position(cam, eye.x(), eye.y(), eye.z());
    // Look-at and look-up are set one at a time, so for a moment the camera pairs a new direction
    // with an old one. The old frame is read here to find the cases where such a pair would be
    // parallel and span no plane.
    unit_vector const old_up = read_frame(rwl_get_camera_look_up);
    unit_vector const old_at = read_frame(rwl_get_camera_look_at);
    unit_vector const dir = normalise(target - eye);
    unit_vector const up = view->get_up();
    // Looking along the old up direction, say old up and new dir both (0, 0, 1), needs the new up
    // set first.
    if (are_parallel(dir, old_up))
        rwl_set_camera_look_up(cam, up.x(), up.y(), up.z());
    rwl_set_camera_look_at(cam, dir.x(), dir.y(), dir.z());
    // Here the new up lies along the old look-at, so the direction is set once more before up
    // follows.
    if (are_parallel(up, old_at))
        rwl_set_camera_look_at(cam, dir.x(), dir.y(), dir.z());
    rwl_set_camera_look_up(cam, up.x(), up.y(), up.z());
    rwl_set_camera_near_clipping(cam, view->get_hither());
    rwl_set_camera_far_clipping(cam, view->get_yon());
    int const perspective = view->get_perspective();
    rwl_set_camera_projection(cam, perspective ? rwPERSPECTIVE : rwPARALLEL);
    double vw = view->get_width(), vh = view->get_height();
    if (perspective) {
        // The window is given as half extents, for perspective at distance 1 from the eye: width
        // 10 seen from 20 away gives 10 / 40 = 0.25. The threshold avoids dividing by zero when
        // the eye is on the target.
        double const two_l = 2 * (target - eye).len();
        if (two_l > 0.00001) {
            vw /= two_l;
            vh /= two_l;
        }
    } else {
        vw /= 2;
        vh /= 2;
    }
    rwl_set_camera_viewwindow(cam, vw, vh);
}

void renderware_context::make_camera_current(view3d *view) {
    if (m_pCamera != nullptr)
        rwl_set_camera_window(m_pCamera, view->get_window_handle());
}

void renderware_context::copy_camera_to_view(view3d *view) {
    if (m_pCamera == nullptr)
        return;
    int ox = 0, oy = 0, ow = 0, oh = 0;
    if (driver_context *d = view->get_driver_context())
        d->get_output_extents(ox, oy, ow, oh);
    if (ow == 0 && oh == 0) {
        int vx = 0, vy = 0;
        view->get_viewport(vx, vy, ow, oh);
    }
    // The block is the library's own: two 32-bit sizes and the camera pointer at its real width.
    RwOutputSize size{(int32_t)ow, (int32_t)oh, m_pCamera};
    rwl_device_control(rwOUTPUTSIZE, 0, &size, (long)sizeof size);
    HDC dc = view->get_device_context();
    rwl_copy_camera_image(m_pCamera, dc);
    view->release_device_context(dc);
}

void renderware_context::display_all(view3d *view) {
    if (view == nullptr || scene_ == nullptr)
        return;
    view_context saved = view->get_view_context();
    check_camera(view, 0);
    // Without a camera (none made yet at a size of 0, or its making failed) nothing can be drawn.
    if (m_pCamera == nullptr) {
        view->set_view_context(saved);
        return;
    }
    // The camera's axes are read before and after setup_rendering_transforms, which overwrites
    // them. UpdateEyeLights gets both sets and so can turn the lights that follow the viewer along
    // with the camera.
    unit_vector const old_right = read_frame(rwl_get_camera_look_right);
    unit_vector const old_up = read_frame(rwl_get_camera_look_up);
    unit_vector const old_at = read_frame(rwl_get_camera_look_at);
    setup_rendering_transforms(view);
    unit_vector const new_right = read_frame(rwl_get_camera_look_right);
    unit_vector const new_up = read_frame(rwl_get_camera_look_up);
    unit_vector const new_at = read_frame(rwl_get_camera_look_at);
    make_camera_current(view);
    rwl_begin_camera_update(m_pCamera);
    if (default_light_on_)
        UpdateEyeLights(scene_, &old_right, &old_up, &old_at, &new_right, &new_up, &new_at);
    if (render_light_manager *lights = get_light_manager())
        lights->draw(view);
    for (tk_list_object *o = deformables_.head(); o != nullptr; o = deformables_.next())
        ((rw_deflist_object *)o)->figure->draw_figure();
    rwl_render_scene(scene_);
    rwl_end_camera_update(m_pCamera);
    copy_camera_to_view(view);
    view->set_view_context(saved);
}

// ---- default light

void renderware_context::enable_default_light(view3d *) {
    if (default_light_on_)
        return;
    unit_vector d = normalise(default_direction_);
    // default_direction_ is in viewer axes, with x right, y up and z towards the viewer, hence the
    // minus on at. The default (1, -1, -1) thus shines right, down and into the view. With no
    // camera it is used as it is.
    if (m_pCamera != nullptr) {
        unit_vector const right = read_frame(rwl_get_camera_look_right);
        unit_vector const up = read_frame(rwl_get_camera_look_up);
        unit_vector const at = read_frame(rwl_get_camera_look_at);
        d = normalise(d.x() * right + d.y() * up - d.z() * at);
    }
    if (default_light_ == nullptr)
        default_light_ = rwl_create_light(rwDIRECTIONAL, d.x(), d.y(), d.z(), 1.0);
    else
        rwl_set_light_direction(default_light_, d.x(), d.y(), d.z());
    if (default_light_ != nullptr)
        rwl_set_light_data(default_light_, (void *)(uintptr_t)RW_EYE_LIGHT_TAG);
    EyeLightAdded();
    if (default_light_ != nullptr && scene_ != nullptr) {
        rwl_add_light_to_scene(scene_, default_light_);
        default_light_on_ = 1;
    }
}

void renderware_context::disable_default_light() {
    if (!default_light_on_)
        return;
    rwl_remove_light_from_scene(default_light_);
    default_light_on_ = 0;
    EyeLightDeleted();
}

// Only stores the direction. A light that is already on is not changed by this until it is
// disabled and enabled again, as enable_default_light returns early for it.
void renderware_context::set_default_light_direction(vector const *v) {
    if (v != nullptr)
        default_direction_ = *v;
}

int renderware_context::set_background_image(char const *file, view3d *) {
    if (m_pCamera == nullptr || file == nullptr)
        return 0;
    // The new raster is loaded before the old one is touched, so a file that cannot be read leaves
    // the old backdrop in place.
    _RwRaster *raster = rwl_read_raster(file, 18);
    if (raster == nullptr)
        return 0;
    if (_RwRaster *old = rwl_get_camera_backdrop(m_pCamera)) {
        rwl_clear_camera_backdrop(m_pCamera);
        rwl_destroy_raster(old);
    }
    rwl_set_camera_backdrop(m_pCamera, raster);
    refresh_all();
    return 1;
}

int renderware_context::set_shape_path(char const *path) {
    if (path == nullptr || strlen(path) > 1023)
        return 0;
    strcpy(m_pShapePath, path);
    return rwl_set_search_path(m_pShapePath, 1);
}

// Refreshes the shared buffer from the library and returns a pointer to it, so a later call can
// change the text behind an earlier result.
char const *renderware_context::get_shape_path() {
    rwl_get_search_path(m_pShapePath, (int)sizeof m_pShapePath);
    return m_pShapePath;
}

// ---- highlighting

void renderware_context::highlight(ENTITY *entity, int on) {
    void *data = find_data(entity);
    rgb_color colour;
    api_gi_get_highlight_rgb(colour);
    viewport_iterator it(views());
    while (view3d *view = it.next()) {
        view_context saved = view->get_view_context();
        // An edge is highlighted by a temporary sketch over the picture, not by changing the
        // clump, so turning it off is just a redraw.
        if (entity != nullptr && is_EDGE(entity)) {
            if (on)
                temp_sketch_edge((EDGE *)entity, colour, view);
            else
                display_all(view);
        } else if (data != nullptr) {
            highlight_in_view(entity, on, view, data);
        }
        view->flush();
        view->set_view_context(saved);
    }
    flush_graphics();
}

void renderware_context::highlight_in_view(ENTITY *entity, int on, view3d *view, void *data) {
    auto *clump = (_clump *)data;
    if (entity == nullptr || clump == nullptr || is_light_entity(entity))
        return;
    _rwmaterial *material = nullptr;
    if (on) {
        rgb_color const colour = get_highlight_color();
        double have[3] = {0, 0, 0};
        // The wanted colour is narrowed to float first, because 0.1 as a double does not equal 0.1
        // as a float, and an unchanged colour read back at that precision would look new on every
        // call.
        if (highlight_material_ != nullptr && rwl_get_material_color(highlight_material_, have) &&
            (have[0] != (float)colour.red() || have[1] != (float)colour.green() || have[2] != (float)colour.blue())) {
            rw_material_release(highlight_material_);
            highlight_material_ = nullptr;
        }
        if (highlight_material_ == nullptr) {
            highlight_material_ = rw_material_new();
            // This hold keeps the material for the context's later highlights; the release comes
            // on a colour change or in the destructor.
            rw_material_hold(highlight_material_);
            render_sketch_props props;
            props.red = colour.red();
            props.green = colour.green();
            props.blue = colour.blue();
            GetDefaultRwSurfaceReflection(props.ambient, props.diffuse, props.specular);
            props.transparency = GetDefaultRwSurfaceOpacity();
            SetRwMaterialProps(highlight_material_, props, &textures_);
        }
        material = highlight_material_;
    }
    SetRwHighlight(entity, clump, on, material);
    display_all(view);
}

// ---- picking

int renderware_context::pick(pick_manager *pm) {
    if (pm == nullptr)
        return 0;
    if (pm->entity_type() == PICK_EDGES)
        return pick_edge(pm);
    pick_event const event = pm->center();
    view3d *view = event.view();
    if (view == nullptr || scene_ == nullptr || m_pCamera == nullptr)
        return 0;
    // The camera is shared and may still be aimed for another view, so it is set up for the picked
    // one first.
    setup_rendering_transforms(view);
    int vx = 0, vy = 0, vw = 0, vh = 0;
    view->get_viewport(vx, vy, vw, vh);
    RwPickRecord record{rwPICKNOTHING, nullptr, nullptr};
    // Scene picking works in viewport coordinates: an event at x = 130 in a viewport starting at
    // 100 is picked at 30.
    if (rwl_pick_scene(scene_, event.x() - vx, event.y() - vy, m_pCamera, &record) == nullptr ||
        record.kind != rwPICKPOLYGON || record.clump == nullptr)
        return 0;
    auto *entries = (EntityData *)rwl_get_clump_data(record.clump);
    if (entries == nullptr || entries[0].entity == nullptr)
        return 0;
    // The entity is pushed as a level just long enough for the manager to accept or refuse it; the
    // pop takes that level off again whatever the answer.
    pm->push_level(nullptr, entries[0].entity);
    int const saved = pm->save_current_if_ok();
    pm->pop_level();
    return saved ? 1 : 0;
}
