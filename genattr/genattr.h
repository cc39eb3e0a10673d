#pragma once
// Everything the generic attribute library exports.

#include "genattr/attrib_gen_typed.h"
#include "genattr/attrib_generic.h"
#include "genattr/genattr_start.h"
#include "genattr/named_attrib.h"
