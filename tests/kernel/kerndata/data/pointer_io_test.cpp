#include <gtest/gtest.h>

#include "kernel/kerndata/data/pointer_io.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"

namespace {

struct slot_answer {
    ENTITY *entity;
    int error;
};

// What a lookup answers, or the error it raises.
template <class F>
slot_answer answer(F lookup) {
    slot_answer a{nullptr, 0};
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        a.entity = lookup();
    EXCEPTION_CATCH(false)
    EXCEPTION_END_NO_RESIGNAL
        a.error = error_no;
    }
    return a;
}

// The fix-ups' inline lookup answers as read_array does, with and without a bound, for every
// kind of index.
TEST(RestoredSlot, AnswersAsReadArray) {
    ENTITY *slots[4] = {reinterpret_cast<ENTITY *>(0x10), nullptr, reinterpret_cast<ENTITY *>(0x30),
                        reinterpret_cast<ENTITY *>(0x40)};
    struct row {
        ENTITY **array;
        int index;
        int bound;  // negative: no bound scope
        ENTITY *expected;
        bool refused;
    } const rows[] = {
        {slots, -1, -1, nullptr, false}, {slots, 0, -1, slots[0], false}, {slots, 1, -1, nullptr, false},
        {slots, 3, -1, slots[3], false}, {nullptr, 2, -1, nullptr, false}, {slots, -5, 2, nullptr, false},
        {slots, 1, 2, nullptr, false},   {slots, 0, 2, slots[0], false},  {slots, 2, 2, nullptr, true},
        {slots, 3, 2, nullptr, true},    {nullptr, 3, 2, nullptr, false}, {slots, 0, 0, nullptr, true},
    };
    for (row const &r : rows) {
        auto run = [&](bool inline_path) {
            auto lookup = [&] { return inline_path ? restored_slot(r.array, r.index) : read_array(r.array, r.index); };
            if (r.bound < 0)
                return answer(lookup);
            read_array_bound_scope bounded(r.bound);
            return answer(lookup);
        };
        for (bool inline_path : {false, true}) {
            slot_answer const a = run(inline_path);
            EXPECT_EQ(a.entity, r.expected) << r.index << " " << r.bound << " " << inline_path;
            EXPECT_EQ(a.error, r.refused ? BAD_ENTITY_ID : 0) << r.index << " " << r.bound << " " << inline_path;
        }
    }
    // The scopes gave the bound back.
    EXPECT_EQ(restored_slot_bound, -1);
}

}  // namespace
