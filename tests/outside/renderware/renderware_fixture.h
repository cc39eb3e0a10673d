#pragma once
// The library open for each test and closed after it, with nothing left alive; files for the
// raster tests in a folder of the test's own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/renderware/renderware.h"
#include "outside/renderware/renderware_test.h"

namespace renderware_fixture {

class open_library : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// A folder for this test under the scratch directory (made empty), a file written there, and a
// file's path in it.
std::string scratch_folder(char const *name);
void write_file(std::string const &path, std::vector<unsigned char> const &bytes);

// The index lists of a clump's polygons, in order.
std::vector<std::vector<long>> polygon_indices(_clump *clump);

}  // namespace renderware_fixture
