#pragma once
// Views whose picture cannot carry visibility: from an eye at a point, a model that reaches the
// eye plane (the central projection throws what lies at or behind it across the whole picture),
// or an eye inside a body's material (every line of sight to it runs through material). There
// each point is judged by its own line of sight: at or behind the eye plane it is not seen;
// else it is hidden when the segment from the eye to it meets a sheet's face or runs through a
// closed body's material.

#include "kernel/kernutil/vector/position.h"

// After the view model is built and the view frame set: 1 when the model's faces reach the eye
// plane or the eye lies in a body's material, and the faces are kept for the lines of sight.
// Parallel views, and models whose face boxes lie wholly in front of the eye plane, answer 0 at
// the cost of one box per face.
int judge_by_lines_of_sight();
// The answer of the last judge_by_lines_of_sight, until the faces are dropped.
int lines_of_sight_in_use();
// The longest stretch of a line that one line of sight may stand for (0: no size known).
double line_of_sight_step();
// 1 hidden, 0 seen, by the line of sight from the eye to p.
int hidden_on_the_line_of_sight(position const &p);
// At the end of a computation.
void drop_lines_of_sight();
