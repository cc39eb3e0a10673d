#include "kernel/meshhusk/surface/msh_sur.h"

msh_sur::msh_sur() : numbering_(this, nullptr), node_(nullptr), element_(nullptr) {}

msh_sur::~msh_sur() = default;
