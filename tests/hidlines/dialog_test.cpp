// The developers' console dialog and test driver, with standard input fed through an input
// callback and the debug file captured: keywords and refusals, the settings each question
// reaches, the face choice a computation then uses, and the listings of real bodies.

#include <math.h>
#include <stdio.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "hidlines/phl_hdn_line/hdn_line.h"
#include "hidlines/phl_model/phl_model.h"
#include "kernel/kernapi/api/api_delete.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/hidlines/hidlines_fixture.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/round_bodies.h"

namespace hidlines_test {
namespace {

using obri_test::in_board;

// Feeds the text one character at a time and reports -1 once it is used up, so a script that stops
// early looks like end of input to the dialog.
struct scripted_stdin : input_callback {
    std::string text;
    size_t pos = 0;
    explicit scripted_stdin(std::string t) : input_callback(stdin), text(std::move(t)) {}
    // The cast keeps bytes above 127 positive; a plain char could come out negative and be
    // mistaken for the end.
    int do_getc() override { return pos < text.size() ? (unsigned char)text[pos++] : -1; }
    // Steps the position back instead of storing c, so it relies on c being the character just
    // read. At the start of the text there is nothing to step back over.
    int do_ungetc(int c) override {
        if (pos > 0)
            --pos;
        return c;
    }
    // True as soon as the last character is consumed, whereas the C library's feof waits until a
    // read has failed.
    int do_feof() override { return pos >= text.size(); }
    int do_ferror() override { return 0; }
    void do_clearerr() override {}
};

// Fixture that captures the debug file, keeps the settings the dialog can alter and puts them back
// afterwards. It also owns the bodies the tests make, which TearDown deletes along with those left
// in the model table.
class Dialog : public HidlinesTest {
public:
    void SetUp() override {
        HidlinesTest::SetUp();
        // Taken before the redirection below, since TearDown has to hand this same pointer back.
        previous_ = get_debug_file_ptr();
        set_debug_file_ptr(out_.fp());
        div_ = get_div_net();
        region_ = get_region_factor();
        coverings_ = get_number_of_coverings();
        displacement_ = get_displacement();
        manifold_ = get_no_manifold_check();
    }
    void TearDown() override {
        set_div_net(div_);
        set_region_factor(region_);
        set_number_of_coverings(coverings_);
        set_displacement(displacement_);
        set_no_manifold_check(manifold_);
        // The smoothing angle goes back to a fixed 0 rather than to a value kept by SetUp, and its
        // option is reset with it.
        set_smooth_angle(0.0);
        phl_smooth_angle_option.reset();
        set_debug_file_ptr(previous_);
        {
            // The bodies are gathered into a local list before the table forgets them; afterwards
            // the table could no longer supply them for deletion.
            ENTITY_LIST table;
            from_entities_to_bodies(table);
            forget_model_bodies();
            in_board([&] {
                for (int i = 0; i < table.count(); ++i)
                    table[i]->lose();
                for (BODY *b : bodies_)
                    b->lose();
            });
        }
        // These lists still refer to faces of the bodies just deleted, so they are emptied and not
        // read again.
        faces_.clear();
        chosen_.clear();
        HidlinesTest::TearDown();
    }

    // Runs the work with standard input reading the text; what the dialog wrote.
    template <class F>
    std::string with_input(std::string const &text, F work) {
        // The list owns the callback and deletes it when it is removed.
        scripted_stdin *in = new scripted_stdin(text);
        // From here the callback list owns the object, so the pointer serves only to remove it and
        // must not be used after that.
        add_obri_input_cb(in);
        // The captured file keeps growing over a test. Noting where it ends now lets the return
        // value hold only what this run wrote.
        long const from = ftell(out_.fp());
        work();
        remove_obri_input_cb(in);
        return out_.text().substr((size_t)from);
    }

    // Offers faces_ to the dialog and collects the choice in chosen_, which is not cleared here: a
    // test that compares choices between runs must clear it first. The return value stays -1 only
    // if the dialog never delivers a result.
    int dialog(std::string const &text, std::string *written = nullptr) {
        int r = -1;
        std::string const w = with_input(text, [&] { r = get_dialog(faces_, chosen_); });
        if (written)
            *written = w;
        return r;
    }

