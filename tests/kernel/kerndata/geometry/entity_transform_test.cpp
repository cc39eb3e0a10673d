/*
 * Transforms bodies, faces, loops, edges, points and parameter curves and checks which
 * coordinates, links and senses change and which stay. A typical test builds a model inside
 * operation(), copies stored points and coedge links out of it, runs the transform in a further
 * operation and compares the copies with the model as it then stands. Many tests loop over both
 * values of the "new_transform_method" option, because the two walks must agree except where an
 * expectation depends on the method number. Objects are created, changed and lost inside
 * operation(), whose bulletin board is used to prove that nothing changed or to roll the change
 * back. Hooks and attributes report through static or namespace variables, so a test resets those
 * counters just before the step it measures.
 */
#include "kernel/kerndata/geometry/entity_transform.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

// An attribute that keeps the last transform it was told.
ENTITY_DECLARATIONS(XFORM_TEST_ATTRIB, 3)

class XFORM_TEST_ATTRIB : public ATTRIB_SYS {
    ENTITY_FUNCTIONS(XFORM_TEST_ATTRIB)

public:
    explicit XFORM_TEST_ATTRIB(ENTITY *owner = nullptr) : ATTRIB_SYS(owner) {}
    // Static, so a test can read the result without keeping a pointer to the attribute. The value
    // carries over from case to case, so heard has to be zeroed before the call being counted.
    static int heard;
    static transf last;
    // Records the transform as it is passed in and counts the call. The removal test reads both
    // values to see that the owner's attributes are told once, and with the inverse.
    void trans_owner(transf const &t) override {
        ++heard;
        last = t;
    }

protected:
    ~XFORM_TEST_ATTRIB() override = default;
};

int XFORM_TEST_ATTRIB::heard = 0;
transf XFORM_TEST_ATTRIB::last;

ENTITY_DEF(XFORM_TEST_ATTRIB, ATTRIB_SYS, "txformattr")
ENTITY_NO_FIELDS_DEF(XFORM_TEST_ATTRIB, ATTRIB_SYS, "txformattr")

