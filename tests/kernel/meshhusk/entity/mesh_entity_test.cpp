// The mesh geometry entities: registrations, records, copies, history and back pointers.

#include "kernel/meshhusk/entity/compcurv_ent.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/data/restore_def.h"
#include "kernel/geomhusk/copy_single_entity.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/meshhusk/surface/msh_sur_errmod.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/kernel/meshhusk/entity/mesh_entity_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace entity_test;
using namespace mesh_entity_test;
using geometry_test::records;
using savres_test::restored;
using savres_test::saved;

class MeshEntities : public savres_test::SaveRestore {};

// Walks the list of free lists for an exact name; null means that no such list is registered,
// which the registration test takes as a failure.
free_list_data const *free_list_named(char const *name) {
    for (free_list_data const *d = get_free_list_head(); d; d = d->next)
        if (strcmp(d->name, name) == 0)
            return d;
    return nullptr;
}

bool near(position const &a, position const &b, double tol = 1e-12) { return (a - b).len() < tol; }
// The right side is a plain vector, so that an expected direction can be written as vector(0, 0,
// -1) without normalising it.
bool near(unit_vector const &a, vector const &b) { return (a - b).len() < 1e-12; }

TEST_F(MeshEntities, RegistrationsAndIdentity) {
    struct kind {
        char const *saved_name;
        char const *chain;
        int type;
        int (*is)(ENTITY const *);
    } const kinds[] = {
        {"compcurv", "compcurv-curve", COMPCURV_TYPE, is_COMPCURV},
        {"meshsurf", "meshsurf-surface", MESHSURF_TYPE, is_MESHSURF},
    };
    for (kind const &k : kinds) {
        SCOPED_TRACE(k.saved_name);
        EXPECT_GT(k.type, 0);
        char name[64];
        strcpy(name, k.chain);
        EXPECT_EQ(find_entity_code(name), k.type);
        EXPECT_EQ(k.is(nullptr), 0);
        EXPECT_NE(free_list_named(k.saved_name), nullptr);
    }
    EXPECT_NE(find_module("meshsurf"), nullptr);
    EXPECT_NE(find_module("compcurv"), nullptr);
    EXPECT_NE(find_option("remesh"), nullptr);
    EXPECT_EQ(find_option("remesh")->count(), 1);

    mesh_face t;
    operation([&] { t = make_t(); });
    struct entity_case {
        ENTITY *e;
        int type, base;
        char const *name;
    } const cases[] = {
        {t.curves[0], COMPCURV_TYPE, CURVE_TYPE, "compcurv"},
        {t.surf, MESHSURF_TYPE, SURFACE_TYPE, "meshsurf"},
    };
    for (entity_case const &c : cases) {
        // Levels 0 and 2 both give the type itself and level 1 its base, CURVE_TYPE or
        // SURFACE_TYPE; levels deeper than the type, here 3 and 7, give -1.
        EXPECT_EQ(c.e->identity(0), c.type);
        EXPECT_EQ(c.e->identity(2), c.type);
        EXPECT_EQ(c.e->identity(1), c.base);
        EXPECT_EQ(c.e->identity(3), -1);
        EXPECT_EQ(c.e->identity(7), -1);
        EXPECT_STREQ(c.e->type_name(), c.name);
        EXPECT_EQ(c.e->size(), c.type == COMPCURV_TYPE ? (int)sizeof(COMPCURV) : (int)sizeof(MESHSURF));
    }
    EXPECT_TRUE(is_COMPCURV(t.curves[0]));
    EXPECT_FALSE(is_COMPCURV(t.surf));
    EXPECT_TRUE(is_MESHSURF(t.surf));
    EXPECT_FALSE(is_MESHSURF(t.curves[0]));
    operation([&] { t.body->lose(); });
}

