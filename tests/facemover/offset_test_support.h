#pragma once
// Tests of offsetting: the volume and the checks a user makes of a solid, an OFFSET run on
// faces inside a board, the coedge between two faces.

#include <gtest/gtest.h>

#include <vector>

#include "facemover/api/lop_error.h"
#include "facemover/api/offset.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facemover/lop_result_check.h"

namespace offset_test {

position const none(0, 0, 0);

using facemover_test::check_solid;
using facemover_test::shape;
using facemover_test::volume;

inline std::vector<FACE *> faces_of(BODY *b) {
    std::vector<FACE *> out;
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *sh = l->shell(); sh; sh = sh->next())
            for (FACE *f = sh->face(); f; f = f->next())
                out.push_back(f);
    return out;
}

// Runs f on an OFFSET of the faces (inside a trial), the pending error kept for f to read.
template <class F>
void with_offset(std::vector<FACE *> faces, double d, F f, position const &low = none,
                 position const &high = none) {
    lop_init();
    int ok = 0;
    {
        OFFSET op(static_cast<int>(faces.size()), faces.data(), d, low, high, ok);
        f(op, ok);
    }
    lop_init();
}

inline COEDGE *coedge_between(FACE *f, FACE *g) {
    COEDGE *c = f->loop()->start();
    do {
        if (c->partner() && c->partner()->loop()->face() == g)
            return c;
        c = c->next();
    } while (c != f->loop()->start());
    return nullptr;
}

}  // namespace offset_test