namespace {

using namespace entity_test;
using geometry_test::lost;
using geometry_test::same;
using obri_test::block_body;
using obri_test::lose_body_tree;
using obri_test::make_block_body;

class TransformWalk : public ModellerTest {};

// Both ways of reaching the geometry, by the value of "new_transform_method".
struct walk_case {
    char const *name;
    int method;
};
// The method number also serves as an expected value: transform_entity on an edge must answer 1 in
// the new walk and 0 in the older one.
walk_case const walks[] = {{"new walk", 1}, {"older walk", 0}};

// Compares by distance, for results that went through an inverse or a product and may differ in
// the last digits. The bound is inclusive.
bool near(position const &p, position const &q, double tol = 1e-12) { return (p - q).len() <= tol; }

// The block is given (0, 0, 0) and (1, 2, 3), so its extents differ along the axes and a mix-up of
// x, y and z would show in the coordinates. The result is assigned through the captured reference
// because the building has to happen inside operation().
block_body unit_block() {
    block_body b;
    operation([&] { b = make_block_body(position(0, 0, 0), position(1, 2, 3)); });
    return b;
}

// Stored coordinates, without the body's placement. They come in the order of b.vertices, so entry
// i of two calls belongs to the same vertex and can be compared directly.
std::vector<position> vertex_points(block_body const &b) {
    std::vector<position> v;
    for (VERTEX *x : b.vertices)
        v.push_back(x->geometry()->coords());
    return v;
}

// Applies the placement to a stored point, with the point on the left of the product. A body
// without a placement has model coordinates equal to its stored ones.
position in_model(position const &p, BODY *body) {
    return body->transform() ? p * body->transform()->transform() : p;
}

// Walks the face's first loop from its start coedge. A null next ends an open chain, and the cap
// of 16 stops the walk if damaged links form a ring that misses the start, so a broken loop gives
// a failed comparison and not a hang.
std::vector<COEDGE *> loop_coedges(FACE *f) {
    std::vector<COEDGE *> v;
    COEDGE *c = f->loop()->start();
    do {
        v.push_back(c);
        c = c->next();
    } while (c && c != f->loop()->start() && v.size() < 16);
    return v;
}

// A coedge's links and sense as they stand.
struct coedge_state {
    COEDGE *next, *previous, *partner;
    int sense;
};
// Copies the links by value, keyed by coedge, so the map still holds the old state after a
// transform has rewritten the coedges themselves.
std::map<COEDGE *, coedge_state> coedge_states(block_body const &b) {
    std::map<COEDGE *, coedge_state> m;
    for (FACE *f : b.faces)
        for (COEDGE *c : loop_coedges(f))
            m[c] = {c->next(), c->previous(), c->partner(), c->sense()};
    return m;
}

TEST_F(TransformWalk, ABodyComposesTranslationsIntoItsPlacementAndKeepsItsGeometry) {
    for (walk_case const &w : walks) {
        // Declared inside the loop, so the option's scope is one pass and the next pass sets its
        // own value.
        option_scope method("new_transform_method", w.method);
        block_body b = unit_block();
        std::vector<position> const before = vertex_points(b);
        transf const step = translate_transf(vector(1, 0, 0));
        operation([&] { EXPECT_EQ(transform_entity(b.body, step), 1) << w.name; });
        // Kept so that the second transform can be shown to update this same object and not to
        // replace it with a new one.
        TRANSFORM *made = b.body->transform();
        ASSERT_TRUE(is_TRANSFORM(made)) << w.name;
        operation([&] { EXPECT_EQ(transform_entity(b.body, step), 1) << w.name; });
        EXPECT_EQ(b.body->transform(), made) << w.name;
        // Two steps of 1 in x add up: the origin goes to x = 0 + 1 + 1 = 2, and x = 1 goes to 3 on
        // the next line.
        EXPECT_TRUE(same(position(0, 0, 0) * made->transform(), position(2, 0, 0))) << w.name;
        EXPECT_TRUE(same(position(1, 1, 1) * made->transform(), position(3, 1, 1))) << w.name;
        // The movement lives in the placement alone. If the walk also moved the points, the body
        // would be displaced twice in model space.
        std::vector<position> const after = vertex_points(b);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_TRUE(same(before[i], after[i])) << w.name << " vertex " << i;
        operation([&] { lose_body_tree(b.body); });
        // The placement goes with its body, so it is not lost separately here.
        EXPECT_TRUE(lost(made)) << w.name;
    }
}

// The list passed to apply_transform remembers what has been handled. The same step with the same
// list leaves the placement at y = 1, while a fresh list lets it act again and gives y = 2.
TEST_F(TransformWalk, ApplyTransformOfABodyMakesItsPlacementOncePerList) {
    block_body b = unit_block();
    transf const step = translate_transf(vector(0, 1, 0));
    operation([&] {
        ENTITY_LIST done;
        b.body->apply_transform(step, done, 0);
        // A failed ASSERT returns from the lambda and not from the test, so the dereferences below
        // it are skipped.
        ASSERT_TRUE(is_TRANSFORM(b.body->transform()));
        EXPECT_TRUE(same(position(0, 0, 0) * b.body->transform()->transform(), position(0, 1, 0)));
        b.body->apply_transform(step, done, 0);
        EXPECT_TRUE(same(position(0, 0, 0) * b.body->transform()->transform(), position(0, 1, 0)));
        ENTITY_LIST fresh;
        b.body->apply_transform(step, fresh, 0);
        EXPECT_TRUE(same(position(0, 0, 0) * b.body->transform()->transform(), position(0, 2, 0)));
    });
    operation([&] { lose_body_tree(b.body); });
}

// Passing NULL_REF to transform_entity takes the placement off the body. To an attribute this is a
// move by the inverse of the old placement, so the transform it hears must bring a placed point
// back to its stored position.
TEST_F(TransformWalk, RemovingThePlacementTellsTheAttributesItsInverse) {
    struct removal_case {
        char const *name;
        transf t;
    };
    // The digits are rounded, which does no harm: the check asks that the reported transform
    // undoes c.t, not that the turn is exactly a right angle.
    double const half_pi = 1.5707963267949;
    removal_case const cases[] = {
        {"translation", translate_transf(vector(1, 2, 3))},
        {"rotation and translation", rotate_transf(0.3, vector(1, 1, 0)) * translate_transf(vector(-1, 0, 2))},
        {"reflection", reflect_transf(vector(1, 2, 2))},
        // Non-uniform scales carry the shear flag, which the ordinary inverse refuses.
        {"scale by 1, 2, 3", scale_transf(1.0, 2.0, 3.0)},
        {"scale, rotation and translation",
         scale_transf(1.0, 2.0, 3.0) * rotate_transf(half_pi, vector(0, 0, 1)) * translate_transf(vector(4, -1, 2))},
    };
    // The first four points do not lie in one plane: the first three satisfy x + y + z = 1, while
    // (1, 2, 3) sums to 6. An affine map is fixed by its action on four such points, so agreement
    // here covers the whole inverse, translation included.
    position const samples[] = {position(1, 0, 0), position(0, 1, 0), position(0, 0, 1), position(1, 2, 3),
                                position(-2, 0.5, 4)};
    for (removal_case const &c : cases) {
        block_body b = unit_block();
        // Taken before any placement exists, as the reference for where the body must be after the
        // removal.
        std::vector<position> const stored = vertex_points(b);
        operation([&] {
            // The attribute has to be on the body before the removal, or nobody would be told. Its
            // pointer is not kept, since the results are read from the statics.
            new XFORM_TEST_ATTRIB(b.body);
            transform_entity(b.body, c.t);
        });
        TRANSFORM *held = b.body->transform();
        ASSERT_NE(held, nullptr) << c.name;
        // Reset after the placement was set, so that the count covers the removal alone.
        XFORM_TEST_ATTRIB::heard = 0;
        int error = 0;
        // The error number is caught and brought out so that a failing case is reported by name.
        // Zero means the removal ran through, which matters for the scale cases with their shear
        // flag.
        operation([&] { error = obri_test::trapped([&] { EXPECT_EQ(transform_entity(b.body, NULL_REF), 1); }); });
        EXPECT_EQ(error, 0) << c.name << ": " << find_err_ident(error);
        EXPECT_EQ(b.body->transform(), nullptr) << c.name;
        EXPECT_TRUE(lost(held)) << c.name;
        EXPECT_EQ(XFORM_TEST_ATTRIB::heard, 1) << c.name;
        for (position const &p : samples) {
            // For the translation by (1, 2, 3), the sample (1, 0, 0) is placed at (2, 2, 3), and
            // the transform the attribute heard must take it back to (1, 0, 0).
            position const there = p * c.t;
            EXPECT_TRUE(near(there * XFORM_TEST_ATTRIB::last, p, 1e-12)) << c.name;
        }
        // The body is back at its stored coordinates.
        std::vector<position> const now = vertex_points(b);
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_TRUE(same(now[i], stored[i])) << c.name;
            // With the placement gone in_model returns the point itself, so stored and model
            // coordinates have to coincide.
            EXPECT_TRUE(same(in_model(now[i], b.body), stored[i])) << c.name;
        }
        // Without a placement nothing happens.
        XFORM_TEST_ATTRIB::heard = 0;
        // A second removal still answers 1, but it must leave an empty bulletin board and must not
        // call the attribute.
        BULLETIN_BOARD *bb = operation([&] { EXPECT_EQ(transform_entity(b.body, NULL_REF), 1); });
        EXPECT_EQ(bulletin_count(bb), 0) << c.name;
        EXPECT_EQ(XFORM_TEST_ATTRIB::heard, 0) << c.name;
        operation([&] { lose_body_tree(b.body); });
    }
    // The scale by (1, 2, 3) against its closed form: (x, 2y, 3z) comes back to (x, y, z).
    block_body b = unit_block();
    // The loop above compares the reported transform with c.t; this part checks it against numbers
    // worked out by hand.
    operation([&] {
        new XFORM_TEST_ATTRIB(b.body);
        transform_entity(b.body, scale_transf(1.0, 2.0, 3.0));
    });
    operation([&] { transform_entity(b.body, NULL_REF); });
    // Each coordinate is divided by its own factor: (2/1, 4/2, 6/3) = (2, 2, 2), and below (-1, 1,
    // 1) becomes (-1, 1/2, 1/3).
    EXPECT_TRUE(near(position(2, 4, 6) * XFORM_TEST_ATTRIB::last, position(2, 2, 2)));
    EXPECT_TRUE(near(position(-1, 1, 1) * XFORM_TEST_ATTRIB::last, position(-1, 0.5, 1.0 / 3.0)));
    operation([&] { lose_body_tree(b.body); });
}

