// How the program meets its arguments and its files, every command alike: the usage for help
// and for wrong arguments (status 2), "error: CANNOT_OPEN: cannot open FILE" for a file that cannot be read
// (status 1), errors by identifier and message text, no output file left by a command that
// fails, and each body's lines labelled when a file holds several.

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <set>
#include <string>
#include <vector>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/obri/obri_command.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"

namespace {

using obri_test::files_in;
using obri_test::read_file;

// The usage of each command, as its --help prints it.
struct command_usage {
    char const *name, *usage;
} const usages[] = {
    {"contains", "FILE x y z"},
    {"convert", "IN OUT [--text|--binary] [--version N]"},
    {"draw", "FILE OUT.ppm [width height] [--view x,y,z]"},
    {"hidden", "FILE EYE TARGET [--perspective]  (points as x,y,z)"},
    {"info", "FILE"},
    {"mass", "FILE [accuracy]"},
    {"options", ""},
    {"raytest", "FILE x y z dx dy dz [radius [hits]]"},
    {"render-info", ""},
    {"romulus", "FILE [SCALE]"},
    {"rwscript", "FILE OUT"},
    {"skin", "FILE OUT [--simplify]"},
    {"version", ""},
};

std::string usage_of(std::string const &name) {
    for (command_usage const &u : usages)
        if (name == u.name)
            return "usage: obri " + name + (*u.usage ? " " : "") + u.usage + "\n";
    return "";
}

class ObriArguments : public obri_test::command_test<ModellerTest> {
protected:
    // "%name" is the example model of that name, "@name" a file of the scratch folder.
    std::string expand(std::string const &text) const {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%' && text[i] != '@') {
                out += text[i];
                continue;
            }
            size_t j = i + 1;
            while (j < text.size() && text[j] != ' ')
                ++j;
            std::string const name = text.substr(i + 1, j - i - 1);
            out += text[i] == '%' ? example(name.c_str()) : path(name.c_str());
            i = j - 1;
        }
        return out;
    }
};

struct argument_case {
    char const *args;    // % and @ as expand() takes them
    int status;
    char const *out;     // the standard output; null: the command's usage
    char const *err;     // the standard error; null: the command's usage
    std::vector<char const *> files;  // what the scratch folder holds afterwards (stderr aside)
};

