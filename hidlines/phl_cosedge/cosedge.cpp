#include "hidlines/phl_hd_model/view_model.h"

namespace {

constinit COSEDGE *first_cosedge = nullptr;
constinit COSEDGE *last_cosedge = nullptr;

}  // namespace

COSEDGE::COSEDGE(SEDGE *s, int sn)
    : next(nullptr), sedge(s), sloop(nullptr), partner(this), next_in_loop(nullptr), prev_in_loop(nullptr),
      sense(sn) {
    if (last_cosedge)
        last_cosedge->next = this;
    else
        first_cosedge = this;
    last_cosedge = this;
    if (s->cosedge == nullptr) {
        s->cosedge = this;
    } else {
        partner = s->cosedge->partner;
        s->cosedge->partner = this;
    }
}

COSEDGE *first_cosedge_of_list() { return first_cosedge; }
COSEDGE *last_cosedge_of_list() { return last_cosedge; }

void delete_list_of_cosedges() {
    first_cosedge = nullptr;
    last_cosedge = nullptr;
}
