#include "server/packet/PacketWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/Exception.h"
#include "platform/FreshMemory.h"
#include "platform/Utf8.h"
#include "protocol/LittleEndian.h"
#include "server/packet/BufferPool.h"
#include "server/packet/ByteSink.h"
#include "server/packet/ColumnBuffer.h"
#include "server/packet/CopyBytes.h"

namespace {

std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

}  // namespace

// A value of a row not yet moved into its column. A null is all zero bits (0, 0.0 or an empty
// text, as the column stores it) and is marked in the staged null bits besides.
union StagedValue {
    double real;
    int32_t whole;
    uint32_t length;  // text: its bytes, next in its column's batch text
    uint64_t bits;
};
static_assert(sizeof(StagedValue) == 8, "a staged value is one word of 8 bytes");

// Rows are staged a batch at a time (the values row after row, each column's text in a small
// block of its own that is reused batch after batch) and then moved into their columns one column
// at a time. Writing each value straight into its column's buffers kept some 150 write streams
// open at once (a text, an offset array and a null bitmap per column), and nearly every value
// missed the cache; a batch of rows fits in the cache, and moving it fills each column's memory
// in one sequential run (measured again once the text checks had moved to the batch: writing
// straight in was still slower under Wine, even with no check at all).
constexpr size_t kStagedRows = 128;
constexpr size_t kStagedNullBytes = kStagedRows / 8;  // a column's null bits for a batch

constexpr size_t kNoColumn = std::numeric_limits<size_t>::max();

struct PacketWriter::Impl {
    std::vector<PacketColumn> columns;
    std::vector<ColumnBuffer> buffers;
    // The family of each column side by side: the check every Add* makes reads nothing else.
    std::vector<ValueFamily> families;
    std::vector<PacketParam> params;
    size_t rows = 0;
    size_t next = kNoColumn;  // the column the next Add* fills; kNoColumn outside a row
    bool inRow = false;       // a row was begun (it is complete once next == columns)
    bool finished = false;
    std::vector<StagedValue> staged;  // stagedRows rows of columns.size() values, row after row
    StagedValue* row = nullptr;       // the staged values of the row being written
    // kStagedNullBytes per column: bit i of a column's bits is set when its value of the batch's
    // row i is null.
    std::vector<uint8_t> stagedNulls;
    uint8_t* rowNulls = nullptr;  // the byte of column 0's null bits that holds the row being written
    uint8_t rowNullBit = 0;       // the row's bit in that byte
    size_t stagedRows = 0;
    size_t movedRows = 0;  // rows already in the column buffers

    // Moves the staged rows (all of them complete) into their columns.
    void MoveStagedRows() {
        for (size_t c = 0; c < buffers.size(); ++c) {
            ColumnBuffer& b = buffers[c];
            MoveStagedNulls(c);
            switch (b.family) {
                case ValueFamily::Text: MoveStagedText(c); break;
                case ValueFamily::Float: {
                    const StagedValue* v = staged.data() + c;
                    uint8_t* out = b.floats.Extend(stagedRows);
                    for (size_t i = 0; i < stagedRows; ++i, v += buffers.size()) std::memcpy(out + 8 * i, &v->real, 8);
                    break;
                }
                case ValueFamily::Integer: {
                    const StagedValue* v = staged.data() + c;
                    uint8_t* out = b.integers.Extend(stagedRows);
                    for (size_t i = 0; i < stagedRows; ++i, v += buffers.size()) std::memcpy(out + 4 * i, &v->whole, 4);
                    break;
                }
            }
        }
        movedRows += stagedRows;
        stagedRows = 0;
        std::fill(stagedNulls.begin(), stagedNulls.end(), uint8_t(0));
    }

    // The column's null bits for the batch; a column with a value in it can no longer change its
    // family (SetColumn).
    void MoveStagedNulls(size_t c) {
        ColumnBuffer& b = buffers[c];
        const uint8_t* bits = stagedNulls.data() + c * kStagedNullBytes;
        b.nulls.resize((movedRows + stagedRows + 7) / 8, 0);
        if (movedRows % 8 == 0) {  // always so but after an EncodedSize amid the rows
            std::memcpy(b.nulls.data() + movedRows / 8, bits, (stagedRows + 7) / 8);
        } else {
            for (size_t i = 0; i < stagedRows; ++i)
                if (bits[i / 8] >> (i % 8) & 1) b.nulls[(movedRows + i) / 8] |= uint8_t(1u << ((movedRows + i) % 8));
        }
        if (!b.hasValue) b.hasValue = !AllNull(bits, stagedRows);
    }

