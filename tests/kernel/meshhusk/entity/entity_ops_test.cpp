// What the mesh geometry entities answer and do beside their records: the surface element
// beside a curve, the box of a face's part of a mesh, editing the mesh, merging curves, the
// traces of a refinement and the hooks of the core's radial order.

#include <gtest/gtest.h>

#include <math.h>
#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/top/radial_order.h"
#include "kernel/meshhusk/mesh/mesh_tree.h"
#include "kernel/meshhusk/mesh/par_tree.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/meshhusk/entity/mesh_entity_support.h"
#include "tests/kernel/meshhusk/mesh/tri3_mesh_support.h"
#include "tests/support/test_helpers.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

using namespace entity_test;
using namespace mesh_entity_test;

class MeshEntityOps : public TrappedModellerTest {};

position P(double x, double y) { return position(x, y, 0); }

// Each end of the curve piece is tied either to a corner of e or to a point on one of its sides. A
// negative node number selects the side form, and the side number is then the one used; otherwise
// the side is ignored. For example (-1, 0, -1, 2) means from side 0 to side 2. The last argument
// is the side the piece runs along, with -1 for a piece that crosses the element. The constructor
// attaches the attribute to the piece, so callers may drop the result.
ATTRIB_CURSURF *on(ELEM1D *piece, ELEM2D *e, msh_sur *mesh, int start_node, int start_side, int end_node,
                   int end_side, int coincident = -1) {
    ATTRIB_CURSURF *a = new ATTRIB_CURSURF(piece);
    a->set_element(e);
    a->set_sur(mesh);
    if (start_node >= 0)
        a->set_start(e->index_node(start_node));
    else
        a->set_start_side(start_side);
    if (end_node >= 0)
        a->set_end(e->index_node(end_node));
    else
        a->set_end_side(end_side);
    a->set_coincident_side(coincident);
    return a;
}

// The square (0,0)-(2,2) as lower (0, 1, 2) and upper (0, 2, 3) triangles, with three curves:
// 0 crosses the diagonal at (1, 1) from (1.5, 0) to (0.5, 2); 1 runs along the diagonal with an
// attribute on each triangle; 2 runs inside the lower triangle with no attribute at all.
struct square_face {
    mesh_face f;
    // Plain pointers into the mesh of f; they must not be used once the body of f has been lost.
    ELEM2D *lower = nullptr, *upper = nullptr;
};

// Creates entities, so it has to be called inside an operation.
square_face make_square() {
    square_face s;
    tri3_msh_sur *mesh = flat_mesh({P(0, 0), P(2, 0), P(2, 2), P(0, 2)}, {0, 1, 2, 0, 2, 3});
    s.lower = mesh->element();
    s.upper = static_cast<ELEM2D *>(s.lower->next());
    // The order of the elements in the chain is not relied on. The second node of the chain serves
    // as the mark: a first element that lacks it is taken for the upper triangle and the two are
    // exchanged.
    if (s.lower->lookup_node(mesh->node()->next()) < 0)
        std::swap(s.lower, s.upper);
    // Side k joins corners k and k + 1, and side 2 joins corner 2 to corner 0. In the lower
    // triangle (0, 1, 2) the curve therefore enters at the bottom, side 0, and leaves by the
    // diagonal, side 2. In the upper one (0, 2, 3) the diagonal is side 0 and the top is side 1.
    com_cur *cross = polyline({P(1.5, 0), P(1, 1), P(0.5, 2)});
    on(cross->element(), s.lower, mesh, -1, 0, -1, 2);
    on(static_cast<ELEM1D *>(cross->element()->next()), s.upper, mesh, -1, 0, -1, 1);
    // One curve piece carries two attributes here. The diagonal is side 2 of the lower triangle,
    // which runs from corner 2 to corner 0 and so against the curve, and side 0 of the upper
    // triangle, which runs with it. The cases along a shared side depend on this difference.
    com_cur *diagonal = polyline({P(0, 0), P(2, 2)});
    on(diagonal->element(), s.lower, mesh, 0, -1, 2, -1, 2);
    on(diagonal->element(), s.upper, mesh, 0, -1, 1, -1, 0);
    com_cur *free_curve = polyline({P(0.5, 0.1), P(1.5, 0.1)});
    s.f = make_mesh_face(mesh, {cross, diagonal, free_curve});
    // Linking needs the edge that carries each curve, so the two lists are walked in step. The
    // free curve has no attribute to link.
    for (size_t i = 0; i < s.f.curves.size(); ++i)
        s.f.curves[i]->add_surf_attributes(s.f.edges[i]);
    return s;
}

