/*
 * Builds a chain of headers with records on each and checks by the count of live records that one
 * delete call frees them all, and that null is accepted.
 */
#include <gtest/gtest.h>

#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/zk_husk/utils/delete_ff_header.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

using DeleteFfHeader = CrossingsTest;

TEST_F(DeleteFfHeader, FreesEveryHeaderAndRecord) {
    int const ff0 = face_face_ints_in_use();
    ff_header *chain = nullptr;
    for (int h = 0; h < 3; ++h) {
        chain = new ff_header(chain);
        for (int r = 0; r < 2; ++r) {
            face_face_int *f = new face_face_int(r, nullptr, nullptr, cont_in, tan_none);
            f->next = chain->ff_list;
            chain->ff_list = f;
        }
    }
    // Three headers with two records each add 3 * 2 = 6 to the count taken at the start.
    EXPECT_EQ(face_face_ints_in_use(), ff0 + 6);
    zk_delete_ff_header(chain);
    EXPECT_EQ(face_face_ints_in_use(), ff0);
    zk_delete_ff_header(nullptr);
    ff_header const lone;
    EXPECT_EQ(lone.next, nullptr);
    EXPECT_EQ(lone.ff_list, nullptr);
}

}  // namespace
