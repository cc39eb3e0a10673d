/*
 * Registers an extender that grows an intersection curve by extending its underlying definition.
 * The curve's limits are lifted first, and the definition is made unshared before it changes.
 * Requests and results are translated when the curve runs against its definition.
 */
#include "intersct/kernint/extend/ext_cur.h"

#include "intersct/kernint/extend/ext_int_cur_access.h"
#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/extend/extend_registry.h"
#include "kernel/kerngeom/intcur/intcurve.h"

namespace {
// Keyed by the intersection curve's type code.
curve_extend_calculator const intcurve_entry(11, intcurve_extender);
}  // namespace

void intcurve_extend_anchor() {}

interval intcurve_extender(curve &cu, interval const &request, int flag, extension_info &ext) {
    intcurve &ic = static_cast<intcurve &>(cu);
    ic.unlimit();
    interval const N = ic.param_range();
    int const closed = ic.closed() ? 1 : 0;
    // With N = [0, 1], a request of [0.2, 0.8] is contained; one unbounded on either side never
    // is.
    bool const contains = is_null_ref(request) || request.empty() ||
                          (!request.unbounded_below() && !request.unbounded_above() && !N.empty() &&
                           N.start_pt() <= request.start_pt() && N.end_pt() >= request.end_pt());
    if (contains || closed || ic.definition() == nullptr) {
        set_extension_statuses(ext, closed, closed);
        return N;
    }
    // Other holders of the definition keep what they had.
    ic.make_single_ref();
    extension_info local;
    // The swap below needs a real record even when the caller passes none.
    extension_info &rec = is_null_ref(ext) ? local : ext;
    interval result;
    // A request of [-3, 0] reaches the definition as [0, 3].
    if (ic.reversed()) {
        // The definition's low end is this curve's high end.
        result = -extend_int_cur(*ic.definition(), -request, flag, rec);
        int const lo = rec.start_status();
        rec.set_start_status(rec.end_status());
        rec.set_end_status(lo);
    } else {
        result = extend_int_cur(*ic.definition(), request, flag, rec);
    }
    int_cur_extension::stale(ic);
    return result;
}