    static bool AllNull(const uint8_t* bits, size_t rows) {
        for (size_t i = 0; i < rows / 8; ++i)
            if (bits[i] != 0xFF) return false;
        if (rows % 8 == 0) return true;
        const uint8_t last = uint8_t((1u << (rows % 8)) - 1);
        return (bits[rows / 8] & last) == last;
    }

    // The batch's text of a column goes in as one piece, checked as one piece: a column's values
    // are staged back to back (ColumnBuffer::batchText), so neither the check nor the copy goes
    // value by value.
    void MoveStagedText(size_t c) {
        ColumnBuffer& b = buffers[c];
        const auto* text = reinterpret_cast<const uint8_t*>(b.batchText.data());
        const size_t bytes = b.batchText.size();
        CheckColumnText(c, bytes);
        uint32_t end = static_cast<uint32_t>(b.text.size());
        uint8_t* offsets = b.offsets.Extend(stagedRows);
        // A value that starts with a continuation byte is ill-formed even when the batch's text
        // as a whole reads well (the value before it ends in a cut-off character).
        bool startsInsideCharacter = false;
        const StagedValue* v = staged.data() + c;
        for (size_t i = 0, at = 0; i < stagedRows; ++i, v += buffers.size()) {
            const uint32_t n = v->length;
            if (n) startsInsideCharacter |= (text[at] & 0xC0) == 0x80;
            at += n;
            end += n;
            std::memcpy(offsets + 4 * i, &end, 4);  // host order, as the array is written out
        }
        if (startsInsideCharacter || FirstInvalidUtf8Bulk(text, bytes) != bytes) {
            b.offsets.Drop(stagedRows);
            RepairStagedText(c);
        } else if (bytes) {
            Append(b.text, b.batchText.data(), bytes);
        }
        b.batchText.clear();
    }

    // The slow way, for a batch whose text of the column is not well-formed UTF-8: value by
    // value, every byte that starts no well-formed sequence becoming U+FFFD.
    __attribute__((noinline)) void RepairStagedText(size_t c) {
        ColumnBuffer& b = buffers[c];
        const auto* p = reinterpret_cast<const uint8_t*>(b.batchText.data());
        const StagedValue* v = staged.data() + c;
        for (size_t i = 0; i < stagedRows; ++i, v += buffers.size()) {
            const size_t n = v->length;
            size_t at = 0;
            while (at < n) {
                size_t len = Utf8SequenceLength(p + at, n - at);
                if (len == 0) { Append(b.text, "\xEF\xBF\xBD", 3); at += 1; }
                else { Append(b.text, reinterpret_cast<const char*>(p) + at, len); at += len; }
                CheckColumnText(c, 0);
            }
            p += n;
            b.offsets.push_back(static_cast<uint32_t>(b.text.size()));
        }
    }

    // Throws when the column's text would exceed 4 GB with more bytes.
    void CheckColumnText(size_t c, uint64_t more) const {
        if (buffers[c].text.size() + more > std::numeric_limits<uint32_t>::max())
            throw Exception("PacketWriter: the text of column " + Quoted(columns[c].name) + " exceeds 4 GB");
    }

    // A value other than null was added to the column (moved or still staged).
    bool HoldsValue(size_t c) const {
        if (buffers[c].hasValue) return true;
        for (size_t i = 0; i < stagedRows; ++i) {
            const bool added = i + 1 < stagedRows || !inRow || c < next;  // the row being written: up to next
            const bool null = stagedNulls[c * kStagedNullBytes + i / 8] >> (i % 8) & 1;
            if (added && !null) return true;
        }
        return false;
    }

