/*
 * Builds the entities that hold hidden-line results (cameras, result edges with their segment
 * chains, view attributes on a body) and checks how they compare, copy, link, roll back, save and
 * print. Entities are made, changed and lost inside operation(), and the bulletin board it returns
 * shows which changes were recorded. A result edge with segments or a silhouette edge is cleaned
 * before it is lost, because clean is what removes those dependents. The save tests write entities
 * to text, compare the records, restore them, and also alter single references to see the restore
 * refuse them.
 */
#include "hidlines/phl_func/phl_entities.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "tests/hidlines/hidlines_fixture.h"
#include "tests/support/block_body.h"

namespace {

using namespace hidlines_test;
using entity_test::bulletin_count;

typedef PHL_SEGMENT::PhlSegSta Sta;
typedef PHL_SEGMENT::PhlSegVis Vis;

class PhlEntities : public HidlinesTest {
protected:
    obri_test::block_body b;
    // The base fixture is set up first and torn down last, so the block is made and deleted while
    // the base's set-up is still in force.
    void SetUp() override {
        HidlinesTest::SetUp();
        operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    }
    void TearDown() override {
        // Passing null for both hooks takes out any replacement, so a test that stopped early with
        // its own hooks installed cannot affect the next one.
        set_phl_silhouette_edge_hooks(nullptr, nullptr);
        EXPECT_TRUE(api_del_entity(b.body).ok());
        HidlinesTest::TearDown();
    }
};

// A free straight edge from the origin along x, as a silhouette's edge is.
EDGE *free_edge(double length = 1.0) {
    // The edge belongs to no body, so whoever makes it must see to its deletion: either clean on a
    // PHL_EDGE that names a face, or a direct api_del_entity.
    return new EDGE(new VERTEX(new APOINT(0, 0, 0)), new VERTEX(new APOINT(length, 0, 0)),
                    new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
}

// A chain of segments [0, 1], [1, 2], ... with states and visibilities from the lists.
PHL_SEGMENT *segment_chain(std::vector<Vis> const &visibilities) {
    // The chain is built from the back, since hook puts a segment in front of the given one and
    // returns it as the new head. For three entries i runs 2, 1, 0, giving [0, 1], [1, 2], [2, 3]
    // with states 0, 1, 0. An empty list gives null.
    PHL_SEGMENT *head = nullptr;
    // The test happens before the decrement, so the unsigned index stops at 0 and does not wrap.
    for (size_t i = visibilities.size(); i-- > 0;) {
        auto *s = new PHL_SEGMENT(interval((double)i, (double)i + 1), (Sta)(i % 2), visibilities[i]);
        head = s->hook(head);
    }
    return head;
}

// Whether the board records the deletion of e.
bool deleted_in(BULLETIN_BOARD const *bb, ENTITY const *e) {
    // A null board counts as holding no deletions. The entity is compared by address only, so e
    // may already be lost.
    for (BULLETIN *b = bb ? bb->start_bulletin() : nullptr; b; b = b->next())
        if (b->type() == DELETE_BULLETIN && b->old_entity_ptr() == e)
            return true;
    return false;
}

std::vector<double> starts(PHL_EDGE const *e) {
    // The order of the chain is what matters here: the start of each segment identifies it,
    // because segment_chain gives the segment at index i the start i.
    std::vector<double> v;
    for (PHL_SEGMENT *s = e->segment(); s; s = s->next())
        v.push_back(s->start_pt());
    return v;
}

TEST_F(PhlEntities, SizesAreThoseOfTheClasses) {
    PHL_CAMERA *c = nullptr;
    PHL_EDGE *e = nullptr;
    PHL_SEGMENT *s = nullptr;
    ATTRIB_PHL *a = nullptr;
    ATTRIB_PHL_VW *v = nullptr;
    ENTITY_PHL *p = nullptr;
    // The two attributes are given the block as owner; the other four stand alone. None of them
    // has segments or a silhouette edge, so each can later be lost without a clean.
    operation([&] {
        c = new PHL_CAMERA;
        e = new PHL_EDGE;
        s = new PHL_SEGMENT;
        a = new ATTRIB_PHL(b.body);
        v = new ATTRIB_PHL_VW(b.body, nullptr, nullptr, 1);
        p = new ENTITY_PHL;
    });
    EXPECT_EQ(c->size(), (int)sizeof(PHL_CAMERA));
    EXPECT_EQ(e->size(), (int)sizeof(PHL_EDGE));
    EXPECT_EQ(s->size(), (int)sizeof(PHL_SEGMENT));
    EXPECT_EQ(a->size(), (int)sizeof(ATTRIB_PHL));
    EXPECT_EQ(v->size(), (int)sizeof(ATTRIB_PHL_VW));
    EXPECT_EQ(p->size(), (int)sizeof(ENTITY_PHL));
    // The identities: own type at own depth, parents' below, -1 beyond.
    EXPECT_EQ(e->identity(1), ENTITY_PHL_TYPE);
    EXPECT_EQ(e->identity(2), PHL_EDGE_TYPE);
    EXPECT_EQ(e->identity(3), -1);
    EXPECT_EQ(v->identity(1), ATTRIB_TYPE);
    EXPECT_EQ(v->identity(2), ATTRIB_PHL_TYPE);
    EXPECT_EQ(v->identity(3), ATTRIB_PHL_VW_TYPE);
    operation([&] {
        for (ENTITY *x : std::initializer_list<ENTITY *>{c, e, s, a, v, p})
            x->lose();
    });
}

TEST_F(PhlEntities, CamerasCompareWithinResabs) {
    struct camera_case {
        char const *what;
        position eye, target;
        int perspective;
        bool equal;
    } const cases[] = {
        {"eye within resabs", position(0.5 * resabs, 0.5 * resabs, 1), position(0, 0, 0), 0, true},
        {"eye beyond resabs", position(2 * resabs, 0, 1), position(0, 0, 0), 0, false},
        {"target beyond resabs", position(0, 0, 1), position(0, 0, 2 * resabs), 0, false},
        {"perspective differs", position(0, 0, 1), position(0, 0, 0), 1, false},
    };
    PHL_CAMERA *base = nullptr, *two = nullptr, *one = nullptr;
    operation([&] {
        base = new PHL_CAMERA;
        two = new PHL_CAMERA(position(0, 0, 1), position(0, 0, 0), 2);
        one = new PHL_CAMERA(position(0, 0, 1), position(0, 0, 0), 1);
    });
    // The default camera looks from (0, 0, 1) with perspective 0, and the first case below shows
    // its target to be the origin. The table relies on this, as each row changes one thing against
    // it.
    EXPECT_EQ(base->eyepos().z(), 1.0);
    EXPECT_EQ(base->perspective(), 0);
    // Perspectives 2 and 1 are both non-zero yet unequal, so the number itself is compared and not
    // merely whether it is zero.
    EXPECT_TRUE(*two != *one);
    // The first row moves the eye by half of resabs in both x and y, about 0.71 resabs in all, so
    // it is within tolerance by component and by length. The rows with 2 * resabs are outside by
    // either measure.
    for (camera_case const &k : cases) {
        SCOPED_TRACE(k.what);
        PHL_CAMERA *c = nullptr;
        operation([&] { c = new PHL_CAMERA(k.eye, k.target, k.perspective); });
        EXPECT_EQ(*c == *base, k.equal);
        EXPECT_EQ(*c != *base, !k.equal);
        operation([&] { c->lose(); });
    }
    operation([&] {
        base->lose();
        two->lose();
        one->lose();
    });
}

TEST_F(PhlEntities, TheDeepCopyReversesTheSegmentsAndCopyingTheCopyRestoresThem) {
    PHL_EDGE *e = nullptr, *copy = nullptr, *again = nullptr;
    // The source chain starts at 0, 1, 2; its copy reads 2, 1, 0, and a copy of that copy reads 0,
    // 1, 2 again. Code that relies on segment order must therefore know how many times an edge has
    // been copied.
    operation([&] {
        e = new PHL_EDGE(b.edges[0], b.body, segment_chain({Vis::PHL_SEG_VISIBLE, Vis::PHL_SEG_HIDDEN, Vis::PHL_SEG_SMOOTH}),
                         nullptr);
        copy = new PHL_EDGE(*e);
        again = new PHL_EDGE(*copy);
    });
    EXPECT_EQ(starts(e), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(starts(copy), (std::vector<double>{2, 1, 0}));
    EXPECT_EQ(starts(again), (std::vector<double>{0, 1, 2}));
    // New segments with the same fields; a model edge is shared; no links.
    for (PHL_SEGMENT *s = copy->segment(), *o = e->segment()->next()->next(); s; s = s->next(), o = o->prev()) {
        // s goes forward through the copy while o goes back through the original from its third
        // segment, so both stand on the same interval: the first pair is [2, 3]. The starting
        // point assumes exactly three segments.
        EXPECT_NE(s, o);
        EXPECT_EQ(s->end_pt(), o->end_pt());
        EXPECT_EQ(s->state(), o->state());
        EXPECT_EQ(s->visibility(), o->visibility());
    }
    // Without a face this is a model edge, which is part of the block. All three result edges
    // point to the same one, and cleaning them must leave it for the body.
    EXPECT_EQ(copy->edge(), b.edges[0]);
    EXPECT_EQ(copy->body(), b.body);
    EXPECT_EQ(copy->face(), nullptr);
    operation([&] {
        for (PHL_EDGE *x : {e, copy, again}) {
            x->clean();
            x->lose();
        }
    });
}

TEST_F(PhlEntities, ASilhouetteCopyHasItsOwnEdgeAndCleanDeletesIt) {
    PHL_EDGE *e = nullptr, *copy = nullptr;
    EDGE *sil = nullptr;
    operation([&] {
        // Giving the result edge a face makes it a silhouette, and the free edge then belongs to
        // that result. This is why copying it must duplicate the edge, where a model edge would be
        // shared.
        sil = free_edge();
        e = new PHL_EDGE(sil, b.body, segment_chain({Vis::PHL_SEG_VISIBLE}), b.faces[0]);
        copy = new PHL_EDGE(*e);
    });
    ASSERT_NE(copy->edge(), nullptr);
    EXPECT_NE(copy->edge(), sil);
    EXPECT_EQ(copy->edge()->start()->geometry()->coords().x(), 0.0);
    EXPECT_EQ(copy->edge()->end()->geometry()->coords().x(), 1.0);
    EXPECT_EQ(copy->face(), b.faces[0]);
    // These pointers are taken before the clean because clean sets the fields they come from to
    // null. Afterwards they serve only as addresses to look up on the board.
    EDGE *copied = copy->edge();
    PHL_SEGMENT *segment = copy->segment();
    BULLETIN_BOARD *bb = operation([&] {
        copy->clean();
        e->clean();
    });
    EXPECT_TRUE(deleted_in(bb, copied));
    EXPECT_TRUE(deleted_in(bb, sil));
    EXPECT_TRUE(deleted_in(bb, segment));
    // The cleared fields leave nothing that still points to a deleted edge or segment when the
    // result edges themselves are lost.
    EXPECT_EQ(copy->edge(), nullptr);
    EXPECT_EQ(copy->segment(), nullptr);
    EXPECT_EQ(e->edge(), nullptr);
    EXPECT_EQ(e->segment(), nullptr);
    operation([&] {
        copy->lose();
        e->lose();
    });
}

// Stands in for the silhouette copy: it hands back null along with the failure, so the copy
// constructor has no edge to take.
outcome failing_copy(ENTITY *, ENTITY *&copy) {
    copy = nullptr;
    return outcome(API_FAILED);
}

outcome failing_delete(ENTITY *) { return outcome(API_FAILED); }

TEST_F(PhlEntities, FailedCopiesAndDeletionsOfSilhouetteEdgesArePrinted) {
    PHL_EDGE *e = nullptr, *copy = nullptr;
    EDGE *sil = nullptr;
    // Both hooks go in before the entities are made, because the copy constructor calls the first
    // one and clean the second.
    set_phl_silhouette_edge_hooks(failing_copy, failing_delete);
    testing::internal::CaptureStdout();
    operation([&] {
        sil = free_edge();
        e = new PHL_EDGE(sil, b.body, nullptr, b.faces[0]);
        copy = new PHL_EDGE(*e);
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR in PHL_EDGE::copy constructor: failed to copy silhouette edge.\n");
    // A failed edge copy does not stop the construction: the copy exists, but with a null edge.
    EXPECT_EQ(copy->edge(), nullptr);
    testing::internal::CaptureStdout();
    operation([&] { e->clean(); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR in PHL_EDGE::clean: failed to delete sil. edge\n");
    // The field is cleared even though the deletion failed, so sil is still alive and nothing
    // refers to it any more. That is why the test keeps its own pointer and deletes the edge at
    // the end.
    EXPECT_EQ(e->edge(), nullptr);
    set_phl_silhouette_edge_hooks(nullptr, nullptr);
    operation([&] {
        e->lose();
        copy->lose();
    });
    EXPECT_TRUE(api_del_entity(sil).ok());
}

TEST_F(PhlEntities, HookAndUnhookRecordWhatTheyChange) {
    PHL_SEGMENT *a = nullptr, *c = nullptr, *lone = nullptr;
    operation([&] {
        a = new PHL_SEGMENT(interval(0, 1), Sta::PHL_SEG_EDGE, Vis::PHL_SEG_VISIBLE);
        c = new PHL_SEGMENT(interval(2, 3), Sta::PHL_SEG_EDGE, Vis::PHL_SEG_VISIBLE);
        lone = new PHL_SEGMENT;
        // This links a and c directly, which gives lone a place to be inserted further down.
        a->hook(c);
    });
    // Nothing to do, nothing recorded.
    BULLETIN_BOARD *bb = operation([&] {
        // A lone segment hooked to null, or unhooked, has no link to change. It must not leave a
        // bulletin, as that would put an empty change into the history.
        EXPECT_EQ(lone->hook(nullptr), lone);
        EXPECT_EQ(lone->unhook(), nullptr);
    });
    EXPECT_EQ(bulletin_count(bb), 0);
    // Putting lone between a and c records all three.
    bb = operation([&] { EXPECT_EQ(lone->hook(c), lone); });
    EXPECT_EQ(bulletin_count(bb), 3);
    // hook is given only c and finds a through c's previous link. The order a, lone, c then holds
    // in both directions, which takes a change to each of the three segments.
    EXPECT_EQ(a->next(), lone);
    EXPECT_EQ(lone->prev(), a);
    EXPECT_EQ(lone->next(), c);
    EXPECT_EQ(c->prev(), lone);
    // Losing the middle one joins its neighbours.
    operation([&] { lone->lose(); });
    // The segment was lost without an unhook first, so lose itself must close the gap. Otherwise a
    // and c would keep pointers to a lost segment.
    EXPECT_EQ(a->next(), c);
    EXPECT_EQ(c->prev(), a);
    operation([&] {
        a->lose();
        c->lose();
    });
}

TEST_F(PhlEntities, ViewAttributesAreFoundByTheirTokens) {
    ATTRIB_PHL_VW *three = nullptr, *five = nullptr, *second_three = nullptr;
    operation([&] {
        three = new ATTRIB_PHL_VW(b.body, nullptr, nullptr, 3);
        // A plain ATTRIB_PHL lies between the view attributes, so the search must pass over
        // attributes that are not of the view class.
        new ATTRIB_PHL(b.body);
        five = new ATTRIB_PHL_VW(b.body, nullptr, nullptr, 5);
        // Newest first in the owner's list: this one is found for 3.
        second_three = new ATTRIB_PHL_VW(b.body, nullptr, nullptr, 3);
    });
    EXPECT_EQ(ATTRIB_PHL_VW::attrib(b.body, 3), second_three);
    EXPECT_EQ(ATTRIB_PHL_VW::attrib(b.body, 5), five);
    EXPECT_EQ(ATTRIB_PHL_VW::attrib(b.body, 4), nullptr);
    // A null owner is answered with null, so callers may pass one without a check of their own.
    EXPECT_EQ(ATTRIB_PHL_VW::attrib(nullptr, 3), nullptr);
    operation([&] { second_three->lose(); });
    // Two attributes with token 3 can stand on one body, the newer hiding the older. Once the
    // newer is lost, the search reaches the first one again.
    EXPECT_EQ(ATTRIB_PHL_VW::attrib(b.body, 3), three);
}

// The body's view attribute with two result edges of two segments each.
ATTRIB_PHL_VW *stored_view(obri_test::block_body const &b, int view) {
    // Call this inside operation(), as it makes new entities. The two edges have different
    // visibilities, so a test can tell which of them it reached.
    auto *first = new PHL_EDGE(b.edges[0], b.body, segment_chain({Vis::PHL_SEG_VISIBLE, Vis::PHL_SEG_HIDDEN}), nullptr);
    // The camera is a separate entity that the attribute only points to. The callers that tidy up
    // fetch it first, then clean and lose the attribute, and finally lose the camera.
    auto *a = new ATTRIB_PHL_VW(b.body, new PHL_CAMERA, first, view);
    a->add_edge(new PHL_EDGE(b.edges[1], b.body, segment_chain({Vis::PHL_SEG_OCCLUDED, Vis::PHL_SEG_SMOOTH}), nullptr));
    return a;
}

TEST_F(PhlEntities, AddEdgeMakesTheNewEdgeTheHead) {
    ATTRIB_PHL_VW *a = nullptr;
    operation([&] { a = stored_view(b, 7); });
    ASSERT_NE(a->edge_list(), nullptr);
    EXPECT_EQ(a->edge_list()->edge(), b.edges[1]);
    EXPECT_EQ(a->edge_list()->next()->edge(), b.edges[0]);
    EXPECT_EQ(a->edge_list()->next()->prev(), a->edge_list());
    ENTITY_LIST segments;
    // The list gets the segments of the head edge alone, in chain order: two entries, though the
    // two edges have four between them.
    a->edge_list()->segment_list(segments);
    ASSERT_EQ(segments.count(), 2);
    EXPECT_EQ(static_cast<PHL_SEGMENT *>(segments[0])->visibility(), Vis::PHL_SEG_OCCLUDED);
    EXPECT_EQ(static_cast<PHL_SEGMENT *>(segments[1])->visibility(), Vis::PHL_SEG_SMOOTH);
}

TEST_F(PhlEntities, RollingBackACleanRestoresAttributeChainAndSegments) {
    ATTRIB_PHL_VW *a = nullptr;
    PHL_CAMERA *camera = nullptr;
    operation([&] {
        a = stored_view(b, 7);
        camera = a->camera();
    });
    // Rolling back must bring back the same objects at the same addresses, so plain pointers taken
    // now are enough to compare with later.
    PHL_EDGE *head = a->edge_list();
    PHL_EDGE *tail = head->next();
    PHL_SEGMENT *s0 = head->segment(), *s1 = s0->next();
    // The two note_state calls enclose the cleaning in a state of its own. Rolling by one state
    // then undoes the cleaning alone and leaves the earlier creation in place.
    note_state();
    operation([&] {
        a->clean();
        a->lose();
        camera->lose();
    });
    note_state();
    EXPECT_EQ(ATTRIB_PHL_VW::attrib(b.body, 7), nullptr);
    // rollNStates answers with the number of states it moved, negative for backwards, so -1 means
    // that exactly one step was undone.
    ASSERT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), -1), -1);
    EXPECT_EQ(ATTRIB_PHL_VW::attrib(b.body, 7), a);
    EXPECT_EQ(a->camera(), camera);
    EXPECT_EQ(a->edge_list(), head);
    EXPECT_EQ(head->next(), tail);
    EXPECT_EQ(tail->prev(), head);
    EXPECT_EQ(head->segment(), s0);
    EXPECT_EQ(s0->next(), s1);
    EXPECT_EQ(s1->prev(), s0);
    EXPECT_EQ(s1->visibility(), Vis::PHL_SEG_SMOOTH);
    // Rolling forward applies the cleaning again, so the attribute is gone from the body once more
    // before TearDown deletes it.
    ASSERT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), 1), 1);
    EXPECT_EQ(ATTRIB_PHL_VW::attrib(b.body, 7), nullptr);
}

// ---- saved forms

class PhlSaves : public PhlEntities {};

TEST_F(PhlSaves, TheRecordsAreThoseOfTheFields) {
    PHL_CAMERA *camera = nullptr;
    PHL_EDGE *e = nullptr;
    operation([&] {
        camera = new PHL_CAMERA(position(1, 2, 3), position(4, 5, 6), 1);
        e = new PHL_EDGE(nullptr, nullptr,
                         segment_chain({Vis::PHL_SEG_VISIBLE, Vis::PHL_SEG_HIDDEN, Vis::PHL_SEG_OCCLUDED}), nullptr);
    });
    // In the records $n names the record with index n, counted from 0, and $-1 is null. The line
    // "1 2 1 1 $1 $3" is therefore a segment from 1 to 2 with state 1 and visibility 1, whose
    // previous is record 1 and whose next is record 3. The edge names only its first segment, $1.
    struct save_case {
        char const *what;
        ENTITY *top;
        char const *records;
    } const cases[] = {
        {"camera", camera, "phl_camera-phl $-1 1 2 3 4 5 6 1 #\nEnd-of-OBRI-data "},
        {"result edge", e,
         "phl_edge-phl $-1 $-1 $-1 $1 $-1 $-1 $-1 #\n"
         "phl_segment-phl $-1 0 1 0 0 $-1 $2 #\n"
         "phl_segment-phl $-1 1 2 1 1 $1 $3 #\n"
         "phl_segment-phl $-1 2 3 0 2 $2 $-1 #\n"
         "End-of-OBRI-data "},
    };
    for (save_case const &k : cases) {
        SCOPED_TRACE(k.what);
        ENTITY_LIST list, back;
        list.add(k.top);
        std::string const text = saved(list);
        EXPECT_EQ(records(text), k.records);
        ASSERT_EQ(restored(text, 1, back), 0);
        ASSERT_EQ(live(back).size(), 1u);
        // Saving what was restored must give the same records again, which would show a field that
        // is written but not read back.
        EXPECT_EQ(records(saved(back)), k.records);
        if (is_PHL_EDGE(live(back)[0])) {
            auto *r = static_cast<PHL_EDGE *>(live(back)[0]);
            // Restoring keeps the segment order, unlike the copy constructor, which reverses it.
            EXPECT_EQ(starts(r), (std::vector<double>{0, 1, 2}));
            EXPECT_EQ(r->segment()->next()->next()->visibility(), Vis::PHL_SEG_OCCLUDED);
            operation([&] { r->clean(); });
        }
        operation([&] { live(back)[0]->lose(); });
    }
    operation([&] {
        e->clean();
        e->lose();
        camera->lose();
    });
}

TEST_F(PhlSaves, ABodyKeepsItsViewAttribute) {
    ATTRIB_PHL_VW *a = nullptr;
    operation([&] { a = stored_view(b, 9); });
    ENTITY_LIST list, back;
    list.add(b.body);
    std::string const text = saved(list);
    // The two "phl" names apart: the attribute under "attrib", the entities under the base.
    EXPECT_NE(text.find("phl_vw-phl-attrib $-1 $"), std::string::npos) << text;
    // The view token is the last field of the attribute's record, so it stands directly before the
    // end mark.
    EXPECT_NE(text.find(" 9 #\n"), std::string::npos) << text;
    EXPECT_NE(text.find("phl_edge-phl $-1 $"), std::string::npos) << text;
    ASSERT_EQ(restored(text, 1, back), 0);
    ASSERT_EQ(live(back).size(), 1u);
    EXPECT_EQ(records(saved(back)), records(text));
    ATTRIB_PHL_VW *r = ATTRIB_PHL_VW::attrib(live(back)[0], 9);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(is_ATTRIB_PHL_VW(r));
    EXPECT_TRUE(is_PHL_CAMERA(r->camera()));
    ASSERT_NE(r->edge_list(), nullptr);
    // The back pointer must lead to the restored body and not to the one that was saved.
    EXPECT_EQ(r->edge_list()->body(), live(back)[0]);
    EXPECT_EQ(r->edge_list()->next()->prev(), r->edge_list());
    // The binary form too.
    ENTITY_LIST binary;
    // The second argument of saved and the matching one of restored choose the form: 0 is binary
    // here, 1 is text. The restored entities are saved as text again so that both forms can be
    // compared with the same records.
    ASSERT_EQ(restored(saved(list, 0), 0, binary), 0);
    ASSERT_EQ(live(binary).size(), 1u);
    EXPECT_EQ(records(saved(binary)), records(text));
    for (ENTITY *top : {live(back)[0], live(binary)[0]}) {
        ATTRIB_PHL_VW *v = ATTRIB_PHL_VW::attrib(top, 9);
        // The camera is fetched while the attribute is still intact, since it has to be lost
        // separately after the attribute.
        PHL_CAMERA *c = v->camera();
        operation([&] {
            v->clean();
            v->lose();
            c->lose();
        });
        EXPECT_TRUE(api_del_entity(top).ok());
    }
    PHL_CAMERA *c = a->camera();
    operation([&] {
        a->clean();
        a->lose();
        c->lose();
    });
}

TEST_F(PhlSaves, ASilhouetteOwningAModelEdgeIsRefused) {
    PHL_EDGE *sil = nullptr, *model = nullptr;
    operation([&] {
        sil = new PHL_EDGE(free_edge(), nullptr, nullptr, b.faces[0]);
        model = new PHL_EDGE(b.edges[0], b.body, nullptr, nullptr);
    });
    ENTITY_LIST good, bad;
    good.add(sil);
    bad.add(model);
    ENTITY_LIST back;
    // A silhouette with a free edge restores without complaint, so the refusal below comes from
    // the edge belonging to a body and not from the face reference.
    ASSERT_EQ(restored(saved(good), 1, back), 0);
    ASSERT_EQ(live(back).size(), 1u);
    operation([&] { static_cast<PHL_EDGE *>(live(back)[0])->clean(); live(back)[0]->lose(); });
    // The model edge's result made a silhouette by giving it a face: its clean would delete a
    // body's edge.
    std::string text = saved(bad);
    // The references after the first $-1 are the edge, the body, the segment and the face. Here
    // the edge and body are set, while the segment and face are null.
    size_t at = text.find("phl_edge-phl $-1 $1 $2 $-1 $-1");
    ASSERT_NE(at, std::string::npos) << text;
    // The index of the first face record.
    std::string const body = records(text);
    // Each record takes one line, so counting the lines before the first face record gives its
    // index: a face on the fourth line is $3. The blank in "face " keeps longer type names from
    // matching.
    int face_index = 0;
    for (size_t p = 0; body.compare(p, 5, "face ") != 0; p = body.find('\n', p) + 1, ++face_index)
        ASSERT_NE(body.find('\n', p), std::string::npos);
    text.replace(at, strlen("phl_edge-phl $-1 $1 $2 $-1 $-1"),
                 "phl_edge-phl $-1 $1 $2 $-1 $" + std::to_string(face_index));
    ENTITY_LIST refused;
    EXPECT_EQ(restored(text, 1, refused), BAD_ENTITY_ID) << text;
    operation([&] {
        sil->clean();
        sil->lose();
        // model needs no clean: it has no segments, and its edge belongs to the block.
        model->lose();
    });
}

TEST_F(PhlSaves, BrokenChainsAreRefused) {
    PHL_EDGE *e = nullptr;
    operation([&] { e = new PHL_EDGE(nullptr, nullptr, segment_chain({Vis::PHL_SEG_VISIBLE, Vis::PHL_SEG_HIDDEN}), nullptr); });
    ENTITY_LIST list;
    list.add(e);
    // The text holds the edge as record 0 and its segments as records 1 and 2. Each case replaces
    // one fragment: the first sets the next of record 1 to null while record 2 still names record
    // 1 as its previous, so the two directions disagree.
    std::string const good = saved(list);
    struct damage_case {
        char const *what, *from, *to;
    } const cases[] = {
        {"partner does not name back", "0 1 0 0 $-1 $2 #", "0 1 0 0 $-1 $-1 #"},
        {"a ring", "0 1 0 0 $-1 $2 #", "0 1 0 0 $2 $2 #"},
        {"a segment as the edge's next", "$1 $-1 $-1 $-1 #", "$1 $-1 $2 $-1 #"},
        {"a next that does not name back", "1 2 1 1 $1 $-1 #", "1 2 1 1 $1 $1 #"},
        {"the head has a previous", "phl_edge-phl $-1 $-1 $-1 $1", "phl_edge-phl $-1 $-1 $-1 $2"},
    };
    for (damage_case const &k : cases) {
        SCOPED_TRACE(k.what);
        std::string bad = good;
        size_t at = bad.find(k.from);
        ASSERT_NE(at, std::string::npos) << good;
        bad.replace(at, strlen(k.from), k.to);
        ENTITY_LIST back;
        EXPECT_EQ(restored(bad, 1, back), BAD_ENTITY_ID) << bad;
        // A refused restore must hand over no entity at all, not even the records that were read
        // before the damage.
        EXPECT_TRUE(live(back).empty());
    }
    operation([&] {
        e->clean();
        e->lose();
    });
}

}  // namespace

