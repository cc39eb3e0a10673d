// The mesh surface definition over the triangle mesh: evaluation, inversion, boundary loops,
// normal cones, copies, saving and restoring, and the surface kind that holds it.

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/par_tree.h"
#include "kernel/meshhusk/mesh/tri3_elem.h"
#include "kernel/meshhusk/surface/meshsurf.h"
#include "kernel/meshhusk/surface/msh_sur_errmod.h"
#include "kernel/meshhusk/surface/tri3_msh_sur.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/meshhusk/mesh/tri3_mesh_support.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using obri_test::error_number;
using obri_test::trapped;

int err(char const *ident) { return error_number("kernel/meshhusk/surface", ident); }

// A mesh held by one use for the test's length (the last release loses its entities).
struct held {
    // Held through a use count and not by plain ownership, since surfaces and shallow copies may
    // share the mesh's entities.
    msh_sur *m;
    explicit held(msh_sur *s) : m(s) { add_use(m); }
    ~held() {
        // With logging on, the lost entities would be kept for the history, and the tests that
        // count entities in use would see them.
        logging_off_scope quiet;
        release_use(m);
    }
    // A copy would release the same use a second time without having added one.
    held(held const &) = delete;
    held &operator=(held const &) = delete;
    msh_sur *operator->() const { return m; }
    msh_sur &operator*() const { return *m; }
};

// t holds three node numbers for each triangle, counted from 0, and uv, where given, one entry for
// each position. Without uv the mesh works out its own parameters. The result has no use yet: the
// caller puts it in a held or a meshsurf, or deletes it.
tri3_msh_sur *make_mesh(std::vector<position> const &p, std::vector<int> const &t,
                        std::vector<par_pos> const *uv = nullptr) {
    return new tri3_msh_sur((int)p.size(), (int)t.size() / 3, p.data(), t.data(), uv ? uv->data() : nullptr);
}

// Fixture Q: two triangles over the unit square, no (u, v).
tri3_msh_sur *make_q() {
    // The triangles share the diagonal from node 0 to node 2, which is side 2 of the first and
    // side 0 of the second.
    return make_mesh({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)}, {0, 1, 2, 0, 2, 3});
}

// Fixture R: a roof, (u, v) = (x, y).
tri3_msh_sur *make_r() {
    // Only the last node is raised. The first triangle stays flat with normal (0, 0, 1); the
    // second lies in z = y - x, with normal (1, -1, 1) / sqrt 3. Many expected values below come
    // from these two planes.
    std::vector<par_pos> uv = {par_pos(0, 0), par_pos(1, 0), par_pos(1, 1), par_pos(0, 1)};
    return make_mesh({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 1)}, {0, 1, 2, 0, 2, 3},
                     &uv);
}

// An n x n grid of unit squares in the plane z = 0 with (u, v) = (x, y), less the squares listed.
tri3_msh_sur *make_grid(int n, std::vector<int> const &holes = {}, bool with_uv = true) {
    // Nodes are made for the whole grid, holes or not. In a 3 x 3 grid less square 4 each node
    // still has a triangle, but leaving out a corner square would give a node that belongs to
    // none.
    std::vector<position> p;
    std::vector<par_pos> uv;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            p.push_back(position(i, j, 0));
            uv.push_back(par_pos(i, j));
        }
    std::vector<int> t;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            bool skip = false;
            // Squares are numbered row by row: square 4 of a 3 x 3 grid is i = 1, j = 1, the
            // middle one.
            for (int h : holes)
                skip = skip || h == j * n + i;
            if (skip)
                continue;
            // For the middle square of a 3 x 3 grid, a = 5, b = 6, c = 10, d = 9. Both triangles
            // start at a and run anticlockwise, so their shared side is the diagonal a-c.
            int a = j * (n + 1) + i, b = a + 1, c = b + n + 1, d = a + n + 1;
            t.insert(t.end(), {a, b, c, a, c, d});
        }
    return make_mesh(p, t, with_uv ? &uv : nullptr);
}

struct trace_level {
    // The level is global to the module, so it is put back even when a check ends the test early.
    uint32_t saved;
    explicit trace_level(uint32_t l) : saved(surface_module_header.level) { surface_module_header.level = l; }
    ~trace_level() { surface_module_header.level = saved; }
};

// What f writes to the debug file with "surface" at level.
template <class F>
std::string traced(uint32_t level, F f) {
    entity_test::captured_file out;
    trace_level lv(level);
    {
        // The inner block ends the redirection before the text is read back.
        entity_test::debug_file_scope on(out.fp());
        f();
    }
    return out.text();
}

void expect_vec(vector const &got, vector const &want, double tol = 1e-12) {
    EXPECT_NEAR(got.x(), want.x(), tol);
    EXPECT_NEAR(got.y(), want.y(), tol);
    EXPECT_NEAR(got.z(), want.z(), tol);
}
void expect_pos(position const &got, position const &want, double tol = 1e-12) {
    // Taken as offsets from the origin, so that points and vectors share one comparison.
    expect_vec(got - position(0, 0, 0), want - position(0, 0, 0), tol);
}

// The tests index the result by the number a node had in the input array, so they rely on the
// chain keeping that order.
std::vector<P2NODE *> nodes_of(msh_sur const &m) {
    std::vector<P2NODE *> out;
    for (P2NODE *n = m.node(); n; n = n->next())
        out.push_back(n);
    return out;
}
std::vector<TRI3_ELEM *> elems_of(msh_sur const &m) {
    std::vector<TRI3_ELEM *> out;
    // The cast holds because the meshes built here consist of triangles alone.
    for (ELEM *e = m.element(); e; e = e->next())
        out.push_back(static_cast<TRI3_ELEM *>(e));
    return out;
}

// Keeps what obri_printf writes to standard output.
struct stdout_capture : output_callback {
    // Not owned: the string must outlive the callback's time in the output list.
    std::string *text;
    stdout_capture(std::string *t) : output_callback(stdout), text(t) {}
    int print_string(char const *s) override {
        *text += s;
        return 1;
    }
};

// Entities go at once: these tests record no history.
class quiet_test : public ModellerTest {
    // As a member it covers SetUp, the test body and TearDown, since the fixture object outlives
    // all three.
    logging_off_scope quiet_;
};
class TriangleMesh : public quiet_test {};
class MeshEvaluation : public quiet_test {};
class MeshInversion : public quiet_test {};
class MeshBoundary : public quiet_test {};
class MeshCopies : public quiet_test {};
class MeshSurface : public quiet_test {};
class MeshSaving : public quiet_test {};
class MeshRegistrations : public quiet_test {};
class MeshDebug : public quiet_test {};

// ---- construction and parametrisation

TEST_F(TriangleMesh, TwoTrianglesWithoutUvAreParametrisedOntoTheDisc) {
    std::string trace;
    msh_sur *raw = nullptr;
    // The mesh comes out through raw because traced returns the trace text. It is put under a use
    // right after.
    trace = traced(DEBUG_FLOW, [&] { raw = make_q(); });
    held q(raw);
    std::vector<TRI3_ELEM *> e = elems_of(*q);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->index_element(2), e[1]);
    EXPECT_EQ(e[1]->index_element(0), e[0]);
    for (int k : {0, 1})
        EXPECT_EQ(e[0]->index_element(k), nullptr);
    // Nodes 1 and 3 end at distance 1.732 from the centre and nodes 0 and 2 at distance 1, so the
    // four form a rhombus and not a square.
    double const r3 = 0.866 * 2;
    par_pos const want[4] = {par_pos(0, 1), par_pos(-r3, 0), par_pos(0, -1), par_pos(r3, 0)};
    std::vector<P2NODE *> n = nodes_of(*q);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(n[i]->uv().u, want[i].u, 1e-6) << i;
        EXPECT_NEAR(n[i]->uv().v, want[i].v, 1e-6) << i;
    }
    EXPECT_NE(trace.find("Starting construction of trimesh\n"), std::string::npos);
    EXPECT_NE(trace.find("Starting parametrization with 0 interior 4 boundary nodes\n"), std::string::npos);
    // With no interior node there is nothing to move: the first pass already has no strain energy,
    // and a second must not be started.
    EXPECT_NE(trace.find("Strain energy on pass 1 is 0.000000\n"), std::string::npos);
    EXPECT_EQ(trace.find("Strain energy on pass 2"), std::string::npos);
}

