#pragma once
// The window driver: a view drawn into a desktop window through GDI, either a window of the
// application's or one of the driver's own class "PipelineClass", whose window procedure turns
// mouse messages into pick events, resizes, repaints and deletes the view. An optional
// off-screen copy of the picture (local backing) repaints the window without redrawing the model.

#include "outside/win32/windows.h"
#include "viewkit/view/driver_context.h"
#include "viewkit/view/view3d.h"

class module_debug;
extern module_debug driver_ms_module_header;
extern module_debug view3dms_module_header;

// The application's hook: it sees every message of a window of the class first.
typedef long (*window_callback)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

class driver_MS : public driver_context {
protected:
    HWND hwnd_;
    HDC dc_;
    HDC backing_;
    int backing_complete_;
    HBRUSH background_brush_;
    int raster_caps_;
    int palette_device_;
    int image_x_, image_width_;
    BITMAPINFO *image_header_;
    HPALETTE palette_;
    int colours_;
    int levels_;
    float level_step_;
    int bits_per_pixel_;
    unsigned char *row_buffer_;
    int cube_base_, red_max_, green_max_, blue_max_, red_mult_, green_mult_, blue_mult_;
    HPEN pen_;
    HBRUSH fill_brush_;
    HPEN xor_pen_;
    COLORREF background_ref_, foreground_ref_;
    int pen_style_, pen_width_;
    LOGFONTA font_description_;
    HFONT font_;
    int monochrome_;

private:
    // The width the image header and row buffer were made for.
    int row_width_;
    // Set when this driver took dc_ from GetDC of a window it does not own: given back at the end.
    int release_dc_;

    void clear_gdi_handles();
    void create_own_window(int x, int y, int width, int height, unsigned long style, HWND parent);
    void recreate_backing();
    // fn(dc) on the window's context and, with local backing, on the backing.
    template <class F> void on_both(F fn) {
        if (dc_)
            fn(dc_);
        if (backing_)
            fn(backing_);
    }
    void init_fields();

public:
    static HINSTANCE hAppInstance;
    static window_callback AppWindowCallback;

    driver_MS();
    explicit driver_MS(driver_context *source);
    // The source's settings, window and device context, without its GDI objects, flags 0.
    explicit driver_MS(driver_MS *source);
    driver_MS(driver_MS const &other);
    driver_MS &operator=(driver_MS const &other);
    driver_MS(HWND window, HWND parent, int backing);
    driver_MS(int x, int y, int width, int height, int backing, unsigned long style, HWND parent);
    ~driver_MS() override;

    static void set_window_callback(window_callback hook) { AppWindowCallback = hook; }
    static void set_app_instance(HINSTANCE instance) { hAppInstance = instance; }

    void close();
    HDC get_device_context() override;
    void release_device_context(HDC dc) override;
    int is_valid() override;
    void name_window(char const *title) override;
    void set_viewport(int x, int y, int w, int h) override;
    void recompute_viewport() override;
    void flush() override {}
    void clear() override;

    void set_foreground_rgb(rgb_color c) override;
    rgb_color get_foreground_rgb() override;
    void set_background_rgb(rgb_color c) override;
    rgb_color get_background_rgb() override;
    void set_foreground_to_background() override;
    void set_drawing_mode(drawing_mode m) override;
    void set_line_style(line_style s) override;
    void set_line_width(int w) override;
    void set_rubberband_mode(int m) override;
    int set_text_font(char const *name) override;
    void set_text_size(int s) override;

    int draw_polyline_2d(int n, float const *xy, int fill) override;
    int set_pixel(float x, float y) override;
    int draw_text_2d(float x, float y, char const *text) override;

    unsigned long get_driver_capabilities() override { return 7; }
    void get_color_map(ColorMode &mode, int &r, int &g, int &b) override;
    void image_start(int x, int y, int width, int height) override;
    int draw_scanline(int x, int y, int n, int *pixels) override;
    void image_end() override {}
    void copy_to_clipboard(int x, int y, int w, int h) override;

    virtual void update_viewport();
    virtual int set_local_backing(int on);
    virtual int local_backing();

    void Init_View_Parameters();
    void Init_Device_Parameters();
    void Init_Resources();
    void set_drawing_pen();
    void init_font_data();
    void init_DIBitmap(int width, int rebuild);
    void LiImageScanlinePalette(int y, int n, int const *pixels);
    void LiImageScanlineNoPalette(int y, int n, int const *pixels);
    HPALETTE create_palette();
    void create_colour_map();
    void do_paint();
    void do_palette();
    void update_colors();

    // What tests and the derived drivers read.
    HWND window() const { return hwnd_; }
    HDC device_context() const { return dc_; }
    HDC backing() const { return backing_; }
    int backing_complete() const { return backing_complete_; }
    HPALETTE palette() const { return palette_; }
    int colours() const { return colours_; }
    int levels() const { return levels_; }
    int bits_per_pixel() const { return bits_per_pixel_; }
    int palette_device() const { return palette_device_; }
    int monochrome() const { return monochrome_; }
    COLORREF foreground_ref() const { return foreground_ref_; }
    COLORREF background_ref() const { return background_ref_; }
    int pen_style() const { return pen_style_; }
    int pen_width() const { return pen_width_; }
    HFONT font() const { return font_; }
};

// An rgb_color as the palette-relative COLORREF the driver draws with.
COLORREF driver_ms_colour(rgb_color const &c);

// The procedure of windows of the class.
LRESULT driver_ms_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

class view_3d_MS : public view3d {
public:
    view_3d_MS(HWND window, HWND parent, int backing);
    view_3d_MS(int x, int y, int width, int height, int backing, unsigned long style);
    // The source's view fields, flags 0, no driver: the metafile and printer views add theirs.
    explicit view_3d_MS(view_3d_MS *source);
    explicit view_3d_MS(view3d *source);
    ~view_3d_MS() override;

    driver_MS *ms_driver() const { return static_cast<driver_MS *>(get_driver_context()); }
    void do_paint();
    void do_palette();
    int set_local_backing(int on);
    int local_backing();
    void update_colors();
    void create_colour_map();
    HPALETTE create_palette();
    void LiImageScanlinePalette(int y, int n, int const *pixels);
    void LiImageScanlineNoPalette(int y, int n, int const *pixels);
    void init_DIBitmap(int width, int rebuild);
};
