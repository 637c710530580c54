#include "tools/soakbench/Expectation.h"

#include <algorithm>

#include "data/DataPacket.h"

namespace {

// The PROD_ID column's values, sorted; empty with `missing` set when the packet has no PROD_ID.
std::vector<std::string> SortedIds(const DataPacket& packet, bool& missing) {
    std::vector<std::string> ids;
    const auto& columns = packet.Columns();
    auto column = std::find_if(columns.begin(), columns.end(), [](const PacketColumn& c) { return c.name == "PROD_ID"; });
    missing = column == columns.end();
    if (missing) return ids;
    const size_t index = static_cast<size_t>(column - columns.begin());
    ids.reserve(packet.RowCount());
    for (size_t row = 0; row < packet.RowCount(); ++row) ids.emplace_back(packet.Text(row, index));
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string RowCountMismatch(size_t expected, size_t got) {
    return "expected " + std::to_string(expected) + " rows, got " + std::to_string(got);
}

// The first PROD_ID that one sorted list has and the other has not (or has once more).
std::string FirstDifference(const std::vector<std::string>& expected, const std::vector<std::string>& got) {
    auto [e, g] = std::mismatch(expected.begin(), expected.end(), got.begin(), got.end());
    if (g == got.end() || (e != expected.end() && *e < *g)) return "PROD_ID '" + *e + "' missing";
    return "PROD_ID '" + *g + "' not expected there";
}

}  // namespace

Expectation Expectation::NoResult() { return Expectation(); }

Expectation Expectation::GroupList(std::vector<Group> groups) {
    Expectation e;
    e.kind_ = Kind::GroupList;
    e.groups_ = std::move(groups);
    return e;
}

Expectation Expectation::Products(std::vector<std::string> sortedIds) {
    Expectation e;
    e.kind_ = Kind::Products;
    e.ids_ = std::move(sortedIds);
    return e;
}

Expectation Expectation::SomeProducts(size_t rows, std::shared_ptr<const std::vector<std::string>> catalogue) {
    Expectation e;
    e.kind_ = Kind::SomeProducts;
    e.rows_ = rows;
    e.catalogue_ = std::move(catalogue);
    return e;
}

std::string Expectation::MismatchWithoutPacket(long recsOut) const {
    if (kind_ != Kind::NoResult) return "no packet in the answer";
    return recsOut == 0 ? std::string() : "a reset answered with " + std::to_string(recsOut) + " rows";
}

std::string Expectation::Mismatch(const DataPacket& packet, long recsOut) const {
    if (recsOut != static_cast<long>(packet.RowCount()))
        return "RecsOut " + std::to_string(recsOut) + " for a packet of " + std::to_string(packet.RowCount()) + " rows";
    switch (kind_) {
        case Kind::NoResult: return "a packet in a reset's answer";
        case Kind::GroupList: return GroupMismatch(packet);
        case Kind::Products: return ProductMismatch(packet);
        case Kind::SomeProducts: return SomeProductsMismatch(packet);
    }
    return "unknown expectation";
}

std::string Expectation::GroupMismatch(const DataPacket& packet) const {
    if (packet.Columns().size() != 2) return "a group list of " + std::to_string(packet.Columns().size()) + " columns";
    if (packet.RowCount() != groups_.size()) return RowCountMismatch(groups_.size(), packet.RowCount());
    for (size_t row = 0; row < groups_.size(); ++row) {
        const Group& g = groups_[row];
        const bool null = packet.IsNull(row, 0);
        const std::string key(packet.Text(row, 0));
        const long long count = packet.Integer(row, 1);
        if (null != g.null || key != g.key || count != g.count)
            return "group " + std::to_string(row + 1) + ": expected '" + g.key + "' " + std::to_string(g.count) +
                   ", got '" + key + "' " + std::to_string(count);
    }
    return {};
}

std::string Expectation::ProductMismatch(const DataPacket& packet) const {
    bool missing = false;
    std::vector<std::string> got = SortedIds(packet, missing);
    if (missing) return "no PROD_ID column";
    if (got.size() != ids_.size()) return RowCountMismatch(ids_.size(), got.size()) + ", " + FirstDifference(ids_, got);
    return got == ids_ ? std::string() : FirstDifference(ids_, got);
}

std::string Expectation::SomeProductsMismatch(const DataPacket& packet) const {
    bool missing = false;
    std::vector<std::string> got = SortedIds(packet, missing);
    if (missing) return "no PROD_ID column";
    if (got.size() != rows_) return RowCountMismatch(rows_, got.size());
    if (std::adjacent_find(got.begin(), got.end()) != got.end()) return "a PROD_ID twice";
    for (const std::string& id : got)
        if (!std::binary_search(catalogue_->begin(), catalogue_->end(), id))
            return "PROD_ID '" + id + "' is not in the catalogue";
    return {};
}
