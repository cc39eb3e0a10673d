#pragma once
// The api function that deletes a topology entity with everything below it, in the full frame
// (so that the deletion rolls back).

#include "kernel/kernapi/api/outcome.h"

class ENTITY;

// API_FAILED, nothing deleted, for an entity that is not a body, lump, shell, face, loop,
// coedge, edge, vertex or wire, and for an edge that coedges still use or a vertex that edges
// still end at (delete what uses them instead).
outcome api_delent(ENTITY *e);
