// Building the view model from real bodies: edges, nodes and faces of the input, silhouettes
// of the curved faces, sub-faces and sub-loops, checked against the bodies' own geometry.

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "intersct/zk_husk/utils/silhouette_edges.h"
#include "tests/hidlines/view_model_fixture.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/raising_poll.h"
#include "tests/support/round_bodies.h"

namespace hidlines_test {
namespace {

using obri_test::in_board;

// The silhouette maker's stand-in: counts its calls and keeps what they were given, then
// answers as the real one, or with an error, or with edges of its own making.
struct maker_call {
    FACE *face;
    transf T;
    position eye, target;
    int perspective;
};
std::vector<maker_call> calls;
int answer_error = 0;
void (*own_edges)(FACE *, ENTITY_LIST *) = nullptr;

outcome counting_maker(FACE *f, transf const &T, position const &eye, position const &target, int perspective,
                       ENTITY_LIST *edges) {
    calls.push_back({f, T, eye, target, perspective});
    if (answer_error)
        return outcome(answer_error);
    if (own_edges) {
        own_edges(f, edges);
        return outcome(0);
    }
    return api_silhouette_edges(f, T, eye, target, perspective, edges);
}

class BuildModel : public ViewModelTest {
public:
    void SetUp() override {
        ViewModelTest::SetUp();
        calls.clear();
        answer_error = 0;
        own_edges = nullptr;
        previous_ = set_phl_silhouette_maker(counting_maker);
    }
    void TearDown() override {
        set_phl_silhouette_maker(previous_);
        lose_silhouette_edges();
        in_board([&] {
            for (BODY *b : bodies_)
                b->lose();
        });
        ViewModelTest::TearDown();
    }

    // The silhouette edges no result took: the test's to lose.
    static void lose_silhouette_edges() {
        in_board([] {
            for (HEDGE *h = first_hedge_of_list(); h; h = h->next)
                if (h->face && h->edge) {
                    VERTEX *s = h->edge->start(), *e = h->edge->end();
                    h->edge->lose();
                    s->lose();
                    if (e != s)
                        e->lose();
                    h->edge = nullptr;
                }
        });
    }

    BODY *keep(BODY *b) {
        bodies_.push_back(b);
        return b;
    }

    // The model of the faces (and wires) of the bodies, seen along towards_eye.
    int build(std::vector<FACE *> const &faces, std::vector<WIRE *> const &wires = {},
              phl_interrupt_fn hook = nullptr) {
        ENTITY_LIST fl, wl;
        for (FACE *f : faces)
            fl.add(f);
        for (WIRE *w : wires)
            wl.add(w);
        int r = 0;
        in_board([&] { r = create_view_model(hook, wl, fl); });
        return r;
    }

