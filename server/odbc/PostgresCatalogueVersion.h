#pragma once
// The catalogue's version on PostgreSQL (package/PRODUCT-version.postgresql.sql): a token in a
// one-row table that a trigger replaces with every statement that changes PRODUCT, in that
// statement's transaction. Read in a snapshot, beside the table's own definition, it names the state of the
// table that snapshot sees: two snapshots with the same version see the same rows and columns, so
// a dialog's text read in one is answered in the other from its kept result, by any server
// object of the process (the next dialog) with the same connection.
//
// A version is given only where nothing but a marked change can change what the dialog's texts
// return: PRODUCT a plain table (no partitions or inheritance children, whose changes do not fire
// its statement trigger; no row-level security, whose policies may read anything), the trigger
// on it enabled ALWAYS for every kind of change (a logical replica's applied changes too), with
// no column list or condition, calling the function of PRODUCT's schema, whose token table is
// the one the session reads. Its definition goes into the version: a column added, dropped,
// renamed or retyped, or the table made anew, changes no row and must not find results of
// before.
//
// No platform here: builds natively too.
#include <string>

#include "server/request/RequestPlan.h"

class PostgresCatalogueVersion {
public:
    // The table the version marks, as PostgreSQL folds the dialog's unquoted name.
    static constexpr const char* kTable = "product";

    // One row, one column: 1 when the session may read the version's table (checked once a
    // session: a session that cannot asks for no version).
    static std::string InstalledSql();
    // One row, one column: the version now, or no row (or a null) when the database gives none.
    static std::string VersionSql();

    // Whether the plan reads the catalogue table alone, as the dialog's texts do: a group list,
    // a group's members, or the probe of the table's columns (a window of SELECT * of it).
    static bool ReadsTheCatalogueAlone(const RequestPlan& plan);
};