TEST_F(ObriArguments, EachCommandMeetsItsArgumentsAndFilesAlike) {
    ASSERT_EQ(run("help").status, 0);
    std::string const help = run("help").out;
    ASSERT_EQ(help.rfind("usage: obri COMMAND [ARGS]\n       obri COMMAND --help\ncommands:\n", 0), 0u) << help;
    for (command_usage const &u : usages)
        EXPECT_NE(help.find(std::string("\n  ") + u.name + (*u.usage ? " " : "") + u.usage + "\n"), std::string::npos)
            << u.name;
    std::string const unknown = "obri: unknown command 'no-such-command'\n" + help;
    // Files the cases read: an empty one, a header whose entity count does not fit, a picture,
    // a save file of a point and no body.
    std::set<std::string> const inputs = {"empty.txt", "count.txt", "wide.txt", "picture.ppm", "point.txt"};
    fclose(fopen(path("empty.txt").c_str(), "wb"));
    auto const write = [&](char const *name, std::string const &bytes) {
        FILE *fp = fopen(path(name).c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), fp);
        fclose(fp);
    };
    write("count.txt", "300 0 100000000000 0\n");
    write("wide.txt", "300 0 2147483648 0\n");
    write("picture.ppm", std::string("P6\n2 1\n255\n\0\0\0\xff\xff\xff", 17));
    {
        ENTITY_LIST points;
        entity_test::operation([&] { points.add(new APOINT(1, 2, 3)); });
        FILE *fp = fopen(path("point.txt").c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(api_save_entity_list(fp, 1, points).ok());
        fclose(fp);
        EXPECT_TRUE(api_del_entity(points[0]).ok());
    }
    // The scratch folder starts with those inputs and the standard error of each run.
    argument_case const cases[] = {
        // Help and usage.
        {"", 2, "", help.c_str(), {}},
        {"--help", 0, help.c_str(), "", {}},
        {"no-such-command", 2, "", unknown.c_str(), {}},
        {"version extra", 2, "", nullptr, {}},
        {"options --all", 2, "", nullptr, {}},
        {"render-info x", 2, "", nullptr, {}},
        {"info", 2, "", nullptr, {}},
        {"info %block.txt %block.bin", 2, "", nullptr, {}},
        {"convert %block.txt", 2, "", nullptr, {}},
        {"convert %block.txt --version", 2, "", nullptr, {}},
        {"convert %block.txt @out.txt --version", 2, "", nullptr, {}},
        {"convert %block.txt @out.txt --version 3x", 2, "", nullptr, {}},
        {"convert %block.txt @out.txt --text --binary", 2, "", nullptr, {}},
        {"convert %block.txt @out.txt --text --text", 2, "", nullptr, {}},
        {"convert %block.txt @out.txt --txt", 2, "", nullptr, {}},
        {"convert %block.txt @a @b", 2, "", nullptr, {}},
        {"mass", 2, "", nullptr, {}},
        {"mass %block.txt fine", 2, "", nullptr, {}},
        {"raytest %block.txt 0 0 0 0 0 0", 2, "", nullptr, {}},
        {"raytest %block.txt 0 0 0 1 0", 2, "", nullptr, {}},
        {"contains %block.txt 1 2", 2, "", nullptr, {}},
        {"contains %block.txt 1 2 z", 2, "", nullptr, {}},
        {"hidden %block.txt 1,2 0,0,0", 2, "", nullptr, {}},
        {"hidden %block.txt 9,9,9 0,0,0 --parallel", 2, "", nullptr, {}},
        {"skin %circles.txt", 2, "", nullptr, {}},
        {"skin %circles.txt @s.txt --simple", 2, "", nullptr, {}},
        {"rwscript %block.txt", 2, "", nullptr, {}},
        {"draw %block.txt", 2, "", nullptr, {}},
        {"draw %block.txt @d.ppm 10 10 --view 1,1,1,1", 2, "", nullptr, {}},
        {"romulus", 2, "", nullptr, {}},
        {"romulus %cube.xmt -1", 2, "", nullptr, {}},
        // Arguments at their limits: a radius below the distance tolerance, a direction of no
        // length or not finite, an option given twice.
        {"raytest %block.txt -1 1.5 1 1 0 0 0", 2, "", nullptr, {}},
        {"raytest %block.txt -1 1.5 1 1 0 0 1e-7", 2, "", nullptr, {}},
        {"raytest %block.txt -1 1.5 1 1 0 0 -1", 2, "", nullptr, {}},
        {"raytest %block.txt -1 1.5 1 0 0 1e-400", 2, "", nullptr, {}},
        {"raytest %block.txt -1 1.5 1 1e400 0 0", 2, "", nullptr, {}},
        {"draw %block.txt @d.ppm --view 0,0,0", 2, "", nullptr, {}},
        {"draw %block.txt @d.ppm --view 1e400,0,0", 2, "", nullptr, {}},
        {"hidden %block.txt 1,1,1 1,1,1", 2, "", nullptr, {}},
        {"convert %block.txt @out.txt --version 300 --version 105", 2, "", nullptr, {}},
        {"convert %block.txt @out.txt --binary --version 300 --binary", 2, "", nullptr, {}},
        {"skin %circles.txt @s.txt --simplify --simplify", 2, "", nullptr, {}},
        {"draw %block.txt @d.ppm --view 1,1,1 --view 1,0,0", 2, "", nullptr, {}},
        // Plain decimal numbers only: no hexadecimal, spaces, infinities or NaNs; an accuracy
        // is a fraction.
        {"contains %block.txt 0x10 1 1", 2, "", nullptr, {}},
        {"contains %block.txt ' 1' 1 1", 2, "", nullptr, {}},
        {"contains %block.txt '1 ' 1 1", 2, "", nullptr, {}},
        {"contains %block.txt inf 1 1", 2, "", nullptr, {}},
        {"contains %block.txt 1 nan 1", 2, "", nullptr, {}},
        {"contains %block.txt 1 1 1e", 2, "", nullptr, {}},
        {"contains %block.txt 1. .5 +1", 0, "inside\n", "", {}},
        {"contains %block.txt -0.5e+1 1 1", 0, "outside\n", "", {}},
        {"mass %block.txt 1e300", 2, "", nullptr, {}},
        {"mass %block.txt 1", 2, "", nullptr, {}},
        {"mass %block.txt 0", 2, "", nullptr, {}},
        {"mass %block.txt 0x1p-20", 2, "", nullptr, {}},
        {"raytest %block.txt -1 1.5 1 1 0 0 0x1p-5", 2, "", nullptr, {}},
        {"raytest %block.txt -1 1.5 1 1 0 0 0.001 ' 1'", 2, "", nullptr, {}},
        {"raytest %block.txt -1 1.5 1 1 0 0 0.001 0x1", 2, "", nullptr, {}},
        {"draw %block.txt @d.ppm ' 20' 20", 2, "", nullptr, {}},
        {"draw %block.txt @d.ppm 20 20 --view 0x1,1,1", 2, "", nullptr, {}},
        {"hidden %block.txt ' 9,9,9' 0,0,0", 2, "", nullptr, {}},
        {"hidden %block.txt 9,9,9 0,0,0x0", 2, "", nullptr, {}},
        {"romulus %cube.xmt 0x2", 2, "", nullptr, {}},
        {"convert %block.txt @out.txt --version ' 300'", 2, "", nullptr, {}},
        // Directions of any length.
        {"raytest %block.txt -1 1.5 1 1e155 0 0", 0, "1 face thru\n5 face thru\n", "", {}},
        {"raytest %block.txt -1 1.5 1 1e-150 0 0", 0, "1 face thru\n5 face thru\n", "", {}},
        {"raytest %block.txt -1 1.5 1 1e308 0 0 1e-6", 0, "1 face thru\n5 face thru\n", "", {}},
        {"draw %block.txt @d.ppm 20 20 --view 1e155,1e155,1e155", 0, "", "", {"d.ppm"}},
        {"draw %block.txt @d.ppm 20 20 --view 1e-300,0,0", 0, "", "", {"d.ppm"}},
        // A file that cannot be read: missing, or a folder.
        {"info @none.txt", 1, "", "error: CANNOT_OPEN: cannot open @none.txt\n", {}},
        {"convert @none.txt @out.txt", 1, "", "error: CANNOT_OPEN: cannot open @none.txt\n", {}},
        {"mass @none.txt", 1, "", "error: CANNOT_OPEN: cannot open @none.txt\n", {}},
        {"raytest @none.txt 0 0 0 1 0 0", 1, "", "error: CANNOT_OPEN: cannot open @none.txt\n", {}},
        {"contains @none.txt 0 0 0", 1, "", "error: CANNOT_OPEN: cannot open @none.txt\n", {}},
        {"hidden @none.txt 9,9,9 0,0,0", 1, "", "error: CANNOT_OPEN: cannot open @none.txt\n", {}},
        {"skin @none.txt @s.txt", 1, "", "error: CANNOT_OPEN: cannot open @none.txt\n", {}},
        {"rwscript @none.txt @out.rw", 1, "", "error: CANNOT_OPEN: cannot open @none.txt\n", {}},
        {"draw @none.txt @d.ppm", 1, "", "error: CANNOT_OPEN: cannot open @none.txt\n", {}},
        {"romulus @none.txt", 1, "", "error: CANNOT_OPEN: cannot open @none.txt\n", {}},
        {"info /", 1, "", "error: CANNOT_OPEN: cannot open /\n", {}},
        {"romulus /", 1, "", "error: CANNOT_OPEN: cannot open /\n", {}},
        // An output that cannot be opened, before anything is printed.
        {"convert %block.txt @no/out.txt", 1, "", "error: CANNOT_OPEN: cannot open @no/out.txt\n", {}},
        {"skin %circles.txt @no/s.txt", 1, "", "error: CANNOT_OPEN: cannot open @no/s.txt\n", {}},
        {"rwscript %block.txt @no/out.rw", 1, "", "error: CANNOT_OPEN: cannot open @no/out.rw\n", {}},
        {"draw %block.txt @no/d.ppm", 1, "", "error: CANNOT_OPEN: cannot open @no/d.ppm\n", {}},
        // Errors by identifier and message text; a failed command leaves no output.
        {"info @empty.txt", 1, "",
         "error: API_FAILED: operation unsuccessful: no save-file header in @empty.txt\n", {}},
        {"info @count.txt", 1, "",
         "error: API_FAILED: operation unsuccessful: a count of the save-file header is out of range in @count.txt\n",
         {}},
        {"info @wide.txt", 1, "",
         "error: API_FAILED: operation unsuccessful: a count of the save-file header is out of range in @wide.txt\n",
         {}},
        {"info @picture.ppm", 1, "", "error: NOT_SAVE_FILE: @picture.ppm is not a save file\n", {}},
        {"mass @picture.ppm", 1, "", "error: NOT_SAVE_FILE: @picture.ppm is not a save file\n", {}},
        // A file without bodies.
        {"mass @point.txt", 1, "", "error: NO_BODIES: no bodies in @point.txt\n", {}},
        {"contains @point.txt 0 0 0", 1, "", "error: NO_BODIES: no bodies in @point.txt\n", {}},
        {"raytest @point.txt 0 0 0 1 0 0", 1, "", "error: NO_BODIES: no bodies in @point.txt\n", {}},
        {"hidden @point.txt 9,9,9 0,0,0", 1, "", "error: NO_BODIES: no bodies in @point.txt\n", {}},
        {"draw @point.txt @d.ppm", 1, "", "error: NO_BODIES: no bodies in @point.txt\n", {}},
        {"skin @point.txt @s.txt", 1, "", "error: NO_WIRE_BODIES: no wire bodies in @point.txt\n", {}},
        {"mass @empty.txt", 1, "",
         "error: API_FAILED: operation unsuccessful: no save-file header in @empty.txt\n", {}},
        {"convert %block.txt @late.txt --version 350", 1, "",
         "error: BAD_SAVE_VERSION: save file version illegal or later than current\n", {}},
        {"skin %block.txt @s.txt", 1, "", "error: NO_WIRE_BODIES: no wire bodies in %block.txt\n", {}},
        {"romulus @empty.txt", 1, "", "error: ROM_READ_FAILED: Failed while reading input: @empty.txt\n", {}},
        // What works writes its file and nothing beside it.
        {"convert %block.txt @out.bin --binary", 0, "", "", {"out.bin"}},
        {"skin %circles.txt @s.txt", 0, "faces 1\n", "", {"s.txt"}},
        {"draw %block.txt @d.ppm 20 20", 0, "", "", {"d.ppm"}},
    };
    for (argument_case const &c : cases) {
        std::string const args = expand(c.args);
        SCOPED_TRACE(args);
        std::string const command = args.substr(0, args.find(' '));
        std::string const usage = usage_of(command);
        for (std::string const &f : files_in(dir))
            if (!inputs.count(f))
                remove(path(f.c_str()).c_str());
        obri_test::obri_run const r = run(args);
        EXPECT_EQ(r.status, c.status) << err;
        EXPECT_EQ(r.out, c.out ? std::string(c.out) : usage);
        EXPECT_EQ(err, c.err ? expand(c.err) : usage);
        std::set<std::string> want = inputs;
        want.insert("stderr");
        for (char const *f : c.files)
            want.insert(f);
        EXPECT_EQ(files_in(dir), want);
    }
    // Each command's --help, wherever it stands, prints its usage and what it means, and does
    // nothing else.
    for (command_usage const &u : usages) {
        SCOPED_TRACE(u.name);
        std::string const name = u.name;
        std::string first;
        for (std::string const &args : {name + " --help", name + " " + path("none.txt") + " --help"}) {
            obri_test::obri_run const r = run(args);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out.rfind(usage_of(name), 0), 0u) << r.out;
            EXPECT_GT(r.out.size(), usage_of(name).size()) << "no more than the usage line";
            EXPECT_EQ(r.out.back(), '\n');
            EXPECT_EQ(err, "");
            if (first.empty())
                first = r.out;
            EXPECT_EQ(r.out, first);
        }
        // Each argument of the usage is told.
        std::string const usage = u.usage;
        for (char const *word : {"FILE", "OUT", "IN", "--text", "--binary", "--version", "--simplify", "--view",
                                 "--perspective", "accuracy", "radius", "hits", "SCALE", "width"})
            if (usage.find(word) != std::string::npos) {
                EXPECT_NE(first.find(std::string("  ") + word, usage_of(name).size()), std::string::npos) << word;
            }
    }
    // convert's help says that OUT's name does not choose the form.
    EXPECT_NE(run("convert --help").out.find("IN's form, whatever OUT is called"), std::string::npos);
}

