#pragma once
// msh_sur: the definition of a mesh surface, shared by the surfaces that hold it. So far the
// parts its numbering needs: the first node and first element of its chains and its scan list.

#include "kernel/meshhusk/mesh/scan_list.h"

class P2NODE;
class ELEM2D;

class msh_sur {
    scan_list numbering_;
    P2NODE *node_;
    ELEM2D *element_;

public:
    msh_sur();
    virtual ~msh_sur();
    msh_sur(msh_sur const &) = delete;
    msh_sur &operator=(msh_sur const &) = delete;

    P2NODE *node() const { return node_; }
    void set_node(P2NODE *n) { node_ = n; }
    ELEM2D *element() const { return element_; }
    void set_element(ELEM2D *e) { element_ = e; }
    scan_list &get_scan_list() { return numbering_; }
};
