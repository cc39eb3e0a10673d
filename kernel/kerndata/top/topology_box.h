#pragma once
// Boxes of topology entities: computed on demand from the geometry, cached on the entity in
// its own coordinates through set_bound (so filling a cache is history and rolls back), and
// taken under a transform (null: the identity). No tolerance is added here.
//
// With no current board to record the cache in (history is being logged but no operation is
// open), a request computes and answers the box without caching anything.

#include "kernel/kernutil/vector/box.h"

class BODY;
class EDGE;
class ENTITY;
class FACE;
class LOOP;
class LUMP;
class SHELL;
class SUBSHELL;
class WIRE;

// The cached kinds: the cache is filled when empty, then mapped by t.
box get_body_box(BODY *body, transf const *t = nullptr);
box get_lump_box(LUMP *lump, transf const *t = nullptr);
// Faces, wires and subshells of the shell, and the coedges it owns directly (old files).
box get_shell_box(SHELL *shell, transf const *t = nullptr);
box get_subshell_box(SUBSHELL *subshell, transf const *t = nullptr);
// Every edge connected to the wire's first edge through coedge links and partners.
box get_wire_box(WIRE *wire, transf const *t = nullptr);
// The surface's box given the face's first loop; NULL_SURFACE_GEOM without a surface.
box get_face_box(FACE *face, transf const *t = nullptr);
// A cached loop box is mapped by t; otherwise the edges are boxed under t, and the result is
// cached only when t is null.
box get_loop_box(LOOP *loop, transf const *t = nullptr);
// With t the box is computed under t and the cache left alone.
box get_edge_box(EDGE *edge, transf const *t = nullptr);

// Clears the cached boxes of e and of its owners upward while they are bodies, lumps, shells,
// subshells, faces, loops, edges or wires.
void reset_boxes(ENTITY *e);
