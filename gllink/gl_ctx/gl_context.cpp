/*
 * Draws entities through OpenGL on Windows, into each view's window or through a memory bitmap,
 * and turns selection hits into picks. add_view gives a view its own data by way of prepare, which
 * settles the bitmap, pixel format, palette and context in that order. compute_data compiles an
 * entity's lists into scene_, display_all replays scene_ for a view, and delete_data takes the
 * entry out again. The first view also brings shared_, whose lists the later contexts join and
 * which delete_data makes current before it deletes. The flag to_bitmap_ switches the path: the
 * views then draw through the one bitmap_data_, prepared afresh at each request.
 */
#include "gllink/gl_ctx/gl_context.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <math.h>

#include <vector>

#include "gllink/gl_intf/gl_api.h"
#include "gllink/gl_utl/gl_emit.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "renderkit/entities/rh_entity.h"
#include "viewkit/display/entity_display.h"
#include "viewkit/pick/pick_manager.h"
#include "viewkit/view/driver_context.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/view_context.h"
#include "viewkit/view/viewport_manager.h"

namespace {

// The system's text for the last error in a message box, as the window system reports a
// context it could not make.
void report_last_error() {
    char *text = nullptr;
    // With the allocate flag the system makes the buffer itself and stores its address through the
    // cast pointer, so it is given back with LocalFree. On failure text stays null and the box
    // shows an empty message.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, GetLastError(), 0, reinterpret_cast<char *>(&text), 0, nullptr);
    MessageBoxA(nullptr, text != nullptr ? text : "", "GetLastError", MB_OK | MB_ICONINFORMATION);
    if (text != nullptr)
        LocalFree(text);
}

}  // namespace

// Cuts the channel's bits out of the index and stretches them to 0..255. With 3 bits at shift 5,
// index 0x60 gives 3, and 3 * 255 / 7 = 109; index 0xE0 gives 7 and so the full 255.
BYTE gl_palette_channel(int i, int bits, int shift) {
    if (bits <= 0 || bits > 8)
        return 0;
    int const m = (1 << bits) - 1;
    return (BYTE)(((i >> shift) & m) * 255 / m);
}

gl_context::gl_context() { do_construct(); }

gl_context::~gl_context() {
    // Every entity's display data goes while this context can still delete it.
    ENTITY_LIST shown;
    get_entities(shown);
    shown.init();
    while (ENTITY *e = shown.next())
        remove(e);
    // Needs shared_ for its device context and does nothing once that is null, so it comes before
    // the data is freed.
    shutdown();
    // The base deletes the views; their data is this context's.
    if (views() != nullptr) {
        viewport_iterator it(views());
        while (view3d *v = it.next()) {
            free_data(Get_gl_context_data(v));
            v->set_rendering_context_data(nullptr);
        }
    }
    free_data(bitmap_data_);
    bitmap_data_ = nullptr;
    free_data(shared_);
    shared_ = nullptr;
    scene_.delete_all();
    // Deformable figures stay the application's; only the entries go.
    while (tk_list_object *o = deformables_.del_head())
        delete static_cast<gl_deflist_object *>(o);
}

// Frees the context, palette, bitmap and the structure itself, so the caller must drop its own
// pointer afterwards. Null is accepted. The window's device context is not released here.
void gl_context::free_data(gl_context_data *data) {
    if (data == nullptr)
        return;
    {
        mesa_calls const mesa;
        // No context stays current on this thread while its handle is deleted.
        wglMakeCurrent(nullptr, nullptr);
        if (data->rc != nullptr)
            wglDeleteContext(data->rc);
    }
    if (data->palette != nullptr)
        DeleteObject(data->palette);
    release_bitmap(data);
    delete data;
}

