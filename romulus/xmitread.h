#pragma once
// Everything the transmit-file reader exports.

#include "romulus/romcon/romcon_errmod.h"
#include "romulus/romcon/romulus_geometry.h"
#include "romulus/romcon/romulus_read.h"
