#pragma once
// Small meshes for the mesh building blocks: a three-node surface element of the tests' own
// (TEST_TRI, registered under "2d"), owners standing in for the surface and curve
// definitions, text and binary streams for mesh records, and the losing of what a test made.

#include <string>
#include <vector>

#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/surface/msh_sur.h"
#include "tests/kernel/kerndata/data/test_entities.h"

ENTITY_DECLARATIONS(TEST_TRI, 3)

// A triangle holding its three nodes and neighbours; index functions give null out of range
// and lookup_node -1 for a foreign node, as a real triangle does. Its curvature is fixed:
// 2 along (1, 0, 0) and 5 along (0, 1, 0), so that cross curvatures have closed forms.
class TEST_TRI : public ELEM2D {
    NODE *nodes_[3];
    ELEM2D *neighbours_[3];

    ENTITY_FUNCTIONS(TEST_TRI)

protected:
    ~TEST_TRI() override;
    void private_set_node(int i, NODE *n) override;
    void private_set_element(int i, ELEM2D *e) override;

public:
    TEST_TRI();
    TEST_TRI(NODE *a, NODE *b, NODE *c);
    TEST_TRI(TEST_TRI const &) = default;
    TEST_TRI &operator=(TEST_TRI const &) = default;

    void save(scan_list &numbering) const override;
    ELEM *copy(scan_list &source) const override;
    int node_count() const override { return 3; }
    int element_count() const override { return 3; }
    NODE *index_node(int i) const override { return i >= 0 && i < 3 ? nodes_[i] : nullptr; }
    ELEM2D *index_element(int i) const override { return i >= 0 && i < 3 ? neighbours_[i] : nullptr; }
    int lookup_node(NODE const *n) const override;
    int lookup_element(ELEM const *e) const override;
    void set_node(int i, NODE *n) override;
    void set_element(int i, ELEM2D *e) override;
    surf_princurv eval_curv(par_pos const &uv) const override;
};

namespace mesh_test {

// A surface definition standing in for the mesh surface kinds. Its chains belong to the test,
// which loses them itself: the owner never loses them.
class test_msh_sur : public msh_sur {
public:
    test_msh_sur() { set_lost(1); }
    msh_sur *copy(ENTITY_LIST const & = NULL_REF) const override { return nullptr; }
    msh_sur *copy_pointers() const override { return nullptr; }
    char const *type_name() const override { return "testsur"; }
    void save(ENTITY_LIST &) const override {}
    void debug(char const *, int, FILE *) const override {}
};

// Loses every entity given (logging off: freed at once).
void lose_all(std::vector<ENTITY *> const &ents);

// What write(fp) puts through a text stream.
template <class F>
std::string text_of(F write) {
    entity_test::captured_file out;
    QtxFile file(out.fp());
    FileInterface *previous = get_savres_file();
    int const version = save_version_number;
    // References are written in their marked form, as every current save does.
    save_version_number = 300;
    set_savres_file(&file);
    write();
    set_savres_file(previous);
    save_version_number = version;
    return out.text();
}

// Runs read() with the text as the active stream.
template <class F>
void reading(std::string const &text, F read) {
    entity_test::captured_file in;
    fputs(text.c_str(), in.fp());
    rewind(in.fp());
    QtxFile file(in.fp());
    FileInterface *previous = get_savres_file();
    int const version = restore_version_number;
    // Read as the current save writes it (text_of).
    restore_version_number = 300;
    set_savres_file(&file);
    read();
    set_savres_file(previous);
    restore_version_number = version;
}

// Restores one mesh record of the stream: its type chain, then the registered reader.
ENTITY *restore_record();

// The text with every run of digits after "scanlist " replaced by "#".
std::string masked(std::string const &s);

}  // namespace mesh_test