TEST_F(MeshEntityOps, TheSurfaceElementBesideTheCurve) {
    square_face s;
    operation([&] { s = make_square(); });
    // Length of the first piece of curve 0, from (1.5, 0) to (1, 1): the square root of 0.25 + 1,
    // about 1.118. The curve is parametrised by length, so this is the join, and the whole curve
    // ends at about 2.236, far short of the 100 used for the case off the curve.
    double const join = sqrt(1.25);
    enum which { lower, upper, none };
    // A row gives the curve, which of the equations to reverse, the arguments of the query and the
    // triangle expected. Along the diagonal each single reversal changes the answer to the other
    // triangle, and two reversals cancel: upper for (0, 0) and (1, 1), lower for (1, 0) and (0,
    // 1).
    struct nb_case {
        char const *name;
        int curve;
        bool reversed_curve, reversed_surface;
        double t;
        evaluate_curve_side side;
        int b, c;
        which want;
    } const cases[] = {
        {"at the join from below: the element before", 0, false, false, join, evaluate_curve_below, 0, 0, lower},
        {"at the join from above: the element after", 0, false, false, join, evaluate_curve_above, 0, 0, upper},
        {"reversed, from below: the roles change", 0, true, false, -join, evaluate_curve_below, 0, 0, upper},
        {"reversed, from above", 0, true, false, -join, evaluate_curve_above, 0, 0, lower},
        {"inside the first element", 0, false, false, 0.5, evaluate_curve_unknown, 0, 0, lower},
        {"off the curve", 0, false, false, 100.0, evaluate_curve_unknown, 0, 0, none},
        {"along a shared side: the element the curve runs along", 1, false, false, 1.0, evaluate_curve_unknown,
         0, 0, upper},
        {"along a shared side, tangent reversed", 1, false, false, 1.0, evaluate_curve_unknown, 1, 0, lower},
        {"along a shared side, side direction reversed", 1, false, false, 1.0, evaluate_curve_unknown, 0, 1, lower},
        {"along a shared side, both reversed", 1, false, false, 1.0, evaluate_curve_unknown, 1, 1, upper},
        {"along a shared side, surface reversed", 1, false, true, 1.0, evaluate_curve_unknown, 0, 0, lower},
        {"no attribute: the mesh's element at the point", 2, false, false, 0.25, evaluate_curve_unknown, 0, 0, lower},
    };
    for (nb_case const &c : cases) {
        SCOPED_TRACE(c.name);
        COMPCURV *curve = s.f.curves[c.curve];
        // Reversing the curve changes its parameter to the negative, which is why the reversed
        // rows ask at -join. The reversal is made on the shared square and not on a copy, so it
        // must be undone before the next row.
        operation([&] {
            if (c.reversed_curve)
                curve->equation_for_update().negate();
            if (c.reversed_surface)
                s.f.surf->equation_for_update().negate();
        });
        neighborhood const nb = curve->get_neighborhood(c.t, s.f.surf, c.b, c.c, c.side);
        // A row that expects none gives a null pointer, and the neighborhood must then hold null
        // and also accept null as being in it.
        ELEM2D *want = c.want == lower ? s.lower : c.want == upper ? s.upper : nullptr;
        EXPECT_EQ(nb.surface_element, want);
        EXPECT_TRUE(nb.in(want));
        // Negating a second time restores the equations, so every row starts from the same square.
        operation([&] {
            if (c.reversed_curve)
                curve->equation_for_update().negate();
            if (c.reversed_surface)
                s.f.surf->equation_for_update().negate();
        });
    }
    // No surface: nothing.
    EXPECT_EQ(s.f.curves[0]->get_neighborhood(0.5, nullptr, 0, 0, evaluate_curve_unknown).surface_element, nullptr);
    operation([&] { s.f.body->lose(); });
}

