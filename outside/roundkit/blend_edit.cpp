/*
 * Works out new cylinders and spring lines for blend faces whose planar supports are being changed
 * by a local operation. For each face, recompute finds the coedges across from its supports, asks
 * the BLEND_EDIT for the supports' new planes, and solves for the axis that lies one radius from
 * both. The old geometry then settles direction and position along the axis. The code here only
 * reads the model; the new geometry is returned in blend_info entries.
 */
#include "outside/roundkit/blend_edit.h"

#include <math.h>

#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/roundkit/blend_attribs.h"

BLEND_EDIT::BLEND_EDIT() = default;
BLEND_EDIT::BLEND_EDIT(BLEND_EDIT const &) = default;
BLEND_EDIT::~BLEND_EDIT() = default;

spring_curve_info::~spring_curve_info() { delete crv; }

blend_info::~blend_info() {
    delete surf;
    while (springs) {
        // Deleting an element frees its curve but not the elements after it, so next is read
        // first.
        spring_curve_info *n = springs->next;
        delete springs;
        springs = n;
    }
}

namespace {

FACE *face_of(COEDGE const *c) {
    LOOP *l = c ? c->loop() : nullptr;
    return l ? l->face() : nullptr;
}

// Whether the face carries a support attribute naming the blend face.
bool supports(FACE const *f, FACE const *blend) {
    // A face may support several blends, so each of its support attributes is compared.
    for (ATTRIB *a = find_attrib(f, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_BLEND_SUPPORT_TYPE); a;
         a = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_BLEND_SUPPORT_TYPE))
        if (static_cast<ATTRIB_BLEND_SUPPORT *>(a)->blend_face() == blend)
            return true;
    return false;
}

// The blend face's coedges on its spring edges: those across from its supports.
int spring_coedges(FACE *f, COEDGE *out[2]) {
    // Gives the number found, or -1 for a third spring edge or a loop that is broken or does not
    // close within 100000 steps. The caller accepts only 2.
    int n = 0;
    for (LOOP *l = f->loop(); l; l = l->next()) {
        COEDGE *c = l->start();
        int guard = 0;
        do {
            if (c == nullptr || ++guard > 100000)
                return -1;
            COEDGE *p = c->partner();
            if (p && p != c && supports(face_of(p), f)) {
                if (n == 2)
                    return -1;
                out[n++] = c;
            }
            c = c->next();
        } while (c != l->start());
    }
    return n;
}

blend_info *recompute(FACE *f, BLEND_EDIT *edit) {
    ATTRIB_BLEND_FACE const *attrib = f ? find_blend_face(f) : nullptr;
    if (attrib == nullptr)
        return nullptr;
    COEDGE *springs[2] = {nullptr, nullptr};
    if (spring_coedges(f, springs) != 2)
        return nullptr;
    unit_vector normal[2];
    position root[2];
    for (int i = 0; i < 2; ++i) {
        COEDGE *p = springs[i]->partner();
        // The partner coedge lies in the support, so this asks for the support's new surface, not
        // the blend's.
        SURFACE *s = edit->get_surface(p);
        if (s == nullptr || !is_PLANE(s))
            return nullptr;
        plane const &pl = static_cast<plane const &>(s->equation());
        // Turned with the face, so that both normals point out of the material.
        normal[i] = face_of(p)->sense() ? -pl.normal : pl.normal;
        root[i] = pl.root_point;
    }
    vector const across = normal[0] * normal[1];
    // The length is the sine of the angle between the planes. Near zero they have no single line
    // of intersection, and det below would vanish.
    if (across.len() < resnor)
        return nullptr;
    double const r = attrib->radius();
    // A convex round has its axis behind both planes, inside the material; a concave fill has it
    // in front.
    double const side = attrib->convex() ? -1.0 : 1.0;
    unit_vector axis = normalise(across);
    // The old axis gives the direction and the place along it.
    position old_root = root[0];
    if (SURFACE *old = f->geometry(); old && is_CONE(old)) {
        cone const &c = static_cast<cone const &>(old->equation());
        if (axis % c.base.normal < 0.0)
            axis = -axis;
        old_root = c.base.centre;
    }
    // The axis lies at side * r from both planes: X = a n0 + b n1 with X.ni = hi.
    double const h0 = side * r + vector(root[0].x(), root[0].y(), root[0].z()) % normal[0];
    double const h1 = side * r + vector(root[1].x(), root[1].y(), root[1].z()) % normal[1];
    double const c = normal[0] % normal[1];
    double const det = 1.0 - c * c;
    // Solves a + b c = h0 and a c + b = h1. With normals (1,0,0) and (0,1,0), planes through the
    // origin and a convex radius of 2, h0 = h1 = -2, c = 0 and X = (-2,-2,0).
    vector const X = ((h0 - c * h1) / det) * normal[0] + ((h1 - c * h0) / det) * normal[1];
    position centre(X.x(), X.y(), X.z());
    // Slides the centre along the axis only, level with the old root, so its distance from both
    // planes stays the same.
    centre = centre + ((old_root - centre) % axis) * axis;

    auto *info = new blend_info(new cone(centre, axis, (-side * r) * normal[0], 1.0, 0.0, 1.0));
    spring_curve_info **tail = &info->springs;
    for (int i = 0; i < 2; ++i) {
        EDGE *e = springs[i]->edge();
        // Steps from the axis back onto the plane: in the example above, (-2,-2,0) moves by 2
        // along (1,0,0) to (0,-2,0).
        position const on_line = centre - (side * r) * normal[i];
        // Each line runs with its edge, from the place level with the edge's start.
        position const start = e->start()->geometry()->coords();
        vector const old_dir = e->end()->geometry()->coords() - start;
        unit_vector const dir = old_dir % axis < 0.0 ? -axis : axis;
        position const from = on_line + ((start - on_line) % axis) * axis;
        *tail = new spring_curve_info(new straight(from, dir), e);
        tail = &(*tail)->next;
    }
    return info;
}

}  // namespace

blend_info **recompute_all_blends(int m, FACE **faces, BLEND_EDIT *edit) {
    if (m <= 0 || faces == nullptr || edit == nullptr)
        return nullptr;
    auto **out = new blend_info *[m];
    // A null face is allowed and gives a null entry.
    for (int k = 0; k < m; ++k)
        out[k] = recompute(faces[k], edit);
    return out;
}
