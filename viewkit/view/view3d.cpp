/*
 * Maps model points to device pixels and back for one camera and one driver, and keeps that
 * mapping in step with camera changes. The setters and camera moves alter camera_ and mark the
 * matrices invalid. The next mapping call that finds them invalid runs compute_ctm, which
 * multiplies orientation, mapping and, in pick mode 1, picking into composite_, then takes the
 * pixel scale from the driver's viewport. Matrices act on row vectors, so factors stand in the
 * order they are applied and translations sit in row 3.
 */
#include "viewkit/view/view3d.h"

#include <math.h>
#include <string.h>

#include "kernel/kernapi/api/tolerance_compare.h"
#include "viewkit/view/view_callback.h"
#include "viewkit/view/view_hooks.h"
#include "viewkit/view/viewport_manager.h"

namespace {

void identity44(float m[4][4]) {
    memset(m, 0, sizeof(float) * 16);
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1.0f;
}

}  // namespace

view3d::view3d()
    : flags_(0), camera_(), inverse_model_(), model_transform_on_(0), pick_mode_(0), aperture_x_(0), aperture_y_(0),
      aperture_width_(0), aperture_height_(0), driver_(nullptr), rendering_context_(nullptr),
      rendering_context_data_(nullptr), refresh_procedure_(nullptr), application_data_(nullptr), sx_(0), sy_(0),
      ox_(0), oy_(0), transform_invalid_(1) {
    // The identity is only a placeholder: transform_invalid_ starts at 1, so the first mapping
    // call computes the real matrix.
    identity44(composite_);
    get_All_Views().add(this);
}

// The rendering context, refresh procedure and application data are copied as pointers, so both
// views refer to the same ones. Matrix and pixel scale are not taken over, as they depend on the
// viewport of a driver the copy lacks.
view3d::view3d(view3d const &o)
    : flags_(o.flags_), camera_(o.camera_), inverse_model_(o.inverse_model_),
      model_transform_on_(o.model_transform_on_), pick_mode_(o.pick_mode_), aperture_x_(o.aperture_x_),
      aperture_y_(o.aperture_y_), aperture_width_(o.aperture_width_), aperture_height_(o.aperture_height_),
      driver_(nullptr), rendering_context_(o.rendering_context_), rendering_context_data_(nullptr),
      refresh_procedure_(o.refresh_procedure_), application_data_(o.application_data_), sx_(0), sy_(0), ox_(0),
      oy_(0), transform_invalid_(1) {
    identity44(composite_);
    get_All_Views().add(this);
}

view3d &view3d::operator=(view3d const &o) {
    if (this == &o)
        return *this;
    // Each view deletes its own driver: the driver stays this view's.
    flags_ = o.flags_;
    camera_ = o.camera_;
    inverse_model_ = o.inverse_model_;
    model_transform_on_ = o.model_transform_on_;
    pick_mode_ = o.pick_mode_;
    aperture_x_ = o.aperture_x_;
    aperture_y_ = o.aperture_y_;
    aperture_width_ = o.aperture_width_;
    aperture_height_ = o.aperture_height_;
    rendering_context_ = o.rendering_context_;
    rendering_context_data_ = o.rendering_context_data_;
    refresh_procedure_ = o.refresh_procedure_;
    application_data_ = o.application_data_;
    // composite_ and the pixel scale belong to this view's own viewport, so they are recomputed
    // rather than copied. View callbacks do not hear of an assignment.
    transform_invalid_ = 1;
    return *this;
}

view3d::~view3d() {
    // This must come before the driver goes: the callback list drops events of a view that has no
    // driver.
    get_view_callback_list().execute(view_deleted, this);
    if (get_view_hooks().image_view_deleted)
        get_view_hooks().image_view_deleted(this);
    get_All_Views().delete_view(this);
    delete driver_;
    // Cleared before the remove_view hook, so that a hook asking for the driver gets null and not
    // a dangling pointer.
    driver_ = nullptr;
    if (rendering_context_ && get_view_hooks().remove_view)
        get_view_hooks().remove_view(rendering_context_, this);
}

