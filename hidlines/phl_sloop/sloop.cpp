#include "hidlines/phl_hd_model/view_model.h"

namespace {

constinit phl_record_list<SLOOP> sloops;

bool curveless(COSEDGE const *c) { return c->sedge == nullptr || c->sedge->hedge == nullptr || c->sedge->hedge->curve == nullptr; }

}  // namespace

SLOOP::SLOOP(COSEDGE *given) : next(nullptr), sface(nullptr), next_of_sface(nullptr), cosedge(given), kind(0) {
    // One round of the ring as it stands, counted first: taking pieces out changes the links
    // the walk would otherwise stop on.
    int round = 0;
    if (given) {
        COSEDGE const *c = given;
        do {
            ++round;
            c = c->next_in_loop;
        } while (c && c != given);
    }
    COSEDGE *c = given;
    for (int i = 0; i < round && c; ++i) {
        COSEDGE *following = c->next_in_loop;
        c->sloop = this;
        if (curveless(c)) {
            COSEDGE *before = c->prev_in_loop;
            if (before)
                before->next_in_loop = following;
            if (following)
                following->prev_in_loop = before;
            if (c == cosedge)
                cosedge = before == c ? nullptr : before;
        }
        c = following;
    }
    // A ring of curveless pieces only leaves none.
    if (cosedge && curveless(cosedge))
        cosedge = nullptr;

    sloops.append(this);
}

SLOOP *first_sloop_of_list() { return sloops.first; }
SLOOP *last_sloop_of_list() { return sloops.last; }

void delete_list_of_sloops() { sloops.clear(); }
