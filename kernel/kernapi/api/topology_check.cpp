#include "kernel/kernapi/api/topology_check.h"

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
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
