#pragma once
// Shared pieces of the list tests: stand-in items, free-list accounting and trace capture.

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/list_header.h"

namespace list_test {

// Items are addresses in this arena; lists never look at what they point to.
alignas(4096) inline char arena[1 << 20];

inline void *item(int i, int stride = 64) { return arena + (size_t)i * stride; }

inline int in_use(char const *name) {
    for (free_list_data *d = get_free_list_head(); d; d = d->next)
        if (strcmp(d->name, name) == 0)
            return d->in_use;
    return -1;
}

// Every test leaves the three free lists as it found them and error handling closed.
class Lists : public ::testing::Test {
    int entries_ = 0, headers_ = 0, tables_ = 0;

protected:
    void SetUp() override {
        entries_ = in_use("LIST_ENTRY");
        headers_ = in_use("LIST_HEADER");
        tables_ = in_use("HASH_TABLE");
        ASSERT_GE(entries_, 0);
        ASSERT_GE(headers_, 0);
        ASSERT_GE(tables_, 0);
    }
    void TearDown() override {
        EXPECT_EQ(in_use("LIST_ENTRY"), entries_);
        EXPECT_EQ(in_use("LIST_HEADER"), headers_);
        EXPECT_EQ(in_use("HASH_TABLE"), tables_);
        EXPECT_EQ(error_nesting(), 0);
        EXPECT_EQ(lists_module_header.level, 0u);
    }
    int tables_made() const { return in_use("HASH_TABLE") - tables_; }
    int headers_made() const { return in_use("LIST_HEADER") - headers_; }
    int entries_made() const { return in_use("LIST_ENTRY") - entries_; }
};

// Captures the debug file with "lists" at level 30 while alive.
class trace_capture {
    FILE *fp_;
    FILE *saved_;

public:
    trace_capture() : fp_(tmpfile()), saved_(debug_file_ptr) {
        set_debug_file_ptr(fp_);
        lists_module_header.level = DEBUG_DETAILS;
    }
    ~trace_capture() { stop(); }
    void stop() {
        if (fp_ == nullptr)
            return;
        lists_module_header.level = 0;
        set_debug_file_ptr(saved_);
    }
    std::string text() {
        fflush(fp_);
        rewind(fp_);
        std::string s;
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, fp_)) > 0)
            s.append(buf, n);
        return s;
    }
    trace_capture(trace_capture const &) = delete;
    trace_capture &operator=(trace_capture const &) = delete;
};

inline std::string pointer_text(void const *p) {
    char buf[64];
    debug_pointer_str(p, buf);
    return buf;
}

inline void replace_all(std::string &s, std::string const &from, std::string const &to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// Headers are private to the lists: their pointers are masked as H.
inline std::string mask_headers(std::string s) {
    std::string const key = "void list ";
    for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + 1)) {
        size_t from = at + key.size(), to = from;
        if (to < s.size() && s[to] == '-')
            ++to;
        while (to < s.size() && s[to] >= '0' && s[to] <= '9')
            ++to;
        if (to > from)
            s.replace(from, to - from, "H");
    }
    return s;
}

inline int count_of(std::string const &s, std::string const &what) {
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace list_test