    static int count_nodes(int kind) {
        int n = 0;
        for (ENODE *e = first_node_of_list(); e; e = e->next)
            n += e->kind == kind;
        return n;
    }
    static int pieces(HEDGE const *h) {
        int n = 0;
        for (SEDGE *s = h->sedge; s; s = s->next_of_hedge)
            ++n;
        return n;
    }
    static HFACE *hface_of(FACE *f) {
        for (HFACE *h = first_hface_of_list(); h; h = h->next)
            if (h->face == f)
                return h;
        return nullptr;
    }
    static HEDGE *hedge_of(EDGE *e) {
        for (HEDGE *h = first_hedge_of_list(); h; h = h->next)
            if (h->edge == e && h->face == nullptr)
                return h;
        return nullptr;
    }
    static std::vector<SFACE *> sfaces_of(HFACE const *h) {
        std::vector<SFACE *> r;
        for (SFACE *s = h->sfaces; s; s = s->next_of_hface)
            r.push_back(s);
        return r;
    }
    static std::vector<SLOOP *> loops_of(SFACE const *s) {
        std::vector<SLOOP *> r;
        for (SLOOP *l = s->sloop; l; l = l->next_of_sface)
            r.push_back(l);
        return r;
    }
    static std::vector<HEDGE *> silhouettes() {
        std::vector<HEDGE *> r;
        for (HEDGE *h = first_hedge_of_list(); h; h = h->next)
            if (h->face)
                r.push_back(h);
        return r;
    }
    static void expect_near(position const &a, position const &b, std::string const &what, double tol = 1e-6) {
        EXPECT_LE((a - b).len(), tol) << what;
    }

private:
    phl_silhouette_fn previous_ = nullptr;
    std::vector<BODY *> bodies_;
};

// A wire body of one straight edge from a to b, of the sense given.
WIRE *line_wire(BODY *&body, position const &a, position const &b, int sense = 0) {
    VERTEX *va = new VERTEX(new APOINT(a));
    VERTEX *vb = new VERTEX(new APOINT(b));
    EDGE *e = sense ? new EDGE(vb, va, new STRAIGHT(a, normalise(b - a)), 1)
                    : new EDGE(va, vb, new STRAIGHT(a, normalise(b - a)), 0);
    COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
    WIRE *w = new WIRE(c, nullptr);
    c->set_wire(w);
    body = new BODY();
    body->set_wire(w);
    return w;
}

TEST_F(BuildModel, WiresOnlyGiveEdgesAndNodesWithoutFaces) {
    BODY *b = nullptr;
    WIRE *w = nullptr;
    in_board([&] { w = line_wire(b, position(0, 0, 0), position(2, 0, 0)); });
    keep(b);
    EXPECT_EQ(build({}, {w}), 1);
    EXPECT_EQ(number_of_hedges(), 1);
    EXPECT_EQ(number_of_nodes(), 2);
    EXPECT_EQ(number_of_hfaces(), 0);
    EXPECT_EQ(first_sface_of_list(), nullptr);
    HEDGE *h = first_hedge_of_list();
    EXPECT_EQ(h->number, 0);
    EXPECT_EQ(h->body, Phl_Utils::BodyOfEdge(h->edge));
    expect_near(h->sedge->node_start->position, position(0, 0, 0), "start");
    expect_near(h->sedge->node_end->position, position(2, 0, 0), "end");
}

// A reversed edge's sub-edge runs along its curve: from its end vertex, the parameters negated.
TEST_F(BuildModel, AReversedEdgeRunsAlongItsCurve) {
    BODY *b = nullptr;
    WIRE *w = nullptr;
    in_board([&] { w = line_wire(b, position(1, 0, 0), position(4, 0, 0), 1); });
    keep(b);
    ASSERT_EQ(build({}, {w}), 1);
    EDGE *e = w->coedge()->edge();
    ASSERT_EQ(e->sense(), 1);
    SEDGE *s = first_hedge_of_list()->sedge;
    expect_near(s->node_start->position, e->end()->geometry()->coords(), "start", 0.0);
    expect_near(s->node_end->position, e->start()->geometry()->coords(), "end", 0.0);
    EXPECT_DOUBLE_EQ(s->u_start, -e->end_param());
    EXPECT_DOUBLE_EQ(s->u_end, -e->start_param());
    EXPECT_LT(s->u_start, s->u_end);
    curve const *c = s->hedge->curve;
    expect_near(c->eval_position(s->u_start), s->node_start->position, "curve at u_start");
    expect_near(c->eval_position(s->u_end), s->node_end->position, "curve at u_end");
}

// The cases of building, by their counts from the bodies' geometry.
TEST_F(BuildModel, CasesOfBuilding) {
    // A cylinder seen along its axis: every face edge-on or seen flat, no silhouettes; each
    // circle of one vertex split at its middle into two sub-edges at a node of kind 1.
    {
        obri_test::round_body cyl;
        in_board([&] { cyl = obri_test::make_cylinder_body(1.0, 2.0); });
        keep(cyl.body);
        look_from(position(0, 0, 10));
        ASSERT_EQ(build(cyl.faces), 1);
        EXPECT_TRUE(calls.empty()) << "seen along its axis the side is edge-on";
        EXPECT_EQ(hface_of(cyl.side)->state, 1);
        for (EDGE *e : cyl.edges) {
            HEDGE *h = hedge_of(e);
            ASSERT_NE(h, nullptr);
            ASSERT_EQ(pieces(h), 2);
            ENODE *mid = h->sedge->node_end;
            EXPECT_EQ(mid->kind, 1);
            EXPECT_EQ(h->sedge->next_of_hedge->node_start, mid);
            EXPECT_EQ(h->sedge->node_start, h->sedge->next_of_hedge->node_end);
            // The middle of [0, 2 pi] on the circle of radius 1 at angle 0 is at angle pi.
            expect_near(mid->position, position(-1, 0, e->start()->geometry()->coords().z()), "middle");
        }
        EXPECT_EQ(count_nodes(1), 2);
        EXPECT_EQ(count_nodes(0), 2);
        forget_model();
    }
    // A cube seen from a corner: the three edges between its three back faces are hidden.
    {
        obri_test::block_body blk;
        in_board([&] { blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
        keep(blk.body);
        look_from(position(10, 10, 10));
        ASSERT_EQ(build(std::vector<FACE *>(blk.faces, blk.faces + 6)), 1);
        EXPECT_EQ(number_of_hedges(), 12);
        EXPECT_EQ(number_of_nodes(), 8);
        for (EDGE *e : blk.edges) {
            HEDGE *h = hedge_of(e);
            ASSERT_NE(h, nullptr);
            // The back edges are those at the corner nearest the origin.
            bool const back = e->start() == blk.vertices[0] || e->end() == blk.vertices[0];
            EXPECT_EQ(h->sedge->state, back ? 1 : 0) << h->number;
        }
        int back = 0;
        for (SFACE *s = first_sface_of_list(); s; s = s->next)
            back += s->sense == 0;
        EXPECT_EQ(back, 3) << "back sub-faces take no part in hiding";
        forget_model();
    }
    // One face alone is an open shell: not manifold, nothing hidden, its back sense kept.
    {
        obri_test::block_body blk;
        in_board([&] { blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
        keep(blk.body);
        look_from(position(0.2, 0.3, 10));
        ASSERT_EQ(build({blk.faces[4]}), 1);  // the face at z = 0, facing -z
        ASSERT_NE(first_sface_of_list(), nullptr);
        EXPECT_EQ(first_sface_of_list()->sense, -1);
        for (SEDGE *s = first_sedge_of_list(); s; s = s->next)
            EXPECT_EQ(s->state, 0);
        forget_model();
    }
    // Two bodies at the same place never share nodes.
    {
        obri_test::block_body a, b;
        in_board([&] {
            a = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        });
        keep(a.body);
        keep(b.body);
        std::vector<FACE *> faces(a.faces, a.faces + 6);
        faces.insert(faces.end(), b.faces, b.faces + 6);
        ASSERT_EQ(build(faces), 1);
        EXPECT_EQ(number_of_nodes(), 16);
        EXPECT_EQ(number_of_hedges(), 24);
        std::set<ENODE *> of_a;
        for (EDGE *e : a.edges)
            of_a.insert(hedge_of(e)->sedge->node_start);
        for (EDGE *e : b.edges)
            EXPECT_EQ(of_a.count(hedge_of(e)->sedge->node_start), 0u);
        forget_model();
    }
}

TEST_F(BuildModel, HiddenLineEdgeNumbersAreIndicesInTheEdgeList) {
    obri_test::block_body blk;
    in_board([&] { blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    keep(blk.body);
    ENTITY_LIST faces, edges;
    for (FACE *f : blk.faces)
        faces.add(f);
    from_faces_to_edges(faces, edges);
    ASSERT_EQ(edges.count(), 12);
    ENTITY_LIST wires;
    in_board([&] { EXPECT_EQ(create_view_model(nullptr, wires, faces), 1); });
    for (int i = 0; i < edges.count(); ++i)
        EXPECT_EQ(hedge_with_number(i)->edge, edges[i]);
    // Every face's ring uses each of its four edges once, in the sense of its coedges.
    for (HFACE *h = first_hface_of_list(); h; h = h->next) {
        ASSERT_NE(h->sfaces, nullptr);
        COSEDGE *c = h->sfaces->sloop->cosedge;
        int n = 0;
        do {
            ++n;
            EXPECT_EQ(c->next_in_loop->sedge->node_start == c->sedge->node_end ||
                          c->next_in_loop->sedge->node_end == c->sedge->node_end ||
                          c->next_in_loop->sedge->node_start == c->sedge->node_start ||
                          c->next_in_loop->sedge->node_end == c->sedge->node_start,
                      true);
            ENODE *leave = c->sense > 0 ? c->sedge->node_end : c->sedge->node_start;
            ENODE *arrive = c->next_in_loop->sense > 0 ? c->next_in_loop->sedge->node_start
                                                       : c->next_in_loop->sedge->node_end;
            EXPECT_EQ(leave, arrive) << "consecutive pieces meet in loop order";
            c = c->next_in_loop;
        } while (c != h->sfaces->sloop->cosedge && n < 10);
        EXPECT_EQ(n, 4);
    }
}

TEST_F(BuildModel, NullProjectedFaces) {
    obri_test::block_body blk;
    obri_test::round_body cyl;
    in_board([&] {
        blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        cyl = obri_test::make_cylinder_body(1.0, 2.0);
    });
    keep(blk.body);
    keep(cyl.body);
    struct view_case {
        position eye;
        int z_plane, cylinder;
    } const cases[] = {
        {position(10, 0, 0), 1, 0},
        {position(0, 0, 10), 0, 1},
        // Along a direction, a plane face is edge-on when its picture is narrower than resabs:
        // not at 1e-4 (the unit square's picture 1.4e-4 wide), at 1e-7.
        {position(0, 10, 0.001), 0, 0},
        {position(0, 10, 1e-6), 1, 0},
        {position(3, 4, 5), 0, 0},
    };
    for (auto const &c : cases) {
        look_from(c.eye);
        HFACE *p = new HFACE(blk.faces[5]);
        HFACE *s = new HFACE(cyl.side);
        EXPECT_EQ(null_projected_hface(p), c.z_plane) << c.eye.x() << c.eye.y() << c.eye.z();
        EXPECT_EQ(null_projected_hface(s), c.cylinder) << c.eye.x() << c.eye.y() << c.eye.z();
    }
}

// The body's transform moves nodes and curve copies of the edges, never a silhouette's curve,
// which comes in the transform's coordinates already.
TEST_F(BuildModel, TheBodyTransformMovesNodesAndCurvesButNotSilhouettes) {
    transf const move = translate_transf(vector(5, 0, 0));
    obri_test::round_body cyl;
    in_board([&] { cyl = obri_test::make_cylinder_body(1.0, 2.0, &move); });
    keep(cyl.body);
    look_from(position(0, 10, 1));
    ASSERT_EQ(build(cyl.faces), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].face, cyl.side);
    position const o(0, 0, 0);
    expect_near(o * calls[0].T, position(5, 0, 0), "the body's transform handed to the maker");
    HEDGE *bottom = hedge_of(cyl.edges[0]);
    expect_near(bottom->sedge->node_start->position, position(6, 0, 0), "vertex node moved");
    expect_near(bottom->curve->eval_position(bottom->sedge->u_start), position(6, 0, 0), "curve moved");
    std::vector<HEDGE *> silh = silhouettes();
    ASSERT_EQ(silh.size(), 2u);
    for (HEDGE *h : silh) {
        position const p = h->curve->eval_position(h->sedge->u_start);
        EXPECT_NEAR(fabs(p.x() - 5), 1.0, 1e-6) << "the line x = 5 +- 1 seen along y";
        EXPECT_NEAR(p.y(), 0.0, 1e-6);
    }
}

TEST_F(BuildModel, ManifoldLinesAtLevel30AndNoBigError) {
    obri_test::block_body blk;
    in_board([&] { blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    keep(blk.body);
    look_from(position(10, 9, 8));
    struct manifold_case {
        std::vector<FACE *> faces;
        char const *line;
        char const *not_line;
    } const cases[] = {
        {std::vector<FACE *>(blk.faces, blk.faces + 6), " Manifold model \n", " Not manifold model \n"},
        {{blk.faces[0]}, " Not manifold model \n", " Manifold model \n"},
    };
    for (auto const &c : cases) {
        entity_test::captured_file debug;
        FILE *saved = get_debug_file_ptr();
        set_debug_file_ptr(debug.fp());
        phl_hd_model_module_header.level = 30;
        testing::internal::CaptureStdout();
        int const r = build(c.faces);
        fflush(stdout);
        std::string const out = testing::internal::GetCapturedStdout();
        phl_hd_model_module_header.level = 0;
        set_debug_file_ptr(saved);
        EXPECT_EQ(r, 1);
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_EQ(out.find(c.not_line), std::string::npos) << out;
        EXPECT_EQ(debug.text().find("BIG ERROR"), std::string::npos) << debug.text();
        forget_model();
    }
}

// A cylinder across its axis: two straight silhouettes meeting each end circle at one node,
// snapped to the silhouette's end; the face cut into a front and a back piece.
TEST_F(BuildModel, ACylinderAcrossItsAxisIsCutByTwoLines) {
    obri_test::round_body cyl;
    in_board([&] { cyl = obri_test::make_cylinder_body(1.0, 2.0); });
    keep(cyl.body);
    look_from(position(10, 0, 0));
    ASSERT_EQ(build(cyl.faces), 1);
    HFACE *side = hface_of(cyl.side);
    EXPECT_EQ(side->state, 2);
    std::vector<HEDGE *> silh = silhouettes();
    ASSERT_EQ(silh.size(), 2u);
    std::vector<ENODE *> ends;
    for (HEDGE *h : silh) {
        EXPECT_EQ(h->curve->type(), 1);
        EXPECT_EQ(h->sedge->silhouette, 0) << "cleared at the end";
        for (ENODE *n : {h->sedge->node_start, h->sedge->node_end}) {
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->kind, 2);
            // Seen along x the normal is square to the view where y = +-1.
            EXPECT_NEAR(fabs(n->position.y()), 1.0, 1e-9);
            EXPECT_NEAR(n->position.x(), 0.0, 1e-9);
            EXPECT_TRUE(fabs(n->position.z()) < 1e-9 || fabs(n->position.z() - 2) < 1e-9);
            ends.push_back(n);
        }
    }
    EXPECT_EQ(count_nodes(2), 4) << "one node per meeting, none searched twice";
    for (size_t i = 0; i < ends.size(); ++i)
        for (size_t j = i + 1; j < ends.size(); ++j)
            EXPECT_GT((ends[i]->position - ends[j]->position).len(), 1.0);
    // Each circle: its vertex at angle 0, the middle node at pi, the silhouettes at +-pi/2.
    for (EDGE *e : cyl.edges) {
        HEDGE *h = hedge_of(e);
        EXPECT_EQ(pieces(h), 4);
        std::set<ENODE *> at;
        for (SEDGE *s = h->sedge; s; s = s->next_of_hedge)
            at.insert(s->node_end);
        for (ENODE *n : ends) {
            if (fabs(n->position.z() - e->start()->geometry()->coords().z()) < 1e-9) {
                EXPECT_EQ(at.count(n), 1u) << "the silhouette's node lies on the circle";
            }
        }
    }
    std::vector<SFACE *> sf = sfaces_of(side);
    ASSERT_EQ(sf.size(), 2u);
    std::set<int> senses;
    for (SFACE *s : sf) {
        senses.insert(s->sense);
        // Each piece: one closed loop of the two half circles and the two lines.
        ASSERT_EQ(loops_of(s).size(), 1u);
    }
    // The back piece's sense became 0 in the closing rule.
    EXPECT_EQ(senses, (std::set<int>{0, 1}));
}

// The counting stand-in is called once per face that is not a plane and not edge-on, with
// the body's transform and the computation's camera.
TEST_F(BuildModel, TheSilhouetteMakerIsCalledOncePerCurvedFace) {
    transf const move = translate_transf(vector(0, 4, 0));
    obri_test::round_body cyl, ball, ring, cone;
    obri_test::block_body blk;
    in_board([&] {
        cyl = obri_test::make_cylinder_body(1.0, 2.0, &move);
        ball = obri_test::make_sphere_body(1.0);
        ring = obri_test::make_torus_body(3.0, 1.0);
        cone = obri_test::make_cone_body(1.0, 0.5, 1.0);
        blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
    });
    for (BODY *b : {cyl.body, ball.body, ring.body, cone.body, blk.body})
        keep(b);
    struct camera_case {
        position eye;
        int perspective;
        size_t calls;  // the cylinder's side is edge-on seen along z
    } const cases[] = {{position(0, 0, 30), 0, 3}, {position(20, 1, 2), 0, 4}, {position(20, 1, 2), 1, 4}};
    for (auto const &c : cases) {
        calls.clear();
        look_from(c.eye, c.perspective);
        std::vector<FACE *> faces(blk.faces, blk.faces + 6);
        for (auto const *b : {&cyl, &ball, &ring, &cone})
            faces.insert(faces.end(), b->faces.begin(), b->faces.end());
        ASSERT_EQ(build(faces), 1);
        ASSERT_EQ(calls.size(), c.calls);
        for (maker_call const &m : calls) {
            EXPECT_NE(m.face->geometry()->equation().type(), 1);
            expect_near(m.eye, c.eye, "eye", 0.0);
            expect_near(m.target, position(0, 0, 0), "target", 0.0);
            EXPECT_EQ(m.perspective, c.perspective);
            position const o(0, 0, 0);
            expect_near(o * m.T, m.face == cyl.side ? position(0, 4, 0) : o, "transform");
        }
        lose_silhouette_edges();
        forget_model();
    }
}

// A sphere without loops: one closed silhouette circle, one node for both ends, linked to
// itself; a front and a back sub-face whose senses the probes inside decide.
TEST_F(BuildModel, ASphereFaceWithoutLoops) {
    obri_test::round_body ball;
    in_board([&] { ball = obri_test::make_sphere_body(2.0); });
    keep(ball.body);
    look_from(position(0, 0, 10));
    ASSERT_EQ(build(ball.faces), 1);
    HFACE *h = hface_of(ball.side);
    EXPECT_EQ(h->state, 2);
    std::vector<HEDGE *> silh = silhouettes();
    ASSERT_EQ(silh.size(), 1u);
    // Divided at its middle; the two pieces meet at the shared end node and the new one.
    ASSERT_EQ(pieces(silh[0]), 2);
    SEDGE *a = silh[0]->sedge, *b = a->next_of_hedge;
    EXPECT_EQ(a->node_start, b->node_end);
    EXPECT_EQ(a->node_start->kind, 2);
    EXPECT_EQ(b->node_start->kind, 1);
    for (SEDGE *s : {a, b})
        for (ENODE *n : {s->node_start, s->node_end}) {
            EXPECT_NEAR(n->position.z(), 0.0, 1e-9);
            EXPECT_NEAR(hypot(n->position.x(), n->position.y()), 2.0, 1e-9);
        }
    std::vector<SFACE *> sf = sfaces_of(h);
    ASSERT_EQ(sf.size(), 2u);
    std::set<int> senses;
    for (SFACE *s : sf) {
        senses.insert(s->sense);
        ASSERT_EQ(loops_of(s).size(), 1u);
        SLOOP *l = s->sloop;
        EXPECT_TRUE(l->kind >= 2 && l->kind <= 5) << "the equator winds round the sphere";
    }
    // The closed sphere is manifold (each silhouette piece has its two senses): the back
    // sub-face takes no part in hiding.
    EXPECT_EQ(senses, (std::set<int>{0, 1}));
}

// Two half circles of the equator meeting at their ends share one node of kind 3 at each.
void two_half_circles(FACE *, ENTITY_LIST *edges) {
    for (int k = 0; k < 2; ++k) {
        position const a(k ? -2 : 2, 0, 0), b(k ? 2 : -2, 0, 0);
        VERTEX *va = new VERTEX(new APOINT(a));
        VERTEX *vb = new VERTEX(new APOINT(b));
        edges->add(new EDGE(va, vb, new ELLIPSE(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0), 0));
    }
}

TEST_F(BuildModel, CoincidentSilhouetteEndsShareOneNode) {
    obri_test::round_body ball;
    in_board([&] { ball = obri_test::make_sphere_body(2.0); });
    keep(ball.body);
    look_from(position(0, 0, 10));
    own_edges = two_half_circles;
    ASSERT_EQ(build(ball.faces), 1);
    std::vector<HEDGE *> silh = silhouettes();
    ASSERT_EQ(silh.size(), 2u);
    EXPECT_EQ(silh[0]->sedge->node_start, silh[1]->sedge->node_end);
    EXPECT_EQ(silh[0]->sedge->node_end, silh[1]->sedge->node_start);
    EXPECT_EQ(silh[0]->sedge->node_start->kind, 3);
    EXPECT_EQ(silh[0]->sedge->node_end->kind, 3);
    EXPECT_EQ(count_nodes(3), 2);
    EXPECT_EQ(hface_of(ball.side)->state, 2);
    EXPECT_EQ(sfaces_of(hface_of(ball.side)).size(), 2u);
}

// A failing maker: a warning with its number, state 4, the face handled without silhouettes.
TEST_F(BuildModel, AFailingMakerGivesAWarningAndState4) {
    obri_test::round_body cyl;
    in_board([&] { cyl = obri_test::make_cylinder_body(1.0, 2.0); });
    keep(cyl.body);
    look_from(position(10, 0, 0));
    answer_error = MATH_DOMAIN;
    init_warnings();
    ASSERT_EQ(build(cyl.faces), 1);
    int *warnings = nullptr;
    int const n = get_warnings(warnings);
    bool seen = false;
    for (int i = 0; i < n; ++i)
        seen |= warnings[i] == MATH_DOMAIN;
    EXPECT_TRUE(seen);
    init_warnings();
    HFACE *side = hface_of(cyl.side);
    EXPECT_EQ(side->state, 4);
    EXPECT_TRUE(silhouettes().empty());
    // Its two circles wind round it in opposite kinds, in one sub-face.
    std::vector<SFACE *> sf = sfaces_of(side);
    ASSERT_EQ(sf.size(), 1u);
    std::vector<SLOOP *> loops = loops_of(sf[0]);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(std::set<int>({loops[0]->kind, loops[1]->kind}), (std::set<int>{4, 5}));
}

// An open arc on a face without loops cannot be linked: state 4, its co-sub-edges unlinked,
// and its edge lost so that nothing of it stays behind.
void open_arc(FACE *, ENTITY_LIST *edges) {
    VERTEX *va = new VERTEX(new APOINT(position(2, 0, 0)));
    VERTEX *vb = new VERTEX(new APOINT(position(-2, 0, 0)));
    edges->add(new EDGE(va, vb, new ELLIPSE(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0), 0));
}

TEST_F(BuildModel, SilhouettesThatCannotBeLinkedAreRefusedAndLost) {
    int const before = check_free_lists();
    obri_test::round_body ball;
    in_board([&] { ball = obri_test::make_sphere_body(2.0); });
    look_from(position(0, 0, 10));
    own_edges = open_arc;
    ASSERT_EQ(build(ball.faces), 1);
    HFACE *h = hface_of(ball.side);
    EXPECT_EQ(h->state, 4);
    std::vector<HEDGE *> silh = silhouettes();
    ASSERT_EQ(silh.size(), 1u);
    EXPECT_EQ(silh[0]->edge, nullptr) << "the refused edge is lost";
    for (COSEDGE *c = first_cosedge_of_list(); c; c = c->next) {
        EXPECT_EQ(c->next_in_loop, nullptr);
        EXPECT_EQ(c->prev_in_loop, nullptr);
    }
    EXPECT_EQ(h->sfaces, nullptr);
    forget_model();
    in_board([&] { ball.body->lose(); });
    delete_all_delta_states();
    EXPECT_EQ(check_free_lists(), before) << "nothing of the refused silhouette left";
}

// A face whose cosine jumps across the view never reaches the tolerance: the search ends after
// 20 steps. A smooth one finds the silhouette point of a sphere.
class step_plane : public plane {
public:
    using plane::plane;
    surface *make_copy() const override { return new step_plane(*this); }
    unit_vector eval_normal(par_pos const &uv) const override {
        double const x = eval_position(uv).x();
        return normalise(vector(x < 0.3 ? -1 : 1, 0, 1));
    }
};

TEST_F(BuildModel, TheFalsePositionSearchStopsWithin20Steps) {
    look_from(position(10, 0, 0));
    HFACE *flat = plane_face(position(0, 0, 0), unit_vector(0, 0, 1));
    delete flat->surface;
    flat->surface = new step_plane(position(0, 0, 0), unit_vector(0, 0, 1));
    SEDGE *line = segment(node(0, 0, 0), node(1, 0, 0));
    // set_the_silhouettes makes the face current and stops at state 1.
    flat->state = 1;
    set_the_silhouettes(nullptr, flat, nullptr);
    flat->state = 0;
    double t = 0;
    position p;
    int steps = 0;
    EXPECT_EQ(silhouette_point_on_curve(line->hedge, 0.0, 1.0, -sqrt(0.5), sqrt(0.5), par_pos(0, 0), t, p, steps), 0);
    EXPECT_EQ(steps, 20);
    EXPECT_NEAR(t, 0.3, 1e-5) << "halving towards the jump";

    HFACE *ball = new HFACE(nullptr);
    ball->surface = new sphere(position(0, 0, 0), 1.0);
    ball->state = 1;
    set_the_silhouettes(nullptr, ball, nullptr);
    ball->state = 0;
    // A meridian arc from the front (+x) over the top to the back; the silhouette at x = 0.
    ellipse const meridian(position(0, 0, 0), y_axis, vector(1, 0, 0), 1.0);
    SEDGE *arc = sedge_on(meridian, node(1, 0, 0), node(-1, 0, 0), -2.5, -0.6);
    double const a = -2.5, b = -0.6;
    double const ga = meridian.eval_position(a).x(), gb = meridian.eval_position(b).x();
    ASSERT_LT(ga * gb, 0.0);
    ASSERT_EQ(silhouette_point_on_curve(arc->hedge, a, b, ga, gb, par_pos(0, 0), t, p, steps), 1);
    EXPECT_LE(steps, 20);
    EXPECT_LT(fabs(p.x()), 0.001);
    EXPECT_NEAR((p - position(0, 0, 0)).len(), 1.0, 1e-9);
}

// An ellipse whose evaluation raises once the count runs out.
class raising_ellipse : public ellipse {
public:
    using ellipse::ellipse;
    static inline int left = -1;
    curve *make_copy() const override { return new raising_ellipse(*this); }
    position eval_position(double t, int repeat = 0, int approx = 0) const override {
        if (left > 0 && --left == 0)
            sys_error(MATH_DOMAIN);
        return ellipse::eval_position(t, repeat, approx);
    }
};

TEST_F(BuildModel, AnErrorDuringTheSearchFreesItsMiniEdgesAndComesOut) {
    look_from(position(10, 0, 0));
    HFACE *side = new HFACE(nullptr);
    side->surface = new cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
    ENODE *v = node(1, 0, 0);
    raising_ellipse const circle(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0);
    SEDGE *s = sedge_on(circle, v, v, 0.0, 2 * test_pi);
    std::vector<COSEDGE *> loop = ring({{s, 1}});
    side->state = 1;
    set_the_silhouettes(nullptr, side, nullptr);
    side->state = 0;
    int raised = 0, done = 0;
    for (int k = 1; k < 200 && !done; ++k) {
        raising_ellipse::left = k;
        bool const ok = phl_trapped([&] { get_intersection_silh_loop(loop[0]); });
        raising_ellipse::left = -1;
        // Only whole arena blocks are held: no mini-edge.
        EXPECT_EQ(current_memory() % temp_allocator::block_count, 0u) << "mini-edges freed at " << k;
        if (ok)
            done = 1;
        else
            ++raised;
    }
    EXPECT_TRUE(done);
    EXPECT_GT(raised, 3);
}

// A hook answering non-zero from any of its polls on ends the building with 0.
int polls = 0;
int stop_at = 0;
int counting_hook() { return ++polls >= stop_at && stop_at > 0; }

TEST_F(BuildModel, TheHookStopsTheBuildingAtEveryPoll) {
    obri_test::round_body cyl;
    in_board([&] { cyl = obri_test::make_cylinder_body(1.0, 2.0); });
    keep(cyl.body);
    look_from(position(10, 1, 2));
    polls = 0;
    stop_at = 0;
    ASSERT_EQ(build(cyl.faces, {}, counting_hook), 1);
    int const total = polls;
    EXPECT_GT(total, 8) << "the stage, silhouette and sub-face polls";
    lose_silhouette_edges();
    forget_model();
    for (int k = 1; k <= total; ++k) {
        polls = 0;
        stop_at = k;
        EXPECT_EQ(build(cyl.faces, {}, counting_hook), 0) << k;
        lose_silhouette_edges();
        forget_model();
    }
}

TEST_F(BuildModel, AKernelErrorWhileBuildingGivesZero) {
    obri_test::round_body cyl;
    in_board([&] { cyl = obri_test::make_cylinder_body(1.0, 2.0); });
    keep(cyl.body);
    look_from(position(10, 1, 2));
    // Without an arena the first record raises FREE_STORE_OVERFLOW: caught, the stage gives 0.
    entity_test::captured_file debug;
    FILE *saved = get_debug_file_ptr();
    set_debug_file_ptr(debug.fp());
    temp_allocator *arena = phl_temp_allocator;
    phl_temp_allocator = nullptr;
    int const r = build(cyl.faces);
    phl_temp_allocator = arena;
    set_debug_file_ptr(saved);
    EXPECT_EQ(r, 0);
    EXPECT_NE(debug.text().find("sys_error (PHL_MEMORY_EXHAUSTED)"), std::string::npos);
    EXPECT_EQ(number_of_nodes(), 0);
    // With it the same input builds.
    EXPECT_EQ(build(cyl.faces), 1);
}

// Errors raised at the interrupt checks inside the building are caught where they are raised
// or by the stage: nothing comes out, and each run answers 0 or 1.
TEST_F(BuildModel, ErrorsAtEveryCheckStayInside) {
    obri_test::round_body cyl;
    in_board([&] { cyl = obri_test::make_cylinder_body(1.0, 2.0); });
    keep(cyl.body);
    look_from(position(10, 1, 2));
    int done = 0;
    for (int k = 1; k < 400 && !done; ++k) {
        int r = -1;
        {
            obri_test::poll_injection inject;
            obri_test::checks_left = k;
            r = build(cyl.faces);
            done = obri_test::checks_left > 0;
        }
        EXPECT_TRUE(r == 0 || r == 1) << k;
        lose_silhouette_edges();
        forget_model();
    }
    EXPECT_TRUE(done) << "a whole run";
}

// Sub-faces of faces built by hand: a square ring of straight pieces through the corners.
std::vector<COSEDGE *> square_ring(BuildModel &, double x0, double y0, double x1, double y1, bool clockwise) {
    ENODE *n[4] = {new ENODE(position(x0, y0, 0), 0), new ENODE(position(x1, y0, 0), 0),
                   new ENODE(position(x1, y1, 0), 0), new ENODE(position(x0, y1, 0), 0)};
    std::vector<std::pair<SEDGE *, int>> pieces;
    if (!clockwise)
        for (int i = 0; i < 4; ++i)
            pieces.push_back({ViewModelTest::segment(n[i], n[(i + 1) % 4]), 1});
    else
        for (int i = 4; i > 0; --i)
            pieces.push_back({ViewModelTest::segment(n[i % 4], n[i - 1]), 1});
    return ViewModelTest::ring(pieces);
}

TEST_F(BuildModel, APlaneWithTwoHolesIsOneSubFace) {
    look_from(position(0.1, 0.2, 10));
    HFACE *f = plane_face(position(0, 0, 0), unit_vector(0, 0, 1));
    std::vector<COSEDGE *> outer = square_ring(*this, 0, 0, 4, 4, false);
    square_ring(*this, 1, 1, 1.5, 1.5, true);
    square_ring(*this, 2.5, 2.5, 3, 3, true);
    ASSERT_EQ(create_the_sfaces(nullptr, f, outer[0]), 1);
    std::vector<SFACE *> sf = sfaces_of(f);
    ASSERT_EQ(sf.size(), 1u);
    EXPECT_EQ(sf[0]->sense, 1);
    std::vector<int> kinds;
    for (SLOOP *l : loops_of(sf[0]))
        kinds.push_back(l->kind);
    ASSERT_EQ(kinds.size(), 3u);
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(sf[0]->sloop->kind, 0) << "the outer loop leads";
    // The box holds the outer square's parameters.
    par_pos corner = f->surface->param(position(4, 4, 0));
    EXPECT_TRUE(sf[0]->contains_the_par_pos(corner));
}

// Faces of real bodies: their sub-faces by sense and their loops by kind.
TEST_F(BuildModel, SubFacesOfBodies) {
    // A cylinder seen along its axis: its two circles wind round it in opposite kinds, in one
    // sub-face of sense 0 whose box spans the whole period.
    {
        obri_test::round_body cyl;
        in_board([&] { cyl = obri_test::make_cylinder_body(1.0, 2.0); });
        keep(cyl.body);
        look_from(position(0, 0, 10));
        ASSERT_EQ(build(cyl.faces), 1);
        HFACE *side = hface_of(cyl.side);
        EXPECT_EQ(side->state, 1);
        std::vector<SFACE *> sf = sfaces_of(side);
        ASSERT_EQ(sf.size(), 1u);
        EXPECT_EQ(sf[0]->sense, 0);
        std::vector<SLOOP *> loops = loops_of(sf[0]);
        ASSERT_EQ(loops.size(), 2u);
        EXPECT_EQ(std::set<int>({loops[0]->kind, loops[1]->kind}), (std::set<int>{4, 5}));
        EXPECT_NEAR(sf[0]->uv_box.v_range().length(), 2 * test_pi, 1e-9);
        forget_model();
    }
    // A cone to its apex seen from above: the apex loop is a pole, taking the opposite kind of
    // the base circle and its sense, both in one sub-face.
    {
        obri_test::round_body cone;
        in_board([&] { cone = obri_test::make_cone_body(1.0, 0.0, 1.0); });
        keep(cone.body);
        look_from(position(0, 0, 10));
        ASSERT_EQ(build(cone.faces), 1);
        HFACE *side = hface_of(cone.side);
        std::vector<SFACE *> sf = sfaces_of(side);
        ASSERT_EQ(sf.size(), 1u);
        EXPECT_EQ(sf[0]->sense, 1);
        std::vector<SLOOP *> loops = loops_of(sf[0]);
        ASSERT_EQ(loops.size(), 2u);
        SLOOP *pole = loops[0]->cosedge ? loops[1] : loops[0];
        SLOOP *circle = loops[0]->cosedge ? loops[0] : loops[1];
        EXPECT_EQ(pole->cosedge, nullptr) << "the apex piece has no curve";
        ASSERT_TRUE(circle->kind == 4 || circle->kind == 5) << circle->kind;
        EXPECT_EQ(pole->kind, circle->kind == 4 ? 5 : 4);
        forget_model();
    }
    // A block seen along x: the four faces seen edge-on have sub-faces of sense 0.
    {
        obri_test::block_body blk;
        in_board([&] { blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
        keep(blk.body);
        look_from(position(10, 0, 0));
        ASSERT_EQ(build(std::vector<FACE *>(blk.faces, blk.faces + 6)), 1);
        for (int i = 2; i < 6; ++i) {
            HFACE *h = hface_of(blk.faces[i]);
            EXPECT_EQ(h->state, 1) << i;
            for (SFACE *s : sfaces_of(h))
                EXPECT_EQ(s->sense, 0) << i;
        }
        EXPECT_EQ(sfaces_of(hface_of(blk.faces[1]))[0]->sense, 1) << "the face at x = 1 looks at the eye";
        forget_model();
    }
}

// A plane whose normal leans towards +x by c times the distance from y = 0: seen along x its
// boundary square [0, 1]^2 decides nothing, and the probes inside at 10, 100, ... resabs up to
// the first of 10 or more decide it when c times that offset passes the tolerance.
class leaning_plane : public plane {
public:
    double c = 0;
    leaning_plane(double lean) : plane(position(0, 0, 0), unit_vector(0, 0, 1)), c(lean) {}
    surface *make_copy() const override { return new leaning_plane(*this); }
    unit_vector eval_normal(par_pos const &uv) const override {
        return normalise(vector(c * eval_position(uv).y(), 0, 1));
    }
};

TEST_F(BuildModel, TheProbesInsideDecideAnUndecidedLoop) {
    struct probe_case {
        double lean;
        int sense;
    } const cases[] = {
        {2e-4, 1},     // decided at 10 (10 c = 0.002)
        {-2e-4, -1},
        {5e-5, 1},     // 10 c = 0.0005: no probe decides, the largest cosine on the loop does
        {-1.5e-5, -1}, // a probe at 100 would decide: 10 is the last, the loop's cosine decides
        {0.0, 0},      // square to the eye everywhere: nothing decides
        {2.0, 1},      // decided near the boundary
    };
    look_from(position(10, 0, 0));
    for (auto const &c : cases) {
        HFACE *f = new HFACE(nullptr);
        f->surface = new leaning_plane(c.lean);
        std::vector<COSEDGE *> loop = square_ring(*this, 0, 0, 1, 1, false);
        ASSERT_EQ(create_the_sfaces(nullptr, f, loop[0]), 1);
        ASSERT_NE(f->sfaces, nullptr);
        EXPECT_EQ(f->sfaces->sense, c.sense) << c.lean;
    }
}

TEST_F(BuildModel, LoopsThatDoNotCloseAndTooManyPoles) {
    look_from(position(0, 0, 10));
    entity_test::captured_file debug;
    FILE *saved = get_debug_file_ptr();
    set_debug_file_ptr(debug.fp());
    phl_sb_model_module_header.level = 30;
    // c1 -> c2 -> c3 -> c2: every piece has neighbours, but c1 is on no ring.
    HFACE *f = plane_face(position(0, 0, 0), unit_vector(0, 0, 1));
    std::vector<COSEDGE *> r = ring({{segment(node(0, 0, 0), node(1, 0, 0)), 1},
                                     {segment(node(1, 0, 0), node(1, 1, 0)), 1},
                                     {segment(node(1, 1, 0), node(0, 0, 0)), 1}});
    r[2]->next_in_loop = r[1];
    int const open = create_the_sfaces(nullptr, f, r[0]);
    // Two loops on pieces without curve on a cone: the second is one pole too many.
    HFACE *g = new HFACE(nullptr);
    g->surface = new cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.6, 0.8);
    ENODE *a = node(0, 0, 1), *b = node(0, 0, 2);
    std::vector<COSEDGE *> p1 = ring({{bare(a, a), 1}});
    ring({{bare(b, b), 1}});
    int const poles = create_the_sfaces(nullptr, g, p1[0]);
    phl_sb_model_module_header.level = 0;
    set_debug_file_ptr(saved);
    std::string const text = debug.text();
    EXPECT_EQ(open, 0);
    EXPECT_EQ(f->sfaces, nullptr);
    char line[100];
    snprintf(line, sizeof line, " The loops of the face %d can't be correctly created \n", f->number);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(poles, 1);
    snprintf(line, sizeof line, " Too many poles for the face %d \n", g->number);
    EXPECT_NE(text.find(line), std::string::npos) << text;
}

TEST_F(BuildModel, ParameterPointsAndBoxesInASubFace) {
    HFACE *f = new HFACE(nullptr);
    f->surface = new cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
    double const period = f->surface->param_period_v();
    ASSERT_NEAR(period, 2 * test_pi, 1e-12);
    SFACE *part = new SFACE(f, nullptr);
    part->uv_box = par_box(par_pos(0, -1), par_pos(1, 1));
    SFACE *round = new SFACE(f, nullptr);
    round->uv_box = par_box(par_pos(0, -test_pi), par_pos(1, test_pi));
    struct pos_case {
        par_pos uv;
        int in;
        double v_after;
    } const points[] = {
        {par_pos(0.5, 0.5), 1, 0.5},
        {par_pos(0.5, 0.5 + period), 1, 0.5},
        {par_pos(0.5, 0.5 - 2 * period), 1, 0.5},
        {par_pos(2, 0.5), 0, 0.5},
        {par_pos(0.5, 3), 0, 3},
    };
    for (auto const &c : points) {
        par_pos uv = c.uv;
        EXPECT_EQ(part->contains_the_par_pos(uv), c.in) << c.uv.u << " " << c.uv.v;
        EXPECT_NEAR(uv.v, c.v_after, 1e-12);
        EXPECT_EQ(uv.u, c.uv.u);
    }
    struct box_case {
        par_box b;
        int in_part, in_round;
    } const boxes[] = {
        {par_box(par_pos(0.2, 0), par_pos(0.8, 0.5)), 1, 1},
        {par_box(par_pos(0.2, 5), par_pos(0.8, 6)), 0, 1},       // across the seam: all round only
        {par_box(par_pos(0.2, 5), par_pos(1.5, 6)), 0, 0},       // beyond u
        {par_box(par_pos(-0.5, -0.5), par_pos(0.5, 0.5)), 0, 0},
    };
    for (auto const &c : boxes) {
        EXPECT_EQ(part->contains_the_par_box(c.b), c.in_part);
        EXPECT_EQ(round->contains_the_par_box(c.b), c.in_round);
    }
}

TEST_F(BuildModel, ViewLimitsBoxTheSubFacesProjection) {
    look_from(position(0, 0, 10));
    square_model m = square();
    for (SEDGE *s : m.e)
        s->set_view_limits();
    m.sface->set_view_limits();
    EXPECT_NEAR(m.sface->xy_box.u_range().start_pt(), 0.0, 1e-12);
    EXPECT_NEAR(m.sface->xy_box.u_range().end_pt(), 1.0, 1e-12);
    EXPECT_NEAR(m.sface->xy_box.v_range().start_pt(), 0.0, 1e-12);
    EXPECT_NEAR(m.sface->xy_box.v_range().end_pt(), 1.0, 1e-12);
    EXPECT_NEAR(m.sface->z_int.start_pt(), 0.0, 1e-12);
    EXPECT_NEAR(m.sface->z_int.end_pt(), 0.0, 1e-12);
    // A sphere's front half bounded by its equator reaches its radius towards the eye.
    HFACE *ball = new HFACE(nullptr);
    ball->surface = new sphere(position(0, 0, 0), 2.0);
    ASSERT_TRUE(ball->surface->periodic_v());
    ENODE *v = node(2, 0, 0);
    ellipse const equator(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0);
    SEDGE *e = sedge_on(equator, v, v, 0, 2 * test_pi);
    e->set_view_limits();
    SFACE *front = sface_of(ball, ring({{e, 1}})[0], 1);
    front->uv_box = par_box(par_pos(0, -test_pi), par_pos(test_pi / 2, test_pi));
    front->set_view_limits();
    EXPECT_NEAR(front->z_int.start_pt(), 0.0, 1e-9);
    EXPECT_NEAR(front->z_int.end_pt(), 2.0, 1e-9);
    EXPECT_NEAR(front->xy_box.u_range().length(), 4.0, 0.1);
    // A sub-face without loops is left as it is.
    SFACE *none = new SFACE(ball, nullptr);
    none->set_view_limits();
    EXPECT_TRUE(none->z_int.empty());
}

// Silhouette ends at given points, each a short straight edge running off along +y.
std::vector<position> end_points;
void edges_at_points(FACE *, ENTITY_LIST *edges) {
    for (position const &p : end_points) {
        position const q = p + vector(0, 5, 0);
        edges->add(new EDGE(new VERTEX(new APOINT(p)), new VERTEX(new APOINT(q)), new STRAIGHT(p, y_axis), 0));
    }
}

// A boundary mini-edge lying on the silhouette gives its node to the silhouette ends on it;
// ends on the boundary's curve beyond the mini-edge get nothing, never a node another end got.
TEST_F(BuildModel, AMiniEdgeOnTheSilhouetteGivesNodesOnlyToEndsOnIt) {
    look_from(position(0, 0, 10));
    HFACE *f = new HFACE(nullptr);
    f->surface = new cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
    SEDGE *l = segment(node(0, 0, 0), node(4, 0, 0));
    std::vector<COSEDGE *> w = ring({{l, 1}});
    f->state = 1;
    set_the_silhouettes(nullptr, f, nullptr);
    f->state = 0;
    end_points = {position(1.5, 0, 0), position(3, 0, 0), position(1.5 + 1e-8, 0, 0), position(3 + 1e-8, 0, 0)};
    own_edges = edges_at_points;
    COSEDGE *first = w[0];
    int got = 0;
    in_board([&] { got = get_silhouettes(&first); });
    ASSERT_EQ(got, 1);
    std::vector<HEDGE *> silh;
    for (HEDGE *h = first_silhouette_of_face(); h; h = h->next)
        silh.push_back(h);
    ASSERT_EQ(silh.size(), 4u);
    MEDGE *m = new MEDGE(l);
    m->u_start = 1;
    m->u_end = 2;
    put_the_medge_on_silhouettes(m, w[0]);
    delete m;
    ENODE *at = silh[0]->sedge->node_start;
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->kind, 2);
    expect_near(at->position, position(1.5, 0, 0), "the node where the end lies", 1e-12);
    EXPECT_EQ(silh[2]->sedge->node_start, at) << "an end within resabs shares it";
    EXPECT_EQ(silh[1]->sedge->node_start, nullptr) << "beyond the mini-edge";
    EXPECT_EQ(silh[3]->sedge->node_start, nullptr) << "beyond the mini-edge, next to the one before";
    EXPECT_EQ(pieces(l->hedge), 2);
    EXPECT_EQ(l->node_end, at);
    for (HEDGE *h : silh)
        EXPECT_EQ(h->sedge->node_end, nullptr);
    in_board([&] {
        for (HEDGE *h : silh) {
            VERTEX *a = h->edge->start(), *b = h->edge->end();
            h->edge->lose();
            a->lose();
            b->lose();
            h->edge = nullptr;
        }
    });
}

// With the no-manifold check set, one face alone counts as manifold: its back sub-face takes
// no part in hiding and the sub-edges only it meets are hidden.
TEST_F(BuildModel, TheNoManifoldCheckTreatsAnOpenShellAsManifold) {
    obri_test::block_body blk;
    in_board([&] { blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    keep(blk.body);
    look_from(position(0.2, 0.3, 10));
    ASSERT_EQ(set_no_manifold_check(1), 1);
    int const r = build({blk.faces[4]});
    set_no_manifold_check(0);
    ASSERT_EQ(r, 1);
    ASSERT_NE(first_sface_of_list(), nullptr);
    EXPECT_EQ(first_sface_of_list()->sense, 0);
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next)
        EXPECT_EQ(s->state, 1);
}

TEST_F(BuildModel, TheSubFaceListingAtLevel40) {
    obri_test::round_body cyl;
    in_board([&] { cyl = obri_test::make_cylinder_body(1.0, 2.0); });
    keep(cyl.body);
    look_from(position(10, 0, 0));
    entity_test::captured_file debug;
    FILE *saved = get_debug_file_ptr();
    set_debug_file_ptr(debug.fp());
    phl_sb_model_module_header.level = 40;
    phl_pt_model_module_header.level = 40;
    int const r = build(cyl.faces);
    phl_sb_model_module_header.level = 0;
    phl_pt_model_module_header.level = 0;
    set_debug_file_ptr(saved);
    EXPECT_EQ(r, 1);
    std::string const text = debug.text();
    char line[100];
    snprintf(line, sizeof line, "\n  Sub face of the face %d \n", hface_of(cyl.side)->number);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_NE(text.find(" uv box  of the sub face: low "), std::string::npos);
    EXPECT_NE(text.find("    straight \n"), std::string::npos);
    EXPECT_NE(text.find("\n Silhouette 0  forward Connected at the node "), std::string::npos) << text;
    EXPECT_EQ(current_memory() % temp_allocator::block_count, 0u) << "the listing's rings deleted";
}

}  // namespace
}  // namespace hidlines_test
