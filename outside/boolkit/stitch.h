#pragma once
// Joining a second sheet body into the first along coincident edges.

#include "kernel/kernapi/api/outcome.h"

class BODY;

// Every free coedge of the second body's faces (no partner) whose edge lies on the edge of a
// free coedge of the first body's faces, both bodies seen in model space, is paired with it;
// a pair must run in opposite directions, so that the joined faces keep one outward side. With
// at least one pair and no pair running the same way, the second body's faces move into the
// first body's first shell, in the first body's frame, each pair becomes partners on the first
// body's edge (zk_make_partners) and the second body goes. Otherwise BOOL_NO_STITCH, the model
// unchanged: every pair is checked before anything changes. The flag (always 0) is not used.
outcome api_stitch(BODY *b1, BODY *b2, int flag);