// Only sets a mark. The work falls on the next mapping call, so a run of changes can cost a single
// compute_ctm.
void view3d::invalidate_ctm() { transform_invalid_ = 1; }

// While the callbacks run the camera is already changed, but ctm_valid() still answers as before.
// Setting the mark last also discards a matrix that a callback had computed in the meantime.
void view3d::invalidate_camera() {
    get_view_callback_list().execute(view_camera_changed, this);
    invalidate_ctm();
}

void view3d::set_driver_context(driver_context *driver) {
    // Stored before the setters run: adjust_aspect reads the viewport through it, and the view
    // callbacks are skipped for a view without a driver.
    driver_ = driver;
    if (driver == nullptr)
        return;
    set_width(100);
    set_height(100);
    adjust_aspect();
}

// A rendering context with a refresh hook takes precedence over the refresh procedure, and at most
// one of them runs. The event follows the drawing and is sent even when neither was there to draw.
void view3d::refresh() {
    if (rendering_context_ && get_view_hooks().refresh)
        get_view_hooks().refresh(rendering_context_, this);
    else if (refresh_procedure_)
        refresh_procedure_(this);
    get_view_callback_list().execute(view_refreshed, this);
}

// Only mode 1 changes the matrices, through compute_ctm; other values are just stored. The
// transforms are invalidated for every mode, so leaving pick mode also removes the picking matrix.
void view3d::pick_mode(int mode, int x, int y, int width, int height) {
    pick_mode_ = mode;
    aperture_x_ = x;
    if (driver_ == nullptr || driver_->get_y_down()) {
        aperture_y_ = y;
    } else {
        int vx = 0, vy = 0, vw = 0, vh = 0;
        driver_->get_viewport(vx, vy, vw, vh);
        aperture_y_ = vy - y;
    }
    aperture_width_ = width;
    aperture_height_ = height;
    invalidate_ctm();
}

void view3d::get_pick_aperture(int &x, int &y, int &w, int &h) const {
    x = aperture_x_;
    y = aperture_y_;
    w = aperture_width_;
    h = aperture_height_;
}

// ---- the transform chain

void view3d::view_orientation_transform(float m[4][4]) {
    // The camera's repaired up vector keeps u from vanishing when up lies along the view.
    camera_.GetOut();
    position E = camera_.GetPosition(), T = camera_.GetTarget();
    vector U = camera_.GetUp();
    if (model_transform_on_) {
        // The camera is carried back into model coordinates instead of each point being carried
        // forward, so the model transform adds no further matrix to the chain.
        E = E * inverse_model_;
        T = T * inverse_model_;
        U = U * inverse_model_;
    }
    // n points from the target to the eye, u to the right and v up. With E (0, 0, 10), T at the
    // origin and U (0, 1, 0), u is (1, 0, 0), v is (0, 1, 0) and the matrix is the identity. Eye
    // and target must differ for n to exist.
    unit_vector const n = normalise(E - T);
    unit_vector const u = normalise(U * n);
    unit_vector const v = normalise(n * u);
    vector const t = T - position(0, 0, 0);
    m[0][0] = (float)u.x(), m[1][0] = (float)u.y(), m[2][0] = (float)u.z();
    m[0][1] = (float)v.x(), m[1][1] = (float)v.y(), m[2][1] = (float)v.z();
    m[0][2] = (float)n.x(), m[1][2] = (float)n.y(), m[2][2] = (float)n.z();
    m[0][3] = m[1][3] = m[2][3] = 0.0f;
    // The last row brings the target to the view origin, which leaves the eye on the positive z
    // axis.
    m[3][0] = (float)-(u % t);
    m[3][1] = (float)-(v % t);
    m[3][2] = (float)-(n % t);
    m[3][3] = 1.0f;
}