TEST_F(MeshEntities, TheMakersOfTypesFortyAndThirty) {
    CURVE *c = nullptr;
    SURFACE *s = nullptr;
    com_cur *chain = nullptr;
    msh_sur *mesh = nullptr;
    operation([&] {
        chain = polyline({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)});
        mesh = flat_mesh({position(0, 0, 0), position(2, 0, 0), position(0, 2, 0)}, {0, 1, 2});
        compcurv const cc(chain);
        meshsurf const ms(mesh);
        c = make_curve(cc);
        s = make_surface(ms);
    });
    ASSERT_TRUE(is_COMPCURV(c));
    ASSERT_TRUE(is_MESHSURF(s));
    // Nothing refers to the curve yet, as it was never put on an edge.
    EXPECT_EQ(c->use_count(), 0);
    // They hold the definitions by use, one each now that the makers' arguments are gone.
    EXPECT_EQ(chain_of(static_cast<COMPCURV *>(c)), chain);
    EXPECT_EQ(chain->use_count(), 1);
    EXPECT_EQ(mesh_of(static_cast<MESHSURF *>(s)), mesh);
    EXPECT_EQ(mesh->use_count(), 1);
    // Both straights are 1 long, so 1.5 falls half way along the second, from (1, 0, 0) to (1, 1,
    // 0).
    EXPECT_TRUE(near(c->equation().eval_position(1.5), position(1, 0.5, 0)));
    EXPECT_TRUE(near(s->equation().eval_position(par_pos(0.5, 0.5)), position(0.5, 0.5, 0)));
    operation([&] {
        c->lose();
        s->lose();
    });
}

// The square (0,0)-(1,1) in two triangles (0, 1, 2) and (0, 2, 3); curve A runs along side 0
// of the first from node 0 to node 1, curve B from the middle of its side 1 to node 0 (start
// side 1, end node); both tied to the face's surface.
mesh_face make_square_face() {
    // The two triangles share the diagonal from node 0 to node 2: side 2 of the first, side 0 of
    // the second.
    tri3_msh_sur *mesh =
        flat_mesh({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)}, {0, 1, 2, 0, 2, 3});
    ELEM2D *first = mesh->element();
    com_cur *a = polyline({position(0, 0, 0), position(1, 0, 0)});
    com_cur *b = polyline({position(1, 0.5, 0), position(0, 0, 0)});
    ATTRIB_CURSURF *on_a = new ATTRIB_CURSURF(a->element());
    on_a->set_element(first);
    on_a->set_sur(mesh);
    // An end on a node is given as the node, an end inside a side as the side number; curve A has
    // nodes at both ends, and its coincident side is named as well.
    on_a->set_start(first->index_node(0));
    on_a->set_end(first->index_node(1));
    on_a->set_coincident_side(0);
    ATTRIB_CURSURF *on_b = new ATTRIB_CURSURF(b->element());
    on_b->set_element(first);
    on_b->set_sur(mesh);
    // Side 1 runs from node 1 (1, 0, 0) to node 2 (1, 1, 0), so its middle is (1, 0.5, 0), where
    // curve B starts.
    on_b->set_start_side(1);
    on_b->set_end(first->index_node(0));
    mesh_face f = make_mesh_face(mesh, {a, b});
    // This has to follow make_mesh_face, because the call takes the edge that carries the curve.
    for (size_t i = 0; i < f.curves.size(); ++i)
        f.curves[i]->add_surf_attributes(f.edges[i]);
    return f;
}

// Turns a pointer into a position in v. Null gives -1 and a pointer to something outside v gives
// -2, so a link that leaves the face shows up in the text instead of passing for no link.
template <class T>
int index_in(std::vector<T *> const &v, void const *x) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == x)
            return (int)i;
    return x == nullptr ? -1 : -2;
}

