#pragma once
// view3d: one picture of the model. A camera, the driver that draws it, the rendering context
// that fills it, and the chain of 4 × 4 matrices from a model point to a device pixel. Drawing,
// colour, style, window and image calls go to the driver unchanged; a view without a driver is
// never drawn, mapped or resized.

#include <stdint.h>

#include "kernel/kernutil/vector/transf.h"
#include "viewkit/camera/obri_camera.h"
#include "viewkit/view/driver_context.h"
#include "viewkit/view/view_matrices.h"

class rendering_context;
class pick_event;

class view3d {
    uint32_t flags_;
    obri_camera camera_;
    transf inverse_model_;
    int32_t model_transform_on_;
    int32_t pick_mode_;
    int32_t aperture_x_, aperture_y_, aperture_width_, aperture_height_;
    driver_context *driver_;
    rendering_context *rendering_context_;
    void *rendering_context_data_;
    void (*refresh_procedure_)(view3d *);
    void *application_data_;
    float composite_[4][4];
    double sx_, sy_, ox_, oy_;
    int32_t transform_invalid_;

protected:
    virtual void compute_viewport_transform();
    // The view owns the driver from now on; the camera is left as it is (a view made from
    // another view keeps that view's window).
    void give_driver(driver_context *driver) { driver_ = driver; }

public:
    // The default camera, no driver; the view joins All_Views.
    view3d();
    // Copies the camera, flags, model transform, picking, rendering context, refresh procedure and
    // application data; the copy has no driver of its own yet and joins All_Views.
    view3d(view3d const &other);
    // As the copy, keeping this view's own driver and its place in All_Views.
    view3d &operator=(view3d const &other);

    virtual void invalidate_ctm();
    // The view callbacks hear of it, then the transforms are invalid.
    virtual void invalidate_camera();
    virtual ~view3d();
    // The view owns the driver; a new one starts with a 100 × 100 window of the viewport's aspect.
    virtual void set_driver_context(driver_context *driver);
    virtual void refresh();
    virtual void pick_mode(int mode, int x, int y, int width, int height);
    virtual int world_to_drawable(position const &p, float &x, float &y);
    virtual int drawable_to_world(int const &x, int const &y, position &p);
    virtual int drawable_to_view(int const &x, int const &y, position &p);
    virtual void update_model_scale(double s);
    virtual double get_units_per_pixel();
    virtual void resize(int width, int height);
    virtual void clear();
    virtual void flush();
    virtual int draw_polyline_3d(int n, float const *xyz, int fill);
    virtual int draw_polyline_3d_positions(int n, position const *points, int fill);
    virtual int draw_polyline_2d(int n, float const *xy, int fill);
    virtual int draw_point_3d(position const &p);
    virtual int draw_point_2d(float x, float y);
    virtual int draw_line(position const &a, position const &b);
    virtual int set_pixel(float x, float y);
    virtual int draw_text_3d(position const &p, char const *text);
    virtual int draw_text_2d(float x, float y, char const *text);
    virtual void get_color_map(ColorMode &mode, int &r, int &g, int &b);
    virtual void image_start(int x, int y, int width, int height);
    virtual int draw_scanline(int x, int y, int width, int *pixels);
    virtual void image_end();
    virtual void copy_to_clipboard(int a, int b, int c, int d);

    // Forwarded to the driver.
    void name_window(char const *name);
    unsigned int *get_display();
    HDC get_device_context();
    void release_device_context(HDC dc);
    int is_valid();
    void set_display_window(int x, int y, int w, int h);
    void get_display_window(int &x, int &y, int &w, int &h);
    void set_viewport(int x, int y, int w, int h);
    void get_viewport(int &x, int &y, int &w, int &h);
    void recompute_viewport();
    void set_foreground_color(unsigned int index);
    void set_foreground_rgb(rgb_color c);
    unsigned get_foreground_color();
    rgb_color get_foreground_rgb();
    void set_background_color(unsigned int index);
    void set_background_rgb(rgb_color c);
    unsigned get_background_color();
    rgb_color get_background_rgb();
    void set_foreground_to_background();
    void set_drawing_mode(drawing_mode m);
    drawing_mode get_drawing_mode();
    void set_line_style(line_style s);
    line_style get_line_style();
    void set_line_width(int w);
    int get_line_width();
    void set_point_style(point_style s);
    point_style get_point_style();
    void set_point_size(int s);
    int get_point_size();
    int set_text_font(char const *font);
    void set_text_size(int s);
    void set_rubberband_mode(int m);
    int get_rubberband_mode();
    int has_window(HWND h);
    void set_view_context(view_context &vc);
    HWND get_window_handle();
    view_context &get_view_context();

