#pragma once
// Skins through sections that lie on something simpler than a spline surface: one plane, a
// cone (cylinders included), a sphere or a torus. An answer of 0 means the simplification does
// not apply and the caller builds the general skin; real failures are raised.

class BODY;
class FACE;
class WIRE;
class curve;
class plane;
class position;
class unit_vector;

// A sheet body of one planar face when every section is open (or a point) and all lie in one
// plane: bounded by the first and last section and by side curves through the sections' end
// points, the plane's normal reversed. Nonzero align aligns the open sections first. Works on
// copies of the sections, which are deleted again; body is null unless 1 is answered.
int zk_skin_simplify_planar(int num_wires, BODY **wires, BODY *&body, int align);

// One face on a plane, cone, sphere or torus through the section curves of a stripe (the
// caller's, unchanged); minimize_twist lets closed circles pass without lined-up starts.
int zk_skin_simplify(int num_curves, curve **curves, FACE *&face, int minimize_twist);

// The common plane of the section wires (each planar or a point), through three of their end
// points: 0 when a wire is neither or the three points give no plane.
int zk_wires_common_plane(int n, WIRE **wires, position &root, unit_vector &normal);
// Root the centroid, normal along (p1 - p0) x (p2 - p0); 0 (outputs untouched) when that
// cross product is shorter than resabs.
int zk_plane_through_three_points(position p0, position p1, position p2, position &root, unit_vector &normal);

// The start-side curve (through the sections' start points) and the end-side curve (through
// their ends): a straight for collinear points, else an interpolating intcurve; null where the
// points, repeated ones dropped, are fewer than two. New curves owned by the caller.
void zk_skin_side_curves(int n, WIRE **wires, curve *&start_side, curve *&end_side);
void zk_skin_side_curves(int n, curve **curves, curve *&start_side, curve *&end_side);
// The wire-in-plane test of a later section: a planar wire in P (its normal along P's), a
// linear one with both ends in P, a point in P.
int zk_wire_in_plane(WIRE *w, plane const &P);
// True for at most two points, else when each point from the third on lies within resabs of
// the line through the first two.
int zk_points_collinear(int n, position const *pts);

BODY *zk_make_planar_skin_body(int n, WIRE **wires, plane const &pl);
FACE *zk_make_planar_skin_face(int n, curve **curves, plane const &pl);

// 0 mixed, 1 all open, 2 all closed; degenerate curves are skipped.
int zk_curves_closure(int n, curve **curves);
// The plane the section curves lie in, through their bounded curves.
int zk_curves_plane(int n, curve **curves, position &root, unit_vector &normal);

// Each flag against the first ellipse of the list (all true for an empty list).
struct ellipse_section_props {
    int no_circles = 1;
    int all_circles = 1;
    int equal_circles = 1;
    int same_ellipses = 1;
    int coaxial = 1;
    int concentric = 1;
    int parallel = 1;
    int aligned = 1;
};
// The curves must all be ellipses.
ellipse_section_props zk_ellipse_section_properties(int n, curve **curves);
// Consecutive sections change radius at the overall slope; coincident centres fail.
int zk_sections_constant_slope(int n, curve **curves);
int zk_circles_on_torus(int minimize_twist, int n, curve **curves);

// Null when the height is below resabs.
FACE *zk_make_cone_face(int n, curve **curves);
FACE *zk_make_apex_cone_face(curve const &ell, position const &apex);
FACE *zk_make_sphere_face(int n, curve **curves);
FACE *zk_make_torus_face(int n, curve **curves);
