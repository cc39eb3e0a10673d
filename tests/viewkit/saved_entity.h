#pragma once
// One entity saved to text and restored from it, for the viewkit entity tests.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/kernel/kerndata/data/test_entities.h"

namespace viewkit_test {

// The text save file of the entity alone.
inline std::string saved(ENTITY *e) {
    entity_test::captured_file out;
    ENTITY_LIST list;
    list.add(e);
    EXPECT_TRUE(api_save_entity_list(out.fp(), 1, list).ok());
    return out.text();
}

// The first entity restored from a text save file, or null.
inline ENTITY *restored(std::string const &text) {
    entity_test::captured_file in;
    fwrite(text.data(), 1, text.size(), in.fp());
    rewind(in.fp());
    ENTITY_LIST back;
    EXPECT_TRUE(api_restore_entity_list(in.fp(), 1, back).ok());
    return back.count() ? back[0] : nullptr;
}

}  // namespace viewkit_test
