/*
 * Wraps each face of the hidden-line model with its surface in the body's placed position, and
 * answers questions about normals, parameters, poles and silhouettes there. The constructor builds
 * the transformed surface and appends the object to one file-wide list, which the functions at the
 * end read and clear. Normal and parameter evaluations run inside phl_trapped, so a failing
 * surface yields a fixed stand-by value instead of an error. The silhouette test builds on the
 * normal and the direction to the eye.
 */
#include <math.h>

#include <cmath>

#include "hidlines/phl_func/phl_errmod.h"
#include "hidlines/phl_func/phl_utils.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/torus.h"

namespace {

constinit phl_record_list<HFACE> hfaces;

unit_vector fallback_normal() { return unit_vector(1.0, 1.0, 1.0); }

}  // namespace

// The number is read before the append, so it equals the count of faces already in the list. A
// face without geometry is listed too, with a null surface that the methods below have to test
// for.
HFACE::HFACE(FACE *f)
    : face(f), surface(nullptr), number(hfaces.count), sense(1), sfaces(nullptr), state(0), next(nullptr) {
    if (f && f->geometry()) {
        BODY *b = Phl_Utils::BodyOfEntity(f);
        TRANSFORM *t = b ? b->transform() : nullptr;
        if (t) {
            surface = f->geometry()->trans_surface(t->transform());
            if (t->transform().reflect())
                sense = -1;
        } else {
            surface = f->geometry()->trans_surface();
        }
    }
    hfaces.append(this);
}

// The surface's normal turned to the face's outside: against it on a reversed face (a hole's
// wall, say), and again under a reflecting body transform.
unit_vector HFACE::outward(unit_vector const &n) const {
    bool const reversed = face && face->sense() == 1;
    // The two reversals cancel: a reversed face (true) under a reflecting transform (sense -1,
    // also true) compares equal and keeps n as it is.
    return (sense < 0) != reversed ? unit_vector(-n.x(), -n.y(), -n.z()) : n;
}

unit_vector HFACE::normal(::position const &p, par_pos const &guess) const {
    unit_vector n = fallback_normal();
    // n is set again after a trapped error, since the failed call gives no usable value. The
    // fallback also passes through outward, so its sign depends on the face.
    if (surface == nullptr || !phl_trapped([&] { n = surface->point_normal(p, guess); }))
        n = fallback_normal();
    return outward(n);
}

unit_vector HFACE::normal(par_pos const &uv) const {
    unit_vector n = fallback_normal();
    if (surface == nullptr || !phl_trapped([&] { n = surface->eval_normal(uv); }))
        n = fallback_normal();
    return outward(n);
}

// A failure gives (0, 0), which a caller can't tell from a real parameter pair.
par_pos HFACE::param(::position const &p, par_pos const &guess) const {
    par_pos uv(0.0, 0.0);
    if (surface == nullptr || !phl_trapped([&] { uv = surface->param(p, guess); }))
        uv = par_pos(0.0, 0.0);
    return uv;
}

namespace {

// value moved by whole periods to within half a period of ref (exactly half stays).
double next_to(double value, double ref, double period) {
    if (!std::isfinite(period) || !(period > 0.0) || !std::isfinite(value) || !std::isfinite(ref))
        return value;
    double const half = period / 2;
    // With value 7, ref 0.5 and period 2 the excess over half a period is 5.5, so ceil(2.75) = 3
    // periods come off and 1 is left, 0.5 from ref.
    if (value - ref > half)
        value -= period * ceil((value - ref - half) / period);
    if (value - ref > half)  // rounding left one period
        value -= period;
    if (value - ref < -half)
        value += period * ceil((ref - value - half) / period);
    if (value - ref < -half)
        value += period;
    return value;
}

}  // namespace

par_pos HFACE::get_par_pos(par_pos const &ref, par_pos const &uv) const {
    par_pos r = uv;
    if (surface == nullptr)
        return r;
    if (surface->singular_u(r.u))
        r.u = ref.u;
    if (surface->singular_v(r.v))
        r.v = ref.v;
    // Puts uv on the same turn as ref, so that the two can be compared or subtracted across the
    // seam: with a period of 360, ref 350 and uv 10 give 370.
    if (surface->periodic_u())
        r.u = next_to(r.u, ref.u, surface->param_period_u());
    if (surface->periodic_v())
        r.v = next_to(r.v, ref.v, surface->param_period_v());
    return r;
}

namespace {

constexpr int cone_type = 2;
constexpr int sphere_type = 3;
constexpr int torus_type = 4;

bool near(::position const &p, ::position const &q) { return (p - q).len_sq() < resabs * resabs; }

}  // namespace

int HFACE::pole_of_face(::position const &p) const {
    if (surface == nullptr)
        return 0;
    switch (surface->type()) {
    case cone_type: {
        cone const &c = *static_cast<cone const *>(surface);
        // A cylinder has no apex, and its zero sine would be a divisor below.
        if (c.cylinder())
            return 0;
        // The radius falls to zero at radius * cos / sin from the base centre, against the normal:
        // radius 3 with sine 0.6 and cosine 0.8 puts the apex 4 away.
        double const along = c.base.major_axis.len() * c.cosine_angle / c.sine_angle;
        return near(p, c.base.centre - along * c.base.normal);
    }
    case sphere_type: {
        sphere const &s = *static_cast<sphere const *>(surface);
        double const r = fabs(s.radius);
        return near(p, s.centre + r * s.pole_dir) || near(p, s.centre - r * s.pole_dir);
    }
    case torus_type: {
        torus const &t = *static_cast<torus const *>(surface);
        // The tube meets the axis in two apexes when its radius exceeds the major one; otherwise
        // there is no pole to test.
        if (!(fabs(t.minor_radius) > t.major_radius))
            return 0;
        double const a = t.apex_dist();
        return near(p, t.centre + a * t.normal) || near(p, t.centre - a * t.normal);
    }
    default:
        return 0;
    }
}

int HFACE::on_silhouette(::position const &p) const {
    // The cosine limit of 0.001 accepts normals within about 0.06 degrees of square to the view.
    // Which way the normal points doesn't matter here.
    return fabs(normal(p, NULL_REF) % direction_to_the_eye(p)) < 0.001;
}

HFACE *first_hface_of_list() { return hfaces.first; }
HFACE *last_hface_of_list() { return hfaces.last; }
int number_of_hfaces() { return hfaces.count; }

void delete_list_of_hfaces() { hfaces.clear(&HFACE::surface); }
