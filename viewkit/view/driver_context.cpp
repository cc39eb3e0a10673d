/*
 * Holds a driver's attributes and rectangles and reduces 3D drawing to 2D calls that a driver can
 * override. Model points go through the view's composite transform, are clipped, mapped by
 * ClipToDrawable and handed to draw_polyline_2d in pieces of at most 100 points. The 3D calls need
 * a view from set_view3d and answer 0 without one. While that view is in pick mode, the base's
 * line, point and text calls draw nothing and answer 1 for a hit. Filled polygons take a separate
 * path through two scratch arrays shared by all driver objects.
 */
#include "viewkit/view/driver_context.h"

#include <string.h>

#include <memory>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "viewkit/view/view3d.h"

driver_context::driver_context()
    : window_(nullptr), flags_(0), view_context_(), viewport_width_(0), viewport_height_(0), viewport_x_(0),
      viewport_y_(0), y_down_(1), display_width_(0), display_height_(0), display_x_(0), display_y_(0),
      extents_x_(0), extents_y_(0), extents_width_(0), extents_height_(0), view_(nullptr) {}

driver_context::driver_context(HWND window)
    : window_(window), flags_(0), view_context_(), viewport_width_(500), viewport_height_(500), viewport_x_(0),
      viewport_y_(0), y_down_(1), display_width_(500), display_height_(500), display_x_(0), display_y_(0),
      extents_x_(0), extents_y_(0), extents_width_(0), extents_height_(0), view_(nullptr) {}

// The copy is not attached to the source's view, so its 3D calls answer 0 until set_view3d is
// called on it. y_down_ is set to 1 rather than copied.
driver_context::driver_context(driver_context const &o)
    : window_(o.window_), flags_(o.flags_), view_context_(), viewport_width_(o.viewport_width_),
      viewport_height_(o.viewport_height_), viewport_x_(o.viewport_x_), viewport_y_(o.viewport_y_), y_down_(1),
      display_width_(o.display_width_), display_height_(o.display_height_), display_x_(o.display_x_),
      display_y_(o.display_y_), extents_x_(o.extents_x_), extents_y_(o.extents_y_),
      extents_width_(o.extents_width_), extents_height_(o.extents_height_), view_(nullptr) {}

// Unlike the copy constructor, assignment also takes over the drawing attributes, y_down_ and the
// view pointer, so both drivers then refer to the same view.
driver_context &driver_context::operator=(driver_context const &o) {
    if (this == &o)
        return *this;
    window_ = o.window_;
    flags_ = o.flags_;
    view_context_ = o.view_context_;
    viewport_width_ = o.viewport_width_;
    viewport_height_ = o.viewport_height_;
    viewport_x_ = o.viewport_x_;
    viewport_y_ = o.viewport_y_;
    y_down_ = o.y_down_;
    display_width_ = o.display_width_;
    display_height_ = o.display_height_;
    display_x_ = o.display_x_;
    display_y_ = o.display_y_;
    extents_x_ = o.extents_x_;
    extents_y_ = o.extents_y_;
    extents_width_ = o.extents_width_;
    extents_height_ = o.extents_height_;
    view_ = o.view_;
    return *this;
}

driver_context::~driver_context() = default;

// The pointer is stored without taking ownership; the destructor does not delete the view, which
// must outlive its use here.
void driver_context::set_view3d(view3d *view) { view_ = view; }
void driver_context::name_window(char const *) {}
unsigned int *driver_context::get_display() { return nullptr; }
HDC driver_context::get_device_context() { return nullptr; }
void driver_context::release_device_context(HDC) {}
int driver_context::is_valid() { return 1; }

void driver_context::set_display_window(int x, int y, int w, int h) {
    display_x_ = x;
    display_y_ = y;
    display_width_ = w;
    display_height_ = h;
}

void driver_context::get_display_window(int &x, int &y, int &w, int &h) {
    x = display_x_;
    y = display_y_;
    w = display_width_;
    h = display_height_;
}

