#pragma once
// Builds test packets from a compact table of columns and rows.
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "data/DataPacket.h"
#include "server/packet/PacketWriter.h"

using Cell = std::variant<std::monostate, std::string, double, int>;  // monostate: null
using Row = std::vector<Cell>;

// The column's declared type is not consulted here: 2.0 goes to AddFloat and 2 to AddInteger.
inline std::vector<uint8_t> BuildPacket(const std::vector<PacketColumn>& columns, const std::vector<Row>& rows,
                                        bool noResetCall = false) {
    PacketWriter writer(columns);
    // When the flag is false the parameter is left out altogether, not written as zero.
    if (noResetCall) writer.SetParam(kNoResetCallParam, 1);
    for (const Row& row : rows) {
        writer.BeginRow();
        for (const Cell& cell : row) {
            if (std::holds_alternative<std::monostate>(cell)) writer.AddNull();
            else if (auto* text = std::get_if<std::string>(&cell)) writer.AddText(*text);
            else if (auto* number = std::get_if<double>(&cell)) writer.AddFloat(*number);
            else writer.AddInteger(std::get<int>(cell));
        }
    }
    return writer.Finish();
}

// Members not set here keep PacketColumn's defaults.
inline PacketColumn Column(const char* name, FieldType type, int size = 0) {
    PacketColumn column;
    column.name = name;
    column.type = type;
    column.size = size;
    return column;
}

// The columns of a small product table: PROD_ID, PROD_NAME, PACK1_QTY (float), SAFE_DAY (integer).
inline std::vector<PacketColumn> ProductColumns() {
    return {Column("PROD_ID", FieldType::String, 20), Column("PROD_NAME", FieldType::String, 40),
            Column("PACK1_QTY", FieldType::Float), Column("SAFE_DAY", FieldType::Integer)};
}
