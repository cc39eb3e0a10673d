#pragma once
// What the attributes of the library hold: their own copies of names and strings (null kept
// as null), and the saved form and debug line of each kind of value.

#include <stdio.h>
#include <string.h>

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/heap/text_copy.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

namespace genattr_values {

inline void write_value(int v) { write_int(v); }
inline void write_value(double v) { write_real(v); }
inline void write_value(position const &v) { write_position(v); }
inline void write_value(vector const &v) { write_vector(v); }
inline void read_value(int &v) { v = read_int(); }
inline void read_value(double &v) { v = read_real(); }
inline void read_value(position &v) { v = read_position(); }
inline void read_value(vector &v) { v = read_vector(); }
inline void debug_value(int v, FILE *fp) { debug_int("value", v, fp); }
inline void debug_value(double v, FILE *fp) { debug_real("value", v, fp); }
inline void debug_value(position const &v, FILE *fp) { debug_field("value", v, fp); }
inline void debug_value(vector const &v, FILE *fp) { debug_field("value", v, fp); }

}  // namespace genattr_values
