#pragma once
// A fresh window layer for each test, a window procedure that records what it receives, and a
// way to make windows of its class.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "outside/win32/framebuffer.h"
#include "outside/win32/win32_test.h"
#include "outside/win32/windows.h"

// Pixels print as (r, g, b) in failed expectations.
void PrintTo(win32_rgb const &c, std::ostream *out);

namespace win32_fixture {

struct seen_message {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

// Every message the recording procedure received, oldest first.
std::vector<seen_message> &seen();
// What the procedure does after recording; DefWindowProcA when empty.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> &reaction();

LRESULT recording_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The message numbers one window received, in order.
std::vector<UINT> messages_of(HWND window);

class win32_test : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the recording class under this name (once per name and test).
    static void register_class(char const *name, UINT style = CS_OWNDC | CS_DBLCLKS);
    // A window of the recording class "RecordingClass".
    static HWND make_window(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, int x = 0, int y = 0,
                            int width = 200, int height = 100);
};

// A file name for this test in the scratch directory; the bytes of a file (empty when missing)
// and whether it exists.
std::string scratch_path(char const *name);
std::vector<BYTE> file_bytes(std::string const &path);
bool file_exists(std::string const &path);

// Drawing tests: every GDI object, metafile, memory block and open file a test makes it
// deletes again, and it leaves the clipboard empty.
class gdi_test : public win32_test {
  protected:
    void TearDown() override;

    // A shown, frameless window of the recording class whose client area is width × height.
    static HWND drawing_window(int width, int height);
    // How many pixels of the window's framebuffer have that colour.
    static int count_pixels(HWND window, win32_rgb colour);
};


}  // namespace win32_fixture
