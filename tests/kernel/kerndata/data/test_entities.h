#pragma once
// Small entity classes for the tests of the entity model: a level-1 class with a value and two
// references, and a level-2 class under it that adds nothing; with the helpers the tests share.

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/option/option.h"

ENTITY_DECLARATIONS(TEST_ENT, 1)

class TEST_ENT : public ENTITY {
    int value_;
    ENTITY *first_;
    ENTITY *second_;

    ENTITY_FUNCTIONS(TEST_ENT)

public:
    explicit TEST_ENT(int value = 0, ENTITY *first = nullptr, ENTITY *second = nullptr);

    int value() const { return value_; }
    ENTITY *first() const { return first_; }
    ENTITY *second() const { return second_; }
    // Setters back the entity up first, as every setter of the model does.
    void set_value(int v);
    void set_first(ENTITY *e);

    // How often roll_notify ran, by bulletin type (tests reset it).
    static int notified[4];

private:
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;

protected:
    ~TEST_ENT() override;
};

ENTITY_DECLARATIONS(TEST_SUB, 2)

class TEST_SUB : public TEST_ENT {
    ENTITY_FUNCTIONS(TEST_SUB)

public:
    explicit TEST_SUB(int value = 0) : TEST_ENT(value) {}

protected:
    ~TEST_SUB() override = default;
};

namespace entity_test {

// The error a call raises, 0 when none.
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

// Items in use of the free list of that name; -1 when there is none.
inline int in_use(char const *name) {
    for (free_list_data *d = get_free_list_head(); d; d = d->next)
        if (strcmp(d->name, name) == 0 && d->status != free_list_delete)
            return d->in_use;
    return -1;
}

// An option set for the span of a scope.
class option_scope {
    option_header &option_;

public:
    option_scope(char const *name, int value) : option_(*find_option(name)) { option_.push(value); }
    ~option_scope() { option_.pop(); }
};

// A debug level for the span of a scope.
class debug_level_scope {
    module_debug *module_;
    unsigned saved_;

public:
    debug_level_scope(char const *name, unsigned level) : module_(find_module(name)), saved_(module_->level) {
        module_->level = level;
    }
    ~debug_level_scope() { module_->level = saved_; }
};

// The bulletins of a board, start to end.
inline int bulletin_count(BULLETIN_BOARD const *bb) {
    int n = 0;
    for (BULLETIN *b = bb ? bb->start_bulletin() : nullptr; b; b = b->next())
        ++n;
    return n;
}

// One outermost operation: open, work, close with success or failure; the closed board.
template <class F>
BULLETIN_BOARD *operation(F work, int success = 1) {
    open_bulletin_board(0);
    work();
    return close_bulletin_board(success, 0);
}

// What a text written to a temporary file reads back as.
class captured_file {
    FILE *fp_;

public:
    captured_file() : fp_(tmpfile()) {}
    ~captured_file() { fclose(fp_); }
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

// The debug file for the span of a scope.
class debug_file_scope {
    FILE *saved_;

public:
    explicit debug_file_scope(FILE *fp) : saved_(get_debug_file_ptr()) { set_debug_file_ptr(fp); }
    ~debug_file_scope() { set_debug_file_ptr(saved_); }
};

}  // namespace entity_test

// A class whose saved name is long, for texts that outgrow fixed buffers.
ENTITY_DECLARATIONS(TEST_LONG_NAME, 1)

class TEST_LONG_NAME : public ENTITY {
    ENTITY_FUNCTIONS(TEST_LONG_NAME)

public:
    TEST_LONG_NAME() = default;

protected:
    ~TEST_LONG_NAME() override = default;
};
