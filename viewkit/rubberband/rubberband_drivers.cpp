/*
 * Draws feedback for a moving cursor in two ways. The line, rectangle, circle and window keep
 * their points in a float buffer, which compute() fills from the event and draw() sends to the
 * view in rubberband mode. For them a non-null view_ means the figure is on screen, and its points
 * must not change until a second draw has erased it. The drag and the animation figure own a
 * rendering_figure instead, moved by a transform, and drawn_ records whether it is on screen.
 */
#include "viewkit/rubberband/rubberband_drivers.h"

#include <math.h>
#include <string.h>

#include "kernel/geomhusk/geometric_functions.h"
#include "kernel/geomhusk/wcs.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "viewkit/display/figures.h"
#include "viewkit/display/rendering_context.h"
#include "viewkit/dlist/dl_item.h"
#include "viewkit/input/input_events.h"
#include "viewkit/input/position_mapper.h"
#include "viewkit/view/view3d.h"

namespace {

int named(char const *name, char const *own) { return name != nullptr && strcmp(name, own) == 0; }

void store(float *f, position const &p) {
    f[0] = (float)p.x();
    f[1] = (float)p.y();
    f[2] = (float)p.z();
}

// Drawn in rubberband mode, where drawing the same figure again erases it.
void draw_rubberband(view3d *view, int n, float const *xyz) {
    view->set_rubberband_mode(1);
    view->draw_polyline_3d(n, xyz, 0);
    view->set_rubberband_mode(0);
}

// The cursor on the plane through p with normal n, as the mappers place it.
position on_plane(pick_event const &event, position const &p, unit_vector const &n) {
    plane_position_mapper plane(p, n, 0);
    input_position ip;
    map_position(event, ip, 1, &plane);
    return ip.get_position();
}

}  // namespace

// ---- the stretched outlines

void rubberband_outline::start(pick_event const &event) {
    // view_ is set first because draw() uses it. If compute() finds nothing to show it goes back
    // to null, or a later stop() would draw a figure that was never there.
    view_ = event.view();
    if (view_ == nullptr)
        return;
    if (!compute(event)) {
        view_ = nullptr;
        return;
    }
    draw();
    view_->flush();
}

void rubberband_outline::update(pick_event const &event) {
    if (view_ == nullptr) {
        start(event);
        return;
    }
    // Erases the old figure, which has to happen before compute() overwrites its points.
    draw();
    if (!compute(event)) {
        view_->flush();
        view_ = nullptr;
        return;
    }
    draw();
    view_->flush();
}

void rubberband_outline::stop() {
    if (view_ == nullptr)
        return;
    draw();
    view_->flush();
    view_ = nullptr;
}

void rubberband_outline::repaint(view3d *view) {
    // One draw restores the figure, which counts on the repaint having wiped it; over a figure
    // still on screen it would erase it.
    if (view != nullptr && view == view_)
        draw();
}

void rubberband_outline::delete_view_notify(view3d const *view) {
    // The view is forgotten without a draw, so that a later stop() or destructor does not try to
    // erase in a view that is gone.
    if (view == view_)
        view_ = nullptr;
}

// ---- line

rubberband_line::rubberband_line() : points_{}, end_(0, 0, 0) {}

rubberband_line::rubberband_line(position const &start) : end_(start) {
    store(points_, start);
    store(points_ + 3, start);
}

rubberband_line::~rubberband_line() {
    // The erase has to happen here, while draw() is still this class's own; in the base destructor
    // it is pure virtual.
    if (view_ != nullptr)
        draw();
}

int rubberband_line::is_a(char const *name) const { return named(name, "Line_Rubberband_Driver"); }

void rubberband_line::draw() { draw_rubberband(view_, 2, points_); }

int rubberband_line::compute(pick_event const &event) {
    map_position(event, end_, 1);
    store(points_ + 3, end_);
    return 1;
}






// ---- rectangle

