/*
 * Lends 4 × 4 matrices from a fixed array of 32 slots, each with a mark telling whether it is
 * taken. RwObtainScratchMatrix takes the first free slot and marks it, RwSetMatrixElement writes
 * into it, and RwReleaseScratchMatrix turns the address back into a slot number and clears the
 * mark. The slots and marks are shared by the whole program, and nothing here locks them.
 */
#include "outside/renderware/rw_matrix.h"

#include <stddef.h>
#include <stdint.h>

#include "outside/renderware/renderware_test.h"
#include "outside/renderware/rw_objects.h"

namespace {

// Enough for the nesting of any caller; the display driver holds one at a time.
constexpr int pool_size = 32;

struct pool {
    RwMatrix4d matrices[pool_size];
    bool in_use[pool_size];
};

pool &scratch() {
    static pool p{};
    return p;
}

}  // namespace

namespace rw_inner {

// Clears the marks but not the matrices. A matrix still held at this point counts as not obtained,
// so releasing it later ends in the programming error.
void close_matrices() {
    for (bool &used : scratch().in_use)
        used = false;
}

int scratch_in_use() {
    int n = 0;
    for (bool used : scratch().in_use)
        n += used ? 1 : 0;
    return n;
}

}  // namespace rw_inner

int rw_scratch_matrices_in_use() { return rw_inner::scratch_in_use(); }
int rw_scratch_pool_size() { return pool_size; }

extern "C" {

RwMatrix4d *RwObtainScratchMatrix(void) {
    if (!rw_inner::library_open())
        return nullptr;
    pool &p = scratch();
    for (int k = 0; k < pool_size; ++k)
        if (!p.in_use[k]) {
            p.in_use[k] = true;
            // The slot still holds what its last user wrote, so the identity is written anew for
            // each loan.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    p.matrices[k].m[i][j] = i == j ? 1.0f : 0.0f;
            return &p.matrices[k];
        }
    rw_inner::diagnostic("no scratch matrix left");
    return nullptr;
}

RwMatrix4d *RwSetMatrixElement(RwMatrix4d *matrix, int row, int column, RwReal value) {
    if (matrix == nullptr || row < 0 || row > 3 || column < 0 || column > 3)
        return nullptr;
    matrix->m[row][column] = value;
    return matrix;
}

void RwReleaseScratchMatrix(RwMatrix4d *matrix) {
    pool &p = scratch();
    // Compared as addresses, so that any pointer can be told from the pool's without UB.
    uintptr_t const first = reinterpret_cast<uintptr_t>(&p.matrices[0]);
    uintptr_t const at = reinterpret_cast<uintptr_t>(matrix);
    // The remainder test refuses an address inside a slot but not at its start, which the division
    // below would otherwise round down to a valid slot number.
    if (at >= first && at < first + sizeof p.matrices && (at - first) % sizeof(RwMatrix4d) == 0) {
        size_t const k = (at - first) / sizeof(RwMatrix4d);
        if (p.in_use[k]) {
            p.in_use[k] = false;
            return;
        }
    }
    rw_inner::programming_error("RwReleaseScratchMatrix: the matrix was not obtained from the scratch pool");
}

}