TEST_F(TriangleMesh, FanCentreEndsAtTheMeanOfItsNeighbours) {
    std::vector<position> p = {position(0, 0, 0)};
    // Node 0 is the centre, nodes 1 to 6 the rim. The rim climbs by 0.1 a step so that the fan is
    // not flat in space, while its image in (u, v) must still be.
    for (int k = 0; k < 6; ++k)
        p.push_back(position(cos(k * PI / 3), sin(k * PI / 3), 0.1 * k));
    std::vector<int> t;
    // The remainder closes the fan: for k = 5 the triangle is 0, 6, 1.
    for (int k = 0; k < 6; ++k)
        t.insert(t.end(), {0, 1 + k, 1 + (k + 1) % 6});
    held m(make_mesh(p, t));
    std::vector<P2NODE *> n = nodes_of(*m);
    double su = 0, sv = 0;
    for (int k = 1; k <= 6; ++k) {
        su += n[k]->uv().u;
        sv += n[k]->uv().v;
        // The six rim nodes are the boundary loop and belong on the unit circle.
        EXPECT_NEAR(hypot(n[k]->uv().u, n[k]->uv().v), 1.0, 1e-6);
    }
    EXPECT_NEAR(n[0]->uv().u, su / 6, 1e-6);
    EXPECT_NEAR(n[0]->uv().v, sv / 6, 1e-6);
    // The rim nodes are spread evenly, so their mean is the centre of the disc, whatever the
    // heights were.
    EXPECT_NEAR(n[0]->uv().u, 0.0, 1e-6);
    EXPECT_NEAR(n[0]->uv().v, 0.0, 1e-6);
}

TEST_F(TriangleMesh, HoleNodesAreRelaxedInsideTheDiscAndTheCentreIsNotKept) {
    // A 3 x 3 grid less its middle square: the outer loop has 12 nodes, the hole 4.
    held m(make_grid(3, {4}, false));
    std::vector<P2NODE *> n = nodes_of(*m);
    ASSERT_EQ(n.size(), 16u);
    // The corners of the hole. They are on a boundary too, but only the longest loop goes on the
    // circle, so these must come out strictly inside it.
    for (int idx : {5, 6, 9, 10}) {
        double const r = hypot(n[idx]->uv().u, n[idx]->uv().v);
        // The limit is a little below 1 so that a node on the circle cannot pass through rounding.
        EXPECT_LT(r, 0.999) << idx;
        EXPECT_GT(r, 0.0) << idx;
    }
    // Every element is still turned the same way once relaxed.
    for (TRI3_ELEM *e : elems_of(*m)) {
        par_pos const a = static_cast<P2NODE *>(e->index_node(0))->uv();
        par_pos const b = static_cast<P2NODE *>(e->index_node(1))->uv();
        par_pos const c = static_cast<P2NODE *>(e->index_node(2))->uv();
        // Twice the signed area in (u, v). A value of zero or less would mean a collapsed or
        // folded triangle, where a point could not be found again from its parameters.
        EXPECT_GT((b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u), 0.0);
    }
    // The centre node is in no chain.
    for (P2NODE *x : n)
        EXPECT_NE(x->element(), nullptr);
}

TEST_F(TriangleMesh, ClosedMeshCannotBeParametrised) {
    std::vector<position> p = {position(0, 0, 0), position(1, 0, 0), position(0, 1, 0), position(0, 0, 1)};
    // A tetrahedron: each edge belongs to two triangles, so there is no boundary loop to lay on
    // the circle. No (u, v) is given, which forces the parametrisation.
    std::vector<int> t = {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};
    int got = trapped([&] {
        logging_off_scope quiet;
        // Construction is expected to raise, so the delete is reached only if it does not; got is
        // then 0 and the check below fails.
        delete make_mesh(p, t);
    });
    EXPECT_EQ(got, err("UNIMPLEMENTED_MSH_SUR"));
    EXPECT_STREQ(find_err_mess(got), "unimplemented msh_sur type read");
}

TEST_F(TriangleMesh, ArrayInputIsCheckedBeforeAnythingIsBuilt) {
    int const out_of_range = error_number("kernel/kernapi/api", "VALUE_OUT_RANGE");
    // A zero would equal the result of trapped when nothing is raised, and the rows below would
    // then pass without any error.
    ASSERT_NE(out_of_range, 0);
    // Three positions, so index 3 is the first one past the end and -1 the first one before the
    // start.
    position p[3] = {position(0, 0, 0), position(1, 0, 0), position(0, 1, 0)};
    struct row {
        char const *name;
        int nodes, tris;
        std::vector<int> idx;
    } const rows[] = {
        {"no nodes", 0, 1, {0, 1, 2}},
        {"no triangles", 3, 0, {0, 1, 2}},
        {"negative index", 3, 1, {0, -1, 2}},
        {"index past the nodes", 3, 1, {0, 1, 3}},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        // The counts are passed as the row gives them and not taken from the arrays, which is how
        // a count of zero can meet arrays that are not empty.
        EXPECT_EQ(trapped([&] { delete new tri3_msh_sur(r.nodes, r.tris, p, r.idx.data(), nullptr); }), out_of_range);
    }
}

// ---- evaluation

TEST_F(MeshEvaluation, NormalsOfTheRoof) {
    held r(make_r());
    double const s = 0.5773502691896258;
    // The first two points lie inside one triangle each and give that triangle's normal. The
    // others lie on the shared side and at node 0, where the two normals are added with equal
    // weight: (0.577, -0.577, 1.577) divided by its length 1.776 gives (0.325, -0.325, 0.888).
    struct row {
        par_pos uv;
        vector n;
    } const rows[] = {
        {par_pos(0.75, 0.25), vector(0, 0, 1)},
        {par_pos(0.25, 0.75), vector(s, -s, s)},
        {par_pos(0.5, 0.5), vector(0.32505758367186816, -0.32505758367186816, 0.8880738339771151)},
        {par_pos(0, 0), vector(0.32505758367186816, -0.32505758367186816, 0.8880738339771151)},
    };
    for (row const &x : rows) {
        SCOPED_TRACE(testing::Message() << x.uv.u << " " << x.uv.v);
        expect_vec(r->eval_normal(x.uv), x.n, 1e-12);
    }
}

TEST_F(MeshEvaluation, DerivativesOnTheSharedSideAreCombinedAndInsideTakenFromTheElement) {
    held r(make_r());
    // Room for two first derivatives (u, v) and three second ones (uu, uv, vv); d holds one
    // pointer for each level asked for.
    vector d1[2], d2[3];
    vector *d[2] = {d1, d2};
    position p;
    EXPECT_EQ(r->evaluate(par_pos(0.5, 0.5), p, d, 2), 2);
    expect_pos(p, position(0.5, 0.5, 0));
    // The elements' u derivatives are (1, 0, 0) and (1, 0, -1). The expected vector agrees with
    // their mean (1, 0, -0.5) laid into the plane across the mean normal and brought to unit
    // length. The v derivative follows in the same way from (0, 1, 0) and (0, 1, 1).
    expect_vec(d1[0], vector(0.9343248989778522, -0.0347896469451439, -0.3547205429848377), 1e-12);
    expect_vec(d1[1], vector(-0.0347896469451439, 0.9343248989778522, 0.3547205429848377), 1e-12);
    // Inside one element the return is 1 even though two levels were asked for, so a caller has to
    // look at the count. The second triangle is z = v - u, which gives the derivatives (1, 0, -1)
    // and (0, 1, 1).
    EXPECT_EQ(r->evaluate(par_pos(0.25, 0.75), p, d, 2), 1);
    expect_pos(p, position(0.25, 0.75, 0.5));
    expect_vec(d1[0], vector(1, 0, -1));
    expect_vec(d1[1], vector(0, 1, 1));
}

