#pragma once
// Entities converted to splines.

class ENTITY;

// Every face of the entity (a body, lump, shell or face; an edge converts its curve only) gets
// a spline surface fitted within resabs to its old surface over the face's box, keeping its
// outward side (the face sense turns where the fit's normal runs the other way); a face on a
// closed surface without a seam edge is fitted over one whole period, periodic, with the fit's
// seam where the face is not; every edge curve becomes an exact B-spline intcurve
// (buildkit's edge_to_spline), and every coedge of a converted face a new parameter curve.
// Surfaces and curves that already are splines stay. result is the entity; 1 on success. A
// surface that cannot be fitted (unbounded face box) raises BOOL_NO_SPLINE, an edge curve
// that cannot buildkit's error.
int convert_to_spline(ENTITY *entity, ENTITY *&result);
