/*
 * Exercises com_cur, a chain of curve elements treated as one curve: evaluation at joins,
 * inversion, lengths, splitting, copies, subsets and the saved text. Most cases start from c3, an
 * open chain of three lines over [0, 4], or square, a closed one over the same range, both held by
 * a pointer that deletes them. Those lines have unit speed, so parameter and length agree and the
 * expected values follow by hand. A side set with set_neighborhood lasts for one evaluation. The
 * restore helper swaps the global file and version and puts them back.
 */
#include "kernel/meshhusk/mesh/com_cur.h"

#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/par_tree.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/meshhusk/mesh/mesh_test_support.h"
#include "tests/support/test_helpers.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

class CompositeCurves : public TrappedModellerTest {};

struct deleter {
    void operator()(com_cur *c) const { delete c; }
};
using com_cur_ptr = std::unique_ptr<com_cur, deleter>;

// Parameters count from root, not from the start of the range: root (2, -5, 0) going up over [5,
// 6] starts at (2, 0, 0). The scale is the speed: with 2, parameter 0.5 lies 1 from the root.
straight *line(position const &root, unit_vector const &dir, double lo, double hi, double scale = 1.0) {
    straight *s = new straight(root, dir, scale);
    s->limit(interval(lo, hi));
    return s;
}

// Three lines whose own parameter ranges are [0, 2], [5, 6] and [0, 1].
com_cur_ptr c3() {
    // The own ranges are 2, 1 and 1 wide and do not follow on from each other as they stand; the
    // chain gives its nodes 0, 2, 3 and 4.
    curve *curves[3] = {line(position(0, 0, 0), unit_vector(1, 0, 0), 0, 2),
                        line(position(2, -5, 0), unit_vector(0, 1, 0), 5, 6),
                        line(position(2, 1, 0), unit_vector(-1, 0, 0), 0, 1)};
    position points[4] = {position(0, 0, 0), position(2, 0, 0), position(2, 1, 0), position(1, 1, 0)};
    return com_cur_ptr(new com_cur(3, curves, points, 0));
}

// The unit square walked anticlockwise from the origin, closed; parameters 0 to 4.
com_cur_ptr square() {
    // Four curves take five points even when closed: the last point repeats the first.
    position p[5] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0), position(0, 0, 0)};
    curve *curves[4];
    for (int i = 0; i < 4; ++i)
        curves[i] = line(p[i], normalise(p[i + 1] - p[i]), 0, 1);
    return com_cur_ptr(new com_cur(4, curves, p, 1));
}

void expect_near(position const &a, position const &b, char const *what) {
    EXPECT_LT((a - b).len(), 1e-9) << what << ": (" << a.x() << ", " << a.y() << ", " << a.z() << ")";
}

void expect_near(vector const &a, vector const &b, char const *what) {
    EXPECT_LT((a - b).len(), 1e-9) << what << ": (" << a.x() << ", " << a.y() << ", " << a.z() << ")";
}

// Gives the start of the first element and the end of each, one value more than there are
// elements. On a closed chain the seam would appear twice, once for each end of the range.
std::vector<double> node_params(com_cur const &c) {
    std::vector<double> out;
    ELEM1D *first = c.element();
    out.push_back(first->start()->t());
    for (ELEM1D *e = first; e;) {
        out.push_back(e->end()->t());
        e = static_cast<ELEM1D *>(e->next());
        if (e == first)
            break;
    }
    return out;
}

TEST_F(CompositeCurves, NodeParametersComeFromTheElementCurves) {
    logging_off_scope quiet;
    com_cur_ptr c = c3();
    EXPECT_EQ(node_params(*c), (std::vector<double>{0, 2, 3, 4}));
    interval const r = c->param_range();
    EXPECT_DOUBLE_EQ(r.start_pt(), 0);
    EXPECT_DOUBLE_EQ(r.end_pt(), 4);
    EXPECT_FALSE(c->closed());
    EXPECT_FALSE(c->periodic());
    EXPECT_STREQ(c->type_name(), "com_cur");
    ASSERT_NE(c->boxes(), nullptr);
    // 2.5 is the second line at its own 5.5.
    ELEM1D *second = static_cast<ELEM1D *>(c->element()->next());
    EXPECT_EQ(c->get_element(2.5), second);
    expect_near(c->eval_position(2.5), second->equation().eval_position(5.5), "second line at 5.5");
    expect_near(c->eval_position(2.5), position(2, 0.5, 0), "2.5");
}

