// Discontinuity records: groups kept sorted, one parameter counted once across all groups,
// periodic lookup, the edits, and the saved form.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernel/kerngeom/intcur/discontinuity_info.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace intcur_test;

namespace {

// Copies one group out by value so that it can be compared whole. The count comes from the call
// itself, and with a count of zero the returned pointer is not read, so an empty group gives an
// empty vector.
std::vector<double> group(discontinuity_info const &d, int order) {
    int n = -1;
    double const *v = d.discontinuities(n, order);
    std::vector<double> out;
    for (int i = 0; i < n; ++i)
        out.push_back(v[i]);
    return out;
}

using values = std::vector<double>;

// The comparison is exact, with no tolerance: a caller has to list values that equal the stored
// ones bit for bit, in ascending order.
void expect_groups(discontinuity_info const &d, values const &a, values const &b, values const &c,
                   char const *what = "") {
    EXPECT_EQ(group(d, 1), a) << what;
    EXPECT_EQ(group(d, 2), b) << what;
    EXPECT_EQ(group(d, 3), c) << what;
}

// Checks the two rules a record keeps after an insertion: each group rises strictly, and no two
// values of the whole record lie closer than the knot tolerance. The ASSERT macros leave only this
// helper, so a caller that loops has to ask for a fatal failure itself.
void expect_invariants(discontinuity_info const &d) {
    double tol = bs3_curve_knottol();
    values all;
    for (int order = 1; order <= 3; ++order) {
        values g = group(d, order);
        for (size_t i = 1; i < g.size(); ++i)
            ASSERT_LT(g[i - 1], g[i]) << "group " << order << " unsorted";
        // The groups are pooled before the distance check, because a parameter may not appear a
        // second time under another order either.
        all.insert(all.end(), g.begin(), g.end());
    }
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            ASSERT_GE(fabs(all[i] - all[j]), tol) << all[i] << " twice";
}

}  // namespace

class DiscontinuityInfo : public IntcurTest {};

TEST_F(DiscontinuityInfo, InsertionAndLookup) {
    double k = bs3_curve_knottol();
    discontinuity_info d;
    EXPECT_EQ(d.discontinuous_at(0.5), 0);
    d.add_discontinuity(0.5, 2);
    d.add_discontinuity(0.5 + 0.1 * k, 1);  // the same parameter: kept once, order 2
    expect_groups(d, {}, {0.5}, {});
    // The probe is a tenth of the knot tolerance away from the stored 0.5 and still finds it:
    // lookup matches within the tolerance, not by equality.
    EXPECT_EQ(d.discontinuous_at(0.5 + 0.1 * k), 2);
    // Two tolerances from 0.5 is a parameter of its own, so it is stored although 0.5 is already
    // there with order 2. The three arrive out of order and must come out sorted.
    for (double t : {0.7, 0.3, 0.5 + 2.0 * k})
        d.add_discontinuity(t, 3);
    expect_groups(d, {}, {0.5}, {0.3, 0.5 + 2.0 * k, 0.7});
    // Orders outside 1 to 3 are refused; their lookups answer nothing.
    d.add_discontinuity(0.9, 0);
    d.add_discontinuity(0.9, 4);
    EXPECT_EQ(d.discontinuous_at(0.9), 0);
    // Starts at -1 so that the zero checked below must have been written by the call.
    int n = -1;
    EXPECT_EQ(d.discontinuities(n, 4), nullptr);
    EXPECT_EQ(n, 0);
    d.remove_discontinuity(0.3);
    d.remove_discontinuity(0.4);  // absent: nothing
    expect_groups(d, {}, {0.5}, {0.5 + 2.0 * k, 0.7});
}

