// An interrupt raised while a bulletin is being made, after it joined its board (here from the
// bulletin trace, whose output callback polls the application's interrupt checker): the board
// must not keep the bulletin the failed construction frees.

#include <gtest/gtest.h>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/heap/heap_errmod.h"
#include "kernel/kernutil/interrupt/interrupt.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using namespace entity_test;

bool armed = false;

// The application stops the work by raising from its checker.
int raising_checker() {
    armed = false;
    sys_error(WATCH_POINT);
    return 1;
}

// An application's output pumps its events, and so polls the checker, while armed.
struct polling_output : output_callback {
    explicit polling_output(FILE *fp) : output_callback(fp) {}
    int print_string(char const *) override {
        if (armed)
            check_interrupt();
        return 1;
    }
};

struct bulletin_row {
    char const *name;
    void (*action)(TEST_ENT *&e);
};
bulletin_row const bulletin_rows[] = {
    {"creation", [](TEST_ENT *&e) { e = new TEST_ENT(5); }},
    {"change", [](TEST_ENT *&e) { e->set_value(9); }},
    {"deletion", [](TEST_ENT *&e) { e->lose(); }},
};

class Fault2BulletinInterrupt : public ModellerTest {};

TEST_F(Fault2BulletinInterrupt, AnInterruptInTheConstructorLeavesTheBoardWhole) {
    for (bulletin_row const &row : bulletin_rows) {
        SCOPED_TRACE(row.name);
        TEST_ENT *earlier = nullptr;
        operation([&] { earlier = new TEST_ENT(1); });
        int const ents = in_use("tent"), bulletins = in_use("BULLETIN");
        captured_file trace;
        polling_output *out = new polling_output(trace.fp());
        add_obri_output_cb(out);
        set_interrupt_checker(raising_checker);
        int error = 0, after = -1;
        TEST_ENT *e = row.action == bulletin_rows[0].action ? nullptr : earlier;
        {
            debug_file_scope file(trace.fp());
            debug_level_scope level("bulletin", DEBUG_DETAILS);
            open_bulletin_board(0);
            BULLETIN_BOARD *bb = current_bb();
            armed = true;
            error = trapped([&] { row.action(e); });
            armed = false;
            after = bulletin_count(bb);
            close_bulletin_board(0, 0);
        }
        set_interrupt_checker(nullptr);
        remove_obri_output_cb(out);
        EXPECT_EQ(error, WATCH_POINT) << find_err_ident(error);
        EXPECT_EQ(after, 0);
        EXPECT_EQ(in_use("BULLETIN"), bulletins);
        EXPECT_EQ(in_use("tent"), ents);
        EXPECT_EQ(earlier->rollback(), nullptr);
        EXPECT_EQ(earlier->value(), 1);
        operation([&] { earlier->lose(); });
    }
}

}  // namespace
