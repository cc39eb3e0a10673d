/*
 * Snaps positions to a regular grid and draws that grid in views. Positions are rounded in grid
 * space, and draw uses the two transforms to go between that and model space. While a grid is
 * displayed it owns one DL_grid item that points back at it; display creates and deletes that
 * item, and the setters here go through redrawn so that views follow a change. Drawing and
 * snapping share the snap intervals, with the display intervals thinning out what is drawn.
 */
#include "viewkit/grid/input_grid.h"

#include <math.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "viewkit/dlist/dl_item.h"
#include "viewkit/pick/pick_functions.h"
#include "viewkit/view/view3d.h"

// line_count reads both limits on each draw: an axis needing fewer or more lines than they allow
// suppresses the whole grid.
option_header grid_min_lines_option("grid_min#_lines", 1);
option_header grid_max_lines_option("grid_max#_lines", 200);

// Rounds to the nearest multiple of s, halves going away from zero. Working on the magnitude keeps
// both signs symmetric: 2.5 with s = 1 gives 3 and -2.5 gives -3. An s that is zero, negative or
// within resmch leaves c as it is, which also keeps fmod from a zero divisor.
double snap_value(double c, double s) {
    if (!(s > resmch))
        return c;
    double a = fabs(c) + s / 2;
    a = a - fmod(a, s);
    return c < 0 ? -a : a;
}

input_grid::input_grid()
    : x_interval_(1.0), y_interval_(1.0), z_interval_(0.0), x_display_interval_(10), y_display_interval_(10),
      snap_active_(0), display_color_(1, 1, 1), display_method_(GRID_POINTS), display_item_(nullptr) {}

input_grid::input_grid(double x, double y, double z, int x_display, int y_display, int snap_active)
    : x_interval_(x), y_interval_(y), z_interval_(z), x_display_interval_(x_display),
      y_display_interval_(y_display), snap_active_(snap_active), display_color_(1, 1, 1),
      display_method_(GRID_POINTS), display_item_(nullptr) {}

// The copy starts undisplayed: sharing the item would have two grids deleting it.
input_grid::input_grid(input_grid const &o)
    : x_interval_(o.x_interval_), y_interval_(o.y_interval_), z_interval_(o.z_interval_),
      x_display_interval_(o.x_display_interval_), y_display_interval_(o.y_display_interval_),
      snap_active_(o.snap_active_), display_color_(o.display_color_), display_method_(o.display_method_),
      display_item_(nullptr) {}

input_grid &input_grid::operator=(input_grid const &o) {
    x_interval_ = o.x_interval_;
    y_interval_ = o.y_interval_;
    z_interval_ = o.z_interval_;
    x_display_interval_ = o.x_display_interval_;
    y_display_interval_ = o.y_display_interval_;
    snap_active_ = o.snap_active_;
    display_color_ = o.display_color_;
    display_method_ = o.display_method_;
    // The display item stays this grid's own.
    return *this;
}

input_grid::~input_grid() {
    // The item in the global display list points at this grid: it goes too.
    delete display_item_;
    display_item_ = nullptr;
}

// The erase runs while the old settings are still in place, and the display after the change. For
// a grid not on display only the change runs.
template <class Change>
void input_grid::redrawn(Change change) {
    if (display_item_ != nullptr)
        erase_from_all_views(display_item_);
    change();
    if (display_item_ != nullptr)
        display_in_all_views(display_item_);
}

void input_grid::set_interval(double x, double y, double z) {
    redrawn([&] {
        x_interval_ = x;
        y_interval_ = y;
        z_interval_ = z;
    });
}

void input_grid::set_display_interval(int x, int y) {
    redrawn([&] {
        x_display_interval_ = x;
        y_display_interval_ = y;
    });
}

void input_grid::set_display_method(grid_display_method m) {
    redrawn([&] { display_method_ = m; });
}

void input_grid::set_display_color(rgb_color c) {
    redrawn([&] {
        display_color_ = c;
        // An existing item holds its own colour and must be told; an item made later takes
        // display_color_ in display.
        if (display_item_ != nullptr)
            display_item_->set_color(c, 0);
    });
}

position input_grid::snap(position const &p) const {
    if (!snap_active_)
        return p;
    return position(snap_value(p.x(), x_interval_), snap_value(p.y(), y_interval_), snap_value(p.z(), z_interval_));
}

position input_grid::snap_for_display(position const &p) const {
    return position(snap_value(p.x(), x_display_interval_ * x_interval_),
                    snap_value(p.y(), y_display_interval_ * y_interval_), p.z());
}

