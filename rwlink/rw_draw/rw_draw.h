#pragma once
// Small solids added straight to the library clump under construction (markers as tetrahedra and
// boxes, edges as triangular prisms), and the 3-vector routines they are built with. Each solid
// answers the number of vertices it adds.

#include "outside/renderware/rw_types.h"

class position;

int RwDrawTetraPt(position *p, double size, int tag);
int RwDrawBoxPt(position *p, double size, int tag);
int RwDrawLineSeg(position const *p1, position const *p2, double width, int tag);
int RwDrawPolyLine(int count, position const *points, double width, int tag);
// The twins: the same vertices written into a finished clump from `index` on (counted from 1),
// no polygon made. A clump without room for them stops the program.
int RwUpdateTetraPt(_clump *clump, position *p, double size, int index);
int RwUpdateBoxPt(_clump *clump, position *p, double size, int index);
int RwUpdateLineSeg(_clump *clump, position *p1, position *p2, double width, int index);
int RwUpdatePolyLine(_clump *clump, int count, position *points, double width, int index);

void copy_3vec(double const src[3], double dst[3]);
// The length of v; v is divided by it when it is at least 1e-9.
double normalize_3vec(double v[3]);
void cross_3vec(double const a[3], double const b[3], double out[3]);
double dot_3vec(double const a[3], double const b[3]);
void add_3vec(double const a[3], double const b[3], double out[3]);
void add_scaled_3vec(double s, double const a[3], double t, double const b[3], double out[3]);
void scale_3vec(double const v[3], double s, double out[3]);
// Two unit vectors at right angles to v and to each other.
void tangent_2basis(double const v[3], double out1[3], double out2[3]);
void twovec_2basis(double const p[3], double const q[3], double out1[3], double out2[3], double out3[3]);
// The squared distance in n dimensions from p to the line through a and b, and the parameter
// of the foot; a and b together give the distance to a with t = 0.
double pt_line_dist2(double const *p, double const *a, double const *b, int n, double &t);
double line_line_dist2(double const *a1, double const *a2, double const *b1, double const *b2, int n, double &s,
                       double &t);
// 0 with the parameter and the point of the line through a and b on the plane; −1 when parallel.
int line_plane_xsect(double const normal[3], double const point[3], double const a[3], double const b[3], double &t,
                     double out[3]);
