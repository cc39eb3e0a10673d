#pragma once
// The turn estimates of the framework's step judge (FUNC_2V::judge_step): the largest turn of
// the tangent over a step, in radians, from a cubic control polygon, or from a polygon that
// follows the curvatures at both ends (-1 when the chord lies on the wrong side of both
// tangents for the curvatures' sign).

class STEP;

double FN2_control_polygon_turn(STEP const &s);
double FN2_curvature_polygon_turn(STEP const &s);
