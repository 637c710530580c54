#pragma once
// Parses the text form of a dialog definition:
//
//   object FormSearch: TFormSearch
//     Caption = '商品查詢'          strings in single quotes, '' for a quote; #NNN a character
//     Left = 230                    integers, floats
//     OnCreate = FormCreate         identifiers (references, enumerations, booleans, handlers)
//     Options = [dgTitles, dgEditing]     sets
//     Items = ('=' '>' '<')         lists
//     Columns = <                   collections
//       item
//         FieldName = 'PROD_ID'
//       end>
//     object bsSkinPanel1: TbsSkinPanel
//     end
//   end
//
// Line comments start with "//". Platform-free.
#include <string_view>

#include "components/DefinitionValue.h"

DefinitionObject ParseDefinition(std::string_view text);
