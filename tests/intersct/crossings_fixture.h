#pragma once
// Tests of the crossings library: the modeller fixture with crossings started and stopped as
// well, the numerical work run inside error handling (the floating-point traps on).

#include <stdio.h>

#include <string>

#include "intersct/crossings.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "tests/support/modeller_fixture.h"

class CrossingsTest : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        ASSERT_TRUE(initialize_intersectors());
        error_begin();
    }
    void TearDown() override {
        error_end();
        EXPECT_TRUE(terminate_intersectors());
        ModellerTest::TearDown();
    }
};

// The error number that work raised (0 when none), caught by a trap of its own.
template <class F>
int raised_by(F work) {
    int caught = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        work();
    EXCEPTION_CATCH(false)
        caught = error_no;
    EXCEPTION_END_NO_RESIGNAL
    }
    return caught;
}

// A text written to a temporary file, read back.
class captured_text {
    FILE *fp_;

public:
    captured_text() : fp_(tmpfile()) {}
    ~captured_text() { fclose(fp_); }
    captured_text(captured_text const &) = delete;
    captured_text &operator=(captured_text const &) = delete;
    FILE *fp() const { return fp_; }
    std::string text() const {
        fflush(fp_);
        long n = ftell(fp_);
        std::string s((size_t)n, '\0');
        rewind(fp_);
        size_t got = fread(&s[0], 1, (size_t)n, fp_);
        s.resize(got);
        return s;
    }
};