TEST_F(MeshEntityOps, AnAttributeForAnotherSurfaceStillGivesItsElement) {
    square_face s;
    mesh_face other;
    operation([&] {
        s = make_square();
        other = make_t();
    });
    // T's curve names only T's mesh; asked about the square, it answers T's triangle.
    neighborhood const nb = other.curves[0]->get_neighborhood(0.5, s.f.surf, 0, 0, evaluate_curve_unknown);
    EXPECT_EQ(nb.surface_element, t_triangle(other));
    operation([&] {
        s.f.body->lose();
        other.body->lose();
    });
}

// The mesh over [0, 3] x [0, 1]: three unit squares, two triangles each.
mesh_face make_strip(bool tie_curve) {
    // Point (i, j) gets index i + 4 * j, so the bottom row is 0 to 3 and the top row 4 to 7.
    std::vector<position> p;
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 3; ++i)
            p.push_back(P(i, j));
    std::vector<int> tris;
    for (int i = 0; i < 3; ++i) {
        // Corners of square i, anticlockwise from the lower left: the point above b is b + 4 = i +
        // 5 and the one above a is i + 4. Square 1 has the corners 1, 2, 6, 5 and gives the
        // triangles (1, 2, 6) and (1, 6, 5).
        int const a = i, b = i + 1, c = i + 5, d = i + 4;
        tris.insert(tris.end(), {a, b, c, a, c, d});
    }
    tri3_msh_sur *mesh = flat_mesh(p, tris);
    com_cur *c = polyline({P(0, 0), P(1, 0)});
    if (tie_curve) {
        // The triangle is looked for by its corners, not by its place in the chain. It must have
        // (0, 0) as corner 0 and (1, 0) as corner 1, because the attribute below names exactly
        // these corners and side 0 between them.
        ELEM2D *first = nullptr;
        for (ELEM *e = mesh->element(); e; e = e->next()) {
            ELEM2D *t = static_cast<ELEM2D *>(e);
            if (t->lookup_node(mesh->node()) >= 0 && (t->index_node(0)->coords() - P(0, 0)).len() < 1e-12 &&
                (t->index_node(1)->coords() - P(1, 0)).len() < 1e-12)
                first = t;
        }
        on(c->element(), first, mesh, 0, -1, 1, -1, 0);
    }
    mesh_face f = make_mesh_face(mesh, {c});
    f.curves[0]->add_surf_attributes(f.edges[0]);
    return f;
}

// Both faces have the same mesh and the same curve; they differ only in whether the curve has an
// attribute naming a triangle. That is enough to decide whether the box can be confined to a part
// of the mesh or has to take in the whole of it.
TEST_F(MeshEntityOps, TheBoxOfAFacesPartOfTheMesh) {
    mesh_face tied, untied;
    operation([&] {
        tied = make_strip(true);
        untied = make_strip(false);
    });
    struct box_case {
        char const *name;
        mesh_face *f;
        bool with_loop;
        bool whole;
    } const cases[] = {
        {"null loop: the whole surface", &tied, false, true},
        {"loop whose curve names no element of this surface", &untied, true, true},
        {"loop whose curve runs over the first triangle", &tied, true, false},
    };
    for (box_case const &c : cases) {
        SCOPED_TRACE(c.name);
        box b;
        operation([&] { b = c.f->surf->make_box(c.with_loop ? c.f->face->loop() : nullptr); });
        ASSERT_FALSE(b.empty());
        // The bounds at low x, low y and high y hold for the whole strip and for its first
        // triangle alike, so they are required in every row. Only the high x tells the two apart.
        EXPECT_LE(b.low().x(), 1e-9);
        EXPECT_LE(b.low().y(), 1e-9);
        EXPECT_GE(b.high().y(), 1 - 1e-9);
        // The first triangle's region, with what touches it, stops short of the third square.
        EXPECT_GE(b.high().x(), 1.0 - 1e-9);
        // The whole strip reaches x = 3. The first triangle ends at x = 1 and its neighbours at x
        // = 2, so a confined box has to stay below 3.
        EXPECT_EQ(b.high().x() >= 3.0 - 1e-9, c.whole);
    }
    operation([&] {
        tied.body->lose();
        untied.body->lose();
    });
}