// The view's transform depends on the viewport, so it is marked stale here; the 3D drawing calls
// test ctm_valid and recompute it on their next use.
void driver_context::set_viewport(int x, int y, int w, int h) {
    viewport_x_ = x;
    viewport_y_ = y;
    viewport_width_ = w;
    viewport_height_ = h;
    if (view_)
        view_->invalidate_ctm();
}

void driver_context::get_viewport(int &x, int &y, int &w, int &h) {
    x = viewport_x_;
    y = viewport_y_;
    w = viewport_width_;
    h = viewport_height_;
}

void driver_context::recompute_viewport() {}
void driver_context::clear() {}
void driver_context::flush() {}

// Each pair is defined through its other half: a driver overrides one of them.
void driver_context::set_foreground_color(unsigned int index) { set_foreground_rgb(rgb_color((int)index)); }
// If neither half of a pair is overridden, the two call each other without end. The setter and
// getter pairs are independent, so a driver has to cover foreground and background, set and get,
// separately.
void driver_context::set_foreground_rgb(rgb_color c) { set_foreground_color((unsigned)(int)c); }
unsigned driver_context::get_foreground_color() { return (unsigned)(int)get_foreground_rgb(); }
rgb_color driver_context::get_foreground_rgb() { return rgb_color((int)get_foreground_color()); }
void driver_context::set_background_color(unsigned int index) { set_background_rgb(rgb_color((int)index)); }
void driver_context::set_background_rgb(rgb_color c) { set_background_color((unsigned)(int)c); }
unsigned driver_context::get_background_color() { return (unsigned)(int)get_background_rgb(); }
rgb_color driver_context::get_background_rgb() { return rgb_color((int)get_background_color()); }

// Reads the stored attributes, while set_drawing_mode is pure virtual: a driver's setter has to
// store the mode through get_view_context for this getter to follow it.
drawing_mode driver_context::get_drawing_mode() { return view_context_.get_drawing_mode(); }
void driver_context::set_line_style(line_style s) { view_context_.set_line_style(s); }
line_style driver_context::get_line_style() { return view_context_.get_line_style(); }
void driver_context::set_line_width(int w) { view_context_.set_line_width(w); }
int driver_context::get_line_width() { return view_context_.get_line_width(); }
void driver_context::set_point_style(point_style s) { view_context_.set_point_style(s); }
point_style driver_context::get_point_style() { return view_context_.get_point_style(); }
void driver_context::set_point_size(int s) { view_context_.set_point_size(s); }
int driver_context::get_point_size() { return view_context_.get_point_size(); }

int driver_context::set_text_font(char const *font) {
    view_context_.set_text_font(font);
    return 1;
}

void driver_context::set_text_size(int s) { view_context_.set_text_size(s); }
void driver_context::set_rubberband_mode(int m) { view_context_.set_rubberband_mode(m); }
int driver_context::get_rubberband_mode() { return view_context_.get_rubberband_mode(); }