void gl_context::release_bitmap(gl_context_data *d) {
    if (d->bitmap == nullptr)
        return;
    if (d->dc != nullptr) {
        // GDI does not delete a bitmap that is still selected, so the object it replaced goes back
        // into the device context first.
        SelectObject(d->dc, d->replaced);
        DeleteDC(d->dc);
        d->dc = nullptr;
    }
    DeleteObject(d->bitmap);
    d->bitmap = nullptr;
    d->replaced = nullptr;
    // The zeroed size goes with the null bitmap, so make_bitmap starts again from nothing.
    d->width = d->height = d->bits = 0;
}

// Gives the data a memory bitmap of the view's viewport size, keeping the present one when the
// size is unchanged. A viewport without area, or a failed creation, leaves the bitmap null, and
// swap_buffers then shows nothing.
void gl_context::make_bitmap(gl_context_data *d, view3d *view) {
    int x, y, w, h;
    view->get_viewport(x, y, w, h);
    if (d->bitmap != nullptr && d->width == w && d->height == h)
        return;
    if (d->bitmap != nullptr) {
        // Another size: the context, its palette and its format are made again with it.
        if (d->palette != nullptr) {
            DeleteObject(d->palette);
            d->palette = nullptr;
        }
        // Zero makes choose_format ask for a format again; the old one belonged to the device
        // context that release_bitmap deletes.
        d->format = 0;
        release_bitmap(d);
    }
    if (d->dc == nullptr)
        d->dc = CreateCompatibleDC(nullptr);
    if (d->dc == nullptr || w < 1 || h < 1)
        return;
    // The screen's colour depth is folded into one plane, the layout CreateBitmap is given next: 1
    // plane of 32 bits gives 32.
    int const bits = GetDeviceCaps(d->dc, PLANES) * GetDeviceCaps(d->dc, BITSPIXEL);
    d->bitmap = CreateBitmap(w, h, 1, (UINT)bits, nullptr);
    if (d->bitmap == nullptr)
        return;
    // The replaced object is kept because release_bitmap must select it back.
    d->replaced = SelectObject(d->dc, d->bitmap);
    d->width = w;
    d->height = h;
    d->bits = bits;
}

void gl_context::shutdown() {
    if (views() == nullptr || shared_ == nullptr)
        return;
    if (view3d *active = views()->get_active_viewport())
        active->release_device_context(shared_->dc);
}

// Looks up the data under the entity's owner, not the entity itself. A face therefore leads to its
// owner's entry, which highlight and is_highlighted rely on.
void *gl_context::find_data(ENTITY const *entity) const {
    ENTITY *const owner = entity != nullptr ? get_owner(const_cast<ENTITY *>(entity)) : nullptr;
    return rendering_context::find_data(owner);
}

void gl_context::update(ENTITY *entity) {
    // The flag lasts until the next delete_data, which clears it and redraws the views instead of
    // dropping unused textures.
    updating_ = 1;
    rendering_context::update(entity);
}

void gl_context::AddDLtoCtxList(GLSceneList *scene, GLList *entry) {
    if (scene != nullptr && entry != nullptr)
        scene->add_item(entry);
}

void gl_context::RemoveDLfromCtxList(GLSceneList *scene, GLList *entry) {
    if (scene != nullptr && entry != nullptr)
        scene->remove_item(entry);
}

// ---- context data

void gl_context::make_palette(gl_context_data *d) {
    PIXELFORMATDESCRIPTOR const &p = d->pfd;
    // A palette of 2^bits entries only makes sense for few colour bits.
    if (d->palette != nullptr || p.cColorBits == 0 || p.cColorBits > 8)
        return;
    int const n = 1 << p.cColorBits;
    // LOGPALETTE ends in an array declared with one entry, so the real table needs a larger block.
    // 8 colour bits make n = 256.
    std::vector<unsigned char> block(sizeof(LOGPALETTE) + (size_t)n * sizeof(PALETTEENTRY));
    auto *lp = reinterpret_cast<LOGPALETTE *>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)n;
    for (int i = 0; i < n; ++i) {
        PALETTEENTRY &e = lp->palPalEntry[i];
        e.peRed = gl_palette_channel(i, p.cRedBits, p.cRedShift);
        e.peGreen = gl_palette_channel(i, p.cGreenBits, p.cGreenShift);
        e.peBlue = gl_palette_channel(i, p.cBlueBits, p.cBlueShift);
        e.peFlags = 0;
    }
    d->palette = CreatePalette(lp);
    if (d->palette == nullptr)
        obri_printf("Cannot create palette\n");
    else if (SelectPalette(d->dc, d->palette, 0) == nullptr)
        obri_printf("Cannot select palette %d\n", (int)(intptr_t)d->palette);
    // Realizing maps the palette now selected in the device context to the system's, so it follows
    // SelectPalette.
    RealizePalette(d->dc);
}

