/*
 * Checks the calls for memory blocks, for the text of error codes and for files, with attention to
 * what they answer on failure and what GetLastError then reports. The file tests write to scratch
 * paths, compare the bytes read back with those given and remove the file at the end. A mapped
 * file is followed from the file handle through the mapping to the view, which stays readable
 * after both handles are closed.
 */
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::gdi_test;

using memory_test = gdi_test;
using files_test = gdi_test;

TEST_F(memory_test, GlobalBlocksLockAndFail) {
    win32_fail_global_alloc(true);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 24), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    win32_fail_global_alloc(false);

    HGLOBAL const block = GlobalAlloc(GMEM_MOVEABLE, 24);
    ASSERT_NE(block, nullptr);
    BYTE *p = static_cast<BYTE *>(GlobalLock(block));
    ASSERT_NE(p, nullptr);
    for (int k = 0; k < 24; ++k)
        p[k] = BYTE(3 * k + 1);
    // A second lock raises the count to 2. Each unlock lowers it and answers TRUE while a lock
    // remains; FALSE means either that the count reached 0, with ERROR_SUCCESS, or that there was
    // no lock left, with ERROR_NOT_LOCKED. Only GetLastError tells the two apart.
    BYTE *again = static_cast<BYTE *>(GlobalLock(block));
    EXPECT_TRUE(GlobalUnlock(block)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "unlocked now";
    // Written through `p` and read through `again`: both locks gave the same storage.
    for (int k = 0; k < 24; ++k)
        ASSERT_EQ(again[k], BYTE(3 * k + 1)) << k;
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    // The answer is null on success and the handle itself on failure; LocalFree in the next test
    // follows the same rule.
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalFree(block), block) << "freed already";
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(memory_test, HeapBlocksAndTheTextOfErrors) {
    HANDLE const heap = GetProcessHeap();
    BYTE *p = static_cast<BYTE *>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 100));
    ASSERT_NE(p, nullptr);
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(p[k], 0);
    EXPECT_EQ(win32_live_memory().heap_blocks, 1);
    // An address on the stack serves as a pointer the heap never handed out.
    int other = 0;
    EXPECT_FALSE(HeapFree(heap, 0, &other)) << "not of the heap";
    EXPECT_EQ(HeapAlloc(nullptr, 0, 4), nullptr);
    EXPECT_TRUE(HeapFree(heap, 0, p));

    struct text_case {
        DWORD code;
        bool known;
    } const cases[] = {{ERROR_FILE_NOT_FOUND, true}, {ERROR_NOT_ENOUGH_MEMORY, true}, {ERROR_INVALID_HANDLE, true},
                       {0xDEAD, false}};
    for (text_case const &c : cases) {
        SCOPED_TRACE(c.code);
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a
        // pointer, hence the cast; the call stores a block there that LocalFree must release.
        char *text = nullptr;
        DWORD const n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, c.code, 0,
                                       reinterpret_cast<char *>(&text), 0, nullptr);
        if (!c.known) {
            EXPECT_EQ(n, 0u);
            EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
            continue;
        }
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(strlen(text), n);
        EXPECT_GT(n, 2u);
        EXPECT_EQ(std::string(text + n - 2), "\r\n");
        // Into a caller's buffer: the same text, or nothing when it does not fit.
        char own[128];
        EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, c.code, 0, own, sizeof own, nullptr), n);
        EXPECT_STREQ(own, text);
        // A size of `n` leaves no room for the terminator, which `n` does not count, so one byte
        // too few is already a failure.
        EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, c.code, 0, own, n, nullptr), 0u);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(LocalFree(text), nullptr);
    }
    int other_block = 0;
    EXPECT_EQ(LocalFree(&other_block), &other_block);
    SetLastError(1234);
    EXPECT_EQ(GetLastError(), 1234u);
}

