/*
 * Keeps the camera and image set-up and recomputes the dependent values when an input changes.
 * set_view and set_clipping store their input and run derive_view, while set_resolution stores the
 * size and runs set_sub_image, which clamps the pixel range. An unusable eye or up is replaced
 * only in the effective fields, so the passed ones can still be read back. set_clipping_planes
 * works on top of this: it reads the modal view and sets the modal clipping through the api calls.
 */
#include "renderkit/intrface/render_env.h"

#include <math.h>

#include "kernel/kernapi/api/api_enquiry.h"
#include "kernel/kernapi/api/outcome.h"
#include "renderkit/intrface/render_api.h"

namespace {

double const pi = 3.1415926535898;
// Used both as a length, for the gap between eye and target, and as a bound on the components of a
// unit vector.
double const near_tol = 0.0001;

double length(vector const &v) { return sqrt(v % v); }

// The unit vector, or the null vector when there is no direction.
vector unit(vector const &v) {
    double const len = length(v);
    return len > 0 ? v * (1.0 / len) : vector(0, 0, 0);
}

// The comparison is exact because it only detects a repeated setting; with a tolerance, a very
// small camera move would be dropped.
bool same(position const &a, position const &b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }
bool same(vector const &a, vector const &b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }

}  // namespace

// The effective points, up and field of view already equal the arguments of the set_view call
// below. Only the projection, 0 against 1, prevents its early return; if it started at 1, eye
// would stay at the origin and up would stay null. width and height must be set before
// set_sub_image clamps against them.
RNDR_ENVIRONMENT::RNDR_ENVIRONMENT()
    : eye(0, 0, 0), target(0, 0, 0), up(0, 0, 0), field_of_view(30.0), projection(Projection_Type(0)),
      effective_eye(1, 0, 0), effective_target(0, 0, 0), effective_up(0, 0, 1), right_direction(0, 0, 0),
      true_up_direction(0, 0, 0), view_direction(0, 0, 0), eye_distance(0), right_vector(0, 0, 0),
      true_up_vector(0, 0, 0), view_vector(0, 0, 0), unused_word(0), clipping(0), hither(0.0), yon(1.0), window(0),
      u_from(0), u_to(0), v_from(0), v_to(0), window_area(0), changed(0), pixel_shape1(1.0), pixel_shape2(1.0),
      x_from(0), x_to(0), y_from(0), y_to(0), sub_image_passed{0, 0, 0, 0}, width(768), height(512), sub_width(0),
      sub_height(0), half_sub_width(0), half_sub_height(0), image_aspect(512 * 1.0 / 768), spare{0, 0, 0} {
    set_view(position(1, 0, 0), position(0, 0, 0), vector(0, 0, 1), 1, 30.0);
    set_clipping(1.0, 1000.0);
    set_sub_image(0, 767, 0, 511);
}

void RNDR_ENVIRONMENT::set_view(position new_eye, position new_target, vector new_up, int new_projection,
                                double new_field) {
    // Compares with the effective values, so repeating a call whose eye or up was replaced runs
    // the derivation again.
    if (same(new_eye, effective_eye) && same(new_target, effective_target) && same(new_up, effective_up) &&
        new_projection == projection && new_field == field_of_view)
        return;
    changed = 1;
    eye = effective_eye = new_eye;
    target = effective_target = new_target;
    up = effective_up = new_up;
    field_of_view = new_field;
    projection = Projection_Type(new_projection);
    // An eye on the target gives no direction, so the effective eye moves one unit back along y.
    // With both at (0, 0, 0) it becomes (0, -1, 0), the view direction is (0, 1, 0) and
    // eye_distance is 1.
    if (length(effective_target - effective_eye) < near_tol)
        effective_eye = effective_target - vector(0, 1, 0);
    derive_view();
}

void RNDR_ENVIRONMENT::get_view(position &e, position &t, vector &u, int &p, double &f) const {
    e = eye;
    t = target;
    u = up;
    p = projection;
    f = field_of_view;
}

void RNDR_ENVIRONMENT::set_clipping(double new_hither, double new_yon) {
    if (new_hither == hither && new_yon == yon)
        return;
    hither = new_hither;
    yon = new_yon;
    changed = 1;
    derive_view();
}

void RNDR_ENVIRONMENT::get_clipping(double &h, double &y) const {
    h = hither;
    y = yon;
}