TEST_F(MeshEvaluation, DirectionAtANodeIsTheMeanOfTheElements) {
    held r(make_r());
    unit_vector const dir = normalise(vector(1, 1, 0.5));
    std::vector<TRI3_ELEM *> e = elems_of(*r);
    // Node (0, 0) belongs to both triangles. Each answers in its own parameters, and
    // mesh_direction brings that back to the mesh's (u, v) before the two are added.
    par_vec sum(0, 0);
    for (TRI3_ELEM *el : e) {
        par_pos const ep = el->element_parameters(par_pos(0, 0));
        sum += el->mesh_direction(el->param_unitvec(dir, ep), ep);
    }
    par_vec const got = r->param_unitvec(dir, par_pos(0, 0));
    EXPECT_NEAR(got.u, sum.u / 2, 1e-12);
    EXPECT_NEAR(got.v, sum.v / 2, 1e-12);
}

TEST_F(MeshEvaluation, OutsideEveryElementRaises) {
    held r(make_r());
    int const e = err("POINT_IN_MESH_ERROR");
    std::string printed;
    // The list takes over the new callback; clear() below empties the list again, and must run
    // before printed goes out of scope.
    add_obri_output_cb(new stdout_capture(&printed));
    EXPECT_EQ(trapped([&] { r->eval_normal(par_pos(2, 2)); }), e);
    get_output_callback_list().clear();
    EXPECT_EQ(printed, "EVAL_NORMAL: (u,v) = (2 2)\n");
    EXPECT_STREQ(find_err_mess(e), "point in mesh loop function did not succeed");
    // Of the functions tried here only eval_normal prints the point before it raises. The others
    // must raise the same error with no output.
    struct row {
        char const *name;
        std::function<void()> f;
    } const rows[] = {
        {"evaluate", [&] { r->evaluate(par_pos(2, 2), NULL_REF); }},
        {"eval", [&] {
             position p;
             r->eval(par_pos(2, 2), p);
         }},
        {"eval_position", [&] { r->eval_position(par_pos(2, 2)); }},
        {"eval_prin_curv", [&] { r->eval_prin_curv(par_pos(2, 2), NULL_REF, NULL_REF, NULL_REF, NULL_REF); }},
        {"param_unitvec", [&] { r->param_unitvec(unit_vector(1, 0, 0), par_pos(2, 2)); }},
    };
    for (row const &x : rows) {
        SCOPED_TRACE(x.name);
        printed.clear();
        add_obri_output_cb(new stdout_capture(&printed));
        EXPECT_EQ(trapped(x.f), e);
        get_output_callback_list().clear();
        EXPECT_EQ(printed, "");
    }
    // The plain search is the exception: it answers null instead of raising, so a caller can test
    // whether a point is on the mesh.
    EXPECT_EQ(r->eval_element(par_pos(2, 2)), nullptr);
}

// ---- inversion

TEST_F(MeshInversion, FootOfTheRoofWithAndWithoutAGuess) {
    held r(make_r());
    TRI3_ELEM *second = elems_of(*r)[1];
    double const s = 0.5773502691896258;
    // The point is the foot (0.25, 0.75, 0.5) moved by 0.1 (1, -1, 1) along the normal of the
    // second triangle. A guess off the mesh, at (5, 5), must not change the answer.
    struct row {
        char const *name;
        bool guess;
        par_pos g;
    } const rows[] = {{"no guess", false, par_pos()}, {"guess outside", true, par_pos(5, 5)},
                      {"guess inside", true, par_pos(0.2, 0.7)}};
    for (row const &x : rows) {
        SCOPED_TRACE(x.name);
        position foot;
        unit_vector n;
        par_pos uv;
        ELEM2D *el = nullptr;
        r->point_perp(position(0.35, 0.65, 0.6), foot, n, NULL_REF, x.guess ? x.g : NULL_REF, uv, el);
        expect_pos(foot, position(0.25, 0.75, 0.5), 1e-12);
        EXPECT_NEAR(uv.u, 0.25, 1e-12);
        EXPECT_NEAR(uv.v, 0.75, 1e-12);
        expect_vec(n, vector(s, -s, s), 1e-12);
        EXPECT_EQ(el, second);
        // The inversion may hand its element on to an evaluation through this global. It must be
        // empty afterwards, or the next evaluation on any mesh would take the wrong element.
        EXPECT_EQ(pending_eval_element, nullptr);
    }
}

TEST_F(MeshInversion, WalkStopsOnTheBoundaryElement) {
    held r(make_r());
    TRI3_ELEM *first = elems_of(*r)[0];
    position foot;
    unit_vector n;
    ELEM2D *el = nullptr;
    std::string trace = traced(DEBUG_FLOW, [&] {
        // The guess puts the start in the first triangle. The nearest point to (2, 0.5, 0) is on
        // its side x = 1, which has no neighbour, so the walk has nowhere to go and ends there
        // with a foot on the side.
        r->point_perp(position(2, 0.5, 0), foot, n, NULL_REF, par_pos(0.75, 0.25), NULL_REF, el);
    });
    EXPECT_NE(trace.find("Stopping on boundary.\n"), std::string::npos);
    EXPECT_EQ(el, first);
    expect_pos(foot, position(1, 0.5, 0), 1e-12);
}

TEST_F(MeshInversion, WalkCrossesTheGridToTheTrueFoot) {
    held g(make_grid(6));
    position foot;
    unit_vector n;
    par_pos uv;
    // The start is in the corner square and the foot four squares across and five up, so the walk
    // has to pass through many elements. The grid is flat, so the foot is the point with its
    // height dropped.
    g->point_perp(position(4.3, 5.2, 1), foot, n, NULL_REF, par_pos(0.2, 0.1), uv, NULL_REF);
    expect_pos(foot, position(4.3, 5.2, 0), 1e-9);
    EXPECT_NEAR(uv.u, 4.3, 1e-9);
    EXPECT_NEAR(uv.v, 5.2, 1e-9);
}

TEST_F(MeshInversion, EmptyMeshRaisesAndLeavesNothingPending) {
    // Made without nodes or elements, so no point can be found on it.
    held empty(new tri3_msh_sur);
    EXPECT_EQ(empty->eval_element(par_pos(0, 0)), nullptr);
    // The inversion and the evaluation raise the same error here; neither may leave an element
    // pending after the error has cut it short.
    EXPECT_EQ(trapped([&] { empty->point_normal(position(0, 0, 0)); }), err("POINT_IN_MESH_ERROR"));
    EXPECT_EQ(trapped([&] { empty->eval_position(par_pos(0, 0)); }), err("POINT_IN_MESH_ERROR"));
    EXPECT_EQ(pending_eval_element, nullptr);
}

// ---- boundary loops and normal cones

TEST_F(MeshBoundary, LongestLoopAndTheOthers) {
    held ring(make_grid(3, {4}));
    // Starting values no call would give, so an output left unset shows up.
    int longest = -1, count = -1;
    large_ptr_array **others = nullptr;
    int *lengths = nullptr;
    // The longest loop is the return value and belongs to the caller, as do the other loops, the
    // array that holds them and the array of lengths.
    std::unique_ptr<large_ptr_array> outer(ring->find_seam_nodes(longest, others, count, lengths));
    // The outer loop of a 3 x 3 grid has 4 * 3 = 12 nodes, the missing square 4.
    EXPECT_EQ(longest, 12);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(lengths[0], 4);
    std::vector<P2NODE *> n = nodes_of(*ring);
    for (int i = 0; i < 4; ++i) {
        // Where the walk round the hole starts and which way it goes is left open, so only
        // membership is checked.
        void *x = (*others[0])[i];
        EXPECT_TRUE(x == n[5] || x == n[6] || x == n[9] || x == n[10]);
    }
    // Each loop is deleted first, then the array that points to them.
    delete others[0];
    delete[] others;
    delete[] lengths;

    // Two separate triangles: equal loops, the first found wins.
    std::vector<par_pos> uv = {par_pos(0, 0), par_pos(1, 0), par_pos(0, 1), par_pos(5, 0), par_pos(6, 0), par_pos(5, 1)};
    held two(make_mesh({position(0, 0, 0), position(1, 0, 0), position(0, 1, 0), position(5, 0, 0), position(6, 0, 0),
                        position(5, 1, 0)},
                       {0, 1, 2, 3, 4, 5}, &uv));
    // The output variables are used again, which is why the arrays of the first call had to be
    // freed before.
    std::unique_ptr<large_ptr_array> first(two->find_seam_nodes(longest, others, count, lengths));
    EXPECT_EQ(longest, 3);
    // Both loops have 3 nodes, so the length cannot show which was chosen; the first node of the
    // loop can.
    EXPECT_EQ((*first)[0], nodes_of(*two)[0]);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(lengths[0], 3);
    delete others[0];
    delete[] others;
    delete[] lengths;

    // Closed: no loop.
    std::vector<par_pos> tuv = {par_pos(0, 0), par_pos(1, 0), par_pos(0, 1), par_pos(1, 1)};
    // (u, v) is given here because a closed mesh without it raises while being built and would
    // never reach the search.
    held closed(make_mesh({position(0, 0, 0), position(1, 0, 0), position(0, 1, 0), position(0, 0, 1)},
                          {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2}, &tuv));
    // A value that must be overwritten: with no loop the length has to come back as 0.
    longest = 7;
    EXPECT_EQ(closed->find_seam_nodes(longest), nullptr);
    EXPECT_EQ(longest, 0);
}

