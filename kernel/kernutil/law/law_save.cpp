#include "kernel/kernutil/law/law_save.h"

#include <math.h>
#include <string.h>

#include <memory>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/law/binary_law.h"
#include "kernel/kernutil/law/data_law.h"
#include "kernel/kernutil/law/integrate_law.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_data.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/law_law_data.h"
#include "kernel/kernutil/law/law_parser.h"
#include "kernel/kernutil/law/multiple_law.h"
#include "kernel/kernutil/law/path_law_data.h"
#include "kernel/kernutil/law/shift_law.h"
#include "kernel/kernutil/law/surface_law_data.h"
#include "kernel/kernutil/law/transform_law_data.h"
#include "kernel/kernutil/law/unary_law.h"
#include "kernel/kernutil/law/wire_law_data.h"

namespace {

// Items held for a stretch of code, one use each, given back when the holder goes (also when
// an error unwinds). Grows as items arrive, so a count read from a file sizes nothing.
class item_uses {
    law_data **v_ = nullptr;
    int n_ = 0;
    int cap_ = 0;

public:
    item_uses() = default;
    item_uses(law_data **items, int n) : v_(items), n_(n), cap_(n) {}
    ~item_uses() {
        for (int i = 0; i < n_; ++i)
            if (v_[i])
                v_[i]->remove();
        delete[] v_;
    }
    item_uses(item_uses const &) = delete;
    item_uses &operator=(item_uses const &) = delete;
    void push(law_data *d) {
        if (n_ == cap_) {
            int const grown = cap_ < 4 ? 4 : 2 * cap_;
            law_data **w = new law_data *[grown];
            for (int i = 0; i < n_; ++i)
                w[i] = v_[i];
            delete[] v_;
            v_ = w;
            cap_ = grown;
        }
        v_[n_++] = d;
    }
    law_data **data() { return v_; }
    int size() const { return n_; }
};

// A text of new[] storage, freed when the holder goes.
struct text_hold {
    char *t;
    explicit text_hold(char *s) : t(s) {}
    ~text_hold() { delete[] t; }
    text_hold(text_hold const &) = delete;
    text_hold &operator=(text_hold const &) = delete;
};

// Whether the tree holds a law whose text reads back as another law.
bool unsaveable(law *l) {
    if (!l)
        return false;
    if (l->isa(integrate_law::id()) || l->isa(shift_law::id()))
        return true;
    if (l->isa(unary_law::id()))
        return unsaveable(static_cast<unary_law *>(l)->fsub());
    if (l->isa(binary_law::id()))
        return unsaveable(static_cast<binary_law *>(l)->fleft()) || unsaveable(static_cast<binary_law *>(l)->fright());
    if (l->isa(multiple_law::id())) {
        multiple_law *m = static_cast<multiple_law *>(l);
        for (int i = 0; i < m->fsize(); ++i)
            if (unsaveable(m->fsub(i)))
                return true;
        return false;
    }
    if (l->isa(unary_data_law::id())) {
        law_law_data *d = dynamic_cast<law_law_data *>(static_cast<unary_data_law *>(l)->fdata());
        return d && unsaveable(d->data_law());
    }
    if (l->isa(multiple_data_law::id())) {
        multiple_data_law *m = static_cast<multiple_data_law *>(l);
        for (int i = 0; i < m->fsize(); ++i) {
            law_law_data *d = dynamic_cast<law_law_data *>(m->fdata()[i]);
            if (d && unsaveable(d->data_law()))
                return true;
        }
    }
    return false;
}

// Whether the text parses back with its items (quietly refused when it does not).
bool reads_back(char const *text, law_data **items, int n) {
    law *back = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        back = str_to_law(text, items, n);
    EXCEPTION_CATCH(false)
        back = nullptr;
    EXCEPTION_END_NO_RESIGNAL
    }
    if (!back)
        return false;
    back->remove();
    return true;
}

// A curve read from the stream, freed when the holder goes.
struct curve_hold {
    curve *c;
    explicit curve_hold(curve *k) : c(k) {}
    ~curve_hold() { delete c; }
    curve_hold(curve_hold const &) = delete;
    curve_hold &operator=(curve_hold const &) = delete;
};