TEST_F(DiscontinuityInfo, PeriodicLookupReducesTheProbe) {
    discontinuity_info d;
    d.set_periodic(1.0);
    d.add_discontinuity(0.25, 3);
    d.add_discontinuity(0.6, 1);
    // An order of 0 means no discontinuity is found. The probes are brought back by whole periods
    // of 1: 10.25 less 10 is 0.25, and -0.4 plus 1 is 0.6.
    struct {
        double probe;
        int order;
    } const rows[] = {{1.25, 3}, {-0.75, 3}, {10.25, 3}, {0.25, 3}, {-0.4, 1}, {1.6, 1}, {0.5, 0}, {1.5, 0}};
    for (auto const &r : rows)
        EXPECT_EQ(d.discontinuous_at(r.probe), r.order) << r.probe;
    // Without a period nothing is reduced.
    d.set_periodic(0.5 * resnor);
    // A period of half resnor counts as none and reads back as exactly zero, so 1.25 no longer
    // reduces to the stored 0.25.
    EXPECT_EQ(d.period(), 0.0);
    EXPECT_EQ(d.discontinuous_at(1.25), 0);
}

TEST_F(DiscontinuityInfo, Edits) {
    struct row {
        char const *what;
        values first;
        void (*edit)(discontinuity_info &);
        values expect_first;
        values kept_below;  // split only
    };
    row const rows[] = {
        {"negate", {0.1, 0.2, 0.3}, [](discontinuity_info &d) { d.negate(); }, {-0.3, -0.2, -0.1}, {}},
        {"negate one", {0.4}, [](discontinuity_info &d) { d.negate(); }, {-0.4}, {}},
        {"reparam", {0.1, 0.2}, [](discontinuity_info &d) { d.reparam(2.0, 1.0); }, {1.2, 1.4}, {}},
        {"reparam reversing", {0.1, 0.2}, [](discontinuity_info &d) { d.reparam(-1.0, 0.0); }, {-0.2, -0.1}, {}},
        {"shift", {0.5}, [](discontinuity_info &d) { d.shift(-1.0); }, {-0.5}, {}},
    };
    for (row const &r : rows) {
        discontinuity_info d;
        for (double v : r.first)
            d.add_discontinuity(v, 1);
        // Edits that reverse direction must also reverse the stored order, or the group would be
        // left descending. For example reparam(-1, 0) takes 0.1, 0.2 to -0.2, -0.1, while
        // reparam(2, 1) takes them to 1.2, 1.4.
        r.edit(d);
        for (size_t i = 0; i < r.expect_first.size(); ++i)
            EXPECT_NEAR(group(d, 1)[i], r.expect_first[i], 1e-15) << r.what;
        EXPECT_EQ(group(d, 1).size(), r.expect_first.size()) << r.what;
    }
    // After a reversing reparametrisation an insertion still lands in order.
    discontinuity_info d;
    d.add_discontinuity(0.1, 2);
    d.add_discontinuity(0.2, 2);
    d.reparam(-1.0, 0.0);
    d.add_discontinuity(-0.15, 2);
    d.add_discontinuity(-0.3, 2);
    expect_groups(d, {}, {-0.3, -0.2, -0.15, -0.1}, {});
}

TEST_F(DiscontinuityInfo, SplitAndMerge) {
    discontinuity_info d;
    d.set_periodic(2.0);
    for (double v : {0.2, 0.5, 0.8})
        d.add_discontinuity(v, 1);
    d.add_discontinuity(0.3, 2);
    d.add_discontinuity(0.9, 3);
    // Split returns what lies below the cut and leaves what lies above it in d. The value 0.5 at
    // the cut itself ends up in neither part, and only d keeps the period.
    discontinuity_info below = d.split(0.5);
    expect_groups(below, {0.2}, {0.3}, {});
    EXPECT_EQ(below.period(), 0.0);
    expect_groups(d, {0.8}, {}, {0.9});
    EXPECT_EQ(d.period(), 2.0);

    // Merge skips a value present in any group.
    discontinuity_info other;
    other.add_discontinuity(0.8, 2);
    other.add_discontinuity(0.1, 2);
    other.add_discontinuity(0.95, 1);
    // The 0.8 from the other record has order 2, but d already holds it with order 1, so it is
    // dropped and the order in d stands. The values 0.1 and 0.95 are new and go into their own
    // groups.
    d.merge(other);
    expect_groups(d, {0.8, 0.95}, {0.1}, {0.9});
}