// Input that is not a plain file (a pipe, standard input) reads as the file itself would.
TEST_F(ObriArguments, APipeReadsAsItsFile) {
    for (char const *model : {"block.txt", "block.bin", "holed_block.txt"}) {
        SCOPED_TRACE(model);
        std::string const file = example(model);
        obri_test::obri_run const direct = run("info " + file);
        ASSERT_EQ(direct.status, 0) << err;
        obri_test::obri_run const piped = run("info /dev/stdin < " + file);
        EXPECT_EQ(piped.status, 0) << err;
        EXPECT_EQ(piped.out, direct.out);
        obri_test::obri_run const through = run("mass /dev/stdin < " + file);
        EXPECT_EQ(through.status, 0) << err;
        EXPECT_EQ(through.out, run("mass " + file).out);
    }
}

// What a pipe or device gives is read only as far as a save file can go: input whose first
// bytes are no save file (zeros, a stream of "y"), a text file followed by a zero byte, a binary one by
// megabytes of zeros, and anything beyond 256 MiB are refused at once; a save or transmit file
// reads as itself.
TEST_F(ObriArguments, APipeIsReadNoFurtherThanASaveFileGoes) {
    std::string const block = example("block.txt"), bin = example("block.bin");
    struct row {
        std::string producer, args;
        int status;
        std::string out, err;
    } const rows[] = {
        {"cat /dev/zero", "info /dev/stdin", 1, "", "error: NOT_SAVE_FILE: /dev/stdin is not a save file\n"},
        {"true", "info /dev/zero", 1, "", "error: NOT_SAVE_FILE: /dev/zero is not a save file\n"},
        {"yes", "info /dev/stdin", 1, "", "error: NOT_SAVE_FILE: /dev/stdin is not a save file\n"},
        {"yes", "mass /dev/stdin", 1, "", "error: NOT_SAVE_FILE: /dev/stdin is not a save file\n"},
        {"(cat " + block + "; cat /dev/zero)", "info /dev/stdin", 1, "",
         "error: NOT_SAVE_FILE: /dev/stdin is not a save file\n"},
        {"(cat " + bin + "; cat /dev/zero)", "info /dev/stdin", 1, "",
         "error: NOT_SAVE_FILE: /dev/stdin is not a save file\n"},
        {"yes 1", "info /dev/stdin", 1, "",
         "error: INPUT_TOO_LARGE: /dev/stdin gives more than 256 MiB, the most read from a pipe\n"},
        {"yes", "romulus /dev/stdin", 1, "",
         "error: INPUT_TOO_LARGE: /dev/stdin gives more than 256 MiB, the most read from a pipe\n"},
        {"cat " + block, "info /dev/stdin", 0, run("info " + block).out, ""},
        {"cat " + bin, "mass /dev/stdin", 0, run("mass " + bin).out, ""},
        {"cat " + example("block_105.bin"), "info /dev/stdin", 0, run("info " + example("block_105.bin")).out, ""},
        {"cat " + example("cube.xmt"), "romulus /dev/stdin", 0, run("romulus " + example("cube.xmt")).out, ""},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.producer + " | " + r.args);
        std::string const cmd = r.producer + " | " + OBRI_EXE + " " + r.args + " 2>" + path("stderr");
        FILE *p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string const out = obri_test::read_stream(p);
        int const st = pclose(p);
        EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, r.status);
        EXPECT_EQ(out, r.out);
        EXPECT_EQ(read_file(path("stderr")), r.err);
    }
}

