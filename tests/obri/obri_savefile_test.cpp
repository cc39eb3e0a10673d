/*
 * Checks the info and convert commands on save files in text, binary and old binary form. Most
 * tests convert a file to some form and version and then read the result with info or a second
 * convert, so writing and reading are tested together. A conversion whose output a later step
 * reads is checked with ASSERT, because the rest would mean nothing without it. The expected
 * status is 0 for success, 1 for a file or version that is refused and 2 for missing arguments.
 * Where a save is refused for what the file holds, the test also checks that no output file is
 * left.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "tests/obri/obri_command.h"
#include "tests/support/save_files.h"

namespace {

using obri_test::without_date;

using ObriRun = obri_test::obri_run;
using obri_test::read_file;

// The length is passed explicitly and the mode is binary, so zero bytes and line ends go out
// unchanged, as the shortened binary file needs. A failed open is recorded as a failure but
// returns from this helper only; the calling test carries on.
void write_file(std::string const &path, std::string const &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

using ObriFiles = obri_test::command_test<>;

TEST_F(ObriFiles, InfoListsTheExampleInEveryForm) {
    struct Case {
        char const *file;
        char const *form;
        char const *version;
    } const cases[] = {{"entity_ptrs.txt", "form text\n", "version 300\nrecords 0\n"},
                       {"entity_ptrs.bin", "form binary\n", "version 300\nrecords 0\n"},
                       {"entity_ptrs_105.bin", "form old binary\n", "version 105\nrecords 6\n"}};
    for (Case const &c : cases) {
        ObriRun r = run("info " + example(c.file));
        ASSERT_EQ(r.status, 0) << c.file << r.err;
        // rfind with position 0 can match only at the very start, so this demands that the form is
        // the first line printed.
        EXPECT_EQ(r.out.rfind(c.form, 0), 0u) << r.out;
        EXPECT_NE(r.out.find(c.version), std::string::npos) << r.out;
        // The counts add up, 3 + 1 + 1 + 1 = 6 records read, in all three files, although the
        // header count is 0 in the version 300 files and 6 in the version 105 one. As one string,
        // it also fixes the order of the types and allows no line between them.
        std::string const types = "records read 6\ntype entity_ptr 3\ntype hbl-attrib 1\ntype kw-attrib 1\ntype sys-attrib 1\n";
        EXPECT_NE(r.out.find(types), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("0x"), std::string::npos);
    }
    ObriRun r = run("info " + example("entity_ptrs.txt"));
    EXPECT_NE(r.out.find("product OBRI example\nmade by OBRI 3.0 NT\n"), std::string::npos) << r.out;
}

TEST_F(ObriFiles, TextToBinaryToTextGivesTheFileBack) {
    std::string const txt = example("entity_ptrs.txt");
    ASSERT_EQ(run("convert " + txt + " " + path("m.bin") + " --binary").status, 0);
    EXPECT_EQ(read_file(path("m.bin")).rfind("OBRI BinaryFile", 0), 0u);
    ASSERT_EQ(run("convert " + path("m.bin") + " " + path("m.txt") + " --text").status, 0);
    // A header carries a date, as the one written out for unknown.txt below shows, so both sides
    // go through without_date before they are compared.
    EXPECT_EQ(without_date(read_file(path("m.txt"))), without_date(read_file(txt)));
    // Without a form the input's is kept.
    ASSERT_EQ(run("convert " + path("m.bin") + " " + path("same.bin")).status, 0);
    EXPECT_EQ(read_file(path("same.bin")).rfind("OBRI BinaryFile", 0), 0u);
}

TEST_F(ObriFiles, AnOldVersionIsWrittenWithoutTheMagicTextAndReadBack) {
    ASSERT_EQ(run("convert " + example("entity_ptrs.txt") + " " + path("old.bin") + " --binary --version 105").status, 0);
    std::string const bytes = read_file(path("old.bin"));
    // Searched for in the whole file, not just at its start as in the test above. With no such
    // text to go by, info must still name the form and version, which the next run checks.
    EXPECT_EQ(bytes.find("OBRI BinaryFile"), std::string::npos);
    ObriRun r = run("info " + path("old.bin"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("form old binary\nversion 105\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("type entity_ptr 3\n"), std::string::npos) << r.out;
}

// A record of a type the program does not know is kept: each form that can hold it writes it so
// that it reads back; the old binary form cannot, and the save is refused, leaving no file.
TEST_F(ObriFiles, AnUnknownRecordIsWrittenReadablyOrNotAtAll) {
    // The header's strings are preceded by their lengths, 12 for "OBRI example", 11 for "OBRI 3.0
    // NT" and 24 for the date, so changing one means changing its number too. The single record
    // has a made-up type name.
    write_file(path("unknown.txt"),
               "300 0 1 0           \n12 OBRI example 11 OBRI 3.0 NT 24 Mon Dec 21 21:19:35 2026\n"
               "1 9.999999999999999547e-07 1.000000000000000036e-10\nmystery_thing $-1 #\nEnd-of-OBRI-data\n");
    struct Case {
        char const *file;
        char const *args;
    } const readable[] = {{"u.txt", "--text"},
                          {"u.bin", "--binary"},
                          {"u106.bin", "--binary --version 106"},
                          {"u105.txt", "--text --version 105"}};
    // Version 105 is in this list as text and in the refused list below as binary: it is the old
    // binary form that cannot hold the record, not the version alone.
    for (Case const &c : readable) {
        SCOPED_TRACE(c.args);
        ASSERT_EQ(run("convert " + path("unknown.txt") + " " + path(c.file) + " " + c.args).status, 0) << err;
        ObriRun r = run("info " + path(c.file));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("records read 1\ntype mystery_thing 1\n"), std::string::npos) << r.out;
    }
    for (char const *version : {"105", "104"}) {
        SCOPED_TRACE(version);
        ObriRun old = run("convert " + path("unknown.txt") + " " + path("old.bin") + " --binary --version " + version);
        EXPECT_EQ(old.status, 1);
        EXPECT_EQ(old.err, "error: UNKNOWN_ENTITY: unknown entity type(s) found\n");
        // No readable case above writes old.bin, so a file found here could come only from a
        // refused save.
        EXPECT_EQ(fopen(path("old.bin").c_str(), "rb"), nullptr);
    }
}

// A file with history converts with its history in every form and version that holds one: read
// back into this release's text it is the file again, history section and the records only the
// history names included. A version before the section's is refused, leaving no file.
TEST_F(ObriFiles, ConvertKeepsTheHistoryOrRefuses) {
    std::string const file = std::string(OBRI_CORPUS_DIR) + "/restore_text/block_history_300.txt";
    std::string const original = without_date(read_file(file));
    // Guards the input: if the file held no history, the round trips below could succeed without
    // showing that one is kept.
    ASSERT_NE(original.find("history_stream"), std::string::npos);
    for (char const *args : {"--text", "--binary", "--text --version 200", "--binary --version 200",
                             "--text --version 107", "--binary --version 107", "--text --version 106",
                             "--binary --version 106", "--text --version 105", "--binary --version 105"}) {
        // The name "out" has no extension and is used for text and binary alike, so the second
        // convert has to find the form from the contents.
        SCOPED_TRACE(args);
        ASSERT_EQ(run("convert " + file + " " + path("out") + " " + args).status, 0) << err;
        ASSERT_EQ(run("convert " + path("out") + " " + path("back.txt") + " --text").status, 0) << err;
        // Compared inside EXPECT_TRUE, so a failure prints the file read back once instead of both
        // long texts.
        EXPECT_TRUE(without_date(read_file(path("back.txt"))) == original) << read_file(path("back.txt"));
    }
    // 104 is the version just below the oldest that holds a history: 105 passes in the loop above,
    // and the error names the same limit as 1.5.
    for (char const *args : {"--text --version 104", "--binary --version 104"}) {
        SCOPED_TRACE(args);
        ObriRun early = run("convert " + file + " " + path("early") + " " + args);
        EXPECT_EQ(early.status, 1);
        EXPECT_EQ(early.err, "error: HM_SAVE_EARLY_VERSION: Cannot save history in save format earlier than 1.5\n");
        EXPECT_EQ(fopen(path("early").c_str(), "rb"), nullptr);
    }
}

// info says whether a file holds a history by what it holds: a file of version 105 or 106 keeps
// its history under a header whose flag is 0, and says "history 1" all the same, read from the
// file or through a pipe; a file without one says 0.
TEST_F(ObriFiles, InfoTellsTheHistoryAFileHolds) {
    std::string const file = std::string(OBRI_CORPUS_DIR) + "/restore_text/block_history_300.txt";
    struct row {
        // The block.txt rows are the counterpart: without them an info that printed "history 1"
        // for every file would pass.
        std::string in, args, history;
    } const rows[] = {
        {file, "--text --version 105", "history 1\n"},   {file, "--binary --version 105", "history 1\n"},
        {file, "--text --version 106", "history 1\n"},   {file, "--binary --version 106", "history 1\n"},
        {file, "--text --version 107", "history 1\n"},   {file, "--binary", "history 1\n"},
        {example("block.txt"), "--text --version 105", "history 0\n"},
        {example("block.txt"), "--binary --version 106", "history 0\n"},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.in + " " + r.args);
        ASSERT_EQ(run("convert " + r.in + " " + path("out") + " " + r.args).status, 0) << err;
        // A pipe cannot be rewound, so this variant needs info to find the history in a single
        // forward read. The pipeline's exit status is that of its last command, so pclose reports
        // on info and not on cat.
        std::string const piped = "cat " + path("out") + " | " + OBRI_EXE + " info /dev/stdin";
        for (std::string const &cmd : {std::string(OBRI_EXE) + " info " + path("out"), piped}) {
            SCOPED_TRACE(cmd);
            std::string out;
            // If popen fails, out stays empty and the search for the history line below ends the
            // test.
            if (FILE *p = popen(cmd.c_str(), "r")) {
                out = obri_test::read_stream(p);
                EXPECT_EQ(pclose(p), 0);
            }
            // The leading newline ties the match to the start of a line; at + 1 then skips it, and
            // as many characters as the row expects are compared.
            size_t const at = out.find("\nhistory ");
            ASSERT_NE(at, std::string::npos) << out;
            EXPECT_EQ(out.substr(at + 1, r.history.size()), r.history) << out;
        }
    }
}

// A record that only the data kept after another record's names is in the file: the old binary
// form, which cannot write that data, refuses the save; the old text form writes both.
TEST_F(ObriFiles, TheOldBinaryFormLeavesOutNoRecord) {
    std::string const file = std::string(OBRI_CORPUS_DIR) + "/restore_text/unused-point-beyond-a-skipped-history.txt";
    ObriRun r = run("info " + file);
    ASSERT_EQ(r.status, 0) << err;
    // Establishes that the input has two point records, so that the same count after the text
    // conversion shows that neither was lost.
    ASSERT_NE(r.out.find("records read 2\ntype point 2\n"), std::string::npos) << r.out;
    ASSERT_EQ(run("convert " + file + " " + path("old.txt") + " --text --version 105").status, 0) << err;
    r = run("info " + path("old.txt"));
    EXPECT_NE(r.out.find("records read 2\ntype point 2\n"), std::string::npos) << r.out;
    ObriRun old = run("convert " + file + " " + path("old.bin") + " --binary --version 105");
    EXPECT_EQ(old.status, 1);
    EXPECT_EQ(old.err, "error: UNKNOWN_ENTITY: unknown entity type(s) found\n");
    EXPECT_EQ(fopen(path("old.bin").c_str(), "rb"), nullptr);
}

TEST_F(ObriFiles, ErrorsEndWithTheirIdentifier) {
    // 350 is later than the 300 that the example files carry, so the save itself is refused,
    // although the input can be read.
    ObriRun later = run("convert " + example("entity_ptrs.txt") + " " + path("x.txt") + " --version 350");
    EXPECT_EQ(later.status, 1);
    EXPECT_EQ(later.err, "error: BAD_SAVE_VERSION: save file version illegal or later than current\n");
    std::string const text = read_file(example("entity_ptrs.txt"));
    // Forty bytes are more than an end marker line such as the one in unknown.txt, 16 characters
    // and a newline, so a file ending that way loses part of what precedes the marker as well.
    write_file(path("cut.txt"), text.substr(0, text.size() - 40));
    ObriRun cut = run("info " + path("cut.txt"));
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "error: RESTORE_EOF: unexpected end of restore file: " + path("cut.txt") + "\n");
    std::string const binary = read_file(example("entity_ptrs.bin"));
    // The binary form is cut as well and must give the same identifier, with the file's path at
    // the end of the message.
    write_file(path("cut.bin"), binary.substr(0, binary.size() - 9));
    ObriRun cutb = run("info " + path("cut.bin"));
    EXPECT_EQ(cutb.status, 1);
    EXPECT_EQ(cutb.err, "error: RESTORE_EOF: unexpected end of restore file: " + path("cut.bin") + "\n");
    // A missing file is an error of the run, status 1, whereas a command short of arguments gives
    // the usage status 2.
    EXPECT_EQ(run("info " + path("missing.txt")).status, 1);
    EXPECT_EQ(run("info").status, 2);
    EXPECT_EQ(run("convert onlyone").status, 2);
}

}  // namespace