namespace {

// The scratch arrays of the filled-polygon path live on between calls.
float *scratch[2] = {nullptr, nullptr};
// Counted in floats, three to a vertex. The arrays belong to the file and not to one driver, so a
// polygon must be finished with them before another one starts, even from inside a
// draw_polyline_2d override.
int scratch_capacity[2] = {0, 0};

// Resetting the capacity together with the pointer makes the next reserve_scratch allocate afresh
// instead of writing through null.
void free_scratch() {
    for (int i = 0; i < 2; ++i) {
        delete[] scratch[i];
        scratch[i] = nullptr;
        scratch_capacity[i] = 0;
    }
}

// Makes room for need floats, growing by at least 90 and keeping the first keep floats.
void reserve_scratch(int which, int need, int keep) {
    if (need <= scratch_capacity[which])
        return;
    // From capacity 0 a need of 3 gives 90, and a need of 93 then gives 180, so adding vertices
    // one at a time reallocates once per 30 vertices. A need of 600 at capacity 90 gives exactly
    // 600.
    int const capacity = need > scratch_capacity[which] + 90 ? need : scratch_capacity[which] + 90;
    float *grown = new float[(size_t)capacity];
    if (keep > 0)
        memcpy(grown, scratch[which], sizeof(float) * (size_t)keep);
    // Released after the copy, which still reads from the old array. Pointers taken into this
    // array before the call are invalid from here on.
    delete[] scratch[which];
    scratch[which] = grown;
    scratch_capacity[which] = capacity;
}

// A quotient kept finite, so that no division by a vanishing weight reaches the float traps.
float divided(float v, float w) {
    // A zero weight leaves the value undivided.
    if (w == 0.0f)
        return v;
    // Dividing in double keeps a large quotient from overflowing before it is limited: 1 / 1e-35
    // becomes 1e30 instead of 1e35.
    double const q = (double)v / w;
    return (float)(q > 1e30 ? 1e30 : q < -1e30 ? -1e30 : q);
}

// Clips the polygon of count vertices in the input array against lo <= coordinate k <= 1 into
// the output array; answers the new count.
int clip_polygon(int in, int out, int count, int k, float lo) {
    float const *const src = scratch[in];
    int emitted = 0;
    // Room is made for one vertex at a time because the final count is unknown; the vertices
    // emitted so far are passed as the part to keep.
    auto emit = [&](float const *p) {
        reserve_scratch(out, 3 * (emitted + 1), 3 * emitted);
        memcpy(scratch[out] + 3 * emitted, p, sizeof(float) * 3);
        ++emitted;
    };
    // Answers 1 below the range, 2 above it and 0 inside, where both bounds count as inside.
    auto side = [&](float const *p) { return p[k] < lo ? 1 : p[k] > 1.0f ? 2 : 0; };
    auto cross = [&](float const *prev, float const *cur, float plane) {
        // The divisor cannot be zero, since cross is called just for edges whose ends lie on
        // different sides of the plane. With prev at 0.5, cur at 1.5 and the plane at 1, t is 0.5.
        double const t = ((double)plane - prev[k]) / ((double)cur[k] - prev[k]);
        float p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = (float)(prev[c] + t * ((double)cur[c] - prev[c]));
        // On the plane exactly, whatever the rounding.
        p[k] = plane;
        emit(p);
    };
    // The source may move when the output grows only if they are one array: they never are.
    float const *prev = src + 3 * (count - 1);
    // Starting from the last vertex handles the closing edge first, so the polygon need not repeat
    // its first vertex. This needs a count of at least 1.
    int prev_side = side(prev);
    for (int i = 0; i < count; ++i) {
        float const *cur = src + 3 * i;
        int const cur_side = side(cur);
        // An edge can cross both planes, and the exit from the previous side must be emitted first
        // to keep the outline in order. Going from -2 to 2 with lo -1 emits points at t 0.25 and
        // 0.75, and cur itself is left out.
        if (cur_side != prev_side) {
            if (prev_side == 1)
                cross(prev, cur, lo);
            else if (prev_side == 2)
                cross(prev, cur, 1.0f);
            if (cur_side == 1)
                cross(prev, cur, lo);
            else if (cur_side == 2)
                cross(prev, cur, 1.0f);
        }
        if (cur_side == 0)
            emit(cur);
        prev = cur;
        prev_side = cur_side;
    }
    return emitted;
}

}  // namespace

void get_polygon_scratch_capacities(int &first, int &second) {
    first = scratch_capacity[0];
    second = scratch_capacity[1];
}

