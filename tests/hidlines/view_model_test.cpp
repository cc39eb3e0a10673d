// The view model's records: insertion rules, sub-loops, numbering and the lists' end, and the
// counted sizes of mini-edges and their loops.

#include <functional>
#include <string>
#include <vector>

#include "kernel/zk_husk/api/api_history.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerngeom/surface/cone.h"
#include "tests/hidlines/view_model_fixture.h"
#include "tests/support/block_body.h"

namespace hidlines_test {
namespace {

using ViewModel = ViewModelTest;

// The index in made of each item of a list, in list order.
template <class T>
std::vector<int> order(std::vector<T *> const &made, std::vector<T *> const &listed) {
    std::vector<int> r;
    for (T *p : listed)
        for (size_t i = 0; i < made.size(); ++i)
            if (made[i] == p)
                r.push_back((int)i);
    return r;
}

TEST_F(ViewModel, EveryConstructorInsertsByItsRule) {
    struct insertion_case {
        char const *name;
        std::function<std::vector<int>()> build;
        std::vector<int> expected;
    } const cases[] = {
        {"incidences at a node: the first stays first, the others newest first",
         [] {
             ENODE *a = node(0, 0, 0), *b = node(1, 0, 0);
             std::vector<SEDGE *> made = {segment(a, b), segment(a, b), segment(a, b)};
             std::vector<SEDGE *> listed;
             for (SEDGE *s : made)
                 new SEDGE_TO_NODE(a, s);
             for (SEDGE_TO_NODE *e = a->sedges; e; e = e->next)
                 listed.push_back(e->sedge);
             return order(made, listed);
         },
         {0, 2, 1}},
        {"the partner ring: the first is the sub-edge's, later ones after it",
         [] {
             SEDGE *s = segment(node(0, 0, 0), node(1, 0, 0));
             std::vector<COSEDGE *> made = {new COSEDGE(s, 1), new COSEDGE(s, -1), new COSEDGE(s, 1)};
             std::vector<COSEDGE *> listed;
             COSEDGE *k = s->cosedge;
             do {
                 listed.push_back(k);
                 k = k->partner;
             } while (k != s->cosedge && listed.size() < 10);
             return order(made, listed);
         },
         {0, 2, 1}},
        {"crossings by u, an equal one before the other equal ones",
         [] {
             SEDGE *s = segment(node(0, 0, 0), node(1, 0, 0));
             std::vector<INTER_OF_SEDGE *> made = {
                 new INTER_OF_SEDGE(s, 0.5, nullptr, 0), new INTER_OF_SEDGE(s, 0.2, nullptr, 0),
                 new INTER_OF_SEDGE(s, 0.8, nullptr, 0), new INTER_OF_SEDGE(s, 0.5, nullptr, 0)};
             std::vector<INTER_OF_SEDGE *> listed;
             for (INTER_OF_SEDGE *i = s->inters; i; i = i->next)
                 listed.push_back(i);
             return order(made, listed);
         },
         {1, 3, 0, 2}},
        {"a crossing equal to the first never goes in front of it",
         [] {
             SEDGE *s = segment(node(0, 0, 0), node(1, 0, 0));
             std::vector<INTER_OF_SEDGE *> made = {new INTER_OF_SEDGE(s, 0.2, nullptr, 0),
                                                   new INTER_OF_SEDGE(s, 0.6, nullptr, 0),
                                                   new INTER_OF_SEDGE(s, 0.2, nullptr, 0),
                                                   new INTER_OF_SEDGE(s, 0.1, nullptr, 0)};
             std::vector<INTER_OF_SEDGE *> listed;
             for (INTER_OF_SEDGE *i = s->inters; i; i = i->next)
                 listed.push_back(i);
             return order(made, listed);
         },
         {3, 0, 2, 1}},
        {"sub-faces at the front of their face",
         [] {
             HFACE *f = plane_face(position(0, 0, 0), unit_vector(0, 0, 1));
             std::vector<SFACE *> made = {new SFACE(f, nullptr), new SFACE(f, nullptr), new SFACE(f, nullptr)};
             std::vector<SFACE *> listed;
             for (SFACE *s = f->sfaces; s; s = s->next_of_hface)
                 listed.push_back(s);
             return order(made, listed);
         },
         {2, 1, 0}},
        {"region entries after the first",
         [] {
             HREGION r{nullptr, nullptr, nullptr};
             std::vector<ENODE *> made = {node(0, 0, 0), node(1, 0, 0), node(2, 0, 0)};
             for (ENODE *n : made)
                 new NODE_OF_REGION(&r, n);
             SEDGE *s = segment(made[0], made[1]);
             new SEDGE_OF_REGION(&r, s);
             new SFACE_OF_REGION(&r, nullptr);
             new SFACE_OF_REGION(&r, new SFACE(nullptr, nullptr));
             std::vector<ENODE *> listed;
             for (NODE_OF_REGION *e = r.nodes; e; e = e->next)
                 listed.push_back(e->node);
             EXPECT_EQ(r.sedges->sedge, s);
             EXPECT_EQ(r.sfaces->sface, nullptr);
             EXPECT_NE(r.sfaces->next->sface, nullptr);
             return order(made, listed);
         },
         {0, 2, 1}},
        {"cell entries after the first, from the cell arena",
         [] {
             temp_allocator *const previous = phl_cell_allocator;
             phl_cell_allocator = new temp_allocator;
             PCELL c{nullptr, nullptr, nullptr};
             std::vector<ENODE *> made = {node(0, 0, 0), node(1, 0, 0), node(2, 0, 0)};
             for (ENODE *n : made)
                 new NODE_IN_PCELL(&c, n);
             new SEDGE_IN_PCELL(&c, nullptr);
             new MEDGE_IN_PCELL(&c, nullptr);
             std::vector<ENODE *> listed;
             for (NODE_IN_PCELL *e = c.nodes; e; e = e->next)
                 listed.push_back(e->node);
             EXPECT_NE(c.sedges, nullptr);
             EXPECT_NE(c.medges, nullptr);
             delete phl_cell_allocator;
             phl_cell_allocator = previous;
             return order(made, listed);
         },
         {0, 2, 1}},
        {"the global lists in creation order",
         [] {
             std::vector<ENODE *> made = {node(0, 0, 0), node(1, 0, 0), node(2, 0, 0)};
             std::vector<ENODE *> listed;
             for (ENODE *n = first_node_of_list(); n; n = n->next)
                 listed.push_back(n);
             EXPECT_EQ(last_node_of_list(), made[2]);
             return order(made, listed);
         },
         {0, 1, 2}},
    };
    for (insertion_case const &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.build(), k.expected);
        forget_model();
    }
}

TEST_F(ViewModel, CellEntriesWithoutACellArenaAreRefused) {
    PCELL c{nullptr, nullptr, nullptr};
    ASSERT_EQ(phl_cell_allocator, nullptr);
    captured_file debug;
    FILE *previous = get_debug_file_ptr();
    set_debug_file_ptr(debug.fp());
    int error = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
    new NODE_IN_PCELL(&c, nullptr);
    EXCEPTION_CATCH(false)
    error = error_no;
    EXCEPTION_END_NO_RESIGNAL
    }
    set_debug_file_ptr(previous);
    EXPECT_EQ(error, FREE_STORE_OVERFLOW);
    EXPECT_EQ(c.nodes, nullptr);
}

