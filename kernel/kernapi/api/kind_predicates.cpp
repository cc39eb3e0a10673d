/*
 * Tells which kind a surface, curve, body, edge or face is. The geometry tests compare type()
 * numbers; the entity tests first narrow the ENTITY through as_body, edge_curve or face_surface,
 * which answer null for any other class, and then look at its lumps, shells and wires or at its
 * geometry entity. The kinds overlap, so get_entity_type_string tries them in a fixed order and
 * takes the first that holds.
 */
#include "kernel/kernapi/api/kind_predicates.h"

#include <string.h>

#include "kernel/kerndata/attrib/attrib_hbl.h"
#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kerndata/data/restore_def.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/surface.h"

namespace {

// The surface and curve kind numbers.
constexpr int plane_kind = 1, cone_kind = 2, sphere_kind = 3, torus_kind = 4, spline_kind = 10;
// Surfaces and curves are numbered separately: 1 is a plane among surfaces but a straight among
// curves, so a number must be compared only within its own family.
constexpr int straight_kind = 1, ellipse_kind = 2, intcurve_kind = 11;

bool surface_of_kind(surface const *s, int kind) { return s != nullptr && s->type() == kind; }
bool curve_of_kind(curve const *c, int kind) { return c != nullptr && c->type() == kind; }

// Both conditions are needed: an elliptical cylinder fails circular(), and a tapering circular
// cone fails cylinder().
bool circular_cylinder(cone const &c) { return c.cylinder() && c.circular(); }

// The body must not be null. A body without a lump gives a null shell, which has_wires and
// has_faces both accept and answer with false.
SHELL *first_shell(BODY const *b) {
    LUMP *l = b->lump();
    return l ? l->shell() : nullptr;
}

bool has_wires(SHELL const *s) { return s != nullptr && s->wire() != nullptr; }
bool has_faces(SHELL const *s) { return s != nullptr && s->face() != nullptr; }

BODY const *as_body(ENTITY const *e) { return is_BODY(e) ? static_cast<BODY const *>(e) : nullptr; }

// Null means either that the entity is not an edge or that the edge has no curve; callers that
// need the difference must ask is_EDGE themselves.
CURVE const *edge_curve(ENTITY const *e) {
    return is_EDGE(e) ? static_cast<EDGE const *>(e)->geometry() : nullptr;
}

SURFACE const *face_surface(ENTITY const *e) {
    return is_FACE(e) ? static_cast<FACE const *>(e)->geometry() : nullptr;
}

}  // namespace

bool is_plane(surface const *s) { return surface_of_kind(s, plane_kind); }
bool is_cone(surface const *s) { return surface_of_kind(s, cone_kind); }
bool is_cylinder(surface const *s) {
    // The kind test has to come first: it refuses null and makes the cast to cone valid.
    return surface_of_kind(s, cone_kind) && circular_cylinder(*static_cast<cone const *>(s));
}
bool is_sphere(surface const *s) { return surface_of_kind(s, sphere_kind); }
bool is_torus(surface const *s) { return surface_of_kind(s, torus_kind); }
bool is_spline(surface const *s) { return surface_of_kind(s, spline_kind); }
bool is_straight(curve const *c) { return curve_of_kind(c, straight_kind); }
bool is_ellipse(curve const *c) { return curve_of_kind(c, ellipse_kind); }
bool is_intcurve(curve const *c) { return curve_of_kind(c, intcurve_kind); }

bool is_solid_body(ENTITY const *e) {
    BODY const *b = as_body(e);
    // Faces are not asked for, so a lump without any shell passes too, provided the body has no
    // wires of its own.
    return b && b->lump() && !has_wires(first_shell(b)) && b->wire() == nullptr;
}

bool is_connected_body(ENTITY const *e) {
    BODY const *b = as_body(e);
    return b && b->lump() && b->lump()->next() == nullptr;
}

bool is_wire_body(ENTITY const *e) {
    BODY const *b = as_body(e);
    if (b == nullptr)
        return false;
    // The body's own wires decide only when there is no lump. With a lump present, the first shell
    // alone is consulted.
    if (b->lump() == nullptr)
        return b->wire() != nullptr;
    SHELL const *s = first_shell(b);
    return has_wires(s) && !has_faces(s);
}

bool is_mixed_body(ENTITY const *e) {
    BODY const *b = as_body(e);
    if (b == nullptr || b->wire() != nullptr)
        return false;
    SHELL const *s = first_shell(b);
    return has_wires(s) && has_faces(s);
}

bool is_curve_edge(ENTITY const *e) { return edge_curve(e) != nullptr; }
bool is_linear_edge(ENTITY const *e) { return is_STRAIGHT(edge_curve(e)); }
bool is_elliptical_edge(ENTITY const *e) { return is_ELLIPSE(edge_curve(e)); }
bool is_circular_edge(ENTITY const *e) {
    CURVE const *c = edge_curve(e);
    // The ratio is compared without a tolerance, so 0.999999 is elliptical but not circular. A
    // circular edge passes is_elliptical_edge as well.
    return is_ELLIPSE(c) && static_cast<ELLIPSE const *>(c)->radius_ratio() == 1.0;
}
bool is_intcurve_edge(ENTITY const *e) { return is_INTCURVE(edge_curve(e)); }

bool is_planar_face(ENTITY const *e) { return is_PLANE(face_surface(e)); }
bool is_cylindrical_face(ENTITY const *e) {
    SURFACE const *s = face_surface(e);
    return is_CONE(s) && circular_cylinder(static_cast<cone const &>(s->equation()));
}
bool is_conical_face(ENTITY const *e) { return is_CONE(face_surface(e)); }
bool is_spherical_face(ENTITY const *e) { return is_SPHERE(face_surface(e)); }
bool is_toroidal_face(ENTITY const *e) { return is_TORUS(face_surface(e)); }
bool is_spline_face(ENTITY const *e) { return is_SPLINE(face_surface(e)); }

char const *get_entity_type_string(ENTITY const *e) {
    if (e == nullptr)
        return "";
    struct kind {
        bool (*holds)(ENTITY const *);
        char const *name;
    };
    // The order matters where kinds overlap: a cylindrical face is also conical and a circular
    // edge also elliptical, so the narrower kind stands first. With either pair swapped, the
    // narrower name would never be returned.
    static constexpr kind kinds[] = {
        {is_solid_body, "solid body"},         {is_wire_body, "wire body"},
        {is_planar_face, "planar face"},       {is_cylindrical_face, "cylindrical face"},
        {is_conical_face, "conical face"},     {is_spherical_face, "spherical face"},
        {is_toroidal_face, "toroidal face"},   {is_spline_face, "spline face"},
        {is_linear_edge, "linear edge"},       {is_circular_edge, "circular edge"},
        {is_elliptical_edge, "elliptical edge"}, {is_intcurve_edge, "spline edge"},
    };
    for (kind const &k : kinds)
        if (k.holds(e))
            return k.name;
    // Reached by an edge without a curve, and also by one whose curve is not a straight, ellipse
    // or intcurve.
    if (is_EDGE(e))
        return "degenerate edge";
    // A mixed body ends here, since its wires rule out "solid body" and its faces rule out "wire
    // body".
    return e->type_name();
}

int get_ATTRIB_HBL_TYPE() { return ATTRIB_HBL_TYPE; }
int get_ATTRIB_SYS_TYPE() { return ATTRIB_SYS_TYPE; }