void rubberband_rectangle::init_corners() {
    // Points 0 and 4 stay at the start and close the outline; compute() moves only 1, 2 and 3.
    for (int i = 0; i < 5; ++i)
        store(corners_ + 3 * i, start_);
}

rubberband_rectangle::rubberband_rectangle()
    : start_(wcs_origin(wcs_get_active())), end_(start_), x_axis_(wcs_x_axis(wcs_get_active())),
      y_axis_(wcs_y_axis(wcs_get_active())), z_axis_(wcs_z_axis(wcs_get_active())) {
    init_corners();
}

rubberband_rectangle::rubberband_rectangle(position const &start)
    : start_(start), end_(start), x_axis_(wcs_x_axis(wcs_get_active())), y_axis_(wcs_y_axis(wcs_get_active())),
      z_axis_(wcs_z_axis(wcs_get_active())) {
    init_corners();
}

// The plane's normal is the cross product of x and y, so the two must not be parallel.
rubberband_rectangle::rubberband_rectangle(position const &start, unit_vector const &x, unit_vector const &y)
    : start_(start), end_(start), x_axis_(x), y_axis_(y), z_axis_(normalise(x * y)) {
    init_corners();
}

rubberband_rectangle::~rubberband_rectangle() { stop(); }

int rubberband_rectangle::is_a(char const *name) const { return named(name, "Rectangle_Rubberband_Driver"); }

void rubberband_rectangle::draw() { draw_rubberband(view_, 5, corners_); }

int rubberband_rectangle::compute(pick_event const &event) {
    // With the start at the origin, the world x and y axes and the cursor at (4, 3, 0), the
    // corners become (0, 0, 0), (4, 0, 0), (4, 3, 0), (0, 3, 0) and (0, 0, 0).
    end_ = proj_pt_to_plane(on_plane(event, start_, z_axis_), start_, z_axis_);
    store(corners_ + 3, proj_pt_to_line(end_, start_, x_axis_));
    store(corners_ + 6, end_);
    store(corners_ + 9, proj_pt_to_line(end_, start_, y_axis_));
    return 1;
}






// ---- circle

void rubberband_circle::init_buffer(int n) {
    count_ = n;
    points_ = new float[3 * (size_t)n]();
}

rubberband_circle::rubberband_circle()
    : first_(wcs_origin(wcs_get_active())), x_axis_(wcs_x_axis(wcs_get_active())),
      y_axis_(wcs_y_axis(wcs_get_active())), z_axis_(normalise(x_axis_ * y_axis_)), radius_(0), type_(CENTER_EDGE),
      full_(1) {
    second_ = third_ = centre_ = edge_ = first_;
    // 25 points make 24 segments, 15 degrees each on a full circle.
    init_buffer(25);
}

rubberband_circle::rubberband_circle(position const &p, ECircleType type)
    : first_(p), x_axis_(wcs_x_axis(wcs_get_active())), y_axis_(wcs_y_axis(wcs_get_active())),
      z_axis_(normalise(x_axis_ * y_axis_)), radius_(0), type_(type), full_(1) {
    second_ = third_ = centre_ = edge_ = first_;
    init_buffer(25);
}

rubberband_circle::rubberband_circle(position const &p, unit_vector const &x, unit_vector const &y)
    : first_(p), x_axis_(x), y_axis_(y), z_axis_(normalise(x * y)), radius_(0), type_(CENTER_EDGE),
      full_(1) {
    second_ = third_ = centre_ = edge_ = first_;
    init_buffer(25);
}

rubberband_circle::rubberband_circle(position const &p1, position const &p2, int full)
    : first_(p1), second_(p2), x_axis_(wcs_x_axis(wcs_get_active())), y_axis_(wcs_y_axis(wcs_get_active())),
      z_axis_(wcs_z_axis(wcs_get_active())), radius_(0), type_(THREE_POINTS), full_(full) {
    third_ = second_;
    centre_ = edge_ = first_;
    init_buffer(25);
}