// A ring's pieces in loop order from a co-sub-edge, one round at most.
std::vector<COSEDGE *> walk(COSEDGE *from, size_t most = 10) {
    std::vector<COSEDGE *> r;
    for (COSEDGE *k = from; k && r.size() < most; k = k->next_in_loop) {
        r.push_back(k);
        if (k->next_in_loop == from)
            break;
    }
    return r;
}

TEST_F(ViewModel, ASubLoopTakesOutThePiecesWithoutACurve) {
    ENODE *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(1, 1, 0);
    struct sloop_case {
        char const *name;
        int first;  // the piece the loop is made from
        std::vector<int> ring;
        int expected_first;
    } const cases[] = {
        {"from a piece with a curve", 0, {0, 2}, 0},
        {"from a piece without one: its predecessor becomes the first", 1, {2, 0}, 0},
    };
    for (sloop_case const &k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<COSEDGE *> r = ring({{segment(a, b), 1}, {bare(b, c), 1}, {segment(c, a), 1}});
        SLOOP *l = new SLOOP(r[k.first]);
        EXPECT_EQ(l->cosedge, r[k.expected_first]);
        for (COSEDGE *q : r)
            EXPECT_EQ(q->sloop, l);
        std::vector<COSEDGE *> expected;
        for (int i : k.ring)
            expected.push_back(r[i]);
        EXPECT_EQ(walk(r[k.ring[0]]), expected);
        EXPECT_EQ(r[0]->prev_in_loop, r[2]);
        EXPECT_EQ(last_sloop_of_list(), l);
    }
}

