/*
 * Gives each test a fresh window layer and turns what a drawing test leaves behind into failures.
 * Windows of the registered class send their messages through a procedure that logs them and then
 * hands them to the test's reaction, or to the default procedure. The log and the reaction are
 * shared by the whole process, so they are cleared both before and after each test.
 */
#include "tests/outside/win32/win32_fixture.h"

#include <stdio.h>
#include <unistd.h>

#include <string>

namespace win32_fixture {

std::vector<seen_message> &seen() {
    static std::vector<seen_message> all;
    return all;
}

// A reaction that captures a test's locals by reference would dangle later, which is why TearDown
// empties it.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> &reaction() {
    static std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> react;
    return react;
}

LRESULT recording_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Logged before reacting, so messages sent from inside the reaction come after the one that
    // caused them.
    seen().push_back(seen_message{window, message, wparam, lparam});
    if (reaction())
        return reaction()(window, message, wparam, lparam);
    return DefWindowProcA(window, message, wparam, lparam);
}

std::vector<UINT> messages_of(HWND window) {
    std::vector<UINT> out;
    for (seen_message const &m : seen())
        if (m.window == window)
            out.push_back(m.message);
    return out;
}

void win32_test::SetUp() {
    win32_reset();
    seen().clear();
    reaction() = nullptr;
    // Tests may count on this starting time; a 15 ms timer callback, for one, expects 1015.
    win32_set_clock(1000);
    register_class("RecordingClass");
}

void win32_test::TearDown() {
    win32_reset();
    seen().clear();
    reaction() = nullptr;
}

void win32_test::register_class(char const *name, UINT style) {
    WNDCLASSA c{};
    c.style = style;
    c.lpfnWndProc = recording_procedure;
    c.lpszClassName = name;
    RegisterClassA(&c);
}

HWND win32_test::make_window(DWORD style, HWND parent, int x, int y, int width, int height) {
    return CreateWindowExA(0, "RecordingClass", "recorded", style, x, y, width, height, parent, nullptr, nullptr,
                           nullptr);
}

void gdi_test::TearDown() {
    // The counts have to be taken before the base class resets the layer. They use EXPECT so that
    // one leak hides no other and the reset still runs.
    win32_gdi_counts const c = win32_live_gdi_objects();
    EXPECT_EQ(c.pens, 0);
    EXPECT_EQ(c.brushes, 0);
    EXPECT_EQ(c.fonts, 0);
    EXPECT_EQ(c.palettes, 0);
    EXPECT_EQ(c.bitmaps, 0);
    EXPECT_EQ(c.contexts, 0);
    EXPECT_EQ(c.metafiles, 0);
    win32_memory_counts const m = win32_live_memory();
    EXPECT_EQ(m.global_blocks, 0);
    EXPECT_EQ(m.heap_blocks, 0);
    EXPECT_EQ(m.local_blocks, 0);
    win32_file_counts const f = win32_live_files();
    EXPECT_EQ(f.files, 0);
    EXPECT_EQ(f.mappings, 0);
    EXPECT_EQ(f.views, 0);
    EXPECT_TRUE(win32_clipboard_formats().empty());
    win32_test::TearDown();
}

HWND gdi_test::drawing_window(int width, int height) {
    RECT r{0, 0, width, height};
    // Turns the wanted client area into window bounds. Left and top may become negative, so the
    // size is taken from differences.
    AdjustWindowRect(&r, WS_POPUP, 0);
    return make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, r.right - r.left, r.bottom - r.top);
}

int gdi_test::count_pixels(HWND window, win32_rgb colour) {
    RECT r;
    GetClientRect(window, &r);
    int n = 0;
    // A client rectangle starts at (0, 0), so right and bottom are its width and height.
    for (win32_rgb const &p : win32_read_pixels(window, 0, 0, r.right, r.bottom))
        n += p == colour;
    return n;
}

// Suite, test and process number keep parallel runs apart. Needs a running test, as there is no
// test info outside one.
std::string scratch_path(char const *name) {
    ::testing::TestInfo const *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "win32_" + test->test_suite_name() + "_" + test->name() + "_" + std::to_string(getpid()) + "_" + name;
}

std::vector<BYTE> file_bytes(std::string const &path) {
    std::vector<BYTE> bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    // An int, so that a 0xFF byte is not mistaken for EOF.
    for (int c; (c = fgetc(f)) != EOF;)
        bytes.push_back(BYTE(c));
    fclose(f);
    return bytes;
}

bool file_exists(std::string const &path) {
    FILE *f = fopen(path.c_str(), "rb");
    if (f != nullptr)
        fclose(f);
    return f != nullptr;
}

}  // namespace win32_fixture

// Lives outside the namespace, beside win32_rgb, where GoogleTest's argument-dependent lookup
// finds it. The casts print the channels as numbers, not characters.
void PrintTo(win32_rgb const &c, std::ostream *out) {
    *out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}
