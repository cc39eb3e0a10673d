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

// The argument may be another entity handed in as a body: it is asked as an entity.
void check_body(BODY const *b) {
    ENTITY const *e = b;
    if (e == nullptr)
        sys_error(NULL_BODY);
    else if (e->identity(1) != BODY_TYPE)
        sys_error(NOT_BODY);
}

void check_face(FACE const *f) {
    ENTITY const *e = f;
    if (e == nullptr)
        sys_error(NULL_FACE);
    else if (e->identity(1) != FACE_TYPE)
        sys_error(NOT_FACE);
}

void check_edge(EDGE const *e) {
    ENTITY const *x = e;
    if (x == nullptr)
        sys_error(NULL_EDGE);
    else if (x->identity(1) != EDGE_TYPE)
        sys_error(NOT_EDGE);
}

void check_vertex(VERTEX const *v) {
    ENTITY const *x = v;
    if (x == nullptr)
        sys_error(NULL_VERTEX);
    else if (x->identity(1) != VERTEX_TYPE)
        sys_error(NOT_VERTEX);
}

void check_wire_body(BODY const *b) {
    check_body(b);
    LUMP const *l = b->lump();
    SHELL const *s = l ? l->shell() : nullptr;
    if (s != nullptr && s->face() != nullptr)
        sys_error(NOT_WIRE_BODY);
    if (b->wire() == nullptr && (s == nullptr || s->wire() == nullptr))
        sys_error(NOT_WIRE_BODY);
}

void check_wire(WIRE const *w) {
    ENTITY const *e = w;
    if (e == nullptr)
        sys_error(NULL_WIRE);
    else if (e->identity(1) != WIRE_TYPE)
        sys_error(NOT_WIRE);
}

void check_transform(TRANSFORM const *t) {
    if (t != nullptr && !is_TRANSFORM(t))
        sys_error(NOT_TRANSFORM);
}

void check_coedge(COEDGE const *c) {
    ENTITY const *e = c;
    if (e == nullptr)
        sys_error(NULL_COEDGE);
    else if (e->identity(1) != COEDGE_TYPE)
        sys_error(NOT_COEDGE);
}

void check_lump(LUMP const *l) {
    ENTITY const *e = l;
    if (e == nullptr)
        sys_error(NULL_LUMP);
    else if (e->identity(1) != LUMP_TYPE)
        sys_error(NOT_LUMP);
}

void check_shell(SHELL const *s) {
    ENTITY const *e = s;
    if (e == nullptr)
        sys_error(NULL_SHELL);
    else if (e->identity(1) != SHELL_TYPE)
        sys_error(NOT_SHELL);
}

// A plane is a surface: its own kind is the one below SURFACE.
void check_plane(PLANE const *p) {
    ENTITY const *e = p;
    if (e == nullptr)
        sys_error(NULL_PLANE);
    else if (e->identity(2) != PLANE_TYPE)
        sys_error(NOT_PLANE);
}

void check_edge_geom(EDGE const *e) {
    if (e->geometry() == nullptr)
        sys_error(NULL_GEOM_PTR);
}

void check_face_geom(FACE const *f) {
    if (f->geometry() == nullptr)
        sys_error(NULL_GEOM_PTR);
}

int check_sheet_body(BODY const *b) {
    LUMP const *l = b ? b->lump() : nullptr;
    SHELL const *s = l ? l->shell() : nullptr;
    FACE const *f = s ? s->face() : nullptr;
    return f != nullptr && f->next() == nullptr;
}

void check_sheet(BODY const *b) {
    check_body(b);
    if (!check_sheet_body(b))
        sys_error(NOT_SHEET_BODY);
}
