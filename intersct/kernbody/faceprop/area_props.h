#pragma once
// Area, first and second moments of the surface of a face, shell, lump or body to a requested
// relative accuracy, with the relative accuracy achieved (-1 when the area is at most resabs²),
// and the section properties of a planar face. The per-face work is done by the calculator
// registered for the face's surface type.

#include "intersct/kernbody/massprop/moments.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class BODY;
class ENTITY;
class FACE;
class LUMP;
class SHELL;

// BODY, LUMP, SHELL or FACE (without a frame); NO_AREA for any other entity.
area_property ent_area_prop(ENTITY *ent, double r, double &achieved);
double ent_area(ENTITY *ent, double r, double &achieved);
// In model space (the body's transform applied).
area_property body_area_prop(BODY *body, double r, double &achieved);
// In the body's own space.
area_property lump_area_prop(LUMP *lump, double r, double &achieved);
area_property shell_area_prop(SHELL *shell, double r, double &achieved);
// With a frame origin asked for: in the calculator's frame coordinates, the frame returned
// through the references given. Without: in the body's space, about the frame origin.
area_property face_area_prop(FACE *face, double r, double &achieved, position &origin = NULL_REF,
                             unit_vector &e1 = NULL_REF, unit_vector &e2 = NULL_REF);
// Area, centroid and the principal second moments about the centroid with their axes (moment a
// about axis a). An area below resabs gives the warning TINY_AREA and the frame values.
void planar_face_pr(FACE *face, double r, double &area, position &centroid, double &moment_a, double &moment_b,
                    unit_vector &axis_a, unit_vector &axis_b, double &achieved);
