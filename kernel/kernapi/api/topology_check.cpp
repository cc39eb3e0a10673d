/*
 * Guards for the arguments of api_ functions, reporting a bad one through sys_error. Most hand
 * check_kind an entity, a level and the type expected there; the body checks go on to walk from
 * the body to its first lump, that lump's first shell and the shell's faces or wires.
 * check_sheet_body only answers, and check_sheet turns its answer into an error.
 */
#include "kernel/kernapi/api/topology_check.h"

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/errorsys/errorsys.h"

namespace {

// null_error for none, not_error when its kind at the level is not the type. The argument may
// be another entity handed in as this kind: it is asked as an entity.
void check_kind(ENTITY const *e, int level, int type, int null_error, int not_error) {
    // Null is dealt with first because identity is a virtual question to the object itself.
    if (e == nullptr)
        sys_error(null_error);
    else if (e->identity(level) != type)
        sys_error(not_error);
}

}  // namespace

void check_body(BODY const *b) { check_kind(b, 1, BODY_TYPE, NULL_BODY, NOT_BODY); }

void check_face(FACE const *f) { check_kind(f, 1, FACE_TYPE, NULL_FACE, NOT_FACE); }

void check_edge(EDGE const *e) { check_kind(e, 1, EDGE_TYPE, NULL_EDGE, NOT_EDGE); }

void check_vertex(VERTEX const *v) { check_kind(v, 1, VERTEX_TYPE, NULL_VERTEX, NOT_VERTEX); }

void check_wire_body(BODY const *b) {
    check_body(b);
    LUMP const *l = b->lump();
    // A body without a lump leaves s null, which passes the face test and then needs a wire on the
    // body itself.
    SHELL const *s = l ? l->shell() : nullptr;
    if (s != nullptr && s->face() != nullptr)
        sys_error(NOT_WIRE_BODY);
    // Wires may hang from the body or from the shell, so one in either place is enough.
    if (b->wire() == nullptr && (s == nullptr || s->wire() == nullptr))
        sys_error(NOT_WIRE_BODY);
}

void check_wire(WIRE const *w) { check_kind(w, 1, WIRE_TYPE, NULL_WIRE, NOT_WIRE); }

void check_transform(TRANSFORM const *t) {
    // Null passes, so a caller may leave the transform out.
    if (t != nullptr && !is_TRANSFORM(t))
        sys_error(NOT_TRANSFORM);
}

void check_coedge(COEDGE const *c) { check_kind(c, 1, COEDGE_TYPE, NULL_COEDGE, NOT_COEDGE); }

void check_lump(LUMP const *l) { check_kind(l, 1, LUMP_TYPE, NULL_LUMP, NOT_LUMP); }

void check_shell(SHELL const *s) { check_kind(s, 1, SHELL_TYPE, NULL_SHELL, NOT_SHELL); }

// A plane is a surface: its own kind is the one below SURFACE.
void check_plane(PLANE const *p) { check_kind(p, 2, PLANE_TYPE, NULL_PLANE, NOT_PLANE); }

void check_edge_geom(EDGE const *e) {
    if (e->geometry() == nullptr)
        sys_error(NULL_GEOM_PTR);
}

void check_face_geom(FACE const *f) {
    if (f->geometry() == nullptr)
        sys_error(NULL_GEOM_PTR);
}

int check_sheet_body(BODY const *b) {
    // Each step carries a null forward, so a null body or an empty level ends as 0 without a
    // dereference.
    LUMP const *l = b ? b->lump() : nullptr;
    SHELL const *s = l ? l->shell() : nullptr;
    FACE const *f = s ? s->face() : nullptr;
    return f != nullptr && f->next() == nullptr;
}

void check_sheet(BODY const *b) {
    // Run first so that a null body is reported as NULL_BODY and not as NOT_SHEET_BODY.
    check_body(b);
    if (!check_sheet_body(b))
        sys_error(NOT_SHEET_BODY);
}