namespace {

using namespace hidlines_test;

class PhlDebug : public PhlEntities {};

TEST_F(PhlDebug, EachClassPrintsItsFields) {
    ATTRIB_PHL_VW *a = nullptr;
    operation([&] { a = stored_view(b, 11); });
    struct debug_case {
        ENTITY const *entity;
        std::vector<char const *> titles;
    } const cases[] = {
        {a->camera(), {"Eye position", "Target position", "Perspective"}},
        {a->edge_list(), {"Edge", "Body", "Segment", "Face", "Next PHL_EDGE", "Prev PHL_EDGE"}},
        {a->edge_list()->segment(), {"From", "To", "State", "Visibility", "Next"}},
        {a, {"Camera", "PHL_Edge", "View_Token"}},
    };
    for (debug_case const &k : cases) {
        SCOPED_TRACE(k.entity->type_name());
        captured_file out;
        debug_entity(k.entity, out.fp());
        std::string const text = out.text();
        size_t at = 0;
        for (char const *title : k.titles) {
            // The search goes on from the last title found, so the titles must appear in the
            // listed order. A missing title leaves the position unchanged, and the remaining ones
            // are still looked for.
            size_t found = text.find(title, at);
            EXPECT_NE(found, std::string::npos) << title << " in\n" << text;
            if (found != std::string::npos)
                at = found;
        }
    }
    PHL_CAMERA *c = a->camera();
    operation([&] {
        a->clean();
        a->lose();
        c->lose();
    });
}

}  // namespace