    // The packet of the rows of several writers, one after the other (of one writer: its own
    // packet), all rows moved in: header, columns and parameters (the first writer's), then each
    // column's nulls and values.
    template <typename Sink>
    static void WriteTo(const std::vector<Impl*>& parts, Sink& out, size_t size) {
        const Impl& first = *parts.front();
        out.Put(PacketFormat::kMagic, 4);
        out.U16(PacketFormat::kVersion);
        out.U16(0);
        out.U32(static_cast<uint32_t>(size));
        out.U32(static_cast<uint32_t>(first.columns.size()));
        out.U32(static_cast<uint32_t>(RowsOf(parts)));
        out.U32(static_cast<uint32_t>(first.params.size()));
        for (const PacketColumn& c : first.columns) {
            out.U8(static_cast<uint8_t>(c.type));
            out.U8(c.required ? PacketFormat::kRequiredFlag : 0);
            out.U32(static_cast<uint32_t>(c.size));
            out.Text(c.name);
            out.Text(c.displayLabel);
        }
        for (const PacketParam& p : first.params) {
            out.Text(p.name);
            out.U32(static_cast<uint32_t>(p.value));
        }
        for (size_t c = 0; c < first.buffers.size(); ++c) {
            WriteNulls(parts, c, out);
            switch (first.buffers[c].family) {
                case ValueFamily::Text: {
                    out.U32(0);
                    uint32_t base = 0;  // the text of the parts before: JoinedSize keeps it within 4 GB
                    for (const Impl* part : parts) {
                        out.ArrayPlus(part->buffers[c].offsets, base);
                        base += static_cast<uint32_t>(part->buffers[c].text.size());
                    }
                    for (const Impl* part : parts) out.Pieces(part->buffers[c].text);
                    break;
                }
                case ValueFamily::Float:
                    for (const Impl* part : parts) out.Array(part->buffers[c].floats);
                    break;
                case ValueFamily::Integer:
                    for (const Impl* part : parts) out.Array(part->buffers[c].integers);
                    break;
            }
        }
    }

    static size_t RowsOf(const std::vector<Impl*>& parts) {
        size_t rows = 0;
        for (const Impl* part : parts) rows += part->rows;
        return rows;
    }

    // A column's null bits of every part. While each part but the last has a whole number of
    // bytes of rows they follow one another as they are; else each part's bits move up to the
    // place of its first row (the bits past a part's last row are 0).
    template <typename Sink>
    static void WriteNulls(const std::vector<Impl*>& parts, size_t c, Sink& out) {
        bool whole = true;
        for (size_t i = 0; i + 1 < parts.size(); ++i) whole = whole && parts[i]->rows % 8 == 0;
        if (whole) {
            for (const Impl* part : parts) out.Put(part->buffers[c].nulls.data(), part->buffers[c].nulls.size());
            return;
        }
        const size_t bytes = (RowsOf(parts) + 7) / 8;
        if (!out.Wants(bytes)) {
            out.Skip(bytes);
            return;
        }
        std::vector<uint8_t> joined(bytes + 1, 0);
        size_t at = 0;  // the first row of the part
        for (const Impl* part : parts) {
            const std::vector<uint8_t>& bits = part->buffers[c].nulls;
            const unsigned shift = at % 8;
            uint8_t* to = joined.data() + at / 8;
            for (size_t i = 0; i < bits.size(); ++i) {
                to[i] |= uint8_t(bits[i] << shift);
                if (shift) to[i + 1] |= uint8_t(bits[i] >> (8 - shift));
            }
            at += part->rows;
        }
        out.Put(joined.data(), bytes);
    }

    // The size of the packet WriteTo writes; throws when it, or the text of one of its columns,
    // would exceed 4 GB.
    static size_t SizeOf(const std::vector<Impl*>& parts) {
        const Impl& first = *parts.front();
        uint64_t size = PacketFormat::kHeaderSize;
        for (const PacketColumn& c : first.columns) size += 1 + 1 + 4 + 4 + c.name.size() + 4 + c.displayLabel.size();
        for (const PacketParam& p : first.params) size += 4 + p.name.size() + 4;
        size += (first.buffers.size() * ((RowsOf(parts) + 7) / 8));
        for (size_t c = 0; c < first.buffers.size(); ++c) {
            uint64_t text = 0;
            for (const Impl* part : parts) {
                const ColumnBuffer& b = part->buffers[c];
                switch (b.family) {
                    case ValueFamily::Text: size += 4 * uint64_t(b.offsets.size()) + b.text.size(); text += b.text.size(); break;
                    case ValueFamily::Float: size += 8 * uint64_t(b.floats.size()); break;
                    case ValueFamily::Integer: size += 4 * uint64_t(b.integers.size()); break;
                }
            }
            if (first.buffers[c].family == ValueFamily::Text) size += 4;
            if (text > std::numeric_limits<uint32_t>::max())
                throw Exception("PacketWriter: the text of column " + Quoted(first.columns[c].name) + " exceeds 4 GB");
        }
        if (size > std::numeric_limits<uint32_t>::max() || size > std::numeric_limits<size_t>::max())
            throw Exception("PacketWriter: the packet exceeds 4 GB");
        return static_cast<size_t>(size);
    }

