#pragma once
// The server's side of the data packet (protocol/PacketFormat.h): a result written row by row
// into a packet, in buffers kept from one packet to the next (BufferPool). No Win32 here: it
// builds natively too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/PacketFormat.h"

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
