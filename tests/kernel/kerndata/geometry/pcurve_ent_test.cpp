// PCURVE in its two forms: the index and its sign, the curve's use held by the shared form
// through set_def, copy, save and restore and roll back, its record, and its transform.

#include "kernel/kerndata/geometry/pcurve_ent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"

// A coedge-like owner of a PCURVE, in the owners' setter order.
ENTITY_DECLARATIONS(TEST_PCURVE_OWNER, 1)

class TEST_PCURVE_OWNER : public ENTITY {
    // Counts as one use of the PCURVE while it is a real pointer. Between restore_common or
    // copy_common and fix_common it carries an index and must not be followed.
    PCURVE *geometry_;

    ENTITY_FUNCTIONS(TEST_PCURVE_OWNER)

public:
    // The field must be null before the call, since set_geometry compares with it and releases
    // what it holds.
    explicit TEST_PCURVE_OWNER(PCURVE *p = nullptr) : geometry_(nullptr) { set_geometry(p); }
    PCURVE *geometry() const { return geometry_; }
    // Setting the same PCURVE again must return early: with a count of 1, remove(1) would lose it
    // before add could take it back. backup comes before the first change so that the board
    // records the old pointer for roll back.
    void set_geometry(PCURVE *p) {
        if (p == geometry_)
            return;
        backup();
        if (geometry_)
            geometry_->remove(1);
        geometry_ = p;
        if (geometry_)
            geometry_->add();
    }
    // The use is given up, but geometry_ keeps its value, so roll_notify can still reach the
    // PCURVE and add the use again when the deletion is rolled back.
    void lose() override {
        if (geometry_)
            geometry_->remove(1);
        ENTITY::lose();
    }

private:
    // Rolling swaps the owner's state without passing through set_geometry, so the counts are
    // balanced here. Undoing a creation drops the use, and undoing a deletion takes it again. The
    // calls pass 0 to remove, where the setter and lose pass 1.
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override {
        if (type == CREATE_BULLETIN && geometry_) {
            geometry_->remove(0);
        } else if (type == DELETE_BULLETIN && geometry_) {
            geometry_->add();
        } else if (type == CHANGE_BULLETIN && other) {
            // The use moves from the current PCURVE to the one in other; equal pointers need no
            // change. If an owner went from p to null, rolling back finds p in other and null
            // here, so p gains one use.
            PCURVE *restored = static_cast<TEST_PCURVE_OWNER *>(other)->geometry_;
            if (restored != geometry_) {
                if (restored)
                    restored->add();
                if (geometry_)
                    geometry_->remove(0);
            }
        }
    }

protected:
    // Being protected, it keeps outside code from deleting an owner directly; lose is the way to
    // end one, as it also releases the PCURVE.
    ~TEST_PCURVE_OWNER() override = default;
};

ENTITY_DEF(TEST_PCURVE_OWNER, ENTITY, "tpcowner")

void TEST_PCURVE_OWNER::save_common(ENTITY_LIST &list) const {
    // The order written here fixes the record: restore_common must read the ENTITY part first and
    // then the pointer.
    write_id_level("tpcowner", TEST_PCURVE_OWNER_LEVEL);
    ENTITY::save_common(list);
    write_ptr(geometry_, list);
}

void TEST_PCURVE_OWNER::restore_common() {
    ENTITY::restore_common();
    // What is read is an index, kept in the pointer field by a cast until fix_common can look it
    // up.
    geometry_ = reinterpret_cast<PCURVE *>(read_ptr());
}

void TEST_PCURVE_OWNER::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    PCURVE *p = static_cast<PCURVE *>(read_array(array, pointer_index(geometry_)));
    // Cleared first, because set_geometry would otherwise take the parked index for an old PCURVE
    // and call remove on it. The setter then adds the use, which is how counts are rebuilt after a
    // restore or a copy.
    geometry_ = nullptr;
    set_geometry(p);
}

void TEST_PCURVE_OWNER::copy_common(ENTITY_LIST &list, TEST_PCURVE_OWNER const *from) {
    ENTITY::copy_common(list, from);
    // Stores the place of the PCURVE in the copy list, or -1 for none, in the same form that
    // restore_common leaves, so one fix_common serves both.
    geometry_ = reinterpret_cast<PCURVE *>(index_pointer(from->geometry_ ? list.lookup(from->geometry_) : -1));
}