// The cast is unchecked, so this may be called only on bodies whose faces all lie on planes, as
// the block's do. A shared plane appears once for each face using it.
std::vector<position> plane_roots(block_body const &b) {
    std::vector<position> v;
    for (FACE *f : b.faces)
        v.push_back(static_cast<PLANE *>(f->geometry())->root_point());
    return v;
}

// The same precondition as for planes: the edges must all carry straight curves, since the cast is
// not checked.
std::vector<position> line_roots(block_body const &b) {
    std::vector<position> v;
    for (EDGE *e : b.edges)
        v.push_back(static_cast<STRAIGHT *>(e->geometry())->root_point());
    return v;
}

// change_body_trans swaps the placement but keeps the body where it is in model space, so the
// stored geometry has to take up the difference. For translations that is the old shift minus the
// new one: 1 - 3 = -2 in the first case, and a vertex stored at x = 0 stays at model x = 1, first
// as 0 + 1 and then as -2 + 3.
TEST_F(TransformWalk, ChangingThePlacementMovesTheGeometryByTheDifference) {
    struct change_case {
        char const *name;
        bool had;        // the body starts placed by old_shift
        vector old_shift;
        bool gets;       // the new placement is new_shift, else none
        vector new_shift;
        vector moved;    // what every point of the geometry moves by
    };
    change_case const cases[] = {
        {"one translation to another", true, vector(1, 0, 0), true, vector(3, 0, 0), vector(-2, 0, 0)},
        {"placement removed", true, vector(1, 0, 0), false, vector(0, 0, 0), vector(1, 0, 0)},
        {"first placement", false, vector(0, 0, 0), true, vector(3, 0, 0), vector(-3, 0, 0)},
    };
    for (walk_case const &w : walks)
        for (change_case const &c : cases) {
            option_scope method("new_transform_method", w.method);
            std::string const name = std::string(w.name) + ", " + c.name;
            block_body b = unit_block();
            TRANSFORM *tr = nullptr;
            operation([&] {
                if (c.had)
                    transform_entity(b.body, translate_transf(c.old_shift));
                // The boxes are set by hand so that there is something to discard. They describe
                // the old stored coordinates, and both must be gone once the geometry has moved.
                b.body->set_bound(new box(position(0, 0, 0), position(1, 1, 1)));
                b.faces[0]->set_bound(new box(position(0, 0, 0), position(1, 1, 1)));
                if (c.gets)
                    tr = new TRANSFORM(translate_transf(c.new_shift));
            });
            // Null in the "first placement" case, where the body starts without a transform. Later
            // uses that dereference it are guarded by c.had.
            TRANSFORM *const held = b.body->transform();
            std::vector<position> const points = vertex_points(b), planes = plane_roots(b), lines = line_roots(b);
            // Model positions under the old placement, the quantity that must survive the change.
            std::vector<position> model;
            for (position const &p : points)
                model.push_back(in_model(p, b.body));
            auto const states = coedge_states(b);

            // The board is kept because the whole change is rolled back through it at the end of
            // the pass.
            BULLETIN_BOARD *bb = operation([&] { change_body_trans(b.body, tr, 0); });
            std::vector<position> const now = vertex_points(b), now_planes = plane_roots(b), now_lines = line_roots(b);
            for (size_t i = 0; i < now.size(); ++i) {
                EXPECT_TRUE(same(now[i], points[i] + c.moved)) << name << " vertex " << i;
                EXPECT_TRUE(near(in_model(now[i], b.body), model[i])) << name << " vertex " << i;
            }
            for (size_t i = 0; i < now_planes.size(); ++i)
                EXPECT_TRUE(same(now_planes[i], planes[i] + c.moved)) << name << " plane " << i;
            for (size_t i = 0; i < now_lines.size(); ++i)
                EXPECT_TRUE(same(now_lines[i], lines[i] + c.moved)) << name << " line " << i;
            if (c.gets) {
                ASSERT_TRUE(is_TRANSFORM(b.body->transform())) << name;
                // The body copies the value and does not adopt the object, so tr still belongs to
                // the test, which has to lose it separately.
                EXPECT_NE(b.body->transform(), tr) << name;
                if (c.had) {
                    // A placement that already exists is updated in place, so pointers to it stay
                    // valid across the change.
                    EXPECT_EQ(b.body->transform(), held) << name;
                }
                EXPECT_TRUE(same(position(0, 0, 0) * b.body->transform()->transform(), position(0, 0, 0) + c.new_shift))
                    << name;
            } else {
                EXPECT_EQ(b.body->transform(), nullptr) << name;
                // Reached only in the removal case, where held is not null.
                EXPECT_TRUE(lost(held)) << name;
            }
            EXPECT_EQ(b.body->bound(), nullptr) << name;
            EXPECT_EQ(b.faces[0]->bound(), nullptr) << name;
            for (auto const &[coedge, s] : states) {
                // A translation does not mirror anything, so loops keep their direction and faces
                // their sense.
                EXPECT_EQ(coedge->sense(), s.sense) << name;
                EXPECT_EQ(coedge->next(), s.next) << name;
            }
            for (FACE *f : b.faces)
                EXPECT_EQ(f->sense(), 0) << name;

            // Rolled back, everything is where it was.
            bb->roll();
            // In the removal case this transform had been lost, so the roll must bring back the
            // same object. In the first-placement case both sides are null again.
            EXPECT_EQ(b.body->transform(), held) << name;
            if (c.had) {
                EXPECT_TRUE(same(position(0, 0, 0) * held->transform(), position(0, 0, 0) + c.old_shift)) << name;
            }
            std::vector<position> const back = vertex_points(b);
            for (size_t i = 0; i < back.size(); ++i)
                EXPECT_TRUE(same(back[i], points[i])) << name << " vertex " << i;
            // tr was made in an earlier operation than the one rolled back, so it still exists and
            // has to be lost along with the body.
            operation([&] {
                lose_body_tree(b.body);
                if (tr)
                    tr->lose();
            });
        }
}

