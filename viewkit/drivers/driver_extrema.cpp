/*
 * Measures what would be drawn instead of drawing it, and fits a camera to the result. A
 * view_3d_extrema takes over the base view's camera and gets a driver whose 3D calls only gather
 * extents in the view's frame. Once the items have been drawn into it, recompute_parameters() or
 * recenter_view() changes the camera of this measuring view, and update_base_view() hands it to
 * the base view. That order matters: without measured points the camera stays as it was and
 * nothing is handed over.
 */
#include "viewkit/drivers/driver_extrema.h"

#include <string.h>

#include "kernel/kernapi/api/tolerance_compare.h"

// The limits start inside out, at 1e30 and -1e30, so the first point replaces both. z_min_ >
// z_max_ thus means that no point has been seen, which later methods test.
driver_extrema::driver_extrema(driver_context *source)
    : driver_context(window_less_driver()), computed_(0), x_min_(1e30), y_min_(1e30), x_max_(-1e30),
      y_max_(-1e30), z_min_(1e30), z_max_(-1e30), x_centre_(0), x_apex_(0), y_centre_(0), y_apex_(0),
      x_slope_(0), y_slope_(0), first_point_(1) {
    memset(orientation_, 0, sizeof orientation_);
    for (int i = 0; i < 4; ++i)
        orientation_[i][i] = 1.0f;
    if (source) {
        int x = 0, y = 0, w = 0, h = 0;
        source->get_viewport(x, y, w, h);
        set_viewport(x, y, w, h);
    }
}

driver_extrema::driver_extrema(driver_extrema const &o)
    : driver_context(o), computed_(o.computed_), x_min_(o.x_min_), y_min_(o.y_min_), x_max_(o.x_max_),
      y_max_(o.y_max_), z_min_(o.z_min_), z_max_(o.z_max_), x_centre_(o.x_centre_), x_apex_(o.x_apex_),
      y_centre_(o.y_centre_), y_apex_(o.y_apex_), x_slope_(o.x_slope_), y_slope_(o.y_slope_),
      first_point_(o.first_point_) {
    memcpy(orientation_, o.orientation_, sizeof orientation_);
}

driver_extrema &driver_extrema::operator=(driver_extrema const &o) {
    if (this == &o)
        return *this;
    driver_context::operator=(o);
    computed_ = o.computed_;
    x_min_ = o.x_min_, y_min_ = o.y_min_, x_max_ = o.x_max_, y_max_ = o.y_max_;
    z_min_ = o.z_min_, z_max_ = o.z_max_;
    x_centre_ = o.x_centre_, x_apex_ = o.x_apex_, y_centre_ = o.y_centre_, y_apex_ = o.y_apex_;
    x_slope_ = o.x_slope_, y_slope_ = o.y_slope_;
    first_point_ = o.first_point_;
    memcpy(orientation_, o.orientation_, sizeof orientation_);
    return *this;
}

void driver_extrema::init_extrema() {
    view3d *view = get_view3d();
    if (view == nullptr)
        return;
    view->view_orientation_transform(orientation_);
    first_point_ = 1;
    double const d = view->get_distance(), w = view->get_width(), h = view->get_height();
    // Slope is depth per unit of half width: distance 10 and width 4 give 10 / 2 = 5. A view
    // without width gets 0, which widen() takes as a sign to do nothing.
    x_slope_ = w > 0 ? d / (w / 2) : 0;
    y_slope_ = h > 0 ? d / (h / 2) : 0;
    computed_ = 0;
}

namespace {

// Widens the wedge of centre t, apex o and slope r so that it holds the point (s, z).
void widen(double s, double z, double r, double &t, double &o) {
    if (!(r > 0))
        return;
    double const l = r * (s - t);
    double const u = ((z - o) - l) / (2 * r);
    double const v = ((z - o) + l) / (2 * r);
    if (u >= 0 && v >= 0) {
        // Beyond the apex: the point's own wedge holds the old one.
        t = s;
        o = z + 0.0001;
    } else if (u > 0) {
        t = t - u;
        o = o + r * u;
    } else if (v > 0) {
        t = t + v;
        o = o + r * v;
    }
}

}  // namespace

