#pragma once
// A result read from PostgreSQL as one text per row: the row's record as the database writes it,
// "(v1,v2,...)", each value in its type's own text. psqlODBC costs about half a microsecond a
// value it hands over, whatever the value; one value a row instead of one a column makes a wide
// table's rows several times cheaper to read, and the values are the very texts the driver would
// have converted (psqlODBC reads every value as text), so the packet is the same byte for byte.
//
// The description of the columns comes from the same text with no row (LIMIT 0), sent in the
// same round trip. Only columns of the types below are read so; a result with any other column
// is read value by value (the driver's own conversions of dates, booleans and the like).
// No platform here: builds natively too.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/PacketFormat.h"
#include "server/packet/ColumnPlan.h"

class PacketWriter;

class PostgresRowText {
public:
    // statement: one query statement without its semicolon. The texts put it on lines of their
    // own, so that one that ends in a -- comment stays closed.
    // Its columns as the driver describes them, and no row.
    static std::string ColumnsOf(const std::string& statement);
    // Its rows, each as its record's text, in the statement's order.
    static std::string RowsOf(const std::string& statement);

    // Whether a column of this PostgreSQL type (the driver's SQL_DESC_TYPE_NAME) gives in its
    // record text exactly what the driver would hand over for its plan: texts (varchar, text,
    // and char, the driver's name of bpchar), integers (int2, int4, int8) and floats (float4,
    // float8).
    static bool Readable(std::string_view typeName);

    // The most UTF-16 units a record of these columns can take (every text value at its declared
    // width, each character two units, every one of them doubled by the quoting), or nothing
    // when a text column declares no width.
    static std::optional<size_t> MostUnits(const std::vector<PacketColumn>& columns, const std::vector<ColumnPlan>& plans);

    // One record (UTF-8) as a row of writer: NULL, text, integer (checked against its column's
    // range; row from 0 for the message) or float. Throws when the text is not a record of
    // plans.size() values of their kinds. scratch: room for a quoted value, kept between calls.
    static void AddRecord(std::string_view record, std::vector<ColumnPlan>& plans, const std::vector<PacketColumn>& columns,
                          PacketWriter& writer, size_t row, std::string& scratch);
};