// Handing a body its own placement means a difference of identity. Without the negate flag this
// must record nothing at all; with it, the faces and loops are turned while points and placement
// stay.
TEST_F(TransformWalk, ItsOwnPlacementChangesNothingOrOnlyTurnsTheBodyInsideOut) {
    for (walk_case const &w : walks) {
        option_scope method("new_transform_method", w.method);
        block_body b = unit_block();
        operation([&] {
            transform_entity(b.body, translate_transf(vector(1, 0, 0)));
            b.body->set_bound(new box(position(0, 0, 0), position(1, 1, 1)));
        });
        TRANSFORM *const held = b.body->transform();
        std::vector<position> const points = vertex_points(b);
        auto const states = coedge_states(b);
        BULLETIN_BOARD *bb = operation([&] { change_body_trans(b.body, held, 0); });
        EXPECT_EQ(bulletin_count(bb), 0) << w.name;

        operation([&] { change_body_trans(b.body, held, 1); });
        EXPECT_EQ(b.body->transform(), held) << w.name;
        EXPECT_TRUE(same(position(0, 0, 0) * held->transform(), position(1, 0, 0))) << w.name;
        // Nothing moved, so the body's box stays.
        EXPECT_NE(b.body->bound(), nullptr) << w.name;
        std::vector<position> const now = vertex_points(b);
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_TRUE(same(now[i], points[i])) << w.name << " vertex " << i;
        for (FACE *f : b.faces)
            EXPECT_EQ(f->sense(), 1) << w.name;
        // Turned inside out, every loop runs the other way.
        for (auto const &[coedge, s] : states) {
            // Senses are 0 or 1, so 1 - s.sense is the opposite one.
            EXPECT_EQ(coedge->sense(), 1 - s.sense) << w.name;
            // Reversing a loop exchanges next and previous. Partners link coedges across faces and
            // are not affected by the direction of a loop.
            EXPECT_EQ(coedge->next(), s.previous) << w.name;
            EXPECT_EQ(coedge->previous(), s.next) << w.name;
            EXPECT_EQ(coedge->partner(), s.partner) << w.name;
        }
        operation([&] { lose_body_tree(b.body); });
    }
}

// One plane is used by two faces and one line by two edges, so the walk meets each of them twice.
// The new placement is z = -5 and there was none before, so the geometry must rise by 5; moving it
// at each visit would give 10.
TEST_F(TransformWalk, SharedGeometryMovesOnce) {
    for (walk_case const &w : walks) {
        option_scope method("new_transform_method", w.method);
        block_body b = unit_block();
        TRANSFORM *tr = nullptr;
        operation([&] {
            // The second face and edge no longer fit their geometry after this. That is acceptable
            // because the test looks at coordinates and not at the validity of the block.
            b.faces[1]->set_geometry(b.faces[0]->geometry());
            b.edges[1]->set_geometry(b.edges[0]->geometry());
            tr = new TRANSFORM(translate_transf(vector(0, 0, -5)));
        });
        auto *plane = static_cast<PLANE *>(b.faces[0]->geometry());
        auto *line = static_cast<STRAIGHT *>(b.edges[0]->geometry());
        // Without real sharing the checks below would pass without proving anything, hence the
        // ASSERT.
        ASSERT_EQ(plane->use_count(), 2);
        ASSERT_EQ(line->use_count(), 2);
        position const plane_root = plane->root_point(), line_root = line->root_point();
        std::vector<position> const points = vertex_points(b);
        operation([&] { change_body_trans(b.body, tr, 0); });
        vector const up(0, 0, 5);
        EXPECT_TRUE(same(plane->root_point(), plane_root + up)) << w.name;
        EXPECT_TRUE(same(line->root_point(), line_root + up)) << w.name;
        std::vector<position> const now = vertex_points(b);
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_TRUE(same(now[i], points[i] + up)) << w.name << " vertex " << i;
        operation([&] {
            lose_body_tree(b.body);
            tr->lose();
        });
    }
}