void driver_extrema::update_extrema(float const *p) {
    Coord4D c;
    pt3xm44(p, orientation_, c);
    double const x = c.x, y = c.y, z = c.z;
    view3d *view = get_view3d();
    if (view && view->get_perspective()) {
        // The first point becomes the apex of both wedges, since there is no earlier wedge to
        // widen. In perspective the x and y limits are not touched, which is why centre() reads
        // the wedge instead.
        if (first_point_) {
            x_centre_ = x, y_centre_ = y;
            x_apex_ = y_apex_ = z;
            first_point_ = 0;
        } else {
            widen(x, z, x_slope_, x_centre_, x_apex_);
            widen(y, z, y_slope_, y_centre_, y_apex_);
        }
    } else {
        if (x < x_min_)
            x_min_ = x;
        if (x > x_max_)
            x_max_ = x;
        if (y < y_min_)
            y_min_ = y;
        if (y > y_max_)
            y_max_ = y;
    }
    // Depth is kept for both projections: it places the target and the clipping planes, and shows
    // whether anything was measured.
    if (z < z_min_)
        z_min_ = z;
    if (z > z_max_)
        z_max_ = z;
}

void driver_extrema::centre(double &xc, double &yc) const {
    view3d *view = get_view3d();
    if (view && view->get_perspective()) {
        xc = x_centre_;
        yc = y_centre_;
    } else {
        xc = (x_min_ + x_max_) / 2;
        yc = (y_min_ + y_max_) / 2;
    }
}

void driver_extrema::recompute_parameters() {
    view3d *view = get_view3d();
    if (view == nullptr || z_min_ > z_max_)
        return;
    position const eye = view->get_eye(), target = view->get_target();
    double const d = (eye - target).len();
    unit_vector const n = normalise(eye - target);
    unit_vector const right = view->get_right(), up = view->get_up();
    double const zc = (z_min_ + z_max_) / 2;
    double xc = 0, yc = 0, width = 0, height = 0, s = 0;
    int const perspective = view->get_perspective();
    centre(xc, yc);
    if (perspective) {
        // One eye has to serve both wedges, so the higher apex wins; raising the other only makes
        // it wider, and its points stay inside. Width is then taken at the middle depth: apex 20,
        // zc 0 and slope 5 give 2 * 20 / 5 = 8.
        double const a = x_apex_ > y_apex_ ? x_apex_ : y_apex_;
        s = a - d;
        width = x_slope_ > 0 ? 2 * (a - zc) / x_slope_ : 0;
        height = y_slope_ > 0 ? 2 * (a - zc) / y_slope_ : 0;
    } else {
        width = x_max_ - x_min_;
        height = y_max_ - y_min_;
    }
    // Read before set_size(), because the parallel branch below needs the old width for its ratio.
    double const w0 = view->get_width();
    // A single point in a parallel view has no size, so the old one stays. For a straight line
    // along one axis, the flat side is raised to 1e-5 so that it is not zero.
    if (!(is_zero(width) && is_zero(height))) {
        if (width < 1e-5)
            width = 1e-5;
        if (height < 1e-5)
            height = 1e-5;
        view->set_size(width, height);
    }
    if (!perspective) {
        // Keeps the ratio of eye distance to width: distance 10 at width 4 becomes 20 at width 8.
        // The lower bound is half the depth plus 0.1, which leaves the eye at least 0.1 in front
        // of the nearest point.
        double const w1 = view->get_width();
        double e = w0 > 0 ? w1 * d / w0 : d;
        double const least = (z_max_ - z_min_) / 2 + 0.1;
        if (e < least)
            e = least;
        s = zc + e - d;
    }
    // Eye and target get the same sideways shift, and otherwise move only along n, so the
    // direction of view is kept.
    vector const shift = right * xc + up * yc;
    view->set_target(target + shift + n * zc);
    view->set_eye(eye + shift + n * s);
    // The near plane only moves toward the eye, the far plane only away from it.
    double const a = d + s;
    double const near_new = a - z_max_, far_new = a - z_min_;
    double hither = view->get_hither(), yon = view->get_yon();
    if (near_new < hither)
        hither = near_new > 0 ? near_new : 1e-5;
    if (far_new > yon)
        yon = far_new;
    view->set_hither(hither);
    view->set_yon(yon);
    computed_ = 1;
}