void TEST_PCURVE_OWNER::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    // Puts the PCURVE among the entities to be copied; without this the lookup in copy_common
    // would have nothing to find.
    list.add(geometry_);
}

void TEST_PCURVE_OWNER::debug_ent(FILE *fp) const { ENTITY::debug_ent(fp); }

namespace {

using namespace entity_test;
using namespace geometry_test;
using savres_test::restored;
using savres_test::saved;

class PcurveEntity : public savres_test::SaveRestore {};

// Makes the straight line in (u, v) and then sets its range to [t0, t1]. From (1, 1) to (3, 2)
// over [0, 1], the parameter 0.5 gives (2, 1.5). The achieved value is needed for the call but not
// used.
bs2_curve bs2_line(par_pos const &p, par_pos const &q, double t0, double t1) {
    double achieved = 0.0;
    bs2_curve c = bs2_curve_make_line(p, q, 0.0, achieved);
    bs2_curve_reparam(t0, t1, c);
    return c;
}

// The x axis from 0 to 4 where the planes z = 0 and y = 0 meet. On the first (u along x) its
// parameter curve is (t, 0); on the second (u along z, v along x) it is (0, t).
INTCURVE *meeting_line() {
    plane const floor(position(0, 0, 0), unit_vector(0, 0, 1));
    plane const wall(position(0, 0, 0), unit_vector(0, 1, 0));
    // All three splines run over [0, 4] at the same rate, so one t names matching points: t = 3 is
    // (3, 0, 0) in space, (3, 0) on the floor and (0, 3) on the wall.
    intcurve const c(bs3_curve_make_line(position(0, 0, 0), position(4, 0, 0), 0.0, 4.0), 0.0, floor, wall,
                     bs2_line(par_pos(0, 0), par_pos(4, 0), 0.0, 4.0), bs2_line(par_pos(0, 0), par_pos(0, 4), 0.0, 4.0));
    return new INTCURVE(c);
}

// Carries its own (u, v) curve and plane, so a PCURVE made from it refers to no CURVE entity. It
// runs from (1, 1) at 0 to (3, 2) at 1.
pcurve private_curve() {
    plane const floor(position(0, 0, 0), unit_vector(0, 0, 1));
    return pcurve(bs2_line(par_pos(1, 1), par_pos(3, 2), 0.0, 1.0), 1e-6, floor);
}

// These overloads hide geometry_test::same within this namespace, because a using directive does
// not bring names into the inner scope itself. Comparing two positions with it here needs the
// qualified name.
bool same(par_pos const &a, par_pos const &b, double tol = 1e-12) {
    return fabs(a.u - b.u) <= tol && fabs(a.v - b.v) <= tol;
}
// Exact comparison suits the offsets used here, such as 0.25 and 1.5, which a double holds without
// rounding.
bool same(par_vec const &a, par_vec const &b) { return a.u == b.u && a.v == b.v; }

TEST_F(PcurveEntity, TheIndexCarriesTheSense) {
    INTCURVE *c = nullptr;
    PCURVE *shared = nullptr, *own = nullptr;
    operation([&] {
        c = meeting_line();
        shared = new PCURVE(c, 2, 1, par_vec(0.5, 1.0));
        own = new PCURVE(private_curve());
    });
    // The size of the index selects the first or second parameter curve and its sign gives the
    // sense, so 2 with the sense reversed becomes -2.
    EXPECT_EQ(shared->index(), -2);
    EXPECT_EQ(shared->ref_curve(), c);
    EXPECT_EQ(c->use_count(), 1);
    EXPECT_EQ(shared->use_count(), 0);
    BULLETIN_BOARD *bb = operation([&] {
        shared->negate();
        own->negate();
    });
    EXPECT_EQ(bulletin_count(bb), 2);
    EXPECT_EQ(shared->index(), 2);
    // Zero marks the private form and has no sign to flip, so its reversal shows in the pcurve
    // itself.
    EXPECT_EQ(own->index(), 0);
    EXPECT_EQ(own->def_pcur().reversed(), 1);
    // The reversed private curve starts from the old end: at -1 it is where 1 was.
    EXPECT_TRUE(same(own->equation().eval_position(-1.0), par_pos(3, 2)));
    EXPECT_TRUE(same(own->equation().eval_position(0.0), par_pos(1, 1)));
    bb->roll();
    EXPECT_EQ(shared->index(), -2);
    EXPECT_EQ(own->def_pcur().reversed(), 0);
    bb->roll();
    operation([&] {
        shared->lose();
        own->lose();
    });
    // The test does not lose c directly: shared held its one use, and losing shared released it.
    EXPECT_TRUE(lost(c));
}

TEST_F(PcurveEntity, TheSharedEquationIsTheCurvesParameterCurveMoved) {
    INTCURVE *c = nullptr;
    STRAIGHT *line = nullptr;
    PCURVE *p[4] = {};
    operation([&] {
        c = meeting_line();
        line = new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0));
        p[0] = new PCURVE(c, 1, 0, par_vec(0.5, 1.0));
        p[1] = new PCURVE(c, 1, 1, par_vec(0.5, 1.0));
        p[2] = new PCURVE(c, 2, 0, NULL_REF);
        p[3] = new PCURVE(line, 1, 0, NULL_REF);
    });
    // The first three hold c and the fourth holds the straight, so c has three uses.
    EXPECT_EQ(c->use_count(), 3);
    // The curve gives (2, 0) at t = 2, and the offset (0.5, 1) moves that to (2.5, 1). The
    // reversed p[1] reaches the same point at -2.
    EXPECT_TRUE(same(p[0]->equation().eval_position(2.0), par_pos(2.5, 1.0)));
    EXPECT_TRUE(same(p[1]->equation().eval_position(-2.0), par_pos(2.5, 1.0)));
    EXPECT_TRUE(same(p[2]->equation().eval_position(3.0), par_pos(0.0, 3.0)));
    EXPECT_TRUE(same(p[2]->offset(), par_vec(0, 0)));
    // A straight has no parameter curves.
    EXPECT_EQ(p[3]->equation().ref(), nullptr);
    EXPECT_EQ(p[3]->trans_pcurve(translate_transf(vector(1, 0, 0)), 0), nullptr);

    BULLETIN_BOARD *bb = operation([&] {
        // The result belongs to the caller, which deletes it; p[0] keeps its own sense and offset.
        pcurve *moved = p[0]->trans_pcurve(translate_transf(vector(0, 0, 3)), 1);
        ASSERT_NE(moved, nullptr);
        // A transform leaves (u, v) alone; negate reverses.
        EXPECT_TRUE(same(moved->eval_position(-2.0), par_pos(2.5, 1.0)));
        delete moved;
        p[0]->shift(par_vec(1.0, 0.0));
        p[2]->operator*=(translate_transf(vector(0, 0, 1)));
    });
    // Neither shift nor the multiplication makes a bulletin here, unlike negate and set_def. The
    // shift adds to the offset already there, 0.5 + 1 = 1.5, so t = 2 now gives (3.5, 1).
    EXPECT_EQ(bulletin_count(bb), 0);
    EXPECT_TRUE(same(p[0]->offset(), par_vec(1.5, 1.0)));
    EXPECT_TRUE(same(p[0]->equation().eval_position(2.0), par_pos(3.5, 1.0)));
    PCURVE *own = nullptr;
    bb = operation([&] {
        own = new PCURVE(private_curve());
        own->shift(par_vec(0.0, 1.0));
    });
    EXPECT_EQ(bulletin_count(bb), 1);  // its creation only
    EXPECT_TRUE(same(own->equation().eval_position(0.0), par_pos(1, 2)));
    operation([&] {
        for (PCURVE *q : p)
            q->lose();
        own->lose();
    });
    EXPECT_TRUE(lost(c));
    EXPECT_TRUE(lost(line));
}

