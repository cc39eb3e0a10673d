/*
 * Implements an attribute level without data; lose passes straight on to ATTRIB.
 */
#include "kernel/geomhusk/attrib_zk.h"

ENTITY_DEF_LISTS(ATTRIB_ZK, ATTRIB, "zk", "zk", "ATTRIBUTE")
ENTITY_NO_FIELDS_DEF(ATTRIB_ZK, ATTRIB, "zk")

void ATTRIB_ZK_anchor() {}

ATTRIB_ZK::~ATTRIB_ZK() { check_destroy(); }

void ATTRIB_ZK::lose() { ATTRIB::lose(); }
