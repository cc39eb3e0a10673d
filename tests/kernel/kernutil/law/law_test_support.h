#pragma once
// Laws under test: the fixture runs each test inside error handling (the floating-point traps
// of production on), keeps what is printed to standard output, and checks that every law made
// in the test is gone at its end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_data.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/law_parser.h"
#include "tests/support/modeller_fixture.h"

namespace law_test {

struct capture : output_callback {
    std::string *text;
    capture(std::string *t) : output_callback(stdout), text(t) {}
    int print_string(char const *s) override {
        *text += s;
        return 1;
    }
};

// Runs f inside a local trap and answers the error number that arrived (0 for none).
template <class F>
int trapped(F f) {
    int got = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        f();
    EXCEPTION_CATCH(false)
        got = error_no;
    EXCEPTION_END_NO_RESIGNAL
    }
    return got;
}

// The text of a law in a form, freed here.
inline std::string text_of(law *l, int form = 1) {
    char *t = l->string(form);
    std::string s = t ? t : "(null)";
    delete[] t;
    return s;
}

// The values of a law of any number of outputs at one input (further inputs 0).
inline std::vector<double> values(law *l, double x) {
    std::vector<double> out(l->return_dim());
    law_values in(l->take_dim() > 1 ? l->take_dim() : 1);
    in[0] = x;
    l->evaluate(in.data(), out.data());
    return out;
}

// A use of an item, given back at the end of the scope.
struct item_use {
    law_data *d;
    explicit item_use(law_data *x) : d(x) {}
    ~item_use() { d->remove(); }
};

// Parses text with the items given (EDGE1, WIRE1 and the like name them in order).
inline law *parse_with(char const *text, std::vector<law_data *> items) {
    return str_to_law(text, items.data(), (int)items.size());
}

// Parses text with no items; the holder gives the law back.
inline law *parse(char const *text) { return str_to_law(text, nullptr, 0); }

}  // namespace law_test

class LawTest : public ModellerTest {
protected:
    std::string printed;
    int laws_at_start = 0;
    void SetUp() override {
        ModellerTest::SetUp();
        laws_at_start = law::how_many_laws;
        cb_ = new law_test::capture(&printed);
        add_obri_output_cb(cb_);
        error_begin();
    }
    void TearDown() override {
        error_end();
        remove_obri_output_cb(cb_);
        EXPECT_EQ(law::how_many_laws, laws_at_start) << "laws left alive";
        ModellerTest::TearDown();
    }

private:
    law_test::capture *cb_ = nullptr;
};
