// Saving and restoring surfaces by kind: the base data across versions, the null surface, the
// registry's lookup and its failures.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/kerngeom/surface/plane.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

using namespace surface_test;

namespace {

// Saves surfaces to a file and restores them, and checks the list through which a stored kind
// finds its restore function. Saving and restoring share a current file and current version
// numbers, so each round trip sets the version first, then opens the file, saves and reads back.
// Restore entries link themselves into a global list when constructed and unlink when destroyed;
// lookup goes by name or by number and raises an error if nothing matches. The two counters tell
// which of two competing test entries was called.
int made_by_first = 0;
int made_by_second = 0;
surface *restore_first() {
    ++made_by_first;
    return nullptr;
}
surface *restore_second() {
    ++made_by_second;
    return nullptr;
}

surface *restore_from(int &error) {
    // Stays null if the restore raises an error. volatile keeps the value dependable after a
    // non-local exit from the lambda.
    surface *volatile got = nullptr;
    error = trapped([&] { got = restore_surface(); });
    return got;
}

}  // namespace

class SurfaceSave : public SurfaceTest {};

TEST_F(SurfaceSave, RangesTravelFromVersion106) {
    int const bounded = surface_error("BOUNDED_SURFACE");
    ASSERT_NE(bounded, 0);
    struct row {
        int version;
        bool restricted_v;
        // Version 105 cannot hold a range, so a restricted plane gives one warning and comes back
        // whole; an unrestricted one loses nothing and gives none.
        int warnings;
        bool back_restricted;
    } const rows[] = {
        {105, true, 1, false},
        {105, false, 0, false},
        {106, true, 0, true},
        {106, false, 0, false},
        {300, true, 0, true},
    };
    for (form f : {form::text, form::binary}) {
        for (row const &r : rows) {
            std::string what = std::string(f == form::text ? "text " : "binary ") + std::to_string(r.version) +
                               (r.restricted_v ? " restricted" : " whole");
            set_versions(r.version);
            // Clears the warnings of the previous row, so that the count below belongs to this
            // save alone.
            init_warnings();
            plane p(position(1.0, 2.0, 3.0), z_axis);
            if (r.restricted_v)
                p.limit_v(interval(-1.0, 2.5));
            save_file file(f);
            save_surface(&p);
            EXPECT_EQ(warnings_of(bounded), r.warnings) << what;
            // Dropping the range concerns only the file; the surface being saved must keep its own
            // restriction.
            EXPECT_EQ(p.subsetted_v(), r.restricted_v) << what;
            file.bytes();
            int error = 0;
            std::unique_ptr<surface> back(restore_from(error));
            ASSERT_EQ(error, 0) << what;
            ASSERT_NE(back, nullptr) << what;
            EXPECT_EQ(back->type(), 1) << what;
            // Holds for the 105 row as well, where p is restricted and the copy is not, so this
            // equality does not cover ranges. They are checked separately below.
            EXPECT_TRUE(*back == p) << what;
            EXPECT_FALSE(back->subsetted_u()) << what;
            EXPECT_EQ(back->subsetted_v(), r.back_restricted) << what;
            if (r.back_restricted) {
                EXPECT_TRUE(back->subset_range_of().v_range() == interval(-1.0, 2.5)) << what;
            }
        }
    }
}

TEST_F(SurfaceSave, BothIntervalsComeBack) {
    plane p(position(0.0, 0.0, 0.0), x_axis);
    // The u interval is bounded below only, at -3, and v at both ends, so the kind of each
    // interval has to survive as well as its numbers.
    p.limit(par_box(interval(finite_below_interval, -3.0, NULL_REF), interval(0.5, 0.75)));
    save_file file;
    p.save_surface();
    file.bytes();
    int error = 0;
    std::unique_ptr<surface> back(restore_from(error));
    ASSERT_EQ(error, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->subset_range_of().u_range() == p.subset_range_of().u_range());
    EXPECT_TRUE(back->subset_range_of().v_range() == interval(0.5, 0.75));
}

