// Every library's umbrella header in one translation unit, and every library linked into one
// program: two libraries that declare one name differently fail this build.

#include <gtest/gtest.h>
#include <link.h>
#include <string.h>

#include <set>
#include <sstream>
#include <string>

#include "kernel/solidcore.h"
#include "intersct/crossings.h"
#include "outside/nurbkit/nurbkit.h"
#include "outside/win32/windows.h"
#include "outside/tesskit/tesskit.h"
#include "outside/renderware/renderware.h"
#include "outside/buildkit/buildkit.h"
#include "outside/topokit/topokit.h"
#include "outside/patchkit/patchkit.h"
#include "outside/pathkit/pathkit.h"
#include "outside/boolkit/boolkit.h"
#include "outside/roundkit/roundkit.h"
#include "facedrop/facedrop.h"
#include "facemover/facemover.h"
#include "offset/spacer.h"
#include "lofter/lofter.h"
#include "operator/opkit.h"
#include "renderkit/renderkit.h"
#include "viewkit/viewkit.h"
#include "genattr/genattr.h"
#include "part/partbook.h"
#include "persistid/persistid.h"
#include "hidlines/hidlines.h"
#include "romulus/xmitread.h"
#include "rwlink/rwlink.h"
#include "gllink/gllink.h"
#include "tests/support/modeller_fixture.h"

namespace {

int note_object(dl_phdr_info *info, size_t, void *data) {
    char const *slash = strrchr(info->dlpi_name, '/');
    static_cast<std::set<std::string> *>(data)->insert(slash ? slash + 1 : info->dlpi_name);
    return 0;
}

using AllLibraries = ModellerTest;

// Each library is loaded (none dropped by the linker) and the modeller starts and stops with
// all of them in one process.
TEST_F(AllLibraries, EveryLibraryIsLoaded) {
    std::set<std::string> loaded;
    dl_iterate_phdr(note_object, &loaded);
    std::istringstream names(OBRI_ALL_LIBRARY_FILES);
    std::string name;
    int count = 0;
    while (std::getline(names, name, ',')) {
        ++count;
        EXPECT_EQ(loaded.count(name), 1u) << name;
    }
    EXPECT_GE(count, 26);
}

}  // namespace