rubberband_circle::rubberband_circle(rubberband_circle const &o)
    : rubberband_outline(o), first_(o.first_), second_(o.second_), third_(o.third_), x_axis_(o.x_axis_),
      y_axis_(o.y_axis_), z_axis_(o.z_axis_), centre_(o.centre_), edge_(o.edge_), radius_(o.radius_),
      type_(o.type_), full_(o.full_) {
    // The base copy took over the source's view, but this object has drawn nothing, and its stop()
    // would put a stray figure on the screen.
    view_ = nullptr;
    init_buffer(o.count_);
    memcpy(points_, o.points_, sizeof(float) * 3 * (size_t)count_);
}

rubberband_circle &rubberband_circle::operator=(rubberband_circle const &o) {
    if (this == &o)
        return *this;
    // Erases with the old points while they still exist and leaves view_ null. The assignment
    // below goes to rubberband_driver directly, so the source's view_ is not taken over.
    stop();
    rubberband_driver::operator=(o);
    first_ = o.first_;
    second_ = o.second_;
    third_ = o.third_;
    x_axis_ = o.x_axis_;
    y_axis_ = o.y_axis_;
    z_axis_ = o.z_axis_;
    centre_ = o.centre_;
    edge_ = o.edge_;
    radius_ = o.radius_;
    type_ = o.type_;
    full_ = o.full_;
    delete[] points_;
    init_buffer(o.count_);
    memcpy(points_, o.points_, sizeof(float) * 3 * (size_t)count_);
    return *this;
}

rubberband_circle::~rubberband_circle() {
    stop();
    delete[] points_;
}

int rubberband_circle::is_a(char const *name) const { return named(name, "Circle_Rubberband_Driver"); }

void rubberband_circle::set_num_display_points(int n) {
    stop();
    delete[] points_;
    points_ = nullptr;
    // A request for 2 points gives 4, which keeps the divisor count_ - 1 in compute() above zero.
    init_buffer(n > 4 ? n : 4);
}

void rubberband_circle::draw() { draw_rubberband(view_, count_, points_); }

int rubberband_circle::compute(pick_event const &event) {
    position p = on_plane(event, first_, z_axis_);
    centre_ = first_;
    double sweep = 6.283185307179586;
    radius_ = 0;
    switch (type_) {
    case THREE_POINTS: {
        third_ = p;
        unit_vector normal;
        double r = 0;
        if (!circle_3_pos(first_, second_, p, centre_, normal, r))
            return 0;
        radius_ = r;
        // x_axis_ points to the first point, so angle 0 falls there and an arc begins at it.
        // z_axis_ is left alone, as it fixes the plane on which the next cursor position is found.
        x_axis_ = normalise(first_ - centre_);
        y_axis_ = normalise(normal * x_axis_);
        if (!full_)
            sweep = angle_between(x_axis_, p - centre_, normal);
        break;
    }
    case DIAMETER:
        // With the first point at (0, 0, 0) and the cursor at (4, 0, 0) in the plane, the centre
        // is (2, 0, 0) and the radius 2.
        p = proj_pt_to_plane(p, first_, z_axis_);
        edge_ = p;
        centre_ = interpolate(0.5, first_, p);
        radius_ = (first_ - p).len() / 2;
        break;
    default:
        p = proj_pt_to_plane(p, first_, z_axis_);
        edge_ = p;
        radius_ = (centre_ - p).len();
        break;
    }
    for (int i = 0; i < count_; ++i) {
        // Dividing by count_ - 1 puts the last point at the end of the sweep: of 25 points, number
        // 12 lies halfway and number 24 at the end, which closes a full circle.
        double const a = i * sweep / (count_ - 1);
        store(points_ + 3 * i, centre_ + radius_ * cos(a) * x_axis_ + radius_ * sin(a) * y_axis_);
    }
    return 1;
}






// ---- window

rubberband_window::rubberband_window(pick_event const &event) : anchor_(event.view()), view_(nullptr) {
    for (int i = 0; i < 5; ++i) {
        points_[2 * i] = (float)event.x();
        points_[2 * i + 1] = (float)event.y();
    }
}

