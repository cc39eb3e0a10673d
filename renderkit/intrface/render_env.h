#pragma once
// The render environment: the camera and image set-up a renderer reads when it renders, with
// the values derived from it (view basis, view window, clipped pixel ranges). One process-wide
// instance, the modal environment, lives from load to unload; it is not an entity, so neither
// history nor saving sees it. The renderer reads the fields directly.

#include <stdint.h>

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class ENTITY_LIST;
class outcome;

// 0 parallel, 1 perspective.
enum Projection_Type : int32_t {};

class RNDR_ENVIRONMENT {
public:
    // As last passed to set_view.
    position eye, target;
    vector up;
    double field_of_view;
    Projection_Type projection;
    // What the derived values use: the eye and up may have been replaced.
    position effective_eye, effective_target;
    vector effective_up;
    vector right_direction, true_up_direction, view_direction;
    double eye_distance;
    vector right_vector, true_up_vector, view_vector;
    int32_t unused_word;
    int32_t clipping;
    double hither, yon;
    int32_t window;
    double u_from, u_to, v_from, v_to, window_area;
    // Set by every effective set_view and set_clipping; the renderer may clear it.
    int32_t changed;
    double pixel_shape1, pixel_shape2;
    int32_t x_from, x_to, y_from, y_to;
    int32_t sub_image_passed[4];
    int32_t width, height;
    int32_t sub_width, sub_height;
    double half_sub_width, half_sub_height;
    // Computed once, when the environment is made.
    double image_aspect;
    int32_t spare[3];

    // A perspective view from (1, 0, 0) at the origin, clipping 1 to 1000, the whole 768 by 512 image.
    RNDR_ENVIRONMENT();
    RNDR_ENVIRONMENT(RNDR_ENVIRONMENT const &) = default;
    RNDR_ENVIRONMENT &operator=(RNDR_ENVIRONMENT const &) = default;

    void set_view(position eye, position target, vector up, int projection, double field_of_view);
    void get_view(position &eye, position &target, vector &up, int &projection, double &field_of_view) const;
    void set_clipping(double hither, double yon);
    void get_clipping(double &hither, double &yon) const;
    void set_auto_clipping(position &, position &) {}
    void set_resolution(int width, int height, double pixel_shape1, double pixel_shape2);
    void get_resolution(int &width, int &height, double &pixel_shape1, double &pixel_shape2) const;
    void set_sub_image(int x0, int x1, int y0, int y1);
    void get_sub_image(int &x0, int &x1, int &y0, int &y1) const;

private:
    void derive_view();
};

RNDR_ENVIRONMENT &rndr_modal_environment();

// Fits the clipping distances to the box of the entities as seen along the view.
outcome set_clipping_planes(ENTITY_LIST &entities);
