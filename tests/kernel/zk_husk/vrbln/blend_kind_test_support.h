#pragma once
// Support shared by the variable-radius blend kinds' tests: a kind that counts the solves asked
// of it, the fixture of the plane faces z = 0 and x = 0, positions compared by coordinate, and
// a kind's record saved and read back.

#include <gtest/gtest.h>
#include <stdio.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/zk_husk/vrbln/v_bl_contacts.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/kernel/zk_husk/vrbln/curve_pair_test_kind.h"

// Counts the solves a caller asks for: a retry would show as a second call.
template <class K>
class counting_kind : public K {
public:
    using K::K;
    mutable int calls = 0;
    int set_save_slice(double v, int nderiv, v_bl_contacts *guess, int a, int b) const override {
        ++calls;
        return K::set_save_slice(v, nderiv, guess, a, b);
    }
    subtrans_object *copy() const override { return new counting_kind(*this); }
    v_bl_contacts *slice() const { return this->save_slice; }
};

inline void expect_at(position const &got, position const &want, double tol, char const *what) {
    EXPECT_NEAR(got.x(), want.x(), tol) << what;
    EXPECT_NEAR(got.y(), want.y(), tol) << what;
    EXPECT_NEAR(got.z(), want.z(), tol) << what;
}

// The plane faces z = 0 and x = 0; the blends a test makes go into held, freed after it.
class PlanePairBlendTest : public splsur_test::SplsurTest {
protected:
    FACE *zplane = nullptr, *xplane = nullptr;
    std::vector<spline> held;
    void SetUp() override {
        splsur_test::SplsurTest::SetUp();
        entity_test::operation([&] {
            zplane = plane_face(unit_vector(0, 0, 1));
            xplane = plane_face(unit_vector(1, 0, 0));
        });
    }
    void TearDown() override {
        held.clear();
        splsur_test::SplsurTest::TearDown();
    }
};

// What was read back: the spline and the error trapped while reading (0 none); blend() is null
// where the spline's surface is not a B.
template <class B = var_blend_spl_sur>
struct restored_blend {
    spline s;
    int err = 0;
    B const *blend() const { return dynamic_cast<B const *>(s.get_spl_sur()); }
};

// The blend saved at a version in text or binary and read back.
template <class B = var_blend_spl_sur>
restored_blend<B> blend_round_trip(var_blend_spl_sur const &b, int version, bool binary) {
    FILE *fp = tmpfile();
    std::unique_ptr<FileInterface> f;
    if (binary)
        f.reset(new QbxFile(fp));
    else
        f.reset(new QtxFile(fp));
    curve_test::set_versions(version);
    set_savres_file(f.get());
    init_subtype_io_table();
    b.save();
    empty_subtype_io_table();
    fflush(fp);
    rewind(fp);
    restored_blend<B> r;
    r.err = obri_test::trapped([&] { r.s = splsur_test::restored_definition(); });
    set_savres_file(nullptr);
    fclose(fp);
    return r;
}

// A kind's record (b with its approximation made): saved at 108, 200 and 300 under name; read
// back in text and binary at 300 and 108 as a blend of the kind id whose approximation is a new
// one equal to b's, and whose slices and points at the spine parameters vs are b's.
inline void expect_record_round_trips(var_blend_spl_sur const &b, char const *name, int id,
                                      std::initializer_list<double> vs) {
    ASSERT_NE(b.sur(), nullptr);
    for (int version : {108, 200, 300}) {
        SCOPED_TRACE(version);
        std::string const text = splsur_test::saved_text(version, [&] { b.save(); });
        EXPECT_NE(text.find(name), std::string::npos);
    }
    struct tcase {
        int version;
        bool binary;
    } const cases[] = {{300, false}, {300, true}, {108, false}, {108, true}};
    for (tcase const &c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << (c.binary ? " binary" : " text"));
        restored_blend<> r = blend_round_trip(b, c.version, c.binary);
        ASSERT_EQ(r.err, 0);
        var_blend_spl_sur const *got = r.blend();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->type(), id);
        EXPECT_STREQ(got->type_name(), name);
        ASSERT_NE(got->sur(), nullptr);
        EXPECT_NE(got->sur(), b.sur());
        // The approximation is rebuilt from slices, the same as the original's.
        EXPECT_TRUE(bs3_surface_same(got->sur(), b.sur(), 0.0));
        for (double v : vs) {
            ASSERT_EQ(got->set_save_slice(v, 0, nullptr, 0, 0), 1);
            ASSERT_EQ(b.set_save_slice(v, 0, nullptr, 0, 0), 1);
            expect_at(got->saved_slice()->off_pt, b.saved_slice()->off_pt, 1e-12, "centre");
            for (double u : {0.0, 0.4, 1.0}) {
                position P, R;
                got->evaluate(par_pos(u, v), P);
                b.evaluate(par_pos(u, v), R);
                expect_at(P, R, 1e-12, "surface point");
            }
        }
    }
}

// A save at version 107 cannot hold the kind: BAD_SAVE_FORMAT raised and nothing written.
inline void expect_no_record_at_107(var_blend_spl_sur const &b) {
    int const bad = obri_test::error_number("kernel/zk_husk/vrbln", "BAD_SAVE_FORMAT");
    ASSERT_NE(bad, 0);
    int err = 0;
    std::string const got = splsur_test::saved_text(107, [&] { err = obri_test::trapped([&] { b.save(); }); });
    EXPECT_EQ(err, bad);
    EXPECT_EQ(got, "");
}