void input_grid::display(int on) {
    if (!on) {
        if (display_item_ != nullptr) {
            // The views must let go of the item before it is deleted.
            erase_from_all_views(display_item_);
            delete display_item_;
            display_item_ = nullptr;
        }
        return;
    }
    if (display_item_ == nullptr) {
        DL_grid *item = nullptr;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            item = new DL_grid(this);
            // The member is set before the steps that may fail, so the failure branch resets it
            // along with deleting the item; otherwise it would dangle.
            display_item_ = item;
            item->set_color(display_color_, 0);
            get_global_display_list().add(item);
        EXCEPTION_CATCH(false)
            delete item;
            display_item_ = nullptr;
        EXCEPTION_END
    }
    display_in_all_views(display_item_);
}

namespace {

// The lines (or points) along one axis: 1 for a zero interval; a count outside the options'
// range, or a spacing that is not positive, gives 0. Counted as a double, so that a tiny
// interval cannot overflow an int.
int line_count(double lo, double hi, double interval, int display_interval) {
    if (display_interval <= 0)
        return 0;
    double n = 1;
    // From 0 to 20 with interval 0.5 and display interval 10 there are 4 steps, so 5 lines. The
    // range test has to precede the cast to int.
    if (interval > resmch)
        n = floor((hi - lo) / interval / display_interval) + 1;
    if (n > grid_max_lines_option.count() || n < grid_min_lines_option.count())
        return 0;
    return (int)n;
}

}  // namespace

int input_grid::draw(view3d *view, transf const &grid_to_model, transf const &model_to_grid) {
    if (view == nullptr)
        return 0;
    unit_vector const d = normalise(view->get_target() - view->get_eye());
    unit_vector const n = unit_vector(0, 0, 1) * grid_to_model;
    // The dot product of the view direction and the plane's normal is near 0 when the grid is seen
    // edge-on. Below 0.1, within about 5.7 degrees of edge-on, nothing is drawn, as the corner
    // positions would lie very far off or not exist.
    if (fabs(d % n) < 0.1)
        return 0;
    double const xi = x_interval_, yi = y_interval_;
    int const kx = x_display_interval_, ky = y_display_interval_;
    if (xi == 0 && yi == 0)
        return 0;
    int x0 = 0, y0 = 0, w = 0, h = 0;
    view->get_viewport(x0, y0, w, h);
    // The corners are taken one pixel inside the viewport: a width of 100 from 0 gives 1 and 98.
    int const corners[4][2] = {{x0 + 1, y0 + 1}, {x0 + w - 2, y0 + h - 2}, {x0 + 1, y0 + h - 2}, {x0 + w - 2, y0 + 1}};
    position const o = position(0, 0, 0) * grid_to_model;
    position q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = get_position_on_plane(corners[i][0], corners[i][1], view, o, n) * model_to_grid;
    // The plane may be turned or tilted in the view, so the extent is the box around all four
    // corners in grid space.
    double lx = q[0].x(), ly = q[0].y(), hx = lx, hy = ly;
    for (int i = 1; i < 4; ++i) {
        lx = fmin(lx, q[i].x());
        ly = fmin(ly, q[i].y());
        hx = fmax(hx, q[i].x());
        hy = fmax(hy, q[i].y());
    }
    // Snapping to multiples of the display step keeps lines at fixed grid positions as the view
    // moves. For x from -7 to 12 with a step of 10, the ends become -10 and 10, giving 3 lines.
    position const lo = snap_for_display(position(lx, ly, q[0].z()));
    position const hi = snap_for_display(position(hx, hy, q[0].z()));
    int const nx = line_count(lo.x(), hi.x(), xi, kx);
    int const ny = line_count(lo.y(), hi.y(), yi, ky);
    if (nx == 0 || ny == 0)
        return 0;
    vector const vx = vector(kx * xi, 0, 0) * grid_to_model;
    vector const vy = vector(0, ky * yi, 0) * grid_to_model;
    position s = lo * grid_to_model;
    if (xi == 0)
        s = position(o.x(), s.y(), s.z());
    if (yi == 0)
        s = position(s.x(), o.y(), s.z());
    if (display_method_ == GRID_LINES) {
        view->set_line_style((line_style)2);
        // Each line is ny steps long, not ny - 1, so it still has length when ny is 1.
        for (int i = 0; i < nx; ++i)
            view->draw_line(s + i * vx, s + i * vx + ny * vy);
        for (int j = 0; j < ny; ++j)
            view->draw_line(s + j * vy, s + j * vy + nx * vx);
    } else {
        view->set_point_style((point_style)3);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                view->draw_point_3d(s + i * vx + j * vy);
    }
    return 0;
}

// The one shared grid is built on the first call with the default settings: intervals 1, 1 and 0,
// snapping off.
input_grid *get_global_grid() {
    // The global display list is made first, so that it outlives the grid's item at unload.
    get_global_display_list();
    static input_grid grid;
    return &grid;
}
