#pragma once
// Test work in one outermost bulletin board.

#include "kernel/kerndata/bulletin/bulletin_board.h"

namespace obri_test {

// Work in one outermost board, closed as a success.
template <class F>
void in_board(F work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

// Work in one outermost board that is rolled back and discarded afterwards: whatever the work
// made is gone again.
template <class F>
void trial(F work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(0, 1);
}

}  // namespace obri_test