TEST_F(MeshEntityOps, UnhookAddAndSplitElement) {
    square_face s;
    operation([&] { s = make_square(); });
    MESHSURF *m = s.f.surf;
    msh_sur *mesh = mesh_of(m);
    par2_tree *tree = nullptr;
    // The same tree pointer is kept through all the edits below, so unhook, add and split_element
    // are required to update this tree in place and not merely the chain of elements.
    operation([&] { tree = m->boxes(); });
    ASSERT_NE(tree, nullptr);
    std::vector<ELEM2D *> elems = elements_of(m);
    ASSERT_EQ(elems.size(), 2u);
    struct unhook_case {
        char const *name;
        int which;
    } const cases[] = {{"the first element", 0}, {"the last element", 1}};
    for (unhook_case const &c : cases) {
        SCOPED_TRACE(c.name);
        // The chain is read again for every row, since adding an element puts it at the front.
        // After the row for the last element the two have changed places.
        ELEM2D *x = elements_of(m)[c.which];
        ELEM2D *stays = elements_of(m)[1 - c.which];
        operation([&] { m->unhook(x); });
        EXPECT_EQ(mesh->element(), stays);
        EXPECT_EQ(stays->next(), nullptr);
        EXPECT_EQ(stays->previous(), nullptr);
        EXPECT_EQ(tree->find_list(x), nullptr);
        EXPECT_NE(tree->find_list(stays), nullptr);
        // Adding undoes the unhooking in both structures: the element is at the head of the chain,
        // linked both ways, and has an entry in the tree again.
        operation([&] { m->add(x); });
        EXPECT_EQ(mesh->element(), x);
        EXPECT_EQ(x->next(), stays);
        EXPECT_EQ(stays->previous(), x);
        EXPECT_NE(tree->find_list(x), nullptr);
    }
    // Inside a chain of three: the neighbours are linked.
    P2NODE *n = nullptr;
    TRI3_ELEM *extra = nullptr;
    operation([&] {
        n = new P2NODE(P(3, 0), par_pos(3, 0));
        m->add(n);
        extra = new TRI3_ELEM(mesh->node(), elems[0]->index_node(1), n);
        m->add(extra);
    });
    EXPECT_EQ(mesh->node(), n);
    std::vector<ELEM2D *> three = elements_of(m);
    // An element with a neighbour on both sides is needed to see that unhooking joins the two
    // neighbours in both directions; with two elements one side is always null.
    ASSERT_EQ(three.size(), 3u);
    operation([&] { m->unhook(three[1]); });
    EXPECT_EQ(three[0]->next(), three[2]);
    EXPECT_EQ(three[2]->previous(), three[0]);
    EXPECT_EQ(tree->find_list(three[1]), nullptr);
    operation([&] { m->add(three[1]); });
    // Three pieces enter the element's leaf right after its entry.
    ELEM2D *e = elements_of(m)[0];
    std::vector<TRI3_ELEM *> pieces;
    ENTITY_LIST list;
    operation([&] {
        for (int i = 0; i < 3; ++i) {
            // The pieces repeat the corners of e, which is enough here because only their places
            // in the tree are examined.
            pieces.push_back(new TRI3_ELEM(e->index_node(0), e->index_node(1), e->index_node(2)));
            list.add(pieces.back());
        }
        m->split_element(e, list);
    });
    // The tree entry of e stays after the split, and the pieces follow it in the chain of entries.
    tree_list *entry = tree->find_list(e);
    ASSERT_NE(entry, nullptr);
    std::vector<ELEM *> following;
    for (tree_list *x = entry->next; x && following.size() < 3; x = x->next)
        following.push_back(x->element);
    ASSERT_EQ(following.size(), 3u);
    // The order is the reverse of the list: the last piece stands nearest to the entry of e, as
    // when each piece in turn is inserted directly behind it.
    EXPECT_EQ(following[0], pieces[2]);
    EXPECT_EQ(following[1], pieces[1]);
    EXPECT_EQ(following[2], pieces[0]);
    // The entries behind e have to carry its level. The loop stops before the last entry of the
    // chain, which is not compared.
    for (tree_list *x = entry->next; x && x->next; x = x->next)
        EXPECT_EQ(x->level, entry->level);
    // Each piece leaves the tree before it is lost, so that the tree does not keep an entry for a
    // lost element when the body goes.
    operation([&] {
        for (TRI3_ELEM *p : pieces) {
            tree->remove(p);
            p->lose();
        }
        s.f.body->lose();
    });
}

