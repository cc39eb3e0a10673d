#pragma once
// Unit squares in z = 0, each a face on its own plane entity with its own four edges and
// vertices, anticlockwise seen from +z (or clockwise when flipped, the face then facing -z).
// Build them inside a board.

#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "tests/outside/boolkit/boolkit_test_support.h"

namespace boolkit_test {

struct square {
    FACE *face;
    COEDGE *sides[4];  // bottom, right, top, left in the unflipped order
};

inline square make_square(double x0, bool flipped = false) {
    position const p[4] = {position(x0, 0, 0), position(x0 + 1, 0, 0), position(x0 + 1, 1, 0), position(x0, 1, 0)};
    VERTEX *v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = new VERTEX(new APOINT(p[i]));
    square s{};
    COEDGE *prev = nullptr, *first = nullptr;
    for (int k = 0; k < 4; ++k) {
        int const i = flipped ? (4 - k) % 4 : k, j = flipped ? (4 - k + 3) % 4 : (k + 1) % 4;
        auto *e = new EDGE(v[i], v[j], new STRAIGHT(p[i], normalise(p[j] - p[i])), 0);
        v[i]->add_edge(e);
        prev = new COEDGE(e, 0, prev, nullptr);
        if (!first)
            first = prev;
        s.sides[flipped ? (k + 3) % 4 : k] = prev;
    }
    prev->set_next(first);
    first->set_previous(prev);
    s.face = new FACE(new LOOP(first, nullptr), nullptr,
                      new PLANE(position(x0, 0, 0), unit_vector(0, 0, flipped ? -1 : 1)), 0);
    return s;
}

inline BODY *sheet_of(FACE *faces) { return new BODY(new LUMP(new SHELL(faces, nullptr, nullptr), nullptr)); }

}  // namespace boolkit_test
