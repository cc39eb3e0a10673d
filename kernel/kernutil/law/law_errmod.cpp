/*
 * Holds the messages of the law errors and registers them as one message module under the path of
 * this directory. Each row pairs an error's name with its text. Other law sources raise the errors
 * by the same names, as law_data does with LAW_DATA_SAVE and the parser with LAW_SYNTAX.
 */
#include "kernel/kernutil/law/law_errmod.h"

namespace {
// The table is handed to the module without a count and a pair of nulls closes it, so new rows go
// above that pair.
message_list const law_messages[] = {
    {"LAW_EVAL", "Law class does not have an evaluate function"},
    {"LAW_DERIV", "Law class does not have an derivative function"},
    {"LAW_EVALS", "EvaluateS was called on a multidimensional law"},
    {"LAW_EVALV", "EvaluateV does not return a vector"},
    {"LAW_EVALV_ONE", "EvaluateV does not take one value"},
    {"LAW_EVALVM", "EvaluateVM does not return a vector"},
    {"LAW_EVALDV", "EvaluateDV does not return a vector"},
    {"LAW_EVALDV_ONE", "EvaluateDV does not take one value"},
    {"LAW_SYMBOL", "Law class does not have symbol function"},
    {"LAW_DL_NUM", "Wrong number of parts in derivative_law"},
    {"LAW_TL_NUM", "Wrong number of parts in coord_law"},
    {"LAW_TL_SYNTAX", "Coord_law syntax error"},
    {"LAW_DOT_NUM", "Too many parts to dot law"},
    {"LAW_CROSS_NUM", "Too many parts to cross law"},
    {"LAW_TWIST_NUM", "Wrong number of parts in twist_law"},
    {"LAW_BASE_C", "Base must be a constant"},
    {"LAW_BASE_P", "Base must be positive"},
    {"LAW_STEP_NUM", "Wrong number of arguments in step law"},
    {"LAW_STEP_ODD", "Odd member of step law is not constant"},
    {"LAW_STEP_ORDER", "Steps constants are out of order"},
    {"LAW_MR_NUM", "Wrong number of parts in min_rotation_law"},
    {"LAW_MR", "Value out of bounds in min_rotation_law"},
    {"LAW_DATA_UNKNOWN", "Unknown law_data type"},
    {"LAW_SYNTAX", "Bad syntax"},
    {"LAW_TIMES", "One side of times must be a scalar"},
    {"LAW_DIVISION", "Right side of division must be a scalar"},
    {"LAW_DATA_SAVE", "Law_data type cannot save"},
    {"LAW_DATA_CURVE", "Law_data_curve eval too many derivatives"},
    {"LAW_DATA_WIRE", "Law_data_wire eval too many derivatives"},
    {"LAW_NO_SAVE", "Law may not be saved untill the next version"},
    {"LAW_SAVE_APPROX", "This has been saved as a b-spline"},
    {"LAW_BAD_RAIL_LAW", "The rail law is not perpendicular to that path"},
    {"LAW_BAD_DOMAN", "The law function has an incorrect domain"},
    {"LAW_BAD_RANGE", "The law function has an incorrect range"},
    {"LAW_TEST", "One of the law test functions failed"},
    {nullptr, nullptr},
};
}  // namespace

// Constructed during static initialisation, before main or when the library is loaded. The table
// stands above it in the same source, so it is initialised first. The table's name is private to
// this source, while the module's name can be reached from others.
message_module kernel_law_errmod("kernel/kernutil/law", law_messages);