// Each segment is transformed and clipped on its own, and consecutive visible ones are joined into
// one 2D polyline, so that a driver receives connected runs. Answers 1 for a pick hit and 0
// otherwise; results of draw_polyline_2d are not passed on.
int driver_context::draw_polyline_3d(int n, float const *xyz, int fill) {
    if (fill)
        return draw_polygon_3d(n, xyz, fill);
    if (view_ == nullptr || n < 2 || xyz == nullptr)
        return 0;
    if (!view_->ctm_valid())
        view_->compute_ctm();
    float(&m)[4][4] = view_->get_compositeTransform();
    int const picking = view_->get_pickmode() == 1;
    // Room for 100 points of two floats; the code below empties it as soon as it is full.
    float buffer[200];
    int count = 0;
    int new_line = 1;
    // Tells whether start already holds the transformed first point of the segment, carried over
    // from the previous one to save a transform.
    int have_start = 0;
    Coord4D start{}, end{};
    auto append = [&](Coord4D const &c) {
        float x = c.x, y = c.y;
        // Weights within 0.00001 of 1, as an affine transform gives, skip the division.
        if (c.w < 0.99999f || c.w > 1.00001f) {
            x = divided(x, c.w);
            y = divided(y, c.w);
        }
        view_->ClipToDrawable(x, y, buffer[2 * count], buffer[2 * count + 1]);
        ++count;
    };
    for (int i = 0; i + 1 < n; ++i) {
        if (!have_start)
            pt3xm44(xyz + 3 * i, m, start);
        pt3xm44(xyz + 3 * (i + 1), m, end);
        // Clipping works on copies because the unclipped end becomes the start of the next
        // segment.
        Coord4D a = start, b = end;
        int a_moved = 0, b_moved = 0;
        if (!ClipLine(a, b, a_moved, b_moved)) {
            // The polyline ends here; what it gathered is drawn before the next one starts.
            if (count >= 2)
                draw_polyline_2d(count, buffer, 0);
            count = 0;
            new_line = 1;
            start = end;
            have_start = 1;
            continue;
        }
        // In pick mode one visible segment is enough for a hit, so the rest of the polyline is not
        // looked at.
        if (picking)
            return 1;
        // The first point is added just when a run begins; afterwards it is already in the buffer
        // as the end of the segment before.
        if (new_line) {
            append(a);
            new_line = 0;
        }
        append(b);
        // A moved end means the line leaves the view volume here. The run is closed, otherwise the
        // next visible segment would be joined to it by a false line along the boundary.
        if (b_moved) {
            draw_polyline_2d(count, buffer, 0);
            count = 0;
            new_line = 1;
            have_start = 0;
        } else {
            // The last point, at index 99, is repeated as the first of the next piece so that no
            // gap appears. A fully visible line of 150 points is drawn as 100 points and then 51.
            if (count == 100) {
                draw_polyline_2d(count, buffer, 0);
                buffer[0] = buffer[198];
                buffer[1] = buffer[199];
                count = 1;
            }
            start = end;
            have_start = 1;
        }
    }
    // A single point left over from a full buffer has been drawn already and is skipped.
    if (count >= 2)
        draw_polyline_2d(count, buffer, 0);
    return 0;
}

// Transforms the vertices, clips the whole outline against x, y and z in turn and sends the result
// out as a fan of 2D polygons. Lines cannot share this path, since a clipped polygon needs new
// edges along the boundary to stay closed.
int driver_context::draw_polygon_3d(int n, float const *xyz, int fill) {
    if (view_ == nullptr || n < 1 || xyz == nullptr)
        return 0;
    if (!view_->ctm_valid())
        view_->compute_ctm();
    float(&m)[4][4] = view_->get_compositeTransform();
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        // B (index 1) takes the transformed vertices, divided by their weights before clipping.
        reserve_scratch(1, 3 * n, scratch_capacity[1]);
        for (int i = 0; i < n; ++i) {
            Coord4D c;
            pt3xm44(xyz + 3 * i, m, c);
            float *p = scratch[1] + 3 * i;
            p[0] = divided(c.x, c.w);
            p[1] = divided(c.y, c.w);
            p[2] = divided(c.z, c.w);
        }
        // result names the array with the current outline and flips on each pass: x is clipped
        // from 1 into 0, y from 0 into 1 and z from 1 into 0.
        int count = n, result = 1;
        // The lower bounds for x, y and z. With the upper bound of 1 they describe the same volume
        // as ClipPoint, for a weight of 1.
        float const lows[3] = {-1.0f, -1.0f, 0.0f};
        // Stopping at an empty outline matters: clip_polygon reads the vertex at count - 1 before
        // it loops.
        for (int k = 0; k < 3 && count > 0; ++k) {
            int const in = result;
            result = 1 - in;
            count = clip_polygon(in, result, count, k, lows[k]);
        }
        float buffer[200];
        int filled = 0;
        for (int i = 0; i < count; ++i) {
            float const *p = scratch[result] + 3 * i;
            view_->ClipToDrawable(p[0], p[1], buffer[2 * filled], buffer[2 * filled + 1]);
            // buffer[0] and buffer[1] keep the first vertex throughout. An outline of 150 vertices
            // is drawn as vertices 0 to 99, then as 0, 99 and 100 to 149, which makes 52 points.
            if (++filled == 100) {
                draw_polyline_2d(filled, buffer, fill);
                // The next piece of the fan starts from the first vertex and this piece's last.
                buffer[2] = buffer[198];
                buffer[3] = buffer[199];
                filled = 2;
            }
        }
        // Two points are what remains when the outline ended exactly at a full buffer, and they
        // enclose no area.
        if (filled >= 3)
            draw_polyline_2d(filled, buffer, fill);
    // An error, or an interrupt about to be raised at the trap's end, frees the arrays.
    EXCEPTION_CATCH(obri_interrupted() != 0)
        free_scratch();
    EXCEPTION_END
    return 0;
}

