// The debugger commands: the help text, the stream they write to and which streams dbopen
// closes, lists, unknown names, null arguments, saving to the stream and the debugger output.

#include "kernel/geomhusk/debugger_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/win32/debug_output.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using entity_test::captured_file;
using entity_test::operation;

// Pointers print as addresses or as offsets from a fixed reference: the text after a type
// name up to the end of its line is masked.
std::string masked(std::string s) {
    // Turns "  0: tent 0x12" into "  0: tent <p>". The search goes on from the start of the mask,
    // past the key just found, so each pass moves forward and the loop ends.
    std::string const key = ": tent ";
    for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at)) {
        at += key.size();
        // Without a closing newline this is npos, and replace then masks through to the end of the
        // string.
        size_t const end = s.find('\n', at);
        s.replace(at, end - at, "<p>");
    }
    return s;
}

// dbfile on a captured file for the test, back on standard error after.
class DebuggerCommands : public ModellerTest {
protected:
    captured_file out;
    void SetUp() override {
        ModellerTest::SetUp();
        // The commands write to this global stream, so a test may point it at another captured
        // file at any time; TearDown puts it back.
        dbfile = out.fp();
    }
    void TearDown() override {
        // Captured files go away with the test or the fixture, so the global must not be left
        // pointing at one of them.
        dbfile = dberr;
        clear_debug_output();
        ModellerTest::TearDown();
    }
};

// Compared to the character, so any change to a command's line, its padding or the blank lines
// must be made here too. No blank line stands between the ENTITY_LIST routines and the Debug
// Routines heading.
TEST_F(DebuggerCommands, HelpText) {
    dbhelp();
    EXPECT_EQ(out.text(),
              "Output Streams\n"
              "-------------\n"
              "dbfile                   Debug stream\n"
              "dbout                    stdout\n"
              "dberr                    stderr\n"
              "\n"
              "Geometry Routines\n"
              "--------------\n"
              "dbuvec( unit_vector * )  Debug a unit_vector\n"
              "dbvec( vector * )        Debug a vector\n"
              "dbpos( position * )      Debug a position\n"
              "dbtransf( transf * )     Debug a transf\n"
              "dbcurve( curve * )       Debug a curve\n"
              "dbpcurve( pcurve * )     Debug a pcurve\n"
              "dbsurface( surface * )   Debug a surface\n"
              "dblaw( law * )           Debug a law\n"
              "\n"
              "ENTITY Routines\n"
              "--------------\n"
              "dbent( ENTITY * )        Debug an ENTITY\n"
              "dbentall( ENTITY * )     Debug ENTITY, siblings, and children\n"
              "dbentallsz( ENTITY * )   Debug size for ENTITY, siblings, and children\n"
              "dbentkids( ENTITY * )    Debug ENTITY and children\n"
              "dbsave( ENTITY * )       Save an ENTITY to dbfile\n"
              "\n"
              "ENTITY_LIST Routines\n"
              "--------------\n"
              "dblist( ENTITY_LIST* )    Debug an ENTITY_LIST\n"
              "dblistent( ENTITY_LIST* ) Debug an ENTITY_LIST\n"
              "Debug Routines\n"
              "--------------\n"
              "dbdbg( char *, int )     Turn on debugging module\n"
              "dbopti( char *, int )    Pass integer to option\n"
              "dboptd( char *, double ) Pass double to option\n"
              "dboptc( char *, char * ) Pass string to option\n"
              "\n");
}

TEST_F(DebuggerCommands, OpenAndCloseTheStream) {
    EXPECT_EQ(dbout, stdout);
    EXPECT_EQ(dberr, stderr);
    // The process id keeps test processes running at the same time from writing to one file.
    std::string const name = testing::TempDir() + "dbopen_test_" + std::to_string(getpid()) + ".txt";
    FILE *fp = dbopen(name.c_str());
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(dbfile, fp);
    EXPECT_NE(fp, dberr);
    dbhelp();
    dbclose();
    EXPECT_EQ(dbfile, dberr);
    // Closed, so everything written is in the file.
    FILE *back = fopen(name.c_str(), "r");
    ASSERT_NE(back, nullptr);
    // The first line is 15 characters with its newline, so it fits with the terminator and fgets
    // returns it whole.
    char first[20] = {};
    ASSERT_NE(fgets(first, sizeof first, back), nullptr);
    EXPECT_STREQ(first, "Output Streams\n");
    fclose(back);
    // A second close, with dbfile already on standard error, must change nothing. fcntl gives -1
    // for a closed descriptor, which is how the next checks see that the stream is still open.
    dbclose();
    EXPECT_EQ(dbfile, dberr);
    EXPECT_NE(fcntl(fileno(stderr), F_GETFD), -1);
    // A stream dbopen did not open is never closed: standard output survives.
    dbfile = dbout;
    // A null name opens nothing and selects standard error, leaving the stream that was current
    // before.
    EXPECT_EQ(dbopen(nullptr), dberr);
    EXPECT_NE(fcntl(fileno(stdout), F_GETFD), -1);
    // A file that cannot be opened leaves dbfile on standard error.
    dbfile = out.fp();
    // The stream was set to the captured file first, so the change to standard error shows that
    // the failed open made it.
    EXPECT_EQ(dbopen("/nonexistent-directory/debug.txt"), dberr);
    EXPECT_EQ(dbfile, dberr);
    unlink(name.c_str());
}