rubberband_window::~rubberband_window() {
    if (view_ != nullptr) {
        draw();
        view_->flush();
    }
}

int rubberband_window::is_a(char const *name) const { return named(name, "Window_Rubberband_Driver"); }

void rubberband_window::draw() {
    view_->set_rubberband_mode(1);
    view_->draw_polyline_2d(5, points_, 0);
    view_->set_rubberband_mode(0);
    view_->flush();
}

void rubberband_window::compute(pick_event const &event) {
    float const x = (float)event.x(), y = (float)event.y();
    // The first and last points keep the anchor. From anchor (10, 20) to cursor (50, 80) the
    // outline runs (10, 20), (10, 80), (50, 80), (50, 20), (10, 20).
    points_[3] = y;
    points_[4] = x;
    points_[5] = y;
    points_[6] = x;
}

void rubberband_window::start(pick_event const &event) {
    view_ = event.view();
    if (view_ == nullptr)
        return;
    // The anchor is null if the first event had no view or that view was deleted; the next view to
    // start takes its place.
    if (anchor_ == nullptr)
        anchor_ = view_;
    else if (view_ != anchor_) {
        // The window shows only in the view where it began.
        view_ = nullptr;
        return;
    }
    compute(event);
    draw();
}

void rubberband_window::update(pick_event const &event) {
    if (view_ == nullptr) {
        start(event);
        return;
    }
    draw();
    compute(event);
    draw();
}

void rubberband_window::stop() {
    if (view_ == nullptr)
        return;
    draw();
    view_ = nullptr;
}

void rubberband_window::repaint(view3d *view) {
    if (view != nullptr && view == view_)
        draw();
}

void rubberband_window::delete_view_notify(view3d const *view) {
    if (view == view_)
        view_ = nullptr;
    if (view == anchor_)
        anchor_ = nullptr;
}

// ---- drag

rubberband_drag::rubberband_drag(ENTITY_LIST const &entities, position const &start)
    : start_(start), current_(start), figure_(nullptr), view_(nullptr), drawn_(0) {
    // The walk uses the list's own position, so it restarts a walk the caller has under way. Only
    // pointers are taken, not copies of the entities.
    entities.init();
    while (ENTITY *e = entities.next())
        entities_.add(e);
}

rubberband_drag::rubberband_drag(rubberband_drag const &o)
    : rubberband_driver(o), start_(o.start_), current_(o.current_), figure_(nullptr), view_(nullptr),
      transform_(o.transform_), drawn_(0) {
    o.entities_.init();
    while (ENTITY *e = o.entities_.next())
        entities_.add(e);
}

rubberband_drag::~rubberband_drag() {
    if (view_ != nullptr && drawn_)
        undraw(0);
    delete figure_;
}

int rubberband_drag::is_a(char const *name) const { return named(name, "Drag_Rubberband_Driver"); }

void rubberband_drag::move(pick_event const &event) {
    map_position(event, current_, 1);
    // The translation is the whole way from the start, not the step since the last move, so
    // rounding does not build up: from (1, 0, 0) to (4, 2, 0) it is (3, 2, 0).
    if (figure_ != nullptr)
        figure_->set_transform(translate_transf(current_ - start_));
}

void rubberband_drag::draw() {
    // While mouse events are waiting the drawing is skipped, so queued moves do not each cost one.
    // drawn_ then stays 0 and the next undraw() has nothing to erase.
    if (!mouse_queue_empty() || drawn_ || figure_ == nullptr)
        return;
    figure_->draw(view_);
    drawn_ = 1;
}

void rubberband_drag::undraw(int flag) {
    if (!drawn_)
        return;
    figure_->erase(view_, flag);
    drawn_ = 0;
}

