#pragma once
// The rubberband drivers: a line, rectangle, circle or screen window stretched to the cursor
// and drawn in rubberband mode (drawing a figure again erases it), entities dragged as a
// figure, and the camera moved by the mouse.

#include <stdint.h>

#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "viewkit/rubberband/rubberband.h"

class rendering_figure;

// A figure stretched to the cursor within one view: shown at the start, drawn again (erased)
// and anew at each update, erased at the stop.
class rubberband_outline : public rubberband_driver {
protected:
    view3d *view_ = nullptr;

    virtual void draw() = 0;
    // 0 when there is nothing to show.
    virtual int compute(pick_event const &event) = 0;

public:
    void start(pick_event const &event) override;
    void update(pick_event const &event) override;
    void stop() override;
    void repaint(view3d *view) override;
    void delete_view_notify(view3d const *view) override;
};

class rubberband_line : public rubberband_outline {
    float points_[6];
    position end_;

    void draw() override;
    int compute(pick_event const &event) override;

protected:
    ~rubberband_line() override;

public:
    rubberband_line();
    explicit rubberband_line(position const &start);
    int is_a(char const *name) const override;
    position get_end() const { return end_; }
};

class rubberband_rectangle : public rubberband_outline {
    position start_, end_;
    unit_vector x_axis_, y_axis_, z_axis_;
    float corners_[15];

    void init_corners();
    void draw() override;
    int compute(pick_event const &event) override;

protected:
    ~rubberband_rectangle() override;

public:
    rubberband_rectangle();
    explicit rubberband_rectangle(position const &start);
    rubberband_rectangle(position const &start, unit_vector const &x, unit_vector const &y);
    int is_a(char const *name) const override;
    position get_end_corner() const { return end_; }
    // Point i (0 … 4) of the drawn outline.
    position corner(int i) const { return position(corners_[3 * i], corners_[3 * i + 1], corners_[3 * i + 2]); }
};

class rubberband_circle : public rubberband_outline {
public:
    // 0 centre and edge, 1 through three points, 2 diameter.
    enum ECircleType : int { CENTER_EDGE = 0, THREE_POINTS = 1, DIAMETER = 2 };

private:
    position first_, second_, third_;
    unit_vector x_axis_, y_axis_, z_axis_;
    position centre_, edge_;
    double radius_;
    ECircleType type_;
    int full_;
    int count_;
    float *points_;

    void init_buffer(int n);
    void draw() override;
    // 0 when there is nothing to show (three points in a line).
    int compute(pick_event const &event) override;

protected:
    ~rubberband_circle() override;

public:
    rubberband_circle();
    rubberband_circle(position const &p, ECircleType type);
    rubberband_circle(position const &p, unit_vector const &x, unit_vector const &y);
    rubberband_circle(position const &p1, position const &p2, int full);
    // A copy has a buffer of its own and is not shown.
    rubberband_circle(rubberband_circle const &other);
    rubberband_circle &operator=(rubberband_circle const &other);
    int is_a(char const *name) const override;
    void set_num_display_points(int n);
    position get_position1() const { return first_; }
    position get_position2() const { return second_; }
    position get_position3() const { return third_; }
    position get_center() const { return centre_; }
    position get_edge() const { return edge_; }
    double get_radius() const { return radius_; }
    unit_vector get_zaxis() const { return z_axis_; }
    int get_num_display_points() const { return count_; }
    position display_point(int i) const { return position(points_[3 * i], points_[3 * i + 1], points_[3 * i + 2]); }
};

class rubberband_drag : public rubberband_driver {
    position start_, current_;

protected:
    rendering_figure *figure_;
    ENTITY_LIST entities_;
    view3d *view_;
    transf transform_;
    int drawn_;

    ~rubberband_drag() override;
    void draw();
    void undraw(int flag);
    void move(pick_event const &event);

public:
    rendering_figure *figure() const { return figure_; }
    rubberband_drag(ENTITY_LIST const &entities, position const &start);
    // A copy takes the entities and no figure.
    rubberband_drag(rubberband_drag const &other);
    rubberband_drag &operator=(rubberband_drag const &other) = delete;
    void start(pick_event const &event) override;
    void update(pick_event const &event) override;
    void stop() override;
    void repaint(view3d *view) override;
    int is_a(char const *name) const override;
    void delete_view_notify(view3d const *view) override;
    position get_start_position() const { return start_; }
    position get_end_position() const { return current_; }
    view3d *get_view() const { return view_; }
    int is_drawn() const { return drawn_; }
};

class rubberband_view : public rubberband_driver {
public:
    enum MovementMode : int { PAN = 0, ORBIT = 1, TRACKBALL = 2, WALK = 3, ZOOM = 4, NEAR_CLIP = 5 };
    static double m_angleScale;

private:
    view3d *view_;
    int last_x_, last_y_;
    int size_;
    double units_per_pixel_;
    double sphere_radius_;
    MovementMode mode_;
    int reverse_;

    void DoRefresh();
    void PanCamera(int dx, int dy);
    void OrbitCamera(int dx, int dy);
    void TrackballCamera(int ox, int oy);
    void WalkCamera(int dx, int dy, int m);
    void ZoomCamera(int dy, int m);
    void MoveNearClip(int dy);
    position PositionOnSphere(int x, int y, position const &centre, double r, unit_vector const &out);
    // The viewport height, 1 pixel at least.
    int viewport_height();

protected:
    ~rubberband_view() override;

public:
    rubberband_view(pick_event const &event, MovementMode mode, int reverse);
    void start(pick_event const &event) override;
    void update(pick_event const &event) override;
    void stop() override {}
    int is_a(char const *name) const override;
    void delete_view_notify(view3d const *view) override;
    int get_size() const { return size_; }
    double get_units_per_pixel() const { return units_per_pixel_; }
};

class rubberband_window : public rubberband_driver {
    float points_[10];
    view3d *anchor_;
    view3d *view_;

    void draw();
    void compute(pick_event const &event);

protected:
    ~rubberband_window() override;

public:
    explicit rubberband_window(pick_event const &event);
    void start(pick_event const &event) override;
    void update(pick_event const &event) override;
    void stop() override;
    void repaint(view3d *view) override;
    int is_a(char const *name) const override;
    void delete_view_notify(view3d const *view) override;
    view3d *get_anchor_view() const { return anchor_; }
};

// Entities dragged under a transform the application sets or composes, shown in one view at a
// time. Composed transforms drift from orthonormal by rounding: every 101st is corrected.
class animation_figure : public rubberband_drag {
    int32_t applied_;

protected:
    ~animation_figure() override;
    void correct_transform();

public:
    explicit animation_figure(ENTITY_LIST const &entities);
    void show(int on, view3d *view);
    void set_transform(transf const &t);
    void apply_transform(transf const &t);
    transf get_transform();
    int is_a(char const *name) const override;
    int applied_count() const { return applied_; }
};
