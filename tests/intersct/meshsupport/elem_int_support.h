#pragma once
// Hand-made triangles for the element intersection tests: free-standing triangle elements on
// surface nodes, everything made lost (logging off) when the maker goes.

#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/tri3_elem.h"
#include "tests/support/boards.h"

namespace elem_int_test {

class triangles {
    std::vector<ENTITY *> made_;

public:
    triangles() = default;
    triangles(triangles const &) = delete;
    triangles &operator=(triangles const &) = delete;
    ~triangles() {
        logging_off_scope quiet;
        // Elements first: their attributes go with them.
        std::vector<ENTITY *> nodes;
        for (ENTITY *e : made_) {
            if (is_ELEM(e))
                e->lose();
            else
                nodes.push_back(e);
        }
        for (ENTITY *e : nodes)
            e->lose();
    }
    TRI3_ELEM *tri(position const &a, position const &b, position const &c) {
        P2NODE *n[3];
        position const p[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            n[i] = new P2NODE(p[i], par_pos(p[i].x(), p[i].y()));
            made_.push_back(n[i]);
        }
        TRI3_ELEM *t = new TRI3_ELEM(n[0], n[1], n[2]);
        made_.push_back(t);
        for (P2NODE *m : n)
            m->set_element(t);
        return t;
    }
    // The triangle A = (0, 0, 0), (1, 0, 0), (0, 1, 0), normal +z.
    TRI3_ELEM *unit() { return tri(position(0, 0, 0), position(1, 0, 0), position(0, 1, 0)); }
};

using obri_test::in_board;

}  // namespace elem_int_test