// The base has no output device: in pick mode it tests the segments against the viewport, and
// otherwise it prints the points through obri_printf. A driver that draws overrides this to
// receive the results of the 3D calls.
int driver_context::draw_polyline_2d(int n, float const *xy, int) {
    if (xy == nullptr || n < 0)
        return 0;
    if (view_ && view_->get_pickmode() == 1) {
        int const xmin = viewport_x_, ymin = viewport_y_;
        int const xmax = viewport_x_ + viewport_width_, ymax = viewport_y_ + viewport_height_;
        for (int i = 0; i + 1 < n; ++i) {
            // The conversion drops the fraction toward zero, so the hit test works on whole
            // pixels.
            int a[2] = {(int)xy[2 * i], (int)xy[2 * i + 1]};
            int b[2] = {(int)xy[2 * i + 2], (int)xy[2 * i + 3]};
            int a_moved = 0, b_moved = 0;
            if (ClipLine2D(xmin, ymin, xmax, ymax, a, b, a_moved, b_moved))
                return 1;
        }
        return 0;
    }
    obri_printf("driver_context::draw_polyline_2d %d points: ", n);
    for (int i = 0; i < n; ++i)
        obri_printf("\t%d %d\n", (int)xy[2 * i], (int)xy[2 * i + 1]);
    return 0;
}

// Builds the marker from polylines, so a driver with its own draw_polyline_2d gets points and
// picking as well. Styles 0 to 3 are a diagonal cross, an upright cross, a square and a single
// pixel; others draw nothing.
int driver_context::draw_point_2d(float x, float y) {
    // Integer halving: sizes 4 and 5 both reach 2 to each side, and size 1 reaches 0, which
    // shrinks the marker to its centre.
    float const s = (float)(get_point_size() / 2);
    switch ((int)get_point_style()) {
    case 0: {
        float const first[4] = {x - s, y - s, x + s, y + s};
        float const second[4] = {x - s, y + s, x + s, y - s};
        // The second stroke is skipped when the first answers nonzero, so an override that answers
        // nonzero while drawing would lose half of the cross.
        return draw_polyline_2d(2, first, 0) || draw_polyline_2d(2, second, 0);
    }
    case 1: {
        float const first[4] = {x - s, y, x + s, y};
        float const second[4] = {x, y - s, x, y + s};
        return draw_polyline_2d(2, first, 0) || draw_polyline_2d(2, second, 0);
    }
    case 2: {
        float const square[10] = {x - s, y - s, x + s, y - s, x + s, y + s, x - s, y + s, x - s, y - s};
        return draw_polyline_2d(5, square, 0);
    }
    case 3:
        return set_pixel(x, y);
    default:
        return 0;
    }
}