// The frame is orthonormal, so the inverse rotation is the transpose: the axes stand in rows here
// and in columns in view_orientation_transform. The view origin goes to the target. Only the
// camera is read; the model transform plays no part.
void view3d::inverse_view_orientation(float m[4][4]) {
    position const E = camera_.GetPosition(), T = camera_.GetTarget();
    camera_.GetOut();
    vector const U = camera_.GetUp();
    unit_vector const n = normalise(E - T);
    unit_vector const u = normalise(U * n);
    unit_vector const v = normalise(n * u);
    unit_vector const rows[3] = {u, v, n};
    for (int r = 0; r < 3; ++r) {
        m[r][0] = (float)rows[r].x();
        m[r][1] = (float)rows[r].y();
        m[r][2] = (float)rows[r].z();
        m[r][3] = 0.0f;
    }
    m[3][0] = (float)T.x(), m[3][1] = (float)T.y(), m[3][2] = (float)T.z(), m[3][3] = 1.0f;
}

// Takes view coordinates, with the target at z 0 and the eye at z = d, to clip coordinates. After
// the divide by w, the window edges on the target plane lie at x and y of -1 and +1, and depth
// runs from 0 at near to 1 at far. Width and height must not be 0, and near must differ from far.
void view3d::view_mapping_transform(float m[4][4]) {
    memset(m, 0, sizeof(float) * 16);
    double const d = camera_.GetDistance(), h = camera_.GetNear(), f = camera_.GetFar();
    double const width = camera_.GetWidth(), height = camera_.GetHeight();
    if (camera_.GetPerspective()) {
        // For a point at depth s = d - z from the eye, w is s / f and the divided depth is e * (1
        // - h / s). With d 10, h 5 and f 20, r is 0.25 and e is 4/3, so the target plane gets w
        // 0.5 and depth 2/3.
        double const r = h / f, e = 1.0 / (1.0 - r);
        m[0][0] = (float)(2 * d / (width * f));
        m[1][1] = (float)(2 * d / (height * f));
        m[2][2] = (float)(-e / f);
        m[2][3] = (float)(-1 / f);
        m[3][2] = (float)(d * e / f - r * e);
        m[3][3] = (float)(d / f);
    } else {
        // p and q are the view z of the near and far planes, and depth is (z - p) / (q - p). With
        // d 10, h 5 and f 20 they are 5 and -10, which puts the target plane at 1/3.
        double const p = d - h, q = d - f;
        m[0][0] = (float)(2 / width);
        m[1][1] = (float)(2 / height);
        m[2][2] = (float)(1 / (q - p));
        m[3][2] = (float)(-p / (q - p));
        m[3][3] = 1.0f;
    }
}

// Enlarges the aperture, centred on its pixel, until it fills the clip range, so that clipping
// keeps only what lies under it.
void view3d::view_picking_transform(float m[4][4]) {
    memset(m, 0, sizeof(float) * 16);
    int vx = 0, vy = 0, vw = 0, vh = 0;
    if (driver_)
        driver_->get_viewport(vx, vy, vw, vh);
    // An empty aperture is taken as one pixel.
    double const aw = aperture_width_ == 0 ? 1.0 : aperture_width_;
    double const ah = aperture_height_ == 0 ? 1.0 : aperture_height_;
    m[0][0] = (float)(vw / aw);
    m[1][1] = (float)(vh / ah);
    m[2][2] = 1.0f;
    // For a viewport 100 wide at 0, aperture_x_ 30 and width 10, the scale is 10 and this is (-60
    // + 99) / 10 = 3.9. The centre of pixel 30 has clip x -0.39, which goes to -3.9 + 3.9 = 0.
    m[3][0] = (float)((-2.0 * (aperture_x_ - vx) + vw - 1) / aw);
    // aperture_y_ is taken to count downwards while clip y grows upwards, hence the reversal
    // within the viewport height.
    m[3][1] = (float)((-2.0 * (vy + vh - 1 - aperture_y_) + vh - 1) / ah);
    m[3][3] = 1.0f;
}