    // The camera.
    obri_camera &get_camera() { return camera_; }
    position get_eye() const { return camera_.GetPosition(); }
    position get_target() const { return camera_.GetTarget(); }
    double get_distance() const { return camera_.GetDistance(); }
    unit_vector get_up() { return camera_.GetUp(); }
    unit_vector get_right() { return camera_.GetRight(); }
    unit_vector get_out() { return camera_.GetOut(); }
    unit_vector get_direction() { return camera_.GetDirection(); }
    double get_hither() const { return camera_.GetNear(); }
    double get_yon() const { return camera_.GetFar(); }
    double get_width() const { return camera_.GetWidth(); }
    double get_height() const { return camera_.GetHeight(); }
    int get_perspective() const { return camera_.GetPerspective(); }
    double get_image_scale() const { return camera_.GetImageScale(); }
    double get_focal_length() const { return camera_.GetFocalLength(); }
    // Each ends in invalidate_camera(), but for ignored values of hither, yon and image scale.
    void set_camera(obri_camera const &camera);
    void set_perspective(int p);
    void set_eye(position const &p);
    void set_target(position const &p);
    void set_up(vector const &up);
    void set_distance(double d);
    void set_width(double w);
    void set_height(double h);
    void set_focal_length(double f);
    void set_hither(double h);
    void set_yon(double y);
    // The window rescaled by the old scale over the new.
    void set_image_scale(double s);
    // The rectangle fitted inside a window of the current aspect.
    void set_size(double w, double h);

    void set_model_transform(transf const &t);
    void clear_model_transform();
    void compute_ctm();
    int ctm_valid() const { return !transform_invalid_; }
    float (&get_compositeTransform())[4][4] { return composite_; }
    void view_orientation_transform(float m[4][4]);
    void inverse_view_orientation(float m[4][4]);
    void view_mapping_transform(float m[4][4]);
    void view_picking_transform(float m[4][4]);
    void ClipToDrawable(float x, float y, float &px, float &py);
    void DrawableToClip(float px, float py, float &x, float &y);
    // The camera window takes the viewport's aspect.
    void adjust_aspect();
    void rotate(unit_vector axis, position centre, double angle);
    void pan(double dx, double dy);
    void move(vector const &v);
    void zoom(double f);
    void zoom_scale(double f);
    void set_direction(unit_vector const &out, unit_vector const &up);

    int get_pickmode() const { return pick_mode_; }
    void get_pick_aperture(int &x, int &y, int &w, int &h) const;
    void set_rendering_context(rendering_context *rc) { rendering_context_ = rc; }
    rendering_context *get_rendering_context() const { return rendering_context_; }
    void set_rendering_context_data(void *d) { rendering_context_data_ = d; }
    void *get_rendering_context_data() const { return rendering_context_data_; }
    driver_context *get_driver_context() const { return driver_; }
    void set_refresh_procedure(void (*proc)(view3d *)) { refresh_procedure_ = proc; }
    void set_application_data(void *d) { application_data_ = d; }
    void *get_application_data() const { return application_data_; }
    void set_flags(unsigned long f) { flags_ = (uint32_t)f; }
    unsigned long get_flags() const { return flags_; }
    // 0, keeping the view, when flag bit 0 is set; otherwise deletes it and answers 1.
    int lose();
};

// View coordinates to model coordinates of the view (null: the active view; none: identity).
transf get_view_to_model_transf(view3d *view);
int zoom_window(pick_event const &first, pick_event const &second, int refresh);
int zoom_all_in_view(view3d *view, double factor, int refresh);
int recenter_view(view3d *view, int refresh);
// Waits ms milliseconds of the message clock, leaving other messages in the queue.
void sleep_milliseconds(int ms);
void system_bell(int duration, int frequency);