// In a parallel view only the direction from the target to the eye counts, however far or near
// the eye is (within resabs of the target it failed with PHL_COMPUTE_FAILED); in any view the eye
// may not be the target.
TEST_F(ObriArguments, AParallelEyeCountsByItsDirectionOnly) {
    struct row {
        char const *model, *far, *near;
    } const rows[] = {
        {"block.txt", "1e308,0,0", "10,0,0"},
        {"block.txt", "-1e308,-1e308,1e308", "-10,-10,10"},
        {"holed_block.txt", "2,1.5,1e300", "2,1.5,20"},
        {"block.txt", "1e-300,0,0", "10,0,0"},
        {"block.txt", "4e-7,0,3e-7", "4,0,3"},
        {"block.txt", "-3e-12,-4e-12,5e-12", "-3,-4,5"},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(std::string(r.model) + " " + r.far);
        std::string const file = example(r.model);
        std::string const target = r.far[0] == '2' ? " 2,1.5,1" : " 0,0,0";
        obri_test::obri_run const far = run("hidden " + file + " " + r.far + target);
        EXPECT_EQ(far.status, 0) << err;
        obri_test::obri_run const near = run("hidden " + file + " " + r.near + target);
        ASSERT_EQ(near.status, 0) << err;
        EXPECT_EQ(far.out, near.out);
    }
    // The picture from a direction of huge or tiny length is the one from its unit vector.
    std::string const file = example("block.txt");
    ASSERT_EQ(run("draw " + file + " " + path("unit.ppm") + " 40 30 --view 0.6,0,0.8").status, 0) << err;
    for (char const *view : {"6e155,0,8e155", "6e-300,0,8e-300"}) {
        SCOPED_TRACE(view);
        ASSERT_EQ(run("draw " + file + " " + path("far.ppm") + " 40 30 --view " + view).status, 0) << err;
        EXPECT_EQ(read_file(path("far.ppm")), read_file(path("unit.ppm")));
    }
}