TEST_F(CompositeCurves, TheSideChoosesTheElementAtAJoin) {
    logging_off_scope quiet;
    com_cur_ptr c = c3();
    // At the join the incoming line heads along x and the outgoing one along y; with no side
    // chosen the answer is their mean, (0.5, 0.5, 0).
    struct row {
        evaluate_curve_side side;
        vector tangent;
    } const rows[] = {{evaluate_curve_above, vector(0, 1, 0)},
                      {evaluate_curve_below, vector(1, 0, 0)},
                      {evaluate_curve_unknown, vector(0.5, 0.5, 0)}};
    for (row const &r : rows) {
        c->set_neighborhood(r.side);
        position p;
        vector d1;
        c->eval(2.0, p, d1);
        expect_near(d1, r.tangent, evaluate_curve_side_name(r.side));
        expect_near(p, position(2, 0, 0), "join");
        EXPECT_EQ(c->side(), evaluate_curve_unknown) << "consumed";
    }
    // evaluate sets the side itself and leaves it at 2.
    vector d1;
    vector *derivs[1] = {&d1};
    position p;
    EXPECT_EQ(c->evaluate(3.0, p, derivs, 1, evaluate_curve_above), 1);
    expect_near(d1, vector(-1, 0, 0), "evaluate from above at 3");
    EXPECT_EQ(c->side(), evaluate_curve_unknown);
}

TEST_F(CompositeCurves, MeasuresOfTheThreeLines) {
    logging_off_scope quiet;
    com_cur_ptr c = c3();
    EXPECT_NEAR(c->length(0, 4), 4, 1e-12);
    EXPECT_NEAR(c->length(4, 0), -4, 1e-12);
    EXPECT_NEAR(c->length(0.5, 3.5), 3, 1e-12);
    EXPECT_NEAR(c->length_param(0, 2.5), 2.5, 1e-12);
    // The answer is a parameter and not a length: 2.5 further on from 1 is 3.5.
    EXPECT_NEAR(c->length_param(1, 2.5), 3.5, 1e-12);
    EXPECT_DOUBLE_EQ(c->approx_error(), 0.0);
    EXPECT_TRUE(c->accurate_derivs());

    // Along (1, 1) the sum x + y is 0, 2, 3 and 2 at the four nodes. It peaks at the corner at 3,
    // and the ends of the open chain are not reported.
    curve_extremum *x = c->find_extrema(normalise(vector(1, 1, 0)));
    ASSERT_NE(x, nullptr);
    EXPECT_DOUBLE_EQ((double)x->param, 3.0);
    EXPECT_EQ(x->type, extremum_maximum);
    EXPECT_EQ(x->next, nullptr);
    delete_curve_extrema(x);

    // The box covers whole elements: [1, 2.5] touches the first two lines, so it starts at x = 0
    // and not 1, and ends at y = 1 and not 0.5.
    box const b = c->bound(interval(1, 2.5));
    expect_near(b.low(), position(0, 0, 0), "bound low");
    expect_near(b.high(), position(2, 1, 0), "bound high");

    curve_boundcyl const cyl = c->enclosing_cylinder();
    expect_near(cyl.root_point(), position(0, 0, 0), "axis point");
    expect_near(cyl.axis(), normalise(vector(1, 1, 0)), "axis");
    // Every corner of every element box lies within the radius; the corner (2, 0) is the
    // farthest, at √2 from the axis.
    EXPECT_NEAR(cyl.radius(), sqrt(2.0), 1e-9);
}

