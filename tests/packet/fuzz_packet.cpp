// libFuzzer target: any byte string either decodes into a packet whose every value can be read,
// or fails with Exception. Nothing else (no crash, no out-of-bounds read, no other exception).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/DataPacket.h"
#include "platform/Exception.h"
#include "server/packet/PacketWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DataPacket packet;
    try {
        packet = DataPacket::Decode(std::vector<uint8_t>(data, data + size));
    } catch (const Exception&) {
        return 0;
    }
    // Read everything back through the accessors of each column's family.
    volatile size_t sink = 0;
    for (size_t c = 0; c < packet.Columns().size(); ++c) {
        FieldType type = packet.Columns()[c].type;
        sink = sink + packet.Columns()[c].name.size() + packet.Columns()[c].displayLabel.size();
        for (size_t r = 0; r < packet.RowCount(); ++r) {
            bool isNull = packet.IsNull(r, c);
            if (IsTextType(type)) {
                std::string_view t = packet.Text(r, c);
                if (isNull && !t.empty()) __builtin_trap();
                for (char ch : t) sink = sink + static_cast<unsigned char>(ch);
            } else if (IsFloatType(type)) {
                double v = packet.Float(r, c);
                if (isNull && v != 0) __builtin_trap();
            } else {
                int32_t v = packet.Integer(r, c);
                if (isNull && v != 0) __builtin_trap();
            }
        }
    }
    for (const PacketParam& p : packet.Params()) sink = sink + p.name.size();
    // The format is canonical: writing the decoded packet again gives the same bytes.
    {
        PacketWriter writer(packet.Columns());
        for (const PacketParam& p : packet.Params()) writer.SetParam(p.name, p.value);
        for (size_t r = 0; r < packet.RowCount(); ++r) {
            writer.BeginRow();
            for (size_t c = 0; c < packet.Columns().size(); ++c) {
                FieldType type = packet.Columns()[c].type;
                if (packet.IsNull(r, c)) writer.AddNull();
                else if (IsTextType(type)) writer.AddText(packet.Text(r, c));
                else if (IsFloatType(type)) writer.AddFloat(packet.Float(r, c));
                else writer.AddInteger(packet.Integer(r, c));
            }
        }
        if (writer.Finish() != packet.Bytes()) __builtin_trap();
    }
    return 0;
}
