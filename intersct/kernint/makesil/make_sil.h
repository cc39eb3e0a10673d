#pragma once
// Silhouettes: the curves of a surface along which its normal is square to the line of sight.
// Makers are registered by surface type at load; make_sil is the one entry that looks them up.
// Every list returned is the caller's; the plane argument, when wanted, is set to a new plane
// holding every silhouette curve, or to null.

#include "intersct/kernint/makesil/view_spec.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/registry/polyadic_function.h"
#include "kernel/kernutil/vector/box.h"

class cone;
class module_debug;
class plane;
class sphere;
class surface;

// The sentinel of a plane not wanted (NULL_REF).
template <>
surface *&null_ref_object<surface *>();

typedef surf_surf_int *(*silhouette_function)(surface const &, view_spec const &, box const &, surface *&);

// A registration made at load, keyed by the surface type; a later one of the same type is
// found first. Unlinked when destroyed.
class silhouette_calculator : public monadic_function_entry {
public:
    silhouette_function fn;
    silhouette_calculator(int type, silhouette_function f);
};

// The registry head: null until the first registration.
polyadic_function_header *&silhouette_registry();

// The maker registered for the surface's type, or null (also for a NULL_REF surface).
silhouette_function find_silhouette_function(surface const &sf);

// The silhouette of the surface; raises SIL_BAD_SURFACE when no maker serves its type.
surf_surf_int *make_sil(surface const &sf, view_spec const &view, box const &region = NULL_REF,
                        surface *&pl = NULL_REF);
surf_surf_int *make_surf_sil(surface const &sf, unit_vector const &direction, double weight, position const &pos,
                             box const &region = NULL_REF, surface *&pl = NULL_REF);
surf_surf_int *make_surf_persp_sil(surface const &sf, position const &eye, box const &region = NULL_REF,
                                   surface *&pl = NULL_REF);
// The direction points towards the viewer.
surf_surf_int *make_surf_parallel_sil(surface const &sf, vector const &direction, box const &region = NULL_REF,
                                      surface *&pl = NULL_REF);

// No silhouette.
surf_surf_int *make_plane_sil(plane const &pl, view_spec const &view, box const &region, surface *&sil_plane);
// Up to two generator lines, sharing the apex term when there is one.
surf_surf_int *make_cone_sil(cone const &co, view_spec const &view, box const &region, surface *&sil_plane);
// Whether make_surf_sil would find no silhouette of the cone in this view, found without
// making one (false while the silhouettes are traced).
bool cone_sil_is_empty(cone const &co, unit_vector const &direction, double weight, position const &pos);
// One circle, or one point when the eye is on the sphere.
surf_surf_int *make_sphere_sil(sphere const &sp, view_spec const &view, box const &region, surface *&sil_plane);
// Whether make_surf_sil would give the sphere's silhouette as a circle in this view, found
// without making it (false while the silhouettes are traced).
bool sphere_sil_is_circle(sphere const &sp, unit_vector const &direction, double weight, position const &pos);

// The debug module "makesil".
module_debug &makesil_module();

void makesil_anchor();
