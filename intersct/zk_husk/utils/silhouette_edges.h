#pragma once
// Silhouette edges of a face: where the face's surface turns from facing the viewer to facing
// away, trimmed to the face, as new edges.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"

class ENTITY_LIST;
class FACE;
class transf;

// The face's surface in the coordinates tr gives (NULL_REF: the face's own), its silhouette
// for a view from eye (perspective non-zero) or along eye - target, which points towards the
// viewer (perspective 0), trimmed to the face: one new edge per piece inside it, in those
// coordinates and outside any body, appended to the list (a mesh face's pieces come trimmed
// from its mesh). A plane or a parallel view of no direction gives none. The edges are
// appended only when all are made: after an error the list is as it came.
void zk_make_silhouette_edges(FACE *face, transf const &tr, position const &eye, position const &target,
                              int perspective, ENTITY_LIST *edges);

// zk_make_silhouette_edges in the full frame; with "api_checking" on, the face is checked and
// eye - target must have a length ("direction").
outcome api_silhouette_edges(FACE *face, transf const &tr, position const &eye, position const &target,
                             int perspective, ENTITY_LIST *edges);

// Test hook: called with the count of silhouette edges made so far after each one (null: none).
extern void (*zk_silhouette_edge_probe)(int);