    ~Impl() {
        if (finished) BufferPool::Instance().Give(buffers);
    }

    void CheckOpen() const {
        if (finished) throw Exception("PacketWriter: the packet is already finished");
    }

    // The staged value the next Add* fills; throws when there is no column for it or the column
    // is of another family.
    StagedValue& Next(ValueFamily family) {
        if (next < families.size() && families[next] == family) return row[next];
        Misuse(family);
    }
    StagedValue& Slot() {
        if (next < families.size()) return row[next];
        Misuse(families.empty() || next >= families.size() ? ValueFamily::Text : families[next]);
    }

    [[noreturn]] __attribute__((noinline)) void Misuse(ValueFamily family) const {
        CheckOpen();
        if (!inRow) throw Exception("PacketWriter: a value was added before BeginRow");
        if (next >= buffers.size())
            throw Exception("PacketWriter: row " + std::to_string(rows - 1) + " has more values than the " +
                            std::to_string(columns.size()) + " columns");
        throw Exception("PacketWriter: column " + Quoted(columns[next].name) + " is " +
                        FieldTypeName(columns[next].type) + " and cannot take " + FamilyWord(family));
    }

    void CheckRowComplete() const {
        if (inRow && next != buffers.size())
            throw Exception("PacketWriter: row " + std::to_string(rows - 1) + " is incomplete (" +
                            std::to_string(next) + " of " + std::to_string(buffers.size()) + " values)");
    }
};

PacketWriter::PacketWriter(std::vector<PacketColumn> columns) {
    for (const PacketColumn& c : columns)
        if (c.size < 0) throw Exception("PacketWriter: column " + Quoted(c.name) + " has a negative size");
    impl_ = new Impl;
    impl_->columns = std::move(columns);
    impl_->buffers = BufferPool::Instance().Take(impl_->columns.size());
    for (size_t i = 0; i < impl_->columns.size(); ++i) {
        impl_->buffers[i].family = FamilyOf(impl_->columns[i].type);
        impl_->families.push_back(impl_->buffers[i].family);
    }
}

PacketWriter::~PacketWriter() { delete impl_; }
PacketWriter::PacketWriter(PacketWriter&& o) noexcept : impl_(std::exchange(o.impl_, nullptr)) {}
PacketWriter& PacketWriter::operator=(PacketWriter&& o) noexcept {
    if (this != &o) {
        delete impl_;
        impl_ = std::exchange(o.impl_, nullptr);
    }
    return *this;
}

const std::vector<PacketColumn>& PacketWriter::Columns() const { return impl_->columns; }

void PacketWriter::SetColumn(size_t index, PacketColumn column) {
    impl_->CheckOpen();
    if (index >= impl_->columns.size())
        throw Exception("PacketWriter: there is no column " + std::to_string(index));
    if (column.size < 0)
        throw Exception("PacketWriter: column " + Quoted(column.name) + " has a negative size");
    ColumnBuffer& b = impl_->buffers[index];
    ValueFamily family = FamilyOf(column.type);
    if (family != b.family) {
        if (impl_->HoldsValue(index))
            throw Exception("PacketWriter: column " + Quoted(impl_->columns[index].name) +
                            " already holds values and cannot become " + FieldTypeName(column.type));
        // Only nulls so far: lay those already in the column out again for the new family (the
        // staged ones move in as the new family's).
        const size_t filled = impl_->movedRows;
        b.Reset(family);
        if (family == ValueFamily::Text) b.offsets.assign(filled, 0);
        else if (family == ValueFamily::Float) b.floats.assign(filled, 0.0);
        else b.integers.assign(filled, 0);
        impl_->families[index] = family;
    }
    impl_->columns[index] = std::move(column);
}

void PacketWriter::SetParam(std::string name, int32_t value) {
    impl_->CheckOpen();
    for (PacketParam& p : impl_->params) {
        if (p.name == name) { p.value = value; return; }
    }
    impl_->params.push_back(PacketParam{std::move(name), value});
}

void PacketWriter::BeginRow() {
    Impl& w = *impl_;
    w.CheckOpen();
    if (w.buffers.empty()) throw Exception("PacketWriter: a packet without columns has no rows");
    w.CheckRowComplete();
    if (w.rows >= std::numeric_limits<uint32_t>::max()) throw Exception("PacketWriter: too many rows");
    if (w.stagedRows == kStagedRows) w.MoveStagedRows();
    ++w.stagedRows;
    if (w.staged.size() < w.stagedRows * w.buffers.size()) w.staged.resize(w.stagedRows * w.buffers.size());
    w.row = w.staged.data() + (w.stagedRows - 1) * w.buffers.size();
    if (w.stagedNulls.empty()) w.stagedNulls.resize(w.buffers.size() * kStagedNullBytes, 0);
    w.rowNulls = w.stagedNulls.data() + (w.stagedRows - 1) / 8;
    w.rowNullBit = uint8_t(1u << ((w.stagedRows - 1) % 8));
    ++w.rows;
    w.next = 0;
    w.inRow = true;
}

