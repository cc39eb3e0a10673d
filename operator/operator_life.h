#pragma once
// Counted start and stop of the operators library and its api_ functions. Registrations (the
// debug modules, the comment attribute) are made at load by static objects; starting and
// stopping neither makes nor undoes them.

#include "kernel/kernapi/api/outcome.h"

class BODY;
class EDGE;
class ENTITY;
class WIRE;

// The first call (use count 0) starts roundkit, pathkit, patchkit, spacer, boolkit, topokit,
// buildkit, crossings, solidcore and nurbkit in that order, each always, and ANDs their results
// into the start result, which is never reset (after one failed first start every later start
// answers 0); then the comment attribute's anchor. Every call answers the start result.
int initialize_operators();
// 0 (and nothing changes) when not started; 1 while starts remain; the last stop stops the ten
// in the same order, each always, and answers whether all ten stopped.
int terminate_operators();

// A result of 0 becomes API_FAILED.
outcome api_initialize_operators();
outcome api_terminate_operators();

// boolkit's convert_to_spline; a result other than 1 is API_FAILED.
outcome api_convert_to_spline(ENTITY *entity, ENTITY *&result);
// buildkit's edge_to_spline; its outcome is the call's (a null edge is not checked here).
outcome api_edge_to_spline(EDGE *edge, EDGE *&result);
// The area enclosed by the wires: a query, every change made while measuring is rolled back.
outcome api_wire_area(BODY *body, double &area);
outcome api_wire_area(WIRE *wire, double &area);
// local_manifold_blend in the api frame: a failed blend is rolled back, temporary faces too.
outcome api_local_manifold_blend(BODY *&body, EDGE *edge);

// Test hooks: stand-ins for the dependencies' starts and stops, in the order above; null
// restores the real ones.
struct operators_dependencies {
    int (*start[10])();
    int (*stop[10])();
};
void set_operators_dependencies(operators_dependencies const *deps);
int operators_use_count();