// The hook is a plain function without a context argument, so its count has to live outside the
// test. Tests zero it just before the transform.
int unshared_faces = 0;
void count_unshare(FACE *) { ++unshared_faces; }

// Every coedge of the block gets a parameter curve that refers to its edge's curve; the first
// two coedges of each face share theirs.
void give_pcurves(block_body const &b) {
    // Needs loops of at least two coedges and must run inside an operation. No parameter curve is
    // shared between faces, but two faces meeting at an edge get curves that refer to the same
    // edge curve.
    for (FACE *f : b.faces) {
        std::vector<COEDGE *> const cs = loop_coedges(f);
        auto *shared = new PCURVE(cs[0]->edge()->geometry(), 1, 0);
        cs[0]->set_geometry(shared);
        cs[1]->set_geometry(shared);
        for (size_t k = 2; k < cs.size(); ++k)
            cs[k]->set_geometry(new PCURVE(cs[k]->edge()->geometry(), 1, 0));
    }
}

// A mirror turns orientation round, and so does negating the body. With one of the two the loops
// must be reversed and their parameter curves negated; with negate as well, the two cancel for the
// loops and only the face senses flip.
TEST_F(TransformWalk, AReflectionReversesTheLoopsUnlessTheBodyIsTurnedInsideOut) {
    // The hook is global, so the old one is kept here and put back at the end for the tests that
    // follow.
    face_unshare_pcurves_function const old_hook = set_face_unshare_pcurves_function(count_unshare);
    for (walk_case const &w : walks)
        for (int negate : {0, 1}) {
            option_scope method("new_transform_method", w.method);
            std::string const name = std::string(w.name) + (negate ? ", negate" : ", no negate");
            block_body b = unit_block();
            TRANSFORM *tr = nullptr;
            operation([&] {
                give_pcurves(b);
                // A mirror is its own inverse, so the geometry itself is mirrored in x as the
                // placement is set: a point at x = 1 is stored at x = -1 and still appears at 1 in
                // the model.
                tr = new TRANSFORM(reflect_transf(vector(1, 0, 0)));
            });
            auto const states = coedge_states(b);
            std::vector<position> const points = vertex_points(b), lines = line_roots(b);
            unshared_faces = 0;
            operation([&] { change_body_trans(b.body, tr, negate); });
            ASSERT_TRUE(is_TRANSFORM(b.body->transform())) << name;
            EXPECT_TRUE(b.body->transform()->transform().reflect()) << name;
            // Mirrored in x, each point and curve once.
            std::vector<position> const now = vertex_points(b), now_lines = line_roots(b);
            for (size_t i = 0; i < now.size(); ++i)
                EXPECT_TRUE(near(now[i], position(-points[i].x(), points[i].y(), points[i].z()))) << name;
            for (size_t i = 0; i < now_lines.size(); ++i)
                EXPECT_TRUE(near(now_lines[i], position(-lines[i].x(), lines[i].y(), lines[i].z()))) << name;
            // Reversing the loops calls the hook once for each of the block's six faces. When the
            // loops stay, there is no need to separate shared curves and the hook must not run.
            EXPECT_EQ(unshared_faces, negate ? 0 : 6) << name;
            for (FACE *f : b.faces)
                EXPECT_EQ(f->sense(), negate) << name;
            for (auto const &[coedge, s] : states) {
                EXPECT_EQ(coedge->partner(), s.partner) << name;
                // Each parameter curve negated once, however many coedges of the face share it.
                EXPECT_EQ(coedge->geometry()->index(), negate ? 1 : -1) << name;
                if (negate) {
                    EXPECT_EQ(coedge->sense(), s.sense) << name;
                    EXPECT_EQ(coedge->next(), s.next) << name;
                    EXPECT_EQ(coedge->previous(), s.previous) << name;
                } else {
                    EXPECT_EQ(coedge->sense(), 1 - s.sense) << name;
                    EXPECT_EQ(coedge->next(), s.previous) << name;
                    EXPECT_EQ(coedge->previous(), s.next) << name;
                }
            }
            operation([&] {
                lose_body_tree(b.body);
                tr->lose();
            });
        }
    set_face_unshare_pcurves_function(old_hook);
}