TEST_F(PcurveEntity, SetDefTakesTheNewUseBeforeReleasingTheOld) {
    INTCURVE *c = nullptr, *d = nullptr;
    PCURVE *p = nullptr;
    operation([&] {
        c = meeting_line();
        d = meeting_line();
        p = new PCURVE(c, 1, 0, NULL_REF);
    });
    // The curve stays the same and only the offset changes. Were the old use released first, the
    // count of c would fall from 1 to 0 and c would be lost before the new use was taken.
    operation([&] { p->set_def(c, 1, 0, par_vec(0.25, 0.0)); });
    EXPECT_EQ(c->use_count(), 1);
    EXPECT_FALSE(lost(c));
    EXPECT_TRUE(same(p->offset(), par_vec(0.25, 0.0)));
    // Moving to another curve releases c, whose only use was this one, and takes one use of d.
    operation([&] { p->set_def(d, 2, 1, NULL_REF); });
    EXPECT_TRUE(lost(c));
    EXPECT_EQ(d->use_count(), 1);
    EXPECT_EQ(p->index(), -2);
    EXPECT_TRUE(same(p->offset(), par_vec(0, 0)));
    // Back to the private form: an unshared curve goes.
    operation([&] { p->set_def(private_curve()); });
    EXPECT_TRUE(lost(d));
    EXPECT_EQ(p->index(), 0);
    EXPECT_EQ(p->ref_curve(), nullptr);
    EXPECT_TRUE(same(p->equation().eval_position(1.0), par_pos(3, 2)));
    operation([&] { p->lose(); });
}

