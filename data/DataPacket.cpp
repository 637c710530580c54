// The data packet's decoder: the layout it checks is described in protocol/PacketFormat.h.
// The decoder checks all of it once, so the accessors only compute addresses.
#include "data/DataPacket.h"

#include <cstring>
#include <limits>
#include <utility>

#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "protocol/LittleEndian.h"

namespace {

[[noreturn]] void Corrupt(const std::string& what) {
    throw Exception("The data packet is damaged: " + what);
}

std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

}  // namespace

struct DataPacket::ColumnBlock {
    size_t nulls = 0;   // offset of the null bitmap in bytes_
    size_t values = 0;  // offset of the offsets array (text) or of the fixed-size values
    size_t text = 0;    // text columns: offset of the first value's bytes
    ValueFamily family = ValueFamily::Text;
};

struct DataPacketDecoder {
    const uint8_t* data;
    size_t size;
    size_t pos = PacketFormat::kHeaderSize;

    size_t Left() const { return size - pos; }

    void Need(uint64_t n, const char* what) const {
        if (n > Left())
            Corrupt("it ends inside " + std::string(what) + " (offset " + std::to_string(pos) + ")");
    }
    uint8_t U8(const char* what) { Need(1, what); return data[pos++]; }
    uint32_t U32(const char* what) { Need(4, what); uint32_t v = LoadU32(data + pos); pos += 4; return v; }
    std::string Text(const char* what) {
        uint32_t n = U32(what);
        Need(n, what);
        const uint8_t* p = data + pos;
        if (FirstInvalidUtf8(p, n) != n) Corrupt(std::string(what) + " is not valid UTF-8");
        pos += n;
        return std::string(reinterpret_cast<const char*>(p), n);
    }

    static void Decode(DataPacket& packet);
};

