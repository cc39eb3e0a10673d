#pragma once
// Tests of rwlink: the faceter started and the RenderWare library opened in the fixture (until
// the driver's own start-up exists), with every process-wide setting of rwlink given back at the
// end, the current material let go and the library closed, so that nothing outlives a test.

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "kernel/kernutil/option/option.h"
#include "outside/renderware/renderware.h"
#include "outside/renderware/renderware_test.h"
#include "rwlink/rwlink.h"
#include "tests/outside/tesskit/tesskit_test_support.h"
#include "tests/support/block_body.h"

namespace rwlink_test {

using obri_test::in_board;

class RwlinkTest : public tesskit_test::TesskitTest {
protected:
    void SetUp() override {
        tesskit_test::TesskitTest::SetUp();
        ASSERT_NE(RwOpen("MSWindows"), 0);
        rw_use_normals_option.push(1);
    }
    void TearDown() override {
        rw_use_normals_option.pop();
        rw_set_current_material(nullptr);
        ResetDefaultRwSurfaceReflection();
        SetDefaultRwSurfaceOpacity(1.0);
        SetTextureGammaCorrection(0);
        SetTextureDithering(0);
        RwClose();
        tesskit_test::TesskitTest::TearDown();
    }
};

// What a writer puts in a stream, read back whole.
class script {
    FILE *f_ = tmpfile();

public:
    script() = default;
    script(script const &) = delete;
    script &operator=(script const &) = delete;
    ~script() {
        if (f_ != nullptr)
            fclose(f_);
    }
    FILE *file() { return f_; }
    std::string text() {
        fflush(f_);
        long const n = ftell(f_);
        std::string s((size_t)(n > 0 ? n : 0), '\0');
        rewind(f_);
        size_t const got = n > 0 ? fread(&s[0], 1, (size_t)n, f_) : 0;
        s.resize(got);
        fseek(f_, 0, SEEK_END);
        return s;
    }
};

inline std::string format_g(char const *fmt, double a, double b = 0, double c = 0) {
    char buf[256];
    snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

}  // namespace rwlink_test
