/*
 * Creates cosedges, appends them to one file-wide list and links those of the same sedge into a
 * ring through partner.
 */
#include "hidlines/phl_hd_model/view_model.h"

namespace {

constinit phl_record_list<COSEDGE> cosedges;

}  // namespace

COSEDGE::COSEDGE(SEDGE *s, int sn)
    : next(nullptr), sedge(s), sloop(nullptr), partner(this), next_in_loop(nullptr), prev_in_loop(nullptr),
      sense(sn) {
    cosedges.append(this);
    if (s->cosedge == nullptr) {
        s->cosedge = this;
    } else {
        // The newcomer goes second: ring A, B becomes A, C, B.
        partner = s->cosedge->partner;
        s->cosedge->partner = this;
    }
}

COSEDGE *first_cosedge_of_list() { return cosedges.first; }
COSEDGE *last_cosedge_of_list() { return cosedges.last; }

void delete_list_of_cosedges() { cosedges.clear(); }