TEST_F(CompositeCurves, BeyondTheRangeAnswersFromTheNearerEnd) {
    logging_off_scope quiet;
    com_cur_ptr c = c3();
    // No element holds 7, yet evaluation still answers, with the end point on that side.
    EXPECT_EQ(c->get_element(7), nullptr);
    expect_near(c->eval_position(7), position(1, 1, 0), "past the end");
    expect_near(c->eval_position(-3), position(0, 0, 0), "before the start");
    EXPECT_NEAR(c->length(-3, 7), 4, 1e-12);
}

TEST_F(CompositeCurves, InversionWithAGuess) {
    logging_off_scope quiet;
    com_cur_ptr c = c3();
    // Inside an element.
    position foot;
    parameter t;
    c->point_perp(position(0.7, -3, 0), foot, NULL_REF, NULL_REF, parameter(1.0), t);
    EXPECT_NEAR((double)t, 0.7, 1e-12);
    expect_near(foot, position(0.7, 0, 0), "foot");
    // The foot is the node to the next element: stepped there, answered from it.
    EXPECT_NEAR(c->param(position(2, 0, 1), parameter(1.0)), 2.0, 1e-12);
    // A walk of two steps that turns back evaluates at the node under the caller's side.
    struct row {
        evaluate_curve_side side;
        vector tangent;
    } const rows[] = {{evaluate_curve_above, vector(0, 1, 0)}, {evaluate_curve_below, vector(1, 0, 0)}};
    for (row const &r : rows) {
        unit_vector tangent;
        c->set_neighborhood(r.side);
        // From 3.5 on the third line the nearest point is its start at 3; on the second line it is
        // the start at 2, and on the first the end at that same node.
        c->point_perp(position(2, 0, 1), foot, tangent, NULL_REF, parameter(3.5), t);
        EXPECT_NEAR((double)t, 2.0, 1e-12);
        expect_near(tangent, r.tangent, evaluate_curve_side_name(r.side));
        EXPECT_EQ(c->side(), evaluate_curve_unknown);
    }
}

TEST_F(CompositeCurves, InversionWithoutAGuess) {
    logging_off_scope quiet;
    com_cur_ptr c = c3();
    // The points project onto the first, second and third line: y = 0.75 gives 2 + 0.75, and x =
    // 1.5 is 0.5 back from x = 2, which gives 3.5.
    struct row {
        position p;
        double t;
    } const rows[] = {{position(0.25, -1, 0), 0.25}, {position(3, 0.75, 2), 2.75}, {position(1.5, 2, 0), 3.5}};
    for (row const &r : rows)
        EXPECT_NEAR(c->param(r.p), r.t, 1e-9);
    EXPECT_TRUE(c->test_point_tol(position(1.5, 1, 0), 1e-6));
    EXPECT_FALSE(c->test_point_tol(position(1.5, 1.1, 0), 0.05));
}

TEST_F(CompositeCurves, AClosedChainAndItsSeam) {
    logging_off_scope quiet;
    com_cur_ptr c = square();
    EXPECT_TRUE(c->closed());
    EXPECT_FALSE(c->periodic());
    EXPECT_DOUBLE_EQ(c->param_period(), 0.0);
    ELEM1D *first = c->element();
    ELEM1D *last = static_cast<ELEM1D *>(first->previous());
    // The two nodes share a place, but a node holds one parameter and the seam needs both 0 and 4.
    EXPECT_NE(last->end(), first->start()) << "two seam nodes";
    // Just past the corner on the last element's side: the seam is the start of the range
    // unless looked at from below.
    position const near_seam(-0.5, 0.5e-7, 0);
    EXPECT_NEAR(c->param(near_seam), 0.0, 1e-6);
    c->set_neighborhood(evaluate_curve_below);
    // On the last side the foot is at 4 - 0.5e-7, well within the 1e-6 allowed.
    EXPECT_NEAR(c->param(near_seam), 4.0, 1e-6);
    // The kinked seam is reported at both ends of the range.
    curve_extremum *x = c->find_extrema(normalise(vector(1, 1, 0)));
    std::vector<std::pair<double, int>> got;
    // x + y is 0 at the seam and 2 at the opposite corner, so the list reads minimum, maximum,
    // minimum at 0, 2 and 4.
    for (curve_extremum *e = x; e; e = e->next)
        got.push_back({(double)e->param, (int)e->type});
    delete_curve_extrema(x);
    EXPECT_EQ(got, (std::vector<std::pair<double, int>>{{0, 1}, {2, 2}, {4, 1}}));
    // A length walks on past the seam.
    EXPECT_NEAR(c->length_param(3.5, 1.0), 0.5, 1e-12);
}

