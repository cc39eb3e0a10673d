/*
 * Supplies a small triangle element and the helpers that the mesh tests share. The triangle holds
 * three nodes and three neighbours and leaves saving, restoring and copying of their numbers to
 * its base class. The helpers lose entities in bulk, restore a single record through the
 * registered restore function for its name, and blank out numbers in text that is to be compared.
 */
#include "tests/kernel/meshhusk/mesh/mesh_test_support.h"

#include <ctype.h>

#include "kernel/kerndata/data/restore_def.h"

ENTITY_DEF_LISTS(TEST_TRI, ELEM2D, "ttri", "ttri", "ttri")

TEST_TRI::TEST_TRI() : nodes_{nullptr, nullptr, nullptr}, neighbours_{nullptr, nullptr, nullptr} {}

TEST_TRI::TEST_TRI(NODE *a, NODE *b, NODE *c) : nodes_{a, b, c}, neighbours_{nullptr, nullptr, nullptr} {}

TEST_TRI::~TEST_TRI() { check_destroy(); }

// Writes without a backup, so a caller that wants the change recorded must call backup() first, as
// set_node does. An index outside 0 to 2 is ignored.
void TEST_TRI::private_set_node(int i, NODE *n) {
    if (i >= 0 && i < 3)
        nodes_[i] = n;
}

void TEST_TRI::private_set_element(int i, ELEM2D *e) {
    if (i >= 0 && i < 3)
        neighbours_[i] = e;
}

void TEST_TRI::set_node(int i, NODE *n) {
    // Must come before the write, so that the recorded copy holds the old node.
    backup();
    private_set_node(i, n);
}

void TEST_TRI::set_element(int i, ELEM2D *e) {
    backup();
    private_set_element(i, e);
}

// Gives the first match, so a node used at several corners reports the lowest index. A null
// argument finds the first empty corner.
int TEST_TRI::lookup_node(NODE const *n) const {
    for (int i = 0; i < 3; ++i)
        if (nodes_[i] == n)
            return i;
    return -1;
}

int TEST_TRI::lookup_element(ELEM const *e) const {
    for (int i = 0; i < 3; ++i)
        if (neighbours_[i] == e)
            return i;
    return -1;
}

// Constant and unequal values, 2 and 5, so that a test can tell the two directions apart.
surf_princurv TEST_TRI::eval_curv(par_pos const &) const {
    return surf_princurv(unit_vector(1, 0, 0), 2.0, unit_vector(0, 1, 0), 5.0);
}

void TEST_TRI::save_common(ENTITY_LIST &list) const {
    // The class writes its own name and the base continues with its own, which gives
    // "ttri-2d-elem" followed by the fields.
    write_id_level("ttri", TEST_TRI_LEVEL);
    ELEM2D::save_common(list);
}

void TEST_TRI::save(scan_list &numbering) const {
    write_id_level("ttri", TEST_TRI_LEVEL);
    ELEM2D::save(numbering);
}

// The result holds numbers from the source numbering, not usable pointers, until fix_pointers is
// called on it.
ELEM *TEST_TRI::copy(scan_list &source) const {
    TEST_TRI *c = new TEST_TRI;
    copy_numbers(c, source);
    return c;
}

void TEST_TRI::restore_common() { ELEM2D::restore_common(); }
void TEST_TRI::fix_common(ENTITY **array) { ELEM2D::fix_common(array); }
void TEST_TRI::copy_common(ENTITY_LIST &list, TEST_TRI const *from) { ELEM2D::copy_common(list, from); }
void TEST_TRI::copy_scan(ENTITY_LIST &list) const { ELEM2D::copy_scan(list); }
void TEST_TRI::debug_ent(FILE *fp) const { ELEM2D::debug_ent(fp); }

namespace mesh_test {

// Null entries are skipped, but an entity listed twice would be lost twice.
void lose_all(std::vector<ENTITY *> const &ents) {
    for (ENTITY *e : ents)
        if (e != nullptr)
            e->lose();
}

// Null means that no name could be read or that none is registered under it. Otherwise the caller
// must still run fix_pointers.
ENTITY *restore_record() {
    char name[256];
    if (read_id(name, sizeof name) <= 0)
        return nullptr;
    restore_def const *r = find_restore_def(name);
    if (r == nullptr)
        return nullptr;
    return r->restore_function()();
}

// Replaces the number after each "scanlist " with one #, so "scanlist 12 x" becomes "scanlist #
// x". Without a number there, the text stays as it is.
std::string masked(std::string const &s) {
    std::string out;
    std::string const key = "scanlist ";
    size_t i = 0;
    while (i < s.size()) {
        if (s.compare(i, key.size(), key) == 0) {
            out += key;
            i += key.size();
            if (i < s.size() && (isdigit((unsigned char)s[i]) || s[i] == '-')) {
                out += '#';
                // Swallows the whole run of digits and minus signs, so -1 and 123 both leave a
                // single #.
                while (i < s.size() && (isdigit((unsigned char)s[i]) || s[i] == '-'))
                    ++i;
            }
        } else {
            out += s[i++];
        }
    }
    return out;
}

}  // namespace mesh_test
