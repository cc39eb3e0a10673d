#pragma once
// Shared helpers of the geometry entity tests.

#include <string>

#include "kernel/kerndata/bulletin/bulletin.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerndata/geometry/geometry_owners.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"

namespace geometry_test {

// Lost in the open or a closed board: its bulletin records the deletion.
inline bool lost(ENTITY const *e) { return e->rollback() && e->rollback()->type() == DELETE_BULLETIN; }

// Exactly the same point.
inline bool same(position const &p, position const &q) {
    return p.x() == q.x() && p.y() == q.y() && p.z() == q.z();
}

// The saved text of a list without the file head, that is its records.
inline std::string records(std::string const &text) {
    size_t at = text.find("1.000000000000000036e-10 \n");
    return at == std::string::npos ? text : text.substr(at + 26);
}

}  // namespace geometry_test
