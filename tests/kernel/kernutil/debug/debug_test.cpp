/*
 * Checks the debug output helpers: level names, the module list, the number and pointer printers,
 * the debug stream and the timer. Most printers are run through written, which passes a stream to
 * the given function and returns the text for comparison. The module list, the address option and
 * the debug stream are shared by the whole process, so a test that changes the option or the
 * stream puts it back.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <string.h>
#include <strings.h>

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"
#include "tests/support/test_helpers.h"

namespace {

using obri_test::written;

TEST(Debug, LevelNames) {
    struct Case {
        char const *name;
        int level;
    } names[] = {{"off", 0}, {"CALLS", 10}, {"flow", 20}, {"DETAILS", 30}, {"All", 40}, {"verbose", -1}, {"", -1}};
    for (auto const &c : names)
        EXPECT_EQ(get_debug_level(c.name), c.level) << c.name;
    // A level between two named ones is written as the nearest named level below it plus the rest:
    // 25 lies 5 above flow, which is 20, and gives "flow + 5".
    struct Back {
        unsigned level;
        char const *name;
    } back[] = {{40, "all"}, {41, "all + 1"}, {45, "all + 5"}, {5, "off + 5"}, {25, "flow + 5"}, {0, "off"}, {30, "details"}};
    for (auto const &c : back)
        EXPECT_STREQ(get_debug_level_name(c.level), c.name) << c.level;
    char const *const *all = get_all_debug_level_names();
    EXPECT_STREQ(all[0], "off");
    EXPECT_STREQ(all[4], "all");
    EXPECT_EQ(all[5], nullptr);
}

TEST(Debug, ModulesFoundIgnoringCase) {
    // Constructing the object is enough for find_module to find it. A lookup ignores case but
    // needs the whole name, so the prefix "zz_trace" finds nothing.
    module_debug api("zz_trace_test");
    EXPECT_EQ(find_module("ZZ_Trace_Test"), &api);
    EXPECT_EQ(find_module("ERROR"), &error_module_header);
    EXPECT_EQ(find_module("zz_trace"), nullptr);
    EXPECT_EQ(api.level, 0u);
    // Compares each module with the one before it, which shows the list to be sorted by name
    // without regard to case.
    module_debug *prev = nullptr;
    for (module_debug *m = get_module_list(); m; prev = m, m = m->next())
        if (prev) {
            EXPECT_LE(strcasecmp(prev->name(), m->name()), 0);
        }
}

// The printers differ in what they round to zero: 5e-7 is "0" as a distance but is printed as a
// real or a norm, and a norm becomes "0" at 5e-11.
TEST(Debug, NumberPrinters) {
    struct Case {
        void (*print)(double, FILE *);
        double d;
        char const *text;
    } cases[] = {
        {debug_dist, 5e-7, "0"},
        {debug_real, 5e-7, "5e-07"},
        {debug_norm, 5e-11, "0"},
        {debug_norm, 5e-7, "5e-07"},
        {debug_real, 1.0 / 3.0, "0.33333333333333"},
        {debug_dist, -2.5, "-2.5"},
    };
    for (Case const &c : cases)
        EXPECT_EQ(written([&](FILE *fp) { c.print(c.d, fp); }), c.text) << c.d;
    debug_real(1.0, nullptr);  // a null stream prints nothing
}

TEST(Debug, PointersPrintRelativeUnlessAbsolute) {
    int object = 0;
    std::string a = written([&](FILE *fp) { debug_pointer(&object, fp); });
    std::string b = written([&](FILE *fp) { debug_pointer(&object, fp); });
    EXPECT_EQ(a, b);
    EXPECT_EQ(written([](FILE *fp) { debug_pointer(nullptr, fp); }), "NULL");
    // Reset as soon as the text is taken, so that later pointers print in relative form again.
    find_option("debug_absolute_addresses")->set(1);
    std::string abs = written([&](FILE *fp) { debug_pointer(&object, fp); });
    find_option("debug_absolute_addresses")->reset();
    EXPECT_EQ(abs, std::to_string((long)&object));
    EXPECT_NE(a, abs);
    char buf[32];
    debug_pointer_str(nullptr, buf);
    EXPECT_STREQ(buf, "NULL");
}

TEST(Debug, DebugFileAndNewline) {
    EXPECT_EQ(get_debug_file_ptr(), stdout);
    FILE *fp = tmpfile();
    EXPECT_EQ(set_debug_file_ptr(fp), fp);
    EXPECT_EQ(debug_file_ptr, fp);
    // Goes back to stdout before fp is closed; otherwise the debug stream would be left pointing
    // to a closed file.
    set_debug_file_ptr(stdout);
    fclose(fp);
    EXPECT_EQ(written([](FILE *f) { debug_newline(f); }), "\n");
}

TEST(Debug, TimeSkipsTheFirstCallAfterARestart) {
    debug_time_init();
    EXPECT_EQ(written([](FILE *fp) { debug_time(fp); }), "");
    std::string second = written([](FILE *fp) { debug_time(fp); });
    // Finding the text at position 0 is a prefix test, since the digits after the point vary from
    // run to run.
    EXPECT_EQ(second.rfind("elapsed 0:00.", 0), 0u) << second;
}

}  // namespace