    // Faces are appended in order, so the number typed in a dialog is the index in faces_. The
    // first block takes 0 to 5, and whatever is added next continues from 6.
    void add_block(position const &lo, position const &hi) {
        obri_test::block_body b;
        in_board([&] { b = obri_test::make_block_body(lo, hi); });
        bodies_.push_back(b.body);
        for (FACE *f : b.faces)
            faces_.add(f);
    }

protected:
    captured_file out_;
    FILE *previous_ = nullptr;
    ENTITY_LIST faces_, chosen_;
    std::vector<BODY *> bodies_;
    // SetUp overwrites these with the values in force, so the initialisers are mere placeholders.
    int div_ = 24, region_ = 250, coverings_ = 3, manifold_ = 0;
    double displacement_ = 0;
};

TEST_F(Dialog, KeywordsAbbreviationsAndRefusals) {
    std::string w;
    // Quitting with no face chosen gives 0.
    EXPECT_EQ(dialog("q\n", &w), 0);
    EXPECT_EQ(w.find("in get_dialog\n"), 0u) << w;
    EXPECT_NE(w.find(" * "), std::string::npos);

    // "s" is "set"; there "s" is refused (shooting, smooth) and "sh" is "shooting".
    EXPECT_EQ(dialog("s\ns\nsh 0.002\nq\n", &w), 0);
    EXPECT_NE(w.find(" Give more letters for this key_word \n"), std::string::npos) << w;
    EXPECT_EQ(get_shooting_precision(), 0.002);

    // A whole keyword followed by more letters.
    EXPECT_EQ(dialog("listx\n@\nq\n", &w), 0);
    EXPECT_NE(w.find(" No body entered \n"), std::string::npos) << w;

    // An unknown answer lists the keywords again.
    EXPECT_EQ(dialog("zz\nq\n", &w), 0);
    EXPECT_NE(w.find(" zz ???   available key-word(s): \n list \n set \n face \n quit \n"), std::string::npos) << w;

    // 25 characters: one token of 19.
    EXPECT_EQ(dialog("abcdefghijklmnopqrstuvwxy\nq\n", &w), 0);
    EXPECT_NE(w.find(" abcdefghijklmnopqrs ???   available key-word(s): \n"), std::string::npos) << w;
}

TEST_F(Dialog, EndOfInputAbandonsAndQuits) {
    std::string w;
    EXPECT_EQ(dialog("set", &w), 0);
    EXPECT_EQ(dialog("", &w), 0);
    // Input ends right after the number, yet the choice already typed is kept and the result is 1,
    // unlike the two cases above.
    EXPECT_EQ(dialog("face numbers 1", &w), 1);
}

// The rows run in order and build on each other: "set cell @" expects the 2.5 set by an earlier
// row, and the "set occ" rows go from 1, through an abandoned question, back to 0. Reordering them
// breaks the expectations.
TEST_F(Dialog, EachSettingReachesItsTarget) {
    struct row {
        char const *input;
        // A function rather than a number, because the setting has to be read after the dialog has
        // run, not when the table is built.
        std::function<double()> value;
        double want;
    };
    row const rows[] = {
        {"set resol medge 30\nq\n", [] { return get_resolution_curve(); }, 30},
        {"set resol net 12\nq\n", [] { return (double)get_div_net(); }, 12},
        {"set region 1 2 3 300\nq\n", [] { return (double)get_region_factor(); }, 300},
        {"set cell 2.5\nq\n", [] { return get_cell_factor(); }, 2.5},
        {"set shooting 0.0004\nq\n", [] { return get_shooting_precision(); }, 0.0004},
        {"set hidden 5\nq\n", [] { return (double)get_number_of_coverings(); }, 5},
        {"set disp 0.5\nq\n", [] { return get_displacement(); }, 0.5},
        {"set occ yes\nq\n", [] { return (double)get_occlusion_switch(); }, 1},
        {"set smooth 60\nq\n", [] { return get_smooth_cosine(); }, cos(60 * 3.1415926535898 / 180)},
        {"set manif yes\nq\n", [] { return (double)get_no_manifold_check(); }, 1},
        // Abandoned questions change nothing.
        {"set cell @\nq\n", [] { return get_cell_factor(); }, 2.5},
        {"set occ @\nq\n", [] { return (double)get_occlusion_switch(); }, 1},
        {"set resol @\nq\n", [] { return get_resolution_curve(); }, 30},
        {"set occ no\nq\n", [] { return (double)get_occlusion_switch(); }, 0},
    };
    for (row const &r : rows) {
        dialog(r.input);
        EXPECT_DOUBLE_EQ(r.value(), r.want) << r.input;
    }
}

// None of the dialog's six module names is one of the library's: it changes no level unless
// such a module is registered.
module_debug hidden_lines_module("hidden_lines");

// One module is followed through four dialogs. "all all" raises it to 40, a name that does not
// match it leaves 40, "hidden" matches hidden_lines and gives 20, and an abandoned question leaves
// 20.
TEST_F(Dialog, DebugLevelsReachOnlyRegisteredModulesOfTheGroup) {
    dialog("set debug all all\nq\n");
    for (module_debug *m = get_module_list(); m; m = m->next())
        if (m != &hidden_lines_module) {
            EXPECT_EQ(m->level, 0u) << m->name();
        }
    EXPECT_EQ(hidden_lines_module.level, 40u);
    dialog("set debug flow turned\nq\n");
    EXPECT_EQ(hidden_lines_module.level, 40u);
    dialog("set debug flow hidden\nq\n");
    EXPECT_EQ(hidden_lines_module.level, 20u);
    dialog("set debug @\n@\nq\n");
    EXPECT_EQ(hidden_lines_module.level, 20u);
    // The module is a global that outlives the test, so its level is put back to 0.
    hidden_lines_module.level = 0;
}

TEST_F(Dialog, FaceChoices) {
    add_block(position(0, 0, 0), position(1, 1, 1));
    struct row {
        char const *input;
        int result;
        std::vector<int> chosen;
    };
    // Choices come back in ascending order whatever the typing order: "3 1" gives 1 and 3. A pair
    // is an inclusive range whose ends may be reversed, so "5 2" gives 2, 3, 4 and 5.
    row const rows[] = {
        {"face numbers 3 1\nq\n", 1, {1, 3}},
        {"face pairs 5 2\nq\n", 1, {2, 3, 4, 5}},
        {"face all\nq\n", 1, {0, 1, 2, 3, 4, 5}},
        {"face @\nq\n", 0, {}},
    };
    for (row const &r : rows) {
        chosen_.clear();
        EXPECT_EQ(dialog(r.input), r.result) << r.input;
        // Turns the chosen face pointers back into indices in faces_, for comparison with the
        // numbers typed.
        std::vector<int> got;
        for (int i = 0; i < chosen_.count(); ++i)
            got.push_back(faces_.lookup(chosen_[i]));
        EXPECT_EQ(got, r.chosen) << r.input;
    }
}

// With the dialog option on, the computation asks for faces while it runs. Faces 0 and 2 are
// adjacent squares, so they have 4 + 4 - 1 = 7 edges, the shared one counted once.
TEST_F(Dialog, AComputationUsesTheFacesChosen) {
    add_block(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST bodies, results;
    bodies.add(bodies_[0]);
    phl_dialog_option.set(1);
    outcome r(0);
    with_input("face numbers 0 2\nq\n", [&] { r = api_phl_compute(bodies, 0, position(5, 6, 7), position(0, 0, 0), 0, results); });
    // Reset before the checks, so that later computations do not stop to ask questions.
    phl_dialog_option.reset();
    EXPECT_TRUE(r.ok());
    // Faces x = 0 and y = 0: seven edges.
    EXPECT_EQ(results.count(), 7);
    in_board([&] {
        for (int i = 0; i < results.count(); ++i) {
            // Each result is cleaned before it is deleted; the cast relies on the list holding
            // nothing but PHL_EDGE objects.
            static_cast<PHL_EDGE *>(results[i])->clean();
            results[i]->lose();
        }
    });
}

TEST_F(Dialog, ListingsOfABlockAndACylinder) {
    add_block(position(0, 0, 0), position(4, 3, 2));
    obri_test::round_body c;
    in_board([&] { c = obri_test::make_cylinder_body(1.0, 2.0); });
    bodies_.push_back(c.body);
    // The cylinder's faces follow the block's six, which is why 6 is one of its planes and 8 its
    // side in the listings below.
    for (FACE *f : c.faces)
        faces_.add(f);
    std::string w = with_input("all\n", [&] { list_points(faces_); });
    // The eight corners, then the cylinder's two circle vertices at angle 0.
    for (char const *line : {" point 0 x = ", " x = 4.000000 y = 3.000000 z = 2.000000 \n",
                             " x = 0.000000 y = 0.000000 z = 0.000000 \n", " point 9 x = 1.000000 y = 0.000000 z = 2.000000 \n"})
        EXPECT_NE(w.find(line), std::string::npos) << line << "\n" << w;
    // Eight corners and two circle vertices are numbered 0 to 9, so a point 10 would mean that a
    // vertex shared by several faces was listed twice.
    EXPECT_EQ(w.find(" point 10 "), std::string::npos);

    w = with_input("all\n", [&] { list_edges(faces_); });
    // Each edge borders two faces but must be listed once: 12 straight ones from the block and 2
    // circles from the cylinder, shown as ellipses of radius ratio 1.
    int straights = 0, ellipses = 0;
    // The search resumes one character past the last match, so no match is counted twice.
    for (size_t at = w.find("    straight \n"); at != std::string::npos; at = w.find("    straight \n", at + 1))
        ++straights;
    for (size_t at = w.find("    ellipse \n"); at != std::string::npos; at = w.find("    ellipse \n", at + 1))
        ++ellipses;
    EXPECT_EQ(straights, 12);
    EXPECT_EQ(ellipses, 2);
    EXPECT_NE(w.find("      radius ratio   1.000000 \n"), std::string::npos) << w;

    w = with_input("numbers 0 6\n", [&] { list_faces(faces_); });
    EXPECT_NE(w.find("\n Forward    right handed   plane 0    \n      point x = "), std::string::npos) << w;
    EXPECT_NE(w.find("  plane 6    \n"), std::string::npos) << w;
    EXPECT_EQ(w.find("  plane 1    \n"), std::string::npos) << w;
    EXPECT_NE(w.find(" Edge(s) of the loop 0 : "), std::string::npos) << w;
    // The cylinder's side is listed as a cone with sine 0 and cosine 1, that is, one that does not
    // taper.
    w = with_input("numbers 8\n", [&] { list_faces(faces_); });
    EXPECT_NE(w.find("  cone 8    \n"), std::string::npos) << w;
    EXPECT_NE(w.find("      sine   0.000000     cosine  1.000000 \n"), std::string::npos) << w;
}

TEST_F(Dialog, NewModelReadsATextFileOfTwoBodies) {
    // The process number in the name keeps test runs going on at the same time out of each other's
    // directory.
    std::string const dir = "/tmp/phl_model_" + std::to_string(getpid());
    ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
    {
        obri_test::block_body a, b;
        in_board([&] {
            a = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            b = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 1));
        });
        // Moving the second block is what makes its entry in the listing end with "Body
        // translated".
        ASSERT_TRUE(api_apply_transf(b.body, translate_transf(vector(5, 0, 0))).ok());
        ENTITY_LIST both;
        both.add(a.body);
        both.add(b.body);
        FILE *fp = fopen((dir + "/two.qtx").c_str(), "w");
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(api_save_entity_list(fp, 1, both).ok());
        fclose(fp);
        // The originals go once they are saved, so the bodies counted later can only come from the
        // file.
        in_board([&] {
            a.body->lose();
            b.body->lose();
        });
    }
    // A numeric name is refused, a missing file asked for again, then the directory setting.
    phl_model_dir_option.set(dir.c_str());
    int r = -1;
    // The name is typed without its extension: "two" finds two.qtx in the directory set above.
    std::string const w = with_input("123\nnothere\ntwo\n", [&] { r = new_model(); });
    phl_model_dir_option.reset();
    EXPECT_EQ(r, 1);
    EXPECT_NE(w.find(" 123 ???  \n"), std::string::npos) << w;
    EXPECT_NE(w.find(" The file doesn't exist \n "), std::string::npos) << w;
    // The face count is a running total, 6 after the first block and 6 + 6 = 12 after the second.
    EXPECT_NE(w.find(" The body 0 contains 6 faces \n The body 1 contains 12 faces \n Body  translated \n"),
              std::string::npos)
        << w;
    EXPECT_EQ(number_of_model_bodies(), 2);
    ENTITY_LIST faces;
    from_entities_to_faces(faces);
    EXPECT_EQ(faces.count(), 12);
    // Abandoned at the name: the table is emptied first.
    EXPECT_EQ(with_input("@\n", [&] { r = new_model(); }).find(" The body"), std::string::npos);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(number_of_model_bodies(), 0);
    ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

// Saves 1001 spheres, one more than the table takes. A sphere has one face, so the running total
// at body 999 is 1000.
TEST_F(Dialog, NewModelHoldsAtMostAThousandBodies) {
    std::string const file = "/tmp/phl_many_" + std::to_string(getpid());
    {
        ENTITY_LIST many;
        in_board([&] {
            for (int i = 0; i < 1001; ++i)
                many.add(obri_test::make_sphere_body(1.0).body);
        });
        FILE *fp = fopen((file + ".qtx").c_str(), "w");
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(api_save_entity_list(fp, 1, many).ok());
        fclose(fp);
        in_board([&] {
            for (int i = 0; i < many.count(); ++i)
                many[i]->lose();
        });
    }
    int r = -1;
    std::string const w = with_input(file + "\n", [&] { r = new_model(); });
    // Hitting the limit gives 0, yet the first 1000 bodies stay in the table, and TearDown deletes
    // them.
    EXPECT_EQ(r, 0);
    EXPECT_NE(w.find(" The body 999 contains 1000 faces \n Only 1000 bodies can be read \n"), std::string::npos);
    EXPECT_EQ(number_of_model_bodies(), 1000);
    remove((file + ".qtx").c_str());
}

}  // namespace
}  // namespace hidlines_test
