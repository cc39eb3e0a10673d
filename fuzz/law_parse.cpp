// One input parsed as a law text; a law that parses is given back again, and no law may be
// left alive.

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "fuzz/fuzz_support.h"
#include "kernel/kernapi/api/api_law.h"
#include "kernel/kernutil/law/law.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    fuzz::start_modeller_once();
    fuzz::clean_scope clean;
    int const alive = law::how_many_laws;
    {
        // A text ends at its first nul, as a C caller's would.
        std::string const text(reinterpret_cast<char const *>(data), size);
        law *f = nullptr;
        if (api_str_to_law(text.c_str(), &f, nullptr, 0).ok() && f)
            f->remove();
    }
    if (law::how_many_laws != alive) {
        fprintf(stderr, "fuzz: %d laws alive after the input, %d before\n", law::how_many_laws, alive);
        abort();
    }
    return 0;
}
