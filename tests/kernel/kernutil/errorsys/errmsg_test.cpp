/*
 * Checks how message numbers are formed from modules and tables, how a number is turned back into
 * its identifier, text and module, and how errors and warnings are printed. The numbering test
 * builds its own registry, so its numbers do not depend on the kernel's modules; the other tests
 * use the kernel's registered messages.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "tests/support/save_files.h"

namespace {

// Prints message n to a temporary file and returns the file's bytes, so that the layout can be
// compared exactly.
std::string printed(int n, bool warning = false) {
    FILE *fp = tmpfile();
    if (warning)
        print_warning_mess(n, fp);
    else
        print_error_mess(n, fp);
    std::string s = obri_test::file_bytes(fp);
    fclose(fp);
    return s;
}

TEST(Messages, NumbersFollowRegistrationAndCapacity) {
    // Holds 62 messages and the null entry that ends the table. The identifiers are pointers into
    // idents, so that array has to last as long as the table.
    static message_list big[63];
    static char idents[62][8];
    for (int i = 0; i < 62; ++i) {
        snprintf(idents[i], sizeof idents[i], "M%d", i);
        big[i] = {idents[i], "text"};
    }
    big[62] = {nullptr, nullptr};
    static message_list small[] = {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}, {"E", "e"}, {"F", "f"}, {nullptr, nullptr}};

    message_registry reg;
    EXPECT_EQ(reg.capacity, 10);
    // A table of 62 does not fit a capacity of 10, so the capacity becomes 100. A code is then the
    // module's number times the capacity plus the index: entry 5 of the third module is 3 * 100 +
    // 5 = 305.
    message_module first("test/first", big, reg);
    EXPECT_EQ(reg.capacity, 100);
    message_module second("test/second", small, reg);
    message_module third("test/third", small, reg);
    EXPECT_EQ(third.message_code(5), 305);
    EXPECT_EQ(first.message_code(61), 161);
    EXPECT_STREQ(reg.find_err_ident(305), "F");
    EXPECT_STREQ(reg.find_err_module(305), "test/third");
    EXPECT_STREQ(reg.find_err_mess(202), "c");
    // Past a table, past the modules, and a module gone.
    EXPECT_STREQ(reg.find_err_ident(306), "UNKNOWN");
    // Index 6 is past the six entries of the third table, so the identifier is unknown, but the
    // module is still recognised from the 3 in front.
    EXPECT_STREQ(reg.find_err_module(306), "test/third");
    EXPECT_STREQ(reg.find_err_module(999), "unknown");
    {
        // Takes module number 4 for the length of this block. Afterwards 400 leads to no module,
        // and three modules remain alive.
        message_module gone("test/gone", small, reg);
        EXPECT_EQ(gone.message_code(0), 400);
    }
    EXPECT_STREQ(reg.find_err_module(400), "unknown");
    EXPECT_EQ(reg.alive, 3);
}

TEST(Messages, SuccessAndLookups) {
    struct Case {
        int n;
        char const *ident, *mess, *module;
    } cases[] = {
        {0, "SUCCESS", "success", "<internal>"},
        {SIGFPE_FAULT, "SIGFPE_FAULT", "floating point exception", "kernel/kernutil/errorsys"},
        {MATH_DOMAIN, "MATH_DOMAIN", "C math library: argument domain error", "kernel/kernutil/errorsys"},
        {SIGSOFT_FAULT, "SIGSOFT_FAULT", "shared library error", "kernel/kernutil/errorsys"},
        {-5, "UNKNOWN", "unknown error", "unknown"},
    };
    for (Case const &c : cases) {
        EXPECT_STREQ(find_err_ident(c.n), c.ident);
        EXPECT_STREQ(find_err_mess(c.n), c.mess);
        EXPECT_STREQ(find_err_module(c.n), c.module);
    }
    // Takes the index within the module, not the full code. An index past the table or below zero
    // gives null.
    message_list const *e = kernel_errorsys_errmod.message(11);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->ident, "SIGFPE_FAULT");
    EXPECT_EQ(kernel_errorsys_errmod.message(15), nullptr);
    EXPECT_EQ(kernel_errorsys_errmod.message(-1), nullptr);
}

TEST(Messages, PrintedForm) {
    EXPECT_EQ(printed(SIGFPE_FAULT), "*** Error (kernel/kernutil/errorsys:SIGFPE_FAULT)\n    floating point exception\n");
    EXPECT_EQ(printed(NULL_STRING, true),
              "*** Warning (kernel/kernutil/errorsys:NULL_STRING)\n    NULL pointer passed to string function\n");
    // Index 40 is past the module's table: the module is still named, while the text falls back to
    // "unknown error" followed by the full code.
    int past = kernel_errorsys_errmod.message_code(40);
    EXPECT_EQ(printed(past), "*** Error (kernel/kernutil/errorsys:UNKNOWN)\n    unknown error " + std::to_string(past) + "\n");
}

}  // namespace
