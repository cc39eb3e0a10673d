#pragma once
// The part tests: a background part made as the part manager's start-up will make it, the
// registry emptied at the end, and every entity event the global list hears recorded.

#include <ctype.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "part/partbook.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace part_test {

using entity_test::captured_file;
using entity_test::operation;

struct event {
    char list;  // 'g' the global list, 'p' a part's
    entity_event_type type;
    ENTITY *entity;
    bool operator==(event const &o) const = default;
};

inline std::vector<event> events;

inline void record_global(ENTITY *e, entity_event_type t) { events.push_back({'g', t, e}); }

// Records into events as heard by a part's list.
struct part_recorder : entity_callback {
    void execute(entity_event_type t, ENTITY *e) override { events.push_back({'p', t, e}); }
};

class PartTest : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        set_next_part_id(1);
        backgroundPart = new HASHTABLE_PART(1009, 0);
        events.clear();
        register_Entity_Callback(record_global);
    }
    void TearDown() override {
        ActivePart.SetActivePart(nullptr);
        delete_all_parts();
        delete backgroundPart;
        backgroundPart = nullptr;
        get_entity_callback_list().clear();
        release_empty_part_registry();
        set_next_part_id(1);
        events.clear();
        ModellerTest::TearDown();
    }
};

// The error a stretch raises, caught by a trap of its own.
template <class F>
int raised(F f) {
    int error = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        f();
    EXCEPTION_CATCH(false)
    EXCEPTION_END_NO_RESIGNAL
        error = error_no;
    }
    return error;
}

// Pointers printed with %p ("0x..." or "(nil)") as PTR.
inline std::string masked(std::string const &text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 5, "(nil)") == 0) {
            out += "PTR";
            i += 5;
        } else if (text.compare(i, 2, "0x") == 0) {
            out += "PTR";
            for (i += 2; i < text.size() && isxdigit((unsigned char)text[i]); ++i) {
            }
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace part_test
