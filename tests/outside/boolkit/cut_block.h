#pragma once
// A 10-unit block whose four side faces are each cut in two at z = 5: the vertical edges split
// there and a straight seam across each side face between its two new vertices. The half of a
// side face holding the face's loop start keeps the face, its loop and its plane; the other half
// is a new face on a new plane entity in the same place, following it in the shell. Each seam's
// first coedge lies in the kept half. Build it inside a board.

#include <vector>

#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerngeom/surface/plane.h"
#include "tests/outside/boolkit/boolkit_test_support.h"
#include "tests/support/block_body.h"

namespace boolkit_test {

struct cut_block {
    obri_test::block_body block;
    VERTEX *middles[4] = {};  // on vertical edges 8..11
    EDGE *seams[4] = {};
    FACE *new_faces[4] = {};
};

inline bool in_half(COEDGE *from, COEDGE *to, COEDGE *c) {
    for (COEDGE *x = from;; x = x->next()) {
        if (x == c)
            return true;
        if (x == to)
            return false;
    }
}

inline cut_block make_cut_block() {
    cut_block cb;
    cb.block = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
    for (int k = 0; k < 4; ++k) {
        EDGE *e = cb.block.edges[8 + k];
        position const p = vertex_pos(e->start()) + vector(0, 0, 5);
        cb.middles[k] = new VERTEX(new APOINT(p));
        zk_split_edge_at_vertex(e, cb.middles[k], NULL_REF);
    }
    for (int f = 0; f < 4; ++f) {
        FACE *face = cb.block.faces[f];
        LOOP *loop = face->loop();
        COEDGE *ca = nullptr, *cb_ = nullptr;
        for (COEDGE *c = loop->start();; c = c->next()) {
            for (VERTEX *m : cb.middles)
                if (c->end() == m)
                    (ca ? cb_ : ca) = c;
            if (c->next() == loop->start())
                break;
        }
        VERTEX *a = ca->end(), *b = cb_->end();
        COEDGE *h1_first = ca->next(), *h2_first = cb_->next();
        bool const start_in_h2 = in_half(h2_first, ca, loop->start());
        position const pa = vertex_pos(a), pb = vertex_pos(b);
        auto *seam = new EDGE(a, b, new STRAIGHT(pa, normalise(pb - pa)), 0);
        cb.seams[f] = seam;
        // x runs a to b and closes the half b..a; y runs b to a and closes the half a..b.
        COEDGE *x = nullptr, *y = nullptr;
        if (start_in_h2) {
            x = new COEDGE(seam, 0, nullptr, nullptr);
            y = new COEDGE(seam, 1, nullptr, nullptr);
        } else {
            y = new COEDGE(seam, 1, nullptr, nullptr);
            x = new COEDGE(seam, 0, nullptr, nullptr);
        }
        ca->set_next(x);
        x->set_previous(ca);
        x->set_next(h2_first);
        h2_first->set_previous(x);
        cb_->set_next(y);
        y->set_previous(cb_);
        y->set_next(h1_first);
        h1_first->set_previous(y);
        COEDGE *moved = start_in_h2 ? y : x;
        auto *other = new LOOP(moved, nullptr);
        for (COEDGE *c = start_in_h2 ? x : y;; c = c->next()) {
            c->set_loop(loop);
            if (c->next() == (start_in_h2 ? x : y))
                break;
        }
        auto const &pl = static_cast<plane const &>(face->geometry()->equation());
        auto *nf = new FACE(other, face->next_in_list(), new PLANE(pl), 0);
        face->set_next(nf);
        nf->set_shell(face->shell());
        cb.new_faces[f] = nf;
    }
    return cb;
}

}  // namespace boolkit_test
