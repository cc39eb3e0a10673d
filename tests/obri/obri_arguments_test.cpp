// How the program meets its arguments and its files, every command alike: the usage for help
// and for wrong arguments (status 2), "error: cannot open FILE" for a file that cannot be read
// (status 1), errors by identifier and message text, no output file left by a command that
// fails, and each body's lines labelled when a file holds several.

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <set>
#include <string>
#include <vector>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/obri/obri_command.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"

namespace {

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

// The files a folder holds, by name.
std::set<std::string> files_in(std::string const &dir) {
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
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
    std::string const empty = path("empty.txt");
    fclose(fopen(empty.c_str(), "wb"));
    // The scratch folder starts with the empty file and the standard error of each run.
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
        // A file that cannot be read: missing, or a folder.
        {"info @none.txt", 1, "", "error: cannot open @none.txt\n", {}},
        {"convert @none.txt @out.txt", 1, "", "error: cannot open @none.txt\n", {}},
        {"mass @none.txt", 1, "", "error: cannot open @none.txt\n", {}},
        {"raytest @none.txt 0 0 0 1 0 0", 1, "", "error: cannot open @none.txt\n", {}},
        {"contains @none.txt 0 0 0", 1, "", "error: cannot open @none.txt\n", {}},
        {"hidden @none.txt 9,9,9 0,0,0", 1, "", "error: cannot open @none.txt\n", {}},
        {"skin @none.txt @s.txt", 1, "", "error: cannot open @none.txt\n", {}},
        {"rwscript @none.txt @out.rw", 1, "", "error: cannot open @none.txt\n", {}},
        {"draw @none.txt @d.ppm", 1, "", "error: cannot open @none.txt\n", {}},
        {"romulus @none.txt", 1, "", "error: cannot open @none.txt\n", {}},
        {"info /", 1, "", "error: cannot open /\n", {}},
        {"romulus /", 1, "", "error: cannot open /\n", {}},
        // An output that cannot be opened, before anything is printed.
        {"convert %block.txt @no/out.txt", 1, "", "error: cannot open @no/out.txt\n", {}},
        {"skin %circles.txt @no/s.txt", 1, "", "error: cannot open @no/s.txt\n", {}},
        {"rwscript %block.txt @no/out.rw", 1, "", "error: cannot open @no/out.rw\n", {}},
        {"draw %block.txt @no/d.ppm", 1, "", "error: cannot open @no/d.ppm\n", {}},
        // Errors by identifier and message text; a failed command leaves no output.
        {"info @empty.txt", 1, "",
         "error: API_FAILED: operation unsuccessful: no save-file header in @empty.txt\n", {}},
        {"mass @empty.txt", 1, "",
         "error: API_FAILED: operation unsuccessful: no save-file header in @empty.txt\n", {}},
        {"convert %block.txt @late.txt --version 350", 1, "",
         "error: BAD_SAVE_VERSION: save file version illegal or later than current\n", {}},
        {"skin %block.txt @s.txt", 1, "", "error: no wire bodies in %block.txt\n", {}},
        {"romulus @empty.txt", 1, "", "error: ROM_READ_FAILED: Failed while reading input\n", {}},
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
            if (f != "empty.txt")
                remove(path(f.c_str()).c_str());
        obri_test::obri_run const r = run(args);
        EXPECT_EQ(r.status, c.status) << err;
        EXPECT_EQ(r.out, c.out ? std::string(c.out) : usage);
        EXPECT_EQ(err, c.err ? expand(c.err) : usage);
        std::set<std::string> want = {"empty.txt", "stderr"};
        for (char const *f : c.files)
            want.insert(f);
        EXPECT_EQ(files_in(dir), want);
    }
    // Each command's --help, wherever it stands, prints its usage and does nothing else.
    for (command_usage const &u : usages) {
        SCOPED_TRACE(u.name);
        std::string const name = u.name;
        for (std::string const &args : {name + " --help", name + " " + path("none.txt") + " --help"}) {
            obri_test::obri_run const r = run(args);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, usage_of(name));
            EXPECT_EQ(err, "");
        }
    }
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
