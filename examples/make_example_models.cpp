// Writes the example models:
// - three entity pointers, two of them carrying attributes of the three organisation bases;
// - a block of six planar faces, 4 by 3 by 2 from the origin;
// - a cylinder (radius 1, height 2), a sphere (radius 1), a ring torus (radii 2 and 0.5), each
//   about the z axis through the origin;
// - the block with a through-hole of radius 0.75 along z about its middle;
// - three circles, wire bodies of one edge each, for `obri skin`;
// saved as text and as tagged binary (the first two also as old binary at version 105);
// - a transmit file of a unit cube for `obri romulus` (no part of the system writes that
//   format, so its text is the one the reader's tests were written with).
// Bodies are built with the topology constructors, as the tests build them: the system has no
// makers of primitive solids.
// Usage: make_example_models DIR

#include <stdio.h>

#include <functional>
#include <string>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/attrib/attrib_hbl.h"
#include "kernel/kerndata/attrib/attrib_kw.h"
#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kerndata/data/entity_ptr.h"
#include "kernel/kerndata/savres/file_info.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/position.h"
#include "tests/support/block_body.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/round_bodies.h"

namespace {

outcome make(ENTITY_LIST &list, std::function<void(ENTITY_LIST &)> const &build) {
    API_BEGIN
        build(list);
    API_END
    return result;
}

void entity_ptrs(ENTITY_LIST &list) {
    ENTITY_PTR *first = new ENTITY_PTR;
    new ATTRIB_SYS(first);
    new ATTRIB_HBL(first);
    ENTITY_PTR *second = new ENTITY_PTR(first);
    new ATTRIB_KW(second);
    ENTITY_PTR *third = new ENTITY_PTR(second);
    list.add(first);
    list.add(second);
    list.add(third);
}

// A circle of radius r about the z axis at height z: one edge from and to one vertex, in a wire.
BODY *circle_wire(double z, double r) {
    VERTEX *v = new VERTEX(new APOINT(position(r, 0, z)));
    auto *e = new EDGE(v, v, new ELLIPSE(position(0, 0, z), unit_vector(0, 0, 1), vector(r, 0, 0), 1.0), 0);
    v->add_edge(e);
    auto *c = new COEDGE(e, 0, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    auto *w = new WIRE(c, nullptr);
    c->set_wire(w);
    return new BODY(w);
}

bool save(std::string const &path, int text, int version, ENTITY_LIST const &list) {
    outcome v = api_save_version(version / 100, version % 100);
    FILE *fp = fopen(path.c_str(), "wb");
    if (!v.ok() || fp == nullptr) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        if (fp)
            fclose(fp);
        return false;
    }
    outcome r = api_save_entity_list(fp, text, list);
    fclose(fp);
    if (!r.ok()) {
        fprintf(stderr, "%s: %s\n", path.c_str(), find_err_ident(r.error_number()));
        return false;
    }
    return true;
}

char const cube_transmit_file[] =
    "Transmit file written by hand for the reader's tests\n"
    "\n"
    "  \n"
    "unit: mm\n"
    "second header line\n"
    "end of header\n"
    "9\n"
    "94 20\n"
    "HANDMADE 1 0\n"
    "8\n"
    "by 1\n"
    "  SE 3 -1\n"
    "SH 1\n"
    "  FS 3 -1\n"
    "FA 5\n"
    "  RV 1 1\n"
    "  SF 3 1\n"
    "  VR 3 -1\n"
    "  NM 5 1\n"
    "  SL 3 1\n"
    "VR 4\n"
    "  PT 3 1\n"
    "  BE 3 1\n"
    "  BV 3 1\n"
    "  FE 3 1\n"
    "ED 2\n"
    "  CU 3 1\n"
    "  RV 1 1\n"
    "CU 1\n"
    "  TR 3 1\n"
    "TR 3\n"
    "  TY 1 1\n"
    "  EQ 2 -1\n"
    "  TS 3 -1\n"
    "SF 2\n"
    "  TY 1 1\n"
    "  EQ 2 -1\n"
    "PT 1\n"
    "  CO 2 3\n"
    "1 1 6 24 24 12 12 6 8 1\n"
    "71 1 6 0 1 0 1 0 0 0\n"
    "34 58 0\n"
    "68 80\n"
    "31 94 55 30 55\n"
    "65 77\n"
    "28 89 52 27 52\n"
    "62 74\n"
    "25 87 49 28 49\n"
    "59 71\n"
    "22 93 46 21 46\n"
    "93 0 1 1\n"
    "56 63 1\n"
    "19 92 43 18 43\n"
    "90 1 1 0\n"
    "53 66 1\n"
    "16 93 40 15 40\n"
    "87 0 0 0\n"
    "50 65 0\n"
    "13 91 37 16 37\n"
    "84 1 6 0 1 0 0 1 0\n"
    "47 64 0\n"
    "10 89 34 9 34\n"
    "81 1 6 0 0 0 0 0 -1\n"
    "44 62 1\n"
    "7 0 85 1 25 face4 2\n"
    "78 1 6 1 0 0 0 0 1 0\n"
    "41 65 1\n"
    "4 0 82 1 13 face1 2\n"
    "75 1 6 1 0 1 0 1 0 0\n"
    "38 62 0\n"
    "1 1 2\n"
    "72 1 6 1 0 0 0 1 0 0\n"
    "35 59 0\n"
    "69 1 6 0 0 0 1 0 0 0\n"
    "32 92 56 31 56\n"
    "66 78\n"
    "29 88 53 32 53\n"
    "63 75\n"
    "26 91 50 25 50\n"
    "60 72\n"
    "23 94 47 22 47\n"
    "94 1 1 1\n"
    "57 69\n"
    "20 91 44 19 44\n"
    "91 0 0 1\n"
    "54 60 0\n"
    "17 87 41 20 41\n"
    "88 1 0 0\n"
    "51 61 0\n"
    "14 92 38 13 38\n"
    "85 1 6 0 0 0 -1 0 0\n"
    "48 68 1\n"
    "11 90 35 10 35\n"
    "82 1 6 0 0 1 0 0 1\n"
    "45 59 1\n"
    "8 0 86 1 29 face5 2\n"
    "79 1 6 0 1 0 0 0 1 0\n"
    "42 57 0\n"
    "5 0 83 1 17 face2 2\n"
    "76 1 6 0 1 1 1 0 0 0\n"
    "39 63 0\n"
    "2 6 3 4 5 6 7 8\n"
    "73 1 6 0 0 1 0 1 0 0\n"
    "36 60 1\n"
    "70 1 6 0 0 0 0 1 0 0\n"
    "33 57 1\n"
    "67 79\n"
    "30 90 54 29 54\n"
    "64 76\n"
    "27 93 51 26 51\n"
    "61 73\n"
    "24 90 48 23 48\n"
    "58 70\n"
    "21 89 45 24 45\n"
    "92 1 0 1\n"
    "55 68 0\n"
    "18 88 42 17 42\n"
    "89 0 1 0\n"
    "52 67 1\n"
    "15 94 39 14 39\n"
    "86 1 6 1 0 0 1 0 0\n"
    "49 58 1\n"
    "12 88 36 11 36\n"
    "83 1 6 0 0 0 0 -1 0\n"
    "46 67 0\n"
    "9 87 33 12 33\n"
    "80 1 6 1 1 0 0 0 1 0\n"
    "43 66 0\n"
    "6 0 84 1 21 face3 2\n"
    "77 1 6 0 0 0 0 0 1 0\n"
    "40 64 1\n"
    "3 0 81 1 9 face0 2\n"
    "74 1 6 0 0 1 1 0 0 0\n"
    "37 61 1\n";

bool write_text(std::string const &path, char const *text) {
    FILE *fp = fopen(path.c_str(), "wb");
    bool ok = fp != nullptr && fputs(text, fp) >= 0;
    if (fp != nullptr && fclose(fp) != 0)
        ok = false;
    if (!ok)
        fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

struct model {
    char const *name;
    std::function<void(ENTITY_LIST &)> build;
    bool old_binary;  // also at version 105
};

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_example_models DIR\n");
        return 1;
    }
    std::string const dir = argv[1];
    api_start_modeller(0);
    api_initialize_kernel();
    FileInfo info;
    info.set_product_id("OBRI example");
    info.set_units(1.0);
    api_set_file_info(3, info);
    model const models[] = {
        {"entity_ptrs", entity_ptrs, true},
        {"block",
         [](ENTITY_LIST &l) { l.add(obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body); }, true},
        {"cylinder", [](ENTITY_LIST &l) { l.add(obri_test::make_cylinder_body(1, 2).body); }, false},
        {"sphere", [](ENTITY_LIST &l) { l.add(obri_test::make_sphere_body(1).body); }, false},
        {"torus", [](ENTITY_LIST &l) { l.add(obri_test::make_torus_body(2, 0.5).body); }, false},
        {"holed_block", [](ENTITY_LIST &l) { l.add(obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.75).body); },
         false},
        {"circles",
         [](ENTITY_LIST &l) {
             l.add(circle_wire(0, 1));
             l.add(circle_wire(1, 1.5));
             l.add(circle_wire(2, 1));
         },
         false},
    };
    bool ok = true;
    for (model const &m : models) {
        ENTITY_LIST list;
        if (!make(list, m.build).ok()) {
            fprintf(stderr, "cannot make %s\n", m.name);
            ok = false;
            continue;
        }
        std::string const stem = dir + "/" + m.name;
        ok = save(stem + ".txt", 1, 300, list) && ok;
        ok = save(stem + ".bin", 0, 300, list) && ok;
        if (m.old_binary)
            ok = save(stem + "_105.bin", 0, 105, list) && ok;
    }
    ok = write_text(dir + "/cube.xmt", cube_transmit_file) && ok;
    api_terminate_kernel();
    return ok ? 0 : 1;
}
