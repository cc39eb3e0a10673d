#pragma once
#include "kernel/kernutil/spline/bs_owners.h"
