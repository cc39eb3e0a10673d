/*
 * Keeps global blocks, heap blocks, local blocks and the last error in one shared state behind the
 * Win32 memory calls. A global handle is a generated number looked up in a map, whereas heap and
 * local blocks are plain C allocations whose addresses are recorded in sets. The freeing calls
 * consult these records first, so an unknown pointer is refused with an error rather than passed
 * to free. FormatMessageA is the source of local blocks, which LocalFree releases. The win32_layer
 * functions give the rest of the layer direct access to global blocks, and reset_system empties
 * everything.
 */
#include "outside/win32/system_memory.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "outside/win32/gdi_internal.h"
#include "outside/win32/layer_internal.h"
#include "outside/win32/win32_test.h"

namespace {

// held is set through hold_global and makes GlobalFree refuse the block; locks only feeds
// GlobalUnlock's answers.
struct global_block {
    std::vector<BYTE> bytes;
    int locks = 0;
    bool held = false;
};

struct system_state {
    DWORD last_error = ERROR_SUCCESS;
    bool fail_global = false;
    // Elements of an unordered_map keep their address when it grows, so pointers from find_global
    // and GlobalLock survive the allocation of other blocks.
    std::unordered_map<uintptr_t, global_block> globals;
    std::unordered_set<void *> heap_blocks;
    std::unordered_set<void *> local_blocks;
};

system_state &state() {
    static system_state *s = new system_state;
    return *s;
}

global_block *find_global(HGLOBAL block) {
    auto &all = state().globals;
    auto const at = all.find(reinterpret_cast<uintptr_t>(block));
    return at == all.end() ? nullptr : &at->second;
}

// A value no allocation gives.
HANDLE const process_heap = reinterpret_cast<HANDLE>(uintptr_t(0x7E5600000000));

struct error_text {
    DWORD code;
    char const *text;
};

// Stored without a line ending, which FormatMessageA appends. A code absent from this table has no
// text.
error_text const texts[] = {
    {ERROR_SUCCESS, "The operation completed."},
    {ERROR_FILE_NOT_FOUND, "No file of that name was found."},
    {ERROR_PATH_NOT_FOUND, "The path could not be found."},
    {ERROR_ACCESS_DENIED, "Access was refused."},
    {ERROR_INVALID_HANDLE, "The handle is not valid."},
    {ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory for this command."},
    {ERROR_INVALID_DATA, "The data are not valid."},
    {ERROR_OUTOFMEMORY, "There is not enough memory to complete the operation."},
    {ERROR_WRITE_FAULT, "The file could not be written."},
    {ERROR_INVALID_PARAMETER, "A parameter is not valid."},
    {ERROR_INSUFFICIENT_BUFFER, "The buffer is too small."},
    {ERROR_NOT_LOCKED, "The block was not locked."},
    {ERROR_FILE_INVALID, "The file cannot be used for this."},
    {ERROR_CANCELLED, "The operation was cancelled by the user."},
    {ERROR_CLIPBOARD_NOT_OPEN, "The clipboard is not open."},
    {ERROR_INVALID_PRINTER_STATE, "The printer is not in a state for this."},
};

}  // namespace

namespace win32_layer {

void set_error(DWORD code) { state().last_error = code; }

// Reaches the bytes without counting a lock. Unlike GlobalLock it accepts an empty block, and it
// leaves the last error alone on a dead handle.
std::vector<BYTE> *global_block(HGLOBAL block) {
    ::global_block *b = find_global(block);
    return b ? &b->bytes : nullptr;
}

void hold_global(HGLOBAL block, bool held) {
    if (::global_block *b = find_global(block))
        b->held = held;
}

// Ignores held, so the layer can drop a block GlobalFree would refuse; an unknown handle has no
// effect.
void free_global(HGLOBAL block) { state().globals.erase(reinterpret_cast<uintptr_t>(block)); }

void reset_system() {
    system_state &s = state();
    // The sets hold bare pointers, so the memory is freed before they are cleared. Global blocks
    // free their own bytes.
    for (void *p : s.heap_blocks)
        free(p);
    for (void *p : s.local_blocks)
        free(p);
    s.heap_blocks.clear();
    s.local_blocks.clear();
    s.globals.clear();
    s.fail_global = false;
    s.last_error = ERROR_SUCCESS;
}

}  // namespace win32_layer

void win32_fail_global_alloc(bool fail) { state().fail_global = fail; }

win32_memory_counts win32_live_memory() {
    system_state const &s = state();
    return win32_memory_counts{int(s.globals.size()), int(s.heap_blocks.size()), int(s.local_blocks.size())};
}

extern "C" {

DWORD GetLastError() { return state().last_error; }

void SetLastError(DWORD code) { state().last_error = code; }

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    system_state &s = state();
    // Any flag besides these two is refused. The limit is inclusive: 2147483648 bytes pass, one
    // more does not.
    if (s.fail_global || (flags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT)) != 0 || bytes > (SIZE_T(1) << 31)) {
        win32_layer::set_error(s.fail_global ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    uintptr_t const h = win32_layer::new_handle_value();
    global_block b;
    // Zeroed in any case: the layer hands out no stale bytes.
    b.bytes.assign(bytes, 0);
    s.globals.emplace(h, std::move(b));
    return reinterpret_cast<HGLOBAL>(h);
}

void *GlobalLock(HGLOBAL block) {
    global_block *b = find_global(block);
    // An empty block has no bytes to point at, so it fails too, with a different error from a dead
    // handle.
    if (b == nullptr || b->bytes.empty()) {
        win32_layer::set_error(b == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ++b->locks;
    return b->bytes.data();
}

// After two locks, the first unlock answers 1, the second answers 0 with ERROR_SUCCESS, and a
// third answers 0 with ERROR_NOT_LOCKED. Callers must read the last error to tell the two zeros
// apart.
BOOL GlobalUnlock(HGLOBAL block) {
    global_block *b = find_global(block);
    if (b == nullptr || b->locks == 0) {
        win32_layer::set_error(b == nullptr ? ERROR_INVALID_HANDLE : ERROR_NOT_LOCKED);
        return 0;
    }
    --b->locks;
    if (b->locks == 0) {
        win32_layer::set_error(ERROR_SUCCESS);
        return 0;
    }
    return 1;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    global_block *b = find_global(block);
    // The lock count is not consulted: freeing a locked block ends the life of the pointers
    // GlobalLock gave out.
    if (b == nullptr || b->held) {
        win32_layer::set_error(ERROR_INVALID_HANDLE);
        return block;
    }
    win32_layer::free_global(block);
    return nullptr;
}

HLOCAL LocalFree(HLOCAL block) {
    if (block == nullptr)
        return nullptr;
    // Erasing tests membership and removes the record in one step, so a second free of the same
    // block is refused.
    if (state().local_blocks.erase(block) == 0) {
        win32_layer::set_error(ERROR_INVALID_HANDLE);
        return block;
    }
    free(block);
    return nullptr;
}

HANDLE GetProcessHeap() { return process_heap; }

void *HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
    if (heap != process_heap || (flags & ~HEAP_ZERO_MEMORY) != 0) {
        win32_layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A request for 0 bytes becomes 1, because malloc(0) may return null and that would look like
    // a failure.
    void *p = (flags & HEAP_ZERO_MEMORY) ? calloc(bytes ? bytes : 1, 1) : malloc(bytes ? bytes : 1);
    if (p == nullptr) {
        win32_layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    state().heap_blocks.insert(p);
    return p;
}

BOOL HeapFree(HANDLE heap, DWORD, void *block) {
    // Null succeeds before the heap handle is even checked.
    if (block == nullptr)
        return 1;
    if (heap != process_heap || state().heap_blocks.erase(block) == 0) {
        win32_layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    free(block);
    return 1;
}

DWORD FormatMessageA(DWORD flags, void const *, DWORD code, DWORD, char *buffer, DWORD size, va_list *) {
    DWORD const known = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS;
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & ~known) != 0 || buffer == nullptr) {
        win32_layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    char const *found = nullptr;
    for (error_text const &t : texts)
        if (t.code == code)
            found = t.text;
    if (found == nullptr) {
        win32_layer::set_error(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    std::string const text = std::string(found) + "\r\n";
    // Here buffer is really the address of the caller's pointer. The new block's address is copied
    // into it byte by byte with memcpy, and size is ignored.
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        char *block = static_cast<char *>(malloc(text.size() + 1));
        if (block == nullptr) {
            win32_layer::set_error(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        memcpy(block, text.c_str(), text.size() + 1);
        state().local_blocks.insert(block);
        memcpy(buffer, &block, sizeof block);
        return DWORD(text.size());
    }
    // Room for the closing NUL is required but not counted in the answer. "The operation
    // completed." has 24 characters, 26 with the line ending, so size must be at least 27 and the
    // answer is 26.
    if (size < text.size() + 1) {
        win32_layer::set_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
    return DWORD(text.size());
}

}  // extern "C"