TEST_F(DebuggerCommands, ListsWithTombstones) {
    ENTITY_LIST empty;
    // The return value is the number of entries, the same number the first printed line gives.
    EXPECT_EQ(dblist(&empty), 0);
    EXPECT_EQ(out.text(), "List contains 0 entries\n");
    TEST_ENT *a = nullptr, *b = nullptr, *c = nullptr;
    operation([&] {
        a = new TEST_ENT(1);
        b = new TEST_ENT(2);
        c = new TEST_ENT(3);
    });
    ENTITY_LIST list;
    list.add(a);
    list.add(b);
    list.add(c);
    // Removal leaves a tombstone in the slot: the count stays 3 and c keeps index 2. Only the list
    // lets go of b, which is still an entity and is lost with the others at the end.
    list.remove(b);
    // A new file for each command keeps its text apart from what was printed before.
    captured_file listed;
    dbfile = listed.fp();
    EXPECT_EQ(dblist(&list), 3);
    EXPECT_EQ(masked(listed.text()), "List contains 3 entries\n  0: tent <p>\n  1:<Tombstone>\n  2: tent <p>\n");
    captured_file each;
    dbfile = each.fp();
    EXPECT_EQ(dblistent(&list), 3);
    std::string const t = each.text();
    // rfind from position 0 can match only at the start, so this checks how the text begins. The
    // entities' own printouts vary and are not compared.
    EXPECT_EQ(t.rfind("List contains 3 entries\n****** ENTITY[0] ******\n", 0), 0u) << t;
    // The tombstone takes the place of a heading for entry 1, and the heading of entry 2 follows
    // it directly.
    size_t const tomb = t.find("  1:<Tombstone>\n****** ENTITY[2] ******\n");
    EXPECT_NE(tomb, std::string::npos) << t;
    EXPECT_EQ(t.substr(t.size() - 2), "\n\n") << t;
    operation([&] {
        a->lose();
        b->lose();
        c->lose();
    });
}

// An unknown name is reported on dbfile, not on standard error, and the three option commands
// share one message whatever the type of the value.
TEST_F(DebuggerCommands, UnknownNamesChangeNothing) {
    dbdbg("no_such_module", 30);
    dbopti("no_such_option", 1);
    dboptd("no_such_option", 2.5);
    dboptc("no_such_option", "text");
    EXPECT_EQ(out.text(),
              "Could not find debug module no_such_module\n"
              "Could not find option no_such_option\n"
              "Could not find option no_such_option\n"
              "Could not find option no_such_option\n");
    // Expects each module to be at level 0 when the test starts, so a test that raises a level has
    // to put it back.
    for (module_debug *m = get_module_list(); m; m = m->next())
        EXPECT_EQ(m->level, 0u) << m->name();
}

TEST_F(DebuggerCommands, NamesFoundIgnoringCase) {
    dbdbg("ZK_CurDef", 20);
    EXPECT_EQ(find_module("zk_curdef")->level, 20u);
    // Module levels outlast the test, and the check in UnknownNamesChangeNothing fails on any that
    // is left raised.
    dbdbg("zk_curdef", 0);
    // The options are found by name while these objects exist. The type of the initial value sets
    // the kind, so each one matches the command that passes that type.
    option_header whole("test_db_int", 0);
    option_header real("test_db_real", 0.0);
    option_header text("test_db_text", "none");
    dbopti("TEST_DB_INT", 4);
    dboptd("Test_Db_Real", 2.5);
    dboptc("test_db_TEXT", "some");
    EXPECT_EQ(whole.count(), 4);
    EXPECT_EQ(real.value(), 2.5);
    EXPECT_STREQ(text.string(), "some");
    // Success is silent: only a name that is not found writes to the stream.
    EXPECT_EQ(out.text(), "");
}

