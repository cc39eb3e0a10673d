#pragma once
// Scratch matrices from a small pool: obtained as the identity, filled element by element and
// given back. A row holds x, y, z and w factors; row 3 is the translation.

#include "outside/renderware/rw_types.h"

extern "C" {

// Matrix role: obtain a scratch 4 × 4 matrix, the identity. Null when the pool is used up or the
// library is closed.
RwMatrix4d *RwObtainScratchMatrix(void);

// Matrix role: set the element at (row, column), each 0 ... 3. Null for another place.
RwMatrix4d *RwSetMatrixElement(RwMatrix4d *matrix, int row, int column, RwReal value);

// Matrix role: give the matrix back. A matrix not obtained from the pool, or given back twice, is
// a programming error: the program stops with a message.
void RwReleaseScratchMatrix(RwMatrix4d *matrix);

}
