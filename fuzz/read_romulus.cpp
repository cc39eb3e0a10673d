// One input read as a transmit file: through a stream that records its closing, so that a
// file the reader left open is closed here; the body deleted; the reader's tables empty and
// no free-list item left in use afterwards.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/zk_husk/api/api_history.h"
#include "romulus/xmitread.h"

namespace {

struct source {
    uint8_t const *data;
    size_t size, at;
    bool closed;
};

ssize_t read_source(void *c, char *buf, size_t n) {
    auto *s = static_cast<source *>(c);
    size_t const k = std::min(n, s->size - s->at);
    memcpy(buf, s->data + s->at, k);
    s->at += k;
    return ssize_t(k);
}

int close_source(void *c) {
    static_cast<source *>(c)->closed = true;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    fuzz::start_modeller_once();
    static int const started = initialize_romulus();
    (void)started;
    fuzz::clean_scope clean;
    source s{data, size, 0, false};
    cookie_io_functions_t io = {};
    io.read = read_source;
    io.close = close_source;
    FILE *fp = fopencookie(&s, "r", io);
    if (fp == nullptr)
        return 0;
    BODY *body = nullptr;
    outcome const r = api_read_romulus(fp, 1.0, body);
    if (!s.closed)
        fclose(fp);
    if (r.ok() != (body != nullptr)) {
        fprintf(stderr, "fuzz: the outcome and the body disagree\n");
        abort();
    }
    if (body)
        api_del_entity(body);
    romulus_tables const &t = rom_tables();
    if (t.schema || t.records || t.first || t.file) {
        fprintf(stderr, "fuzz: the reader's tables were left filled\n");
        abort();
    }
    return 0;
}
