#include "server/packet/ColumnPlan.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/Exception.h"
#include "server/packet/PacketWriter.h"

void ColumnPlan::SetType(FieldType fieldType) {
    type = fieldType;
    kind = IsTextType(type) ? Text : IsFloatType(type) ? Real : Whole;
    switch (type) {
        case FieldType::SmallInt: low = -32768; high = 32767; break;
        case FieldType::Word: low = 0; high = 65535; break;
        default: low = std::numeric_limits<int32_t>::min(); high = std::numeric_limits<int32_t>::max();
    }
}

void ColumnPlan::ThrowOutOfRange(const PacketColumn& column, int64_t value, size_t row) {
    throw Exception("Column '" + column.name + "' (" + FieldTypeName(column.type) + "): the value " +
                    std::to_string(value) + " in row " + std::to_string(row + 1) + " is out of its range");
}

void ColumnPlan::SetWidthsFromValues(const std::vector<ColumnPlan>& plans, PacketWriter& writer) {
    for (size_t i = 0; i < plans.size(); ++i) {
        const ColumnPlan& plan = plans[i];
        if (plan.widthFromValues || (plan.fromValues && !plan.decided)) {
            PacketColumn c = writer.Columns()[i];
            c.size = static_cast<int32_t>(plan.widest > 0 ? std::min<size_t>(plan.widest, std::numeric_limits<int32_t>::max()) : 1);
            writer.SetColumn(i, std::move(c));
        }
    }
}
