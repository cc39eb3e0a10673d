/*
 * Keeps the library's single state, opens and closes the library, and writes its diagnostics. The
 * state and the object registry are statics inside functions, made on first use, so they are ready
 * whichever file asks first. Closing empties the registry kind by kind and then resets the state.
 * The last functions report live counts and settings.
 */
#include "outside/renderware/rw_library.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "outside/renderware/renderware_test.h"
#include "outside/renderware/rw_objects.h"

namespace {

struct library_state {
    bool open = false;
    std::string search_path;
    std::string prefix;
    int first_setting = 0;
    int second_setting = 0;
};

library_state &library() {
    static library_state state;
    return state;
}

}  // namespace

namespace rw_inner {

registry &objects() {
    static registry r;
    return r;
}

bool library_open() { return library().open; }

// The pointer is good only until the path next changes, which closing the library also does.
char const *search_path() { return library().search_path.c_str(); }

// Takes a printf format, so the arguments must match it. With the prefix "app", a line reads "app
// material destroyed twice"; an empty prefix adds no leading space.
void diagnostic(char const *format, ...) {
    std::string const &prefix = library().prefix;
    if (!prefix.empty())
        fprintf(stderr, "%s ", prefix.c_str());
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
}

// Does not return. The flush comes first because abort need not write out buffered text.
void programming_error(char const *what) {
    diagnostic("programming error: %s", what);
    fflush(stderr);
    abort();
}

}  // namespace rw_inner


extern "C" {

int RwOpen(char const *device) {
    // The comparison is exact, case included.
    if (device == nullptr || strcmp(device, "MSWindows") != 0)
        return 0;
    library().open = true;
    return 1;
}

void RwClose(void) {
    if (!library().open)
        return;
    // Scenes and cameras hold nothing they own; then clumps, whose polygons give back the
    // materials they hold.
    rw_inner::close_scenes();
    rw_inner::close_cameras();
    rw_inner::close_modelling();
    rw_inner::close_clumps();
    rw_inner::close_materials();
    rw_inner::close_lights();
    rw_inner::close_rasters();
    rw_inner::close_matrices();
    // The reset comes last, so library_open() still answers true while the objects are being
    // closed.
    library() = library_state();
}

char *RwGetSearchPath(char *buffer, int size) {
    if (buffer == nullptr || size < 1)
        return nullptr;
    std::string const &path = library().search_path;
    // Leaves room for the terminator: a path of 9 characters and a size of 5 copy 4 characters and
    // put the null at index 4. The check on size above keeps size - 1 from going negative.
    size_t n = path.size() < size_t(size - 1) ? path.size() : size_t(size - 1);
    memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return buffer;
}

int RwSetSearchPath(char const *path, int flag) {
    if (path == nullptr)
        return 0;
    std::string &kept = library().search_path;
    // With "a" kept, adding "b" gives "a;b"; with nothing kept, the path is taken as it is, so no
    // stray ';' leads it. An empty path clears the kept one under flag 1 and changes nothing under
    // another flag.
    if (flag == 1 || kept.empty())
        kept = path;
    else if (*path != '\0')
        kept = kept + ";" + path;
    return 1;
}

int RwSetMessagePrefix(char const *prefix) {
    if (prefix == nullptr)
        return 0;
    library().prefix = prefix;
    return 1;
}

int RwSetFirstLibrarySetting(int value) {
    library().first_setting = value;
    return 1;
}

int RwSetSecondLibrarySetting(int value) {
    library().second_setting = value;
    return 1;
}

}

rw_live_counts rw_live_objects() {
    rw_inner::registry const &r = rw_inner::objects();
    // Clumps and polygons are running counters that making and destroying must keep in step;
    // materials, lights, rasters, textures, scenes and cameras are container sizes. The order must
    // match the fields of rw_live_counts.
    return {r.clumps, r.polygons, long(r.materials.size()), long(r.lights.size()), long(r.rasters.size()),
            long(r.textures.size()), long(rw_inner::scratch_in_use()), long(r.scenes.size()),
            long(r.cameras.size())};
}

bool rw_is_open() { return library().open; }
char const *rw_message_prefix() { return library().prefix.c_str(); }
int rw_first_library_setting() { return library().first_setting; }
int rw_second_library_setting() { return library().second_setting; }
