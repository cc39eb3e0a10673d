#include "hidlines/phl_hd_model/view_model.h"

namespace {

constinit ENODE *first_node = nullptr;
constinit ENODE *last_node = nullptr;
constinit int node_count = 0;

}  // namespace

ENODE::ENODE(::position const &p, int k)
    : next(nullptr), number(node_count), kind(k), position(p), visibility(0), sedges(nullptr) {
    if (last_node)
        last_node->next = this;
    else
        first_node = this;
    last_node = this;
    ++node_count;
}

int ENODE::coincident_with(ENODE const *other) const {
    if (other == this)
        return 1;
    return other != nullptr && (position - other->position).len_sq() < resabs * resabs;
}

int ENODE::on_sface(SFACE const *sface) const {
    for (SEDGE_TO_NODE const *e = sedges; e; e = e->next)
        if (e->sedge && e->sedge->on_sface(sface))
            return 1;
    return 0;
}

int ENODE::on_hface(HFACE const *hface) const {
    for (SEDGE_TO_NODE const *e = sedges; e; e = e->next)
        if (e->sedge && e->sedge->on_hface(hface))
            return 1;
    return 0;
}

SEDGE_TO_NODE::SEDGE_TO_NODE(ENODE *node, SEDGE *s) : sedge(s), next(nullptr) {
    if (node->sedges == nullptr) {
        node->sedges = this;
    } else {
        next = node->sedges->next;
        node->sedges->next = this;
    }
}

ENODE *first_node_of_list() { return first_node; }
ENODE *last_node_of_list() { return last_node; }
int number_of_nodes() { return node_count; }

ENODE *node_with_number(int n) {
    for (ENODE *e = first_node; e; e = e->next)
        if (e->number == n)
            return e;
    return nullptr;
}

void delete_list_of_nodes() {
    first_node = nullptr;
    last_node = nullptr;
    node_count = 0;
}