// In pick mode a point that world_to_drawable accepts is a hit by itself, whatever its marker
// size.
int driver_context::draw_point_3d(position const &p) {
    float x = 0, y = 0;
    if (view_ == nullptr || !view_->world_to_drawable(p, x, y))
        return 0;
    if (view_->get_pickmode() == 1)
        return 1;
    return draw_point_2d(x, y);
}

int driver_context::draw_line(position const &a, position const &b) {
    float const xyz[6] = {(float)a.x(), (float)a.y(), (float)a.z(), (float)b.x(), (float)b.y(), (float)b.z()};
    return draw_polyline_3d(2, xyz, 0);
}

int driver_context::set_pixel(float x, float y) {
    // The point is given twice because draw_polyline_2d tests segments when picking, and a single
    // point would make none.
    float const xy[4] = {x, y, x, y};
    return draw_polyline_2d(2, xy, 0);
}

int driver_context::draw_text_3d(position const &p, char const *text) {
    float x = 0, y = 0;
    if (view_ == nullptr || !view_->world_to_drawable(p, x, y))
        return 0;
    if (view_->get_pickmode() == 1)
        return 1;
    return draw_text_2d(x, y, text);
}

int driver_context::draw_text_2d(float x, float y, char const *text) {
    // Picking looks at the anchor point alone, edges included; the extent of the text plays no
    // part.
    if (view_ && view_->get_pickmode() == 1)
        return viewport_x_ <= x && x <= viewport_x_ + viewport_width_ && viewport_y_ <= y &&
               y <= viewport_y_ + viewport_height_;
    obri_printf("driver_context::draw_text_2d: %d %d %s\n", (int)x, (int)y, text ? text : "");
    return 0;
}

void driver_context::copy_to_clipboard(int a, int b, int c, int d) {
    obri_printf("copy to clipboard: %d %d %d %d\n", a, b, c, d);
}

// Goes through the virtual setters instead of assigning view_context_, so that a driver can pass
// each change to its device. The comparison is with the stored attributes: a setter that does not
// store its value there is called again the next time.
void driver_context::set_view_context(view_context &vc) {
    view_context const &own = view_context_;
    if (vc.get_foreground_color() != own.get_foreground_color())
        set_foreground_color((unsigned)(int)vc.get_foreground_color());
    if (vc.get_background_color() != own.get_background_color())
        set_background_color((unsigned)(int)vc.get_background_color());
    if (vc.get_line_style() != own.get_line_style())
        set_line_style(vc.get_line_style());
    if (vc.get_line_width() != own.get_line_width())
        set_line_width(vc.get_line_width());
    if (vc.get_point_style() != own.get_point_style())
        set_point_style(vc.get_point_style());
    if (vc.get_point_size() != own.get_point_size())
        set_point_size(vc.get_point_size());
    char const *font = vc.get_text_font();
    // A null font in vc leaves the current one in place. The fonts are compared by their text, as
    // equal names may be held at different addresses.
    if (font && (own.get_text_font() == nullptr || strcmp(font, own.get_text_font()) != 0))
        set_text_font(font);
    if (vc.get_text_size() != own.get_text_size())
        set_text_size(vc.get_text_size());
    if (vc.get_drawing_mode() != own.get_drawing_mode())
        set_drawing_mode(vc.get_drawing_mode());
    if (vc.get_rubberband_mode() != own.get_rubberband_mode())
        set_rubberband_mode(vc.get_rubberband_mode());
}

int driver_context::draw_polyline_3d_positions(int n, position const *points, int fill) {
    // An empty or null list is still forwarded, as zero points, so that an override of
    // draw_polyline_3d sees the call.
    if (n <= 0 || points == nullptr)
        return draw_polyline_3d(0, nullptr, fill);
    float local[300];
    // Up to 100 points fit the local array; longer lists use the heap, released on return even if
    // the drawing call throws.
    std::unique_ptr<float[]> heap(n <= 100 ? nullptr : new float[(size_t)n * 3]);
    float *xyz = heap ? heap.get() : local;
    for (int i = 0; i < n; ++i) {
        xyz[3 * i] = (float)points[i].x();
        xyz[3 * i + 1] = (float)points[i].y();
        xyz[3 * i + 2] = (float)points[i].z();
    }
    return draw_polyline_3d(n, xyz, fill);
}