// Views the hidden lines cannot hold are refused: a perspective eye within resabs of its target
// with the usage, an eye or target beyond 1e154 (where the view's squared distances overflow)
// with VALUE_OUT_RANGE and what the view needs (both failed with PHL_COMPUTE_FAILED). An eye
// within resabs of its target in a parallel view looks along its direction.
TEST_F(ObriArguments, HiddenRefusesViewsItCannotHold) {
    std::string const file = example("block.txt");
    std::string const far = "error: VALUE_OUT_RANGE: value out of range: the hidden lines of 1 body seen from ";
    struct row {
        char const *args;
        int status;
        std::string error;
    } const rows[] = {
        {"9.9999999,7.9999999,5.9999999 10,8,6 --perspective", 2, ""},
        {"1e-200,0,0 0,0,0 --perspective", 2, ""},
        {"1e155,8,6 0,0,0 --perspective", 1,
         far + "1e155,8,6 (the eye and the target must lie within 1e154 of the origin and of each other)\n"},
        {"1e200,1,1 1e200,0,0", 1, far + "1e200,1,1 (the target must lie within 1e154 of the origin)\n"},
        {"1e154,8,6 0,0,0 --perspective", 0, ""},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.args);
        obri_test::obri_run const got = run("hidden " + file + " " + r.args);
        EXPECT_EQ(got.status, r.status) << err;
        if (r.status == 2)
            EXPECT_EQ(err.rfind("usage: obri hidden", 0), 0u) << err;
        else
            EXPECT_EQ(err, r.error);
    }
    obri_test::obri_run const near = run("hidden " + file + " 10,8,6 9.9999999,7.9999999,5.9999999");
    EXPECT_EQ(near.status, 0) << err;
    EXPECT_EQ(near.out, run("hidden " + file + " 1,1,1 0,0,0").out);
}