// Works from the fields alone. eye_distance has to be known before the clipping and window steps
// use it. On vectors, * is the cross product and % the dot product. The default view gives
// direction (-1, 0, 0), right (0, 1, 0) and true up (0, 0, 1).
void RNDR_ENVIRONMENT::derive_view() {
    view_direction = unit(effective_target - effective_eye);
    vector right = view_direction * effective_up;
    // A null up, or one along the view, spans no plane with it. The z axis takes its place, or the
    // y axis when the view itself runs along z.
    if (length(right) < near_tol) {
        effective_up = fabs(view_direction.x()) >= near_tol || fabs(view_direction.y()) >= near_tol
                           ? vector(0, 0, 1)
                           : vector(0, 1, 0);
        right = view_direction * effective_up;
    }
    right_direction = unit(right);
    true_up_direction = unit(right_direction * view_direction);
    eye_distance = length(effective_target - effective_eye);
    // The adjusted distances are written back to the fields. With eye_distance 10, hither 5 and
    // yon 0 become 5 and 25, and hither -2 with yon 50 become 0 and 50. The negated tests also
    // catch a NaN.
    if (hither > 0 || yon > 0) {
        clipping = 1;
        if (!(hither > 0))
            hither = 0.0;
        if (!(yon > hither))
            yon = hither + 2 * eye_distance;
    } else {
        clipping = 0;
    }
    right_vector = right_direction * eye_distance;
    true_up_vector = true_up_direction * eye_distance;
    // Stays at unit length, unlike the right and up vectors, which are scaled by eye_distance.
    view_vector = view_direction;
    window_area = 1.0;
    if (field_of_view > 0) {
        window = 1;
        // Dividing by 360 turns the full angle in degrees into half of it in radians. A field of
        // 90 at distance 10 gives h = 10, a window from -10 to 10 both ways and an area of 400.
        double const h = tan(field_of_view * pi / 360) * eye_distance;
        u_from = v_from = -h;
        u_to = v_to = h;
        window_area = (2 * h) * (2 * h);
    } else {
        // The u and v bounds keep their former values in this case, so read window before them.
        window = 0;
    }
}

void RNDR_ENVIRONMENT::set_resolution(int w, int h, double p1, double p2) {
    width = w;
    height = h;
    pixel_shape1 = p1;
    pixel_shape2 = p2;
    // Must follow the new width and height, which the clamping reads.
    set_sub_image(0, w - 1, 0, h - 1);
}

void RNDR_ENVIRONMENT::get_resolution(int &w, int &h, double &p1, double &p2) const {
    w = width;
    h = height;
    p1 = pixel_shape1;
    p2 = pixel_shape2;
}

namespace {
int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

void RNDR_ENVIRONMENT::set_sub_image(int x0, int x1, int y0, int y1) {
    sub_image_passed[0] = x0;
    sub_image_passed[1] = x1;
    sub_image_passed[2] = y0;
    sub_image_passed[3] = y1;
    // Orders each pair, then clamps it to the image. At 768 by 512, the input 700, 100, -5, 600
    // gives x 100 to 700 and y 0 to 511, so the sub-image is 601 by 512 and half its width is
    // 300.5.
    x_from = clamp(x0 < x1 ? x0 : x1, 0, width - 1);
    x_to = clamp(x0 < x1 ? x1 : x0, 0, width - 1);
    y_from = clamp(y0 < y1 ? y0 : y1, 0, height - 1);
    y_to = clamp(y0 < y1 ? y1 : y0, 0, height - 1);
    sub_width = x_to - x_from + 1;
    sub_height = y_to - y_from + 1;
    half_sub_width = sub_width / 2.0;
    half_sub_height = sub_height / 2.0;
}

void RNDR_ENVIRONMENT::get_sub_image(int &x0, int &x1, int &y0, int &y1) const {
    x0 = sub_image_passed[0];
    x1 = sub_image_passed[1];
    y0 = sub_image_passed[2];
    y1 = sub_image_passed[3];
}

// Built on the first call and shared from then on; a write through the reference changes what
// later renders read.
RNDR_ENVIRONMENT &rndr_modal_environment() {
    static RNDR_ENVIRONMENT modal;
    return modal;
}

outcome set_clipping_planes(ENTITY_LIST &entities) {
    position low, high;
    outcome result = api_get_entity_box(entities, nullptr, low, high);
    if (!result.ok())
        return result;
    position eye, target;
    vector up;
    Projection_Type projection;
    double field;
    result = api_rh_get_view(eye, target, up, projection, field);
    if (!result.ok())
        return result;
    // The eye as passed may sit on the target, where it has no direction: the effective eye
    // stands in for it then, as it does in the view.
    if (length(target - eye) < near_tol)
        eye = rndr_modal_environment().effective_eye;
    vector const d = unit(target - eye);
    double near = 1e20, far = -1e20;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose low or high per axis, so i = 5 is high x, low y, high z.
        position const c((i & 1) ? high.x() : low.x(), (i & 2) ? high.y() : low.y(), (i & 4) ? high.z() : low.z());
        double const t = (c - eye) % d;
        // Two separate tests, so that the first corner replaces both starting values.
        if (t < near)
            near = t;
        if (t > far)
            far = t;
    }
    // The margin keeps faces off the planes and keeps a flat box from giving equal distances. Seen
    // from (10, 0, 0) towards the origin, a box from -1 to 1 on each axis spans 9 to 11 and is
    // clipped at 8.998 and 11.002.
    double margin = 0.001 * (far - near);
    if (margin < 0.001)
        margin = 0.001;
    return api_rh_set_clipping(near - margin, far + margin);
}

namespace {
// Made at load, as the renderers expect to find it.
[[maybe_unused]] RNDR_ENVIRONMENT &modal_at_load = rndr_modal_environment();
}  // namespace