void driver_extrema::recenter_view() {
    view3d *view = get_view3d();
    if (view == nullptr || z_min_ > z_max_)
        return;
    double xc = 0, yc = 0;
    centre(xc, yc);
    double const zc = (z_min_ + z_max_) / 2;
    // One shift for eye and target: distance, direction, size and clipping planes all stay as they
    // are.
    vector const shift = view->get_right() * xc + view->get_up() * yc + view->get_out() * zc;
    position const eye = view->get_eye(), target = view->get_target();
    view->set_target(target + shift);
    view->set_eye(eye + shift);
    computed_ = 1;
}

// Three floats per point; the last argument is ignored, as only the vertices count for the
// extents.
int driver_extrema::draw_polyline_3d(int n, float const *xyz, int) {
    if (xyz == nullptr)
        return 0;
    for (int i = 0; i < n; ++i)
        update_extrema(xyz + 3 * i);
    return 0;
}

int driver_extrema::draw_point_3d(position const &p) {
    float const xyz[3] = {(float)p.x(), (float)p.y(), (float)p.z()};
    update_extrema(xyz);
    return 0;
}

// Text counts only with its origin, so long strings may reach beyond the fitted view.
int driver_extrema::draw_text_3d(position const &p, char const *) { return draw_point_3d(p); }
// Calls in 2D add nothing to the extents, which are gathered from model points alone.
int driver_extrema::draw_polyline_2d(int, float const *, int) { return 0; }
int driver_extrema::draw_text_2d(float, float, char const *) { return 0; }
int driver_extrema::draw_scanline(int, int, int, int *) { return 0; }
void driver_extrema::set_foreground_color(unsigned int) {}
void driver_extrema::set_background_color(unsigned int) {}
void driver_extrema::set_drawing_mode(drawing_mode) {}
// Leaves the caller's variables unchanged, so they need values before the call.
void driver_extrema::get_color_map(ColorMode &, int &, int &, int &) {}
void driver_extrema::image_start(int, int, int, int) {}

// ---- the view

view_3d_extrema::view_3d_extrema(view3d *base) : view3d(), base_view_(base) {
    // The camera must be in place and the driver must know its view before init_extrema(), which
    // reads orientation, distance and size from that view.
    driver_extrema *driver = new driver_extrema(base ? base->get_driver_context() : nullptr);
    give_driver(driver);
    if (base)
        get_camera() = base->get_camera();
    driver->set_view3d(this);
    compute_ctm();
    driver->init_extrema();
}

view_3d_extrema::view_3d_extrema(view_3d_extrema const &o) : view3d(o), base_view_(o.base_view_) {
    auto *source = dynamic_cast<driver_extrema *>(o.get_driver_context());
    if (source) {
        driver_extrema *driver = new driver_extrema(*source);
        give_driver(driver);
        // Ties the copied driver to the new view; its measured extents come along from the source,
        // and both views share the same base view.
        driver->set_view3d(this);
    }
}

view_3d_extrema &view_3d_extrema::operator=(view_3d_extrema const &o) {
    if (this == &o)
        return *this;
    view3d::operator=(o);
    base_view_ = o.base_view_;
    return *this;
}

namespace {

// Null when the view has no driver or one of another kind, so each caller tests the result.
driver_extrema *extrema_of(view3d const *view) { return dynamic_cast<driver_extrema *>(view->get_driver_context()); }

}  // namespace

void view_3d_extrema::recompute_parameters() {
    if (driver_extrema *d = extrema_of(this))
        d->recompute_parameters();
}

void view_3d_extrema::recenter_view() {
    if (driver_extrema *d = extrema_of(this))
        d->recenter_view();
}

void view_3d_extrema::update_base_view() {
    driver_extrema *d = extrema_of(this);
    // Runs only after a successful fit, so a base view is left alone when nothing was drawn.
    if (base_view_ && d && d->is_extrema_computed())
        base_view_->set_camera(get_camera());
}