// The mesh face in numbers: nodes (position, (u, v)), elements (node and neighbour indices),
// curve elements and their attributes in indices of the face's own entities.
std::string described(FACE *face) {
    // Addresses are replaced by indices, so the original and a restored body give equal strings
    // when their numbers and links agree to the printed digits.
    std::string out;
    char buf[256];
    auto *m = static_cast<MESHSURF *>(face->geometry());
    std::vector<P2NODE *> nodes;
    for (P2NODE *n = mesh_of(m)->node(); n; n = n->next())
        nodes.push_back(n);
    for (P2NODE *n : nodes) {
        position const p = n->coords();
        par_pos const uv = n->uv();
        // 17 significant digits tell any two doubles apart, so positions must come back exactly,
        // while (u, v) is compared to 9 digits.
        snprintf(buf, sizeof buf, "node %.17g %.17g %.17g uv %.9g %.9g\n", p.x(), p.y(), p.z(), uv.u, uv.v);
        out += buf;
    }
    std::vector<ELEM2D *> elems = elements_of(m);
    for (ELEM2D *e : elems) {
        snprintf(buf, sizeof buf, "elem %d %d %d | %d %d %d\n", index_in(nodes, e->index_node(0)),
                 index_in(nodes, e->index_node(1)), index_in(nodes, e->index_node(2)),
                 index_in(elems, e->index_element(0)), index_in(elems, e->index_element(1)),
                 index_in(elems, e->index_element(2)));
        out += buf;
    }
    COEDGE *c0 = face->loop()->start();
    // The coedges form a ring, so the walk ends on coming back to c0; a null link ends it as well.
    for (COEDGE *c = c0; c;) {
        auto *cc = static_cast<COMPCURV *>(c->edge()->geometry());
        out += is_COMPCURV(cc) ? "curve\n" : "not a composite curve\n";
        for (ELEM1D *ce : curve_elements(cc)) {
            position const a = ce->start()->coords(), b = ce->end()->coords();
            snprintf(buf, sizeof buf, " piece %g %g %g - %g %g %g t %g %g\n", a.x(), a.y(), a.z(), b.x(), b.y(), b.z(),
                     ce->start()->t(), ce->end()->t());
            out += buf;
            for (ATTRIB_CURSURF *a : cursurfs(ce)) {
                ATTRIB_SURFBACK *back = a->surf_attrib();
                // The element is read from the owner of the back attribute when there is one and
                // from a->element() otherwise. The last two numbers test the tie in both
                // directions: the back attribute must name this curve and this very attribute.
                snprintf(buf, sizeof buf, "  on %d sides %d %d nodes %d %d coincident %d surf %d back %d %d\n",
                         index_in(elems, back ? back->entity() : a->element()), a->start_side(), a->end_side(),
                         index_in(nodes, a->start()), index_in(nodes, a->end()), a->coincident_side(), a->surf() == m,
                         back != nullptr && back->curve() == cc, back != nullptr && back->user() == a);
                out += buf;
            }
        }
        c = c->next();
        if (c == c0)
            break;
    }
    return out;
}

FACE *face_of(BODY *b) { return b->lump()->shell()->face(); }

TEST_F(MeshEntities, AMeshFaceBodyRoundTripsInTextAndBinary) {
    mesh_face f;
    operation([&] { f = make_square_face(); });
    std::string const before = described(f.face);
    // What the figure says, beside the round trip.
    EXPECT_NE(before.find("elem 0 1 2 | -1 -1 1\n"), std::string::npos) << before;
    // Curve A starts on node 0 and ends on node 1, so both side numbers are -1, and it lies along
    // side 0.
    EXPECT_NE(before.find("  on 0 sides -1 -1 nodes 0 1 coincident 0 surf 1 back 1 1\n"), std::string::npos) << before;
    // Curve B starts on side 1, so its start node is -1, and ends on node 0, so its end side is
    // -1.
    EXPECT_NE(before.find("  on 0 sides 1 -1 nodes -1 0 coincident -1 surf 1 back 1 1\n"), std::string::npos)
        << before;
    ENTITY_LIST list;
    list.add(f.body);
    for (int text : {1, 0}) {
        SCOPED_TRACE(text);
        std::string const file = saved(list, text);
        if (text) {
            EXPECT_NE(file.find("meshsurf-surface $-1 "), std::string::npos);
        }
        ENTITY_LIST back;
        // A failed ASSERT inside the lambda only leaves the lambda, so the count after it is what
        // stops the test.
        operation([&] { ASSERT_EQ(restored(file, text, back), 0); });
        ASSERT_EQ(back.count(), 1);
        ASSERT_TRUE(is_BODY(back[0]));
        BODY *b = static_cast<BODY *>(back[0]);
        EXPECT_EQ(described(face_of(b)), before);
        // The curves' element trees were built by the fix-up.
        COEDGE *c = face_of(b)->loop()->start();
        EXPECT_NE(chain_of(static_cast<COMPCURV *>(c->edge()->geometry()))->boxes(), nullptr);
        // Saving the restored body again must give the same records, which can catch differences
        // that described() does not print.
        EXPECT_EQ(records(saved(back, text)), records(file));
        operation([&] { b->lose(); });
    }
    operation([&] { f.body->lose(); });
}