void rubberband_drag::start(pick_event const &event) {
    view_ = event.view();
    if (view_ == nullptr)
        return;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        // An old figure is not drawn any more.
        delete figure_;
        // Cleared before the new figure is made, or a failure there would delete the old one a
        // second time in the catch.
        figure_ = nullptr;
        drawn_ = 0;
        rendering_context *rc = view_->get_rendering_context();
        figure_ = rc != nullptr ? rc->make_figure(entities_, view_) : new display_list_figure(entities_, view_, nullptr);
        move(event);
        draw();
    EXCEPTION_CATCH(false)
        delete figure_;
        figure_ = nullptr;
        drawn_ = 0;
    EXCEPTION_END
}

void rubberband_drag::update(pick_event const &event) {
    if (view_ == nullptr) {
        start(event);
        return;
    }
    undraw(1);
    move(event);
    draw();
}

void rubberband_drag::stop() {
    // The view and the figure are kept, so show() can bring an animation figure back in the same
    // view without building it again.
    if (view_ != nullptr)
        undraw(0);
}

void rubberband_drag::repaint(view3d *view) {
    if (view == nullptr || view != view_)
        return;
    // The repaint has wiped the figure; with drawn_ still 1, draw() would return at once.
    drawn_ = 0;
    draw();
}

void rubberband_drag::delete_view_notify(view3d const *view) {
    if (view != view_)
        return;
    view_ = nullptr;
    drawn_ = 0;
}

// ---- animation figure

animation_figure::animation_figure(ENTITY_LIST const &entities)
    : rubberband_drag(entities, position(0, 0, 0)), applied_(0) {}

animation_figure::~animation_figure() = default;

int animation_figure::is_a(char const *name) const { return named(name, "Animation Figure"); }

void animation_figure::show(int on, view3d *view) {
    if (!on) {
        stop();
        return;
    }
    // A figure is made for one view. On a change it is erased in the old view, before view_ is
    // replaced, and another is built below with the transform reached so far.
    if (figure_ != nullptr && view_ != view) {
        undraw(0);
        delete figure_;
        figure_ = nullptr;
        drawn_ = 0;
    }
    view_ = view;
    if (figure_ == nullptr && view_ != nullptr) {
        rendering_context *rc = view_->get_rendering_context();
        figure_ = rc != nullptr ? rc->make_figure(entities_, view_) : new display_list_figure(entities_, view_, nullptr);
        figure_->set_transform(transform_);
    }
    draw();
}

void animation_figure::set_transform(transf const &t) {
    if (view_ != nullptr)
        undraw(1);
    transform_ = t;
    applied_ = 0;
    if (figure_ != nullptr)
        figure_->set_transform(transform_);
    if (view_ != nullptr)
        draw();
}

void animation_figure::apply_transform(transf const &t) {
    if (view_ != nullptr)
        undraw(1);
    // Points multiply from the left, so t acts after the transforms already composed.
    transform_ = transform_ * t;
    if (++applied_ > 100)
        correct_transform();
    if (figure_ != nullptr)
        figure_->set_transform(transform_);
    if (view_ != nullptr)
        draw();
}

transf animation_figure::get_transform() {
    correct_transform();
    return transform_;
}

void animation_figure::correct_transform() {
    double const s = transform_.scaling();
    transf const unscaled = transform_ * scale_transf(s != 0 ? 1 / s : 1);
    // The unscaling divides the translation too, and the closing scale restores it: scale 2 with
    // translation (6, 0, 0) gives o = (3, 0, 0), then 6 again.
    position const o = position(0, 0, 0) * unscaled;
    unit_vector const x = normalise(vector(1, 0, 0) * unscaled);
    unit_vector y = normalise(vector(0, 1, 0) * unscaled);
    unit_vector const z = normalise(x * y);
    // x keeps its direction and y gives way: x (1, 0, 0) with a drifted y of about (0.01, 1, 0)
    // gives z (0, 0, 1) and y (0, 1, 0).
    y = normalise(z * x);
    transform_ = coordinate_transf(o, x, y) * scale_transf(s);
    applied_ = 0;
}