// With bit 0 stored as 1, passing 6 gives 7; with it stored as 0, passing 7 gives 6. store_flags
// is the way to change that bit.
void driver_context::set_flags(unsigned long f) { flags_ = (uint32_t)((f & ~1ul) | (flags_ & 1u)); }

void driver_context::set_output_extents(int x, int y, int w, int h) {
    extents_x_ = x;
    extents_y_ = y;
    extents_width_ = w;
    extents_height_ = h;
}

void driver_context::get_output_extents(int &x, int &y, int &w, int &h) const {
    x = extents_x_;
    y = extents_y_;
    w = extents_width_;
    h = extents_height_;
}

// Comparing with w instead of dividing by it also works when w is zero. The volume is -w to w in x
// and y and 0 to w in z; the point (3, 0, 1, 2) gives 4, as x exceeds w.
int ClipPoint(Coord4D const &p) {
    int code = 0;
    if (p.y > p.w)
        code |= 1;
    if (p.y < -p.w)
        code |= 2;
    if (p.x > p.w)
        code |= 4;
    if (p.x < -p.w)
        code |= 8;
    if (p.z > p.w)
        code |= 16;
    if (p.z < 0)
        code |= 32;
    return code;
}

// Repeatedly moves an outside end onto one plane that it violates and tests again. The segment is
// cut before the division by w, so ends with a zero or negative weight can be handled.
int ClipLine(Coord4D &a, Coord4D &b, int &a_moved, int &b_moved) {
    a_moved = b_moved = 0;
    // Working on copies leaves a and b as they were when the answer is 0.
    Coord4D p = a, q = b;
    int p_moved = 0, q_moved = 0;
    int exchanged = 0;
    for (int iteration = 0; iteration < 6; ++iteration) {
        int cp = ClipPoint(p);
        int cq = ClipPoint(q);
        if (cp == 0 && cq == 0) {
            // Undoes the exchanges, so the caller gets the ends and their flags in the order it
            // passed them.
            a = exchanged ? q : p;
            b = exchanged ? p : q;
            a_moved = exchanged ? q_moved : p_moved;
            b_moved = exchanged ? p_moved : q_moved;
            return 1;
        }
        // A shared bit means that both ends lie beyond the same plane, so nothing between them can
        // be visible.
        if (cp & cq)
            return 0;
        // Makes p the outside end, so the cut below is written for one end alone. The moved flags
        // travel with their points.
        if (cp == 0) {
            Coord4D const t = p;
            p = q;
            q = t;
            int const m = p_moved;
            p_moved = q_moved;
            q_moved = m;
            exchanged = !exchanged;
            cp = cq;
        }
        p_moved = 1;
        double const dx = (double)q.x - p.x, dy = (double)q.y - p.y, dz = (double)q.z - p.z, dw = (double)q.w - p.w;
        double t = 0;
        // Both ends' signed distances to the plane give t, and q is not beyond that plane, so the
        // divisor is not zero. With weights of 1, p.y = 3 and q.y = 0, the distances are -2 and 1,
        // t is 2/3 and y becomes 1.
        if (cp & 1)
            t = ((double)p.w - p.y) / (((double)p.w - p.y) - ((double)q.w - q.y));
        else if (cp & 2)
            t = ((double)p.y + p.w) / (((double)p.y + p.w) - ((double)q.y + q.w));
        else if (cp & 4)
            t = ((double)p.w - p.x) / (((double)p.w - p.x) - ((double)q.w - q.x));
        else if (cp & 8)
            t = ((double)p.x + p.w) / (((double)p.x + p.w) - ((double)q.x + q.w));
        else if (cp & 16)
            t = ((double)p.w - p.z) / (((double)p.w - p.z) - ((double)q.w - q.z));
        else
            t = (double)p.z / ((double)p.z - q.z);
        Coord4D const o = p;
        p.x = (float)(o.x + t * dx);
        p.y = (float)(o.y + t * dy);
        p.z = (float)(o.z + t * dz);
        p.w = (float)(o.w + t * dw);
        // The clipped coordinate lies on its plane exactly, whatever the rounding.
        if (cp & 1)
            p.w = p.y;
        else if (cp & 2)
            p.w = -p.y;
        else if (cp & 4)
            p.w = p.x;
        else if (cp & 8)
            p.w = -p.x;
        else if (cp & 16)
            p.z = p.w;
        else
            p.z = 0.0f;
    }
    return 0;
}

