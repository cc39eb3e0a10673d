/*
 * Writes pictures as an Interleaf ASCII document: one head, then a frame for each picture, holding
 * numbered line, text and image records. Starting the file settles the page size in inches, writes
 * the head and opens the first frame. After that a frame is always open until the destructor
 * closes it, and clearing swaps a used frame for a new one. Drawing calls convert viewport
 * coordinates with the offsets and scale_, and mark the frame as used. An image must be sent as
 * image_start, its rows, then image_end, because its record stays open in between.
 */
#include "viewkit/drivers/driver_ileaf.h"

#include <string.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "viewkit/drivers/picture_file.h"

namespace {

char const *const default_font = "wst:helvps";

}  // namespace

// The start values shared by the constructors that do not copy. The font name is a heap copy even
// for the default, since start_file, set_text_font and the destructor all release it with
// delete[].
#define ILEAF_START_FIELDS                                                                                  \
    foreground_(0), line_pattern_(0), line_width_(1), font_(copy_text(default_font)), x_offset_(0),          \
        y_offset_(0), object_number_(0), group_number_(0), frame_empty_(1)

driver_ileaf::driver_ileaf() : vector_file_driver(), ILEAF_START_FIELDS {}

driver_ileaf::driver_ileaf(driver_context *source, char const *path, int colour, double width_mm,
                           double height_mm)
    : vector_file_driver(source ? *source : window_less_driver()), ILEAF_START_FIELDS {
    start_file(path, colour, width_mm, height_mm);
}

driver_ileaf::driver_ileaf(char const *path, int colour, double width_mm, double height_mm)
    : vector_file_driver(window_less_driver()), ILEAF_START_FIELDS {
    start_file(path, colour, width_mm, height_mm);
}

#undef ILEAF_START_FIELDS

driver_ileaf::driver_ileaf(driver_ileaf const &o)
    : vector_file_driver(o), foreground_(o.foreground_), line_pattern_(o.line_pattern_),
      line_width_(o.line_width_), font_(copy_text(o.font_)), x_offset_(o.x_offset_), y_offset_(o.y_offset_),
      object_number_(o.object_number_), group_number_(o.group_number_), frame_empty_(o.frame_empty_) {}

driver_ileaf &driver_ileaf::operator=(driver_ileaf const &o) {
    if (this == &o)
        return *this;
    vector_file_driver::operator=(o);
    // The font name is copied.
    foreground_ = o.foreground_;
    line_pattern_ = o.line_pattern_;
    line_width_ = o.line_width_;
    // The new name is copied before the old one is freed, so font_ still points at a valid string
    // if the allocation throws.
    char *font = copy_text(o.font_);
    delete[] font_;
    font_ = font;
    x_offset_ = o.x_offset_;
    y_offset_ = o.y_offset_;
    object_number_ = o.object_number_;
    group_number_ = o.group_number_;
    frame_empty_ = o.frame_empty_;
    return *this;
}

driver_ileaf::~driver_ileaf() {
    delete[] font_;
    // The open frame is closed even when nothing was drawn, because frame_head always leaves one
    // open. It has to happen in this body, while file_ is still usable: the base class destructor
    // runs afterwards.
    if (file_)
        obri_fprintf(file_, ")>\n");
}

// If the file cannot be opened, the constructor's start values stay and the drawing calls write
// nothing.
void driver_ileaf::start_file(char const *path, int colour, double width_mm, double height_mm) {
    if (!open_file(path, "w", "Interleaf", colour))
        return;
    // Millimetres become inches, so 100 mm gives about 3.94. A size of zero or less selects 8.5 by
    // 11, which the limits below then reduce to 7.5 by 10.
    page_width_ = width_mm > 0 ? width_mm / 25.4 : 8.5;
    page_height_ = height_mm > 0 ? height_mm / 25.4 : 11;
    if (page_width_ > 7.5)
        page_width_ = 7.5;
    if (page_height_ > 10)
        page_height_ = 10;
    compute_scale();
    foreground_ = 0;
    line_pattern_ = 0;
    line_width_ = 1;
    delete[] font_;
    font_ = copy_text(default_font);
    text_size_ = 12;
    frame_empty_ = 1;
    object_number_ = 0;
    group_number_ = 0;
    // The head declares colours C0 to C7. The records refer to a colour by its number, which is
    // what foreground_ holds.
    static char const *const head[] = {
        "<!OPS, Version = 8.0>\n",
        "<!Comment, Keswin Technology Inc>\n",
        "<!Comment, Velumar>\n",
        "<!Document>\n",
        "<!Colors,\n",
        "  C0 =   0,   0,   0, 100,\n",
        "  C1 =   0, 100, 100,   0,\n",
        "  C2 = 100,   0, 100,   0,\n",
        "  C3 = 100, 100,   0,   0,\n",
        "  C4 = 100,   0,   0,   0,\n",
        "  C5 =   0,   0, 100,   0,\n",
        "  C6 =   0, 100,   0,   0,\n",
        "  C7 =   0,   0,   0,   0>\n",
        "<!Class, \"fig:frm:fix\">\n",
        "<!Master Frame, Name = OBRI>\n",
        "<!End Declarations>\n",
    };
    for (char const *line : head)
        obri_fprintf(file_, "%s", line);
    frame_head();
}

