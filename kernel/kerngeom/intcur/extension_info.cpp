/*
 * Provides the sentinel objects that represent an omitted extension record or curve definition,
 * including a curve kind of type 0 that does nothing.
 */
#include "kernel/kerngeom/intcur/extension_info.h"

#include "kernel/kerngeom/intcur/int_cur.h"

namespace {

extension_info null_extension_info;

// A definition with nothing in it; it is never evaluated, saved or split.
class null_int_cur final : public int_cur {
public:
    int type() const override { return 0; }
    char const *type_name() const override { return "null_int_cur"; }
    subtrans_object *copy() const override { return nullptr; }
    void debug(char const *, int, FILE *) const override {}
    void split(double, position const &, int_cur **const pieces) override {
        pieces[0] = nullptr;
        pieces[1] = nullptr;
    }
};

}  // namespace

template <>
extension_info &null_ref_object<extension_info>() {
    return null_extension_info;
}

template <>
int_cur &null_ref_object<int_cur>() {
    // Built on the first call, so code running during static initialisation already finds it
    // constructed.
    static null_int_cur sentinel;
    return sentinel;
}
