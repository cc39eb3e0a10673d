#pragma once
// Where the picture-file tests write, and what they find there.

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

namespace viewkit_test {

// A path of its own for this test and process, removed when the holder goes.
class temp_picture {
public:
    std::string path;
    explicit temp_picture(char const *name) {
        ::testing::TestInfo const *t = ::testing::UnitTest::GetInstance()->current_test_info();
        path = ::testing::TempDir() + "obri_" + (t ? t->name() : "test") + "_" + std::to_string(getpid()) + "_" + name;
    }
    ~temp_picture() { remove(path.c_str()); }
    char const *c_str() const { return path.c_str(); }
    // The whole file as bytes (empty when it does not exist).
    std::string bytes() const {
        std::string s;
        FILE *fp = fopen(path.c_str(), "rb");
        if (fp == nullptr)
            return s;
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, fp)) > 0)
            s.append(buffer, n);
        fclose(fp);
        return s;
    }
};

// A path no file can be made at.
inline char const *unwritable_path() { return "/nonexistent-directory/obri/picture"; }

}  // namespace viewkit_test
