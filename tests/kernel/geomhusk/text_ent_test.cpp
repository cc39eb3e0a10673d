// The text entity: its record, text and binary round trips, a null text saved empty, font
// sizes under scaling, its own copies of the texts, the debug print and roll back.

#include "kernel/geomhusk/text_ent.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"

namespace {

using namespace entity_test;
using namespace geometry_test;
using savres_test::restored;
using savres_test::saved;

class TextEntity : public savres_test::SaveRestore {};

// Building a std::string from null is undefined, so null becomes a visible marker. It also keeps a
// null result distinct from the empty text that the round trip expects.
std::string text_of(char const *s) { return s ? s : "(null)"; }

TEST_F(TextEntity, RecordAndRoundTrips) {
    // In a record the location comes first, then each text as its length and its characters, then
    // the font size. The length is what lets "a b" contain a space; a null text is written as
    // length 0 with nothing after it, which leaves two spaces in a row.
    struct {
        char const *string, *font;
        char const *record;
    } const cases[] = {
        {"hello", "Arial", "text_ent $-1 1 2 3 5 hello 5 Arial 12 #\nEnd-of-OBRI-data "},
        {nullptr, "Arial", "text_ent $-1 1 2 3 0  5 Arial 12 #\nEnd-of-OBRI-data "},
        {"a b", nullptr, "text_ent $-1 1 2 3 3 a b 0  12 #\nEnd-of-OBRI-data "},
    };
    for (auto const &c : cases) {
        ENTITY_LIST list;
        operation([&] { list.add(new TEXT_ENT(position(1, 2, 3), c.string, c.font, 12)); });
        // Text form first, then binary. Only the text form is compared with the expected record,
        // while both must restore to the same values.
        for (int text : {1, 0}) {
            std::string const file = saved(list, text);
            if (text) {
                EXPECT_EQ(records(file), c.record);
            }
            ENTITY_LIST back;
            operation([&] { ASSERT_EQ(restored(file, text, back), 0); });
            ASSERT_TRUE(is_TEXT_ENT(back[0]));
            auto *got = static_cast<TEXT_ENT *>(back[0]);
            EXPECT_TRUE(same(got->location(), position(1, 2, 3)));
            // A null text comes back as the empty one.
            EXPECT_EQ(text_of(got->string()), c.string ? c.string : "") << text;
            EXPECT_EQ(text_of(got->font_name()), c.font ? c.font : "") << text;
            EXPECT_EQ(got->font_size(), 12);
            // The restored entity is lost in each pass, and the original only after both forms
            // have been saved.
            operation([&] { got->lose(); });
        }
        operation([&] { list[0]->lose(); });
    }
}

TEST_F(TextEntity, FontSizeUnderScaling) {
    // The scaled size is cut towards zero and then held between 1 and the largest int. So 10 by
    // 1.26 is 12.6 and gives 12, -5 is raised to 1 even by a scale of 1, and 1e9 by 1e3 would be
    // 1e12 and gives 2147483647.
    struct {
        int size;
        double scale;
        int expected;
    } const cases[] = {
        {10, 0.05, 1},  // 0.5 truncates to 0, raised to 1
        {10, 1.26, 12},
        {10, 2.0, 20},
        {-5, 1.0, 1},
        {7, 1.0, 7},
        {1000000000, 1e3, 2147483647},  // beyond an int: its largest
    };
    for (auto const &c : cases) {
        TEXT_ENT *t = nullptr;
        operation([&] { t = new TEXT_ENT(position(1, 0, 0), "x", "f", c.size); });
        operation([&] {
            // The list is shared by both calls and marks the entity as already transformed.
            // Without that, 10 scaled by 2 would end as 40 instead of 20.
            ENTITY_LIST done;
            EXPECT_EQ(t->apply_transform(scale_transf(c.scale), done, 0), 1);
            EXPECT_EQ(t->apply_transform(scale_transf(c.scale), done, 0), 1);  // once per pass
        });
        EXPECT_EQ(t->font_size(), c.expected) << c.size << " by " << c.scale;
        // The location starts at x = 1, so its x equals the scale if it was moved exactly once.
        EXPECT_NEAR(t->location().x(), c.scale, 1e-12 * c.scale);
        operation([&] { t->lose(); });
    }
}

TEST_F(TextEntity, DefaultsSizeAndDebugPrint) {
    TEXT_ENT *t = nullptr;
    operation([&] { t = new TEXT_ENT; });
    EXPECT_EQ(t->size(), (int)sizeof(TEXT_ENT));
    EXPECT_STREQ(t->type_name(), "text_ent");
    // Level 1 is the entity's own type, a deeper level has none and answers -1, and -1 asks for
    // the type one step up, the common base.
    EXPECT_EQ(t->identity(1), TEXT_ENT_TYPE);
    EXPECT_EQ(t->identity(2), -1);
    EXPECT_EQ(t->identity(-1), ENTITY_TYPE);
    EXPECT_FALSE(is_TEXT_ENT(nullptr));
    captured_file out;
    t->debug_ent(out.fp());
    std::string const s = out.text();
    for (char const *title : {"string", "font name"}) {
        std::string line = "\t" + std::string(title);
        // The tab counts towards the 17 characters, so the title sits in a column of 16 before the
        // colon.
        line.resize(17, ' ');
        line += ": <nil>\n";
        EXPECT_NE(s.find(line), std::string::npos) << title << "\n" << s;
    }
    std::string size_line = "\tfont size";
    size_line.resize(17, ' ');
    EXPECT_NE(s.find(size_line + ": -1\n"), std::string::npos) << s;
    EXPECT_NE(s.find("\tlocation"), std::string::npos) << s;
    // Numbered in its own debug list.
    EXPECT_EQ(t->lookup(0), -1);
    EXPECT_GE(t->lookup(1), 0);
    // Emptied while the entity still exists, so that the debug list does not keep a pointer to a
    // lost one.
    clear_debug_lists();
    operation([&] {
        // The setter stores a negative size as given; only a transform raises it to 1.
        t->set_font_size(-5);
        EXPECT_EQ(t->font_size(), -5);
        t->lose();
    });
}

TEST_F(TextEntity, CopiesOwnTheirTexts) {
    TEXT_ENT *t = nullptr;
    operation([&] { t = new TEXT_ENT(position(0, 0, 1), "source", "Mono", 9); });
    ENTITY *copies[2] = {};
    operation([&] {
        copies[0] = copy_entity_from_entity(t);
        auto *c = static_cast<TEXT_ENT *>(copies[0]);
        // Different addresses show that the texts were duplicated, not shared. The changes to the
        // copy that follow must then leave the source's texts as they were.
        EXPECT_NE(c->string(), t->string());
        EXPECT_NE(c->font_name(), t->font_name());
        c->set_string("changed");
        c->set_font_name(nullptr);
    });
    EXPECT_STREQ(t->string(), "source");
    EXPECT_STREQ(t->font_name(), "Mono");
    // The backup copy made by a change holds texts of its own.
    BULLETIN_BOARD *bb = operation([&] { t->set_font_size(4); });
    auto const *old = static_cast<TEXT_ENT const *>(bb->start_bulletin()->old_entity_ptr());
    ASSERT_NE(old, nullptr);
    EXPECT_NE(old->string(), t->string());
    EXPECT_STREQ(old->string(), "source");
    EXPECT_NE(old->font_name(), t->font_name());
    // Setting a text from the entity's own storage.
    operation([&] { t->set_string(t->string() + 1); });
    EXPECT_STREQ(t->string(), "ource");
    operation([&] {
        copies[0]->lose();
        t->lose();
    });
}

TEST_F(TextEntity, SettersAndTransformRollBack) {
    TEXT_ENT *t = nullptr;
    operation([&] { t = new TEXT_ENT(position(1, 2, 3), "hello", "Arial", 10); });
    auto unchanged = [&] {
        EXPECT_TRUE(same(t->location(), position(1, 2, 3)));
        EXPECT_STREQ(t->string(), "hello");
        EXPECT_STREQ(t->font_name(), "Arial");
        EXPECT_EQ(t->font_size(), 10);
    };
    struct {
        char const *what;
        void (*change)(TEXT_ENT *);
    } const cases[] = {
        {"location", [](TEXT_ENT *e) { e->set_location(position(0, 0, 0)); }},
        {"font size", [](TEXT_ENT *e) { e->set_font_size(3); }},
        {"string", [](TEXT_ENT *e) { e->set_string("bye"); }},
        {"string cleared", [](TEXT_ENT *e) { e->set_string(nullptr); }},
        {"font name", [](TEXT_ENT *e) { e->set_font_name("Courier"); }},
        {"transform", [](TEXT_ENT *e) { *e *= scale_transf(3.0); }},
    };
    for (auto const &c : cases) {
        BULLETIN_BOARD *bb = operation([&] { c.change(t); });
        // Each change must be recorded as one bulletin, so that a single roll undoes it
        // completely.
        EXPECT_EQ(bulletin_count(bb), 1) << c.what;
        bb->roll();
        SCOPED_TRACE(c.what);
        unchanged();
        // The first of these rolls applies the change again and the second undoes it once more, so
        // the next case starts from the original values.
        bb->roll();
        bb->roll();
    }
    operation([&] { t->lose(); });
}

}  // namespace
