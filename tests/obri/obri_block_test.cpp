// The block body of the example models through the obri program.

#include <gtest/gtest.h>

#include <string>

#include "tests/obri/obri_command.h"

namespace {

using obri_test::read_file;
using ObriBlock = obri_test::command_test<>;

// Compares only the beginning and the end of the output, leaving any lines in between unchecked.
// The type counts add up to the 85 records read (1 + 24 + 12 + 6 + 6 + 1 + 6 + 8 + 1 + 12 + 8),
// also for the two forms whose header gives 0 records.
TEST_F(ObriBlock, InfoListsTheBlocksRecordsAndTheBodyInEveryForm) {
    struct {
        char const *file, *head;
    } const cases[] = {
        {"block.txt", "form text\nversion 300\nrecords 0\n"},
        {"block.bin", "form binary\nversion 300\nrecords 0\n"},
        {"block_105.bin", "form old binary\nversion 105\nrecords 85\n"},
    };
    // 6 faces with a loop and a plane each, 4 coedges a loop, 12 edges on lines, 8 vertices.
    std::string const types = "top entities 1\nrecords read 85\n"
                              "type body 1\ntype coedge 24\ntype edge 12\ntype face 6\ntype loop 6\n"
                              "type lump 1\ntype plane-surface 6\ntype point 8\ntype shell 1\n"
                              "type straight-curve 12\ntype vertex 8\n"
                              "body 1: solid body, lumps 1, shells 1, faces 6, edges 12, vertices 8, wires 0\n";
    for (auto const &c : cases) {
        int status = 0;
        std::string const out = run("info " + example(c.file), status);
        ASSERT_EQ(status, 0) << c.file << err;
        EXPECT_EQ(out.rfind(c.head, 0), 0u) << out;
        // Without this guard a shorter output would make the unsigned subtraction below wrap, and
        // substr would throw.
        ASSERT_GE(out.size(), types.size());
        EXPECT_EQ(out.substr(out.size() - types.size()), types) << c.file << "\n" << out;
    }
}

// The second conversion reads what the first wrote, so each status is asserted before going on.
TEST_F(ObriBlock, TextToBinaryToTextGivesTheBlockBack) {
    std::string const txt = example("block.txt");
    int status = 0;
    run("convert " + txt + " " + dir + "/b.bin --binary", status);
    ASSERT_EQ(status, 0);
    run("convert " + dir + "/b.bin " + dir + "/b.txt --text", status);
    ASSERT_EQ(status, 0);
    std::string const back = read_file(dir + "/b.txt"), original = read_file(txt);
    // The same records after the header lines (the date differs).
    size_t const a = back.find("body "), b = original.find("body ");
    // substr throws when given npos, so both positions must be found before the comparison.
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    // Everything from the first "body " onwards must match byte for byte, including number
    // formatting and record order.
    EXPECT_EQ(back.substr(a), original.substr(b));
}

}  // namespace
