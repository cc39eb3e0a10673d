/*
 * Turns pointer drags into camera changes on one view. start records the pointer position and
 * measures the viewport, and the handlers then use those pixel scales. update turns each later
 * event into a step from the last position, hands it to the handler for the mode, and that handler
 * ends by refreshing the view. The handlers use the view pointer without testing it, so they rely
 * on the check in update.
 */
#include <math.h>
#include <string.h>

#include "viewkit/dlist/dl_item.h"
#include "viewkit/rubberband/rubberband_drivers.h"
#include "viewkit/view/view3d.h"

// Shared by all instances; it scales orbit and trackball turns, while walk turns ignore it.
double rubberband_view::m_angleScale = 1.0;

namespace {

// Radians per pixel for walk turns: 2500 pixels make half a turn, so 250 pixels make 18 degrees.
double const walk_turn = 3.1415926535898 / 2500;

}  // namespace

rubberband_view::rubberband_view(pick_event const &event, MovementMode mode, int reverse)
    : view_(nullptr), last_x_(0), last_y_(0), size_(100), units_per_pixel_(1.0), sphere_radius_(100.0), mode_(mode),
      reverse_(reverse) {
    start(event);
}

rubberband_view::~rubberband_view() = default;

int rubberband_view::is_a(char const *name) const { return name != nullptr && strcmp(name, "View_Rubberband_Driver") == 0; }

// Once the view is forgotten, update ignores events until start supplies another view.
void rubberband_view::delete_view_notify(view3d const *view) {
    if (view == view_)
        view_ = nullptr;
}

void rubberband_view::start(pick_event const &event) {
    view_ = event.view();
    last_x_ = event.x();
    last_y_ = event.y();
    if (view_ == nullptr) {
        size_ = 100;
        units_per_pixel_ = 1.0;
        sphere_radius_ = 100.0;
        return;
    }
    int x0 = 0, y0 = 0, w = 0, h = 0;
    view_->get_viewport(x0, y0, w, h);
    // The extents may come back negative; only their size matters here.
    w = w < 0 ? -w : w;
    h = h < 0 ? -h : h;
    // An empty viewport counts one pixel, so that no step divides by zero.
    w = w == 0 ? 1 : w;
    h = h == 0 ? 1 : h;
    double const width = view_->get_width(), height = view_->get_height();
    // The scale comes from the longer side and size_ from the shorter. For 800 by 600 pixels
    // showing 8 by 6 units, size_ is 600, a pixel is 0.01 units and the sphere radius is (8 + 6) /
    // 4 = 3.5.
    if (w > h) {
        size_ = h;
        units_per_pixel_ = width / w;
    } else {
        size_ = w;
        units_per_pixel_ = height / h;
    }
    sphere_radius_ = (width + height) / 4;
}

void rubberband_view::update(pick_event const &event) {
    // An event from another view leaves the last position alone, so the next step is still
    // measured within this view.
    if (view_ == nullptr || event.view() != view_)
        return;
    int const dx = event.x() - last_x_;
    // Subtracted the other way round from dx, so a falling event y gives a positive dy.
    int const dy = last_y_ - event.y();
    // The trackball needs both end points, so the old one is kept before the members take the new
    // one.
    int const ox = last_x_, oy = last_y_;
    last_x_ = event.x();
    last_y_ = event.y();
    // Shift adds 1 and control adds 2, so both together give 3.
    int const m = (event.shift_state() ? 1 : 0) + (event.control_state() ? 2 : 0);
    switch (mode_) {
    case PAN:
        PanCamera(dx, dy);
        break;
    case ORBIT:
        OrbitCamera(dx, dy);
        break;
    case TRACKBALL:
        TrackballCamera(ox, oy);
        break;
    case WALK:
        WalkCamera(dx, dy, m);
        break;
    case ZOOM:
        ZoomCamera(dy, m);
        break;
    case NEAR_CLIP:
        MoveNearClip(dy);
        break;
    }
}

// Dynamic silhouettes are off only while the view refreshes; the earlier setting is put back
// afterwards.
void rubberband_view::DoRefresh() {
    int const old = dynamic_silhouette_display(0);
    view_->refresh();
    dynamic_silhouette_display(old);
}

int rubberband_view::viewport_height() {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    view_->get_viewport(x0, y0, w, h);
    h = h < 0 ? -h : h;
    return h == 0 ? 1 : h;
}

