// The program over every file of the fuzz corpus, as a user would run it on files of any kind:
// a file that restores saves the same text again after a second restore, converts to every form
// and version with its records and its history or is refused, and no command on any file
// crashes or (in the sanitizer build) draws a report.

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <tuple>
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

std::vector<std::string> every_file() {
    std::vector<std::string> all = save_files();
    std::vector<std::string> more = files_of("read_romulus");
    all.insert(all.end(), more.begin(), more.end());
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

// Whether a save file holds a history section, and whether it holds history records (the
// section's markers and the records' names are written as text in every form, the markers in
// parts in the binary forms).
bool holds_history_section(std::string const &bytes) { return bytes.find("History") != std::string::npos; }
bool holds_history(std::string const &bytes) {
    return bytes.find("history_stream") != std::string::npos || bytes.find("delta_state") != std::string::npos;
}

// What `obri info` says of the records: the top entities, the records read and each type's count.
std::string record_counts(std::string const &info) {
    std::string counts;
    size_t at = 0;
    while (at < info.size()) {
        size_t end = info.find('\n', at);
        end = end == std::string::npos ? info.size() : end + 1;
        std::string const line = info.substr(at, end - at);
        if (line.rfind("top entities ", 0) == 0 || line.rfind("records read ", 0) == 0 || line.rfind("type ", 0) == 0)
            counts += line;
        at = end;
    }
    return counts;
}

class CorpusSaveFile : public obri_test::command_test<testing::TestWithParam<std::string>> {};

TEST_P(CorpusSaveFile, SavesTheSameAfterASecondRestore) {
    std::string const file = GetParam();
    if (run("info " + file).status != 0)
        GTEST_SKIP() << "does not restore";
    // A conversion keeps the history: a file whose history does not restore is refused.
    if (holds_history_section(read_file(file)) && run("convert " + file + " " + path("once") + " --text").status == 1)
        GTEST_SKIP() << "its history does not restore";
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

// The top entities and the line of each top body that `obri info` prints.
std::string tops_and_bodies(std::string const &info) {
    std::string kept;
    size_t at = 0;
    while (at < info.size()) {
        size_t end = info.find('\n', at);
        end = end == std::string::npos ? info.size() : end + 1;
        std::string const line = info.substr(at, end - at);
        if (line.rfind("top entities ", 0) == 0 || line.rfind("body ", 0) == 0)
            kept += line;
        at = end;
    }
    return kept;
}

// Every save version whose layout differs from its neighbours', and each form.
char const *const every_version[] = {"300", "202", "201", "200", "108", "107", "106",
                                     "105", "104", "103", "102", "101", "100"};

class CorpusConversion
    : public obri_test::command_test<testing::TestWithParam<std::tuple<std::string, char const *>>> {};

std::string conversion_name(testing::TestParamInfo<std::tuple<std::string, char const *>> const &info) {
    std::string const name = case_name(testing::TestParamInfo<std::string>(std::get<0>(info.param), info.index));
    return name + (std::string(std::get<1>(info.param)) == "--text" ? "_text" : "_binary");
}

// Converted to the form at every version, a file that restores reads back with the top entities,
// records and records of each type it had, and with history records when it had them; or the
// conversion is refused with one error line and leaves no file. Below 105 each top entity is
// its own unit with all it reaches, so that a record two tops share comes back twice: there the
// top entities and the bodies are compared. A version before the history section's refuses a
// file with history.
TEST_P(CorpusConversion, ReadsBackTheSameOrIsRefused) {
    std::string const file = std::get<0>(GetParam());
    std::string const form = std::get<1>(GetParam());
    obri_test::obri_run const info = run("info " + file);
    if (info.status != 0)
        GTEST_SKIP() << "does not restore";
    std::string const counts = record_counts(info.out), tops = tops_and_bodies(info.out);
    bool const history = holds_history(read_file(file));
    std::string const out = path("out");
    for (char const *version : every_version) {
        SCOPED_TRACE(form + " --version " + version);
        remove(out.c_str());
        obri_test::obri_run const r = run("convert " + file + " " + out + " " + form + " --version " + version);
        bool const early = atoi(version) < 105;
        if (r.status != 0 || (early && history)) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(err.rfind("error: ", 0), 0u) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_EQ(fopen(out.c_str(), "rb"), nullptr);
            continue;
        }
        obri_test::obri_run const back = run("info " + out);
        ASSERT_EQ(back.status, 0) << err;
        if (early)
            EXPECT_EQ(tops_and_bodies(back.out), tops);
        else
            EXPECT_EQ(record_counts(back.out), counts);
        EXPECT_EQ(holds_history(read_file(out)), history);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusConversion,
                         testing::Combine(testing::ValuesIn(save_files()), testing::Values("--text", "--binary")),
                         conversion_name);


class CorpusFile : public obri_test::command_test<testing::TestWithParam<std::string>> {
protected:
    // Ends with 0 or 1 (2 would be a usage error: each command here is well formed), and writes no report of a fault, a leak or undefined behaviour.
    void expect_clean(std::string const &args) {
        SCOPED_TRACE(args);
        obri_run const r = run(args);
        EXPECT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << "\n" << err;
        EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
        EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
    }
    using obri_run = obri_test::obri_run;
};

TEST_P(CorpusFile, EveryCommandEndsCleanly) {
    std::string const f = GetParam();
    char const *const commands[] = {
        "info %",
        "convert % @out.txt --text",
        "convert % @out.bin --binary",
        "convert % @old.bin --binary --version 105",
        "convert % @early.txt --text --version 104",
        "mass %",
        "raytest % -2 0.5 0.5 1 0 0 0.25",
        "contains % 0.5 0.5 0.5",
        "hidden % 10,7,5 0,0,0",
        "skin % @skin.txt",
        "rwscript % @out.rw",
        "draw % @out.ppm 24 16",
        "romulus %",
    };
    for (char const *c : commands) {
        std::string args;
        for (char const *p = c; *p; ++p) {
            if (*p == '%')
                args += f;
            else if (*p == '@')
                args += dir + "/";
            else
                args += *p;
        }
        expect_clean(args);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusFile, testing::ValuesIn(every_file()), case_name);

// The commands that read no file, once; without a command, the usage (status 2).
TEST(ObriCorpus, CommandsWithoutAFileEndCleanly) {
    for (char const *args : {"version", "options", "render-info", ""}) {
        SCOPED_TRACE(args);
        obri_test::obri_run const r = obri_test::run_obri(args, "&1");
        EXPECT_EQ(r.status, *args ? 0 : 2);
        EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("runtime error"), std::string::npos) << r.out;
    }
}

}  // namespace
