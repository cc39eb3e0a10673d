#include "kernel/meshhusk/mesh/com_cur.h"

com_cur::com_cur() : numbering_(nullptr, this), element_(nullptr) {}

com_cur::~com_cur() = default;
