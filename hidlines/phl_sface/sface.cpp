#include "hidlines/phl_hd_model/view_model.h"

namespace {

constinit phl_record_list<SFACE> sfaces;

}  // namespace

SFACE::SFACE(HFACE *h, SLOOP *l)
    : next(nullptr), hface(h), next_of_hface(nullptr), sloop(l), sense(0), uv_box(), xy_box(), z_int() {
    if (h) {
        next_of_hface = h->sfaces;
        h->sfaces = this;
    }
    if (l)
        l->sface = this;
    sfaces.append(this);
}

SFACE *first_sface_of_list() { return sfaces.first; }
SFACE *last_sface_of_list() { return sfaces.last; }

void delete_list_of_sfaces() { sfaces.clear(); }
