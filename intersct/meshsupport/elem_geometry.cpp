/*
 * Works out planes, point positions and directions for a flat triangle from its node coordinates
 * and its one normal. Distances are compared with resabs and angles, in radians, with resnor.
 * Callers check the element type first with check_tri3_element(), since the side arithmetic here
 * counts on three nodes.
 */
#include "intersct/meshsupport/elem_geometry.h"

#include <math.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_errmod.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/tri3_elem.h"

namespace {
constexpr double two_pi = 6.2831853071796;
constexpr double pi = 3.1415926535898;

// Rounding can carry the product of two unit vectors just past 1 or -1, where acos gives no
// number.
double clamped_acos(double c) { return acos(c > 1.0 ? 1.0 : c < -1.0 ? -1.0 : c); }
}  // namespace

void check_tri3_element(ELEM2D const *e) {
    if (e == nullptr || e->identity(TRI3_ELEM_LEVEL) != TRI3_ELEM_TYPE)
        sys_error(UNKNOWN_ELEMENT);
}

bool element_details() { return element_module_header.level >= DEBUG_DETAILS && debug_file_ptr != nullptr; }

position elem_corner(ELEM2D const *e, int i) { return e->index_node(i)->coords(); }

plane elem_plane(ELEM2D const *e) { return plane(elem_corner(e, 0), e->point_normal(NULL_REF)); }

plane elem_side_plane(ELEM2D const *e, int side) {
    unit_vector const n = e->point_normal(NULL_REF);
    position const a = elem_corner(e, side), b = elem_corner(e, (side + 1) % 3);
    // Example: with the normal along +z and the side along +x, the triangle lies towards +y and
    // this gives -y, which is outward.
    return plane(a, normalise((-n) * (b - a)));
}

NODE *point_at_elem_node(ELEM2D const *e, position const &p) {
    for (int i = 0; i < e->node_count(); ++i) {
        NODE *n = e->index_node(i);
        vector const d = p - n->coords();
        if (d % d < resabs * resabs)
            return n;
    }
    return nullptr;
}

bool point_on_elem_side(ELEM2D const *e, position const &p, NODE *&a, NODE *&b) {
    unit_vector const n = e->point_normal(NULL_REF);
    for (int i = 0; i < e->node_count(); ++i) {
        NODE *na = e->index_node(i);
        NODE *nb = e->next_vertex_node(na);
        position const pa = na->coords(), pb = nb->coords();
        // The first test is the distance from the side's line measured in the plane. The second is
        // negative only between the ends: with ends at 0 and 4, a point at 1 gives 1 * -3 = -3,
        // one at 5 gives 5 * 1 = 5.
        if (fabs(((p - pa) * normalise(pb - pa)) % n) < resabs && (p - pa) % (p - pb) < 0.0) {
            a = na;
            b = nb;
            return true;
        }
    }
    return false;
}

bool point_in_elem(ELEM2D const *e, position const &p) { return e->inside(e->param(p)) != 0; }

bool dir_into_elem_corner(ELEM2D const *e, NODE *n, unit_vector const &d) {
    unit_vector d1, d2;
    e->get_node_directions(n, d1, d2);
    unit_vector const axis = normalise(d1 * d2);
    // a is the turn from d1 to d, b the turn from d1 to d2. Example: in a 60 degree corner, d at
    // 30 degrees gives 30 and is inside; d at -30 also gives 30 at first, but the sign test makes
    // it 330, outside.
    double a = clamped_acos(d % d1), b = clamped_acos(d1 % d2);
    if ((d1 * d) % axis < 0.0)
        a = two_pi - a;
    if ((d1 * d2) % axis < 0.0)
        b = two_pi - b;
    return resnor < a && a < b - resnor;
}

bool dir_into_elem_side(ELEM2D const *e, NODE *a, NODE *b, unit_vector const &d) {
    unit_vector const inward = normalise(e->point_normal(NULL_REF) * (b->coords() - a->coords()));
    return clamped_acos(inward % d) < pi - resnor;
}