void view3d::compute_ctm() {
    float o[4][4], p[4][4];
    view_orientation_transform(o);
    view_mapping_transform(p);
    m44xm44(o, p, composite_);
    if (pick_mode_ == 1) {
        float k[4][4];
        view_picking_transform(k);
        // Picking works on clip coordinates, so it comes last. The product overwrites its own
        // first operand, which m44xm44 has to allow.
        m44xm44(composite_, k, composite_);
    }
    // A virtual call, so a derived view can supply its own pixel scale. The mark is cleared only
    // when both matrix and scale are up to date.
    compute_viewport_transform();
    transform_invalid_ = 0;
}

void view3d::compute_viewport_transform() {
    int vx = 0, vy = 0, vw = 0, vh = 0;
    if (driver_)
        driver_->get_viewport(vx, vy, vw, vh);
    // For a viewport 100 wide at 0, sx_ and ox_ are both 50, so clip -1 goes to 0 and +1 to 100,
    // the outer pixel edges. Without a driver the scales are 0, which DrawableToClip tests for.
    sx_ = vw / 2.0;
    ox_ = vx + (vw - 1) / 2.0 + 0.5;
    sy_ = vh / 2.0;
    oy_ = vy + (vh - 1) / 2.0 + 0.5;
}

void view3d::ClipToDrawable(float x, float y, float &px, float &py) {
    px = (float)(x * sx_ + ox_);
    // A missing driver counts as y down, here and in DrawableToClip; the two must agree on the
    // direction.
    py = (float)(driver_ && !driver_->get_y_down() ? oy_ + y * sy_ : oy_ - y * sy_);
}

// Whole pixel numbers stand for pixel centres, so the half in ox_ and oy_ is taken off again. With
// sx_ and ox_ 50, pixel 0 gives (0 - 49.5) / 50 = -0.99 and pixel 99 gives 0.99. ClipToDrawable
// turns -0.99 into 0.5, the centre of pixel 0 and not its number.
void view3d::DrawableToClip(float px, float py, float &x, float &y) {
    x = sx_ != 0 ? (float)((px - (ox_ - 0.5)) / sx_) : 0.0f;
    if (sy_ == 0)
        y = 0.0f;
    else if (driver_ && !driver_->get_y_down())
        y = (float)((py - (oy_ - 0.5)) / sy_);
    else
        y = (float)((oy_ - 0.5 - py) / sy_);
}

// Writes x and y only when it returns 1; without a driver or for a clipped point they keep their
// old values.
int view3d::world_to_drawable(position const &p, float &x, float &y) {
    if (driver_ == nullptr)
        return 0;
    if (transform_invalid_)
        compute_ctm();
    float const xyz[3] = {(float)p.x(), (float)p.y(), (float)p.z()};
    Coord4D c;
    pt3xm44(xyz, composite_, c);
    if (ClipPoint(c) != 0)
        return 0;
    // The divide by w waits for the clip test, so points that ClipPoint turns down never reach it.
    ClipToDrawable(c.x / c.w, c.y / c.w, x, y);
    return 1;
}

// Answers the point under the pixel on the plane through the target, square to the view. Only the
// pixel scale left by compute_ctm is used, not composite_. With a camera width of 20 and a
// viewport 100 wide at 0, pixel 75 has clip x 0.51 and lies 5.1 to the right of the target.
int view3d::drawable_to_world(int const &px, int const &py, position &p) {
    if (driver_ == nullptr)
        return 0;
    if (transform_invalid_)
        compute_ctm();
    float cx = 0, cy = 0;
    DrawableToClip((float)px, (float)py, cx, cy);
    p = camera_.GetTarget() + camera_.GetRight() * (camera_.GetWidth() / 2 * cx) +
        camera_.GetUp() * (camera_.GetHeight() / 2 * cy);
    return 1;
}