TEST_F(ViewModel, ASubLoopOfCurvelessPiecesOnlyHasNoFirst) {
    ENODE *a = node(0, 0, 0), *b = node(1, 0, 0);
    for (size_t n : {1u, 2u, 3u}) {
        SCOPED_TRACE(n);
        std::vector<std::pair<SEDGE *, int>> pieces;
        for (size_t i = 0; i < n; ++i)
            pieces.push_back({bare(i % 2 ? b : a, i % 2 ? a : b), 1});
        std::vector<COSEDGE *> r = ring(pieces);
        SLOOP *l = new SLOOP(r[0]);
        EXPECT_EQ(l->cosedge, nullptr);
        for (COSEDGE *q : r)
            EXPECT_EQ(q->sloop, l);
    }
}

TEST_F(ViewModel, ASubFaceTakesItsLoop) {
    square_model m = square();
    EXPECT_EQ(m.sface->sloop->sface, m.sface);
    EXPECT_EQ(m.sface->hface, m.face);
    EXPECT_EQ(m.face->sfaces, m.sface);
    SFACE *other = new SFACE(m.face, nullptr);
    EXPECT_EQ(other->sense, 0);
    EXPECT_EQ(m.face->sfaces, other);
    EXPECT_EQ(other->next_of_hface, m.sface);
}

TEST_F(ViewModel, ASecondModelNumbersFromZeroAndTheListsFreeOnlyTheirCopies) {
    for (int model = 0; model < 2; ++model) {
        SCOPED_TRACE(model);
        std::vector<ENODE *> nodes = {node(0, 0, 0), node(1, 0, 0), node(2, 0, 0)};
        SEDGE *s0 = segment(nodes[0], nodes[1]);
        SEDGE *s1 = segment(nodes[1], nodes[2]);
        HFACE *f0 = plane_face(position(0, 0, 0), unit_vector(0, 0, 1));
        HFACE *f1 = plane_face(position(0, 0, 1), unit_vector(0, 0, 1));
        EXPECT_EQ(number_of_nodes(), 3);
        EXPECT_EQ(number_of_hedges(), 2);
        EXPECT_EQ(number_of_hfaces(), 2);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(nodes[i]->number, i);
            EXPECT_EQ(node_with_number(i), nodes[i]);
        }
        EXPECT_EQ(node_with_number(3), nullptr);
        EXPECT_EQ(hedge_with_number(0), s0->hedge);
        EXPECT_EQ(hedge_with_number(1), s1->hedge);
        EXPECT_EQ(hedge_with_number(-1), nullptr);
        EXPECT_EQ(f0->number, 0);
        EXPECT_EQ(f1->number, 1);
        EXPECT_EQ(first_hface_of_list(), f0);
        EXPECT_EQ(last_hface_of_list(), f1);
        EXPECT_EQ(first_sedge_of_list(), s0);
        EXPECT_EQ(last_sedge_of_list(), s1);
        HEDGE *h0 = s0->hedge;
        forget_model();
        // The records stay in the arena; only what they own is gone.
        EXPECT_EQ(h0->curve, nullptr);
        EXPECT_EQ(f0->surface, nullptr);
        EXPECT_EQ(h0->sedge, s0);
        EXPECT_EQ(number_of_nodes(), 0);
        EXPECT_EQ(number_of_hedges(), 0);
        EXPECT_EQ(number_of_hfaces(), 0);
        EXPECT_EQ(first_node_of_list(), nullptr);
        EXPECT_EQ(first_hedge_of_list(), nullptr);
        EXPECT_EQ(first_sedge_of_list(), nullptr);
        EXPECT_EQ(first_cosedge_of_list(), nullptr);
        EXPECT_EQ(first_sface_of_list(), nullptr);
        EXPECT_EQ(first_sloop_of_list(), nullptr);
        EXPECT_EQ(last_hedge_of_list(), nullptr);
    }
}

TEST_F(ViewModel, ANonManifoldSubEdgeHasARingOfThree) {
    SEDGE *s = segment(node(0, 0, 0), node(1, 0, 0));
    COSEDGE *k[3] = {new COSEDGE(s, 1), new COSEDGE(s, -1), new COSEDGE(s, 1)};
    EXPECT_EQ(k[0]->partner->partner->partner, k[0]);
    for (COSEDGE *q : k) {
        EXPECT_EQ(q->next_in_loop, nullptr);
        EXPECT_EQ(q->sloop, nullptr);
    }
    EXPECT_EQ(first_cosedge_of_list(), k[0]);
    EXPECT_EQ(last_cosedge_of_list(), k[2]);
}