void gl_context::choose_format(gl_context_data *d) {
    PIXELFORMATDESCRIPTOR asked{};
    asked.nSize = sizeof asked;
    asked.nVersion = 1;
    asked.iPixelType = PFD_TYPE_RGBA;
    asked.cColorBits = 24;
    asked.cDepthBits = 32;
    asked.iLayerType = PFD_MAIN_PLANE;
    // A format already chosen is used again when the context is remade; make_bitmap sets it back
    // to 0 when the bitmap changes.
    if (d->format == 0) {
        if (to_bitmap_) {
            asked.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_BITMAP;
            asked.cColorBits = (BYTE)d->bits;
        } else {
            asked.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW |
                            (gl_single_buffer_option.on() ? PFD_SUPPORT_GDI : PFD_DOUBLEBUFFER);
        }
        d->format = ChoosePixelFormat(d->dc, &asked);
    }
    SetPixelFormat(d->dc, d->format, &asked);
    // The format granted may differ from the one asked for. The description read back here holds
    // the real bit counts and shifts that make_palette works from.
    DescribePixelFormat(d->dc, d->format, sizeof d->pfd, &d->pfd);
    if (d->pfd.dwFlags & PFD_NEED_PALETTE)
        make_palette(d);
}

// Makes or remakes the context of one view's data and leaves it current with the starting state.
// The bitmap comes first, because choose_format needs its device context and depth, and the pixel
// format must be set before wglCreateContext.
void gl_context::prepare(gl_context_data *d, view3d *view, int to_bitmap) {
    if (to_bitmap)
        make_bitmap(d, view);
    choose_format(d);
    mesa_calls const mesa;
    // A context made earlier is replaced, and any state set in it is lost.
    if (d->rc != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(d->rc);
    }
    d->rc = wglCreateContext(d->dc);
    if (d->rc == nullptr) {
        report_last_error();
        // The data stays with a null rc, which share_lists tests before it shares.
        return;
    }
    wglMakeCurrent(d->dc, d->rc);
    initial_state();
}

// Works on whichever context is current, so the caller makes it current first. With lighting on
// and colour material off, lit surfaces take their colour from the material and not from glColor.
void gl_context::initial_state() {
    mesa_calls const mesa;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
}

int gl_context::share_lists(gl_context_data *shared, gl_context_data *other) {
    if (shared == nullptr || other == nullptr || shared->rc == nullptr || other->rc == nullptr)
        return 0;
    mesa_calls const mesa;
    // The order of arguments matters: the second context joins the lists of the first.
    return wglShareLists(shared->rc, other->rc);
}

void gl_context::add_view(view3d *view) {
    if (view == nullptr)
        return;
    // The view's context is made before the shared one, which borrows its device context if this
    // is the first view.
    auto *d = new gl_context_data;
    d->dc = view->get_device_context();
    prepare(d, view, to_bitmap_);
    if (shared_ == nullptr) {
        shared_ = new gl_context_data;
        shared_->dc = d->dc;
        // This leaves the shared context current, so the view's own context has to be made current
        // again below.
        prepare(shared_, view, to_bitmap_);
        set_light_manager(new GLLightList(this));
    }
    // Lists are shared by making the view's context again, which starts its state afresh.
    if (share_lists(shared_, d)) {
        make_current(view, d);
        initial_state();
    }
    view->set_rendering_context_data(d);
    rendering_context::add_view(view);
}