int view3d::drawable_to_view(int const &px, int const &py, position &p) {
    if (driver_ == nullptr)
        return 0;
    if (transform_invalid_)
        compute_ctm();
    float cx = 0, cy = 0;
    DrawableToClip((float)px, (float)py, cx, cy);
    // View z is 0 because the target plane passes through the view origin.
    p = position(camera_.GetWidth() / 2 * cx, camera_.GetHeight() / 2 * cy, 0);
    return 1;
}

// Eye, target and window all scale by the same factor. Writing to camera_ directly and
// invalidating only the matrices means that view callbacks do not hear of it.
void view3d::update_model_scale(double s) {
    transf const t = scale_transf(s);
    camera_.SetPosition(camera_.GetPosition() * t);
    camera_.SetTarget(camera_.GetTarget() * t);
    camera_.SetWidth(camera_.GetWidth() * s);
    camera_.SetHeight(camera_.GetHeight() * s);
    invalidate_ctm();
}

double view3d::get_units_per_pixel() {
    int vx = 0, vy = 0, vw = 0, vh = 0;
    if (driver_)
        driver_->get_viewport(vx, vy, vw, vh);
    double const w = camera_.GetWidth(), h = camera_.GetHeight();
    // The mean of both axes: a 20 × 10 window on 100 × 100 pixels gives (0.2 + 0.1) / 2 = 0.15. An
    // axis without pixels is left out.
    if (vw != 0 && vh != 0)
        return (w / vw + h / vh) / 2;
    if (vh != 0)
        return h / vh;
    if (vw != 0)
        return w / vw;
    return 1.0;
}

void view3d::resize(int nw, int nh) {
    if (driver_ == nullptr)
        return;
    int x = 0, y = 0, vw = 0, vh = 0;
    driver_->get_viewport(x, y, vw, vh);
    // Read before anything changes: the old sizes give the ratios below, and the focal length is
    // put back at the end, whatever the other setters did to it.
    double const w = camera_.GetWidth(), h = camera_.GetHeight(), focal = camera_.GetFocalLength();
    // Two zeros let the driver find the size itself; a single zero is ignored.
    if (nw != 0 && nh != 0) {
        driver_->set_viewport(x, y, nw, nh);
    } else if (nw == 0 && nh == 0) {
        driver_->recompute_viewport();
        int rx = 0, ry = 0;
        driver_->get_viewport(rx, ry, nw, nh);
    } else {
        return;
    }
    if (vw == 0 || vh == 0 || nw == 0 || nh == 0)
        return;
    // Units per pixel are kept: a window 10 wide on 100 pixels becomes 20 wide on 200.
    double const wn = (double)nw / vw * w;
    double hn = (double)nh / vh * h;
    double const aspect = (double)nw / nh;
    // The width wins when the old window did not match the viewport. A 10 × 5 window on 100 × 100
    // pixels, resized to 200 × 100, first becomes 20 × 5; its ratio 4 is not 2, so the height
    // becomes 10.
    if (!is_equal(aspect, wn / hn))
        hn = wn / aspect;
    set_width(wn);
    set_height(hn);
    set_focal_length(focal);
}

void view3d::adjust_aspect() {
    if (driver_ == nullptr)
        return;
    int vx = 0, vy = 0, vw = 0, vh = 0;
    driver_->get_viewport(vx, vy, vw, vh);
    double width = camera_.GetWidth(), height = camera_.GetHeight();
    // The window only ever grows, so nothing inside it is lost: 100 × 100 on a 200 × 100 viewport
    // becomes 200 × 100. The test a > 0 keeps a viewport of no width from dividing by zero.
    if (vh != 0 && height > 0) {
        double const a = fabs((double)vw / vh), b = fabs(width / height);
        if (b > a && a > 0)
            height = width / a;
        else if (b < a)
            width = height * a;
    }
    set_width(width);
    set_height(height);
}