// The lines of mass, contains and raytest for a file of two blocks, 1 apart along x, say which
// body each is for; for one body they go bare.
TEST_F(ObriArguments, LinesForSeveralBodiesNameTheirBody) {
    ENTITY_LIST list;
    entity_test::operation([&] {
        list.add(obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)).body);
        list.add(obri_test::make_block_body(position(2, 0, 0), position(4, 1, 1)).body);
    });
    std::string const two = path("two.txt");
    FILE *fp = fopen(two.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(api_save_entity_list(fp, 1, list).ok());
    fclose(fp);
    struct row {
        std::string args, out;
    } const rows[] = {
        {"mass " + two,
         "body 1: volume 1\nbody 1: centroid 0.5 0.5 0.5\nbody 1: area 6\n"
         "body 2: volume 2\nbody 2: centroid 3 0.5 0.5\nbody 2: area 10\n"},
        {"contains " + two + " 3 0.5 0.5", "body 1: outside\nbody 2: inside\n"},
        {"contains " + two + " 1 0.5 0.5", "body 1: on\nbody 2: outside\n"},
        {"raytest " + two + " -1 0.5 0.5 1 0 0",
         "body 1: 1 face thru\nbody 1: 2 face thru\nbody 2: 3 face thru\nbody 2: 5 face thru\n"},
        {"mass " + example("block.txt"), "volume 24\ncentroid 2 1.5 1\narea 52\n"},
        {"contains " + example("block.txt") + " 1 1 1", "inside\n"},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.args);
        int status = -1;
        EXPECT_EQ(run(r.args, status), r.out);
        EXPECT_EQ(status, 0) << err;
    }
    for (int i = 0; i < list.count(); ++i)
        EXPECT_TRUE(api_del_entity(list[i]).ok());
}

}  // namespace
