#pragma once
// The edges at a vertex, as an api call.

#include "kernel/kernapi/api/outcome.h"

class ENTITY_LIST;
class VERTEX;

// Adds each edge at the vertex to the list once. With argument checking on, a null or
// non-vertex argument fails with NULL_VERTEX or NOT_VERTEX, a null list with NULL_ARRAY.
outcome api_q_edges_around_vertex(VERTEX *vertex, ENTITY_LIST *edges);
