#pragma once
// Blocks for the hidden-line benches: the corners of an n x n grid of unit blocks, made in a
// board that is kept, and lost again in one.

#include <utility>
#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/support/block_body.h"

namespace obri_bench {

// An n x n grid of unit blocks at the pitch in x and y, on z = 0 (pitch 1: each touching its
// neighbours face to face).
inline std::vector<std::pair<position, position>> block_grid(int n, double pitch) {
    std::vector<std::pair<position, position>> blocks;
    for (int i = 0; i < n * n; ++i) {
        position const lo(pitch * (i % n), pitch * (i / n), 0);
        blocks.push_back({lo, lo + vector(1, 1, 1)});
    }
    return blocks;
}

inline void add_blocks(ENTITY_LIST &bodies, std::vector<std::pair<position, position>> const &blocks) {
    open_bulletin_board(0);
    for (auto const &[lo, hi] : blocks)
        bodies.add(obri_test::make_block_body(lo, hi).body);
    close_bulletin_board(1, 0);
}

inline void lose_bodies(ENTITY_LIST &bodies) {
    open_bulletin_board(0);
    for (int i = 0; i < bodies.count(); ++i)
        bodies[i]->lose();
    close_bulletin_board(1, 0);
    bodies.clear();
}

}  // namespace obri_bench
