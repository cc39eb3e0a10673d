#pragma once
// Views whose picture cannot carry visibility: from an eye at a point, a model that reaches the
// eye plane (the central projection throws what lies at or behind it across the whole picture),
// or an eye inside a body's material (every line of sight to it runs through material). There
// each point is judged by its own line of sight: at or behind the eye plane it is not seen;
// else it is hidden when the segment from the eye to it meets a sheet's face or runs through a
// closed body's material. A line is cut where that answer may change (line_of_sight_cuts), in
// directions from the eye, which have nothing behind them, and each piece is judged once.

#include <vector>

#include "kernel/kernutil/vector/position.h"

class SEDGE;

// After the view model is built and the view frame set: 1 when the model's faces reach the eye
// plane or the eye lies in a body's material, and the faces are kept for the lines of sight.
// Parallel views, and models whose face boxes lie wholly in front of the eye plane, answer 0 at
// the cost of one box per face.
int judge_by_lines_of_sight();
// The answer of the last judge_by_lines_of_sight, until the faces are dropped.
int lines_of_sight_in_use();
// The step of samples along a line where the outlines cannot cut it (0: no size known).
double line_of_sight_step();
// 1 hidden, 0 seen, by the line of sight from the eye to p.
int hidden_on_the_line_of_sight(position const &p);
// Where the answer of the lines of sight to the sub-edge may change: where, seen from the eye,
// they cross those to an outline nearer the eye (an edge between a face turned to the eye and one
// turned away, a sheet's boundary, a silhouette), and where its curve crosses the eye plane.
// Parameters strictly inside its range, ascending; with each, how far either way it may be off
// (0 where it was placed to rounding).
struct line_of_sight_cut {
    double u;
    double slack;
    // Where it passes behind an outline: the outline's sub-edge and where on it (else null).
    SEDGE const *behind;
    double at;
};
std::vector<line_of_sight_cut> line_of_sight_cuts(SEDGE const *s);
// 1 when the outlines do not bound all that may hide (a face whose silhouettes could not be
// made): then only samples along the lines find where their answer changes.
int lines_of_sight_need_samples();
// At the end of a computation.
void drop_lines_of_sight();
