// The program over every file of the fuzz corpus, as a user would run it on files of any kind:
// a file that restores saves the same text again after a second restore.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/obri/obri_command.h"
#include "tests/support/save_files.h"

namespace {

using obri_test::read_file;
using obri_test::without_date;

// The files of the corpus folders, sorted; sub is the folder below the corpus.
std::vector<std::string> files_of(char const *sub) {
    std::vector<std::string> names;
    std::string const dir = std::string(OBRI_CORPUS_DIR) + "/" + sub;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> save_files() {
    std::vector<std::string> all;
    for (char const *sub : {"restore_text", "restore_binary", "restore_history"}) {
        std::vector<std::string> some = files_of(sub);
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

// A test name from a path: its folder and file, letters and digits only.
std::string case_name(testing::TestParamInfo<std::string> const &info) {
    std::string const &p = info.param;
    size_t const slash = p.rfind('/', p.rfind('/') - 1);
    std::string name;
    for (char c : p.substr(slash + 1))
        name += isalnum((unsigned char)c) ? c : '_';
    return name;
}

class CorpusSaveFile : public obri_test::command_test<testing::TestWithParam<std::string>> {};

TEST_P(CorpusSaveFile, SavesTheSameAfterASecondRestore) {
    std::string const file = GetParam();
    if (run("info " + file).status != 0)
        GTEST_SKIP() << "does not restore";
    for (char const *form : {"--text", "--binary"}) {
        SCOPED_TRACE(form);
        std::string const once = path("once"), twice = path("twice"), thrice = path("thrice");
        ASSERT_EQ(run("convert " + file + " " + once + " " + form).status, 0) << err;
        ASSERT_EQ(run("convert " + once + " " + twice + " " + form).status, 0) << err;
        ASSERT_EQ(run("convert " + twice + " " + thrice + " " + form).status, 0) << err;
        std::string const first = without_date(read_file(once));
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first == without_date(read_file(twice))) << "the second save differs from the first";
        EXPECT_TRUE(first == without_date(read_file(thrice))) << "the third save differs from the first";
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSaveFile, testing::ValuesIn(save_files()), case_name);

}  // namespace