TEST_F(MeshBoundary, NormalConeHoldsEveryElementNormal) {
    held r(make_r());
    surf_normcone const c = r->normal_cone();
    for (vector n : {vector(0, 0, 1), vector(1, -1, 1)}) {
        // Rounding can carry the product of two unit vectors slightly above 1, where acos gives no
        // number; min keeps it in range.
        double const a = acos(std::min(1.0, c.axis % normalise(n)));
        EXPECT_LE(a, c.angle + 1e-12);
    }
    std::vector<par_pos> uv = {par_pos(0, 0), par_pos(1, 0), par_pos(0, 1)};
    held tri(make_mesh({position(0, 0, 0), position(1, 0, 0), position(0, 1, 1)}, {0, 1, 2}, &uv));
    // With a single element the axis is that element's normal, (1, 0, 0) x (0, 1, 1) = (0, -1, 1)
    // made a unit vector, and the angle is exactly 0.
    surf_normcone const one = tri->normal_cone();
    expect_vec(one.axis, normalise(vector(0, -1, 1)));
    EXPECT_EQ(one.angle, 0.0);
}

// ---- copies

TEST_F(MeshCopies, DeepCopyHasNewEntitiesLinkedBack) {
    held r(make_r());
    held c(r->copy());
    // Called right after the copy and before its nodes and elements are read, since the links
    // between the new entities are what this test looks at.
    c->fix_pointers(nullptr);
    std::vector<P2NODE *> a = nodes_of(*r), b = nodes_of(*c);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NE(a[i], b[i]);
        // The node comparison goes by content, so a copy equals its source although the addresses
        // differ.
        EXPECT_TRUE(*a[i] == b[i]);
        ATTRIB *l = b[i]->attrib();
        ASSERT_TRUE(is_ATTRIB_LINK(l));
        // Each copied entity carries a link to the one it came from, which is how a new node can
        // be traced to the old one.
        EXPECT_EQ(static_cast<ATTRIB_LINK *>(l)->source, a[i]);
    }
    std::vector<TRI3_ELEM *> ea = elems_of(*r), eb = elems_of(*c);
    ASSERT_EQ(eb.size(), 2u);
    EXPECT_EQ(eb[0]->index_element(2), eb[1]);
    EXPECT_EQ(eb[1]->index_element(0), eb[0]);
    // The place of a node in its mesh's chain. Equal places in both meshes mean that the copied
    // triangle uses the copies of the same nodes.
    auto at = [](std::vector<P2NODE *> const &v, NODE *n) { return std::find(v.begin(), v.end(), n) - v.begin(); };
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(at(b, eb[1]->index_node(k)), at(a, ea[1]->index_node(k)));
    EXPECT_TRUE(is_ATTRIB_LINK(eb[0]->attrib()));
    // Mesh equality goes by the entities held and not by their values, so a deep copy differs from
    // its source while a shallow one, in the next test, equals it.
    EXPECT_FALSE(*c == *r);
    expect_vec(c->eval_normal(par_pos(0.5, 0.5)), r->eval_normal(par_pos(0.5, 0.5)));
}

TEST_F(MeshCopies, ShallowCopySharesAndLeavesTheSourceWhole) {
    held r(make_r());
    // Builds the tree beforehand, so that the shallow copy has one to duplicate.
    r->boxes();
    {
        held s(r->copy_pointers());
        EXPECT_EQ(s->node(), r->node());
        EXPECT_EQ(s->element(), r->element());
        ASSERT_NE(s->existing_boxes(), nullptr);
        // The nodes and elements are shared but the tree is not: each mesh has its own and can
        // drop it without touching the other's.
        EXPECT_NE(s->existing_boxes(), r->existing_boxes());
        EXPECT_TRUE(*s == *r);
    }
    // The source still evaluates after the shallow copy is gone.
    expect_vec(r->eval_normal(par_pos(0.75, 0.25)), vector(0, 0, 1));
    // With the option off the copy comes without a tree. The copy's block ends before pop, so the
    // option holds for its whole life.
    backup_boxes_option.push(0);
    {
        held s(r->copy_pointers());
        EXPECT_EQ(s->existing_boxes(), nullptr);
    }
    backup_boxes_option.pop();
    held more(make_grid(1));
    EXPECT_FALSE(*more == *r);
}

// ---- the surface kind

TEST_F(MeshSurface, WithoutAMesh) {
    // Without a mesh the surface must still answer the general questions: an empty range, no
    // parameter line and no point within tolerance, rather than reach through a null mesh.
    meshsurf s;
    EXPECT_TRUE(s.undef());
    EXPECT_TRUE(s.param_range_u().empty());
    EXPECT_FALSE(s.periodic_u());
    EXPECT_EQ(s.u_param_line(0.5), nullptr);
    EXPECT_FALSE(s.test_point_tol(position(0, 0, 0), 1.0));
}

TEST_F(MeshSurface, ReversalTransformAndSharing) {
    meshsurf a(make_r());
    // Copying a surface shares the mesh; the changes below show which of them break the sharing.
    meshsurf b(a);
    EXPECT_EQ(a.get_msh_sur(), b.get_msh_sur());
    unit_vector const n = a.eval_normal(par_pos(0.25, 0.75));
    a.negate();
    EXPECT_TRUE(a.left_handed_uv());
    // Reversal belongs to the surface and not to the mesh, so b, which shares it, is not affected.
    expect_vec(a.eval_normal(par_pos(0.25, 0.75)), -n);
    a.negate();
    expect_vec(a.eval_normal(par_pos(0.25, 0.75)), n);
    // A transform of a shared mesh works on a copy of its own: a moves up by 5 to z = 5.5 while b
    // stays at 0.5.
    a *= translate_transf(vector(0, 0, 5));
    EXPECT_NE(a.get_msh_sur(), b.get_msh_sur());
    expect_pos(b.eval_position(par_pos(0.25, 0.75)), position(0.25, 0.75, 0.5));
    expect_pos(a.eval_position(par_pos(0.25, 0.75)), position(0.25, 0.75, 5.5));
    // The two negations above cancelled out, so the reversed state now comes from the reflection
    // alone.
    a *= reflect_transf(vector(0, 0, 1));
    EXPECT_TRUE(a.reversed());
    EXPECT_FALSE(a == b);
    meshsurf c(b);
    EXPECT_TRUE(c == b);
    // A hard transform moves the shared mesh under both holders.
    c.hard_transform(translate_transf(vector(1, 0, 0)));
    // Unlike the transform by *=, this one keeps the mesh shared, so b sees the move in x from
    // 0.25 to 1.25.
    EXPECT_EQ(c.get_msh_sur(), b.get_msh_sur());
    expect_pos(b.eval_position(par_pos(0.25, 0.75)), position(1.25, 0.75, 0.5));
}

// A mesh whose name is chosen by the test.
class named_mesh : public tri3_msh_sur {
    // Kept as a member because type_name hands out a pointer into it; that pointer is good as long
    // as the mesh is.
    std::string name_;

public:
    explicit named_mesh(std::string n) : name_(std::move(n)) {}
    char const *type_name() const override { return name_.c_str(); }
};

