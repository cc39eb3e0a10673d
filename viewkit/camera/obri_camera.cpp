/*
 * Keeps a view's eye, target, up vector, window and clipping distances consistent while they are
 * moved, turned and zoomed. Changes that can alter the viewing axes mark them stale, and the
 * non-const getters rebuild them through ComputeVectors on the next request. The setters refuse or
 * adjust values that would break the camera, and the compound operations are built on them. Near
 * must be set before far, because far is checked against it.
 */
#include "viewkit/camera/obri_camera.h"

#include "kernel/kernapi/api/tolerance_compare.h"
#include "kernel/kernutil/vector/transf.h"

namespace {

// Serves both as the smallest near distance and as the gap put between near and a far that was too
// small.
constexpr double min_near = 0.025;

}  // namespace

// Transforms apply from left to right. For a half turn about z with centre (1, 0, 0), the point
// (2, 0, 0) goes to (1, 0, 0), then (-1, 0, 0), then (0, 0, 0).
transf rotation_about(position const &centre, unit_vector const &axis, double angle) {
    vector const c = centre - position(0, 0, 0);
    return translate_transf(-c) * rotate_transf(angle, axis) * translate_transf(c);
}

obri_camera::obri_camera()
    : eye_(0, 0, 500), target_(0, 0, 0), up_(0, 1, 0), right_(1, 0, 0), out_(0, 0, 1), stale_(1), perspective_(0),
      width_(100), height_(100), center_x_(0), center_y_(0), near_(min_near), far_(10000), image_scale_(1) {}

// Width, height and image scale start at 1 so that an argument refused by its setter leaves a
// usable value: a width of 0 gives 1.
obri_camera::obri_camera(position const &eye, position const &target, unit_vector const &up, double width,
                         double height, int perspective, double near, double far, double image_scale,
                         double centre_x, double centre_y)
    : eye_(eye), target_(target), up_(up), right_(1, 0, 0), out_(0, 0, 1), stale_(1), perspective_(perspective),
      width_(1), height_(1), center_x_(centre_x), center_y_(centre_y), near_(min_near), far_(10000),
      image_scale_(1) {
    SetWidth(width);
    SetHeight(height);
    SetNear(near);
    SetFar(far);
    SetImageScale(image_scale);
}

obri_camera::obri_camera(obri_camera const &o)
    : eye_(o.eye_), target_(o.target_), up_(o.up_), right_(o.right_), out_(o.out_), stale_(1),
      perspective_(o.perspective_), width_(o.width_), height_(o.height_), center_x_(o.center_x_),
      center_y_(o.center_y_), near_(o.near_), far_(o.far_), image_scale_(o.image_scale_) {}

obri_camera &obri_camera::operator=(obri_camera const &o) = default;

obri_camera::~obri_camera() = default;

// Right is up × out, then up is rebuilt as out × right, which makes the three perpendicular. The
// up vector that was set is overwritten by the corrected one.
void obri_camera::ComputeVectors() {
    out_ = normalise(eye_ - target_);
    if (is_zero(out_))
        out_ = unit_vector(0, 0, 1);
    right_ = normalise(up_ * out_);
    // Up lies along the line of sight and gives no right vector. The y axis is tried instead, then
    // x in case the camera looks along y.
    if (is_zero(right_)) {
        up_ = unit_vector(0, 1, 0);
        right_ = normalise(up_ * out_);
        if (is_zero(right_)) {
            up_ = unit_vector(1, 0, 0);
            right_ = normalise(up_ * out_);
        }
    }
    up_ = normalise(out_ * right_);
    stale_ = 0;
}

unit_vector obri_camera::GetUp() {
    if (stale_)
        ComputeVectors();
    return up_;
}

unit_vector obri_camera::GetRight() {
    if (stale_)
        ComputeVectors();
    return right_;
}

unit_vector obri_camera::GetOut() {
    if (stale_)
        ComputeVectors();
    return out_;
}