// Opens a frame and its outermost group and leaves both open; the ")>" written by clear or the
// destructor ends them. Group numbers go on counting from frame to frame, so none is used for two
// frames.
void driver_ileaf::frame_head() {
    obri_fprintf(file_, "<\"fig:frm:fix\">\n");
    obri_fprintf(file_, "<Frame,\n");
    obri_fprintf(file_, "  Name = OBRI,\n");
    obri_fprintf(file_, "  Placement = At Anchor,\n");
    obri_fprintf(file_, "  Width = %g inches,\n", page_width_);
    obri_fprintf(file_, "  Height = %g inches,\n", page_height_);
    obri_fprintf(file_, "  Diagram =\n");
    obri_fprintf(file_, "V11,\n");
    ++group_number_;
    obri_fprintf(file_, "(g9,%d,0,\n", group_number_);
}

// Offsets of zero mean that viewport coordinates are scaled as they stand, without being moved to
// a page centre.
void driver_ileaf::compute_scale() {
    x_offset_ = y_offset_ = 0;
    fit_page();
}

// A frame with nothing in it is reused, so clearing twice in a row does not leave a blank frame in
// the document.
void driver_ileaf::clear() {
    if (file_ == nullptr || frame_empty_)
        return;
    obri_fprintf(file_, ")>\n");
    frame_head();
    frame_empty_ = 1;
}

// Without colour the request is dropped and foreground_ keeps its value, 0 from the start.
void driver_ileaf::set_foreground_color(unsigned int index) {
    if (!colour_)
        return;
    get_view_context().set_foreground_color(index);
    foreground_ = index;
}


// Unlike set_foreground_color this also works without colour. Index 7 is the last colour declared
// in the head.
void driver_ileaf::set_foreground_to_background() {
    get_view_context().set_foreground_color(7u);
    foreground_ = 7;
}

// Nothing is written here; the pattern goes out with each later line segment. Styles 0, 1 and 2
// map to patterns 0, 1 and 5, and another value leaves the previous pattern in force.
void driver_ileaf::set_line_style(line_style s) {
    driver_context::set_line_style(s);
    if ((int)s == 0)
        line_pattern_ = 0;
    else if ((int)s == 1)
        line_pattern_ = 1;
    else if ((int)s == 2)
        line_pattern_ = 5;
}

void driver_ileaf::set_line_width(int w) {
    driver_context::set_line_width(w);
    line_width_ = w;
}

// A null or empty name goes back to the default font. The name reaches the file with the next text
// record.
int driver_ileaf::set_text_font(char const *font) {
    if (font && font_ && strcmp(font, font_) == 0)
        return 1;
    delete[] font_;
    font_ = copy_text(font && *font ? font : default_font);
    get_view_context().set_text_font(font_);
    return 1;
}

// Writes one record for each pair of neighbouring points, and with more than two points wraps them
// in a polygon record. Four points take one group number and three object numbers. The last point
// is not joined to the first, so a closed outline needs its first point repeated.
int driver_ileaf::draw_polyline_2d(int n, float const *xy, int fill) {
    if (file_ == nullptr || xy == nullptr || n < 1)
        return 0;
    if (n > 2) {
        ++group_number_;
        obri_fprintf(file_, "(p8,%d,0,,5,%u,%d\n", group_number_, foreground_, fill ? 0 : 127);
        obri_fprintf(file_, " (g9,%d,0\n", group_number_);
        obri_fprintf(file_, "  (g9,%d,0\n", group_number_);
    }
    for (int i = 0; i + 1 < n; ++i) {
        ++object_number_;
        obri_fprintf(file_, "   (v7,%d,0,,%g,%g,%g,%g,%u,%d,%d,%d)\n", object_number_,
                     (x_offset_ + xy[2 * i]) * scale_, (y_offset_ + xy[2 * i + 1]) * scale_,
                     (x_offset_ + xy[2 * i + 2]) * scale_, (y_offset_ + xy[2 * i + 3]) * scale_, foreground_,
                     fill ? 127 : 0, line_width_, line_pattern_);
    }
    // Closes the polygon record and the two groups nested in it; the count of brackets must match
    // the three opened above.
    if (n > 2)
        obri_fprintf(file_, ")))\n");
    frame_empty_ = 0;
    return 0;
}