TEST_F(MeshSurface, TypeNames) {
    // The suffix "-meshsurf" has 9 characters. A name of 19 gives 28 with it and is joined; a name
    // of 20 would give 29 and comes back without the suffix; one of 40 is cut to 29.
    struct row {
        std::string mesh;
        std::string want;
    } const rows[] = {
        {"tri3sur", "tri3sur-meshsurf"},
        {std::string(19, 'a'), std::string(19, 'a') + "-meshsurf"},
        {std::string(20, 'b'), std::string(20, 'b')},
        {std::string(40, 'c'), std::string(29, 'c')},
    };
    for (row const &r : rows) {
        meshsurf s(r.mesh == "tri3sur" ? static_cast<msh_sur *>(make_r()) : new named_mesh(r.mesh));
        EXPECT_EQ(std::string(s.type_name()), r.want);
    }
}

TEST_F(MeshSurface, ReversedCurvatureAndCompletedLevels) {
    meshsurf s(make_r());
    s.negate();
    position p;
    vector d1[2], d2[3], d3[4];
    vector *d[3] = {d1, d2, d3};
    // The mesh itself completed one level at this point in the evaluation test above. The surface
    // answers 3 and must fill in the rest, which on a flat element is zero.
    EXPECT_EQ(s.evaluate(par_pos(0.25, 0.75), p, d, 3), 3);
    for (vector const &v : d3)
        expect_vec(v, vector(0, 0, 0), 1e-6);
    surf_princurv c;
    unit_vector n;
    position foot;
    s.point_perp(position(0.35, 0.65, 0.6), foot, n, c);
    double const k = 0.5773502691896258;
    // The foot is the same as for the surface the right way round; just the normal changes sign.
    expect_vec(n, vector(-k, k, -k));
    // The tolerance given is 0, yet a point 0.5e-6 above the surface is accepted and one 5e-6
    // above is not, so a lower limit between the two applies.
    EXPECT_TRUE(s.test_point_tol(position(0.25, 0.75, 0.5 + 0.5e-6), 0.0));
    EXPECT_FALSE(s.test_point_tol(position(0.25, 0.75, 0.5 + 5e-6), 0.0));
}

// ---- saving and restoring

std::string save_text(meshsurf const &s, int version) {
    entity_test::captured_file out;
    QtxFile file(out.fp());
    // The file and the version number are global to the saving code. They are put back before
    // anything is checked, and trapped comes back after an error too, so a refused save does not
    // disturb later tests.
    FileInterface *previous = get_savres_file();
    int const old = save_version_number;
    save_version_number = version;
    set_savres_file(&file);
    ENTITY_LIST list;
    int got = trapped([&] { s.save(list); });
    set_savres_file(previous);
    save_version_number = old;
    // Versions below 200 have no form for a mesh and must raise; the text returned is then
    // whatever was written before the error.
    EXPECT_EQ(got == 0, version >= 200);
    return out.text();
}

std::vector<std::string> tokens(std::string const &s) {
    // Compared by words, so line breaks and spacing in the file do not matter.
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string t;
    while (in >> t)
        out.push_back(t);
    return out;
}

// Restores a surface from text; the error number, or 0 with the surface in made.
int restore_text(std::string const &text, surface *&made) {
    entity_test::captured_file in;
    fputs(text.c_str(), in.fp());
    // The text was just written, so the stream stands at its end; without this the reader would
    // find nothing.
    rewind(in.fp());
    QtxFile file(in.fp());
    FileInterface *previous = get_savres_file();
    int const old = restore_version_number;
    restore_version_number = 200;
    set_savres_file(&file);
    // Set before the attempt, so a failed restore leaves null and not a surface from an earlier
    // call. On success the caller owns what made points to.
    made = nullptr;
    int got = trapped([&] {
        // A restore that fails part way loses what it has built; with logging off those entities
        // are gone by the time the counts are looked at.
        logging_off_scope quiet;
        made = restore_surface();
    });
    set_savres_file(previous);
    restore_version_number = old;
    return got;
}

// After the counts of 4 nodes and 2 elements, a node gives its element, position and (u, v), and a
// triangle its three nodes and the neighbour across each side, $-1 for none. So $0 $1 $2 $-1 $-1
// $1 is the flat triangle, with element 1 across side 2. Nodes and elements are each numbered from
// 0.
char const *const saved_r =
    "meshsurf forward tri3sur 4 2 0 p2-node $-1 $1 0 0 0 0 0 p2-node $-1 $0 1 0 0 1 0 p2-node $-1 $1 1 1 0 1 1 "
    "p2-node $-1 $1 0 1 1 0 1 t3-2d-elem $-1 $0 $1 $2 $-1 $-1 $1 t3-2d-elem $-1 $0 $2 $3 $0 $-1 $-1 I I I I";

void expect_r_answers(surface const &s) {
    // One point inside an element, one on the shared side and one foot: together they need the
    // nodes, the neighbour links and the (u, v) to have been restored.
    expect_vec(s.eval_normal(par_pos(0.75, 0.25)), vector(0, 0, 1));
    expect_vec(s.eval_normal(par_pos(0.5, 0.5)), vector(0.32505758367186816, -0.32505758367186816, 0.8880738339771151));
    position foot;
    s.point_perp(position(0.35, 0.65, 0.6), foot);
    expect_pos(foot, position(0.25, 0.75, 0.5));
}

TEST_F(MeshSaving, SavedTokensAndTheTextRoundTrip) {
    meshsurf r(make_r());
    std::string const text = save_text(r, 200);
    std::vector<std::string> const want = tokens(saved_r);
    EXPECT_EQ(tokens(text), want);
    surface *back = nullptr;
    ASSERT_EQ(restore_text(text, back), 0);
    ASSERT_NE(back, nullptr);
    // The number under which the surface kind is registered for restoring; the registration test
    // looks for the same one.
    EXPECT_EQ(back->type(), 30);
    expect_r_answers(*back);
    {
        logging_off_scope quiet;
        delete back;
    }
    // The older version must be refused before the first word goes out, so the file is not left
    // with half a record.
    EXPECT_EQ(save_text(r, 107), "");
}

TEST_F(MeshSaving, BinaryRoundTrip) {
    meshsurf r(make_r());
    entity_test::captured_file bin;
    {
        // The writer lives in a block of its own and is gone before the stream is rewound and
        // given to a reader.
        QbxFile file(bin.fp());
        FileInterface *previous = get_savres_file();
        int const old = save_version_number;
        save_version_number = 200;
        set_savres_file(&file);
        ENTITY_LIST list;
        r.save(list);
        set_savres_file(previous);
        save_version_number = old;
    }
    rewind(bin.fp());
    QbxFile file(bin.fp());
    FileInterface *previous = get_savres_file();
    int const old = restore_version_number;
    restore_version_number = 200;
    set_savres_file(&file);
    surface *back = nullptr;
    // Trapped, so that the file and version are put back even if the restore raises; the result is
    // checked after that.
    int got = trapped([&] { back = restore_surface(); });
    set_savres_file(previous);
    restore_version_number = old;
    ASSERT_EQ(got, 0);
    ASSERT_NE(back, nullptr);
    expect_r_answers(*back);
    logging_off_scope quiet;
    delete back;
}