TEST_F(DiscontinuityInfo, CopiesAndPeriodSurviveAsSaid) {
    discontinuity_info d;
    d.set_periodic(2.0);
    d.add_discontinuity(0.5, 1);
    d.add_discontinuity(0.7, 3);
    discontinuity_info copy(d);
    expect_groups(copy, {0.5}, {}, {0.7});
    EXPECT_EQ(copy.period(), 2.0);
    discontinuity_info assigned;
    // Gives the target something of its own, so that assignment is seen to replace the contents
    // and not add to them.
    assigned.add_discontinuity(0.1, 2);
    assigned = d;
    expect_groups(assigned, {0.5}, {}, {0.7});
    EXPECT_EQ(assigned.period(), 2.0);
    assigned.reset();
    expect_groups(assigned, {}, {}, {});
    EXPECT_EQ(assigned.period(), 2.0);
    // From an omitted source: empty, the target keeps its period.
    d = NULL_REF;
    expect_groups(d, {}, {}, {});
    EXPECT_EQ(d.period(), 2.0);
    // Construction has no earlier period to keep, so here the period is zero, unlike in the
    // assignment above.
    discontinuity_info from_null((discontinuity_info const &)NULL_REF);
    expect_groups(from_null, {}, {}, {});
    EXPECT_EQ(from_null.period(), 0.0);
}

TEST_F(DiscontinuityInfo, RandomInsertionsKeepTheInvariants) {
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> where(-3.0, 3.0);
    // Orders 0 and 4 are drawn as well, so refused insertions are mixed with accepted ones.
    std::uniform_int_distribution<int> order(0, 4);
    std::uniform_int_distribution<int> near(0, 3);
    double k = bs3_curve_knottol();
    discontinuity_info d;
    values added;
    for (int i = 0; i < 400; ++i) {
        double t = where(gen);
        // Often a value next to one present, within or just beyond the knot tolerance.
        if (!added.empty() && near(gen) == 0)
            t = added[gen() % added.size()] + (near(gen) - 1.5) * 0.6 * k;
        d.add_discontinuity(t, order(gen));
        // Tried values are recorded even if they were refused or merged. A neighbour is placed 0.3
        // or 0.9 tolerances from a recorded value, so two steps of 0.9 can end 1.8 tolerances from
        // a stored one.
        added.push_back(t);
        expect_invariants(d);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST_F(DiscontinuityInfo, SavedTextAndRoundTrips) {
    discontinuity_info d;
    d.set_periodic(3.0);
    d.add_discontinuity(0.5, 1);
    d.add_discontinuity(0.25, 1);
    d.add_discontinuity(1.5, 3);
    std::string text = saved_text(300, [&] { d.save(); });
    // Each group is written as its count, its values in ascending order and a line break with a
    // tab; an empty group still writes its zero.
    EXPECT_EQ(text, "2 0.25 0.5 \n\t0 \n\t1 1.5 \n\t");
    {
        text_file f;
        d.save();
        f.bytes();
        discontinuity_info back;
        back.restore();
        expect_groups(back, {0.25, 0.5}, {}, {1.5});
        EXPECT_EQ(back.period(), 0.0);  // not saved
    }
    // Binary.
    FILE *fp = tmpfile();
    {
        QbxFile out(fp);
        set_savres_file(&out);
        d.save();
        // The active file is cleared while the writer still exists, so no pointer to a destroyed
        // object stays behind.
        set_savres_file(nullptr);
    }
    // The same stream is written and then read, and C requires a repositioning between the two.
    rewind(fp);
    {
        QbxFile in(fp);
        set_savres_file(&in);
        discontinuity_info back;
        back.restore();
        set_savres_file(nullptr);
        expect_groups(back, {0.25, 0.5}, {}, {1.5});
    }
    fclose(fp);
}
