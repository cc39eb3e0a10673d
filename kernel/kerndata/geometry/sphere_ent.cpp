/*
 * Implements the sphere entity's setters, debug listing and bounding box. The box begins as the
 * box of the face's loops and grows by those axis extremes of the sphere that lie inside the face,
 * since a face can bulge beyond its boundary there.
 */
#include "kernel/kerndata/geometry/sphere_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kerndata/geometry/geometry_options.h"
#include "kernel/kernutil/callback/hooks.h"

ENTITY_DEF_LISTS(SPHERE, SURFACE, "sphere", "sphere", "SURFACE")
SURFACE_ENTITY_DEF(SPHERE, sphere)
GEOMETRY_ENTITY_RECORD(SPHERE, SURFACE, "sphere")

void SPHERE::set_centre(position const &v) { backed_up_set(this, def_.centre, v); }

void SPHERE::set_radius(double v) { backed_up_set(this, def_.radius, v); }

SPHERE::SPHERE(position const &centre, double radius) : def_(centre, radius) {}

box SPHERE::make_box(LOOP *loop) const {
    pt_srf_loop_function inside = get_pt_srf_loop_cb();
    // Dropping the loop selects the whole sphere: the box starts from a default box() and the
    // inside test is skipped.
    if (!tight_sphere_box_option.on() || inside == nullptr)
        loop = nullptr;
    box b = loop_chain_box(loop);
    double const r = def_.radius;
    position const &c = def_.centre;
    // Both signs of r are used on each axis, so a negative radius gives the same six points.
    position const extremes[6] = {c + vector(-r, 0, 0), c + vector(r, 0, 0), c + vector(0, -r, 0),
                                  c + vector(0, r, 0),  c + vector(0, 0, -r), c + vector(0, 0, r)};
    // Reversed on a copy to match the face, leaving def_ alone.
    sphere copy(def_);
    if (loop && loop_face_reversed(loop))
        copy.negate();
    for (position const &p : extremes) {
        // A point already in the box cannot enlarge it, so the inside test is saved.
        if (BOX_clash(b, p, 0.0))
            continue;
        if (loop == nullptr || inside(p, loop, NULL_REF, &copy, 1, NULL_REF) == point_face_inside)
            b |= box(p);
    }
    return b;
}

void SPHERE::debug_ent(FILE *fp) const {
    SURFACE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_string("Surface type", "sphere", fp);
    debug_field("Centre", def_.centre, fp);
    debug_real("Radius", def_.radius, fp);
}