void rubberband_view::PanCamera(int dx, int dy) {
    double const sign = reverse_ ? -1.0 : 1.0;
    view_->pan(sign * dx * units_per_pixel_, sign * dy * units_per_pixel_);
    DoRefresh();
}

void rubberband_view::OrbitCamera(int dx, int dy) {
    // The axis lies in the view plane at right angles to the drag: a sideways drag turns about up,
    // a vertical one about right.
    unit_vector const axis = normalise(dx * view_->get_up() - dy * view_->get_right());
    // A drag of size_ pixels makes about one full turn; with size_ 600, 150 pixels give 1.57
    // radians.
    double angle = sqrt((double)dx * dx + (double)dy * dy) * 6.28 / size_ * m_angleScale;
    if (reverse_)
        angle = -angle;
    view_->rotate(axis, view_->get_target(), angle);
    DoRefresh();
}

// Lifts the picked point towards the viewer onto the sphere by Pythagoras: with radius 5 and a
// point 3 from the centre, the lift is 4. A point on or beyond the rim is pulled back to it, which
// keeps the square root's argument positive.
position rubberband_view::PositionOnSphere(int x, int y, position const &centre, double r, unit_vector const &out) {
    position p = centre;
    view_->drawable_to_world(x, y, p);
    vector const v = p - centre;
    double const v2 = v % v;
    if (v2 >= r * r)
        return centre + r * normalise(v);
    return p + sqrt(r * r - v2) * out;
}

void rubberband_view::TrackballCamera(int ox, int oy) {
    double const r = sphere_radius_;
    // A sphere of no size turns nothing.
    if (!(r > 0))
        return;
    position const t = view_->get_target();
    unit_vector const out = view_->get_out();
    position const p1 = PositionOnSphere(ox, oy, t, r, out);
    position const p2 = PositionOnSphere(last_x_, last_y_, t, r, out);
    // This is a cross product, whose length is R² times the sine of the angle between the two
    // radii. It vanishes when the points coincide, and then there is no axis to turn about.
    vector const c = (p1 - t) * (p2 - t);
    unit_vector const axis = normalise(c);
    if (axis.len() == 0)
        return;
    // Rounding may carry |c| / R² past 1.
    double s = c.len() / (r * r);
    s = s > 1 ? 1 : s < -1 ? -1 : s;
    // The view turns three times the arc dragged, so 30 degrees on the sphere become 90.
    double angle = asin(s) * 3.0 * m_angleScale;
    if (reverse_)
        angle = -angle;
    view_->rotate(axis, t, angle);
    DoRefresh();
}

void rubberband_view::WalkCamera(int dx, int dy, int m) {
    switch (m) {
    case 0: {
        // The step is a fraction of the distance from eye to target: with 0.01 units per pixel and
        // a width of 8, 100 pixels move the view by an eighth of it.
        double const width = view_->get_width();
        if (width > 0)
            view_->move((view_->get_target() - view_->get_eye()) * (dy * units_per_pixel_ / width));
        view_->rotate(view_->get_up(), view_->get_eye(), -dx * walk_turn);
        break;
    }
    case 1:
        view_->pan(dx * units_per_pixel_, dy * units_per_pixel_);
        break;
    case 2:
        // Control looks around: the turn is about the eye, where an orbit turns about the target.
        view_->rotate(normalise(dx * view_->get_up() - dy * view_->get_right()), view_->get_eye(),
                      -sqrt((double)dx * dx + (double)dy * dy) * walk_turn);
        break;
    default:
        view_->rotate(view_->get_direction(), view_->get_eye(), (double)dy / size_ * 6.28);
        break;
    }
    DoRefresh();
}

void rubberband_view::ZoomCamera(int dy, int m) {
    double const h = viewport_height();
    // Equal drags up and down cancel out: at height 600, 150 pixels give 1.5 and -150 give 1 /
    // 1.5. No movement gives 1.
    double f = 2 * fabs(dy / h) + 1;
    if (dy < 0)
        f = 1 / f;
    if (m == 1)
        view_->zoom_scale(f);
    else if (m == 2)
        view_->set_focal_length(view_->get_focal_length() * f);
    else
        view_->zoom(f);
    DoRefresh();
}

void rubberband_view::MoveNearClip(int dy) {
    double const h = viewport_height();
    // A drag over the full viewport height shifts the plane by the whole view distance; the floor
    // below keeps it in front of the eye.
    double hither = view_->get_hither() + view_->get_distance() * dy / h;
    if (hither < 0.025)
        hither = 0.025;
    view_->set_hither(hither);
    DoRefresh();
}
