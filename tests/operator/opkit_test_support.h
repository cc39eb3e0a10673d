#pragma once
// Tests of the operators library: the trapped modeller with the libraries it calls started,
// and saves and restores through the api.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "intersct/interface/intersectors.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/list/entity_list.h"
#include "operator/opkit.h"
#include "outside/boolkit/booleans_life.h"
#include "outside/patchkit/covering_life.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/trapped_modeller_test.h"

namespace opkit_test {

using entity_test::captured_file;
using entity_test::operation;

class OpkitTest : public TrappedModellerTest {
protected:
    void SetUp() override {
        TrappedModellerTest::SetUp();
        ASSERT_TRUE(initialize_intersectors());
        ASSERT_TRUE(initialize_booleans());
        ASSERT_TRUE(initialize_covering());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_covering());
        EXPECT_TRUE(terminate_booleans());
        EXPECT_TRUE(terminate_intersectors());
        TrappedModellerTest::TearDown();
    }
};

// The work in the api frame; its outcome.
template <class F>
outcome in_api(F work) {
    API_BEGIN
        work();
    API_END
    return result;
}

// What api_save_entity_list writes of the list at the save version major.minor (0, -1: the
// current one).
inline std::string saved(ENTITY_LIST const &list, int text = 1, int major = 0, int minor = -1) {
    set_save_file_version(major, minor);
    captured_file out;
    int const error = api_save_entity_list(out.fp(), text, list).error_number();
    set_save_file_version(0, -1);
    EXPECT_EQ(error, 0) << find_err_ident(error);
    return out.text();
}

// Restores the bytes into list; the outcome's number.
inline int restored(std::string const &bytes, int text, ENTITY_LIST &list) {
    captured_file in;
    fwrite(bytes.data(), 1, bytes.size(), in.fp());
    rewind(in.fp());
    return api_restore_entity_list(in.fp(), text, list).error_number();
}

// The saved records of a text file: the lines after the header's three.
inline std::string records(std::string const &text) {
    size_t at = 0;
    for (int i = 0; i < 3 && at != std::string::npos; ++i)
        at = text.find('\n', at + 1);
    return at == std::string::npos ? std::string() : text.substr(at + 1);
}

// The first line of the text that starts with the prefix, without its newline.
inline std::string line_starting(std::string const &text, std::string const &prefix) {
    size_t at = text.find(prefix);
    while (at != std::string::npos && at != 0 && text[at - 1] != '\n')
        at = text.find(prefix, at + 1);
    if (at == std::string::npos)
        return {};
    return text.substr(at, text.find('\n', at) - at);
}

}  // namespace opkit_test
