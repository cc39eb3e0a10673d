#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "tests/support/boards.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

class TopologyCheck : public ModellerTest {};

std::string raised(std::function<void()> const &check) { return find_err_ident(obri_test::trapped(check)); }

TEST_F(TopologyCheck, BodiesAndFacesAreTold) {
    FACE *face = nullptr;
    BODY *body = nullptr;
    obri_test::in_board([&] {
        face = new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), z_axis), 0);
        body = new BODY(new LUMP(new SHELL(face, nullptr, nullptr), nullptr));
    });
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
    };
    for (Case const &c : cases)
        EXPECT_EQ(raised(c.check), c.expect) << c.what;
    obri_test::in_board([&] { body->lose(); });
}

}  // namespace
