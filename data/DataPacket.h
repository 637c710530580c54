#pragma once
// The client's side of the data packet (protocol/PacketFormat.h): column metadata (name, type,
// size, required, display label where known), every row (nulls included) and optional integer
// parameters such as NO_RESET_CALL. Text is UTF-8 on the wire; the client converts it to the
// process's ANSI code page as it reads values. No Win32 here: it builds natively too.
//
// A decoded packet keeps its rows in their encoded form, in the memory they arrived in (see
// PacketBytes), and hands out values on request, so loading 10,000 rows costs one validation
// pass, not one allocation per value and not a copy.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/PacketBytes.h"
#include "protocol/LittleEndian.h"
#include "protocol/PacketFormat.h"

// A decoded packet. Decode validates every byte once; hostile or truncated input fails with a
// clear Exception and is never read out of bounds. Accessors are O(1); a row or column index out
// of range, or reading a column through the accessor of another type family (Text of an Integer
// column), throws Exception.
class DataPacket {
public:
    DataPacket();
    static DataPacket Decode(PacketBytes bytes);
    static DataPacket Decode(std::vector<uint8_t> bytes) { return Decode(PacketBytes(std::move(bytes))); }

    const std::vector<PacketColumn>& Columns() const { return columns_; }
    size_t RowCount() const { return rowCount_; }
    const std::vector<PacketParam>& Params() const { return params_; }
    std::optional<int32_t> Param(std::string_view name) const;

    bool IsNull(size_t row, size_t column) const;
    std::string_view Text(size_t row, size_t column) const;  // UTF-8; empty for null
    double Float(size_t row, size_t column) const;          // 0 for null
    int32_t Integer(size_t row, size_t column) const;       // 0 for null

    // One text column's values for a scan over many rows (locate), read without the checks of
    // the accessors: the column and its family were checked when the view was made, and the
    // caller keeps the row below RowCount(). Valid while the packet lives.
    class TextColumn {
    public:
        // Inline: the search box reads every row through it on every key (250,000 rows in a few
        // milliseconds), where a call per row is a good part of the time.
        std::string_view operator[](size_t row) const {
            const uint32_t begin = LoadU32(offsets_ + 4 * row);
            return std::string_view(text_ + begin, LoadU32(offsets_ + 4 * row + 4) - begin);
        }

    private:
        friend class DataPacket;
        const uint8_t* offsets_ = nullptr;
        const char* text_ = nullptr;
    };
    TextColumn TextColumnAt(size_t column) const;

    // The encoded form, byte for byte as decoded (giving a packet to another data set shares it).
    const PacketBytes& Bytes() const { return bytes_; }

private:
    struct ColumnBlock;  // where one column's values lie inside bytes_
    PacketBytes bytes_;
    std::vector<PacketColumn> columns_;
    std::vector<PacketParam> params_;
    std::vector<ColumnBlock> blocks_;
    size_t rowCount_ = 0;
    friend struct DataPacketDecoder;

public:
    ~DataPacket();
    DataPacket(DataPacket&&) noexcept;
    DataPacket& operator=(DataPacket&&) noexcept;
    DataPacket(const DataPacket&);
    DataPacket& operator=(const DataPacket&);
};