// The same sharing rule, reached from a single face and not through the body. The face walk has to
// remember the curve it met at the first coedge, or the second would undo the negation.
TEST_F(TransformWalk, AFaceTreeNegatesASharedParameterCurveOnce) {
    block_body b = unit_block();
    operation([&] { give_pcurves(b); });
    std::vector<COEDGE *> const cs = loop_coedges(b.faces[0]);
    // Guards the premise: two coedges of this loop hold the very same curve.
    ASSERT_EQ(cs[0]->geometry(), cs[1]->geometry());
    operation([&] {
        ENTITY_LIST done;
        b.faces[0]->apply_transform(reflect_transf(vector(0, 1, 0)), done, 0);
    });
    for (COEDGE *c : cs)
        EXPECT_EQ(c->geometry()->index(), -1);
    // The other faces were not reached; their curves keep their direction.
    for (COEDGE *c : loop_coedges(b.faces[2]))
        if (c->geometry()->ref_curve() != cs[0]->geometry()->ref_curve()) {
            // Curves referring to the same edge curve as the first coedge's are passed over, and
            // what remains must still have its starting index.
            EXPECT_EQ(c->geometry()->index(), 1);
        }
    operation([&] { lose_body_tree(b.body); });
}

// Here the negate flag is given to a face directly. Mirror and negation cancel, so the loop keeps
// its links and senses and the hook stays silent, while the face's own sense becomes 1.
TEST_F(TransformWalk, AFaceTurnedInsideOutByAReflectionKeepsItsLoops) {
    face_unshare_pcurves_function const old_hook = set_face_unshare_pcurves_function(count_unshare);
    for (int sides : {0, 1}) {
        block_body b = unit_block();
        FACE *f = b.faces[0];
        operation([&] {
            if (sides) {
                // In the second pass the face is double-sided with containment 0. Turning it
                // inside out must also swap the containment, to 1.
                f->set_sides(1);
                f->set_cont(0);
            }
        });
        auto const states = coedge_states(b);
        unshared_faces = 0;
        operation([&] {
            ENTITY_LIST done;
            f->apply_transform(reflect_transf(vector(0, 0, 1)), done, 1);
        });
        EXPECT_EQ(unshared_faces, 0) << sides;
        EXPECT_EQ(f->sense(), 1) << sides;
        if (sides) {
            EXPECT_EQ(f->cont(), 1);
        }
        for (COEDGE *c : loop_coedges(f)) {
            // at() is used because the map is const; a coedge missing from it would throw and not
            // pass quietly as an empty entry.
            EXPECT_EQ(c->sense(), states.at(c).sense) << sides;
            EXPECT_EQ(c->next(), states.at(c).next) << sides;
        }
        operation([&] { lose_body_tree(b.body); });
    }
    set_face_unshare_pcurves_function(old_hook);
}

// Reversal can be asked for by flag, with no transform given, or follow from a reflection with the
// flag at 0. Both must give the same ring.
TEST_F(TransformWalk, AReversedLoopOfThreeRunsTheOtherWay) {
    struct loop_case {
        char const *name;
        bool reflection;
        int reverse;
    };
    loop_case const cases[] = {{"reversal asked", false, 1}, {"reflection", true, 0}};
    for (loop_case const &c : cases) {
        BODY *body = nullptr;
        COEDGE *ring[3] = {};
        LOOP *loop = nullptr;
        operation([&] {
            // Three coedges are the smallest ring where reversal shows in the links: in a ring of
            // two, next and previous are the same coedge.
            VERTEX *v[3] = {new VERTEX(new APOINT(0, 0, 0)), new VERTEX(new APOINT(1, 0, 0)),
                            new VERTEX(new APOINT(0, 1, 0))};
            for (int k = 0; k < 3; ++k) {
                position const from = v[k]->geometry()->coords(), to = v[(k + 1) % 3]->geometry()->coords();
                EDGE *e = new EDGE(v[k], v[(k + 1) % 3], new STRAIGHT(from, unit_vector((to - from).x(), (to - from).y(), (to - from).z())), 0);
                // Each coedge is given the one before it, and the last also gets the first as its
                // next, which closes the ring. The ASSERTs after the build confirm the order 0, 1,
                // 2, 0.
                ring[k] = new COEDGE(e, 0, k ? ring[k - 1] : nullptr, k == 2 ? ring[0] : nullptr);
            }
            loop = new LOOP(ring[0], nullptr);
            body = new BODY(new LUMP(
                new SHELL(new FACE(loop, nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), 0), nullptr, nullptr),
                nullptr));
        });
        ASSERT_EQ(ring[0]->next(), ring[1]);
        ASSERT_EQ(ring[1]->next(), ring[2]);
        ASSERT_EQ(ring[2]->next(), ring[0]);
        operation([&] {
            ENTITY_LIST done;
            if (c.reflection)
                loop->apply_transform(reflect_transf(vector(0, 0, 1)), done, c.reverse);
            else
                loop->apply_transform(NULL_REF, done, c.reverse);
        });
        // The order 0, 1, 2, 0 has become 0, 2, 1, 0.
        EXPECT_EQ(ring[0]->next(), ring[2]) << c.name;
        EXPECT_EQ(ring[2]->next(), ring[1]) << c.name;
        EXPECT_EQ(ring[1]->next(), ring[0]) << c.name;
        EXPECT_EQ(ring[0]->previous(), ring[1]) << c.name;
        for (COEDGE *x : ring)
            EXPECT_EQ(x->sense(), 1) << c.name;
        operation([&] { lose_body_tree(body); });
    }
}

// A body of n faces, each bounded by one coedge of the same edge.
struct fan_body {
    BODY *body = nullptr;
    EDGE *edge = nullptr;
    std::vector<COEDGE *> coedges;
};