// ---- camera setters

void view3d::set_camera(obri_camera const &camera) {
    camera_ = camera;
    invalidate_camera();
}

void view3d::set_perspective(int p) {
    camera_.SetPerspective(p);
    invalidate_camera();
}

void view3d::set_eye(position const &p) {
    camera_.SetPosition(p);
    invalidate_camera();
}

void view3d::set_target(position const &p) {
    camera_.SetTarget(p);
    invalidate_camera();
}

void view3d::set_up(vector const &up) {
    camera_.SetUp(normalise(up));
    invalidate_camera();
}

void view3d::set_distance(double d) {
    camera_.SetDistance(d);
    invalidate_camera();
}

void view3d::set_width(double w) {
    camera_.SetWidth(w);
    invalidate_camera();
}

void view3d::set_height(double h) {
    camera_.SetHeight(h);
    invalidate_camera();
}

void view3d::set_focal_length(double f) {
    camera_.SetFocalLength(f);
    invalidate_camera();
}

// A hither of zero or less is dropped without a callback, and the old one stays.
void view3d::set_hither(double h) {
    if (!is_positive(h))
        return;
    camera_.SetNear(h);
    invalidate_camera();
}

// The far distance is a divisor in the perspective mapping, so zero and negative values are
// dropped.
void view3d::set_yon(double y) {
    if (!is_positive(y))
        return;
    camera_.SetFar(y);
    invalidate_camera();
}

void view3d::set_image_scale(double s) {
    if (!is_positive(s))
        return;
    // All three are read before the new scale is stored. Width times scale stays constant: 100
    // wide at scale 1 becomes 50 wide at scale 2.
    double const w = camera_.GetWidth(), h = camera_.GetHeight(), s0 = camera_.GetImageScale();
    camera_.SetImageScale(s);
    camera_.SetWidth(w * s0 / s);
    camera_.SetHeight(h * s0 / s);
    invalidate_camera();
}

void view3d::set_size(double w, double h) {
    if (!(w > 0 && h > 0))
        return;
    double const width = camera_.GetWidth(), height = camera_.GetHeight(), scale = camera_.GetImageScale();
    // The shorter side is widened to keep the current aspect. From 200 × 100 at scale 1, a request
    // for 50 × 50 gives 100 × 50, and the scale becomes 200 / 100 = 2, the same relation as in
    // set_image_scale.
    double const a = width / height;
    if (a > w / h)
        w = a * h;
    else
        h = w / a;
    camera_.SetWidth(w);
    camera_.SetHeight(h);
    camera_.SetImageScale(width / w * scale);
    invalidate_camera();
}

// Only the inverse is kept, for use on the camera in view_orientation_transform, so t must be
// invertible. The camera itself is unchanged and no callback runs.
void view3d::set_model_transform(transf const &t) {
    inverse_model_ = t.inverse();
    model_transform_on_ = 1;
    invalidate_ctm();
}

void view3d::clear_model_transform() {
    model_transform_on_ = 0;
    invalidate_ctm();
}

// ---- camera moves

void view3d::rotate(unit_vector axis, position centre, double angle) {
    // All three results are worked out before the first setter runs, so each comes from the
    // unrotated camera. Callbacks are told after each setter and can see a half-turned camera.
    transf const t = rotation_about(centre, axis, angle);
    position const target = camera_.GetTarget() * t;
    position const eye = camera_.GetPosition() * t;
    vector const up = camera_.GetUp() * t;
    set_target(target);
    set_eye(eye);
    set_up(up);
}

// dx and dy are lengths in model units, not pixels, along the camera's right and up.
void view3d::pan(double dx, double dy) { move(camera_.GetRight() * dx + camera_.GetUp() * dy); }

void view3d::move(vector const &v) {
    position const eye = camera_.GetPosition() + v, target = camera_.GetTarget() + v;
    set_eye(eye);
    set_target(target);
}