TEST_F(MeshEntityOps, MergingCurvesInOppositeDirections) {
    square_face s;
    com_cur *forward = nullptr, *backward = nullptr;
    mesh_face f;
    operation([&] {
        tri3_msh_sur *mesh = flat_mesh({P(0, 0), P(1, 0), P(1, 1), P(0, 1)}, {0, 1, 2, 0, 2, 3});
        ELEM2D *lower = mesh->element(), *upper = static_cast<ELEM2D *>(lower->next());
        if (lower->lookup_node(mesh->node()->next()) < 0)
            std::swap(lower, upper);
        forward = polyline({P(0, 0), P(1, 0)});
        backward = polyline({P(1, 0), P(0, 0)});
        on(forward->element(), lower, mesh, 0, -1, 1, -1, 0);
        // Against the lower triangle this attribute says the same as the one of forward, only from
        // the other end, so it becomes a duplicate in the merge.
        on(backward->element(), lower, mesh, 1, -1, 0, -1, 0);
        // The upper triangle is known to the second curve alone, so this attribute has to survive.
        // It starts on a side and ends at a node, so exchanging its ends shows in both kinds of
        // end.
        on(backward->element(), upper, mesh, -1, 1, 0, -1);
        f = make_mesh_face(mesh, {forward, backward});
        for (size_t i = 0; i < 2; ++i)
            f.curves[i]->add_surf_attributes(f.edges[i]);
    });
    // The triangles are found again through the back pointers, as the local names inside the
    // operation are gone. The forward piece has one attribute, on the lower triangle, so its back
    // pointer leads there.
    ELEM2D *lower = static_cast<ELEM2D *>(cursurfs(forward->element())[0]->surf_attrib()->entity());
    std::vector<ATTRIB_CURSURF *> theirs = cursurfs(backward->element());
    ASSERT_EQ(theirs.size(), 2u);
    // The order of the two attributes on the piece is not assumed; the one that does not lead to
    // the lower triangle is picked.
    ATTRIB_CURSURF *on_upper = theirs[1]->surf_attrib()->entity() == lower ? theirs[0] : theirs[1];
    ELEM2D *upper = static_cast<ELEM2D *>(on_upper->surf_attrib()->entity());
    operation([&] { f.curves[0]->merge(f.curves[1]); });
    std::vector<ATTRIB_CURSURF *> now = cursurfs(forward->element());
    ASSERT_EQ(now.size(), 2u);
    EXPECT_TRUE(cursurfs(backward->element()).empty());
    // Collects the elements met so far, to show that no two attributes on the merged curve lead to
    // the same one.
    std::vector<ENTITY *> served;
    for (ATTRIB_CURSURF *a : now) {
        ASSERT_NE(a->surf_attrib(), nullptr);
        EXPECT_EQ(a->surf_attrib()->curve(), f.curves[0]);
        for (ENTITY *x : served)
            EXPECT_NE(x, a->surf_attrib()->entity());
        served.push_back(a->surf_attrib()->entity());
    }
    // The other curve's attribute on the upper triangle had its ends swapped: it now starts at
    // the old end node and ends on the old start side.
    EXPECT_EQ(on_upper->entity(), forward->element());
    EXPECT_EQ(on_upper->start(), upper->index_node(0));
    EXPECT_EQ(on_upper->start_side(), -1);
    EXPECT_EQ(on_upper->end(), nullptr);
    EXPECT_EQ(on_upper->end_side(), 1);
    // The duplicate on the lower triangle went, with its back pointer.
    EXPECT_EQ(surfbacks(lower).size(), 1u);
    EXPECT_EQ(surfbacks(upper).size(), 1u);
    operation([&] { f.body->lose(); });
}