// Changes the first occurrence only, so the pattern has to be long enough to reach the right
// record. A pattern that is not found fails the test, since the row would otherwise try an
// undamaged text.
std::string replaced(std::string s, std::string const &from, std::string const &to) {
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

TEST_F(MeshSaving, DamagedRecordsAreRefused) {
    int const bad_id = error_number("kernel/kerndata/savres", "BAD_ENTITY_ID");
    int const no_int = error_number("kernel/kernutil/fileio", "RESTORE_NO_INT");
    int const eof = error_number("kernel/kernutil/fileio", "RESTORE_EOF");
    std::string const good = saved_r;
    // Each text differs from the good one in a single place. "$3" first occurs in the second
    // triangle, so $9 there asks for a node past the 4 restored; $5 as a neighbour is past the 2
    // elements. The count of 2000000000 must run into the end of the file rather than be believed.
    struct row {
        char const *name;
        std::string text;
        int want;
    } const rows[] = {
        {"node number past the nodes", replaced(good, "$3", "$9"), bad_id},
        {"no node in a triangle", replaced(good, "t3-2d-elem $-1 $0 $1", "t3-2d-elem $-1 $0 $-1"), bad_id},
        {"neighbour past the elements", replaced(good, "$0 $-1 $-1 I", "$5 $-1 $-1 I"), bad_id},
        {"negative count", replaced(good, "tri3sur 4 2 0", "tri3sur -4 2 0"), no_int},
        {"huge count, short file", replaced(good, "tri3sur 4 2 0", "tri3sur 2000000000 2 0"), eof},
        {"unknown kind", replaced(good, "tri3sur", "quadsur"), err("UNIMPLEMENTED_MSH_SUR")},
        {"cut short", good.substr(0, good.size() / 2), eof},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        surface *back = nullptr;
        int got = restore_text(r.text, back);
        EXPECT_NE(got, 0);
        // For texts that end too early it is enough that some error is raised; which one is left
        // open.
        if (r.want != 0 && r.want != eof) {
            EXPECT_EQ(got, r.want);
        }
        EXPECT_EQ(back, nullptr);
    }
    // The identifiers of the records are not read for their meaning.
    std::string renamed = replaced(replaced(good, "p2-node $-1 $0", "anything $-1 $0"), "t3-2d-elem $-1 $0 $2", "x $-1 $0 $2");
    surface *back = nullptr;
    ASSERT_EQ(restore_text(renamed, back), 0);
    expect_r_answers(*back);
    logging_off_scope quiet;
    delete back;
}

// ---- registrations and debug output

TEST_F(MeshRegistrations, ModuleOptionsAndEntries) {
    // The order matters: message(i) is looked up by position, so a message put in between would
    // shift those after it.
    char const *const idents[] = {"LOOPING_FINDING_SEAM", "UNIMPLEMENTED_MSH_SUR", "POINT_IN_MESH_ERROR", "CANT_WRITE_MESH"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(kernel_meshsur_errmod.message(i)->ident, idents[i]);
    EXPECT_STREQ(kernel_meshsur_errmod.module(), "kernel/meshhusk/surface");
    EXPECT_STREQ(find_err_mess(err("LOOPING_FINDING_SEAM")), "getting stuck walking around a seam of a surface");
    EXPECT_STREQ(find_err_mess(err("CANT_WRITE_MESH")), "cannot save out mesh class in old version format");
    ASSERT_NE(find_option("backup_boxes"), nullptr);
    EXPECT_EQ(find_option("backup_boxes")->on(), 1);
    // An option is found by the start of its name as well, and must be the same object either way.
    EXPECT_EQ(find_option("brief_m"), &brief_mesh_debug_option);
    EXPECT_EQ(find_option("brief_mesh_debug"), &brief_mesh_debug_option);
    EXPECT_EQ(brief_mesh_debug_option.on(), 1);
    bool found = false;
    // The definition is looked up by number and name together, since a saved surface can be
    // restored only if both are registered for the same kind.
    for (restore_su_def *d = surface_restore_list; d; d = d->next)
        found = found || (d->type == 30 && std::string(d->name) == "meshsurf");
    EXPECT_TRUE(found);
}

TEST_F(MeshDebug, SurfaceAndMeshLines) {
    meshsurf s(make_r());
    // Written with the brief option on, which is its state at the start; the full listing is
    // tested separately below.
    std::string const text = obri_test::written([&](FILE *fp) { s.debug("", fp); });
    for (char const *part : {"meshsurf surface:\n", "planar triangular mesh\n", "node count ", "element count ",
                             "attribute count ", "attribute bytes ", "total_bytes ", "range "})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    meshsurf none;
    std::string const empty = obri_test::written([&](FILE *fp) { none.debug("", fp); });
    // rfind with position 0 can match only at the start, so this asks whether the text begins that
    // way.
    EXPECT_EQ(empty.rfind("meshsurf surface NULL\nrange ", 0), 0u) << empty;
    s.negate();
    std::string const rev = obri_test::written([&](FILE *fp) { s.debug("", fp); });
    EXPECT_EQ(rev.rfind("meshsurf surface reversed from:\n", 0), 0u);
}

}  // namespace

namespace {

// ---- the one-shot settings

TEST_F(MeshEvaluation, NeighbourhoodIsTakenOnlyWhereElementsMeet) {
    held r(make_r());
    std::vector<TRI3_ELEM *> e = elems_of(*r);
    double const s = 0.5773502691896258;
    vector const mean(0.32505758367186816, -0.32505758367186816, 0.8880738339771151);
    // The flat triangle is chosen, so on the shared side the answer is (0, 0, 1) and can be told
    // from the mean of both normals.
    r->set_neighborhood(neighborhood(e[0]));
    // Inside the second element: that element answers and the neighbourhood stays.
    expect_vec(r->eval_normal(par_pos(0.25, 0.75)), vector(s, -s, s));
    EXPECT_TRUE(r->neighborhood_pending());
    // On the shared side the neighbourhood element alone answers, once.
    expect_vec(r->eval_normal(par_pos(0.5, 0.5)), vector(0, 0, 1));
    EXPECT_FALSE(r->neighborhood_pending());
    // The setting was used up by the call before, so the same point now gives the mean again.
    expect_vec(r->eval_normal(par_pos(0.5, 0.5)), mean);
    // param_unitvec takes it wherever the point is.
    r->set_neighborhood(neighborhood(e[1]));
    // The point lies in the first triangle, so its parameters in the second are outside that
    // element. The answer must still come from the second, as the neighbourhood says.
    par_pos const ep = e[1]->element_parameters(par_pos(0.75, 0.25));
    par_vec const want = e[1]->mesh_direction(e[1]->param_unitvec(unit_vector(1, 0, 0), ep), ep);
    par_vec const got = r->param_unitvec(unit_vector(1, 0, 0), par_pos(0.75, 0.25));
    EXPECT_NEAR(got.u, want.u, 1e-12);
    EXPECT_NEAR(got.v, want.v, 1e-12);
    EXPECT_FALSE(r->neighborhood_pending());
}

TEST_F(MeshEvaluation, PendingElementIsTakenByTheNextEvaluationOnAnyMesh) {
    held r(make_r());
    held other(make_grid(2));
    pending_eval_element = elems_of(*r)[0];
    // The other mesh's evaluation answers from the pending element of the roof, and clears it.
    expect_vec(other->eval_normal(par_pos(0.25, 0.75)), vector(0, 0, 1));
    EXPECT_EQ(pending_eval_element, nullptr);
    // The other mesh is flat at z = 0, so a height of 0.5 can only come from the roof's second
    // triangle.
    pending_eval_element = elems_of(*r)[1];
    position p;
    other->eval(par_pos(0.25, 0.75), p);
    expect_pos(p, position(0.25, 0.75, 0.5));
    EXPECT_EQ(pending_eval_element, nullptr);
}

// ---- what is freed

struct in_use {
    int nodes = P2NODE::free_list().data->in_use;
    int elems = TRI3_ELEM::free_list().data->in_use;
};

TEST_F(MeshCopies, NothingIsLeftBehind) {
    in_use const before;
    {
        held ring(make_grid(3, {4}, false));
        // The hole's centre node is gone once the mesh is parametrised.
        EXPECT_EQ(P2NODE::free_list().data->in_use - before.nodes, 16);
        {
            // The shallow copy goes away at the end of the block. The counts after it must not
            // have moved: it made no nodes, and its release may not free the ones it shares.
            held s(ring->copy_pointers());
        }
        EXPECT_EQ(P2NODE::free_list().data->in_use - before.nodes, 16);
        // Eight squares are left round the hole, two triangles each.
        EXPECT_EQ(TRI3_ELEM::free_list().data->in_use - before.elems, 16);
        held deep(ring->copy());
        deep->fix_pointers(nullptr);
        // The deep copy has 16 nodes of its own beside the 16 of the source.
        EXPECT_EQ(P2NODE::free_list().data->in_use - before.nodes, 32);
    }
    EXPECT_EQ(P2NODE::free_list().data->in_use, before.nodes);
    EXPECT_EQ(TRI3_ELEM::free_list().data->in_use, before.elems);
    std::vector<position> p = {position(0, 0, 0), position(1, 0, 0), position(0, 1, 0), position(0, 0, 1)};
    std::vector<int> t = {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};
    // The closed mesh raises after its nodes and elements have been made, so the failed
    // construction has to give them back itself.
    EXPECT_NE(trapped([&] { delete make_mesh(p, t); }), 0);
    EXPECT_EQ(P2NODE::free_list().data->in_use, before.nodes);
    EXPECT_EQ(TRI3_ELEM::free_list().data->in_use, before.elems);
}

TEST_F(MeshSaving, FailedRestoresLeaveNothing) {
    in_use const before;
    std::string const good = saved_r;
    // These texts fail at different depths: at a node number in a triangle, at the end of a file
    // cut in half, and at a neighbour number once the nodes are in place.
    for (std::string const &text : {replaced(good, "$3", "$9"), good.substr(0, good.size() / 2),
                                    replaced(good, "$0 $-1 $-1 I", "$5 $-1 $-1 I")}) {
        surface *back = nullptr;
        EXPECT_NE(restore_text(text, back), 0);
        EXPECT_EQ(P2NODE::free_list().data->in_use, before.nodes);
        EXPECT_EQ(TRI3_ELEM::free_list().data->in_use, before.elems);
    }
}

TEST_F(MeshSaving, PlainSaveRefuses) {
    meshsurf r(make_r());
    entity_test::captured_file out;
    QtxFile file(out.fp());
    FileInterface *previous = get_savres_file();
    set_savres_file(&file);
    // Goes through save_surface, which takes no entity list, instead of save(list) as save_text
    // does. A mesh cannot be written that way and must say so.
    int const got = trapped([&] { save_surface(&r); });
    set_savres_file(previous);
    EXPECT_EQ(got, err("CANT_WRITE_MESH"));
}

TEST_F(MeshDebug, FullListingWhenNotBrief) {
    held r(make_r());
    brief_mesh_debug_option.push(0);
    std::string const text = obri_test::written([&](FILE *fp) { r->debug("", 0, fp); });
    // Taken off before the checks, so a failed one does not leave the option changed for later
    // tests.
    brief_mesh_debug_option.pop();
    EXPECT_EQ(text.rfind("planar triangular mesh\n", 0), 0u);
    // The attribute totals belong to the brief form, so their absence shows that the other form
    // was written.
    EXPECT_EQ(text.find("attribute count "), std::string::npos);
    EXPECT_NE(text.find("node count "), std::string::npos);
    EXPECT_NE(text.find("total_bytes "), std::string::npos);
}

}  // namespace

namespace {

TEST_F(MeshEvaluation, ElementSearchAgreesWithAWalkOverEveryElement) {
    // Squares 10, 27 and 28 are (2, 1), (3, 3) and (4, 3), so the grid has one single hole and one
    // two squares wide.
    held g(make_grid(8, {10, 27, 28}));
    std::vector<TRI3_ELEM *> const all = elems_of(*g);
    // A fixed start and unsigned arithmetic, which wraps round by definition, give the same 400
    // points on each run.
    unsigned x = 7;
    for (int i = 0; i < 400; ++i) {
        x = x * 1103515245u + 12345u;
        // Runs from -0.5 to 9.499 over a grid that ends at 8, so points off the mesh on both sides
        // come up as well as points in the holes.
        double const u = (double)((x >> 8) % 10000) / 1000.0 - 0.5;
        x = x * 1103515245u + 12345u;
        double const v = (double)((x >> 8) % 10000) / 1000.0 - 0.5;
        par_pos const uv(u, v);
        TRI3_ELEM *first = nullptr;
        for (TRI3_ELEM *e : all)
            if (e->inside(e->element_parameters(uv))) {
                first = e;
                break;
            }
        ELEM2D *found = g->eval_element(uv);
        SCOPED_TRACE(testing::Message() << u << " " << v);
        // Only whether an element is found is compared: on a shared side the search may rightly
        // answer a different one from the walk. The test after this one settles which.
        EXPECT_EQ(found == nullptr, first == nullptr);
        if (found != nullptr) {
            EXPECT_TRUE(found->inside(found->element_parameters(uv)));
        }
    }
}


// Where two or more elements hold (u, v) (a shared side, a node) the search answers the first
// of the tree's candidate list that holds it, as the list orders them.
TEST_F(MeshEvaluation, ElementSearchTakesTheFirstCandidateOnSharedSidesAndNodes) {
    held g(make_grid(12));
    // Counts the points that more than one element holds, to show at the end that the test really
    // met the case it is about.
    int shared = 0;
    for (int j = 0; j <= 48; ++j)
        for (int i = 0; i <= 48; ++i) {
            // Grid lines, diagonals and nodes among plain points.
            par_pos const uv(0.25 * i, (i + j) % 3 == 0 ? 0.25 * i : 0.25 * j);
            SCOPED_TRACE(testing::Message() << uv.u << " " << uv.v);
            // The list belongs to the caller and is deleted by its head after the walk.
            tree_list *c = g->boxes()->find_candidates(uv);
            ELEM2D *first = nullptr;
            int holding = 0;
            for (tree_list *l = c; l != nullptr; l = l->next) {
                ELEM2D *e = static_cast<ELEM2D *>(l->element);
                if (e->inside(e->element_parameters(uv))) {
                    if (first == nullptr)
                        first = e;
                    ++holding;
                }
            }
            delete c;
            shared += holding > 1;
            // Compared by address and also where first is null, so the search must follow the
            // order of the list and not just find some element that holds the point.
            EXPECT_EQ(g->eval_element(uv), first);
        }
    // Out of 49 * 49 = 2401 points.
    EXPECT_GT(shared, 1000);
}

// A grid of unit squares over the height field z(x, y), (u, v) = (x, y).
tri3_msh_sur *make_field(int n, std::function<double(double, double)> const &z) {
    // The field is met exactly at the nodes; between them the surface is made of flat triangles,
    // so for a curved field the two differ there. (u, v) takes no account of the height.
    std::vector<position> p;
    std::vector<par_pos> uv;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            p.push_back(position(i, j, z(i, j)));
            uv.push_back(par_pos(i, j));
        }
    std::vector<int> t;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            int a = j * (n + 1) + i, b = a + 1, c = b + n + 1, d = a + n + 1;
            t.insert(t.end(), {a, b, c, a, c, d});
        }
    return make_mesh(p, t, &uv);
}

