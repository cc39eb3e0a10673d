// A pipe surface whose radius is beyond what its refit can measure (2.7e154): restored, saved and
// restored again in both forms with a clear outcome and no fault.

#include <gtest/gtest.h>

#include <string>

#include "kernel/geomhusk/del_entity.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"

namespace {

using namespace savres_test;
using namespace entity_test;

// The one test takes the pipe from text to a model, on to binary, and back to a second model. The
// second restore therefore starts from what the first one produced.
class PipeBeyondTheFit : public SaveRestore {};

// The square of this radius, about 7.3e308, is past the largest double, about 1.8e308, so code
// that squares it gets infinity. The records carry no file header; the test puts text_head() in
// front of them.
char const pipe_records[] = R"(spline-surface $-1 forward { pipesur 2.7e154 
ellipse 0 0 0 0 0 1 4 0 0 1 F 0.2999999999999999889 F 2.899999999999999911 
intcurve forward { exactcur 3 3 0 0 14 18 0.2999999999999999889 0.2999999999999999889 0.2999999999999999889 0.2999999999999999889 0.7333333333333333925 0.7333333333333333925 1.166666666666666741 1.166666666666666741 1.600000000000000089 1.600000000000000089 2.033333333333333215 2.033333333333333215 2.466666666666666341 2.466666666666666341 2.899999999999999911 2.899999999999999911 2.899999999999999911 2.899999999999999911 4.299014201065227248 1.329840929976028097 0 4.106205963282260285 1.953137546692614857 0 3.776290306014143283 2.527640984970096483 0 2.909025806213612064 3.49350671013294356 0 2.365448013251825188 3.88222564665514458 0 1.171071628335340842 4.390663806935106273 0 0.5207603379164637003 4.517132044466349861 0 -0.7835560386280626677 4.479030382907196461 0 -1.425375927456073555 4.314816437535208493 0 -2.588035990760317873 3.73752457991898579 0 -3.107995726756403787 3.317737608284981654 0 -3.917399761769638111 2.302893078431108353 0 -4.21321669276680133 1.710110753430148955 0 -4.369311743173157403 1.076621981462920985 0 0 
	null_surface 
	null_surface 
	0 
	0 
	I I 
	0 
	0 
	0 
	F 1 F 0 } I I 
F 0 F 3 0 
	0 
	0 
	0 
	0 
	0 
	} I I I I #
End-of-OBRI-data
)";

TEST_F(PipeBeyondTheFit, RestoresAndSavesInTextAndBinary) {
    ENTITY_LIST text_list;
    // Outcomes are compared by identifier and not by number, so that a failure prints the name of
    // the error. The second argument selects the form: 1 here for text, 0 below for binary.
    ASSERT_STREQ(find_err_ident(restored(text_head() + pipe_records, 1, text_list)), find_err_ident(0));
    // An empty list would make the comparison at the end pass without testing anything, so the
    // count is asserted after both restores.
    ASSERT_EQ(text_list.iteration_count(), 1);
    std::string const binary = saved(text_list, 0);
    ENTITY_LIST binary_list;
    ASSERT_STREQ(find_err_ident(restored(binary, 0, binary_list)), find_err_ident(0));
    ASSERT_EQ(binary_list.iteration_count(), 1);
    // Both forms give the same records back.
    EXPECT_EQ(without_date(saved(binary_list)), without_date(saved(text_list)));
    // The entities belong to the test, which deletes both lists inside one operation.
    operation([&] {
        del_entities(text_list);
        del_entities(binary_list);
    });
}

}  // namespace
