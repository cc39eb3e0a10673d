#pragma once
// obri_camera: where the eye stands, what it looks at, which way is up, the window at the target,
// the clipping distances, the projection and the image scale. Right and out are derived,
// recomputed lazily after the eye, target or up change.

#include <stdint.h>

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class obri_camera {
    position eye_;
    position target_;
    unit_vector up_;
    unit_vector right_;
    unit_vector out_;
    int32_t stale_;
    int32_t perspective_;
    double width_;
    double height_;
    double center_x_;
    double center_y_;
    double near_;
    double far_;
    double image_scale_;

public:
    // Eye (0, 0, 500), target at the origin, up y, parallel, a 100 × 100 window, near 0.025,
    // far 10000, image scale 1.
    obri_camera();
    obri_camera(position const &eye, position const &target, unit_vector const &up, double width, double height,
                int perspective, double near, double far, double image_scale, double centre_x, double centre_y);
    // Copies the values; the derived vectors are recomputed.
    obri_camera(obri_camera const &other);
    // Copies every field, the derived vectors included.
    obri_camera &operator=(obri_camera const &other);
    virtual ~obri_camera();

    position GetPosition() const { return eye_; }
    position GetTarget() const { return target_; }
    double GetDistance() const { return (eye_ - target_).len(); }
    unit_vector GetUp();
    // As stored, not recomputed.
    unit_vector GetUp() const { return up_; }
    unit_vector GetRight();
    unit_vector GetOut();
    // From the eye toward the target.
    unit_vector GetDirection();
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }
    double GetNear() const { return near_; }
    double GetFar() const { return far_; }
    double GetCenterOffsetX() const { return center_x_; }
    double GetCenterOffsetY() const { return center_y_; }
    double GetImageScale() const { return image_scale_; }
    int GetPerspective() const { return perspective_; }
    void SetPerspective(int p) { perspective_ = p; }
    void SetCenterOffsetX(double x) { center_x_ = x; }
    void SetCenterOffsetY(double y) { center_y_ = y; }

    // An eye at the target moves both (the offset survives).
    void SetPosition(position const &p);
    // A target at the eye moves both (the offset survives).
    void SetTarget(position const &t);
    void SetUp(unit_vector const &up);
    // Nothing when the eye equals the target.
    void SetOrientation(position const &eye, position const &target, unit_vector const &up);
    // Each ignores a value that is not positive.
    void SetDistance(double d);
    void SetWidth(double w);
    void SetHeight(double h);
    void SetImageScale(double s);
    // Held at 0.025 at least; a far below near becomes near + 0.025.
    void SetNear(double n);
    void SetFar(double f);

    // About the axis through the eye (the target moves) or through the target (the eye moves).
    void Rotate(unit_vector axis, double angle);
    void Orbit(unit_vector axis, double angle);
    void Move(vector const &v);
    void MoveTo(position const &p);
    void Pan(double dx, double dy);
    // Each ignores a factor not above 1e-6.
    void Zoom(double f);
    void ZoomScale(double f);
    // Nothing when out is parallel to up.
    void SetDirection(unit_vector const &out, unit_vector const &up);
    double GetFocalLength() const;
    // Ignored at 0.01 or below.
    void SetFocalLength(double f);

protected:
    void ComputeVectors();
};

// The rotation about the axis through the centre (the translation by −centre applies first).
transf rotation_about(position const &centre, unit_vector const &axis, double angle);
