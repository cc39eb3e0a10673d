/*
 * Records accepted bells and message boxes in two lists that tests read and the layer can empty.
 */
#include "outside/win32/alerts.h"

#include <vector>

#include "outside/win32/layer_internal.h"
#include "outside/win32/win32_test.h"

namespace {

struct alert_state {
    std::vector<win32_message_box> boxes;
    std::vector<win32_bell> bells;
};

// Made on first use and not deleted, so it stays usable while other static objects are destroyed.
alert_state &state() {
    static alert_state *s = new alert_state;
    return *s;
}

}  // namespace

namespace win32_layer {

// References handed out earlier stay valid but then see empty lists.
void reset_alerts() {
    state().boxes.clear();
    state().bells.clear();
}

}  // namespace win32_layer

std::vector<win32_message_box> const &win32_message_boxes() { return state().boxes; }

std::vector<win32_bell> const &win32_bells() { return state().bells; }

extern "C" {

BOOL Beep(DWORD frequency, DWORD duration) {
    // Only the frequency is checked; the duration is recorded as given.
    if (frequency < 37 || frequency > 32767)
        return 0;
    state().bells.push_back(win32_bell{frequency, duration});
    return 1;
}

int MessageBoxA(HWND owner, char const *text, char const *caption, UINT flags) {
    state().boxes.push_back(win32_message_box{owner, text ? text : "", caption ? caption : "Error", flags});
    return IDOK;
}

}  // extern "C"