law_data *restore_wire_item() {
    int const n = read_int();
    if (n < 0)
        sys_error(RESTORE_NO_INT);
    // Pieces are kept as they arrive: an overstated count ends in the stream's error.
    struct pieces {
        curve **curves = nullptr;
        double *starts = nullptr;
        double *scales = nullptr;
        interval *ranges = nullptr;
        int n = 0;
        int cap = 0;
        ~pieces() {
            for (int i = 0; i < n; ++i)
                delete curves[i];
            delete[] curves;
            delete[] starts;
            delete[] scales;
            delete[] ranges;
        }
        void grow() {
            int const to = cap < 4 ? 4 : 2 * cap;
            curve **c = new curve *[to];
            double *st = new double[to];
            double *sc = new double[to];
            interval *r = new interval[to];
            for (int i = 0; i < n; ++i) {
                c[i] = curves[i];
                st[i] = starts[i];
                sc[i] = scales[i];
                r[i] = ranges[i];
            }
            delete[] curves;
            delete[] starts;
            delete[] scales;
            delete[] ranges;
            curves = c;
            starts = st;
            scales = sc;
            ranges = r;
            cap = to;
        }
    } p;
    for (int i = 0; i < n; ++i) {
        curve_hold c(restore_curve());
        double const start = read_real();
        double const scale = read_real();
        interval const range = read_interval();
        if (p.n == p.cap)
            p.grow();
        p.curves[p.n] = c.c;
        c.c = nullptr;
        p.starts[p.n] = start;
        p.scales[p.n] = scale;
        p.ranges[p.n] = range;
        ++p.n;
    }
    // A scale of 0 (or not a number) would divide the path's end by zero.
    for (int i = 0; i < p.n; ++i)
        if (!isfinite(p.scales[i]) || p.scales[i] == 0.0)
            sys_error(RESTORE_NO_REAL);
    return new wire_law_data(p.curves, p.starts, p.scales, p.ranges, p.n);
}

}  // namespace

void law::save() {
    if (unsaveable(this))
        sys_error(LAW_NO_SAVE);
    law_data **listed = nullptr;
    int n = 0;
    text_hold text(string_and_data(&listed, &n, 1));
    item_uses items(listed, n);
    // Items without a saved form are refused before anything is written.
    for (int i = 0; i < n; ++i) {
        law_data *d = items.data()[i];
        if (!dynamic_cast<curve_law_data *>(d) && !dynamic_cast<wire_law_data *>(d) &&
            !dynamic_cast<surface_law_data *>(d) && !dynamic_cast<transform_law_data *>(d))
            sys_error(LAW_DATA_SAVE);
    }
    if (!text.t || !reads_back(text.t, items.data(), items.size()))
        sys_error(LAW_NO_SAVE);
    write_string(text.t);
    write_newline(1);
    write_int(n);
    write_newline(1);
    for (int i = 0; i < n; ++i)
        items.data()[i]->save();
}

law *restore_law() {
    int length = 0;
    text_hold text(read_string(length));
    int const n = read_int();
    if (n < 0)
        sys_error(RESTORE_NO_INT);
    item_uses items;
    for (int i = 0; i < n; ++i)
        items.push(restore_law_data());
    return checked_str_to_law(text.t ? text.t : "", items.data(), items.size());
}

law_data *restore_law_data() {
    int length = 0;
    text_hold tag(read_string(length));
    char const *t = tag.t ? tag.t : "";
    if (strcmp(t, "TRANS") == 0) {
        transf const tr = read_transf();
        return new transform_law_data(&tr);
    }
    if (strcmp(t, "WIRE") == 0)
        return restore_wire_item();
    if (strcmp(t, "EDGE") == 0) {
        curve_hold c(restore_curve());
        double const start = read_real();
        double const end = read_real();
        return new curve_law_data(c.c, start, end);
    }
    if (strcmp(t, "SURF") == 0) {
        std::unique_ptr<surface> s(restore_surface());
        interval const u = read_interval();
        interval const v = read_interval();
        return new surface_law_data(s.get(), &u, &v);
    }
    sys_error(LAW_DATA_UNKNOWN);
    return nullptr;
}
