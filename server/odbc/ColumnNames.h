#pragma once
// The names of a result's columns as the statement writes them. A database that folds unquoted
// names (PostgreSQL to lower case) reports "prod_id" for PROD_ID; the dialog reads fields by the
// names it wrote. No platform here; builds natively too.
#include <string>
#include <string_view>
#include <vector>

// For each reported column name, the name as written: the alias of an item of the select list
// ("AS ID" gives ID), a column item's own spelling ("a.Prod_Id" gives Prod_Id), an unnamed
// expression's text ("COUNT(*)"), as a database that keeps names as written gives them. A
// column the list does not write out (one of "*") keeps a name with capitals or quotes as
// reported and gets a folded one in upper case, as the declared names read.
std::vector<std::string> ColumnNamesAsWritten(std::string_view sql, const std::vector<std::string>& reported);