TEST_F(CompositeCurves, AHandLinkedChainWithASharedSeamGetsItsOwnEndNode) {
    logging_off_scope quiet;
    position p[3] = {position(0, 0, 0), position(1, 0, 0), position(0, 1, 0)};
    P1NODE *n[3];
    // The parameters start as 0.0; the expected range shows that the com_cur constructor assigns
    // the real ones.
    for (int i = 0; i < 3; ++i)
        n[i] = new P1NODE(p[i], 0.0);
    ELEM1D *e[3];
    for (int i = 0; i < 3; ++i) {
        vector const d = p[(i + 1) % 3] - p[i];
        // For i = 2 the end node is n[0] again, so the first and the last element share the seam
        // node.
        e[i] = new ELEM1D(n[i], n[(i + 1) % 3], line(p[i], normalise(d), 0, d.len()));
        n[i]->set_element(e[i]);
    }
    for (int i = 0; i < 3; ++i) {
        e[i]->set_next(e[(i + 1) % 3]);
        e[(i + 1) % 3]->set_previous(e[i]);
    }
    com_cur_ptr c(new com_cur(e[0]));
    // n[0] can hold 0 or the full length but not both, so the last element has to end on a node of
    // its own.
    EXPECT_NE(e[2]->end(), n[0]);
    double const len = 2 + sqrt(2.0);
    EXPECT_NEAR(c->param_range().end_pt(), len, 1e-12);
    EXPECT_DOUBLE_EQ(c->param_range().start_pt(), 0.0);
    EXPECT_NEAR(c->length(0, len), len, 1e-12);
    // Deleting loses each node once (a node lost twice would raise).
    c.reset();
}

TEST_F(CompositeCurves, LengthParamOfAClosedChainWithoutLengthEnds) {
    logging_off_scope quiet;
    // With all points in one place and both ranges [0, 0], going round the ring never uses up any
    // length, so a plain walk would not end.
    position p[3] = {position(1, 1, 1), position(1, 1, 1), position(1, 1, 1)};
    curve *curves[2] = {line(p[0], unit_vector(1, 0, 0), 0, 0), line(p[1], unit_vector(0, 1, 0), 0, 0)};
    com_cur_ptr c(new com_cur(2, curves, p, 1));
    EXPECT_NEAR(c->length_param(0, 1.0), 1.0, 1e-12) << "answered on an element, not looping";
}

// A cut at an end of an open chain leaves one side without a piece, which the two flags record.
struct split_case {
    char const *name;
    bool closed;
    double t;
    bool has_before, has_after;
    double before_end;  // range of the first piece ends here; the second starts here
};