TEST_F(ViewModel, APartOfAnEdgeIsTheWholeSubEdge) {
    SEDGE *s = segment(node(0, 0, 0), node(2, 0, 0));
    PART_OF_HEDGE *p = new PART_OF_HEDGE(s);
    EXPECT_EQ(p->u_start, 0.0);
    EXPECT_EQ(p->u_end, 2.0);
    EXPECT_EQ(p->inter, nullptr);
    EXPECT_EQ(p->jump, 0);
    EXPECT_EQ(p->visibility, 0);
}

TEST_F(ViewModel, TheNodeListAnswersIndices) {
    ENODE *a = node(0, 0, 0), *b = node(1, 0, 0);
    ENODE_LIST list;
    EXPECT_EQ(list.add(a), 0);
    EXPECT_EQ(list.add(b), 1);
    EXPECT_EQ(list.add(a), 0);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list[1], b);
    EXPECT_EQ(list.lookup(b), 1);
    list.init();
    EXPECT_EQ(list.next(), a);
    EXPECT_EQ(list.next(), b);
    list.remove(a);
    EXPECT_EQ(list.lookup(a), -1);
    EXPECT_EQ(list.count(), 2) << "slots, the removed one included";
    EXPECT_EQ(list.iteration_count(), 1);
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST_F(ViewModel, MiniEdgesAndTheirLoopsCountTheirFixedSizes) {
    SEDGE *s = segment(node(0, 0, 0), node(1, 0, 0));
    uint32_t const before = current_memory();
    MEDGE *m = new MEDGE(s);
    EXPECT_EQ(current_memory() - before, 104u);
    MEDGE copy(*m);
    EXPECT_EQ(current_memory() - before, 208u);
    delete m;
    EXPECT_EQ(current_memory() - before, 104u);

    square_model q = square();
    uint32_t const loops_before = current_memory();
    LOOP_OF_MEDGES *l = create_medges_of_sface(q.sface);
    // Four straight pieces, one mini-edge each, and the record.
    EXPECT_EQ(current_memory() - loops_before, 4 * 104u + 8u);
    delete_medges_of_sface(l);
    EXPECT_EQ(current_memory(), loops_before);
}

MEDGE *forgotten = nullptr;

int forgetful_engine(ENTITY_LIST const &, position const &, position const &, int, ENTITY_LIST &) {
    HEDGE *h = new HEDGE(nullptr, nullptr, new ENODE(position(0, 0, 0), 0), new ENODE(position(1, 0, 0), 0));
    forgotten = medges_of_sedge(h->sedge);
    ViewModelTest::forget_model();
    return 1;
}

TEST_F(ViewModel, AStageThatForgetsAMiniEdgeIsReported) {
    // The computation makes and frees its own arena.
    delete phl_temp_allocator;
    phl_temp_allocator = nullptr;
    set_phl_engine(forgetful_engine);
    ENTITY_LIST entities;
    ENTITY_LIST *results = nullptr;
    testing::internal::CaptureStdout();
    outcome const o = Compute_Hidden_Lines(entities, position(0, 0, 10), position(0, 0, 0), 0, results);
    std::string const out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(o.ok());
    EXPECT_EQ(out, " 104 bytes of memory are not deleted \n");
    EXPECT_EQ(current_memory(), 104u);
    delete results;
    delete_medges(forgotten);
    forgotten = nullptr;
    EXPECT_EQ(current_memory(), 0u);
    phl_temp_allocator = new temp_allocator;
}

}  // namespace
}  // namespace hidlines_test

