// Writers that start at the same moment in a process where no writer ran before: the parts of a
// result read in parts write their first packets on several threads at once, and the buffers they
// take and give back are shared by the whole process. This program is its own process, and the
// test below is the first thing in it that writes a packet.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "data/DataPacket.h"
#include "platform/WorkerPool.h"
#include "server/packet/PacketWriter.h"

namespace {

constexpr size_t kWriters = 8;
constexpr size_t kRows = 300;  // more than one batch of staged rows
constexpr size_t kPacketsEach = 4;

std::vector<PacketColumn> Columns() {
    std::vector<PacketColumn> columns(4);
    columns[0].name = "PROD_ID";
    columns[0].type = FieldType::String;
    columns[0].size = 20;
    columns[1].name = "PROD_NAME";
    columns[1].type = FieldType::String;
    columns[1].size = 40;
    columns[2].name = "PRICE";
    columns[2].type = FieldType::Float;
    columns[3].name = "SAFE_DAY";
    columns[3].type = FieldType::Integer;
    return columns;
}

// The values of one writer's packet, different for every writer and packet, so that a buffer
// two writers shared would show in the values either of them reads back.
std::string Id(size_t writer, size_t packet, size_t row) {
    return std::to_string(writer) + "-" + std::to_string(packet) + "-" + std::to_string(row);
}
std::string Name(size_t writer, size_t row) {
    std::string name = "\xE7\xB6\xA0\xE8\x8C\xB6 ";  // 綠茶
    return name + std::string(1 + (writer + row) % 17, char('a' + writer));
}
double Price(size_t writer, size_t row) { return double(writer) * 1000 + double(row) / 4; }
bool NullAt(size_t writer, size_t row) { return (row + writer) % 7 == 0; }

std::vector<uint8_t> Write(size_t writer, size_t packet) {
    PacketWriter w(Columns());
    for (size_t r = 0; r < kRows; ++r) {
        w.BeginRow();
        w.AddText(Id(writer, packet, r));
        if (NullAt(writer, r)) w.AddNull();
        else w.AddText(Name(writer, r));
        w.AddFloat(Price(writer, r));
        w.AddInteger(static_cast<int32_t>(writer * kRows + r));
    }
    return w.Finish();
}

void ExpectWritten(const std::vector<uint8_t>& bytes, size_t writer, size_t packet) {
    DataPacket p = DataPacket::Decode(bytes);
    ASSERT_EQ(p.RowCount(), kRows) << "writer " << writer << ", packet " << packet;
    for (size_t r = 0; r < kRows; ++r) {
        ASSERT_EQ(p.Text(r, 0), Id(writer, packet, r));
        ASSERT_EQ(p.IsNull(r, 1), NullAt(writer, r)) << Id(writer, packet, r);
        if (!NullAt(writer, r)) {
            ASSERT_EQ(p.Text(r, 1), Name(writer, r)) << Id(writer, packet, r);
        }
        ASSERT_EQ(p.Float(r, 2), Price(writer, r)) << Id(writer, packet, r);
        ASSERT_EQ(p.Integer(r, 3), static_cast<int32_t>(writer * kRows + r)) << Id(writer, packet, r);
    }
}

TEST(FirstWriters, SeveralThreadsWriteTheProcessFirstPacketsAtOnce) {
    std::atomic<size_t> arrived{0};
    std::vector<std::vector<std::vector<uint8_t>>> packets(kWriters, std::vector<std::vector<uint8_t>>(kPacketsEach));
    WorkerPool::Run(kWriters, [&](size_t writer) {
        // Every writer waits for the others, so that the first packets begin together (bounded:
        // a part that found no thread of its own runs after the others on the caller's).
        ++arrived;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (arrived < kWriters && std::chrono::steady_clock::now() < until) {
        }
        for (size_t packet = 0; packet < kPacketsEach; ++packet) packets[writer][packet] = Write(writer, packet);
    });
    EXPECT_EQ(arrived.load(), kWriters);
    for (size_t writer = 0; writer < kWriters; ++writer)
        for (size_t packet = 0; packet < kPacketsEach; ++packet) ExpectWritten(packets[writer][packet], writer, packet);
}

}  // namespace
