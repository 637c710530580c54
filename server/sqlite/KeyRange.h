#pragma once
// The rows of a key range of an indexed field, as the planner answers a member text with them
// and the splitter reads them in parts: `table`, `field`, the condition (a range of the field and
// whatever else a row must meet), and the rest of it alone (`filter`), which holds for a row of
// the range exactly when the condition does.
#include <string>

struct KeyRange {
    std::string table, field, condition, filter;
};