TEST_F(CompositeCurves, SplittingTable) {
    logging_off_scope quiet;
    split_case const cases[] = {
        {"at the first start", false, 0.0, false, true, 0},
        {"at the last end of an open chain", false, 4.0, true, false, 4},
        {"at an inner node", false, 2.0, true, true, 2},
        {"inside an element", false, 2.5, true, true, 2.5},
        {"a closed chain inside", true, 1.5, true, true, 1.5},
    };
    for (split_case const &k : cases) {
        SCOPED_TRACE(k.name);
        com_cur_ptr c = k.closed ? square() : c3();
        std::vector<position> samples;
        // Taken now, since split uses the chain up. The shift of 1e-3 keeps the samples off the
        // nodes, and at i = 16 it goes backwards, to 3.999, to stay within the range.
        for (int i = 0; i <= 16; ++i)
            samples.push_back(c->eval_position(i * 0.25 + 1e-3 * (i == 16 ? -1 : 1)));
        com_cur *whole = c.get();
        com_cur *pieces[2];
        // Ownership is given up before the call, because the chain goes on as one of the pieces,
        // which a and b then own.
        c.release()->split(k.t, NULL_REF, pieces);
        com_cur_ptr a(pieces[0]), b(pieces[1]);
        EXPECT_EQ(a != nullptr, k.has_before);
        EXPECT_EQ(b != nullptr, k.has_after);
        EXPECT_TRUE(a.get() == whole || b.get() == whole) << "this goes on as one piece";
        for (com_cur *piece : {a.get(), b.get()})
            if (piece) {
                EXPECT_FALSE(piece->closed());
            }
        if (a && b) {
            EXPECT_NEAR(a->param_range().end_pt(), k.before_end, 1e-12);
            EXPECT_NEAR(b->param_range().start_pt(), k.before_end, 1e-12);
            ELEM1D *last_a = a->element();
            while (last_a->next())
                last_a = static_cast<ELEM1D *>(last_a->next());
            EXPECT_NE(last_a->end(), b->element()->start()) << "each its own node at the cut";
            expect_near(last_a->end()->coords(), b->element()->start()->coords(), "cut nodes");
        }
        // Every sample of the whole lies on the piece holding its parameter, at that parameter.
        for (int i = 0; i <= 16; ++i) {
            double const t = i * 0.25 + 1e-3 * (i == 16 ? -1 : 1);
            // a holds the parameters below the cut and b the rest; with no b, a takes them all.
            // Pieces keep the parameters of the whole, so t is passed on unchanged.
            com_cur *piece = (a && t < k.before_end) || !b ? a.get() : b.get();
            expect_near(piece->eval_position(t), samples[i], "sample");
        }
    }
}

TEST_F(CompositeCurves, UseCountsDeleteOnTheLastRelease) {
    logging_off_scope quiet;
    // Released from the pointer, since the use count now decides when the chain goes.
    com_cur *c = c3().release();
    add_use(c);
    add_use(c);
    EXPECT_TRUE(c->mult());
    release_use(c);
    EXPECT_FALSE(c->mult());
    release_use(c);  // deletes; the free-list check of the fixture shows nothing left
    add_use((com_cur *)nullptr);
    release_use((com_cur *)nullptr);
}

TEST_F(CompositeCurves, TransformMovesNodesElementsAndTree) {
    logging_off_scope quiet;
    com_cur_ptr c = c3();
    com_cur_ptr d = c3();
    transf const t = translate_transf(vector(0, 0, 5));
    *c *= t;
    for (double s : {0.3, 2.5, 3.9})
        expect_near(c->eval_position(s), d->eval_position(s) + vector(0, 0, 5), "moved");
    // (1, 1, 5) is the moved end of the chain, so inversion has to work with the moved elements.
    EXPECT_NEAR(c->param(position(1, 1, 5)), 4.0, 1e-9);
    EXPECT_NEAR(c->bound().low().z(), 5.0, 1e-9);
    EXPECT_TRUE(*c == *c);
    EXPECT_FALSE(*c == *d);
}

std::vector<ELEM1D *> elements_of(com_cur const &c) {
    std::vector<ELEM1D *> out;
    for (ELEM1D *e = c.element(); e;) {
        out.push_back(e);
        e = static_cast<ELEM1D *>(e->next());
        if (e == c.element())
            break;
    }
    return out;
}

TEST_F(CompositeCurves, DeepAndShallowCopies) {
    logging_off_scope quiet;
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        com_cur_ptr c = closed ? square() : c3();
        com_cur_ptr d(c->copy());
        // Run after copy, so that links such as a node's element lead to the copied elements.
        d->fix_pointers(nullptr);
        EXPECT_EQ(d->closed(), c->closed());
        std::vector<ELEM1D *> const a = elements_of(*c), b = elements_of(*d);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_NE(a[i], b[i]);
            EXPECT_NE(a[i]->end(), b[i]->end());
            EXPECT_EQ(b[i]->start()->element(), b[i]) << "node elements fixed to the copies";
            if (i > 0) {
                EXPECT_EQ(b[i]->start(), b[i - 1]->end());
            }
        }
        if (closed) {
            EXPECT_NE(b.back()->end(), b.front()->start()) << "two seam nodes of its own";
        }
        ASSERT_NE(d->boxes(), nullptr);
        for (double t : {0.2, 1.5, 2.5, 3.7})
            expect_near(d->eval_position(t), c->eval_position(t), "copy evaluates alike");
        // The copy has the same shape and yet is not equal, whereas the shallow copy below is:
        // equality goes by the chain itself.
        EXPECT_FALSE(*c == *d);

        com_cur_ptr s(c->copy_pointers());
        EXPECT_TRUE(*s == *c);
        EXPECT_NE(s->boxes(), c->boxes());
        EXPECT_EQ(s->get_element(2.5), c->get_element(2.5));
        s.reset();  // the chain stays with c
        expect_near(c->eval_position(2.5), d->eval_position(2.5), "source whole after the shallow copy goes");
    }
}