TEST_F(MeshEntityOps, TracesOfARefinement) {
    mesh_face t;
    operation([&] {
        t = make_t();
        t.curves[0]->add_surf_attributes(t.edges[0]);
    });
    std::string text;
    operation([&] {
        // Addresses are masked, leaving # in the text, so the expected strings do not depend on
        // where the entities were allocated.
        text = tri3_test::masked_addresses(tri3_test::debug_text([&] {
            debug_level_scope level("triangulate", 10);
            t.curves[0]->imprint_on_bodies(t.edges[0]);
        }));
    });
    char const *const in_order[] = {"Triangulating element #\n", "Adding free edge ", " to ",
                                    "Computing initial hull\n", "Processing free edge ", "Entering delaunay\n",
                                    "Splitting up element #\n", "inserting after node ",
                                    "Sewing up starting w/ element #\n", "sewing side 0\n", "sewing side 2\n"};
    // Each string is searched from where the previous one began, which checks the order as well as
    // the presence. After a miss the position stays put, so one missing string does not make the
    // later ones fail with it.
    size_t at = 0;
    for (char const *s : in_order) {
        size_t const found = text.find(s, at);
        EXPECT_NE(found, std::string::npos) << s << "\n" << text;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(text.find("Seeking valid node"), std::string::npos) << text;
    operation([&] { t.body->lose(); });

    // At 30 the details, and an element outside the mesh is named.
    mesh_face u;
    operation([&] {
        u = make_t();
        u.curves[0]->add_surf_attributes(u.edges[0]);
    });
    TRI3_ELEM *tri = t_triangle(u);
    std::string details, listed;
    operation([&] {
        // With the triangle taken out of the mesh beforehand, the refinement works on an element
        // that the surface does not list, which brings out the message checked below.
        u.surf->unhook(tri);
        listed = tri3_test::debug_text([&] {
            debug_level_scope level("compcurv", 30);
            debug_level_scope tri_level("triangulate", 30);
            u.curves[0]->imprint_on_bodies(u.edges[0]);
        });
        // Back into the mesh, the three pieces in their chain order.
        std::vector<ELEM2D *> pieces;
        // The pieces are gathered first and added afterwards, because adding changes the next
        // pointers this walk follows.
        for (ELEM *e = tri; e; e = e->next())
            pieces.push_back(static_cast<ELEM2D *>(e));
        // Each add puts its element at the front, so going backwards leaves them in the order of
        // the chain. The index is unsigned, so it is tested before it is lowered: for three pieces
        // it takes the values 2, 1, 0.
        for (size_t i = pieces.size(); i-- > 0;)
            u.surf->add(pieces[i]);
    });
    EXPECT_NE(listed.find("ELEM NOT IN SURFACE\n"), std::string::npos) << listed;
    for (char const *s : {"Seeking valid node for edge ", "Found valid node ", "Current hull is done.\n",
                          "Creating new element ", "Splitting hull "})
        EXPECT_NE(listed.find(s), std::string::npos) << s << "\n" << listed;
    EXPECT_EQ(elements_of(u.surf).size(), 3u);
    operation([&] { u.body->lose(); });
}

TEST_F(MeshEntityOps, TheRadialOrderHooksSetTheCurveSideAndTheSurfaceElement) {
    mesh_face t;
    operation([&] {
        t = make_t();
        t.curves[0]->add_surf_attributes(t.edges[0]);
    });
    // Setting a hook returns the one that was installed, so the hooks are read by setting null and
    // then put straight back. Without the second pair of calls the radial order would run without
    // them.
    radial_curve_side_hook const side_hook = set_radial_curve_side_hook(nullptr);
    radial_surface_neighborhood_hook const surface_hook = set_radial_surface_neighborhood_hook(nullptr);
    set_radial_curve_side_hook(side_hook);
    set_radial_surface_neighborhood_hook(surface_hook);
    ASSERT_NE(side_hook, nullptr);
    ASSERT_NE(surface_hook, nullptr);
    COEDGE *coedge = t.edges[0]->coedge();
    operation([&] {
        side_hook(t.edges[0]);
        surface_hook(coedge, 0.5);
    });
    EXPECT_EQ(chain_of(t.curves[0])->side(), evaluate_curve_below);
    EXPECT_TRUE(mesh_of(t.surf)->neighborhood_pending());
    // An edge of another curve kind, and a coedge without face, are left alone.
    side_hook(nullptr);
    surface_hook(nullptr, 0.0);
    // The direction into T's face: its normal (0, 0, 1) across the coedge's direction (0, 1, 0).
    unit_vector d;
    // The cross product of (0, 0, 1) and (0, 1, 0) is (-1, 0, 0), so the face lies on the low x
    // side of the edge.
    operation([&] { d = into_face(coedge, 0.5, NULL_REF, NULL_REF); });
    EXPECT_NEAR(d.x(), -1.0, 1e-12);
    EXPECT_NEAR(d.y(), 0.0, 1e-12);
    EXPECT_NEAR(d.z(), 0.0, 1e-12);
    operation([&] { t.body->lose(); });
}

}  // namespace
