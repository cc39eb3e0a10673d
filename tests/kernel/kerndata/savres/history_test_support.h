#pragma once
// Helpers of the tests of saves with history: an entity saved with the default stream's
// history, and a restore with history into its lists.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/savres/history_section.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"

namespace savres_test {

// What a save of e with history writes in text or binary, the save's error in error; the
// default stream's history unless with_stream is false (then no stream is named).
inline std::string saved_with_history(ENTITY *e, int text, int &error, bool with_stream = true) {
    ENTITY_LIST list;
    list.add(e);
    HISTORY_STREAM_LIST streams;
    if (with_stream)
        streams.add(get_default_stream());
    DELTA_STATE_LIST states;
    captured_file out;
    error = entity_test::trapped(
        [&] { save_entity_list_on_file_with_history(out.fp(), text, list, streams, states); });
    return out.text();
}

// The same, the save raising nothing.
inline std::string saved_with_history(ENTITY *e, int text) {
    int error = 0;
    std::string s = saved_with_history(e, text, error);
    EXPECT_EQ(error, 0) << find_err_ident(error);
    return s;
}

// What a restore with history made, and its error.
struct restored_history {
    ENTITY_LIST list;
    HISTORY_STREAM_LIST streams;
    DELTA_STATE_LIST states;
    int error = 0;
    TEST_ENT *entity() const { return (TEST_ENT *)list[0]; }
    HISTORY_STREAM *stream() const { return streams[0]; }
};

// Restores the bytes, in text or binary, with history into r.
inline void restore_with_history(std::string const &bytes, int text, restored_history &r) {
    captured_file in;
    fwrite(bytes.data(), 1, bytes.size(), in.fp());
    rewind(in.fp());
    r.error = entity_test::trapped(
        [&] { restore_entity_list_from_file_with_history(in.fp(), text, r.list, r.streams, r.states); });
}

}  // namespace savres_test