// A factor of 2 halves the window; zero and negative factors are ignored.
void view3d::zoom(double f) {
    if (f > 0)
        set_image_scale(camera_.GetImageScale() * f);
}

void view3d::zoom_scale(double f) {
    if (!(f > 1e-6))
        return;
    zoom(f);
    position const T = camera_.GetTarget();
    // The eye's distance to the target shrinks by the same factor as the window, so the angle of
    // view is kept: with f 2, an eye 10 away moves to 5.
    set_eye(T + (camera_.GetPosition() - T) / f);
}

void view3d::set_direction(unit_vector const &out, unit_vector const &up) {
    // An up vector along the view gives no right direction, so the camera is left alone.
    if (are_parallel(out, up))
        return;
    // out points from the target to the eye; the target stays fixed and the view turns around it.
    set_eye(camera_.GetTarget() + camera_.GetDistance() * out);
    set_up(up);
    // Computed at once, so the matrices are valid again on return.
    compute_ctm();
}

int view3d::lose() {
    if (flags_ & 1u)
        return 0;
    // The view must have been made with new, and after an answer of 1 the caller's pointer is
    // dead.
    delete this;
    return 1;
}

// ---- forwarded to the driver: a view without one draws nothing and answers 0

#define TO_DRIVER(call, none) return driver_ ? driver_->call : none
// A bare if without braces, so it should only stand as the whole body of a method; a following
// else would attach to it.
#define TO_DRIVER_VOID(call) \
    if (driver_)             \
        driver_->call

void view3d::clear() { TO_DRIVER_VOID(clear()); }
void view3d::flush() { TO_DRIVER_VOID(flush()); }
int view3d::draw_polyline_3d(int n, float const *xyz, int fill) { TO_DRIVER(draw_polyline_3d(n, xyz, fill), 0); }
int view3d::draw_polyline_3d_positions(int n, position const *points, int fill) {
    TO_DRIVER(draw_polyline_3d_positions(n, points, fill), 0);
}
int view3d::draw_polyline_2d(int n, float const *xy, int fill) { TO_DRIVER(draw_polyline_2d(n, xy, fill), 0); }
int view3d::draw_point_3d(position const &p) { TO_DRIVER(draw_point_3d(p), 0); }
int view3d::draw_point_2d(float x, float y) { TO_DRIVER(draw_point_2d(x, y), 0); }
int view3d::draw_line(position const &a, position const &b) { TO_DRIVER(draw_line(a, b), 0); }
int view3d::set_pixel(float x, float y) { TO_DRIVER(set_pixel(x, y), 0); }
int view3d::draw_text_3d(position const &p, char const *text) { TO_DRIVER(draw_text_3d(p, text), 0); }
int view3d::draw_text_2d(float x, float y, char const *text) { TO_DRIVER(draw_text_2d(x, y, text), 0); }
void view3d::get_color_map(ColorMode &mode, int &r, int &g, int &b) { TO_DRIVER_VOID(get_color_map(mode, r, g, b)); }
void view3d::image_start(int x, int y, int w, int h) { TO_DRIVER_VOID(image_start(x, y, w, h)); }
int view3d::draw_scanline(int x, int y, int w, int *pixels) { TO_DRIVER(draw_scanline(x, y, w, pixels), 0); }
void view3d::image_end() { TO_DRIVER_VOID(image_end()); }
void view3d::copy_to_clipboard(int a, int b, int c, int d) { TO_DRIVER_VOID(copy_to_clipboard(a, b, c, d)); }