// From a near guess the walk between elements ends where the search over every element does:
// the same foot, on an element whose own nearest point it is.
TEST_F(MeshInversion, WalkFromANearGuessAgreesWithTheSearchOverEveryElement) {
    struct field {
        char const *name;
        std::function<double(double, double)> z;
    };
    // Both fields are a single plane over the whole mesh, so there is one nearest point and the
    // walk and the full search must agree on it.
    field const fields[] = {
        {"plane", [](double, double) { return 0.0; }},
        {"slope", [](double x, double y) { return 0.3 * x - 0.2 * y; }},
    };
    for (field const &fd : fields) {
        SCOPED_TRACE(fd.name);
        held g(make_field(10, fd.z));
        std::vector<TRI3_ELEM *> const all = elems_of(*g);
        // A dense grid of queries, off the grid lines and on them, above and below.
        for (int j = 0; j <= 40; ++j)
            for (int i = 0; i <= 40; ++i) {
                // Runs from 1 to 9 on a grid of 0 to 10. The margin keeps the feet and the
                // guesses, which are off by 0.4 and 0.3, away from the boundary, where the walk
                // would stop.
                double const u = 1 + 0.2 * i, v = 1 + 0.2 * j;
                double const h = (i + j) % 2 ? 0.3 : -0.2;
                position const p(u, v, fd.z(u, v) + h);
                // Negative means no element has been tried yet, since a distance cannot be.
                double best = -1;
                position truth(0, 0, 0);
                for (TRI3_ELEM *e : all) {
                    par_pos ei;
                    position const c = e->closest_point(p, NULL_REF, ei);
                    double const d = (c - p).len();
                    if (best < 0 || d < best) {
                        best = d;
                        truth = c;
                    }
                }
                position foot;
                unit_vector n;
                par_pos uv;
                ELEM2D *el = nullptr;
                // The guess is a little off the true place, so the walk often starts in another
                // element and has to cross a side.
                g->point_perp(p, foot, n, NULL_REF, par_pos(u + 0.4, v - 0.3), uv, el);
                SCOPED_TRACE(testing::Message() << u << " " << v);
                ASSERT_NE(el, nullptr);
                expect_pos(foot, truth, 1e-9);
                par_pos ee;
                // The foot must be the nearest point of the element returned with it, or the pair
                // would not belong together.
                expect_pos(el->closest_point(p, NULL_REF, ee), foot, 1e-9);
                // The foot's (u, v) names a point of the mesh at the foot.
                expect_pos(el->eval_position(el->element_parameters(uv)), foot, 1e-9);
            }
    }
}



