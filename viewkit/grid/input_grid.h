#pragma once
// input_grid: a rectangular grid in the xy plane of a working coordinate system. It snaps
// cursor positions to its points and can be shown in every view as lines or points through a
// DL_grid in the global display list, which the grid owns while it is displayed.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "viewkit/color/rgb_color.h"

class DL_item;
class view3d;

// 0 lines; any other value points.
enum grid_display_method : int { GRID_LINES = 0, GRID_POINTS = 1 };

class input_grid {
    double x_interval_, y_interval_, z_interval_;
    int x_display_interval_, y_display_interval_;
    int snap_active_;
    rgb_color display_color_;
    grid_display_method display_method_;
    DL_item *display_item_;

    // Erases the grid from every view while the change is made, then shows it again.
    template <class Change>
    void redrawn(Change change);

public:
    input_grid();
    input_grid(double x, double y, double z, int x_display, int y_display, int snap_active);
    // A copy starts undisplayed: the display item belongs to the grid that made it.
    input_grid(input_grid const &other);
    input_grid &operator=(input_grid const &other);
    // Hides the grid: its display item goes with it.
    virtual ~input_grid();

    double get_x_interval() const { return x_interval_; }
    double get_y_interval() const { return y_interval_; }
    double get_z_interval() const { return z_interval_; }
    int get_x_display_interval() const { return x_display_interval_; }
    int get_y_display_interval() const { return y_display_interval_; }
    int is_snap_active() const { return snap_active_; }
    int is_displayed() const { return display_item_ != nullptr; }
    rgb_color get_display_color() const { return display_color_; }
    grid_display_method get_display_method() const { return display_method_; }
    DL_item *get_display_item() const { return display_item_; }

    void set_interval(double x, double y, double z);
    void set_display_interval(int x, int y);
    void set_display_method(grid_display_method m);
    void set_display_color(rgb_color c);
    void activate_snap(int on) { snap_active_ = on; }

    // With snap active, each coordinate to the nearest multiple of its interval, halves away
    // from zero; otherwise p.
    position snap(position const &p) const;
    // x and y to the nearest multiple of the display spacing, whatever the snap flag.
    position snap_for_display(position const &p) const;
    void display(int on);
    // Always 0.
    int draw(view3d *view, transf const &grid_to_model, transf const &model_to_grid);
};

// c to the nearest multiple of s, halves away from zero; c itself for s not above resmch.
double snap_value(double c, double s);

input_grid *get_global_grid();
