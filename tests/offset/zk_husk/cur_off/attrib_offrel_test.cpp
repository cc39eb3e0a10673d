/*
 * Exercises the attribute that ties a coedge of an offset wire to the coedge or vertex it came
 * from, through its setters, save and restore, copy and edge split. The save, damage, copy and
 * split cases start from make_pair_of_wires, which builds a two-line input and a three-piece
 * offset whose middle piece stems from a corner vertex. Entities go to bytes through saved and
 * come back through restored, so a test can alter a record in between. Where two trials are
 * needed, the bytes live in a variable outside both, while entities are made and used within one
 * trial.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kernutil/list/entity_list.h"
#include "outside/boolkit/split_edge.h"
#include "tests/offset/spacer_pieces.h"
#include "tests/support/damaged_file.h"

using namespace spacer_test;

namespace {

class AttribOffrel : public SpacerTest {};

COEDGE *forward(EDGE *e) { return new COEDGE(e, 0, nullptr, nullptr); }

// The cast relies on the lookup by both type codes; a null result means the entity has no such
// attribute, so callers that may meet one assert on it first.
ATTRIB_OFFREL *offrel_of(ENTITY *e) {
    return static_cast<ATTRIB_OFFREL *>(find_attrib(e, ATTRIB_ZK_TYPE, ATTRIB_OFFREL_TYPE));
}

std::string debug_of(ENTITY const *e) {
    return obri_test::written([&](FILE *fp) { e->debug_ent(fp); });
}

// An input wire of two lines and its offset by 1, each offset coedge related to its source.
struct offset_pair {
    // Entries of sources and pieces are in wire order but do not match index for index: pieces[0]
    // comes from sources[0], pieces[1] from the corner vertex and pieces[2] from sources[1].
    BODY *input = nullptr;
    BODY *offset = nullptr;
    std::vector<COEDGE *> sources, pieces;
};
offset_pair make_pair_of_wires() {
    offset_pair p;
    // The vertices are made first so that both input edges share b. line_edge would give each edge
    // its own end vertices, and b could not then stand for the corner that the filling piece comes
    // from.
    VERTEX *a = vertex_at(position(0, 0, 0)), *b = vertex_at(position(3, 0, 0)), *c = vertex_at(position(3, 3, 0));
    EDGE *e1 = new EDGE(a, b, make_curve(straight(position(0, 0, 0), unit_vector(1, 0, 0))), 0);
    e1->set_param_range(interval(0, 3));
    EDGE *e2 = new EDGE(b, c, make_curve(straight(position(3, 0, 0), unit_vector(0, 1, 0))), 0);
    e2->set_param_range(interval(0, 3));
    p.sources = {forward(e1), forward(e2)};
    p.input = wire_of(p.sources);
    // The offsets by 1 to the right and the line filling the gap at b, sharing their vertices.
    position const q[4] = {position(0, -1, 0), position(3, -1, 0), position(4, 0, 0), position(4, 3, 0)};
    // Four vertices serve three edges, so neighbouring pieces meet in one vertex. The middle edge
    // runs from (3, -1, 0) to (4, 0, 0), which gives it the range [0, sqrt(2)].
    VERTEX *w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = vertex_at(q[i]);
    for (int i = 0; i < 3; ++i) {
        EDGE *e = new EDGE(w[i], w[i + 1], make_curve(straight(q[i], normalise(q[i + 1] - q[i]))), 0);
        e->set_param_range(interval(0, (q[i + 1] - q[i]).len()));
        p.pieces.push_back(forward(e));
    }
    // The pointers are not kept, because the attribute is reached again from its owner with
    // offrel_of. The first argument is the owner in the offset wire, the second its source in the
    // input.
    new ATTRIB_OFFREL(p.pieces[0], p.sources[0]);
    new ATTRIB_OFFREL(p.pieces[1], b);
    new ATTRIB_OFFREL(p.pieces[2], p.sources[1]);
    p.offset = wire_of(p.pieces);
    return p;
}

// A failed save is reported with EXPECT rather than ASSERT, since ASSERT cannot be used in a
// function that returns a value; the file is then still read and closed.
std::string saved(ENTITY_LIST const &list) {
    FILE *fp = tmpfile();
    EXPECT_TRUE(api_save_entity_list(fp, 1, list).ok());
    std::string s = obri_test::file_bytes(fp);
    fclose(fp);
    return s;
}

outcome restored(std::string const &bytes, ENTITY_LIST &back) {
    FILE *fp = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), fp);
    // Writing leaves the position at the end of the file, so without going back to the start the
    // restore would find nothing to read. C also requires a repositioning between writing and
    // reading one stream.
    rewind(fp);
    // The outcome is handed back unchecked, because the damaged-file test expects a failure and
    // looks at its error number.
    outcome const o = api_restore_entity_list(fp, 1, back);
    fclose(fp);
    return o;
}

}  // namespace

TEST_F(AttribOffrel, SourcesAndSetters) {
    trial([&] {
        COEDGE *owner = forward(line_edge(position(0, 0, 0), position(1, 0, 0)));
        COEDGE *source = forward(line_edge(position(0, 1, 0), position(1, 1, 0)));
        VERTEX *v = vertex_at(position(5, 5, 0));
        offset_segment gap(owner, v);
        auto *a = new ATTRIB_OFFREL(owner, gap);
        EXPECT_EQ(a->from_vertex(), 1);
        EXPECT_EQ(a->from_coedge(), 0);
        EXPECT_EQ(a->vertex(), v);
        EXPECT_NE(debug_of(a).find("From vertex"), std::string::npos) << debug_of(a);
        // A relation has one source at a time: setting a coedge drops the vertex, as the null
        // vertex two lines below shows.
        a->set_coedge(source);
        EXPECT_EQ(a->from_coedge(), 1);
        EXPECT_EQ(a->vertex(), nullptr);
        EXPECT_NE(debug_of(a).find("From coedge"), std::string::npos);
        offset_segment piece(owner, source);
        auto *b = new ATTRIB_OFFREL(owner, piece);
        EXPECT_EQ(b->coedge(), source);
        EXPECT_EQ(b->from_vertex(), 0);
        // A null vertex still clears the coedge set before, which leaves the relation with no
        // source at all. The debug text then falls back to the neutral "From entity" with "none".
        b->set_vertex(nullptr);
        EXPECT_EQ(b->from_coedge(), 0);
        EXPECT_NE(debug_of(b).find("From entity"), std::string::npos);
        EXPECT_NE(debug_of(b).find("none"), std::string::npos);
        EXPECT_TRUE(is_ATTRIB_OFFREL(a));
        EXPECT_FALSE(is_ATTRIB_OFFREL(owner));
        EXPECT_STREQ(a->type_name(), "offrel");
        // Level 0 and level 3 both give the attribute's own type, level 2 gives its parent's, and
        // a level deeper than the class itself gives -1.
        EXPECT_EQ(a->identity(0), ATTRIB_OFFREL_TYPE);
        EXPECT_EQ(a->identity(3), ATTRIB_OFFREL_TYPE);
        EXPECT_EQ(a->identity(2), ATTRIB_ZK_TYPE);
        EXPECT_EQ(a->identity(4), -1);
    });
}

// Saving the offset wire alone takes the sources along; the restored attributes name the
// restored coedges.
TEST_F(AttribOffrel, SaveTakesTheSourcesAlong) {
    std::string bytes;
    trial([&] {
        offset_pair p = make_pair_of_wires();
        ENTITY_LIST list;
        list.add(p.offset);
        bytes = saved(list);
    });
    EXPECT_NE(bytes.find("offrel-zk-attrib"), std::string::npos);
    trial([&] {
        ENTITY_LIST back;
        outcome const o = restored(bytes, back);
        ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number()) << find_err_mess(o.error_number());
        // One entity was listed when saving, so one comes back in the list, although the file also
        // holds the sources. They are reached through the attributes below.
        ASSERT_EQ(back.count(), 1);
        BODY *body = static_cast<BODY *>(back[0]);
        ASSERT_TRUE(is_BODY(body));
        // The restored wire's coedges carry the attributes; their sources are the restored
        // input coedges and vertex, outside the wire.
        ENTITY_LIST coedges;
        get_coedges(body, coedges);
        ASSERT_EQ(coedges.count(), 3);
        int from_coedges = 0, from_vertices = 0;
        for (int i = 0; i < coedges.count(); ++i) {
            COEDGE *c = static_cast<COEDGE *>(coedges[i]);
            ATTRIB_OFFREL *a = offrel_of(c);
            ASSERT_NE(a, nullptr) << i;
            if (a->from_vertex()) {
                ++from_vertices;
                ASSERT_TRUE(is_VERTEX(a->vertex()));
                // This is the input corner b of make_pair_of_wires, the source of the filling
                // piece.
                EXPECT_LT(dist(a->vertex()->geometry()->coords(), position(3, 0, 0)), resabs);
                continue;
            }
            ++from_coedges;
            ASSERT_TRUE(is_COEDGE(a->coedge())) << i;
            // The source must belong to another wire than the piece, or the relation would point
            // back into the offset itself.
            EXPECT_NE(a->coedge()->wire(), c->wire());
            // The source runs along the piece, one unit to its left.
            position const want = coedge_start_pos(c) + unit_vector(0, 0, 1) * coedge_start_dir(c);
            // For the last piece, which starts at (4, 0, 0) along +y, z cross y is -x, so the
            // wanted point is (3, 0, 0), the start of the second input edge.
            EXPECT_LT(dist(coedge_start_pos(a->coedge()), want), resabs) << i;
        }
        EXPECT_EQ(from_coedges, 2);
        EXPECT_EQ(from_vertices, 1);
    });
}

// A coedge reference that names a vertex record is a damaged file.
TEST_F(AttribOffrel, DamagedReferenceIsRefused) {
    std::string bytes;
    trial([&] {
        offset_pair p = make_pair_of_wires();
        ENTITY_LIST list;
        list.add(p.offset);
        bytes = saved(list);
    });
    obri_test::damaged_file file(bytes, true);
    ASSERT_TRUE(file.ok());
    int const vertex_record = file.record_of("vertex");
    ASSERT_GE(vertex_record, 0);
    for (int k = 0; k < 2; ++k) {
        // A fresh copy of the bytes is taken in each round so that one reference is wrong at a
        // time. The record number found above still holds, as the bytes are the same.
        obri_test::damaged_file f(bytes, true);
        // The references of the record: owner, next attribute, previous attribute, then the
        // source coedge and the source vertex.
        int const item = f.find_name("offrel-zk-attrib");
        ASSERT_GE(item, 0);
        // Counts the references until the lookup goes negative, so that the two sources can be
        // addressed from the end of the record.
        int const last = [&] {
            int n = 0;
            while (f.reference(item, n) >= 0)
                ++n;
            return n;
        }();
        ASSERT_GE(last, 2);
        // Round 0 points the source coedge at a vertex record, round 1 the source vertex at a
        // coedge record. With the five references listed above, last is 5 and which is 3, then 4.
        int const which = k == 0 ? last - 2 : last - 1;
        int const to = k == 0 ? vertex_record : f.record_of("coedge");
        ASSERT_TRUE(f.set_pointer(f.reference(item, which), to));
        trial([&] {
            ENTITY_LIST back;
            EXPECT_EQ(restored(f.bytes(), back).error_number(), BAD_ENTITY_ID) << k;
        });
    }
}

TEST_F(AttribOffrel, CopyOfTheOffsetAloneHasNoSources) {
    trial([&] {
        offset_pair p = make_pair_of_wires();
        ENTITY *copy = nullptr;
        ASSERT_TRUE(api_copy_entity(p.offset, copy).ok());
        BODY *body = static_cast<BODY *>(copy);
        // wire_of starts the wire at its first coedge, so this is the copy of pieces[0], whose
        // original has a coedge as source.
        ATTRIB_OFFREL *a = offrel_of(body->wire()->coedge());
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->coedge(), nullptr);
        EXPECT_EQ(a->vertex(), nullptr);
        std::string const text = debug_of(a);
        EXPECT_NE(text.find("From entity"), std::string::npos) << text;
        EXPECT_NE(text.find("none"), std::string::npos) << text;
        // The original keeps its source.
        EXPECT_EQ(offrel_of(p.pieces[0])->coedge(), p.sources[0]);
        // The next coedge copies the filling piece, so this covers a source that is a vertex.
        EXPECT_EQ(offrel_of(body->wire()->coedge()->next())->vertex(), nullptr);
    });
}

TEST_F(AttribOffrel, SplitOwnerKeepsTheSource) {
    trial([&] {
        offset_pair p = make_pair_of_wires();
        COEDGE *owner = p.pieces[0];
        ENTITY_LIST made;
        // The first piece runs from (0, -1, 0) to (3, -1, 0), so the split falls at (1.5, -1, 0).
        zk_split_edge_at_vertex(owner->edge(), vertex_at(coedge_mid_pos(owner)), made);
        COEDGE *piece = static_cast<COEDGE *>(made[0]);
        split_attrib(owner, piece);
        ATTRIB_OFFREL *a = offrel_of(piece);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->coedge(), p.sources[0]);
        VERTEX *v = vertex_at(position(0, 0, 0));
        // The owner's source is switched to a vertex so that a second split covers that kind too.
        // The receiving coedge is unrelated to the owner, which is enough because split_attrib is
        // called directly.
        offrel_of(owner)->set_vertex(v);
        COEDGE *other = forward(line_edge(position(0, 0, 0), position(1, 0, 0)));
        split_attrib(owner, other);
        EXPECT_EQ(offrel_of(other)->vertex(), v);
    });
}
