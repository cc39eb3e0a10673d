#pragma once
// The face a coedge lies on and the body a face belongs to, null where a link is missing. Named
// apart from the like helpers tests keep for themselves.

#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"

inline FACE *lop_face_of(COEDGE *c) { return c && c->loop() ? c->loop()->face() : nullptr; }

inline BODY *lop_body_of(FACE *f) {
    SHELL *s = f ? f->shell() : nullptr;
    LUMP *l = s ? s->lump() : nullptr;
    return l ? l->body() : nullptr;
}
