/*
 * Computes the volume, moments and area of a face on a mesh surface by summing over its triangles.
 * Where with_element_faces makes faces for a triangle, the general face calculators measure them;
 * where it makes none, the whole triangle is integrated in closed form. The face-level functions
 * collect the elements, hold the face's marks while summing, and combine the results and error
 * estimates. Two static objects register them for surface type 30.
 */
#include "intersct/meshsupport/mesh_props.h"

#include <math.h>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/kernbody/faceprop/facearea_calculator.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "intersct/kernbody/massprop/massprop_calculator.h"
#include "intersct/meshsupport/mesh_face_trim.h"
#include "intersct/meshsupport/trimmed_element.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/large_ptr_array.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_errmod.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/tri3_elem.h"
#include "kernel/meshhusk/surface/meshsurf.h"

namespace {

// The frame of one whole triangle: its plane's root, normal and two in-plane axes.
struct element_frame {
    position O;
    unit_vector w;
    unit_vector u;
    unit_vector v;
};

// The closed forms below index nodes 0 to 2, so anything but a three-node triangle raises an
// error.
void check_triangle(ELEM2D *elem) {
    if (elem == nullptr || !is_TRI3_ELEM(elem))
        sys_error(UNKNOWN_ELEMENT);
}

// The prism under one side A→B, by the projection method.
mass_property side_mass(position const &A, position const &B, plane const &proj, int which,
                        element_frame const &fr) {
    vector const d = B - A;
    // The length is tested first because a zero vector has no direction to normalise. A side
    // running along u sweeps no area and adds nothing.
    if (d.len() <= 0.0 || fabs(fr.v % normalise(d)) < resnor || which >= 3)
        return mass_property();
    vector const &u = fr.u;
    vector const p = proj.normal;
    // At parameter x along the side, q + e*x is the width of the strip along u back to the line
    // through O, and s + t*x the height above the plane. The height is constant along u, which is
    // perpendicular to the plane's normal.
    double const q = (A - fr.O) % u, e = d % u;
    vector const r = A - proj.root_point;
    double const s = r % p, t = d % p, f = (d % fr.v) * (p % fr.w);
    double const g = q * t + e * s, h = t * e, l = q * s;
    // Integrates width times height over x from 0 to 1. For the triangle (0,0,1), (1,0,1), (0,1,1)
    // over z = 0 with u along x, the slanted side has q = 1, e = -1, s = 1, t = 0 and f = 1,
    // giving 1 - 1/2 = 1/2. The other two sides give 0, so that is the whole volume.
    double const V = f * (l + g / 2 + h / 3);
    // M1 and M2 are the same integral weighted by x and by x squared.
    double const M1 = f * (l / 2 + g / 3 + h / 4);
    double const M2 = f * (l / 3 + g / 4 + h / 5);
    // A larger which asks for less: 2 is volume only, 1 adds first moments, and lower values add
    // second moments.
    if (which == 2)
        return mass_property(V, nullptr, nullptr);
    // Each column's centroid lies half the width and half the height back from the side's point,
    // hence the factors of 0.5.
    vector const m1 = V * (r - 0.5 * (q * u + s * p)) + M1 * (d - 0.5 * (e * u + t * p));
    if (which == 1)
        return mass_property(V, &m1, nullptr);
    // The thirds are the mean of a square over an interval starting at 0: width w gives w*w/3.
    symtensor const Uu = (1.0 / 3) * outer(u), Pp = (1.0 / 3) * outer(p), G = 0.5 * sym_outer(u, p);
    symtensor const T0 = outer(r) - q * sym_outer(u, r) + (q * q) * Uu - s * sym_outer(p, r) + (s * q) * G +
                         (s * s) * Pp;
    symtensor const T1 = 2.0 * sym_outer(r, d) - q * sym_outer(u, d) - e * sym_outer(u, r) + (2 * q * e) * Uu -
                         s * sym_outer(p, d) - t * sym_outer(p, r) + g * G + (2 * s * t) * Pp;
    symtensor const T2 = outer(d) - e * sym_outer(u, d) + (e * e) * Uu - t * sym_outer(p, d) + (t * e) * G +
                         (t * t) * Pp;
    // T0, T1 and T2 are the coefficients of 1, x and x squared in the second moment, so each pairs
    // with its own integral.
    symtensor const m2 = V * T0 + M1 * T1 + M2 * T2;
    return mass_property(V, &m1, &m2);
}

int face_coedge_count(FACE *face) {
    int n = 0;
    int left = reachable_loops(face->loop());
    for (LOOP *l = face->loop(); l && left > 0; l = l->next(), --left)
        n += reachable_coedges(l->start());
    return n;
}

mass_property registered_mesh_mass(FACE *face, surface const &surf, plane const &proj, int which, double tv,
                                   double tm, double ti, int &count) {
    return mesh_massprop(static_cast<meshsurf const &>(surf), face, proj, which, tv, tm, ti, count);
}

area_property registered_mesh_area(FACE *face, surface const &surf, double tol, double &achieved,
                                   position &origin, unit_vector &e1, unit_vector &e2) {
    return mesh_areaprop(static_cast<meshsurf const &>(surf), face, tol, achieved, origin, e1, e2);
}

massprop_calculator const mesh_mass_entry(30, registered_mesh_mass);
facearea_calculator const mesh_area_entry(30, registered_mesh_area);

}  // namespace