TEST_F(SurfaceSave, NullSurfaceIsMinusOneThenAName) {
    struct row {
        int version;
        // Up to version 102 a kind is written as its number, from 103 on as its name.
        char const *text;
    } const rows[] = {{102, "-1 "}, {103, "null_surface "}, {300, "null_surface "}};
    for (row const &r : rows) {
        set_versions(r.version);
        save_file file;
        save_surface(nullptr);
        EXPECT_EQ(file.bytes(), r.text) << r.version;
        int error = 0;
        surface *back = restore_from(error);
        // A null result alone proves little, since a failed restore also returns null; the error
        // value tells the two apart.
        EXPECT_EQ(error, 0) << r.version;
        EXPECT_EQ(back, nullptr) << r.version;
    }
}

TEST_F(SurfaceSave, UnregisteredKindsRaise) {
    int const unimplemented = surface_error("UNIMPLEMENTED_SURFACE");
    ASSERT_NE(unimplemented, 0);
    struct row {
        int version;
        // Written by hand because no save routine would produce such kinds. Version 102 takes the
        // number path of the lookup, 300 the name path.
        char const *record;
    } const rows[] = {
        {300, "no_such_surface 1 2 3 "},
        {300, "Plane 0 0 0 0 0 1 "},  // names match exactly, case included
        {102, "9999 0 0 0 "},
    };
    for (row const &r : rows) {
        set_versions(r.version);
        FILE *fp = tmpfile();
        fputs(r.record, fp);
        rewind(fp);
        QtxFile in(fp);
        set_savres_file(&in);
        int error = 0;
        surface *back = restore_from(error);
        EXPECT_EQ(error, unimplemented) << r.record;
        EXPECT_EQ(back, nullptr) << r.record;
        // The current file is a global pointer to the local in, so it is cleared before in goes
        // out of scope and fp is closed.
        set_savres_file(nullptr);
        fclose(fp);
    }
    EXPECT_EQ(trapped([] { dispatch_restore_su(static_cast<char const *>(nullptr)); }), unimplemented);
    EXPECT_EQ(trapped([] { dispatch_restore_su(""); }), unimplemented);
    EXPECT_EQ(trapped([] { dispatch_restore_su(12345); }), unimplemented);
}

TEST_F(SurfaceSave, TheMostRecentRegistrationStandsFirst) {
    // The counters are globals and would otherwise carry over from an earlier run of this test.
    made_by_first = made_by_second = 0;
    {
        restore_su_def first(7001, "test_kind", restore_first);
        EXPECT_EQ(surface_restore_list, &first);
        {
            // Two entries may share a number and a name. The newer one stands at the head of the
            // list and hides the older until it is destroyed.
            restore_su_def second(7001, "test_kind", restore_second);
            EXPECT_EQ(surface_restore_list, &second);
            dispatch_restore_su("test_kind");
            dispatch_restore_su(7001);
            EXPECT_EQ(made_by_second, 2);
            EXPECT_EQ(made_by_first, 0);
        }
        // Destroying an entry unlinks it wherever it stands.
        dispatch_restore_su("test_kind");
        // With second gone at the end of its block, the same name reaches first again.
        EXPECT_EQ(made_by_first, 1);
    }
    EXPECT_EQ(trapped([] { dispatch_restore_su("test_kind"); }), surface_error("UNIMPLEMENTED_SURFACE"));

    // An entry in the middle of the list unlinks too.
    restore_su_def *a = new restore_su_def(7002, "test_a", restore_first);
    restore_su_def *b = new restore_su_def(7003, "test_b", restore_second);
    delete a;
    EXPECT_EQ(surface_restore_list, b);
    for (restore_su_def *d = surface_restore_list; d; d = d->next)
        EXPECT_NE(d->type, 7002);
    // Unlinks b as well, so that later walks over the global list do not meet a test entry.
    delete b;
}

TEST_F(SurfaceSave, SolidcoreRegistersPlaneAndNullSurface) {
    bool plane_found = false, null_found = false;
    // Looks through the whole list, because the order in which the built-in kinds register is not
    // something to rely on.
    for (restore_su_def *d = surface_restore_list; d; d = d->next) {
        if (strcmp(d->name, "plane") == 0) {
            EXPECT_EQ(d->type, 1);
            plane_found = true;
        }
        if (strcmp(d->name, "null_surface") == 0) {
            EXPECT_EQ(d->type, -1);
            // For this kind a null pointer is the proper result of restoring, not a sign of
            // failure.
            EXPECT_EQ(d->restore_fn(), nullptr);
            null_found = true;
        }
    }
    EXPECT_TRUE(plane_found);
    EXPECT_TRUE(null_found);
}
