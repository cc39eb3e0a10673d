/*
 * Calls the topology checks with null pointers, objects of the wrong type or content and proper
 * objects, and compares the identifier of the error raised. The cases stand in tables, mostly of a
 * label, a closure and the expected identifier; raised() turns a closure into that identifier,
 * with SUCCESS when nothing was raised. The sheet table holds bodies instead of closures because
 * two checks can run on each. Entities are built inside in_board or trial. Wrong types are passed
 * through reinterpret_cast, so a check has to find the real type from the object itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

class TopologyCheck : public ModellerTest {};

// trapped runs the closure and hands back an error number, which find_err_ident turns into its
// name. Comparing names makes a failed case readable in the test output.
std::string raised(std::function<void()> const &check) { return find_err_ident(obri_test::trapped(check)); }

TEST_F(TopologyCheck, BodiesAndFacesAreTold) {
    FACE *face = nullptr;
    BODY *body = nullptr;
    VERTEX *vertex = nullptr;
    EDGE *edge = nullptr;
    obri_test::in_board([&] {
        face = new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), z_axis), 0);
        body = new BODY(new LUMP(new SHELL(face, nullptr, nullptr), nullptr));
        vertex = new VERTEX(new APOINT(position(0, 0, 0)));
        edge = new EDGE(vertex, new VERTEX(new APOINT(position(1, 0, 0))), nullptr, 0);
    });
    // Null and wrong type have separate names. A face and a body are each passed as the other, and
    // so are an edge and a vertex, so a check that tested only for null would give SUCCESS in four
    // rows that expect an error.
    struct Case {
        char const *what;
        std::function<void()> check;
        char const *expect;
    } const cases[] = {
        {"null face", [] { check_face(nullptr); }, "NULL_FACE"},
        {"a face", [&] { check_face(face); }, "SUCCESS"},
        {"a body as a face", [&] { check_face(reinterpret_cast<FACE *>(body)); }, "NOT_FACE"},
        {"null body", [] { check_body(nullptr); }, "NULL_BODY"},
        {"a body", [&] { check_body(body); }, "SUCCESS"},
        {"a face as a body", [&] { check_body(reinterpret_cast<BODY *>(face)); }, "NOT_BODY"},
        {"null edge", [] { check_edge(nullptr); }, "NULL_EDGE"},
        {"an edge", [&] { check_edge(edge); }, "SUCCESS"},
        {"a vertex as an edge", [&] { check_edge(reinterpret_cast<EDGE *>(vertex)); }, "NOT_EDGE"},
        {"null vertex", [] { check_vertex(nullptr); }, "NULL_VERTEX"},
        {"a vertex", [&] { check_vertex(vertex); }, "SUCCESS"},
        {"an edge as a vertex", [&] { check_vertex(reinterpret_cast<VERTEX *>(edge)); }, "NOT_VERTEX"},
    };
    for (Case const &c : cases)
        EXPECT_EQ(raised(c.check), c.expect) << c.what;
    obri_test::in_board([&] {
        // The end vertex was never kept in a variable, so it is fetched while the edge still
        // exists; after edge->lose() the edge must not be read.
        VERTEX *end = edge->end();
        edge->lose();
        vertex->lose();
        end->lose();
        body->lose();
    });
}

// Builds a wire of one straight edge from the origin to (1, 0, 0) with a single coedge. The tests
// that use it call it inside trial and hand the wire to a new BODY.
WIRE *one_edge_wire() {
    VERTEX *a = new VERTEX(new APOINT(position(0, 0, 0)));
    VERTEX *b = new VERTEX(new APOINT(position(1, 0, 0)));
    EDGE *e = new EDGE(a, b, new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
    COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
    // The coedge is its own next and previous, a ring of one. It has to exist before it can be
    // linked to itself, so the links are set after construction.
    c->set_next(c);
    c->set_previous(c);
    return new WIRE(c, nullptr);
}

}  // namespace

TEST_F(TopologyCheck, WireBodiesAndWires) {
    obri_test::trial([&] {
        BODY *block = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)).body;
        WIRE *w = one_edge_wire();
        BODY *wire_body = new BODY(w);
        // A body with nothing in it is still a BODY, so the expected error is NOT_WIRE_BODY, as
        // for the solid, and not NOT_BODY.
        BODY *empty = new BODY();
        FACE *face = block->lump()->shell()->face();
        struct Case {
            char const *what;
            std::function<void()> check;
            char const *expect;
        } const cases[] = {
            {"null body", [] { check_wire_body(nullptr); }, "NULL_BODY"},
            {"a face as body", [&] { check_wire_body(reinterpret_cast<BODY *>(face)); }, "NOT_BODY"},
            {"a solid", [&] { check_wire_body(block); }, "NOT_WIRE_BODY"},
            {"no wire", [&] { check_wire_body(empty); }, "NOT_WIRE_BODY"},
            {"a wire body", [&] { check_wire_body(wire_body); }, "SUCCESS"},
            {"null wire", [] { check_wire(nullptr); }, "NULL_WIRE"},
            {"a face as wire", [&] { check_wire(reinterpret_cast<WIRE *>(face)); }, "NOT_WIRE"},
            {"a wire", [&] { check_wire(w); }, "SUCCESS"},
        };
        for (auto const &c : cases)
            EXPECT_EQ(raised(c.check), c.expect) << c.what;
    });
}

TEST_F(TopologyCheck, CoedgesLumpsShellsPlanesAndGeometry) {
    obri_test::trial([&] {
        obri_test::block_body const block = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        LUMP *lump = block.body->lump();
        SHELL *shell = lump->shell();
        FACE *planar = block.faces[0];
        EDGE *edge = block.edges[0];
        COEDGE *coedge = edge->coedge();
        // A face whose surface is a CONE and not a PLANE. It serves two rows: its surface is
        // refused by check_plane as NOT_PLANE, while check_face_geom accepts the face because that
        // check asks for a surface, not for a plane.
        FACE *cylinder = new FACE(nullptr, nullptr,
                                  new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1, 0, 1), 0);
        // The third argument is the surface. Null here gives a proper FACE without geometry;
        // bare_edge is the same for an edge without a curve.
        FACE *bare_face = new FACE(nullptr, nullptr, nullptr, 0);
        EDGE *bare_edge = new EDGE(new VERTEX(new APOINT(position(0, 0, 0))),
                                   new VERTEX(new APOINT(position(1, 0, 0))), nullptr, 0);
        struct Case {
            char const *what;
            std::function<void()> check;
            char const *expect;
        } const cases[] = {
            {"null coedge", [] { check_coedge(nullptr); }, "NULL_COEDGE"},
            {"an edge as a coedge", [&] { check_coedge(reinterpret_cast<COEDGE *>(edge)); }, "NOT_COEDGE"},
            {"a coedge", [&] { check_coedge(coedge); }, "SUCCESS"},
            {"null lump", [] { check_lump(nullptr); }, "NULL_LUMP"},
            {"a shell as a lump", [&] { check_lump(reinterpret_cast<LUMP *>(shell)); }, "NOT_LUMP"},
            {"a lump", [&] { check_lump(lump); }, "SUCCESS"},
            {"null shell", [] { check_shell(nullptr); }, "NULL_SHELL"},
            {"a lump as a shell", [&] { check_shell(reinterpret_cast<SHELL *>(lump)); }, "NOT_SHELL"},
            {"a shell", [&] { check_shell(shell); }, "SUCCESS"},
            {"null plane", [] { check_plane(nullptr); }, "NULL_PLANE"},
            {"a cylinder's surface as a plane",
             [&] { check_plane(reinterpret_cast<PLANE *>(cylinder->geometry())); }, "NOT_PLANE"},
            {"a face as a plane", [&] { check_plane(reinterpret_cast<PLANE *>(planar)); }, "NOT_PLANE"},
            {"a plane", [&] { check_plane(static_cast<PLANE *>(planar->geometry())); }, "SUCCESS"},
            {"an edge without a curve", [&] { check_edge_geom(bare_edge); }, "NULL_GEOM_PTR"},
            {"an edge with a curve", [&] { check_edge_geom(edge); }, "SUCCESS"},
            {"a face without a surface", [&] { check_face_geom(bare_face); }, "NULL_GEOM_PTR"},
            {"a face with a surface", [&] { check_face_geom(cylinder); }, "SUCCESS"},
        };
        for (Case const &c : cases)
            EXPECT_EQ(raised(c.check), c.expect) << c.what;
    });
}

TEST_F(TopologyCheck, SheetBodiesHaveOneFaceInTheirFirstShell) {
    obri_test::trial([&] {
        auto plane = [] { return new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)); };
        BODY *one = new BODY(new LUMP(new SHELL(new FACE(nullptr, nullptr, plane(), 0), nullptr, nullptr), nullptr));
        // Made first because it goes in as the next face of the one built on the following line;
        // the shell is then given the head of that chain of two.
        FACE *second = new FACE(nullptr, nullptr, plane(), 0);
        BODY *two = new BODY(new LUMP(new SHELL(new FACE(nullptr, second, plane(), 0), nullptr, nullptr), nullptr));
        BODY *solid = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)).body;
        BODY *wire = new BODY(one_edge_wire());
        FACE *face = solid->lump()->shell()->face();
        struct Case {
            char const *what;
            BODY *body;
            // The value check_sheet_body must return, or -1 where it is not called.
            int sheet;
            char const *expect;
        } const cases[] = {
            {"one face", one, 1, "SUCCESS"},
            {"two faces", two, 0, "NOT_SHEET_BODY"},
            {"a solid", solid, 0, "NOT_SHEET_BODY"},
            {"a wire body", wire, 0, "NOT_SHEET_BODY"},
            {"null", nullptr, 0, "NULL_BODY"},
            {"a face as a body", reinterpret_cast<BODY *>(face), -1, "NOT_BODY"},
        };
        for (Case const &c : cases) {
            if (c.sheet >= 0) {
                // The null row shows how the two checks differ: check_sheet_body just answers 0,
                // while check_sheet raises NULL_BODY. The face passed as a body goes to
                // check_sheet alone.
                EXPECT_EQ(check_sheet_body(c.body), c.sheet) << c.what;
            }
            EXPECT_EQ(raised([&] { check_sheet(c.body); }), c.expect) << c.what;
        }
    });
}
