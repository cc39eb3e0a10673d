// version numbers, version callbacks and the text tables.

#include <gtest/gtest.h>

#include <string>

#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/interrupt/version.h"

namespace {

// Checks the version numbers, the version line, the list of specifications and the text tables,
// comparing printed text with exact strings. A capturing output callback collects the text, and
// app_version supplies the date, qualifier and specifications that the printing functions insert.
// Both callback lists are shared by the whole program, so the fixture empties them after each
// test, and table tests also empty the version list after each row.
struct capture : output_callback {
    std::string *text;
    capture(FILE *fp, std::string *t) : output_callback(fp), text(t) {}
    int print_string(char const *s) override {
        *text += s;
        return 1;
    }
};

// Counts destructor runs, which is how a test sees that removing a callback also deletes it.
int destroyed = 0;

struct app_version : version_callback {
    char const *date;
    char const *qualifier;
    char const *const *specs;
    app_version(char const *d, char const *q, char const *const *s = nullptr)
        : date(d), qualifier(q), specs(s) {}
    ~app_version() override { ++destroyed; }
    char const *get_date_stamp() override { return date; }
    char const *get_version_qualifier() override { return qualifier; }
    char const *const *get_version_specs() override {
        // A null list falls back to the base class's answer, while a non-null list holding only
        // the terminator is passed on as it is; SpecsTable covers both.
        return specs ? specs : version_callback::get_version_specs();
    }
};

class Version : public ::testing::Test {
protected:
    std::string out;
    void SetUp() override {
        // The counter is global, so it restarts here; otherwise callbacks destroyed in earlier
        // tests would be counted too.
        destroyed = 0;
        add_obri_output_cb(new capture(stdout, &out));
    }
    void TearDown() override {
        get_output_callback_list().clear();
        get_version_callback_list().clear();
    }
};

TEST_F(Version, Numbers) {
    EXPECT_EQ(get_major_version(), 3);
    EXPECT_EQ(get_minor_version(), 0);
    EXPECT_EQ(get_point_version(), 0);
}

// Qualifier and date are optional and independent, the qualifier coming first in parentheses. The
// line shows major and minor only: 3, 0 and 0 print as 3.0.
TEST_F(Version, PrintVersionTable) {
    struct row {
        char const *name;
        char const *date, *qualifier;
        char const *line;
    };
    row const rows[] = {
        {"no callback", nullptr, nullptr, "Obri version 3.0\n"},
        {"callback answering nothing", nullptr, nullptr, "Obri version 3.0\n"},
        {"qualifier", nullptr, "beta", "Obri version 3.0 (beta)\n"},
        {"date", "2024-05-01", nullptr, "Obri version 3.0 generated 2024-05-01\n"},
        {"both", "2024-05-01", "beta", "Obri version 3.0 (beta) generated 2024-05-01\n"},
    };
    // The first two rows hold the same null data, so this flag is what tells them apart: no
    // callback at all for the first, a callback that answers null for the second.
    bool first = true;
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        if (!first)
            add_obri_version_cb(new app_version(r.date, r.qualifier));
        first = false;
        out.clear();
        print_version(stdout);
        EXPECT_EQ(out, r.line);
        // EXPECT_EQ on char pointers compares addresses, so the getter must hand back the
        // callback's own pointer, or null when there is none.
        EXPECT_EQ(get_date_stamp(), r.date);
        EXPECT_EQ(get_version_qualifier(), r.qualifier);
        // The newest callback is the one that answers, so each row removes its own and the next
        // starts from an empty list.
        get_version_callback_list().clear();
    }
}

TEST_F(Version, PrintVersionWithoutCallbacksGoesToTheRuntime) {
    get_output_callback_list().clear();
    testing::internal::CaptureStdout();
    print_version(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Obri version 3.0\n");
}

TEST_F(Version, TheNewestCallbackAnswersAndRemoveDeletes) {
    app_version *older = new app_version("old date", "old");
    app_version *newer = new app_version("new date", "new");
    add_obri_version_cb(older);
    add_obri_version_cb(newer);
    EXPECT_STREQ(get_version_qualifier(), "new");
    EXPECT_STREQ(get_date_stamp(), "new date");
    // This deletes newer, so the pointer must not be used afterwards; older then becomes the one
    // that answers.
    remove_obri_version_cb(newer);
    EXPECT_EQ(destroyed, 1);
    EXPECT_STREQ(get_version_qualifier(), "old");
    remove_obri_version_cb(new app_version(nullptr, nullptr));  // never added: deleted too
    EXPECT_EQ(destroyed, 2);
    EXPECT_STREQ(get_version_qualifier(), "old");
}

// A specification list ends with a null pointer. Each entry prints on its own tabbed line, and a
// list without entries prints the same fallback text as having no callback.
TEST_F(Version, SpecsTable) {
    static char const *const two[] = {"kernel/a.cpp 1.2", "kernel/b.cpp 3.4", nullptr};
    static char const *const none[] = {nullptr};
    struct row {
        char const *name;
        bool callback;
        char const *const *specs;
        char const *text;
    };
    row const rows[] = {
        {"no callback", false, nullptr,
         "Files used to create this version of Obri:\n\tno information available\n"},
        {"callback with the default list", true, nullptr,
         "Files used to create this version of Obri:\n\tno information available\n"},
        {"callback with an empty list", true, none,
         "Files used to create this version of Obri:\n\tno information available\n"},
        {"two specifications", true, two,
         "Files used to create this version of Obri:\n\tkernel/a.cpp 1.2\n\tkernel/b.cpp 3.4\n"},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        if (r.callback)
            add_obri_version_cb(new app_version(nullptr, nullptr, r.specs));
        out.clear();
        print_version_specs(stdout);
        EXPECT_EQ(out, r.text);
        get_version_callback_list().clear();
    }
    // With no callback left, the very same built-in list is returned; its first entry is the
    // terminator, which explains the fallback text in the first row.
    EXPECT_EQ(get_version_specs(), get_builtin_version_specs());
    EXPECT_EQ(get_builtin_version_specs()[0], nullptr);
}

TEST_F(Version, TextTablesPrintEachLineWithANewline) {
    struct row {
        char const *name;
        char const *const *(*table)();
        void (*print)(FILE *);
    };
    row const rows[] = {
        {"copyright", get_copyright, print_copyright},
        {"attribution", get_attribution, print_attribution},
        {"story", get_story, print_story},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        char const *const *t = r.table();
        ASSERT_NE(t, nullptr);
        // A table that starts with its terminator would make both sides empty and the comparison
        // below meaningless, so at least one line is required.
        ASSERT_NE(t[0], nullptr);
        std::string expected;
        // The expected text is built from the table itself, so the wording may change freely; what
        // is fixed is the order and one newline after each entry.
        for (; *t; ++t)
            expected += std::string(*t) + "\n";
        out.clear();
        r.print(stdout);
        EXPECT_EQ(out, expected);
    }
}

}  // namespace
