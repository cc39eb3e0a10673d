#pragma once
// Tests of the face-removal library: the trapped modeller fixture with the library started.

#include "facedrop/facedrop.h"
#include "tests/support/test_helpers.h"
#include "tests/support/trapped_modeller_test.h"

namespace facedrop_test {

class FacedropTest : public TrappedModellerTest {
protected:
    void SetUp() override {
        TrappedModellerTest::SetUp();
        ASSERT_TRUE(initialize_face_removal());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_face_removal());
        TrappedModellerTest::TearDown();
    }
};

inline int facedrop_error(char const *ident) { return obri_test::error_number("facedrop/api", ident); }

}  // namespace facedrop_test
