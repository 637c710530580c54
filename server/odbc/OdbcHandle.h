#pragma once
// Owners of the ODBC handles: an environment, a connection and a statement, each freed as its
// kind. A connection is disconnected before it is freed (a connection never made answers the
// disconnect with an error and nothing else).
#include <windows.h>

#include <sql.h>

#include "platform/UniqueResource.h"

template <SQLSMALLINT Kind>
void FreeOdbcHandle(SQLHANDLE handle) {
    if constexpr (Kind == SQL_HANDLE_DBC) SQLDisconnect(handle);
    SQLFreeHandle(Kind, handle);
}

template <SQLSMALLINT Kind>
using OdbcHandle = UniqueResource<SQLHANDLE, PointerHandleTraits<SQLHANDLE, FreeOdbcHandle<Kind>>>;
using OdbcEnvironment = OdbcHandle<SQL_HANDLE_ENV>;
using OdbcConnection = OdbcHandle<SQL_HANDLE_DBC>;
using OdbcStatement = OdbcHandle<SQL_HANDLE_STMT>;

// A new handle of its kind under parent (SQL_NULL_HANDLE for an environment); empty when the
// driver manager refuses one.
template <SQLSMALLINT Kind>
OdbcHandle<Kind> AllocateOdbcHandle(SQLHANDLE parent) {
    SQLHANDLE made = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(Kind, parent, &made))) return {};
    return OdbcHandle<Kind>(made);
}
