#pragma once
// Opaque B-spline records and the handles callers hold. Callers touch no field of a record.

class bs2_curve_def;  // a B-spline curve in parameter space
class bs3_curve_def;  // a B-spline curve in space
class bs3_surf_def;   // a B-spline surface

typedef bs2_curve_def *bs2_curve;
typedef bs3_curve_def *bs3_curve;
typedef bs3_surf_def *bs3_surface;