namespace hidlines_test {
namespace {

// The block [0,1]³ moved by a transform: a model edge's copy is moved, a silhouette's
// (an edge given with a face) is not; a reflecting transform turns the faces' sense.
TEST_F(ViewModel, EdgesAndFacesCopyTheirGeometryInModelCoordinates) {
    struct transform_case {
        char const *name;
        transf t;
        int reflects;
    } const cases[] = {
        {"moved", translate_transf(vector(5, 0, 0)), 0},
        {"mirrored", reflect_transf(vector(0, 1, 0)), 1},
    };
    for (transform_case const &k : cases) {
        SCOPED_TRACE(k.name);
        obri_test::block_body b;
        operation([&] {
            b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            b.body->set_transform(new TRANSFORM(k.t));
        });
        EDGE *e = b.edges[0];
        ENODE *s = node(0, 0, 0), *t = node(1, 0, 0);
        HEDGE *model = new HEDGE(nullptr, e, s, t);
        EXPECT_EQ(model->body, b.body);
        EXPECT_EQ(model->face, nullptr);
        EXPECT_EQ(model->sedge->node_start, s);
        EXPECT_EQ(model->sedge->node_end, t);
        EXPECT_EQ(model->sedge->u_start, e->start_param());
        EXPECT_EQ(model->sedge->u_end, e->end_param());
        for (double u : {0.0, 0.5, 1.0}) {
            position const moved = e->geometry()->equation().eval_position(u) * k.t;
            position const got = model->curve->eval_position(u);
            EXPECT_NEAR((got - moved).len(), 0.0, 1e-12) << u;
        }
        HEDGE *silhouette = new HEDGE(b.faces[0], e, s, t);
        EXPECT_EQ(silhouette->body, b.body);
        EXPECT_EQ(silhouette->face, b.faces[0]);
        position const as_is = e->geometry()->equation().eval_position(0.5);
        EXPECT_NEAR((silhouette->curve->eval_position(0.5) - as_is).len(), 0.0, 1e-12);

        HFACE *f = new HFACE(b.faces[0]);
        EXPECT_EQ(f->face, b.faces[0]);
        EXPECT_EQ(f->sense, k.reflects ? -1 : 1);
        EXPECT_EQ(f->state, 0);
        position const on = position(0, 0.3, 0.6) * k.t;
        par_pos const uv = f->param(on, NULL_REF);
        EXPECT_NEAR((f->surface->eval_position(uv) - on).len(), 0.0, 1e-12);

        // A reversed edge runs along its curve over the negated range, from its end.
        operation([&] { e->set_sense(1); });
        HEDGE *reversed = new HEDGE(nullptr, e, s, t);
        EXPECT_EQ(reversed->sedge->node_start, t);
        EXPECT_EQ(reversed->sedge->node_end, s);
        EXPECT_EQ(reversed->sedge->u_start, -e->end_param());
        EXPECT_EQ(reversed->sedge->u_end, -e->start_param());
        EXPECT_LT(reversed->sedge->u_start, reversed->sedge->u_end);
        forget_model();
        EXPECT_TRUE(api_del_entity(b.body).ok());
    }
}

TEST_F(ViewModel, ANormalOrParameterThatRaisesFallsBack) {
    // A face whose surface is missing answers the fallbacks; a reversed face negates them.
    HFACE *f = new HFACE(nullptr);
    unit_vector const n = f->normal(par_pos(0, 0));
    EXPECT_NEAR(n.x(), 1 / sqrt(3.0), 1e-15);
    f->sense = -1;
    EXPECT_NEAR(f->normal(position(0, 0, 0), NULL_REF).x(), -1 / sqrt(3.0), 1e-15);
    par_pos const uv = f->param(position(1, 2, 3), NULL_REF);
    EXPECT_EQ(uv.u, 0.0);
    EXPECT_EQ(uv.v, 0.0);
    HFACE *p = plane_face(position(0, 0, 0), unit_vector(0, 0, 1));
    p->sense = -1;
    EXPECT_NEAR(p->normal(par_pos(0.2, 0.3)).z(), -1.0, 1e-15);
}

TEST_F(ViewModel, ParametersMoveNextToAReferenceByWholePeriods) {
    HFACE *f = new HFACE(nullptr);
    f->surface = new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0);
    double const period = f->surface->param_period_v();
    struct near_case {
        par_pos ref, uv;
        double v;
    } const cases[] = {
        {par_pos(0, -test_pi + 0.1), par_pos(0, test_pi - 0.1), -test_pi - 0.1},
        {par_pos(0, 0), par_pos(5, 1e6), 1e6 - period * std::round(1e6 / period)},
        {par_pos(0, 0), par_pos(5, period / 2), period / 2},
        {par_pos(0, 1), par_pos(5, 1), 1},
    };
    for (near_case const &k : cases) {
        par_pos const got = f->get_par_pos(k.ref, k.uv);
        EXPECT_EQ(got.u, k.uv.u) << "a line in u is neither periodic nor a pole";
        EXPECT_NEAR(got.v, k.v, 1e-9) << k.uv.v;
    }
}

}  // namespace
}  // namespace hidlines_test
