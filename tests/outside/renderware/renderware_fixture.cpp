/*
 * Opens the library before a test and closes it afterwards, demanding a live object count of zero
 * at both ends, so a leak is reported by the test that caused it. Helpers supply an empty folder,
 * write bytes to a file and read a clump's polygon indices.
 */
#include "tests/outside/renderware/renderware_fixture.h"

#include <stdio.h>
#include <unistd.h>

#include <filesystem>

namespace renderware_fixture {

void open_library::SetUp() {
    ASSERT_EQ(rw_live_objects().total(), 0);
    ASSERT_NE(RwOpen("MSWindows"), 0);
}

void open_library::TearDown() {
    RwClose();
    EXPECT_FALSE(rw_is_open());
    EXPECT_EQ(rw_live_objects().total(), 0);
}

std::string scratch_folder(char const *name) {
    ::testing::TestInfo const *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps parallel runs apart. Parameterised test names contain slashes, which
    // create_directories turns into nested folders.
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                   (std::string("renderware_") + test->test_suite_name() + "_" + test->name() + "_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

void write_file(std::string const &path, std::vector<unsigned char> const &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    // An empty vector's data() may be null, so nothing is written and the file stays empty.
    size_t const written = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    ASSERT_EQ(written, bytes.size()) << path;
}

std::vector<std::vector<long>> polygon_indices(_clump *clump) {
    std::vector<std::vector<long>> lists;
    for (_rwpolygon const *p : clump->polygons)
        lists.push_back(p->indices);
    return lists;
}

}  // namespace renderware_fixture