void DataPacketDecoder::Decode(DataPacket& packet) {
    DataPacketDecoder d{packet.bytes_.data(), packet.bytes_.size()};
    const uint8_t* h = d.data;
    if (d.size < 4 || std::memcmp(h, PacketFormat::kMagic, 4) != 0) {
        if (d.size == 0) throw Exception("The data packet is empty");
        throw Exception("The data is not a data packet (no VDPK signature)");
    }
    if (d.size < PacketFormat::kHeaderSize)
        Corrupt("truncated header (" + std::to_string(d.size) + " of " + std::to_string(PacketFormat::kHeaderSize) + " bytes)");
    uint16_t version = LoadU16(h + 4);
    if (version != PacketFormat::kVersion)
        throw Exception("Unsupported data packet version " + std::to_string(version) + " (this program reads version " +
                        std::to_string(PacketFormat::kVersion) + ")");
    if (LoadU16(h + 6) != 0) Corrupt("unknown header flags");
    uint32_t declared = LoadU32(h + 8);
    if (declared != d.size) {
        if (d.size < declared)
            Corrupt("truncated (" + std::to_string(d.size) + " of " + std::to_string(declared) + " bytes)");
        Corrupt(std::to_string(d.size - declared) + " bytes after the end of the packet");
    }
    uint32_t columnCount = LoadU32(h + 12);
    uint32_t rowCount = LoadU32(h + 16);
    uint32_t paramCount = LoadU32(h + 20);
    if (columnCount == 0 && rowCount != 0) Corrupt("rows without columns");
    // Each descriptor takes at least 14 bytes and each parameter 8: counts beyond that are false.
    if (uint64_t(columnCount) * 14 > d.Left()) Corrupt("column count " + std::to_string(columnCount) + " is too large");
    if (uint64_t(paramCount) * 8 > d.Left()) Corrupt("parameter count " + std::to_string(paramCount) + " is too large");

    std::vector<PacketColumn> columns(columnCount);
    for (uint32_t i = 0; i < columnCount; ++i) {
        PacketColumn& c = columns[i];
        uint8_t type = d.U8("a column descriptor");
        if (!IsKnownFieldType(type))
            Corrupt("column " + std::to_string(i) + " has unknown field type " + std::to_string(type));
        c.type = static_cast<FieldType>(type);
        uint8_t flags = d.U8("a column descriptor");
        if (flags & ~PacketFormat::kRequiredFlag) Corrupt("column " + std::to_string(i) + " has unknown flags");
        c.required = (flags & PacketFormat::kRequiredFlag) != 0;
        int32_t size = static_cast<int32_t>(d.U32("a column descriptor"));
        if (size < 0) Corrupt("column " + std::to_string(i) + " has negative size " + std::to_string(size));
        c.size = size;
        c.name = d.Text("a column name");
        c.displayLabel = d.Text("a display label");
    }
    std::vector<PacketParam> params(paramCount);
    for (uint32_t i = 0; i < paramCount; ++i) {
        params[i].name = d.Text("a parameter name");
        params[i].value = static_cast<int32_t>(d.U32("a parameter value"));
        for (uint32_t j = 0; j < i; ++j)
            if (params[j].name == params[i].name) Corrupt("parameter " + Quoted(params[i].name) + " appears twice");
    }

    std::vector<DataPacket::ColumnBlock> blocks(columnCount);
    const uint64_t bitmapBytes = (uint64_t(rowCount) + 7) / 8;
    for (uint32_t c = 0; c < columnCount; ++c) {
        DataPacket::ColumnBlock& b = blocks[c];
        const std::string where = "column " + Quoted(columns[c].name);
        b.family = FamilyOf(columns[c].type);
        d.Need(bitmapBytes, ("the null bitmap of " + where).c_str());
        b.nulls = d.pos;
        const uint8_t* nulls = d.data + d.pos;
        if (rowCount % 8 != 0 && (nulls[bitmapBytes - 1] >> (rowCount % 8)) != 0)
            Corrupt("the null bitmap of " + where + " marks rows past the last one");
        d.pos += static_cast<size_t>(bitmapBytes);
        b.values = d.pos;
        if (b.family == ValueFamily::Float || b.family == ValueFamily::Integer) {
            uint64_t width = b.family == ValueFamily::Float ? 8 : 4;
            d.Need(width * rowCount, ("the values of " + where).c_str());
            // A null value is stored as all-zero bytes.
            const uint8_t* v = d.data + d.pos;
            for (uint64_t group = 0; group < bitmapBytes; ++group) {
                if (!nulls[group]) continue;
                for (uint64_t r = group * 8; r < rowCount && r < group * 8 + 8; ++r) {
                    if (!(nulls[group] >> (r & 7) & 1)) continue;
                    const uint8_t* value = v + width * r;
                    if (LoadU32(value) != 0 || (width == 8 && LoadU32(value + 4) != 0))
                        Corrupt("null row " + std::to_string(r) + " of " + where + " holds a value");
                }
            }
            d.pos += static_cast<size_t>(width * rowCount);
            continue;
        }
        // Text: the offsets, then the bytes they point into.
        d.Need(4 * (uint64_t(rowCount) + 1), ("the offsets of " + where).c_str());
        const uint8_t* offsets = d.data + d.pos;
        d.pos += 4 * (size_t(rowCount) + 1);
        uint32_t total = LoadU32(offsets + 4 * size_t(rowCount));
        d.Need(total, ("the text of " + where).c_str());
        b.text = d.pos;
        const uint8_t* text = d.data + d.pos;
        if (LoadU32(offsets) != 0) Corrupt("the first offset of " + where + " is not 0");
        uint32_t previous = 0;
        for (uint32_t r = 0; r < rowCount; ++r) {
            uint32_t end = LoadU32(offsets + 4 * (size_t(r) + 1));
            if (end < previous)
                Corrupt("the offsets of " + where + " go backwards at row " + std::to_string(r));
            if (end > total)
                Corrupt("row " + std::to_string(r) + " of " + where + " ends past the column's text");
            if (end != previous) {
                if (nulls[r >> 3] >> (r & 7) & 1)
                    Corrupt("null row " + std::to_string(r) + " of " + where + " holds text");
                // previous < end <= total: the byte is inside the text
                if ((text[previous] & 0xC0) == 0x80)
                    Corrupt("row " + std::to_string(r) + " of " + where + " starts inside a character");
            }
            previous = end;
        }
        if (FirstInvalidUtf8Bulk(text, total) != total) Corrupt("the text of " + where + " is not valid UTF-8");
        d.pos += total;
    }
    if (d.pos != d.size) Corrupt(std::to_string(d.size - d.pos) + " bytes after the last column");

    packet.columns_ = std::move(columns);
    packet.params_ = std::move(params);
    packet.blocks_ = std::move(blocks);
    packet.rowCount_ = rowCount;
}