// Builds the faces as a list, each new one taking the earlier ones as its next. Partner links are
// not set here; the test reads them as they stand after construction.
fan_body make_fan(int n) {
    fan_body fan;
    operation([&] {
        VERTEX *v0 = new VERTEX(new APOINT(0, 0, 0)), *v1 = new VERTEX(new APOINT(1, 0, 0));
        fan.edge = new EDGE(v0, v1, new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
        FACE *faces = nullptr;
        for (int k = 0; k < n; ++k) {
            auto *c = new COEDGE(fan.edge, k % 2, nullptr, nullptr);
            // A loop of one coedge is closed by linking it to itself, which can be done only once
            // the coedge exists.
            c->set_next(c);
            c->set_previous(c);
            fan.coedges.push_back(c);
            faces = new FACE(new LOOP(c, nullptr), faces, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), 0);
        }
        fan.body = new BODY(new LUMP(new SHELL(faces, nullptr, nullptr), nullptr));
    });
    return fan;
}

// The partner cycle gives the order of the faces around the edge, and a mirror turns that order
// round. The edge alone and both body walks must do this once, and a translation must leave it as
// it is.
TEST_F(TransformWalk, AReflectionReversesAPartnerCycleOfThreeOrMore) {
    struct fan_case {
        char const *name;
        int method;  // -1: the edge alone
        int coedges;
        bool reflection;
    };
    fan_case const cases[] = {
        {"edge alone, three, reflection", -1, 3, true}, {"edge alone, two, reflection", -1, 2, true},
        {"edge alone, three, translation", -1, 3, false}, {"new walk, three", 1, 3, true},
        {"new walk, two", 1, 2, true},   {"older walk, three", 0, 3, true},
        {"older walk, two", 0, 2, true}, {"older walk, four", 0, 4, true},
    };
    for (fan_case const &c : cases) {
        // The edge-alone cases call apply_transform directly; their -1 is not an option value, so
        // 1 is set instead.
        option_scope method("new_transform_method", c.method < 0 ? 1 : c.method);
        fan_body fan = make_fan(c.coedges);
        std::map<COEDGE *, COEDGE *> before, expected;
        for (COEDGE *x : fan.coedges)
            before[x] = x->partner();
        bool const reversed = c.reflection && c.coedges >= 3;
        // Builds the inverse of the partner map: if x pointed to y, then y must point to x. A
        // cycle 0, 1, 2, 0 becomes 0, 2, 1, 0. For two coedges the inverse equals the original, so
        // nothing should differ.
        for (COEDGE *x : fan.coedges)
            expected[reversed ? before[x] : x] = reversed ? x : before[x];
        transf const t = c.reflection ? reflect_transf(vector(0, 1, 0)) : translate_transf(vector(0, 1, 0));
        TRANSFORM *tr = nullptr;
        // Made in the edge-alone cases too, where it goes unused, so that the cleanup is the same
        // for all.
        operation([&] { tr = new TRANSFORM(t); });
        operation([&] {
            if (c.method < 0) {
                ENTITY_LIST done;
                fan.edge->apply_transform(t, done, 0);
            } else {
                change_body_trans(fan.body, tr, 0);
            }
        });
        for (COEDGE *x : fan.coedges)
            EXPECT_EQ(x->partner(), expected[x]) << c.name;
        operation([&] {
            lose_body_tree(fan.body);
            tr->lose();
        });
    }
}

// For an entity that is not a body, the new method moves the geometry itself and answers 1, while
// the older one answers 0 and leaves everything alone. Changing a placement is refused with 0 in
// both.
TEST_F(TransformWalk, AnyOtherEntityMovesOnlyInTheNewMethod) {
    for (walk_case const &w : walks) {
        option_scope method("new_transform_method", w.method);
        block_body b = unit_block();
        EDGE *e = b.edges[0];
        std::vector<position> const points = vertex_points(b);
        // Starts at a value neither method returns, so a call that did not finish cannot pass as
        // an answer of 0.
        int answer = -1;
        BULLETIN_BOARD *bb = operation([&] { answer = transform_entity(e, translate_transf(vector(0, 0, 1))); });
        EXPECT_EQ(answer, w.method) << w.name;
        if (!w.method) {
            EXPECT_EQ(bulletin_count(bb), 0) << w.name;
        }
        std::vector<position> const now = vertex_points(b);
        for (int i = 0; i < 8; ++i) {
            // Moving an edge takes its two end vertices along; the other six must stay.
            bool const on_edge = b.vertices[i] == e->start() || b.vertices[i] == e->end();
            vector const moved = on_edge && w.method ? vector(0, 0, 1) : vector(0, 0, 0);
            EXPECT_TRUE(same(now[i], points[i] + moved)) << w.name << " vertex " << i;
        }
        EXPECT_EQ(change_entity_trans(e, nullptr, 1), 0) << w.name;
        operation([&] { lose_body_tree(b.body); });
    }
}

