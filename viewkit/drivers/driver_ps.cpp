/*
 * Writes pictures as PostScript, in millimetres with the origin at the page centre. Starting the
 * file writes the prolog and fixes page size and orientation; drawing calls then shift viewport
 * coordinates by the offsets, scale them and turn the y axis over. Dash, line width, colour and
 * font are remembered so that operators are written when a value changes, the font not before text
 * needs it. A page is put out by clear or the destructor, and only if something was drawn on it.
 * Image rows must come between image_start and image_end.
 */
#include "viewkit/drivers/driver_ps.h"

#include <string.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "viewkit/drivers/picture_file.h"

namespace {

char const *const default_font = "Helvetica";

}  // namespace

// The start values shared by the constructors that do not copy. A font size of -1 matches no real
// text size, so the first text selects its font in the file. A null pending_font_ means that no
// change of font is waiting.
#define PS_START_FIELDS                                                                                              \
    current_dash_(0), current_line_width_(10), current_font_(copy_text(default_font)), pending_font_(nullptr),       \
        current_font_size_(-1), x_offset_(0), y_offset_(0), page_empty_(1)

driver_ps::driver_ps() : vector_file_driver(), PS_START_FIELDS {}

driver_ps::driver_ps(driver_context *source, char const *path, int colour, double width_mm, double height_mm)
    : vector_file_driver(source ? *source : window_less_driver()), PS_START_FIELDS {
    start_file(path, colour, width_mm, height_mm);
}

driver_ps::driver_ps(char const *path, int colour, double width_mm, double height_mm)
    : vector_file_driver(window_less_driver()), PS_START_FIELDS {
    start_file(path, colour, width_mm, height_mm);
}

#undef PS_START_FIELDS

driver_ps::driver_ps(driver_ps const &o)
    : vector_file_driver(o), current_dash_(o.current_dash_), current_line_width_(o.current_line_width_),
      current_font_(copy_text(o.current_font_)), pending_font_(copy_text(o.pending_font_)),
      current_font_size_(o.current_font_size_), x_offset_(o.x_offset_), y_offset_(o.y_offset_),
      page_empty_(o.page_empty_) {}

driver_ps &driver_ps::operator=(driver_ps const &o) {
    if (this == &o)
        return *this;
    vector_file_driver::operator=(o);
    // The font names are copied.
    current_dash_ = o.current_dash_;
    current_line_width_ = o.current_line_width_;
    // Both names are copied before either old one is freed, so the members still point at valid
    // strings if an allocation throws.
    char *current = copy_text(o.current_font_), *pending = copy_text(o.pending_font_);
    delete[] current_font_;
    delete[] pending_font_;
    current_font_ = current;
    pending_font_ = pending;
    current_font_size_ = o.current_font_size_;
    x_offset_ = o.x_offset_;
    y_offset_ = o.y_offset_;
    page_empty_ = o.page_empty_;
    return *this;
}

driver_ps::~driver_ps() {
    delete[] current_font_;
    delete[] pending_font_;
    // Puts out the last page, which no clear has followed. It must be written here, before the
    // base class destructor runs.
    if (file_ && !page_empty_)
        obri_fprintf(file_, "\nshowpage\n");
}

void driver_ps::start_file(char const *path, int colour, double width_mm, double height_mm) {
    file_ = open_picture_file(path, "w", "Postscript");
    // The stream pointer also serves as the window handle, and is null when the file could not be
    // opened.
    set_window_handle((HWND)file_);
    if (file_ == nullptr)
        return;
    obri_fprintf(file_, "%%!\n");
    obri_fprintf(file_, "%%! Keswin Technology Inc\n");
    obri_fprintf(file_, "%%! Velumar\n");
    // PostScript units are 1/72 inch, so 72 / 25.4, about 2.83, makes one unit a millimetre. The
    // lengths written afterwards rely on this.
    obri_fprintf(file_, "72 25.4 div dup scale\t%% millimeters\n");
    // Half of a 215.9 by 279.4 mm sheet. Since the origin is already at the centre, the rotation
    // for landscape below turns the picture about the middle of the page.
    obri_fprintf(file_, "%g %g translate\t%% origin at center of page\n", 107.95, 139.7);
    obri_fprintf(file_, "1 setlinecap 1 setlinejoin\n");
    obri_fprintf(file_, ".1 setlinewidth\n");
    colour_ = colour;
    int x = 0, y = 0, w = 0, h = 0;
    get_viewport(x, y, w, h);
    int const wide = w > h;
    page_width_ = width_mm > 0 ? width_mm : wide ? 215.9 : 279.4;
    page_height_ = height_mm > 0 ? height_mm : wide ? 279.4 : 215.9;
    // The longer side is held to 259.4 mm and the shorter to 195.9 mm, each 20 mm less than the
    // sheet. A request of 300 by 250 becomes 259.4 by 195.9 in landscape; equal sides count as
    // portrait.
    if (page_width_ > page_height_) {
        if (page_width_ > 259.4)
            page_width_ = 259.4;
        if (page_height_ > 195.9)
            page_height_ = 195.9;
        obri_fprintf(file_, "90 rotate\t%% Landscape orientation\n");
    } else {
        if (page_width_ > 195.9)
            page_width_ = 195.9;
        if (page_height_ > 259.4)
            page_height_ = 259.4;
    }
    compute_scale();
    current_dash_ = 0;
    current_line_width_ = 10;
    delete[] current_font_;
    current_font_ = copy_text(default_font);
    delete[] pending_font_;
    pending_font_ = nullptr;
    current_font_size_ = -1;
    text_size_ = 12;
    page_empty_ = 1;
}

