#pragma once
// A point carrying one attribute of every generic and named kind (the pointer and entity kinds
// referring to a second point), for the program's tests and the fuzz seeds. Make it inside a
// board; both points go into the list.

#include "genattr/genattr.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/list/entity_list.h"

namespace obri_test {

inline void make_app_attributes_model(ENTITY_LIST &list) {
    APOINT *p = new APOINT(position(0, 0, 0));
    APOINT *q = new APOINT(position(1, 2, 3));
    new ATTRIB_GENERIC(p);
    new ATTRIB_GEN_NAME(p, "name", SplitCopy, MergeKeepOne, TransApply);
    new ATTRIB_GEN_INTEGER(p, "integer", 7, SplitLose, MergeKeepAll, TransLose);
    new ATTRIB_GEN_REAL(p, "real", 0.25, SplitCustom, MergeCustom, TransCustom);
    new ATTRIB_GEN_STRING(p, "string", "text");
    new ATTRIB_GEN_POSITION(p, "position", position(1, 2, 3));
    new ATTRIB_GEN_VECTOR(p, "vector", vector(0, 0, 1));
    new ATTRIB_GEN_POINTER(p, "pointer", q);
    new ATTRIB_GEN_ENTITY(p, "entity", q, SplitKeep, MergeKeepLost);
    new NAMED_ATTRIB(p, "tag");
    new NAMED_INT_ATTRIB(p, "int", 3);
    new NAMED_LOGICAL_ATTRIB(p, "logical", 1);
    new NAMED_REAL_ATTRIB(p, "real", 1.5);
    new NAMED_STRING_ATTRIB(p, "string", "named");
    new NAMED_POS_ATTRIB(p, "position", position(4, 5, 6));
    new NAMED_VEC_ATTRIB(p, "vector", vector(1, 0, 0));
    list.add(p);
    list.add(q);
}

}  // namespace obri_test
