#pragma once
// The data packet: our own versioned binary format that carries a query result between the
// application server and the client data sets. It holds column metadata (name, type, size,
// required, display label where known), every row (nulls included) and optional integer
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

#include "data/FieldType.h"
#include "data/PacketBytes.h"

struct PacketColumn {
    std::string name;          // UTF-8
    FieldType type = FieldType::String;
    int32_t size = 0;          // width of a text column; 0 for numbers
    bool required = false;
    std::string displayLabel;  // UTF-8; empty where the server knows none
};

struct PacketParam {
    std::string name;
    int32_t value = 0;
};

// The parameter that tells a client not to send the reset request when it closes.
constexpr const char* kNoResetCallParam = "NO_RESET_CALL";

// Builds a packet row by row: BeginRow, then exactly one Add* per column in column order.
// Misuse (a value of another type family than its column's, too few or too many values in a
// row) throws Exception. Text that is not well-formed UTF-8 is stored with U+FFFD in place of
// each byte that starts no well-formed sequence.
class PacketWriter {
public:
    explicit PacketWriter(std::vector<PacketColumn> columns);
    ~PacketWriter();
    PacketWriter(PacketWriter&&) noexcept;
    PacketWriter& operator=(PacketWriter&&) noexcept;

    const std::vector<PacketColumn>& Columns() const;
    // Replaces a column's metadata until Finish (a width known only once every row is in). The
    // type may change to another family only while the column holds nothing but nulls.
    void SetColumn(size_t index, PacketColumn column);
    void SetParam(std::string name, int32_t value);  // a second call for a name replaces its value
    void BeginRow();
    void AddNull();
    void AddText(std::string_view utf8);  // text-family columns
    void AddFloat(double value);          // Float and Currency columns
    void AddInteger(int32_t value);       // integer-family columns
    size_t RowCount() const;
    // The encoded packet. Throws Exception when the last row is incomplete. Once only: the
    // writer is spent afterwards.
    std::vector<uint8_t> Finish();
    // The same in memory of the caller's (a SAFEARRAY, say): EncodedSize() bytes at destination.
    size_t EncodedSize() const;
    void FinishInto(uint8_t* destination);

    // The rows of several writers as one packet, those of parts[0] first: a result read in parts
    // at once (a table scanned in ranges on several threads). The columns and parameters are
    // parts[0]'s; every part must have as many columns, of the same type families (else
    // Exception). FinishJoinedInto writes JoinedSize(parts) bytes; once only: every part is spent
    // afterwards.
    static size_t JoinedSize(std::vector<PacketWriter>& parts);
    static void FinishJoinedInto(std::vector<PacketWriter>& parts, uint8_t* destination);

private:
    struct Impl;
    static std::vector<Impl*> JoinedParts(std::vector<PacketWriter>& parts);
    static void FinishAll(const std::vector<Impl*>& parts, size_t size, uint8_t* destination);
    Impl* impl_;
};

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
            const uint32_t begin = Load(offsets_ + 4 * row);
            return std::string_view(text_ + begin, Load(offsets_ + 4 * row + 4) - begin);
        }

    private:
        friend class DataPacket;
        // The offsets are little-endian, as the rest of the packet.
        static uint32_t Load(const uint8_t* p) {
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        }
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