TEST_F(PcurveEntity, CountsMatchTheOwnersThroughRollBackCopyAndRestore) {
    INTCURVE *c = nullptr;
    PCURVE *p = nullptr;
    TEST_CURVE_OWNER *edge = nullptr;
    TEST_PCURVE_OWNER *left = nullptr, *right = nullptr;
    operation([&] {
        c = meeting_line();
        edge = new TEST_CURVE_OWNER(c);
        p = new PCURVE(c, 1, 0, par_vec(0.0, 2.0));
        left = new TEST_PCURVE_OWNER(p);
        right = new TEST_PCURVE_OWNER(p);
    });
    EXPECT_EQ(p->use_count(), 2);
    // One use comes from edge and one from p. The two owners of p count on p and not on the curve
    // behind it.
    EXPECT_EQ(c->use_count(), 2);

    // A board that releases one owner and turns the PCURVE private, rolled both ways.
    BULLETIN_BOARD *bb = operation([&] {
        left->set_geometry(nullptr);
        p->set_def(private_curve());
    });
    EXPECT_EQ(p->use_count(), 1);
    EXPECT_EQ(c->use_count(), 1);
    bb->roll();
    EXPECT_EQ(p->use_count(), 2);
    EXPECT_EQ(p->ref_curve(), c);
    EXPECT_EQ(c->use_count(), 2);
    EXPECT_TRUE(same(p->equation().eval_position(1.0), par_pos(1.0, 2.0)));
    bb->roll();
    EXPECT_EQ(p->use_count(), 1);
    EXPECT_EQ(c->use_count(), 1);
    // The third roll returns to the state before the board, with two uses each, which the next
    // steps start from.
    bb->roll();

    // Losing the PCURVE with its last owner releases the curve; rolled back, it holds it again.
    bb = operation([&] {
        // The first lose takes p from 2 uses to 1 and the second to 0, so p is lost and gives up
        // its use of c. Only the use by edge remains.
        left->lose();
        right->lose();
    });
    EXPECT_TRUE(lost(p));
    EXPECT_EQ(c->use_count(), 1);
    bb->roll();
    EXPECT_EQ(p->use_count(), 2);
    EXPECT_EQ(c->use_count(), 2);

    // A copy together with its curve refers to the new curve.
    TEST_PCURVE_OWNER *copy = nullptr;
    // Copying the owner brings its PCURVE and the curve along, so there are three new entities.
    // Each new geometry has one use, and the counts of the originals must stay as they were.
    operation([&] { copy = static_cast<TEST_PCURVE_OWNER *>(copy_entity_from_entity(left)); });
    ASSERT_NE(copy, nullptr);
    PCURVE *q = copy->geometry();
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ(q->use_count(), 1);
    ASSERT_TRUE(is_INTCURVE(q->ref_curve()));
    EXPECT_NE(q->ref_curve(), c);
    EXPECT_EQ(static_cast<CURVE *>(q->ref_curve())->use_count(), 1);
    EXPECT_EQ(q->index(), 1);
    EXPECT_TRUE(same(q->offset(), par_vec(0.0, 2.0)));
    EXPECT_EQ(c->use_count(), 2);
    EXPECT_EQ(p->use_count(), 2);

    // Saved and restored, the counts are rebuilt from the owners.
    ENTITY_LIST list;
    // Only the owners are put in the list, at places 0 to 2, and they come back at the same
    // places. The curve and the PCURVE are reached through their pointers.
    list.add(edge);
    list.add(left);
    list.add(right);
    for (int text : {1, 0}) {
        std::string const file = saved(list, text);
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(restored(file, text, back), 0) << text; });
        auto *e2 = static_cast<TEST_CURVE_OWNER *>(back[0]);
        auto *l2 = static_cast<TEST_PCURVE_OWNER *>(back[1]);
        auto *r2 = static_cast<TEST_PCURVE_OWNER *>(back[2]);
        ASSERT_NE(l2->geometry(), nullptr);
        // Both owners must come back to one PCURVE, not to two equal ones, and that PCURVE must
        // refer to the very curve that the edge holds.
        EXPECT_EQ(l2->geometry(), r2->geometry());
        EXPECT_EQ(l2->geometry()->use_count(), 2);
        EXPECT_EQ(l2->geometry()->ref_curve(), e2->geometry());
        EXPECT_EQ(e2->geometry()->use_count(), 2);
        EXPECT_EQ(savres_test::without_date(saved(back, text)), savres_test::without_date(file));
        operation([&] {
            e2->lose();
            l2->lose();
            r2->lose();
        });
        // A lost owner still holds its geometry pointer, which is how the curve is reached here.
        // It is gone because edge and the PCURVE were its two users.
        EXPECT_TRUE(lost(e2->geometry()));
    }
    operation([&] {
        copy->lose();
        left->lose();
        right->lose();
        edge->lose();
    });
    EXPECT_TRUE(lost(p));
    EXPECT_TRUE(lost(c));
}