void gl_context::remove_view(view3d *view) {
    if (view == nullptr)
        return;
    // Read from the view directly, since Get_gl_context_data would answer with bitmap_data_ while
    // rendering to a bitmap.
    auto *d = static_cast<gl_context_data *>(view->get_rendering_context_data());
    if (d == nullptr)
        return;
    free_data(d);
    view->set_rendering_context_data(nullptr);
    rendering_context::remove_view(view);
}

// In bitmap mode each call prepares the one bitmap_data_ for this view, so its context is new
// every time and has not joined the shared lists. Otherwise it returns what add_view stored on the
// view, or null.
gl_context_data *gl_context::Get_gl_context_data(view3d *view) {
    if (view == nullptr)
        return nullptr;
    if (to_bitmap_) {
        if (bitmap_data_ == nullptr)
            bitmap_data_ = new gl_context_data;
        prepare(bitmap_data_, view, 1);
        return bitmap_data_;
    }
    return static_cast<gl_context_data *>(view->get_rendering_context_data());
}

void gl_context::make_current(view3d *, gl_context_data *d) {
    if (d == nullptr)
        return;
    mesa_calls const mesa;
    wglMakeCurrent(d->dc, d->rc);
}

// Loads the projection, viewport and camera into the current context, then clears the viewport. It
// ends in modelview mode, so a caller that saved the projection matrix must switch modes before
// popping it.
void gl_context::setup_rendering_transforms(view3d *view, int pick) {
    position const eye = view->get_eye(), target = view->get_target();
    unit_vector const up = view->get_up();
    double const h = view->get_height(), w = view->get_width(), yon = view->get_yon();
    double hither = view->get_hither();
    // A perspective projection needs a near distance above zero.
    if (hither < 1.0)
        hither = 1.0;
    int vx, vy, vw, vh;
    view->get_viewport(vx, vy, vw, vh);
    mesa_calls const mesa;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (pick) {
        int ax, ay, aw, ah;
        view->get_pick_aperture(ax, ay, aw, ah);
        GLint viewport[4] = {vx, vy, vw, vh};
        // The pick matrix must be multiplied in before the projection, so that the small aperture
        // fills the whole clip volume. The aperture's y counts from the top and OpenGL's from the
        // bottom: height 400 and y 100 give 300. An empty aperture becomes one pixel.
        gluPickMatrix(ax, vh - ay, aw > 0 ? aw : 1, ah > 0 ? ah : 1, viewport);
    }
    if (view->get_perspective()) {
        double const distance = (eye - target).len();
        // The factor is 360 / pi: it doubles the half angle and turns radians into degrees. Height
        // 2 at distance 1 gives atan2(1, 1) = 0.7854, times 114.592, or 90 degrees. The view's
        // height is thus what is seen at the target.
        gluPerspective(atan2(h / 2, distance) * 114.592, h > 0 ? w / h : 1.0, hither, yon);
    } else {
        glOrtho(-w / 2, w / 2, -h / 2, h / 2, hither, yon);
    }
    rgb_color const bg = view->get_background_rgb();
    glClearColor((float)bg.red(), (float)bg.green(), (float)bg.blue(), 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    // glClear obeys the scissor, so the clear at the end is confined to this viewport.
    glEnable(GL_SCISSOR_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    gluLookAt(eye.x(), eye.y(), eye.z(), target.x(), target.y(), target.z(), up.x(), up.y(), up.z());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Shows the finished picture. For a window the buffers are swapped; for a bitmap the pixels are
// copied out as 24-bit rows and stretched onto the view's device context.
void gl_context::swap_buffers(view3d *view, gl_context_data *d) {
    if (d == nullptr)
        return;
    if (!to_bitmap_) {
        mesa_calls const mesa;
        SwapBuffers(d->dc);
        return;
    }
    if (d->bitmap == nullptr || view == nullptr)
        return;
    {
        // The picture reaches the memory bitmap once its context lets go.
        mesa_calls const mesa;
        glFinish();
        wglMakeCurrent(nullptr, nullptr);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = d->width;
    info.bmiHeader.biHeight = d->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows of a device-independent bitmap are padded to 4 bytes: width 5 needs 15 bytes and takes
    // 16.
    size_t const stride = ((size_t)d->width * 3 + 3) / 4 * 4;
    std::vector<unsigned char> copy(stride * (size_t)d->height);
    HDC const screen = GetDC(nullptr);
    HPALETTE const palette = d->palette != nullptr ? d->palette : (HPALETTE)GetStockObject(DEFAULT_PALETTE);
    HPALETTE const before = SelectPalette(screen, palette, 0);
    RealizePalette(screen);
    int const lines = GetDIBits(screen, d->bitmap, 0, (UINT)d->height, copy.data(), &info, DIB_RGB_COLORS);
    if (before != nullptr)
        SelectPalette(screen, before, 0);
    ReleaseDC(nullptr, screen);
    // A partial read is dropped, not shown.
    if (lines != d->height)
        return;
    int x = 0, y = 0, w = 0, h = 0;
    if (driver_context *driver = view->get_driver_context())
        driver->get_output_extents(x, y, w, h);
    // Without a driver, or with empty extents from it, the picture fills the viewport.
    if (w == 0 && h == 0)
        view->get_viewport(x, y, w, h);
    HDC const target = view->get_device_context();
    if (target != nullptr) {
        StretchDIBits(target, x, y, w, h, 0, 0, d->width, d->height, copy.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        view->release_device_context(target);
    }
}

// The bitmap context has not joined the shared lists, so scene_ cannot simply be replayed. Each
// entity is compiled afresh and drawn as it compiles, which is why its entry can be deleted at
// once.
void gl_context::draw_to_bitmap(int, view3d *) {
    ENTITY_LIST all;
    get_entities(all);
    all.init();
    while (ENTITY *e = all.next())
        delete CreateGLEntListFromEntity(e, &textures_, GL_COMPILE_AND_EXECUTE);
    mesa_calls const mesa;
    glFlush();
}

void gl_context::display_all(view3d *view) {
    if (view == nullptr)
        return;
    // Drawing runs with the handlers in force before error handling began; an error raised inside
    // still puts them back on its way out.
    mesa_calls const outside;
    gl_context_data *d = Get_gl_context_data(view);
    if (d == nullptr)
        return;
    // The view's settings are saved here and put back at the end, so that changes made while
    // drawing do not last.
    view_context const kept = view->get_view_context();
    make_current(view, d);
    // This comes before the lights, because OpenGL fixes a light's position by the modelview
    // matrix in force when it is set. The lights in turn come before the geometry they shine on.
    setup_rendering_transforms(view, 0);
    if (render_light_manager *lights = get_light_manager())
        lights->draw(view);
    if (scene_.Head() != nullptr) {
        if (to_bitmap_)
            draw_to_bitmap(0, view);
        else
            scene_.draw(0, view);
    }
    if (figure_ != nullptr)
        figure_->draw_figure(view);
    // The walk uses a position kept in the list itself, so nothing called from this loop may walk
    // or change deformables_.
    for (tk_list_object *o = deformables_.head(); o != nullptr; o = deformables_.next())
        static_cast<gl_deflist_object *>(o)->figure->draw_figure(view);
    swap_buffers(view, d);
    view_context copy = kept;
    view->set_view_context(copy);
}

// ---- entities

bool gl_context::make_active_view_current() {
    if (views() != nullptr)
        if (view3d *active = views()->get_active_viewport()) {
            gl_context_data *d = Get_gl_context_data(active);
            if (d == nullptr)
                return false;
            make_current(active, d);
        }
    return true;
}

// Compiles the entity's lists without drawing them. The entry returned as the entity's data is
// also held by scene_, so the two must be given up together, as delete_data does.
void *gl_context::compute_data(ENTITY *entity) {
    if (!make_active_view_current())
        return nullptr;
    GLEntList *entry = CreateGLEntListFromEntity(entity, &textures_, GL_COMPILE);
    if (entry != nullptr)
        AddDLtoCtxList(&scene_, entry);
    return entry;
}

// Returns null when the entity is not a light, the active view has no data, there is no light
// manager or no slot is to be had.
render_light *gl_context::compute_light(ENTITY *entity) {
    if (!is_light_entity(entity))
        return nullptr;
    if (!make_active_view_current())
        return nullptr;
    auto *lights = static_cast<GLLightList *>(get_light_manager());
    if (lights == nullptr)
        return nullptr;
    int const slot = lights->GetLightID();
    if (slot < 0)
        return nullptr;
    // The slot is marked as taken before the light that uses it is made.
    lights->SetID(slot, 1);
    auto *light = new GLLight(slot, static_cast<RH_LIGHT *>(entity));
    lights->add(light);
    return light;
}

void gl_context::delete_data(ENTITY *entity, void *data) {
    if (data != nullptr) {
        if (shared_ != nullptr) {
            mesa_calls const mesa;
            // The entry's lists live in the space the contexts share, so the shared context is
            // made current to delete them.
            wglMakeCurrent(shared_->dc, shared_->rc);
        }
        auto *entry = static_cast<GLEntList *>(data);
        // The entry leaves the scene first; otherwise scene_ would keep a pointer to deleted
        // memory.
        RemoveDLfromCtxList(&scene_, entry);
        delete entry;
        gl_decrease_texture_counts counts(&textures_);
        // Goes over the entity's geometry once more to lower the counts of the textures it used.
        // Those left unused are removed below, except when an update is under way.
        counts.sketch_entity_geometry(entity, 0);
    }
    if (updating_) {
        updating_ = 0;
        if (views() != nullptr) {
            viewport_iterator it(views());
            while (view3d *v = it.next())
                display_all(v);
        }
    } else {
        textures_.remove_unused();
    }
}

// The colour passed in is not used: the lists are built again from the entity and every view is
// refreshed.
void gl_context::set_data_color(ENTITY *entity, rgb_color const &, void *data) {
    auto *entry = static_cast<GLEntList *>(data != nullptr ? data : find_data(entity));
    if (entry == nullptr)
        return;
    entry->build_all_lists();
    refresh_all();
}

void gl_context::display_in_view(ENTITY *, view3d *view, void *data) {
    if (data != nullptr)
        display_all(view);
}

// The view is ignored, because the rebuilt lists are shared and the highlight shows in the others
// too.
void gl_context::highlight_in_view(ENTITY *entity, int on, view3d *, void *) { highlight(entity, on); }

// Highlights by building lists again, in the highlight colour when on and in their own when off. A
// face rebuilds just its own list; any other entity rebuilds the whole entry of its owner. The
// flag stored beside it is what is_highlighted reads.
void gl_context::highlight(ENTITY *entity, int on) {
    rgb_color const colour = get_highlight_color();
    auto *entry = static_cast<GLEntList *>(find_data(entity));
    if (entry == nullptr)
        return;
    if (is_FACE(entity)) {
        auto *face = static_cast<FACE *>(entity);
        if (on)
            entry->build_face_list(face, colour);
        else
            entry->build_face_list(face);
        entry->set_face_highlight(face, on);
    } else {
        if (on)
            entry->build_all_lists(colour);
        else
            entry->build_all_lists();
        entry->set_highlight(on);
    }
    refresh_all();
}

int gl_context::is_highlighted(ENTITY const *entity) const {
    auto const *entry = static_cast<GLEntList const *>(find_data(entity));
    if (entry == nullptr)
        return 0;
    if (is_FACE(entity))
        return entry->is_face_highlighted(const_cast<FACE *>(static_cast<FACE const *>(entity)));
    return entry->is_highlighted();
}

rendering_context_type const &gl_context::get_type() const { return GL_Context_Type; }

rendering_figure *gl_context::make_figure(ENTITY_LIST const &list, view3d *) {
    return new gl_figure(list, this, &textures_);
}

deformable_figure *gl_context::make_deformable(ENTITY_LIST const &list, view3d *) {
    return new gl_deformable(&list, this);
}

// The returned entry belongs to this context, the figure to the caller. The figure must be taken
// out with remove_deformable before it is destroyed, since display_all draws through the stored
// pointer.
gl_deflist_object *gl_context::add_deformable(gl_deformable *figure) {
    auto *entry = new gl_deflist_object(figure);
    deformables_.add_tail(entry);
    return entry;
}

void gl_context::remove_deformable(gl_deformable *figure) {
    for (tk_list_object *o = deformables_.head(); o != nullptr; o = deformables_.next()) {
        auto *entry = static_cast<gl_deflist_object *>(o);
        if (entry->figure == figure) {
            // Takes out the entry at the list's own position, the one just tested. The walk ends
            // there, so a figure added twice loses one entry per call.
            deformables_.del();
            delete entry;
            return;
        }
    }
}

// ---- picking

int gl_context::pick(pick_manager *manager) {
    if (manager == nullptr)
        return 0;
    if (manager->entity_type() == PICK_EDGES)
        return pick_edge(manager);
    view3d *view = manager->center().view();
    gl_context_data *d = Get_gl_context_data(view);
    if (d == nullptr)
        return 0;
    make_current(view, d);
    gl_pick_names names;
    std::vector<GLuint> buffer;
    GLint hits = -1;
    // A full buffer answers -1: once more with room for every name the largest buffer holds.
    int const sizes[] = {1024, gl_largest_select_buffer};
    for (int size : sizes) {
        buffer.assign((size_t)size, 0);
        // The scene is drawn again for the larger buffer, so names from the first attempt must not
        // remain.
        names.clear();
        mesa_calls const mesa;
        // OpenGL wants the buffer set before selection mode is entered.
        glSelectBuffer(size, buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        // Replaces the projection pushed above. The clear inside it leaves the picture alone,
        // because selection mode does not touch the frame buffer.
        setup_rendering_transforms(view, 1);
        scene_.draw(1, view, &names);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        hits = glRenderMode(GL_RENDER);
        if (hits >= 0)
            break;
    }
    if (hits <= 0)
        return 0;
    // Farthest first; among equal depths, in the order given.
    struct hit {
        float depth;
        ENTITY *entity;
    };
    std::vector<hit> order;
    size_t at = 0;
    for (GLint h = 0; h < hits; ++h) {
        // Keeps the read of a record's three leading values inside the buffer.
        if (at + 3 > buffer.size())
            break;
        GLuint const count = buffer[at];
        // A record is a name count, the nearest and farthest depth, then the names. Depths span
        // the full unsigned range, so dividing by 2^31 gives 0 to 2: 0x80000000 becomes 1.0. The
        // nearest one is used.
        float const depth = (float)buffer[at + 1] / 2147483648.0f;
        at += 3;
        if (count > buffer.size() - at)
            break;
        for (GLuint i = 0; i < count; ++i) {
            ENTITY *e = names.entity(buffer[at + i]);
            size_t k = 0;
            // Stepping past equal depths keeps their order: 0.5, 1.2, 0.5 end as 1.2, first 0.5,
            // second 0.5.
            while (k < order.size() && order[k].depth >= depth)
                ++k;
            order.insert(order.begin() + (long)k, hit{depth, e});
        }
        at += count;
    }
    int saved = 0;
    for (hit const &h : order) {
        if (h.entity == nullptr)
            continue;
        // Each level pushed is popped again below, whether or not the manager accepted the entity.
        manager->push_level(nullptr, h.entity);
        if (manager->save_current_if_ok())
            ++saved;
        manager->pop_level();
    }
    return saved;
}