DataPacket::DataPacket() = default;
DataPacket::~DataPacket() = default;
DataPacket::DataPacket(DataPacket&& o) noexcept
    : bytes_(std::move(o.bytes_)),
      columns_(std::move(o.columns_)),
      params_(std::move(o.params_)),
      blocks_(std::move(o.blocks_)),
      rowCount_(std::exchange(o.rowCount_, 0)) {}
DataPacket& DataPacket::operator=(DataPacket&& o) noexcept {
    if (this != &o) {
        bytes_ = std::move(o.bytes_);
        columns_ = std::move(o.columns_);
        params_ = std::move(o.params_);
        blocks_ = std::move(o.blocks_);
        rowCount_ = std::exchange(o.rowCount_, 0);
    }
    return *this;
}
// The blocks hold offsets, not addresses, and the bytes are shared, so a copy is a plain
// member-wise copy.
DataPacket::DataPacket(const DataPacket&) = default;
DataPacket& DataPacket::operator=(const DataPacket&) = default;

DataPacket DataPacket::Decode(PacketBytes bytes) {
    DataPacket packet;
    packet.bytes_ = std::move(bytes);
    DataPacketDecoder::Decode(packet);
    return packet;
}

std::optional<int32_t> DataPacket::Param(std::string_view name) const {
    for (const PacketParam& p : params_)
        if (p.name == name) return p.value;
    return std::nullopt;
}

namespace {
[[noreturn]] void BadIndex(size_t row, size_t column, size_t rows, size_t columns) {
    if (column >= columns)
        throw Exception("Data packet: column " + std::to_string(column) + " out of range (" + std::to_string(columns) +
                        " columns)");
    throw Exception("Data packet: row " + std::to_string(row) + " out of range (" + std::to_string(rows) + " rows)");
}

[[noreturn]] void WrongFamily(const PacketColumn& column, ValueFamily wanted) {
    throw Exception("Data packet: column " + Quoted(column.name) + " is " + FieldTypeName(column.type) +
                    "; it cannot be read as " + FamilyWord(wanted));
}
}  // namespace

bool DataPacket::IsNull(size_t row, size_t column) const {
    if (row >= rowCount_ || column >= blocks_.size()) BadIndex(row, column, rowCount_, blocks_.size());
    return (bytes_.data()[blocks_[column].nulls + (row >> 3)] >> (row & 7)) & 1;
}

std::string_view DataPacket::Text(size_t row, size_t column) const {
    if (row >= rowCount_ || column >= blocks_.size()) BadIndex(row, column, rowCount_, blocks_.size());
    const ColumnBlock& b = blocks_[column];
    if (b.family != ValueFamily::Text) WrongFamily(columns_[column], ValueFamily::Text);
    const uint8_t* offsets = bytes_.data() + b.values + 4 * row;
    uint32_t begin = LoadU32(offsets);
    uint32_t end = LoadU32(offsets + 4);
    return std::string_view(reinterpret_cast<const char*>(bytes_.data() + b.text + begin), end - begin);
}

DataPacket::TextColumn DataPacket::TextColumnAt(size_t column) const {
    if (column >= blocks_.size()) BadIndex(0, column, rowCount_, blocks_.size());
    const ColumnBlock& b = blocks_[column];
    if (b.family != ValueFamily::Text) WrongFamily(columns_[column], ValueFamily::Text);
    TextColumn view;
    view.offsets_ = bytes_.data() + b.values;
    view.text_ = reinterpret_cast<const char*>(bytes_.data() + b.text);
    return view;
}

double DataPacket::Float(size_t row, size_t column) const {
    if (row >= rowCount_ || column >= blocks_.size()) BadIndex(row, column, rowCount_, blocks_.size());
    const ColumnBlock& b = blocks_[column];
    if (b.family != ValueFamily::Float) WrongFamily(columns_[column], ValueFamily::Float);
    return LoadF64(bytes_.data() + b.values + 8 * row);
}

int32_t DataPacket::Integer(size_t row, size_t column) const {
    if (row >= rowCount_ || column >= blocks_.size()) BadIndex(row, column, rowCount_, blocks_.size());
    const ColumnBlock& b = blocks_[column];
    if (b.family != ValueFamily::Integer) WrongFamily(columns_[column], ValueFamily::Integer);
    return LoadI32(bytes_.data() + b.values + 4 * row);
}