// Two halves: each command given null, then the same kinds of command given real values, with the
// expected text built from the objects' own debug output.
TEST_F(DebuggerCommands, ValuesAndNullArguments) {
    vector const v(1, 2, 3);
    position const p(4, 5, 6);
    unit_vector const u(0, 0, 1);
    transf const t = translate_transf(vector(1, 0, 0));
    using obri_test::written;
    struct {
        // Plain function pointers, so the lambdas can capture nothing; each writes to whatever
        // dbfile is at the time of the call.
        void (*command)();
        std::string expected;
    } const nulls[] = {
        {[] { dbvec(nullptr); }, "vector: NULL\n"},
        {[] { dbpos(nullptr); }, "position: NULL\n"},
        {[] { dbuvec(nullptr); }, "unit_vector: NULL\n"},
        {[] { dbtransf(nullptr); }, "transf: NULL\n"},
        {[] { dbcurve(nullptr); }, "curve: NULL\n"},
        {[] { dbpcurve(nullptr); }, "pcurve: NULL\n"},
        {[] { dbsurface(nullptr); }, "surface: NULL\n"},
        {[] { dblaw(nullptr); }, "law: NULL\n"},
        {[] { dbent(nullptr); }, "ENTITY: NULL\n"},
        {[] { dbentall(nullptr); }, "ENTITY: NULL\n"},
        {[] { dbentallsz(nullptr); }, "ENTITY: NULL\n"},
        {[] { dbsave(nullptr); }, "ENTITY: NULL\n"},
        {[] { EXPECT_EQ(dblist(nullptr), 0); }, "ENTITY_LIST: NULL\n"},
        {[] { EXPECT_EQ(dblistent(nullptr), 0); }, "ENTITY_LIST: NULL\n"},
        {[] { dbentkids(nullptr); }, ""},
    };
    // Each file lives for one pass only. dbfile is set again before every command, and once more
    // after the loop, so nothing is written through a stale pointer.
    for (auto const &n : nulls) {
        captured_file got;
        dbfile = got.fp();
        n.command();
        EXPECT_EQ(got.text(), n.expected);
    }
    captured_file values;
    dbfile = values.fp();
    dbvec(&v);
    dbpos(&p);
    dbuvec(&u);
    dbtransf(&t);
    law *l = new constant_law(2.5);
    dblaw(l);
    l->remove();
    // Taking the values' text from their own debug functions leaves the commands' part to be
    // checked: the title, the newline after it and, for the transf, the leader given to its
    // further lines.
    std::string const expected = "vector: " + written([&](FILE *f) { v.debug(f); }) + "\n" + "position: " +
                                 written([&](FILE *f) { p.debug(f); }) + "\n" + "unit_vector: " +
                                 written([&](FILE *f) { u.debug(f); }) + "\n" + "transf: " +
                                 written([&](FILE *f) { t.debug("      : ", f); }) + "\n" + "law: 2.5\n";
    EXPECT_EQ(values.text(), expected);
    // Curves and surfaces start their further lines under the title too.
    straight const line(position(1, 2, 3), unit_vector(1, 0, 0));
    // Default made, so this covers a pcurve that is not null but has had no data given to it.
    pcurve const bare;
    plane const flat(position(0, 0, 1), unit_vector(0, 0, 1));
    captured_file geometry;
    dbfile = geometry.fp();
    dbcurve(&line);
    dbpcurve(&bare);
    dbsurface(&flat);
    EXPECT_EQ(geometry.text(), "curve: " + written([&](FILE *f) { line.debug("      : ", f); }) + "\n" +
                                   "pcurve: " + written([&](FILE *f) { bare.debug("      : ", f); }) + "\n" +
                                   "surface: " + written([&](FILE *f) { flat.debug("      : ", f); }) + "\n");
}

TEST_F(DebuggerCommands, EntitiesAndSaving) {
    TEST_ENT *a = nullptr;
    operation([&] { a = new TEST_ENT(5); });
    dbent(a);
    std::string const printed = out.text();
    EXPECT_NE(printed.find("tent"), std::string::npos) << printed;
    EXPECT_EQ(a->lookup(0), -1);  // the debug lists are cleared after
    captured_file kids;
    dbfile = kids.fp();
    // Printing gives an entity an index in the debug lists; the lookup of -1 afterwards shows that
    // this command drops it too.
    dbentkids(a);
    EXPECT_NE(kids.text().find("tent"), std::string::npos) << kids.text();
    EXPECT_EQ(a->lookup(0), -1);
    captured_file saved;
    dbfile = saved.fp();
    dbsave(a);
    // The 5 is the value the entity was made with. The leading newline in the pattern requires the
    // record to start a line of its own.
    EXPECT_NE(saved.text().find("\ntent $-1 5 $-1 $-1 #\n"), std::string::npos) << saved.text();
    // The end marker shows that a complete save was written to the stream, not just the one
    // record.
    EXPECT_NE(saved.text().find("End-of-OBRI-data"), std::string::npos) << saved.text();
    operation([&] { a->lose(); });
}

TEST_F(DebuggerCommands, FormatMessageSendsTheWholeText) {
    // The text is shared by the whole process, so it is emptied before each message to compare
    // that message alone.
    clear_debug_output();
    format_message("value %d of %s", 7, "seven");
    EXPECT_STREQ(debug_output_text(), "value 7 of seven\r\n");
    clear_debug_output();
    std::string const long_text(1000, 'x');
    // 1000 characters and two brackets come back whole, followed by the added "\r\n": 1004 in all,
    // so a long message is neither cut nor split by line ends.
    format_message("[%s]", long_text.c_str());
    EXPECT_EQ(std::string(debug_output_text()), "[" + long_text + "]\r\n");
    clear_debug_output();
    // Once cleared, the text is an empty string and can still be read.
    EXPECT_STREQ(debug_output_text(), "");
}

}  // namespace
