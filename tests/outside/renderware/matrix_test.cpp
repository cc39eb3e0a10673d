// Scratch matrices: obtained as the identity, filled by (row, column), given back to the pool.

#include <gtest/gtest.h>

#include <vector>

#include "tests/outside/renderware/renderware_fixture.h"

namespace {

using renderware_fixture::open_library;

// Takes matrices from the library's fixed pool, writes to them and gives them back, watching the
// count of those in use. Each matrix obtained must be released once, by the very pointer that was
// handed out; RwClose takes back whatever is left. Running out gives null, while a wrong release
// ends the program.
class RwScratchMatrices : public open_library {};

TEST_F(RwScratchMatrices, TwentyObtainedAndReleasedLeaveThePoolAsItWas) {
    int const before = rw_scratch_matrices_in_use();
    std::vector<RwMatrix4d *> held;
    for (int i = 0; i < 20; ++i) {
        RwMatrix4d *m = RwObtainScratchMatrix();
        ASSERT_NE(m, nullptr) << i;
        // No two matrices held at the same time may share a slot.
        for (RwMatrix4d *other : held)
            ASSERT_NE(other, m);
        // Dirty it so that the next one handed out from this slot must be made identity again.
        RwSetMatrixElement(m, 1, 2, 9);
        held.push_back(m);
    }
    EXPECT_EQ(rw_scratch_matrices_in_use(), before + 20);
    for (RwMatrix4d *m : held)
        RwReleaseScratchMatrix(m);
    EXPECT_EQ(rw_scratch_matrices_in_use(), before);
    // The earlier holders left 9 at row 1, column 2, so an identity here shows that the slot is
    // reset between uses.
    RwMatrix4d *again = RwObtainScratchMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(again->m[i][j], i == j ? 1.0f : 0.0f);
    RwReleaseScratchMatrix(again);
}

TEST_F(RwScratchMatrices, ElementsSetByRowAndColumnReadBack) {
    RwMatrix4d *m = RwObtainScratchMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(RwSetMatrixElement(m, i, j, RwReal(10 * i + j) + 0.5f), m);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m->m[i][j], RwReal(10 * i + j) + 0.5f);
    // Each pair has one index just outside 0 to 3 and the other valid, so both need their own
    // check at both ends.
    struct {
        int row, column;
    } const outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 4}};
    for (auto const &o : outside)
        EXPECT_EQ(RwSetMatrixElement(m, o.row, o.column, 1), nullptr) << o.row << o.column;
    EXPECT_EQ(RwSetMatrixElement(nullptr, 0, 0, 1), nullptr);
    RwReleaseScratchMatrix(m);
}

TEST_F(RwScratchMatrices, AUsedUpPoolAnswersNull) {
    std::vector<RwMatrix4d *> held;
    for (int i = 0; i < rw_scratch_pool_size(); ++i)
        held.push_back(RwObtainScratchMatrix());
    // The pool does not grow; the caller must be ready for null.
    EXPECT_EQ(RwObtainScratchMatrix(), nullptr);
    for (RwMatrix4d *m : held)
        RwReleaseScratchMatrix(m);
}

TEST_F(RwScratchMatrices, CloseGivesEveryMatrixBack) {
    RwObtainScratchMatrix();
    RwObtainScratchMatrix();
    RwClose();
    EXPECT_EQ(rw_scratch_matrices_in_use(), 0);
    EXPECT_EQ(RwObtainScratchMatrix(), nullptr);
}

using RwScratchMatricesDeathTest = RwScratchMatrices;

TEST_F(RwScratchMatricesDeathTest, ReleasingAMatrixNotObtainedStopsTheProgram) {
    RwMatrix4d own{};
    EXPECT_DEATH(RwReleaseScratchMatrix(&own), "programming error: RwReleaseScratchMatrix");
    EXPECT_DEATH(RwReleaseScratchMatrix(nullptr), "not obtained from the scratch pool");
    // EXPECT_DEATH runs its statement in a child process, so this matrix is still held in the
    // parent afterwards and can be released normally below.
    RwMatrix4d *m = RwObtainScratchMatrix();
    // Inside the pool but not at a matrix's start.
    EXPECT_DEATH(RwReleaseScratchMatrix(reinterpret_cast<RwMatrix4d *>(reinterpret_cast<char *>(m) + 4)),
                 "programming error");
    RwReleaseScratchMatrix(m);
    // The slot is free again by now, so a second release counts as a matrix not obtained.
    EXPECT_DEATH(RwReleaseScratchMatrix(m), "programming error");
}

}  // namespace
