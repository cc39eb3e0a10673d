#pragma once
// Everything the persistent identifier library exports.

#include "persistid/attrib_pid.h"
#include "persistid/persistid_api.h"
#include "persistid/pid_base.h"