// The offsets bring the centre of the viewport to the origin. A viewport at 0, 0 of 800 by 600
// gives -400 and -300. The halves are integer divisions, so an odd size loses half a pixel.
void driver_ps::compute_scale() {
    int x = 0, y = 0, w = 0, h = 0;
    get_viewport(x, y, w, h);
    x_offset_ = (float)(-x - w / 2);
    y_offset_ = (float)(-y - h / 2);
    fit_page();
}

// The y factor is negative because viewport y grows downwards and PostScript y upwards. With
// offsets -400 and -300 and a scale of 0.25, the point 0, 0 becomes -100, 75. The operator comes
// after its operands, as PostScript requires.
void driver_ps::put_point(char const *operation, float x, float y) {
    obri_fprintf(file_, "%g %g %s\n", (x + x_offset_) * scale_, (y + y_offset_) * -scale_, operation);
}

// An unused page is not put out, so repeated clears produce no blank sheets.
void driver_ps::clear() {
    if (file_ && !page_empty_)
        obri_fprintf(file_, "\nshowpage\n");
    page_empty_ = 1;
}

// The view context holds the last colour set, which makes the comparison work; without colour the
// call does nothing at all.
void driver_ps::set_foreground_rgb(rgb_color c) {
    if (!colour_ || c == get_view_context().get_foreground_color())
        return;
    get_view_context().set_foreground_color(c);
    if (file_)
        obri_fprintf(file_, "%.3f %.3f %.3f setrgbcolor\n", c.red(), c.green(), c.blue());
}

rgb_color driver_ps::get_foreground_rgb() { return get_view_context().get_foreground_color(); }
void driver_ps::set_foreground_to_background() { set_foreground_color(7); }

void driver_ps::set_line_style(line_style s) {
    driver_context::set_line_style(s);
    if ((int)s == current_dash_)
        return;
    // Dash lengths are in millimetres: style 1 draws 2 and skips 1, starting 1 into the pattern.
    // Another style writes no operator but is still remembered below.
    if (file_) {
        if ((int)s == 0)
            obri_fprintf(file_, "[] 0 setdash\n");
        else if ((int)s == 1)
            obri_fprintf(file_, "[2 1] 1 setdash\n");
        else if ((int)s == 2)
            obri_fprintf(file_, "[1 1] 0 setdash\n");
    }
    current_dash_ = (int)s;
}

void driver_ps::set_line_width(int w) {
    driver_context::set_line_width(w);
    if (w == current_line_width_)
        return;
    // The width arrives in viewport units and is scaled like the coordinates: 2 at a scale of 0.25
    // is written as 0.5 mm.
    if (file_)
        obri_fprintf(file_, "%g setlinewidth\n", w * scale_);
    current_line_width_ = w;
}

// The name just waits in pending_font_; draw_text_2d writes the selection. Several changes without
// text between them therefore write nothing. A null or empty name asks for the default font.
int driver_ps::set_text_font(char const *font) {
    if (pending_font_ && font && strcmp(pending_font_, font) == 0)
        return 1;
    delete[] pending_font_;
    pending_font_ = copy_text(font && *font ? font : default_font);
    get_view_context().set_text_font(pending_font_);
    return 1;
}

// An outline stays open unless the caller repeats the first point, while a filled shape is closed
// by closepath.
int driver_ps::draw_polyline_2d(int n, float const *xy, int fill) {
    if (file_ == nullptr || xy == nullptr || n < 1)
        return 0;
    obri_fprintf(file_, "newpath\n");
    put_point("moveto", xy[0], xy[1]);
    for (int i = 1; i < n; ++i)
        put_point("lineto", xy[2 * i], xy[2 * i + 1]);
    obri_fprintf(file_, fill ? "closepath fill\n" : "stroke\n");
    page_empty_ = 0;
    return 0;
}