// Follows the scheme of ClipLine with four edges and whole coordinates; a and b point to an x and
// a y each and are written just when the answer is 1. Points on the edges count as inside.
int ClipLine2D(int xmin, int ymin, int xmax, int ymax, int *a, int *b, int &a_moved, int &b_moved) {
    a_moved = b_moved = 0;
    auto code = [&](int const *p) {
        int c = 0;
        if (p[1] > ymax)
            c |= 1;
        if (p[1] < ymin)
            c |= 2;
        if (p[0] > xmax)
            c |= 4;
        if (p[0] < xmin)
            c |= 8;
        return c;
    };
    int p[2] = {a[0], a[1]}, q[2] = {b[0], b[1]};
    int p_moved = 0, q_moved = 0, exchanged = 0;
    for (int iteration = 0; iteration < 4; ++iteration) {
        int cp = code(p);
        int const cq = code(q);
        if (cp == 0 && cq == 0) {
            int const *na = exchanged ? q : p, *nb = exchanged ? p : q;
            a[0] = na[0], a[1] = na[1];
            b[0] = nb[0], b[1] = nb[1];
            a_moved = exchanged ? q_moved : p_moved;
            b_moved = exchanged ? p_moved : q_moved;
            return 1;
        }
        if (cp & cq)
            return 0;
        if (cp == 0) {
            int const t0 = p[0], t1 = p[1];
            p[0] = q[0], p[1] = q[1];
            q[0] = t0, q[1] = t1;
            int const m = p_moved;
            p_moved = q_moved;
            q_moved = m;
            exchanged = !exchanged;
            cp = cq;
        }
        p_moved = 1;
        // Products in 64 bits; the quotient is truncated toward zero as integer division does.
        long long const xa = p[0], ya = p[1], xb = q[0], yb = q[1];
        // Top and bottom are dealt with before left and right. Cutting (0, 0)-(10, 5) at xmin 3
        // gives y = 5 * 3 / 10 = 1, so the new end is (3, 1). The product must come before the
        // division, which would otherwise drop the fraction too early.
        if (cp & 3) {
            long long const edge = (cp & 1) ? ymax : ymin;
            p[0] = (int)(xa + (xb - xa) * (edge - ya) / (yb - ya));
            p[1] = (int)edge;
        } else {
            long long const edge = (cp & 4) ? xmax : xmin;
            p[1] = (int)(ya + (yb - ya) * (edge - xa) / (xb - xa));
            p[0] = (int)edge;
        }
    }
    return 0;
}

namespace {

// Only ever copied from: it draws nothing.
class window_less final : public driver_context {
public:
    // Naming the HWND constructor matters: it sets the 500 by 500 rectangles, which the default
    // constructor leaves at zero.
    window_less() : driver_context((HWND) nullptr) {}
    // These overrides exist because the base declares them pure, and without them no object could
    // be made.
    unsigned long get_driver_capabilities() override { return 0; }
    void set_foreground_to_background() override {}
    void set_drawing_mode(drawing_mode) override {}
    void get_color_map(ColorMode &mode, int &r, int &g, int &b) override {
        mode = COLOR_DIRECT;
        r = g = b = 256;
    }
    void image_start(int, int, int, int) override {}
    int draw_scanline(int, int, int, int *) override { return 0; }
    void image_end() override {}
};

}  // namespace

driver_context const &window_less_driver() {
    // Built on the first call and shared by later ones. The reference is const, and a driver
    // copied from it gets the rectangles, a null window and no view.
    static window_less const driver;
    return driver;
}