void PacketWriter::AddNull() {
    Impl& w = *impl_;
    StagedValue& v = w.Slot();
    v.bits = 0;
    w.rowNulls[w.next * kStagedNullBytes] |= w.rowNullBit;
    ++w.next;
}

// Copied as it comes; MoveStagedRows checks that it is well-formed UTF-8.
void PacketWriter::AddText(std::string_view utf8) {
    Impl& w = *impl_;
    StagedValue& v = w.Next(ValueFamily::Text);
    FlatBytes& text = w.buffers[w.next].batchText;
    if (utf8.size() > std::numeric_limits<uint32_t>::max() - text.size())
        throw Exception("PacketWriter: the text of column " + Quoted(w.columns[w.next].name) + " exceeds 4 GB");
    CopyBytes(text.Reserve(utf8.size()), utf8.data(), utf8.size());
    text.Commit(utf8.size());
    v.length = static_cast<uint32_t>(utf8.size());
    ++w.next;
}

void PacketWriter::AddFloat(double value) {
    Impl& w = *impl_;
    StagedValue& v = w.Next(ValueFamily::Float);
    v.real = value;
    ++w.next;
}

void PacketWriter::AddInteger(int32_t value) {
    Impl& w = *impl_;
    StagedValue& v = w.Next(ValueFamily::Integer);
    v.whole = value;
    ++w.next;
}

size_t PacketWriter::RowCount() const { return impl_->rows; }

size_t PacketWriter::EncodedSize() const {
    impl_->CheckOpen();
    impl_->CheckRowComplete();
    if (impl_->stagedRows) impl_->MoveStagedRows();
    return Impl::SizeOf({impl_});
}

void PacketWriter::FinishInto(uint8_t* destination) {
    const size_t size = EncodedSize();
    FinishAll({impl_}, size, destination);
}

std::vector<PacketWriter::Impl*> PacketWriter::JoinedParts(std::vector<PacketWriter>& parts) {
    if (parts.empty()) throw Exception("PacketWriter: there are no parts to join");
    std::vector<Impl*> impls;
    for (PacketWriter& part : parts) {
        Impl& w = *part.impl_;
        w.CheckOpen();
        w.CheckRowComplete();
        if (w.stagedRows) w.MoveStagedRows();
        const Impl& first = *parts.front().impl_;
        if (w.buffers.size() != first.buffers.size())
            throw Exception("PacketWriter: the parts to join have different columns");
        for (size_t c = 0; c < w.buffers.size(); ++c)
            if (w.buffers[c].family != first.buffers[c].family)
                throw Exception("PacketWriter: column " + Quoted(first.columns[c].name) +
                                " is of another type in one of the parts to join");
        impls.push_back(&w);
    }
    return impls;
}

size_t PacketWriter::JoinedSize(std::vector<PacketWriter>& parts) { return Impl::SizeOf(JoinedParts(parts)); }

void PacketWriter::FinishJoinedInto(std::vector<PacketWriter>& parts, uint8_t* destination) {
    std::vector<Impl*> impls = JoinedParts(parts);
    FinishAll(impls, Impl::SizeOf(impls), destination);
}

void PacketWriter::FinishAll(const std::vector<Impl*>& parts, size_t size, uint8_t* destination) {
    // The destination is usually fresh memory (a SAFEARRAY), whose first touch costs as much as
    // the copy: a large packet is written in parts on several threads.
    FreshMemory::InParts(size, [&](size_t begin, size_t end) {
        ByteSink out(destination, begin, end);
        Impl::WriteTo(parts, out, size);
    });
    for (Impl* w : parts) {
        w->finished = true;
        BufferPool::Instance().Give(w->buffers);  // for the next packet
        w->buffers.clear();
        w->families.clear();
    }
}

std::vector<uint8_t> PacketWriter::Finish() {
    impl_->CheckRowComplete();
    std::vector<uint8_t> bytes(EncodedSize());
    FinishInto(bytes.data());
    return bytes;
}