// Changing a placement needs the inverse of the new one, and a non-uniform scale does not have one
// here. The error has to come before the first change, so the old placement and the points must be
// intact and the board empty.
TEST_F(TransformWalk, AShearingNewPlacementIsRefusedBeforeAnythingChanges) {
    int const shear_inverse = obri_test::error_number("kernel/kernutil/vector", "SHEAR_INVERSE");
    // Zero stands for no error, so a failed lookup would otherwise make the later comparison
    // meaningless.
    ASSERT_NE(shear_inverse, 0);
    for (walk_case const &w : walks) {
        option_scope method("new_transform_method", w.method);
        block_body b = unit_block();
        TRANSFORM *tr = nullptr;
        operation([&] {
            transform_entity(b.body, translate_transf(vector(1, 0, 0)));
            tr = new TRANSFORM(scale_transf(1.0, 2.0, 3.0));
        });
        TRANSFORM *const held = b.body->transform();
        std::vector<position> const points = vertex_points(b);
        int error = 0;
        BULLETIN_BOARD *bb =
            operation([&] { error = obri_test::trapped([&] { EXPECT_EQ(change_entity_trans(b.body, tr, 0), 1); }); }, 0);
        EXPECT_EQ(error, shear_inverse) << w.name;
        EXPECT_EQ(bulletin_count(bb), 0) << w.name;
        EXPECT_EQ(b.body->transform(), held) << w.name;
        // The pointer check above would miss a value changed in place, so the transform's effect
        // is checked as well.
        EXPECT_TRUE(same(position(0, 0, 0) * held->transform(), position(1, 0, 0))) << w.name;
        std::vector<position> const now = vertex_points(b);
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_TRUE(same(now[i], points[i])) << w.name;
        operation([&] {
            lose_body_tree(b.body);
            tr->lose();
        });
    }
}

// A wire of one straight edge from a to b.
WIRE *line_wire(position const &a, position const &b) {
    // Must run inside an operation and needs two different points, since their difference gives
    // the line's direction. The coedge has no neighbours, so the wire is open, and the caller
    // still has to link it to a body or shell in both directions.
    VERTEX *v0 = new VERTEX(new APOINT(a)), *v1 = new VERTEX(new APOINT(b));
    vector const d = b - a;
    EDGE *e = new EDGE(v0, v1, new STRAIGHT(a, unit_vector(d.x(), d.y(), d.z())), 0);
    auto *c = new COEDGE(e, 0, nullptr, nullptr);
    WIRE *w = new WIRE(c, nullptr);
    c->set_wire(w);
    return w;
}

// Reads the start of the edge without looking at the coedge's sense, which suits line_wire because
// it makes its coedge with sense 0.
position wire_start(WIRE *w) { return w->coedge()->edge()->start()->geometry()->coords(); }

// One wire hangs on the body and another on its shell. The new placement is z = -1, so whatever
// the walk reaches must rise by 1 in stored coordinates; the shell's wire tells the two walks
// apart.
TEST_F(TransformWalk, TheBodysWiresMoveInBothWalksAndAShellsWireOnlyInTheNewOne) {
    for (walk_case const &w : walks) {
        option_scope method("new_transform_method", w.method);
        block_body b = unit_block();
        WIRE *free_wire = nullptr, *shell_wire = nullptr;
        TRANSFORM *tr = nullptr;
        operation([&] {
            free_wire = line_wire(position(5, 0, 0), position(6, 0, 0));
            b.body->set_wire(free_wire);
            free_wire->set_body(b.body);
            SHELL *s = b.body->lump()->shell();
            shell_wire = line_wire(position(0, 5, 0), position(0, 6, 0));
            s->set_wire(shell_wire);
            shell_wire->set_shell(s);
            tr = new TRANSFORM(translate_transf(vector(0, 0, -1)));
        });
        operation([&] { change_body_trans(b.body, tr, 0); });
        EXPECT_TRUE(same(wire_start(free_wire), position(5, 0, 1))) << w.name;
        // The older walk leaves the wires of shells where they were.
        EXPECT_TRUE(same(wire_start(shell_wire), w.method ? position(0, 5, 1) : position(0, 5, 0))) << w.name;
        // The block's own points move in both walks, which shows that the older one did run
        // through the shell although it passed over its wire.
        EXPECT_TRUE(same(b.vertices[0]->geometry()->coords(), position(0, 0, 1))) << w.name;
        operation([&] {
            lose_body_tree(b.body);
            tr->lose();
        });
    }
}

// Direct calls on single geometry entities, with no body around them. The list again decides
// whether a repeated call acts.
TEST_F(TransformWalk, PointsMoveOnceAndASharedFormParameterCurveIsLeftToItsCurve) {
    APOINT *p = nullptr;
    PCURVE *pc = nullptr;
    STRAIGHT *line = nullptr;
    operation([&] {
        p = new APOINT(1, 1, 1);
        line = new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0));
        pc = new PCURVE(line, 1, 0);
    });
    operation([&] {
        ENTITY_LIST done;
        p->apply_transform(translate_transf(vector(1, 0, 0)), done, 0);
        p->apply_transform(translate_transf(vector(1, 0, 0)), done, 0);
    });
    // The second call shares the list with the first, so x goes from 1 to 2 and not to 3.
    EXPECT_TRUE(same(p->coords(), position(2, 1, 1)));
    // Multiplying a parameter curve that refers to another curve does nothing on its own: no
    // bulletin, the same index, and the line stays put.
    BULLETIN_BOARD *bb = operation([&] { *pc *= translate_transf(vector(0, 3, 0)); });
    EXPECT_EQ(bulletin_count(bb), 0);
    EXPECT_EQ(pc->index(), 1);
    EXPECT_TRUE(same(line->root_point(), position(0, 0, 0)));
    // In a tree the curve it refers to moves instead, once.
    operation([&] {
        ENTITY_LIST done;
        pc->apply_transform(translate_transf(vector(0, 3, 0)), done, 0);
        line->apply_transform(translate_transf(vector(0, 3, 0)), done, 0);
    });
    // The parameter curve's call moved the line and entered it in the list, so the line's own call
    // had no effect: y is 3 and not 6.
    EXPECT_TRUE(same(line->root_point(), position(0, 3, 0)));
    operation([&] {
        p->lose();
        pc->lose();
    });
}

}  // namespace
