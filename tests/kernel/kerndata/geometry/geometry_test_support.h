#pragma once
// Shared helpers of the geometry entity tests.

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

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

// The saved file of a list without its head (which holds the time of saving), that is its
// records: the head ends with resnor, written as text or as a little-endian double.
inline std::string records(std::string const &file) {
    size_t at = file.find("1.000000000000000036e-10 \n");
    if (at != std::string::npos)
        return file.substr(at + 26);
    double const resnor_value = 1e-10;
    uint64_t bits = 0;
    memcpy(&bits, &resnor_value, 8);
    std::string le(8, '\0');
    for (int i = 0; i < 8; ++i)
        le[i] = (char)((bits >> (8 * i)) & 0xff);
    at = file.find(le);
    return at == std::string::npos ? file : file.substr(at + 8);
}

// The titles appear in this order in the entity's debug printout.
inline void expect_titles_in_order(ENTITY const *e, std::vector<char const *> const &titles) {
    entity_test::captured_file out;
    e->debug_ent(out.fp());
    std::string const t = out.text();
    size_t at = 0;
    for (char const *title : titles) {
        size_t found = t.find(title, at);
        EXPECT_NE(found, std::string::npos) << title << "\n" << t;
        if (found != std::string::npos)
            at = found;
    }
}

}  // namespace geometry_test
