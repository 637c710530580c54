#pragma once
// One column of a data grid: the field it shows (bound by name when the data set opens) and
// its width in pixels. A grid without stored columns makes one per field. A closed data set
// frees the fields it made for its packet's columns, so a column of a closed data set holds
// only fixed fields; the title and width of the one it showed last stay.
#include <string>

class TField;

struct SkinGridColumn {
    std::string fieldName;
    int width = 0;            // 0: from the field's display width
    std::string title;        // stored title caption; empty: the field's display name
    TField* field = nullptr;  // bound while the data set is open (and to a fixed field while closed)
    // What the field last bound gave, kept for a closed data set whose fields are gone.
    std::string boundTitle;
    int boundChars = 0;
};