void view3d::name_window(char const *name) { TO_DRIVER_VOID(name_window(name)); }
unsigned int *view3d::get_display() { TO_DRIVER(get_display(), nullptr); }
HDC view3d::get_device_context() { TO_DRIVER(get_device_context(), nullptr); }
void view3d::release_device_context(HDC dc) { TO_DRIVER_VOID(release_device_context(dc)); }
int view3d::is_valid() { TO_DRIVER(is_valid(), 0); }
void view3d::set_display_window(int x, int y, int w, int h) { TO_DRIVER_VOID(set_display_window(x, y, w, h)); }
void view3d::get_display_window(int &x, int &y, int &w, int &h) { TO_DRIVER_VOID(get_display_window(x, y, w, h)); }
void view3d::set_viewport(int x, int y, int w, int h) { TO_DRIVER_VOID(set_viewport(x, y, w, h)); }
// Without a driver the output arguments keep whatever the caller put in them, so callers should
// initialise them first.
void view3d::get_viewport(int &x, int &y, int &w, int &h) { TO_DRIVER_VOID(get_viewport(x, y, w, h)); }
void view3d::recompute_viewport() { TO_DRIVER_VOID(recompute_viewport()); }
void view3d::set_foreground_color(unsigned int index) { TO_DRIVER_VOID(set_foreground_color(index)); }
void view3d::set_foreground_rgb(rgb_color c) { TO_DRIVER_VOID(set_foreground_rgb(c)); }
unsigned view3d::get_foreground_color() { TO_DRIVER(get_foreground_color(), 0u); }
rgb_color view3d::get_foreground_rgb() { TO_DRIVER(get_foreground_rgb(), rgb_color()); }
void view3d::set_background_color(unsigned int index) { TO_DRIVER_VOID(set_background_color(index)); }
void view3d::set_background_rgb(rgb_color c) { TO_DRIVER_VOID(set_background_rgb(c)); }
unsigned view3d::get_background_color() { TO_DRIVER(get_background_color(), 0u); }
rgb_color view3d::get_background_rgb() { TO_DRIVER(get_background_rgb(), rgb_color()); }
void view3d::set_foreground_to_background() { TO_DRIVER_VOID(set_foreground_to_background()); }
void view3d::set_drawing_mode(drawing_mode m) { TO_DRIVER_VOID(set_drawing_mode(m)); }
drawing_mode view3d::get_drawing_mode() { TO_DRIVER(get_drawing_mode(), DRAW_COPY); }
void view3d::set_line_style(line_style s) { TO_DRIVER_VOID(set_line_style(s)); }
line_style view3d::get_line_style() { TO_DRIVER(get_line_style(), LINE_SOLID); }
void view3d::set_line_width(int w) { TO_DRIVER_VOID(set_line_width(w)); }
int view3d::get_line_width() { TO_DRIVER(get_line_width(), 0); }
void view3d::set_point_style(point_style s) { TO_DRIVER_VOID(set_point_style(s)); }
point_style view3d::get_point_style() { TO_DRIVER(get_point_style(), POINT_DEFAULT); }
void view3d::set_point_size(int s) { TO_DRIVER_VOID(set_point_size(s)); }
int view3d::get_point_size() { TO_DRIVER(get_point_size(), 0); }
int view3d::set_text_font(char const *font) { TO_DRIVER(set_text_font(font), 0); }
void view3d::set_text_size(int s) { TO_DRIVER_VOID(set_text_size(s)); }
void view3d::set_rubberband_mode(int m) { TO_DRIVER_VOID(set_rubberband_mode(m)); }
int view3d::get_rubberband_mode() { TO_DRIVER(get_rubberband_mode(), 0); }
int view3d::has_window(HWND h) { TO_DRIVER(has_window(h), 0); }
void view3d::set_view_context(view_context &vc) { TO_DRIVER_VOID(set_view_context(vc)); }
HWND view3d::get_window_handle() { TO_DRIVER(get_window_handle(), nullptr); }

view_context &view3d::get_view_context() {
    // A view without a driver answers a context of defaults that nothing draws with.
    static view_context none;
    if (driver_)
        return driver_->get_view_context();
    // Reset on each call, so that changes made through an earlier reference do not persist. The
    // object is shared by all views without a driver.
    none = view_context();
    return none;
}

#undef TO_DRIVER
#undef TO_DRIVER_VOID
