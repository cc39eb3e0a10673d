/*
 * Walks a header chain, reading next before each header and its records are freed.
 */
#include "intersct/zk_husk/utils/delete_ff_header.h"

#include "intersct/kerndata/makeint/ff_int.h"

void zk_delete_ff_header(ff_header *chain) {
    while (chain) {
        ff_header *next = chain->next;
        delete_ff_int_list(chain->ff_list);
        delete chain;
        chain = next;
    }
}
