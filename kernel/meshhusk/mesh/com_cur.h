#pragma once
// com_cur: the definition of a composite mesh curve, shared by the curves that hold it. So far
// the parts its numbering needs: the first element of its chain and its scan list.

#include "kernel/meshhusk/mesh/scan_list.h"

class ELEM1D;

class com_cur {
    scan_list numbering_;
    ELEM1D *element_;

public:
    com_cur();
    ~com_cur();
    com_cur(com_cur const &) = delete;
    com_cur &operator=(com_cur const &) = delete;

    ELEM1D *element() const { return element_; }
    void set_element(ELEM1D *e) { element_ = e; }
    scan_list &get_scan_list() { return numbering_; }
};