// The font name and size are written as one word, for example wst:helvps12. A null text is written
// as an empty string.
int driver_ileaf::draw_text_2d(float x, float y, char const *text) {
    if (file_ == nullptr)
        return 1;
    ++object_number_;
    obri_fprintf(file_, "(t14,%d,0,,%g,%g,1,%u,0,0,,%s%d,", object_number_, (x_offset_ + x) * scale_,
                 (y_offset_ + y) * scale_, foreground_, font_, text_size_);
    for (char const *c = text ? text : ""; *c; ++c) {
        if (strchr(" (),<>\\", *c))
            obri_fprintf(file_, "\\%c", *c);
        else
            obri_fprintf(file_, "%c", *c);
    }
    obri_fprintf(file_, ")\n");
    frame_empty_ = 0;
    return 1;
}

// Asks for grey pixels of 256 levels whatever colour_ says, which fits the two hex digits a pixel
// gets in draw_scanline.
void driver_ileaf::get_color_map(ColorMode &mode, int &r, int &g, int &b) {
    mode = COLOR_GREY;
    r = g = b = 256;
}

void driver_ileaf::image_start(int x, int y, int w, int h) {
    if (file_ == nullptr)
        return;
    double const s = scale_, gx = (x_offset_ + x) * s, gy = (y_offset_ + y) * s;
    ++object_number_;
    // The image is placed by three corners: its origin, the end of its width and the end of its
    // height.
    obri_fprintf(file_, "(i18,%d,0,,%g,%g,%g,%g,%g,%g,", object_number_, gx, gy, gx + s * w, gy, gx, gy + s * h);
    obri_fprintf(file_, "0,0,%d,%d,1,0,0,0,0,", w - 1, h - 1);
    obri_fprintf(file_, "%g,%g,0,%d,", s * w, s * h, object_number_);
    obri_fprintf(file_, "%d,0,0,%d,0,0,%d,%d,0,0,0,", w - 1, h - 1, w - 1, h - 1);
    obri_fprintf(file_, "0,0,%d,%d,8,0,", w - 1, h - 1);
    // Rows are padded to an even number of bytes, so a 5 by 4 image counts 6 * 4 = 24. This must
    // agree with what draw_scanline writes, padding included.
    int const bytes = (w % 2 == 0 ? w : w + 1) * h;
    obri_fprintf(file_, "%d\n", bytes);
    obri_fprintf(file_, "  (X0,%d,", bytes);
}

int driver_ileaf::draw_scanline(int, int, int n, int *pixels) {
    if (file_ == nullptr || pixels == nullptr)
        return 0;
    // Lines break after 40 pixels, or 80 digits. Pixels must lie in 0 to 255, because %02X sets a
    // minimum width and a larger value would add digits beyond the announced byte count.
    for (int i = 0; i < n; ++i) {
        if (i % 40 == 0)
            obri_fprintf(file_, "\n");
        obri_fprintf(file_, "%02X", (unsigned)pixels[i]);
    }
    // The padding byte of an odd row, already counted in image_start.
    if (n > 0 && n % 2 == 1)
        obri_fprintf(file_, "00");
    return 0;
}

void driver_ileaf::image_end() {
    if (file_ == nullptr)
        return;
    obri_fprintf(file_, "\n)0)\n");
    frame_empty_ = 0;
}

view_3d_Ileaf::view_3d_Ileaf() : picture_file_view() {}

view_3d_Ileaf::view_3d_Ileaf(view3d *base, char const *path, int colour, double width_mm, double height_mm)
    : picture_file_view(base, path, colour, width_mm, height_mm) {}

view_3d_Ileaf::view_3d_Ileaf(char const *path, int colour, double width_mm, double height_mm)
    : picture_file_view(path, colour, width_mm, height_mm) {}

view_3d_Ileaf::~view_3d_Ileaf() = default;