TEST_F(CompositeCurves, SubsetsCutACopy) {
    logging_off_scope quiet;
    com_cur_ptr c = c3();
    // Null says that the range covers the whole curve and nothing is cut; an excess of 1e-11 still
    // counts as that.
    EXPECT_EQ(c->subset(interval(0, 4)), nullptr);
    EXPECT_EQ(c->subset(interval(-1e-11, 4 + 1e-11)), nullptr);
    // Both ends fall inside elements, so the first and the third line are cut; the piece keeps the
    // parameters 1 to 3.5.
    com_cur_ptr m(c->subset(interval(1, 3.5)));
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->param_range().start_pt(), 1, 1e-12);
    EXPECT_NEAR(m->param_range().end_pt(), 3.5, 1e-12);
    for (double t : {1.0, 2.0, 2.5, 3.5})
        expect_near(m->eval_position(t), c->eval_position(t), "subset evaluates alike");
    EXPECT_EQ(node_params(*c), (std::vector<double>{0, 2, 3, 4})) << "the original is unchanged";
    EXPECT_NEAR(c->length(0, 4), 4, 1e-12);
}

// Splits at white space, so that spacing and line breaks do not matter in a comparison.
std::vector<std::string> tokens(std::string const &text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

std::string saved(com_cur const &c) {
    return mesh_test::text_of([&] {
        ENTITY_LIST list;
        c.save(list);
    });
}

// Reads a definition back and fixes it; the error number, 0 when it came back.
int restored(std::string const &text, com_cur_ptr &made) {
    entity_test::captured_file in;
    fputs(text.c_str(), in.fp());
    rewind(in.fp());
    QtxFile file(in.fp());
    FileInterface *previous = get_savres_file();
    int const old = restore_version_number;
    restore_version_number = 300;
    set_savres_file(&file);
    // Emptied first and filled only once fix_pointers is through, so after an error made is null.
    made.reset();
    int const got = obri_test::trapped([&] {
        com_cur_ptr c(restore_com_cur());
        c->fix_pointers(nullptr);
        made = std::move(c);
    });
    // Reached after an error too, as trapped returns its number, so the globals are put back
    // either way.
    set_savres_file(previous);
    restore_version_number = old;
    return got;
}

// The counts of elements and attributes and the word open come first, then nodes and elements in
// turn. A node ends with x, y, z and its parameter: 2 1 0 3 is (2, 1, 0) at 3. The last node names
// element $2 like the one before, as no further element starts there.
char const *const saved_c3 =
    "3 0 open p1-node $-1 $0 0 0 0 0 1d-elem $-1 s p1-node $-1 $1 2 0 0 2 1d-elem $-1 s p1-node $-1 $2 2 1 0 3 "
    "1d-elem $-1 s p1-node $-1 $2 1 1 0 4";

TEST_F(CompositeCurves, SavedFormAndRoundTrips) {
    logging_off_scope quiet;
    com_cur_ptr c = c3();
    std::string const text = saved(*c);
    EXPECT_EQ(tokens(text), tokens(saved_c3)) << text;
    com_cur_ptr back;
    ASSERT_EQ(restored(text, back), 0);
    expect_near(back->eval_position(2.5), position(2, 0.5, 0), "2.5 read back");
    EXPECT_EQ(node_params(*back), (std::vector<double>{0, 2, 3, 4}));
    ASSERT_NE(back->boxes(), nullptr);
    EXPECT_EQ(saved(*back), text);

    // A closed chain comes back closed with two seam nodes.
    com_cur_ptr sq = square();
    std::string const closed_text = saved(*sq);
    EXPECT_EQ(tokens(closed_text)[2], "closed");
    ASSERT_EQ(restored(closed_text, back), 0);
    EXPECT_TRUE(back->closed());
    ELEM1D *first = back->element();
    EXPECT_NE(static_cast<ELEM1D *>(first->previous())->end(), first->start());
    for (double t : {0.5, 1.5, 3.25})
        expect_near(back->eval_position(t), sq->eval_position(t), "square read back");
}

TEST_F(CompositeCurves, AStraightOfAnotherScaleKeepsItsSpeedThroughASave) {
    logging_off_scope quiet;
    // At speed 2 the range [0, 1] covers a length of 2; reading it back at speed 1 would put 0.5
    // at x = 0.5 and not 1.
    curve *curves[1] = {line(position(0, 0, 0), unit_vector(1, 0, 0), 0, 1, 2.0)};
    position points[2] = {position(0, 0, 0), position(2, 0, 0)};
    com_cur_ptr c(new com_cur(1, curves, points, 0));
    expect_near(c->eval_position(0.5), position(1, 0, 0), "before");
    com_cur_ptr back;
    ASSERT_EQ(restored(saved(*c), back), 0);
    expect_near(back->eval_position(0.5), position(1, 0, 0), "after");
    EXPECT_NEAR(back->param_range().end_pt(), 1, 1e-12);
}

TEST_F(CompositeCurves, DamagedDefinitionsAreRefusedLeavingNothing) {
    logging_off_scope quiet;
    int const no_int = obri_test::error_number("kernel/kernutil/fileio", "RESTORE_NO_INT");
    int const eof = obri_test::error_number("kernel/kernutil/fileio", "RESTORE_EOF");
    std::string const good = saved_c3;
    // a must occur in s: find would otherwise give npos, for which replace throws.
    auto replaced = [](std::string s, std::string const &a, std::string const &b) {
        return s.replace(s.find(a), a.size(), b);
    };
    struct row {
        char const *name;
        std::string text;
        int want;
    } const rows[] = {
        {"no elements", replaced(good, "3 0 open", "0 0 open"), no_int},
        {"negative elements", replaced(good, "3 0 open", "-3 0 open"), no_int},
        {"negative attributes", replaced(good, "3 0 open", "3 -1 open"), no_int},
        {"huge count, short file", replaced(good, "3 0 open", "2000000000 0 open"), eof},
        {"cut short", good.substr(0, good.size() / 2), eof},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        com_cur_ptr back;
        int const got = restored(r.text, back);
        EXPECT_NE(got, 0);
        // Only the rows marked no_int are held to one exact number; the two marked eof may fail
        // with any error.
        if (r.want != eof) {
            EXPECT_EQ(got, r.want);
        }
        EXPECT_EQ(back, nullptr);
    }
}

TEST_F(CompositeCurves, DebugOutput) {
    logging_off_scope quiet;
    com_cur_ptr c = c3();
    entity_test::captured_file out;
    c->debug("", 0, out.fp());
    std::string const brief = out.text();
    for (char const *label : {"mesh curve\n", "element count ", "node count ", "attribute count ", "attribute bytes ",
                              "total_bytes "})
        EXPECT_NE(brief.find(label), std::string::npos) << label;
    // The option answers to its full name; the shorter brief_c must not find it.
    EXPECT_EQ(find_option("brief_comp"), &brief_comp_debug_option);
    EXPECT_NE(find_option("brief_c"), &brief_comp_debug_option);
    // Pushed for the second output only and popped before the last check, so the setting does not
    // outlast the test.
    brief_comp_debug_option.push(0);
    entity_test::captured_file full;
    c->debug("", 0, full.fp());
    brief_comp_debug_option.pop();
    EXPECT_GT(full.text().size(), brief.size()) << "the nodes and elements follow when not brief";
}

}  // namespace
