#pragma once
// Shared helpers of the heap tests: a fixture that leaves the process as it found it, and a
// capture of the debug file.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/freelist.h"

// Points the debug file at a memory stream for its lifetime.
class debug_capture {
    char *buf_ = nullptr;
    size_t len_ = 0;
    FILE *fp_ = nullptr;
    FILE *old_ = nullptr;
public:
    debug_capture() {
        fp_ = open_memstream(&buf_, &len_);
        old_ = get_debug_file_ptr();
        set_debug_file_ptr(fp_);
    }
    ~debug_capture() {
        set_debug_file_ptr(old_);
        fclose(fp_);
        free(buf_);
    }
    debug_capture(debug_capture const &) = delete;
    debug_capture &operator=(debug_capture const &) = delete;
    std::string text() {
        fflush(fp_);
        return std::string(buf_, len_);
    }
};

class HeapTest : public ::testing::Test {
protected:
    void TearDown() override {
        freelist_module_header.level = 0;
        set_obri_interrupt_checker(nullptr);
        set_free_list_memory_source(nullptr);
        keep_all_free_lists();
    }
};

// True when rec is still linked in the list of all free lists.
inline bool free_list_linked(free_list_data const *rec) {
    for (free_list_data *d = get_free_list_head(); d != nullptr; d = d->next)
        if (d == rec)
            return true;
    return false;
}
