/*
 * Keeps a single table that maps numbers to open stdio files or to in-memory file contents, and
 * builds both the old and the newer file calls on it. Opening calls pick an fopen mode and add an
 * entry; later calls look the number up again and set the last error when it is missing or of the
 * wrong kind. A file open for reading can be turned into a mapping entry holding its bytes, from
 * which views are copied into a second table keyed by address. Both tables live in one shared
 * state, which a reset empties.
 */
#include "outside/win32/files.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "outside/win32/gdi_internal.h"
#include "outside/win32/win32_test.h"

namespace {

// Either `file` is set, or `bytes` is: code tells a mapping from a file by the null `file` alone.
struct open_file {
    FILE *file = nullptr;  // null for a mapping
    bool writing = false;
    std::shared_ptr<std::vector<BYTE>> bytes;  // of a mapping
};

struct file_state {
    std::map<uintptr_t, open_file> open;
    std::map<void const *, std::shared_ptr<std::vector<BYTE>>> views;
    // Only ever counts up, so the number of a closed file is not handed out again and a stale
    // handle fails its lookup. Starting above 0 keeps null from being a handle.
    uintptr_t next = 3;
};

file_state &state() {
    // Allocated once and not deleted, so the tables stay usable while other static objects are
    // destroyed at exit.
    static file_state *s = new file_state;
    return *s;
}

// A missing name is a missing file when reading, a missing directory when creating.
DWORD error_of(int e, bool creating) {
    switch (e) {
    case ENOENT:
        return creating ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

uintptr_t add(open_file f) {
    uintptr_t const h = state().next++;
    state().open.emplace(h, std::move(f));
    return h;
}

// The pointer leads into the map's own entry. It survives insertions, but dangles once that handle
// is closed or the files are reset.
open_file *find(uintptr_t h) {
    auto &open = state().open;
    auto const at = open.find(h);
    return at == open.end() ? nullptr : &at->second;
}

// A mapping's handle counts as invalid here, so callers can use `file` without a null check of
// their own.
open_file *find_file(HANDLE h) {
    open_file *f = find(reinterpret_cast<uintptr_t>(h));
    if (f == nullptr || f->file == nullptr) {
        win32_layer::set_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return f;
}

bool close(uintptr_t h) {
    open_file *f = find(h);
    if (f == nullptr) {
        win32_layer::set_error(ERROR_INVALID_HANDLE);
        return false;
    }
    // fclose writes out what stdio still buffers, so a write that seemed to succeed can first fail
    // here.
    bool ok = f->file == nullptr || fclose(f->file) == 0;
    // Erased even when fclose failed, because the FILE pointer may not be used again after that
    // call.
    state().open.erase(h);
    if (!ok)
        win32_layer::set_error(ERROR_WRITE_FAULT);
    return ok;
}

bool write(open_file *f, void const *bytes, size_t count, size_t &written) {
    // Set before any check, since WriteFile reports the count on failure too.
    written = 0;
    if (f == nullptr || !f->writing || (bytes == nullptr && count > 0)) {
        win32_layer::set_error(f == nullptr ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
        return false;
    }
    written = count ? fwrite(bytes, 1, count, f->file) : 0;
    if (written != count) {
        win32_layer::set_error(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

}  // namespace

namespace win32_layer {

// Closes the files before dropping their entries, which hold bare pointers that close nothing
// themselves. `next` is kept, so handles from before the reset stay dead.
void reset_files() {
    file_state &s = state();
    for (auto &[h, f] : s.open)
        if (f.file != nullptr)
            fclose(f.file);
    s.open.clear();
    s.views.clear();
}

}  // namespace win32_layer

win32_file_counts win32_live_files() {
    int files = 0, mappings = 0;
    for (auto const &[h, f] : state().open)
        (f.file ? files : mappings) += 1;
    return win32_file_counts{files, mappings, int(state().views.size())};
}

extern "C" {

HFILE OpenFile(char const *name, OFSTRUCT *record, UINT style) {
    if (name == nullptr || record == nullptr) {
        win32_layer::set_error(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    *record = OFSTRUCT{};
    record->cBytes = BYTE(sizeof(OFSTRUCT));
    // Copies at most OFS_MAXPATHNAME - 1 characters into the zeroed record, so the last byte
    // remains the terminator. The file itself is opened by the full name, not the cut one.
    strncpy(record->szPathName, name, OFS_MAXPATHNAME - 1);
    char const *mode = nullptr;
    if (style == (OF_CREATE | OF_WRITE) || style == OF_CREATE)
        mode = "wb";
    else if (style == OF_READ)
        mode = "rb";
    FILE *file = mode ? fopen(name, mode) : nullptr;
    if (file == nullptr) {
        // An unsupported style leaves `mode` null and fopen uncalled, so errno says nothing about
        // it and is not consulted.
        DWORD const code = mode ? error_of(errno, mode[0] == 'w') : ERROR_INVALID_PARAMETER;
        record->nErrCode = WORD(code);
        win32_layer::set_error(code);
        return HFILE_ERROR;
    }
    return HFILE(add(open_file{file, mode[0] == 'w', nullptr}));
}

UINT _lwrite(HFILE file, char const *bytes, UINT count) {
    size_t written;
    // The sign is tested before the cast, as HFILE_ERROR is negative and would turn into a huge
    // handle number.
    if (file < 0 || !write(find_file(reinterpret_cast<HANDLE>(uintptr_t(file))), bytes, count, written))
        return UINT(HFILE_ERROR);
    return UINT(written);
}

HFILE _lclose(HFILE file) {
    // find_file turns away mappings, so this call closes files only, while CloseHandle takes both.
    if (file < 0 || find_file(reinterpret_cast<HANDLE>(uintptr_t(file))) == nullptr)
        return HFILE_ERROR;
    return close(uintptr_t(file)) ? 0 : HFILE_ERROR;
}

HANDLE CreateFileA(char const *name, DWORD access, DWORD, SECURITY_ATTRIBUTES *, DWORD creation, DWORD, HANDLE) {
    char const *mode = nullptr;
    if (access == GENERIC_READ && creation == OPEN_EXISTING)
        mode = "rb";
    else if (access == GENERIC_WRITE && creation == CREATE_ALWAYS)
        mode = "wb";
    if (name == nullptr || mode == nullptr) {
        win32_layer::set_error(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    FILE *file = fopen(name, mode);
    if (file == nullptr) {
        win32_layer::set_error(error_of(errno, mode[0] == 'w'));
        return INVALID_HANDLE_VALUE;
    }
    return reinterpret_cast<HANDLE>(add(open_file{file, mode[0] == 'w', nullptr}));
}

BOOL WriteFile(HANDLE file, void const *bytes, DWORD count, DWORD *written, OVERLAPPED *) {
    size_t n;
    bool const ok = write(find_file(file), bytes, count, n);
    if (written != nullptr)
        *written = DWORD(n);
    return ok;
}

DWORD GetFileSize(HANDLE file, DWORD *high) {
    open_file *f = find_file(file);
    if (f == nullptr)
        return INVALID_FILE_SIZE;
    fflush(f->file);
    // The current position is remembered and put back after the seek to the end, so asking for the
    // size does not disturb a later read or write.
    long const at = ftell(f->file);
    if (at < 0 || fseek(f->file, 0, SEEK_END) != 0) {
        win32_layer::set_error(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    uint64_t const size = uint64_t(ftell(f->file));
    fseek(f->file, at, SEEK_SET);
    if (high != nullptr)
        *high = DWORD(size >> 32);
    return DWORD(size);
}

HANDLE CreateFileMappingA(HANDLE file, SECURITY_ATTRIBUTES *, DWORD protect, DWORD size_high, DWORD size_low,
                          char const *name) {
    open_file *f = find_file(file);
    if (f == nullptr)
        return nullptr;
    if (protect != PAGE_READONLY || size_high != 0 || size_low != 0 || name != nullptr || f->writing) {
        win32_layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bytes = std::make_shared<std::vector<BYTE>>();
    // Reads from the start wherever the file stood, and leaves it at the start afterwards. The
    // bytes are taken now, so later changes on disk do not reach the mapping or its views.
    rewind(f->file);
    BYTE chunk[65536];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, f->file)) > 0;)
        bytes->insert(bytes->end(), chunk, chunk + n);
    // Must be read before the second rewind, which clears the stream's error indicator.
    bool const failed = ferror(f->file) != 0;
    rewind(f->file);
    if (failed || bytes->empty()) {
        win32_layer::set_error(failed ? ERROR_INVALID_HANDLE : ERROR_FILE_INVALID);
        return nullptr;
    }
    return reinterpret_cast<HANDLE>(add(open_file{nullptr, false, std::move(bytes)}));
}

void *MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T bytes) {
    open_file *m = find(reinterpret_cast<uintptr_t>(mapping));
    if (m == nullptr || m->file != nullptr || access != FILE_MAP_READ || offset_high != 0 || offset_low != 0 ||
        bytes != 0) {
        win32_layer::set_error(m == nullptr || m->file != nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A view of its own, so that it outlives the mapping and two views never share an address.
    auto copy = std::make_shared<std::vector<BYTE>>(*m->bytes);
    // Taken before the move below; moving the shared pointer leaves the vector's buffer where it
    // is. The buffer is not empty, because CreateFileMappingA refuses empty files, so each live
    // view has its own address as key.
    void *view = copy->data();
    state().views.emplace(view, std::move(copy));
    return view;
}

BOOL UnmapViewOfFile(void const *view) {
    // Erasing the entry frees the copy. Only the exact address MapViewOfFile returned matches, not
    // one inside the view.
    if (state().views.erase(view) == 0) {
        win32_layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return 1;
}

BOOL CloseHandle(HANDLE handle) { return close(reinterpret_cast<uintptr_t>(handle)); }

}  // extern "C"
