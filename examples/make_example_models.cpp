// Writes the example models: three entity pointers, two of them carrying attributes of the three
// organisation bases, and a block body of six planar faces; each saved as text, as tagged
// binary and as old binary at version 105.
// Usage: make_example_models DIR

#include <stdio.h>

#include <string>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/attrib/attrib_hbl.h"
#include "kernel/kerndata/attrib/attrib_kw.h"
#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kerndata/data/entity_ptr.h"
#include "kernel/kerndata/savres/file_info.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/position.h"
#include "tests/support/block_body.h"

namespace {

outcome make_model(ENTITY_LIST &list) {
    API_BEGIN
        ENTITY_PTR *first = new ENTITY_PTR;
        new ATTRIB_SYS(first);
        new ATTRIB_HBL(first);
        ENTITY_PTR *second = new ENTITY_PTR(first);
        new ATTRIB_KW(second);
        ENTITY_PTR *third = new ENTITY_PTR(second);
        list.add(first);
        list.add(second);
        list.add(third);
    API_END
    return result;
}

// The block the tests build: 4 by 3 by 2 with a corner at the origin.
outcome make_block(ENTITY_LIST &list) {
    API_BEGIN
        list.add(obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body);
    API_END
    return result;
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
    ENTITY_LIST list, block;
    if (!make_model(list).ok() || !make_block(block).ok())
        return 1;
    bool ok = save(dir + "/entity_ptrs.txt", 1, 300, list) && save(dir + "/entity_ptrs.bin", 0, 300, list) &&
              save(dir + "/entity_ptrs_105.bin", 0, 105, list) && save(dir + "/block.txt", 1, 300, block) &&
              save(dir + "/block.bin", 0, 300, block) && save(dir + "/block_105.bin", 0, 105, block);
    api_terminate_kernel();
    return ok ? 0 : 1;
}
