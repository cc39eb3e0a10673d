#pragma once
// The fixture of the geometry checks' tests: what the checks print is caught, and a check runs
// with "check_output" on (or off) giving back its codes and its printed text.

#include <string>
#include <vector>

#include "kernel/kerngeom/curve/check_status.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/spline/nurbkit_bridge.h"
#include "tests/intersct/crossings_fixture.h"

namespace check_test {

// What obri_printf hands to the application.
struct capture : output_callback {
    std::string *text;
    capture(std::string *t) : output_callback(stdout), text(t) {}
    int print_string(char const *s) override {
        *text += s;
        return 1;
    }
};

class CheckTest : public CrossingsTest {
protected:
    std::string printed;
    void SetUp() override {
        CrossingsTest::SetUp();
        get_output_callback_list().add(new capture(&printed));
    }
    void TearDown() override {
        get_output_callback_list().clear();
        CrossingsTest::TearDown();
    }
    // run(g) with "check_output" on when say, its codes and what it printed.
    template <class G>
    std::vector<int> codes_of(check_status_list *(*run)(G const &), G const &g, std::string *text, int say) {
        printed.clear();
        if (say)
            check_output_option.push(1);
        check_status_list *l = run(g);
        if (say)
            check_output_option.pop();
        std::vector<int> codes;
        for (check_status_list *n = l; n; n = n->next())
            codes.push_back(n->status());
        delete_check_status_list(l);
        if (text)
            *text = printed;
        return codes;
    }
};

}  // namespace check_test
