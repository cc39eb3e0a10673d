#pragma once
// The structural pass over the records of a restore, run once after fix-up and before any
// walker: every chain of the topology (lumps, shells, subshells, faces, loops, coedges, wires,
// attributes) ends, or closes on its start, within the number of records; every child's owner
// names its parent; subshell trees are trees; partner rings close. A break is a damaged file:
// BAD_ENTITY_ID. Each walk is bounded by the record count, never by the chain itself.

#include "kernel/kerndata/data/entity_fwd.h"

void check_restored_structure(ENTITY **ents, int count);

// The attribute chains of records kept outside the file's record array (the nodes, elements
// and attributes a mesh restores inside its own record): every chain ends within the number of
// records, every attribute's owner holds the chain it is in, and every attribute is in one.
// A break is a damaged file: BAD_ENTITY_ID.
void check_restored_attribute_chains(ENTITY *const *records, int count);