// Left empty on purpose of linking alone: referring to it keeps the two registrations above in a
// static link.
void mesh_props_anchor() {}

mass_property elem_massprop(ELEM2D *elem, plane const &proj, int which, double tol_v, double tol_m, double tol_i,
                            int reversed) {
    check_triangle(elem);
    mass_property result;
    int const made = with_element_faces(elem, [&](FACE *f) {
        // Dropped afterwards; mesh_massprop adds the face's own coedge count instead.
        int local = 0;
        result += face_mass_pr(f, proj, which, tol_v, tol_m, tol_i, local);
    });
    if (made == 0) {
        element_frame fr;
        fr.w = elem->point_normal(NULL_REF);
        fr.O = elem->index_node(0)->coords();
        vector const wp = fr.w * proj.normal;
        // When the triangle is parallel to the projection plane the cross product vanishes. Any
        // in-plane axis is then perpendicular to the plane's normal, so the triangle's own u axis
        // serves.
        fr.u = wp.len() < resnor ? normalise(plane(fr.O, fr.w).u_axis()) : normalise(wp);
        fr.v = normalise(fr.w * fr.u);
        for (int i = 0; i < 3; ++i)
            result += side_mass(elem->index_node(i)->coords(), elem->index_node((i + 1) % 3)->coords(), proj,
                                which, fr);
        // The moments in side_mass are measured from this root point, so the result has to name it
        // as its origin.
        result.set_origin(proj.root_point);
    }
    if (reversed == 1)
        result = -result;
    if (element_module_header.level >= 30 && debug_file_ptr) {
        obri_fprintf(debug_file_ptr, "Element massprop is ");
        result.debug("", debug_file_ptr);
    }
    return result;
}

area_property elem_areaprop(ELEM2D *elem, double accuracy, double &achieved) {
    check_triangle(elem);
    area_property result;
    double weighted = 0.0;
    int const made = with_element_faces(elem, [&](FACE *f) {
        double a = 0.0;
        area_property const x = ent_area_prop(f, accuracy, a);
        // An estimate that is not positive adds nothing here, though its area still counts in the
        // divisor.
        if (a > 0)
            weighted += x.area() * a;
        result += x;
    });
    if (made == 0) {
        position const P0 = elem->index_node(0)->coords();
        double const area =
            0.5 * ((elem->index_node(1)->coords() - P0) * (elem->index_node(2)->coords() - P0)).len();
        // The cross product formula involves no approximation, so the error is reported as 0.
        achieved = 0.0;
        return area_property(area);
    }
    // The error is averaged by area: areas 3 and 1 with errors 0.01 and 0.05 give 0.08 / 4 = 0.02.
    // A vanishing area would divide by zero and reports -1.
    achieved = result.area() <= resabs * resabs ? -1.0 : weighted / result.area();
    return result;
}

mass_property mesh_massprop(meshsurf const &surf, FACE *face, plane const &proj, int which, double tol_v,
                            double tol_m, double tol_i, int &count) {
    int const n = face_coedge_count(face);
    // Added before the early return, so the caller's count grows even when no property is wanted.
    count += n;
    if (which >= 3)
        return mass_property();
    // The tolerances are scaled by coedges here and divided by triangle sides below: 0.06 with 4
    // coedges and 2 triangles becomes 0.06 * 4 / 6 = 0.04.
    tol_v *= n;
    tol_m *= n;
    tol_i *= n;
    msh_sur *mesh = surf.get_msh_sur();
    int const flag = surf.reversed();
    large_ptr_array elements;
    int const k = elements_in_face(face, mesh, elements, flag);
    // Stays alive until the function returns, and so covers each elem_massprop call below.
    face_surfback_marks marks(face, flag);
    int sides = 0;
    for (int i = 0; i < k; ++i)
        sides += static_cast<ELEM2D *>(elements[i])->element_count();
    if (sides > 0) {
        tol_v /= sides;
        tol_m /= sides;
        tol_i /= sides;
    }
    mass_property sum;
    for (int i = 0; i < k; ++i)
        sum += elem_massprop(static_cast<ELEM2D *>(elements[i]), proj, which, tol_v, tol_m, tol_i, flag);
    return sum;
}

// The unnamed origin and axis arguments are left as the caller set them.
area_property mesh_areaprop(meshsurf const &surf, FACE *face, double tol, double &achieved, position &,
                            unit_vector &, unit_vector &) {
    msh_sur *mesh = surf.get_msh_sur();
    int const flag = surf.reversed();
    large_ptr_array elements;
    int const k = elements_in_face(face, mesh, elements, flag);
    face_surfback_marks marks(face, flag);
    area_property sum;
    double weighted = 0.0;
    for (int i = 0; i < k; ++i) {
        double a = 0.0;
        // Each element gets the full tolerance, unlike the shared-out tolerances of mesh_massprop.
        area_property const x = elem_areaprop(static_cast<ELEM2D *>(elements[i]), tol, a);
        if (a > 0)
            weighted += x.area() * a;
        sum += x;
    }
    achieved = sum.area() <= resabs * resabs ? -1.0 : weighted / sum.area();
    return sum;
}