// The entity's record written at save version 199 into text; the error raised.
int record_at_199(ENTITY *e, std::string &text) {
    captured_file out;
    QtxFile file(out.fp());
    // The file and the version are globals: both are remembered, replaced and put back. trapped
    // returns a raised error as a number, so the lines after it run in either case.
    FileInterface *previous = get_savres_file();
    int const version = save_version_number;
    save_version_number = 199;
    set_savres_file(&file);
    ENTITY_LIST list;
    list.add(e);
    int const error = obri_test::trapped([&] { e->save(list); });
    set_savres_file(previous);
    save_version_number = version;
    // Read even after an error, so text may then hold only part of a record.
    text = out.text();
    return error;
}

TEST_F(MeshEntities, ACompositeCurveRefusesOldVersionsAndAMeshSurfaceDoesNot) {
    mesh_face f;
    operation([&] { f = make_square_face(); });
    // Looked up by name, so no number is written here. Zero is ruled out first, since it also
    // means that no error was raised and would let the comparison below pass for nothing.
    int const refused = obri_test::error_number("kernel/meshhusk/surface", "CANT_WRITE_MESH");
    ASSERT_NE(refused, 0);
    std::string text;
    EXPECT_EQ(record_at_199(f.curves[0], text), refused);
    EXPECT_EQ(record_at_199(f.surf, text), 0);
    // rfind with position 0 can only match at the very start, so this says that the record begins
    // with the name.
    EXPECT_EQ(text.rfind("meshsurf-surface ", 0), 0u) << text;
    EXPECT_NE(text.find("tri3sur"), std::string::npos) << text;
    operation([&] { f.body->lose(); });
}

TEST_F(MeshEntities, ReversedDefinitionsComeBackReversedFromARollBack) {
    mesh_face t;
    operation([&] { t = make_t(); });
    // A board of its own, so that rolling back the later one undoes the new definitions but leaves
    // the reversal in place.
    operation([&] {
        t.curves[0]->equation_for_update().negate();
        t.surf->equation_for_update().negate();
    });
    COMPCURV *c = t.curves[0];
    MESHSURF *m = t.surf;
    // Reversed, the curve runs over [-1, 0] from (1, 1, 0) to (1, 0, 0): -0.25 is the old 0.25, at
    // (1, 0.25, 0).
    position const p0 = c->equation().eval_position(-0.25);
    EXPECT_TRUE(near(p0, position(1, 0.25, 0)));
    // The triangle runs anticlockwise in the xy plane with its normal along +z; negating turns it
    // to -z.
    unit_vector const n0 = m->equation().eval_normal(par_pos(0.5, 0.5));
    EXPECT_TRUE(near(n0, vector(0, 0, -1)));
    // Kept to show after the roll back that the old elements themselves return, not equal new
    // ones.
    ELEM1D *const piece = chain_of(c)->element();
    ELEM2D *const triangle = mesh_of(m)->element();
    BULLETIN_BOARD *bb = operation([&] {
        // The new definitions are not reversed and lie elsewhere, so that a roll back that missed
        // either the sense or the shape would be seen.
        c->set_def(compcurv(polyline({position(5, 0, 0), position(6, 0, 0)})));
        m->set_def(meshsurf(flat_mesh({position(0, 0, 3), position(1, 0, 3), position(0, 1, 3)}, {0, 1, 2})));
    });
    EXPECT_FALSE(static_cast<compcurv const &>(c->equation()).reversed());
    EXPECT_TRUE(near(c->equation().eval_position(0.5), position(5.5, 0, 0)));
    bb->roll();
    compcurv const &back = static_cast<compcurv const &>(c->equation());
    meshsurf const &mback = static_cast<meshsurf const &>(m->equation());
    EXPECT_TRUE(back.reversed());
    EXPECT_TRUE(mback.reversed());
    EXPECT_TRUE(near(c->equation().eval_position(-0.25), p0));
    EXPECT_TRUE(near(m->equation().eval_normal(par_pos(0.5, 0.5)), vector(n0)));
    // The backup shares the chain and the mesh.
    EXPECT_EQ(back.get_com_cur()->element(), piece);
    EXPECT_EQ(mback.get_msh_sur()->element(), triangle);
    operation([&] { t.body->lose(); });
}

