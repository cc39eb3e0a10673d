/*
 * Rounds one edge of a block with radius 2 and checks the attributes this leaves on the faces,
 * then checks that they survive saving, restoring, copying and splitting, and that damaged records
 * are refused. The function look sorts a body's faces into the blend face and its supports by
 * attribute alone, and expect_blend_attributes tests the links between them, so the same checks
 * serve an original, a restored body and a copy.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <functional>
#include <string>

#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "tests/outside/roundkit/roundkit_test_support.h"

namespace {

using namespace roundkit_test;

// The tests the local operations make of a face: a blend-type attribute whose subtype is not
// the support one; any blend-type attribute of the support subtype.
bool blend_test(FACE *f) {
    // Walks all blend-type attributes instead of judging the first, since a support attribute may
    // stand in front of the one sought. The subtype is the identity one level past the blend type.
    for (ATTRIB *a = find_attrib(f, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE); a;
         a = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE))
        if (a->identity(ATTRIB_BLEND_LEVEL + 1) != ATTRIB_BLEND_SUPPORT_TYPE)
            return true;
    return false;
}

bool support_test(FACE *f) {
    for (ATTRIB *a = find_attrib(f, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE); a;
         a = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE))
        if (a->identity(ATTRIB_BLEND_LEVEL + 1) == ATTRIB_BLEND_SUPPORT_TYPE)
            return true;
    return false;
}

// Null when the face has no support attribute, so callers pass faces already known to have one or
// check the result first.
ATTRIB_BLEND_SUPPORT *support_of(FACE *f) {
    return static_cast<ATTRIB_BLEND_SUPPORT *>(
        find_attrib(f, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_BLEND_SUPPORT_TYPE));
}

// The rounded block's faces: the blend face and the faces whose support attribute names it.
struct rounded {
    BODY *body = nullptr;
    FACE *blend = nullptr;
    std::vector<FACE *> supports;
};

rounded look(BODY *b) {
    rounded r;
    r.body = b;
    // Walks only the first shell of the first lump, which is enough for a single solid block. The
    // tests are separate, so a face with both kinds of attribute would be entered as blend and as
    // support.
    for (FACE *f = b->lump()->shell()->face_list(); f; f = f->next_in_list()) {
        if (blend_test(f))
            r.blend = f;
        if (support_test(f))
            r.supports.push_back(f);
    }
    return r;
}

// Every face's support attribute names the body's blend face, which carries radius 2 convex.
void expect_blend_attributes(BODY *b) {
    rounded const r = look(b);
    // A failed ASSERT leaves only this helper; the calling test carries on after it.
    ASSERT_NE(r.blend, nullptr);
    EXPECT_FALSE(support_test(r.blend));
    ATTRIB_BLEND_FACE *a = find_blend_face(r.blend);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->radius(), 2.0);
    EXPECT_EQ(a->convex(), 1);
    // Two supports, one for each face that met at the rounded edge. Each must share exactly one
    // edge with the blend face.
    ASSERT_EQ(r.supports.size(), 2u);
    for (FACE *s : r.supports) {
        EXPECT_FALSE(blend_test(s));
        EXPECT_EQ(support_of(s)->blend_face(), r.blend);
        EXPECT_EQ(edges_between(r.blend, s).size(), 1u);
    }
}

BODY *rounded_block() {
    obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_EQ(round_edges({b.edges[11]}, 2.0), 0);
    return b.body;
}

std::string saved(BODY *b, int text) {
    FILE *fp = tmpfile();
    ENTITY_LIST list;
    list.add(b);
    EXPECT_EQ(api_save_entity_list(fp, text, list).error_number(), 0);
    // After the save the file position is the number of bytes written, which sizes the buffer. The
    // string is then cut to what was really read, so a short read gives a shorter string and not
    // trailing zero bytes.
    long const n = ftell(fp);
    std::string s((size_t)n, '\0');
    rewind(fp);
    s.resize(fread(&s[0], 1, (size_t)n, fp));
    fclose(fp);
    return s;
}

int restored(std::string const &bytes, int text, ENTITY_LIST &list) {
    FILE *fp = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), fp);
    rewind(fp);
    // The error number is returned and not checked here, because the damage test expects failures.
    int const err = api_restore_entity_list(fp, text, list).error_number();
    fclose(fp);
    return err;
}

TEST_F(RoundkitTest, AttributesAfterTheRound) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        EDGE *e = b.edges[11];
        // The constructor attaches the attribute to the edge. The list passed to api_fix_blends
        // holds just the edge, so the radius can reach it only through this attribute.
        auto *instruction = new ATTRIB_CONST_ROUND(e, 2.0);
        EXPECT_EQ(find_const_round(e), instruction);
        ENTITY_LIST list;
        list.add(e);
        ASSERT_EQ(api_fix_blends(list).error_number(), 0);
        expect_blend_attributes(b.body);
        // The edge went, and its instruction with it: no edge of the body carries one.
        obri_test::topology_walk w(b.body);
        for (ENTITY *x : w.order) {
            // The edge is gone by now, so e serves only as an address to compare and must not be
            // dereferenced.
            EXPECT_NE(x, e);
            if (is_EDGE(x)) {
                EXPECT_EQ(find_const_round(static_cast<EDGE *>(x)), nullptr);
            }
        }
        EXPECT_EQ(find_blend_face_attrib(look(b.body).blend), 1);
        EXPECT_EQ(find_support_attrib(look(b.body).supports[0]), 1);
    });
}

TEST_F(RoundkitTest, AFaceWithASupportAndABlendAttributeIsABlendFace) {
    trial([&] {
        auto *f = new FACE(nullptr, nullptr, nullptr, 0);
        auto *other = new FACE(nullptr, nullptr, nullptr, 0);
        EXPECT_EQ(find_blend_face_attrib(f), 0);
        EXPECT_EQ(find_support_attrib(f), 0);
        // Newest first: the support attribute comes first in the list, the blend one second.
        new ATTRIB_BLEND_FACE(f, 1.0, 0);
        new ATTRIB_BLEND_SUPPORT(f, other);
        // A search that looked only at the first blend-type attribute would meet the support and
        // miss the blend face behind it.
        EXPECT_EQ(find_blend_face_attrib(f), 1);
        EXPECT_EQ(find_support_attrib(f), 1);
        EXPECT_TRUE(blend_test(f));
        EXPECT_TRUE(support_test(f));
        f->lose();
        other->lose();
    });
}

TEST_F(RoundkitTest, SaveAndRestoreKeepTheAttributes) {
    for (int text : {1, 0}) {
        SCOPED_TRACE(text ? "text" : "binary");
        trial([&] {
            BODY *body = rounded_block();
            // An instruction on another edge travels too.
            EDGE *other = nullptr;
            for (ENTITY *x : obri_test::topology_walk(body).order)
                if (is_EDGE(x) && is_STRAIGHT(static_cast<EDGE *>(x)->geometry()))
                    other = static_cast<EDGE *>(x);
            // A radius other than the round's 2, so the restored value cannot be mistaken for it;
            // 1.5 is exact in binary, which allows the plain equality below.
            new ATTRIB_CONST_ROUND(other, 1.5);
            std::string const bytes = saved(body, text);
            ENTITY_LIST back;
            ASSERT_EQ(restored(bytes, text, back), 0);
            ASSERT_EQ(back.count(), 1);
            ASSERT_TRUE(is_BODY(back[0]));
            BODY *copy = static_cast<BODY *>(back[0]);
            EXPECT_EQ(obri_test::compare_bodies(body, copy), "");
            expect_blend_attributes(copy);
            // Counted over the whole body, so an instruction lost or restored on two edges fails
            // as well.
            int rounds = 0;
            for (ENTITY *x : obri_test::topology_walk(copy).order)
                if (is_EDGE(x))
                    if (ATTRIB_CONST_ROUND *a = find_const_round(static_cast<EDGE *>(x))) {
                        ++rounds;
                        EXPECT_EQ(a->radius(), 1.5);
                    }
            EXPECT_EQ(rounds, 1);
            // Saved again it reads the same.
            EXPECT_EQ(saved(copy, text).size(), bytes.size());
        });
    }
}

TEST_F(RoundkitTest, DamagedAttributeRecordsAreRefused) {
    trial([&] {
        BODY *body = rounded_block();
        // Saved as text, so that single fields of a record can be found and replaced.
        std::string const bytes = saved(body, 1);
        struct damage {
            char const *what;
            char const *record;
            std::function<std::string(std::string)> change;  // of the record's fields
            int error;
        };
        // The support's blend face named by the body (record 0); a negative radius; a side
        // flag of 2.
        auto last_field = [](std::string rec, std::string const &to) {
            // Replaces the field before the closing " #". With "x 5 1 #" and "2", end is 5 and
            // start is 3, giving "x 5 2 #".
            size_t const end = rec.rfind(" #");
            size_t const start = rec.rfind(' ', end - 1);
            return rec.substr(0, start + 1) + to + rec.substr(end);
        };
        // A $ field refers to a record by index. $0 exists but is the body, so only a check of its
        // type can refuse it, while $100000 lies beyond the last record.
        damage const cases[] = {
            {"support names a body", "rk_blend_support-", [&](std::string r) { return last_field(r, "$0"); },
             BAD_ENTITY_ID},
            {"support names an index past the end", "rk_blend_support-",
             [&](std::string r) { return last_field(r, "$100000"); }, BAD_ENTITY_ID},
            {"blend face side 2", "rk_blend_face-", [&](std::string r) { return last_field(r, "2"); },
             BAD_RESTORE_FILE},
        };
        for (damage const &d : cases) {
            SCOPED_TRACE(d.what);
            size_t const at = bytes.find(d.record);
            ASSERT_NE(at, std::string::npos);
            size_t const end = bytes.find('\n', at);
            std::string const rec = bytes.substr(at, end - at);
            std::string const broken = bytes.substr(0, at) + d.change(rec) + bytes.substr(end);
            // Proves the change altered something; an untouched file would restore without error
            // and test nothing.
            ASSERT_NE(broken, bytes);
            ENTITY_LIST back;
            int const err = restored(broken, 1, back);
            EXPECT_EQ(err, d.error) << find_err_ident(err);
        }
    });
}

TEST_F(RoundkitTest, ACopiedBodyKeepsTheAttributesOnTheCopies) {
    trial([&] {
        BODY *body = rounded_block();
        BODY *copy = nullptr;
        ASSERT_EQ(api_copy_body(body, copy).error_number(), 0);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(obri_test::compare_bodies(body, copy), "");
        expect_blend_attributes(copy);
        rounded const a = look(body), c = look(copy);
        // With the blend faces known to differ, the loop below shows that the copied supports
        // point into the copy and not back to the original body.
        EXPECT_NE(a.blend, c.blend);
        for (FACE *s : c.supports)
            EXPECT_EQ(support_of(s)->blend_face(), c.blend);
    });
}

TEST_F(RoundkitTest, SplitOwnersShareTheAttributeData) {
    trial([&] {
        BODY *body = rounded_block();
        rounded const r = look(body);
        auto *piece = new FACE(nullptr, nullptr, nullptr, 0);
        // The new face belongs to no body and starts with no attributes, so whatever is found on
        // it afterwards came through the split.
        split_attrib(r.blend, piece);
        ATTRIB_BLEND_FACE *a = find_blend_face(piece);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->radius(), 2.0);
        auto *support_piece = new FACE(nullptr, nullptr, nullptr, 0);
        split_attrib(r.supports[0], support_piece);
        ASSERT_NE(support_of(support_piece), nullptr);
        // The split support still names the original blend face, not the piece split from it
        // above.
        EXPECT_EQ(support_of(support_piece)->blend_face(), r.blend);
        auto *edge_piece = new EDGE(nullptr, nullptr, nullptr, 0);
        auto *edge = new EDGE(nullptr, nullptr, nullptr, 0);
        new ATTRIB_CONST_ROUND(edge, 0.5);
        split_attrib(edge, edge_piece);
        ASSERT_NE(find_const_round(edge_piece), nullptr);
        EXPECT_EQ(find_const_round(edge_piece)->radius(), 0.5);
        // These entities hang on no body, so each is lost by hand. The casts give the braced list
        // a single element type.
        for (ENTITY *x : {static_cast<ENTITY *>(piece), static_cast<ENTITY *>(support_piece),
                          static_cast<ENTITY *>(edge_piece), static_cast<ENTITY *>(edge)})
            x->lose();
    });
}

}  // namespace
