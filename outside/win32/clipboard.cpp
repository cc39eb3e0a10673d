/*
 * Keeps at most one handle per format in a process-wide list and takes that handle over from the
 * caller. Putting data on marks the object as held, so that its owner cannot delete it meanwhile;
 * emptying the clipboard or replacing the format clears the mark and then deletes the object.
 * Calls that change the data need a successful OpenClipboard first and otherwise fail with
 * ERROR_CLIPBOARD_NOT_OPEN. Closing leaves the list as it is, for the next opener.
 */
#include "outside/win32/clipboard.h"

#include <string.h>

#include <algorithm>

#include "outside/win32/gdi_internal.h"
#include "outside/win32/gdi_objects.h"
#include "outside/win32/layer_internal.h"
#include "outside/win32/win32_test.h"

namespace {

using win32_layer::gdi_object;
using win32_layer::object_kind;

struct held_data {
    UINT format;
    HANDLE data;
};

struct clipboard_state {
    bool open = false;
    // Null also stands for an opening without a window, so `open` has to tell the two apart.
    HWND opener = nullptr;
    bool fail_open = false;
    std::vector<held_data> held;
};

// Allocated once and not destroyed, so it can still be used while static objects are destroyed at
// exit.
clipboard_state &state() {
    static clipboard_state *s = new clipboard_state;
    return *s;
}

// The metafile a METAFILEPICT block names; null when the block is not one.
HMETAFILE picture_metafile(HANDLE block) {
    std::vector<BYTE> const *bytes = win32_layer::global_block(block);
    if (bytes == nullptr || bytes->size() < sizeof(METAFILEPICT))
        return nullptr;
    METAFILEPICT picture;
    // Copied out, since a byte buffer promises neither the type nor the alignment of a
    // METAFILEPICT.
    memcpy(&picture, bytes->data(), sizeof picture);
    return win32_layer::metafile_alive(picture.hMF, false) ? picture.hMF : nullptr;
}

bool acceptable(UINT format, HANDLE data) {
    switch (format) {
    case CF_BITMAP:
        return win32_layer::find_object(data, object_kind::bitmap) != nullptr;
    case CF_PALETTE:
        return win32_layer::find_object(data, object_kind::palette) != nullptr;
    case CF_ENHMETAFILE:
        return win32_layer::metafile_alive(data, true);
    case CF_METAFILEPICT:
        return picture_metafile(data) != nullptr;
    default:
        return false;
    }
}

void hold(held_data const &h, bool held) {
    switch (h.format) {
    case CF_BITMAP:
    case CF_PALETTE:
        if (gdi_object *o = win32_layer::find_object(h.data))
            o->held = held;
        break;
    case CF_ENHMETAFILE:
        win32_layer::hold_metafile(h.data, true, held);
        break;
    case CF_METAFILEPICT:
        win32_layer::hold_global(h.data, held);
        if (HMETAFILE m = picture_metafile(h.data))
            win32_layer::hold_metafile(m, false, held);
        break;
    }
}

void release(held_data const &h) {
    // The mark has to go first, because deleting a held object is refused.
    hold(h, false);
    switch (h.format) {
    case CF_BITMAP:
    case CF_PALETTE:
        DeleteObject(h.data);
        break;
    case CF_ENHMETAFILE:
        win32_layer::free_metafile(h.data, true);
        break;
    case CF_METAFILEPICT:
        // The metafile goes before its block, as its handle is read from the block's bytes.
        if (HMETAFILE m = picture_metafile(h.data))
            win32_layer::free_metafile(m, false);
        win32_layer::free_global(h.data);
        break;
    }
}

bool is_open() {
    if (!state().open) {
        win32_layer::set_error(ERROR_CLIPBOARD_NOT_OPEN);
        return false;
    }
    return true;
}

}  // namespace

namespace win32_layer {

// Clears the marks without deleting anything; the fresh state also ends a forced open failure.
void reset_clipboard() {
    clipboard_state &s = state();
    for (held_data const &h : s.held)
        hold(h, false);
    s = clipboard_state{};
}

}  // namespace win32_layer

void win32_fail_open_clipboard(bool fail) { state().fail_open = fail; }

std::vector<UINT> win32_clipboard_formats() {
    std::vector<UINT> formats;
    for (held_data const &h : state().held)
        formats.push_back(h.format);
    return formats;
}

HANDLE win32_clipboard_data(UINT format) {
    for (held_data const &h : state().held)
        if (h.format == format)
            return h.data;
    return nullptr;
}

extern "C" {

BOOL OpenClipboard(HWND window) {
    clipboard_state &s = state();
    // The window that has it open may open it again, and a single CloseClipboard then closes it,
    // as openings are not counted. While a window is the opener, a call with null is refused too.
    if (s.fail_open || (window != nullptr && !IsWindow(window)) || (s.open && s.opener != window)) {
        win32_layer::set_error(ERROR_ACCESS_DENIED);
        return 0;
    }
    s.open = true;
    s.opener = window;
    return 1;
}

BOOL EmptyClipboard() {
    if (!is_open())
        return 0;
    std::vector<held_data> held;
    // The list is emptied before anything is deleted, so no entry being released is still listed.
    held.swap(state().held);
    for (held_data const &h : held)
        release(h);
    return 1;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (!is_open())
        return nullptr;
    if (!acceptable(format, data)) {
        win32_layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<held_data> &held = state().held;
    auto const same = std::find_if(held.begin(), held.end(), [format](held_data const &h) { return h.format == format; });
    if (same != held.end()) {
        // The same handle again changes nothing; going on would delete the very object being put.
        if (same->data == data)
            return data;
        // A copy, because erase invalidates the entry that `same` points at.
        held_data const old = *same;
        held.erase(same);
        release(old);
    }
    held.push_back(held_data{format, data});
    hold(held.back(), true);
    return data;
}

BOOL CloseClipboard() {
    if (!is_open())
        return 0;
    state().open = false;
    state().opener = nullptr;
    return 1;
}

}  // extern "C"