TEST_F(PcurveEntity, EachFormRoundTripsAsAPcurveRecord) {
    for (int shared : {0, 1}) {
        ENTITY_LIST list;
        operation([&] {
            if (shared) {
                INTCURVE *c = meeting_line();
                list.add(c);
                list.add(new PCURVE(c, 2, 1, par_vec(0.5, -1.0)));
            } else {
                list.add(new PCURVE(private_curve()));
            }
        });
        // The shared form lists its curve first, so the PCURVE is at 1; the private form stands
        // alone at 0. The value of shared thus serves as the index.
        auto *original = static_cast<PCURVE *>(list[shared]);
        for (int text : {1, 0}) {
            std::string const file = saved(list, text);
            if (text) {
                EXPECT_NE(records(file).find("pcurve $-1 "), std::string::npos) << records(file);
            }
            ENTITY_LIST back;
            operation([&] { ASSERT_EQ(restored(file, text, back), 0); });
            ASSERT_EQ(back.iteration_count(), shared + 1);
            ASSERT_TRUE(is_PCURVE(back[shared]));
            auto *got = static_cast<PCURVE *>(back[shared]);
            EXPECT_EQ(got->index(), original->index());
            EXPECT_TRUE(same(got->offset(), original->offset()));
            EXPECT_EQ(got->use_count(), 0);
            if (shared) {
                // The curve is the first record, number 0.
                EXPECT_EQ(got->ref_curve(), back[0]);
                EXPECT_EQ(static_cast<CURVE *>(back[0])->use_count(), 1);
                EXPECT_TRUE(got->ref_curve()->equation() == original->ref_curve()->equation());
            }
            // The points must lie in the range of each form: the shared one is reversed and runs
            // over [-4, 0], the private one over [0, 1].
            for (double t : shared ? std::vector<double>{-3.0, -1.0} : std::vector<double>{0.0, 0.5})
                EXPECT_TRUE(same(got->equation().eval_position(t), original->equation().eval_position(t))) << t;
            EXPECT_EQ(records(saved(back, text)), records(file));
            // For the shared form this also releases the restored curve, whose single use was this
            // PCURVE.
            operation([&] { got->lose(); });
            if (shared) {
                EXPECT_TRUE(lost(back[0]));
            }
        }
        operation([&] { list[shared]->lose(); });
        if (shared) {
            EXPECT_TRUE(lost(list[0]));
        }
    }
}