int driver_ps::draw_text_2d(float x, float y, char const *text) {
    if (file_ == nullptr)
        return 1;
    // A font is selected when the size changed or a different name is waiting. A waiting name
    // equal to the current one causes no output.
    if (text_size_ != current_font_size_ || (pending_font_ && strcmp(pending_font_, current_font_) != 0)) {
        if (pending_font_) {
            delete[] current_font_;
            // The string changes owner instead of being copied, so pending_font_ must be nulled or
            // it would be freed twice.
            current_font_ = pending_font_;
            pending_font_ = nullptr;
        }
        current_font_size_ = text_size_;
        // The text size is in points and the page in millimetres: 12 points become 12 * 25.4 / 72,
        // about 4.23.
        obri_fprintf(file_, "/%s findfont %g scalefont setfont\n", current_font_, text_size_ * 25.4 / 72);
    }
    put_point("moveto", x, y);
    obri_fprintf(file_, "(");
    for (char const *c = text ? text : ""; *c; ++c) {
        // Brackets and backslashes would otherwise end or alter the PostScript string, so "a(b)"
        // is written as (a\(b\)). Tabs and line ends are written as escapes too.
        if (*c == '\t')
            obri_fprintf(file_, "\\t");
        else if (*c == '\n')
            obri_fprintf(file_, "\\n");
        else if (*c == '\r')
            obri_fprintf(file_, "\\r");
        else if (*c == '(' || *c == ')' || *c == '\\')
            obri_fprintf(file_, "\\%c", *c);
        else
            obri_fprintf(file_, "%c", *c);
    }
    obri_fprintf(file_, ") show\n");
    page_empty_ = 0;
    return 1;
}

// The mode decides what draw_scanline expects: packed 24-bit colours or single grey bytes.
void driver_ps::get_color_map(ColorMode &mode, int &r, int &g, int &b) {
    mode = colour_ ? COLOR_DIRECT : COLOR_GREY;
    r = g = b = 256;
}

void driver_ps::image_start(int x, int y, int w, int h) {
    if (file_ == nullptr)
        return;
    // Saves the graphics state, so that the grestore in image_end undoes the translation and
    // scaling made for the image.
    obri_fprintf(file_, "gsave\n");
    obri_fprintf(file_, "%f %f translate\n", (x + x_offset_) * scale_, (y + y_offset_) * -scale_);
    obri_fprintf(file_, "%f %f scale\n", w * scale_, h * scale_);
    obri_fprintf(file_, "/picstr %d string def\n", w);
    // The image fills a unit square, which the scale above stretches to w by h pixels. The
    // negative height in the matrix makes rows run downwards from the translated origin, so the
    // first row is the top one.
    obri_fprintf(file_, "%d %d 8 [ %d 0 0 %d 0 0 ]\n", w, h, w, -h);
    // The pixels are read from the program file itself, so the rows must follow directly after the
    // image operator. picstr holds w bytes, which makes one grey row, or a third of a colour row.
    obri_fprintf(file_, "{ currentfile picstr readhexstring pop }\n");
    obri_fprintf(file_, colour_ ? "false 3 colorimage" : "image");
}

int driver_ps::draw_scanline(int, int, int n, int *pixels) {
    if (file_ == nullptr || pixels == nullptr)
        return 0;
    // The line break at the start of a row also separates the first digits from the image
    // operator; readhexstring skips it. Pixels must fit six digits in colour and two in grey,
    // since a wider value would shift all the data after it.
    for (int i = 0; i < n; ++i) {
        if (colour_) {
            if (i % 16 == 0)
                obri_fprintf(file_, "\n");
            obri_fprintf(file_, "%06x", (unsigned)pixels[i]);
        } else {
            if (i % 40 == 0)
                obri_fprintf(file_, "\n");
            obri_fprintf(file_, "%02x", (unsigned)pixels[i]);
        }
    }
    return 0;
}

void driver_ps::image_end() {
    if (file_ == nullptr)
        return;
    obri_fprintf(file_, "\ngrestore\n");
    page_empty_ = 0;
}

view_3d_PS::view_3d_PS() : picture_file_view() {}

view_3d_PS::view_3d_PS(view3d *base, char const *path, int colour, double width_mm, double height_mm)
    : picture_file_view(base, path, colour, width_mm, height_mm) {}

view_3d_PS::view_3d_PS(char const *path, int colour, double width_mm, double height_mm)
    : picture_file_view(path, colour, width_mm, height_mm) {}

view_3d_PS::~view_3d_PS() = default;
