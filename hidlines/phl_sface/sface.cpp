#include "hidlines/phl_hd_model/view_model.h"

namespace {

constinit SFACE *first_sface = nullptr;
constinit SFACE *last_sface = nullptr;

}  // namespace

SFACE::SFACE(HFACE *h, SLOOP *l)
    : next(nullptr), hface(h), next_of_hface(nullptr), sloop(l), sense(0), uv_box(), xy_box(), z_int() {
    if (h) {
        next_of_hface = h->sfaces;
        h->sfaces = this;
    }
    if (l)
        l->sface = this;
    if (last_sface)
        last_sface->next = this;
    else
        first_sface = this;
    last_sface = this;
}

SFACE *first_sface_of_list() { return first_sface; }
SFACE *last_sface_of_list() { return last_sface; }

void delete_list_of_sfaces() {
    first_sface = nullptr;
    last_sface = nullptr;
}
