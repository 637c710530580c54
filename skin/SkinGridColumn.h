#pragma once
// One column of a data grid: the field it shows (bound by name when the data set opens) and
// its width in pixels. A grid without stored columns makes one per field.
#include <string>

class TField;

struct SkinGridColumn {
    std::string fieldName;
    int width = 0;            // 0: from the field's display width
    std::string title;        // stored title caption; empty: the field's display name
    TField* field = nullptr;  // bound while the data set is open
};
