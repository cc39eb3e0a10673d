#pragma once
// Geometric enquiries along an edge or a coedge: position, unit tangent, curvature vector,
// the normal, outward direction and cross curvature of a face's surface, and the smallest
// radius of curvature. Edge parameters run in the edge's direction; a coedge's are its edge's,
// negated when the coedge is reversed. Every transform may be NULL_REF (the identity); the
// pcurve argument may be NULL_REF (none), then the surface is asked without a guess.
//
// The start, middle and end forms are the parameter form at the edge's (or coedge's) start
// parameter, middle and end parameter, except that start and end positions and tangents are
// taken at the vertices.

#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class COEDGE;
class EDGE;
class FACE;

// ---- positions

position edge_start_pos(EDGE *e, transf const &T = NULL_REF);
position edge_end_pos(EDGE *e, transf const &T = NULL_REF);
// An edge without curve answers its start position.
position edge_mid_pos(EDGE *e, transf const &T = NULL_REF);
// At exactly the start (end) parameter, the vertex's point; elsewhere the curve's.
position edge_param_pos(EDGE *e, double t, transf const &T = NULL_REF);

position coedge_start_pos(COEDGE *c, transf const &T = NULL_REF);
position coedge_end_pos(COEDGE *c, transf const &T = NULL_REF);
position coedge_mid_pos(COEDGE *c, transf const &T = NULL_REF);
position coedge_param_pos(COEDGE *c, double t, transf const &T = NULL_REF);

// ---- unit tangents, in the direction of the edge (coedge)

unit_vector edge_start_dir(EDGE *e, transf const &T = NULL_REF);
unit_vector edge_mid_dir(EDGE *e, transf const &T = NULL_REF);
unit_vector edge_end_dir(EDGE *e, transf const &T = NULL_REF);
unit_vector edge_param_dir(EDGE *e, double t, transf const &T = NULL_REF);

unit_vector coedge_start_dir(COEDGE *c, transf const &T = NULL_REF);
unit_vector coedge_mid_dir(COEDGE *c, transf const &T = NULL_REF);
unit_vector coedge_end_dir(COEDGE *c, transf const &T = NULL_REF);
unit_vector coedge_param_dir(COEDGE *c, double t, transf const &T = NULL_REF);

// ---- curvature vectors (independent of the direction of travel)

vector edge_start_curv(EDGE *e, transf const &T = NULL_REF);
vector edge_mid_curv(EDGE *e, transf const &T = NULL_REF);
vector edge_end_curv(EDGE *e, transf const &T = NULL_REF);
vector edge_param_curv(EDGE *e, double t, transf const &T = NULL_REF);

vector coedge_start_curv(COEDGE *c, transf const &T = NULL_REF);
vector coedge_mid_curv(COEDGE *c, transf const &T = NULL_REF);
vector coedge_end_curv(COEDGE *c, transf const &T = NULL_REF);
vector coedge_param_curv(COEDGE *c, double t, transf const &T = NULL_REF);

// The smallest radius of curvature over the edge, or -1 where it is straight (or has no
// curve). The curve copy is freed on every path.
double edge_min_radius_curv(EDGE *e);
double coedge_min_radius_curv(COEDGE *c);

// ---- a face's surface along an edge (face sense applied). A null face raises
// NULL_SURFACE_DERIV.

unit_vector edge_start_norm(EDGE *e, transf const &Te, FACE *face, transf const &Tf,
                            pcurve const &pc = NULL_REF);
unit_vector edge_mid_norm(EDGE *e, transf const &Te, FACE *face, transf const &Tf, pcurve const &pc = NULL_REF);
unit_vector edge_end_norm(EDGE *e, transf const &Te, FACE *face, transf const &Tf, pcurve const &pc = NULL_REF);
unit_vector edge_param_norm(EDGE *e, double t, transf const &Te, FACE *face, transf const &Tf,
                            pcurve const &pc = NULL_REF);

unit_vector edge_start_outdir(EDGE *e, transf const &Te, FACE *face, transf const &Tf,
                              pcurve const &pc = NULL_REF);
unit_vector edge_mid_outdir(EDGE *e, transf const &Te, FACE *face, transf const &Tf,
                            pcurve const &pc = NULL_REF);
unit_vector edge_end_outdir(EDGE *e, transf const &Te, FACE *face, transf const &Tf,
                            pcurve const &pc = NULL_REF);
unit_vector edge_param_outdir(EDGE *e, double t, transf const &Te, FACE *face, transf const &Tf,
                              pcurve const &pc = NULL_REF);

// The surface's curvature across the edge direction (reversed when flip is set).
double edge_start_cross(EDGE *e, transf const &Te, FACE *face, transf const &Tf, int flip,
                        pcurve const &pc = NULL_REF);
double edge_mid_cross(EDGE *e, transf const &Te, FACE *face, transf const &Tf, int flip,
                      pcurve const &pc = NULL_REF);
double edge_end_cross(EDGE *e, transf const &Te, FACE *face, transf const &Tf, int flip,
                      pcurve const &pc = NULL_REF);
double edge_param_cross(EDGE *e, double t, transf const &Te, FACE *face, transf const &Tf, int flip,
                        pcurve const &pc = NULL_REF);

// Coedge forms: a null face means the face of the coedge's loop. Normal and outward
// direction raise NULL_FACE_DERIV when the coedge has no loop and NULL_SURFACE_DERIV when the
// loop has no face; the cross form raises NULL_VERTEX in either case.
unit_vector coedge_start_norm(COEDGE *c, transf const &Te = NULL_REF, FACE *face = nullptr,
                              transf const &Tf = NULL_REF);
unit_vector coedge_mid_norm(COEDGE *c, transf const &Te = NULL_REF, FACE *face = nullptr,
                            transf const &Tf = NULL_REF);
unit_vector coedge_end_norm(COEDGE *c, transf const &Te = NULL_REF, FACE *face = nullptr,
                            transf const &Tf = NULL_REF);
unit_vector coedge_param_norm(COEDGE *c, double t, transf const &Te = NULL_REF, FACE *face = nullptr,
                              transf const &Tf = NULL_REF);

unit_vector coedge_start_outdir(COEDGE *c, transf const &Te = NULL_REF, FACE *face = nullptr,
                                transf const &Tf = NULL_REF);
unit_vector coedge_mid_outdir(COEDGE *c, transf const &Te = NULL_REF, FACE *face = nullptr,
                              transf const &Tf = NULL_REF);
unit_vector coedge_end_outdir(COEDGE *c, transf const &Te = NULL_REF, FACE *face = nullptr,
                              transf const &Tf = NULL_REF);
unit_vector coedge_param_outdir(COEDGE *c, double t, transf const &Te = NULL_REF, FACE *face = nullptr,
                                transf const &Tf = NULL_REF);

double coedge_start_cross(COEDGE *c, transf const &Te = NULL_REF, FACE *face = nullptr,
                          transf const &Tf = NULL_REF);
double coedge_mid_cross(COEDGE *c, transf const &Te = NULL_REF, FACE *face = nullptr, transf const &Tf = NULL_REF);
double coedge_end_cross(COEDGE *c, transf const &Te = NULL_REF, FACE *face = nullptr, transf const &Tf = NULL_REF);
double coedge_param_cross(COEDGE *c, double t, transf const &Te = NULL_REF, FACE *face = nullptr,
                          transf const &Tf = NULL_REF);
