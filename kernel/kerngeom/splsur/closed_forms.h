#pragma once
// The closure of a procedural surface in one direction. A taper constructor takes "unset" to
// mean: derive it from the defining curve.

enum closed_forms : int { CLOSURE_OPEN = 0, CLOSURE_CLOSED = 1, CLOSURE_PERIODIC = 2, CLOSURE_UNSET = 3 };