TEST_F(MeshEntities, ADeepCopyHasItsOwnMeshAndKeepsTheReversal) {
    mesh_face f;
    operation([&] {
        f = make_square_face();
        // Only the second curve is reversed, which is why the copy is checked through c0->next().
        f.curves[1]->equation_for_update().negate();
        f.surf->equation_for_update().negate();
    });
    ENTITY *copy = nullptr;
    operation([&] { ASSERT_EQ(copy_single_entity(f.body, copy).error_number(), 0); });
    ASSERT_TRUE(is_BODY(copy));
    FACE *face = face_of(static_cast<BODY *>(copy));
    auto *m = static_cast<MESHSURF *>(face->geometry());
    ASSERT_TRUE(is_MESHSURF(m));
    EXPECT_NE(m, f.surf);
    EXPECT_NE(mesh_of(m), mesh_of(f.surf));
    EXPECT_TRUE(static_cast<meshsurf const &>(m->equation()).reversed());
    // The elements are paired by place, so the copy must keep them in the same order.
    std::vector<ELEM2D *> mine = elements_of(f.surf), theirs = elements_of(m);
    ASSERT_EQ(theirs.size(), mine.size());
    for (size_t i = 0; i < mine.size(); ++i) {
        EXPECT_NE(theirs[i], mine[i]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NE(theirs[i]->index_node(k), mine[i]->index_node(k));
            EXPECT_TRUE(near(theirs[i]->index_node(k)->coords(), mine[i]->index_node(k)->coords()));
        }
    }
    COEDGE *c0 = face->loop()->start();
    auto *second = static_cast<COMPCURV *>(c0->next()->edge()->geometry());
    ASSERT_TRUE(is_COMPCURV(second));
    EXPECT_NE(chain_of(second), chain_of(f.curves[1]));
    EXPECT_TRUE(static_cast<compcurv const &>(second->equation()).reversed());
    // The copy's attributes are tied to the copy.
    for (ATTRIB_CURSURF *a : cursurfs(chain_of(second)->element())) {
        // A link still leading to the original surface or curve would fail here, although the
        // shapes are equal.
        EXPECT_EQ(a->surf(), m);
        ASSERT_NE(a->surf_attrib(), nullptr);
        EXPECT_EQ(a->surf_attrib()->curve(), second);
    }
    operation([&] {
        copy->lose();
        f.body->lose();
    });
}

// Restores the bytes; what a successful restore made is lost again, and the history goes
// after each, so that what a failed restore left would show at once. The error number.
int restore_and_drop(std::string const &bytes, int text) {
    ENTITY_LIST back;
    int error = 0;
    operation([&] { error = restored(bytes, text, back); });
    // The loss comes before the history is deleted, since losing is itself an operation that is
    // recorded there.
    if (error == 0)
        operation([&] {
            for (ENTITY *e : savres_test::live(back))
                if (is_BODY(e))
                    e->lose();
        });
    delete_all_delta_states();
    return error;
}

TEST_F(MeshEntities, DamagedFilesAreRefusedLeavingNothing) {
    mesh_face f;
    operation([&] { f = make_square_face(); });
    ENTITY_LIST list;
    list.add(f.body);
    std::string const file = saved(list, 1);
    std::string const bin = saved(list, 0);
    // Each case ends with the history deleted, which would take the original along.
    operation([&] { f.body->lose(); });
    delete_all_delta_states();
    // The baseline is taken with the original gone and the history deleted, so a later difference
    // can only come from a restore.
    int const in_use = check_free_lists();
    // Anywhere in the mesh surface and curve records and after them.
    size_t const from = file.find("meshsurf-surface");
    ASSERT_NE(from, std::string::npos);
    // The text is cut at every second byte from the first mesh surface record on. At least two
    // bytes are missing each time, so each cut file must be refused.
    for (size_t n = from; n + 1 < file.size(); n += 2) {
        EXPECT_NE(restore_and_drop(file.substr(0, n), 1), 0) << n;
        // An ASSERT, because something left behind would upset the count for each later cut as
        // well.
        ASSERT_EQ(check_free_lists(), in_use) << n;
    }
    for (size_t n = bin.size() / 3; n + 1 < bin.size(); n += 3) {
        EXPECT_NE(restore_and_drop(bin.substr(0, n), 0), 0) << n;
        ASSERT_EQ(check_free_lists(), in_use) << n;
    }
    // Any digit of those records and after them made 9, restored in a frame of its own and
    // inside an open board: refused, or restored whole.
    for (bool nested : {false, true})
        for (size_t i = from; i < file.size(); ++i) {
            // A 9 would stay as it is, and other characters are no digits, so both are passed
            // over.
            if (file[i] < '0' || file[i] > '8')
                continue;
            std::string damaged = file;
            damaged[i] = '9';
            {
                // The block ends the life of the list before the history is deleted and the free
                // lists are counted.
                ENTITY_LIST back;
                int error = 0;
                if (nested)
                    operation([&] { error = restored(damaged, 1, back); });
                else
                    error = restored(damaged, 1, back);
                if (error == 0)
                    operation([&] {
                        for (ENTITY *e : savres_test::live(back))
                            if (is_BODY(e))
                                e->lose();
                    });
            }
            delete_all_delta_states();
            // Either outcome of the restore is accepted; the count has to match after both.
            ASSERT_EQ(check_free_lists(), in_use) << i << (nested ? " nested" : "");
        }
    // The whole file still restores.
    EXPECT_EQ(restore_and_drop(file, 1), 0);
    EXPECT_EQ(restore_and_drop(bin, 0), 0);
}