unit_vector obri_camera::GetDirection() {
    if (stale_)
        ComputeVectors();
    return -out_;
}

void obri_camera::SetPosition(position const &p) {
    if (is_equal(p, target_))
        MoveTo(p);
    else
        eye_ = p;
    stale_ = 1;
}

void obri_camera::SetTarget(position const &t) {
    if (is_equal(t, eye_)) {
        // The offset has to be taken before target_ changes. With the eye at (0, 0, 500) and the
        // target at the origin, a target set to (0, 0, 500) sends the eye to (0, 0, 1000).
        vector const d = eye_ - target_;
        target_ = t;
        eye_ = eye_ + d;
    } else {
        target_ = t;
    }
    stale_ = 1;
}

void obri_camera::SetUp(unit_vector const &up) {
    up_ = up;
    stale_ = 1;
}

void obri_camera::SetOrientation(position const &eye, position const &target, unit_vector const &up) {
    // The new up vector is dropped as well, so the camera stays exactly as it was.
    if (is_equal(eye, target))
        return;
    eye_ = eye;
    target_ = target;
    up_ = up;
    stale_ = 1;
}

void obri_camera::SetDistance(double d) {
    // The eye slides along out, so the axes keep their directions and need not be marked stale.
    if (is_positive(d))
        eye_ = target_ + d * GetOut();
}

void obri_camera::SetWidth(double w) {
    // Written so that NaN is refused too, as every comparison with it is false.
    if (w > 0)
        width_ = w;
}

void obri_camera::SetHeight(double h) {
    if (h > 0)
        height_ = h;
}

void obri_camera::SetImageScale(double s) {
    if (s > 0)
        image_scale_ = s;
}

void obri_camera::SetNear(double n) { near_ = n < min_near ? min_near : n; }

void obri_camera::SetFar(double f) { far_ = f < near_ ? near_ + min_near : f; }

void obri_camera::Rotate(unit_vector axis, double angle) {
    transf const t = rotation_about(eye_, axis, angle);
    target_ = target_ * t;
    up_ = up_ * t;
    stale_ = 1;
}

void obri_camera::Orbit(unit_vector axis, double angle) {
    transf const t = rotation_about(target_, axis, angle);
    eye_ = eye_ * t;
    up_ = up_ * t;
    stale_ = 1;
}

// Eye and target shift together, so the viewing axes stay valid.
void obri_camera::Move(vector const &v) {
    eye_ = eye_ + v;
    target_ = target_ + v;
}

void obri_camera::MoveTo(position const &p) {
    vector const d = target_ - eye_;
    eye_ = p;
    target_ = p + d;
}

void obri_camera::Pan(double dx, double dy) { Move(GetRight() * dx + GetUp() * dy); }

void obri_camera::Zoom(double f) {
    if (!(f > 1e-6))
        return;
    SetHeight(height_ / f);
    SetWidth(width_ / f);
}

// Shrinks both the window and the distance: a factor of 2 on the default camera gives a 50 × 50
// window and an eye 250 from the target.
void obri_camera::ZoomScale(double f) {
    if (!(f > 1e-6))
        return;
    Zoom(f);
    SetPosition(target_ + (eye_ - target_) / f);
}

// out runs from the target to the eye, the reverse of what GetDirection returns. The target and
// the distance are kept.
void obri_camera::SetDirection(unit_vector const &out, unit_vector const &up) {
    if (are_parallel(out, up))
        return;
    double const d = GetDistance();
    SetOrientation(target_ + d * out, target_, up);
}

// Uses the mean of width and height. The default camera gives 35 · 500 / 200 = 87.5, and
// SetFocalLength(87.5) solves the same relation back to a distance of 500.
double obri_camera::GetFocalLength() const { return 35.0 * GetDistance() / (2.0 * ((width_ + height_) / 2.0)); }

void obri_camera::SetFocalLength(double f) {
    if (f > 0.01)
        SetDistance(2.0 * ((width_ + height_) / 2.0) * f / 35.0);
}
