#pragma once
// The face-removal library: its counted start and stop, its message module, and the removal
// of faces whose gap closes on the extended and intersected neighbours.

#include "facedrop/api/face_removal_life.h"
#include "facedrop/api/facedrop_errmod.h"
#include "facedrop/api/remove_faces.h"
