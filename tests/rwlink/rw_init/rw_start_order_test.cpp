// The driver's start and stop reach each library below it once, in its order: the libraries'
// start and stop calls are stood in for here, logging each call and forwarding to the real one.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intersct/interface/intersectors.h"
#include "outside/tesskit/faceter_life.h"
#include "part/pmhusk/pm_api.h"
#include "renderkit/intrface/render_start.h"
#include "rwlink/rw_init/rw_init.h"
#include "tests/support/modeller_fixture.h"
#include "viewkit/gi/graphic_interaction.h"

namespace {

std::vector<std::string> *calls = nullptr;

int forward(char const *name, char const *symbol) {
    if (calls != nullptr)
        calls->push_back(name);
    auto const real = (int (*)())dlsym(RTLD_NEXT, symbol);
    return real();
}

}  // namespace

#define LOGGED(NAME, SYMBOL) \
    int NAME() { return forward(#NAME, SYMBOL); }

LOGGED(initialize_rendering, "_Z20initialize_renderingv")
LOGGED(terminate_rendering, "_Z19terminate_renderingv")
LOGGED(initialize_graphic_interaction, "_Z30initialize_graphic_interactionv")
LOGGED(terminate_graphic_interaction, "_Z29terminate_graphic_interactionv")
LOGGED(initialize_faceter, "_Z18initialize_faceterv")
LOGGED(terminate_faceter, "_Z17terminate_faceterv")
LOGGED(initialize_part_manager, "_Z23initialize_part_managerv")
LOGGED(terminate_part_manager, "_Z22terminate_part_managerv")
LOGGED(initialize_intersectors, "_Z23initialize_intersectorsv")
LOGGED(terminate_intersectors, "_Z22terminate_intersectorsv")

namespace {

class RwStartOrder : public ModellerTest {};

TEST_F(RwStartOrder, EachLibraryInTheDriversOrder) {
    std::vector<std::string> log;
    calls = &log;
    ASSERT_EQ(initialize_renderware_rendering(), 1);
    ASSERT_EQ(initialize_renderware_rendering(), 1);
    // The first of two stops stops nothing.
    EXPECT_EQ(terminate_renderware_rendering(), 1);
    std::vector<std::string> const starts = log;
    log.clear();
    EXPECT_EQ(terminate_renderware_rendering(), 1);
    calls = nullptr;
    // The driver's own calls in its order, with the graphic interaction library's own three
    // (rendering, faceter, intersectors) inside its call: each library is reached more than once
    // and is counted, so each starts and stops once.
    std::vector<std::string> const want_starts = {
        "initialize_rendering", "initialize_graphic_interaction", "initialize_rendering",
        "initialize_faceter",   "initialize_intersectors",        "initialize_faceter",
        "initialize_part_manager", "initialize_intersectors"};
    std::vector<std::string> const want_stops = {
        "terminate_rendering", "terminate_graphic_interaction", "terminate_rendering",
        "terminate_faceter",   "terminate_intersectors",        "terminate_faceter",
        "terminate_part_manager", "terminate_intersectors"};
    EXPECT_EQ(starts, want_starts);
    EXPECT_EQ(log, want_stops);
}

}  // namespace
