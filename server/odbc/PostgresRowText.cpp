#include "server/odbc/PostgresRowText.h"

#include <charconv>
#include <cstdint>

#include "platform/Exception.h"
#include "server/packet/PacketWriter.h"

namespace {

// A number's text (int8's longest is 20 characters; a float8's shortest exact one 24) and its
// comma: more than enough.
constexpr size_t kNumberUnits = 40;

[[noreturn]] void Unreadable(size_t row) {
    throw Exception("The database's text of row " + std::to_string(row + 1) + " could not be read");
}

// The value at record[at] (at: its first character), into value; at moves past it. false: NULL.
// Quoted values (record_out quotes an empty text and one with a quote, backslash, parenthesis,
// comma or white space) have each quote and backslash doubled; a backslash takes the next
// character as it is.
bool NextValue(std::string_view record, size_t& at, std::string_view& value, std::string& scratch, size_t row) {
    const char first = record[at];
    if (first == ',' || first == ')') return false;
    if (first != '"') {
        const size_t end = record.find_first_of(",)", at);
        if (end == std::string_view::npos) Unreadable(row);
        value = record.substr(at, end - at);
        at = end;
        return true;
    }
    scratch.clear();
    ++at;
    for (;;) {
        const size_t special = record.find_first_of("\"\\", at);
        if (special == std::string_view::npos || special + 1 >= record.size()) Unreadable(row);
        scratch.append(record.substr(at, special - at));
        at = special + 1;
        if (record[special] == '\\' || record[at] == '"') {
            scratch += record[at++];
            continue;
        }
        break;  // the closing quote
    }
    value = scratch;
    return true;
}

template <typename Number>
Number NumberOf(std::string_view text, size_t row) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) Unreadable(row);
    return number;
}

// PostgreSQL writes a float's specials as words std::from_chars reads too ("NaN", "Infinity",
// "-Infinity": from_chars takes them in any case).
double FloatOf(std::string_view text, size_t row) { return NumberOf<double>(text, row); }

}  // namespace

std::string PostgresRowText::ColumnsOf(const std::string& statement) {
    return "SELECT * FROM (\n" + statement + "\n) vandrel_row LIMIT 0";
}

// ROW(alias.*): the whole row even where the statement has a column named like the alias.
std::string PostgresRowText::RowsOf(const std::string& statement) {
    return "SELECT ROW(vandrel_row.*)::text FROM (\n" + statement + "\n) vandrel_row";
}

bool PostgresRowText::Readable(std::string_view typeName) {
    static constexpr std::string_view kReadable[] = {"varchar", "text", "bpchar", "char", "int2", "int4", "int8", "float4", "float8"};
    for (std::string_view name : kReadable)
        if (typeName == name) return true;
    return false;
}

std::optional<size_t> PostgresRowText::MostUnits(const std::vector<PacketColumn>& columns,
                                                 const std::vector<ColumnPlan>& plans) {
    size_t units = 2;  // the parentheses
    for (size_t c = 0; c < plans.size(); ++c) {
        if (plans[c].kind != ColumnPlan::Text) {
            units += kNumberUnits;
            continue;
        }
        if (plans[c].widthFromValues || columns[c].size <= 0) return std::nullopt;
        units += 4 * static_cast<size_t>(columns[c].size) + 3;  // the quotes and the comma
    }
    return units;
}

void PostgresRowText::AddRecord(std::string_view record, std::vector<ColumnPlan>& plans,
                                const std::vector<PacketColumn>& columns, PacketWriter& writer, size_t row,
                                std::string& scratch) {
    if (record.size() < 2 || record.front() != '(' || record.back() != ')') Unreadable(row);
    writer.BeginRow();
    size_t at = 1;
    for (size_t c = 0; c < plans.size(); ++c) {
        if (c > 0) {
            if (record[at] != ',') Unreadable(row);
            ++at;
        }
        std::string_view value;
        if (!NextValue(record, at, value, scratch, row)) {
            writer.AddNull();
            continue;
        }
        ColumnPlan& plan = plans[c];
        if (plan.kind == ColumnPlan::Text) {
            plan.SawText(value.size());
            writer.AddText(value);
        } else if (plan.kind == ColumnPlan::Real) {
            writer.AddFloat(FloatOf(value, row));
        } else {
            const int64_t whole = NumberOf<int64_t>(value, row);
            if (!plan.Fits(whole)) ColumnPlan::ThrowOutOfRange(columns[c], whole, row);
            writer.AddInteger(static_cast<int32_t>(whole));
        }
    }
    if (at + 1 != record.size()) Unreadable(row);
}
