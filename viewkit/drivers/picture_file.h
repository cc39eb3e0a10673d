#pragma once
// What the picture-file drivers share: opening the file, the file and colour flag every driver
// holds, and the views that own such a driver. Font names are owned through copy_text.

#include <stdio.h>

#include "kernel/kernutil/heap/text_copy.h"
#include "viewkit/view/driver_context.h"
#include "viewkit/view/view3d.h"

// The file opened for writing, or null after "Unable to open <kind> file <path>" on the
// standard error stream.
FILE *open_picture_file(char const *path, char const *mode, char const *kind);

// A driver writing one picture file. A copy writes nowhere: the file stays with the driver that
// opened it, and is closed with it.
class picture_file_driver : public driver_context {
protected:
    FILE *file_;
    int colour_;

    picture_file_driver() : driver_context(), file_(nullptr), colour_(0) {}
    explicit picture_file_driver(driver_context const &start) : driver_context(start), file_(nullptr), colour_(0) {}
    picture_file_driver(picture_file_driver const &other);
    picture_file_driver &operator=(picture_file_driver const &other);
    // Opens the file as the driver's window; the colour flag is taken only when it opened.
    // 1 when it opened.
    int open_file(char const *path, char const *mode, char const *kind, int colour);
    // Takes a file the caller opened as the driver's window, to be closed with the driver; 1
    // when there is one.
    int take_file(FILE *file, int colour);

public:
    ~picture_file_driver() override;

    int is_valid() override { return file_ != nullptr; }
    void flush() override;
    void set_background_color(unsigned int index) override;
    unsigned get_background_color() override { return 7; }
    void set_drawing_mode(drawing_mode m) override;
};

// A picture-file driver that draws lines and text on a page of a given size: the viewport is
// scaled to fill the page.
class vector_file_driver : public picture_file_driver {
protected:
    int text_size_;
    double page_width_, page_height_;
    double scale_;

    vector_file_driver() : picture_file_driver(), text_size_(12), page_width_(0), page_height_(0), scale_(0) {}
    explicit vector_file_driver(driver_context const &start)
        : picture_file_driver(start), text_size_(12), page_width_(0), page_height_(0), scale_(0) {}
    // On every change of viewport: places the viewport on the page, then fit_page().
    virtual void compute_scale() = 0;
    // The largest scale at which the viewport fits the page; the view's transforms are then invalid.
    void fit_page();

public:
    void set_viewport(int x, int y, int w, int h) override;
    void set_background_rgb(rgb_color c) override;
    // A size not above 0 is taken as 12.
    void set_text_size(int s) override;
};

// A picture-file driver that writes only from the image protocol: lines, points and text are
// accepted and ignored, and the colours stay the defaults.
class raster_file_driver : public picture_file_driver {
protected:
    using picture_file_driver::picture_file_driver;

public:
    void clear() override {}
    void set_foreground_color(unsigned int index) override;
    unsigned get_foreground_color() override { return 0; }
    void set_foreground_to_background() override {}
    int draw_polyline_2d(int n, float const *xy, int fill) override;
    int draw_text_2d(float x, float y, char const *text) override;
    void get_color_map(ColorMode &mode, int &r, int &g, int &b) override;
};

// A view that owns a new picture-file driver made from the given arguments.
template <class Driver> class picture_file_view : public view3d {
    void attach(Driver *driver) {
        set_driver_context(driver);
        driver->set_view3d(this);
    }

protected:
    picture_file_view() : view3d() { attach(new Driver()); }
    // From another view: its camera and the settings of its driver; the window stays that view's.
    template <class... Args> picture_file_view(view3d *base, Args... args) : view3d(*base) {
        Driver *driver = new Driver(base->get_driver_context(), args...);
        give_driver(driver);
        driver->set_view3d(this);
    }
    template <class... Args> picture_file_view(char const *path, Args... args) : view3d() {
        attach(new Driver(path, args...));
    }
};