TEST_F(files_test, OldFileCallsWriteTheBytesGiven) {
    std::string const path = win32_fixture::scratch_path("header.bin");
    OFSTRUCT record;
    HFILE const file = OpenFile(path.c_str(), &record, OF_CREATE | OF_WRITE);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(record.cBytes, sizeof(OFSTRUCT));
    // The record's path field is of fixed size, so a long scratch path is expected cut, with the
    // last byte left for the terminator.
    EXPECT_STREQ(record.szPathName, path.substr(0, OFS_MAXPATHNAME - 1).c_str());
    char bytes[22];
    for (int k = 0; k < 22; ++k)
        bytes[k] = char(0xD7 - k);
    EXPECT_EQ(_lwrite(file, bytes, 22), 22u);
    // The HFILE cast to a handle is the same file.
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(reinterpret_cast<HANDLE>(uintptr_t(file)), "tail", 4, &written, nullptr));
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(_lclose(file), HFILE_ERROR) << "closed already";
    // _lwrite answers an unsigned count, so its failure is HFILE_ERROR converted to UINT.
    EXPECT_EQ(_lwrite(file, bytes, 1), UINT(HFILE_ERROR));

    std::vector<BYTE> expected(bytes, bytes + 22);
    expected.insert(expected.end(), {'t', 'a', 'i', 'l'});
    EXPECT_EQ(win32_fixture::file_bytes(path), expected);

    // Exactly 22 bytes.
    HFILE const header = OpenFile(path.c_str(), &record, OF_CREATE | OF_WRITE);
    // OF_CREATE empties the existing file: the 26 bytes from before are gone, or the old tail
    // would still follow these 22.
    EXPECT_EQ(_lwrite(header, bytes, 22), 22u);
    EXPECT_EQ(_lclose(header), 0);
    EXPECT_EQ(win32_fixture::file_bytes(path), std::vector<BYTE>(bytes, bytes + 22));

    // Read only: nothing can be written.
    HFILE const reading = OpenFile(path.c_str(), &record, OF_READ);
    EXPECT_EQ(_lwrite(reading, bytes, 1), UINT(HFILE_ERROR));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(_lclose(reading), 0);
    remove(path.c_str());

    // The directory in this path does not exist, so even creating fails. The code is expected both
    // in the record and from GetLastError.
    std::string const nowhere = win32_fixture::scratch_path("missing") + "/file.bin";
    EXPECT_EQ(OpenFile(nowhere.c_str(), &record, OF_CREATE | OF_WRITE), HFILE_ERROR);
    EXPECT_EQ(record.nErrCode, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// A 2 × 2 bitmap file of 24 bits: file header, information header, two padded rows.
std::vector<BYTE> two_by_two_bitmap() {
    // The size field 70 is 14 bytes of file header, 40 of information header and 16 of pixels; the
    // pixels start at 14 + 40 = 54. A row is 2 × 3 = 6 bytes, padded to 8.
    std::vector<BYTE> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                           40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    BYTE const rows[] = {0, 0, 255, 0, 255, 0, 0, 0,  // bottom: red, green
                         255, 0, 0, 255, 255, 255, 0, 0};  // top: blue, white
    b.insert(b.end(), rows, rows + sizeof rows);
    return b;
}

// Replaces what the path held; an empty vector leaves a file of 0 bytes. The ASSERT ends only this
// function when the file cannot be opened, and the calling test runs on.
void write_bytes(std::string const &path, std::vector<BYTE> const &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

TEST_F(files_test, AMappedFileReadsBackItsBytes) {
    std::string const path = win32_fixture::scratch_path("texture.bmp");
    std::vector<BYTE> const bitmap = two_by_two_bitmap();
    ASSERT_EQ(bitmap.size(), 70u);
    write_bytes(path, bitmap);

    HANDLE const file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Starts at a value other than 0, so that the check shows the call wrote the high half.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(file, &high), 70u);
    EXPECT_EQ(high, 0u);
    // Sizes of 0 and 0 mean the whole file, which is why an empty file cannot be mapped further
    // down.
    HANDLE const mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    BYTE const *view = static_cast<BYTE const *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 8, 0), nullptr) << "only the whole file";
    // The view outlives the handles it came from.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(std::vector<BYTE>(view, view + 70), bitmap);
    EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view));

    // Missing and empty files.
    std::string const missing = win32_fixture::scratch_path("missing.bmp");
    EXPECT_EQ(CreateFileA(missing.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    write_bytes(path, {});
    HANDLE const empty = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(empty, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(empty, nullptr), 0u);
    EXPECT_EQ(CreateFileMappingA(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
    EXPECT_EQ(MapViewOfFile(empty, FILE_MAP_READ, 0, 0, 0), nullptr) << "a file is no mapping";
    EXPECT_TRUE(CloseHandle(empty));
    remove(path.c_str());
}

}  // namespace