// The records inside a mesh hold their links as numbers of the mesh: a file can make them
// anything, and losing walks them.
TEST_F(MeshEntities, DamagedLinksInsideAMeshAreRefusedOrRestoredSoundly) {
    mesh_face f;
    operation([&] { f = make_square_face(); });
    ENTITY_LIST list;
    list.add(f.body);
    std::string const file = saved(list, 1);
    operation([&] { f.body->lose(); });
    delete_all_delta_states();
    int const in_use = check_free_lists();
    // The four links are, going by the cases below, the attribute's own attributes, its two
    // neighbours in the list and its owner; $-1 is no link.
    std::string const curve_attrib = "cs-ms-attrib $-1 $-1 $-1 $0 ";
    // The triangle carries one back attribute for each of the two curves, so this first one has $1
    // as its neighbour.
    std::string const surface_attrib = "bk-ms-attrib $-1 $1 $-1 $0 ";
    ASSERT_NE(file.find(curve_attrib), std::string::npos);
    ASSERT_NE(file.find(surface_attrib), std::string::npos) << file;
    // A text to look for, its replacement and whether the file must then be refused. The first
    // case changes nothing and shows that the unharmed file passes along the same path.
    struct damage {
        char const *what;
        std::string from, to;
        bool refused;
    } const cases[] = {
        {"nothing changed", curve_attrib, curve_attrib, false},
        {"a curve attribute's own attributes name itself", curve_attrib, "cs-ms-attrib $0 $-1 $-1 $0 ", true},
        {"a curve attribute follows itself", curve_attrib, "cs-ms-attrib $-1 $0 $-1 $0 ", true},
        {"a curve attribute comes after itself", curve_attrib, "cs-ms-attrib $-1 $-1 $0 $0 ", true},
        {"a curve attribute is owned by nothing", curve_attrib, "cs-ms-attrib $-1 $-1 $-1 $-1 ", true},
        {"a surface attribute's own attributes name itself", surface_attrib, "bk-ms-attrib $0 $1 $-1 $0 ", true},
        {"a surface attribute follows itself", surface_attrib, "bk-ms-attrib $-1 $0 $-1 $0 ", true},
        {"a surface attribute is owned by a missing element", surface_attrib, "bk-ms-attrib $-1 $1 $-1 $5 ", true},
        {"a plain mesh attribute with a missing owner", "cs-ms-attrib $-1 $-1 $-1 $0 $5 $1 $0 $1 -1 -1 0 ",
         "ms-attrib $-1 $-1 $-1 $5 ", true},
        {"a plain mesh attribute where the surface's back attribute names a curve attribute", "cs-ms-attrib $-1 $-1 $-1 $0 $5 $1 $0 $1 -1 -1 0 ",
         "ms-attrib $-1 $-1 $-1 $0 ", true},
    };
    for (damage const &d : cases) {
        std::string damaged = file;
        // Only the first match is changed; a case whose text is missing stops the test rather than
        // passing unnoticed.
        size_t const at = damaged.find(d.from);
        ASSERT_NE(at, std::string::npos) << d.what;
        damaged.replace(at, d.from.size(), d.to);
        int const error = restore_and_drop(damaged, 1);
        if (d.refused)
            EXPECT_NE(error, 0) << d.what;
        else
            EXPECT_EQ(error, 0) << d.what;
        ASSERT_EQ(check_free_lists(), in_use) << d.what;
    }
}

}  // namespace