TEST_F(PcurveEntity, Version104WritesNoOffset) {
    STRAIGHT *line = nullptr;
    ENTITY_LIST list;
    operation([&] {
        line = new STRAIGHT(position(0, 0, 0), unit_vector(0, 0, 1));
        list.add(new PCURVE(line, 1, 0, par_vec(0.5, 1.0)));
    });
    // Each row gives a save version and the offset expected after restoring. Version 1.4 drops
    // (0.5, 1), so it comes back as (0, 0), while 1.5 and 3.0 keep it.
    struct row {
        int major, minor;
        double du, dv;
    } const rows[] = {{1, 4, 0.0, 0.0}, {1, 5, 0.5, 1.0}, {3, 0, 0.5, 1.0}};
    for (row const &r : rows) {
        set_save_file_version(r.major, r.minor);
        std::string const file = saved(list);
        // Cutting the file at the first pcurve leaves out the head. The straight has only zeros
        // and ones for its numbers, so 0.5 in the rest must come from the offset.
        std::string const record = file.substr(file.find("pcurve"));
        EXPECT_EQ(record.find("0.5") != std::string::npos, r.du != 0.0) << record;
        ENTITY_LIST back;
        int error = 0;
        // The error is carried out of the lambda and asserted outside, since a failing ASSERT
        // inside would leave only the lambda and let the test run on.
        operation([&] { error = restored(file, 1, back); });
        ASSERT_EQ(error, 0) << find_err_ident(error) << "\n" << file;
        PCURVE *got = nullptr;
        for (ENTITY *e : savres_test::live(back))
            if (is_PCURVE(e))
                got = static_cast<PCURVE *>(e);
        ASSERT_NE(got, nullptr) << file;
        ASSERT_TRUE(is_STRAIGHT(got->ref_curve()));
        EXPECT_EQ(got->ref_curve()->use_count(), 1);
        EXPECT_EQ(got->offset().u, r.du);
        EXPECT_EQ(got->offset().v, r.dv);
        operation([&] { got->lose(); });
        EXPECT_TRUE(lost(got->ref_curve()));
    }
    operation([&] { list[0]->lose(); });
    EXPECT_TRUE(lost(line));
}

TEST_F(PcurveEntity, ATransformNegatesOnceAndMovesTheSharedCurveOnce) {
    struct row {
        char const *name;
        transf t;
        int reverse;
        // Set when exactly one of the two causes applies: a reflection or a reversed face negates,
        // and both together cancel out.
        int negated;
    } const rows[] = {
        {"reflection", reflect_transf(vector(0, 1, 0)), 0, 1},
        {"reflection with a reversed face", reflect_transf(vector(0, 1, 0)), 1, 0},
        {"translation with a reversed face", translate_transf(vector(0, 1, 0)), 1, 1},
        {"translation", translate_transf(vector(0, 1, 0)), 0, 0},
    };
    for (row const &r : rows) {
        INTCURVE *c = nullptr;
        PCURVE *p = nullptr, *own = nullptr;
        operation([&] {
            c = meeting_line();
            p = new PCURVE(c, 1, 0, NULL_REF);
            own = new PCURVE(private_curve());
        });
        position const before = c->equation().eval_position(1.0);
        operation([&] {
            ENTITY_LIST done;
            // The second pass uses the same done list and must change nothing. A second negation
            // would bring the index back from -1 to 1, and a second translation would put the
            // point at y = 2 instead of 1.
            for (int twice = 0; twice < 2; ++twice) {
                EXPECT_EQ(p->apply_transform(r.t, done, r.reverse), 1);
                own->apply_transform(r.t, done, r.reverse);
            }
        });
        EXPECT_EQ(p->index(), r.negated ? -1 : 1) << r.name;
        EXPECT_EQ(own->def_pcur().reversed(), r.negated) << r.name;
        // The expected point is the old one moved a single time, computed apart from the entity,
        // so it shows that the shared curve moved with the PCURVE.
        position moved = before;
        moved *= r.t;
        position const after = c->equation().eval_position(1.0);
        EXPECT_NEAR((after - moved).len(), 0.0, 1e-12) << r.name;
        operation([&] {
            p->lose();
            own->lose();
        });
        EXPECT_TRUE(lost(c));
    }
}

TEST_F(PcurveEntity, DebugNamesTheForm) {
    INTCURVE *c = nullptr;
    PCURVE *p = nullptr, *own = nullptr;
    operation([&] {
        c = meeting_line();
        p = new PCURVE(c, 2, 1, par_vec(0.5, 1.0));
        own = new PCURVE(private_curve());
    });
    captured_file a, b;
    p->debug_ent(a.fp());
    own->debug_ent(b.fp());
    // Neither PCURVE has an owner, so the count printed is 0. The index is printed with its sign,
    // -2 for the second curve reversed.
    EXPECT_NE(a.text().find("Use count       : 0\n"), std::string::npos) << a.text();
    EXPECT_NE(a.text().find("Shared          : "), std::string::npos) << a.text();
    EXPECT_NE(a.text().find(" (-2)\n"), std::string::npos) << a.text();
    EXPECT_NE(a.text().find("Offset          : "), std::string::npos) << a.text();
    EXPECT_NE(b.text().find("Privately owned : "), std::string::npos) << b.text();
    EXPECT_EQ(p->lookup(0), -1);
    EXPECT_GE(p->lookup(1), 0);
    operation([&] {
        p->lose();
        own->lose();
    });
}

}  // namespace
