#pragma once
// What the hidden-line tests and benchmarks share: emptying the view model's lists at the end of
// a computation, and a scene of cylinders and blocks seen obliquely.

#include <vector>

#include "hidlines/hidlines.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"

namespace obri_test {

// The computation's end: geometry copies freed, lists emptied.
inline void forget_view_model() {
    delete_list_of_hedges();
    delete_list_of_sedges();
    delete_list_of_nodes();
    delete_list_of_hfaces();
    delete_list_of_sfaces();
    delete_list_of_sloops();
    delete_list_of_cosedges();
}

// 100 cylinders of radius 1 and height 2 on a 10 × 10 grid of pitch 3 at z = 0, then `blocks`
// blocks of the given size on a grid of `per_row` a row and the given pitch at z = 5; their
// faces in order, into s. Made in a board of their own; lose_scene loses them again.
struct view_scene {
    std::vector<BODY *> bodies;
    ENTITY_LIST faces;
};

inline void make_view_scene(view_scene &s, int blocks, int per_row, double pitch, vector const &size) {
    open_bulletin_board(0);
    for (int i = 0; i < 100; ++i) {
        transf const at = translate_transf(vector(3.0 * (i % 10), 3.0 * (i / 10), 0));
        round_body c = make_cylinder_body(1.0, 2.0, &at);
        s.bodies.push_back(c.body);
        for (FACE *f : c.faces)
            s.faces.add(f);
    }
    for (int i = 0; i < blocks; ++i) {
        position const low(pitch * (i % per_row), pitch * (i / per_row), 5);
        block_body b = make_block_body(low, low + size);
        s.bodies.push_back(b.body);
        for (FACE *f : b.faces)
            s.faces.add(f);
    }
    close_bulletin_board(1, 0);
}

inline void lose_scene(view_scene const &s) {
    open_bulletin_board(0);
    for (BODY *b : s.bodies)
        b->lose();
    close_bulletin_board(1, 0);
}

}  // namespace obri_test