// The nearest point of an element, found independently of the element's own answer.
position true_nearest(ELEM2D const *e, position const &p) {
    // Works from the corner positions alone, so an error in the element's own projection cannot
    // hide by appearing on both sides of a comparison.
    return tri3_test::region_nearest(p, e->index_node(0)->coords(), e->index_node(1)->coords(),
                                     e->index_node(2)->coords());
}

// Run inside error handling, as the mesh code runs: floating-point faults trap.
class MeshNearestFoot : public quiet_test {
protected:
    // Error handling begins after the base fixture is up and ends before it goes down, so the two
    // are properly nested.
    void SetUp() override {
        quiet_test::SetUp();
        error_begin();
    }
    void TearDown() override {
        error_end();
        quiet_test::TearDown();
    }
};

// On bent meshes the search without a guess finds the nearest point of the whole mesh, and the
// walk from a near guess stops only where no element at the foot comes nearer; over a ridge,
// seen from above, that is the nearest point too.
TEST_F(MeshNearestFoot, InversionOnBentMeshesEndsAtANearestPoint) {
    // The sawtooth changes height from node to node, at node (2, 1) for instance (14 + 3) % 5 = 2,
    // hence 0.2. Its slopes give many places that are nearest only among their neighbours, which a
    // walk may stop at and the full search may not.
    struct field {
        char const *name;
        std::function<double(double, double)> z;
        bool one_minimum;  // from above, the nearest point is the only local one
    };
    field const fields[] = {
        {"sawtooth", [](double x, double y) { return 0.1 * (((int)x * 7 + (int)y * 3) % 5); }, false},
        {"ridge", [](double x, double) { return -0.8 * fabs(x - 5); }, true},
        {"valley", [](double, double y) { return 0.6 * fabs(y - 5); }, false},
        {"bowl", [](double x, double y) { return 0.05 * ((x - 5) * (x - 5) + (y - 5) * (y - 5)); }, false},
    };
    for (field const &fd : fields) {
        SCOPED_TRACE(fd.name);
        held g(make_field(10, fd.z));
        std::vector<TRI3_ELEM *> const all = elems_of(*g);
        for (int j = 0; j <= 24; ++j)
            for (int i = 0; i <= 24; ++i) {
                double const u = 1.5 + 0.29 * i, v = 1.5 + 0.29 * j;
                // The height is taken from the formula and not from the flat triangles, so the
                // true distance to the mesh varies; it is therefore measured over the elements
                // below.
                position const p(u, v, fd.z(u, v) + 0.7);
                SCOPED_TRACE(testing::Message() << u << " " << v);
                double best = -1;
                for (TRI3_ELEM *e : all) {
                    double const d = (true_nearest(e, p) - p).len();
                    if (best < 0 || d < best)
                        best = d;
                }
                position foot;
                unit_vector n;
                par_pos uv;
                ELEM2D *el = nullptr;
                // With neither a guess for the point nor one for the parameters, the answer has to
                // be the nearest of the whole mesh.
                g->point_perp(p, foot, n, NULL_REF, NULL_REF, uv, el);
                ASSERT_NE(el, nullptr);
                EXPECT_NEAR((foot - p).len(), best, 1e-12);
                expect_pos(true_nearest(el, p), foot, 1e-12);

                // From a guess only a local nearest point is promised, so this foot is not
                // compared with best except on the ridge.
                g->point_perp(p, foot, n, NULL_REF, par_pos(u + 0.4, v - 0.3), uv, el);
                ASSERT_NE(el, nullptr);
                expect_pos(true_nearest(el, p), foot, 1e-12);
                expect_pos(el->eval_position(el->element_parameters(uv)), foot, 1e-9);
                double const d = (foot - p).len();
                for (TRI3_ELEM *e : all) {
                    // Picks the elements that touch the foot, within 1e-9. If one of them came
                    // nearer to p, the walk ought to have moved into it.
                    if ((true_nearest(e, foot) - foot).len() < 1e-9) {
                        EXPECT_GE((true_nearest(e, p) - p).len(), d - 1e-12);
                    }
                }
                if (fd.one_minimum) {
                    EXPECT_NEAR(d, best, 1e-12);
                }
            }
    }
}

// Over the fold of the roof the point's foot on the flat triangle lies on the shared side,
// perpendicular to that triangle; the sloping one beyond comes nearer and the walk goes on.
TEST_F(MeshNearestFoot, APerpendicularFootOnAFoldStillAsksTheElementBeyond) {
    held r(make_r());
    TRI3_ELEM *second = elems_of(*r)[1];
    // The flat triangle's foot is (0.5, 0.5, 0) at distance 0.3. The plane of the second is 0.3 /
    // sqrt 3 = 0.173 away, so stopping because the first foot is perpendicular would miss the
    // nearer one.
    double const h = 0.3, s = 0.5773502691896258;
    position foot;
    unit_vector n;
    ELEM2D *el = nullptr;
    r->point_perp(position(0.5, 0.5, h), foot, n, NULL_REF, par_pos(0.75, 0.25), NULL_REF, el);
    // The foot on the plane of the second triangle, whose normal is (1, -1, 1) / sqrt 3.
    expect_pos(foot, position(0.5 - h / 3, 0.5 + h / 3, 2 * h / 3), 1e-12);
    EXPECT_EQ(el, second);
    expect_vec(n, vector(s, -s, s), 1e-12);
}

}  // namespace

namespace {

// A mesh kind read by the generic reader, which looks every record up in the entity registry.
class generic_mesh : public tri3_msh_sur {
public:
    // The same name is used here, in save and in the definition below; the restore finds its
    // reader by that name.
    char const *type_name() const override { return "gensur"; }
    void save(ENTITY_LIST &list) const override {
        write_id("gensur");
        save_data(list);
    }
    static msh_sur *restore() {
        // The pointer holds the mesh while its data is read, and lets go only when the whole of it
        // is there.
        std::unique_ptr<generic_mesh> m(new generic_mesh);
        m->restore_data();
        return m.release();
    }
};
int generic_mesh_id = 0;
// Registers the reader as the program starts, before any test runs. The number is passed by name
// and so is defined first.
msh_sur_restore_def generic_mesh_def("gensur", generic_mesh::restore, generic_mesh_id);

TEST_F(MeshSaving, GenericReaderRefusesUnknownAndWronglyClassedRecords) {
    int const bad_id = error_number("kernel/kerndata/savres", "BAD_ENTITY_ID");
    std::string const good = replaced(saved_r, "tri3sur", "gensur");
    surface *back = nullptr;
    // The undamaged text has to pass, so that the refusals below are due to the changed record and
    // not to the generic reader as such.
    ASSERT_EQ(restore_text(good, back), 0);
    expect_r_answers(*back);
    delete back;
    // Counted after the first surface has gone, so its nodes and elements do not enter the
    // comparison.
    in_use const before;
    // The first name is in no registry; the second is registered but stands for an element where a
    // node is due. The triangle mesh's own reader accepted an unknown name in the earlier test,
    // while this one has to refuse both.
    struct row {
        char const *name;
        std::string text;
    } const rows[] = {
        {"unknown node record", replaced(good, "p2-node $-1 $0", "nosuch $-1 $0")},
        {"element in a node's place", replaced(good, "p2-node $-1 $0 1 0 0 1 0", "t3-2d-elem $-1 $0 $1 $2 $-1 $-1 $1")},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        // The surface deleted above leaves an old address in back, but restore_text clears it
        // first, so the null check after this line means something.
        EXPECT_EQ(restore_text(r.text, back), bad_id);
        EXPECT_EQ(back, nullptr);
        EXPECT_EQ(P2NODE::free_list().data->in_use, before.nodes);
        EXPECT_EQ(TRI3_ELEM::free_list().data->in_use, before.elems);
    }
}

}  // namespace
