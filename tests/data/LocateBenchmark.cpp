// Reports how long Locate takes over a million loaded rows: the search box's case-insensitive
// prefix search on a text column (ASCII and Chinese values), and an exact number search.
// Usage: locate_benchmark [rows]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/ClientDataSet.h"
#include "data/DataPacket.h"
#include "platform/CodePage.h"
#include "server/packet/PacketWriter.h"

namespace {

// The first two columns set no type and so rely on PacketColumn's default. SAFE_DAY holds the row
// index, which makes each number unique.
std::vector<uint8_t> BuildRows(int rows) {
    std::vector<PacketColumn> columns(3);
    columns[0].name = "PROD_ID";
    columns[0].size = 20;
    columns[1].name = "PROD_NAME";
    columns[1].size = 40;
    columns[2].name = "SAFE_DAY";
    columns[2].type = FieldType::Integer;
    PacketWriter writer(columns);
    char id[32];
    for (int i = 0; i < rows; ++i) {
        // The zero padding makes every id exactly 20 characters, the column's size: row 7 becomes
        // P, eighteen zeros and 7. Ids therefore differ only near their end.
        std::snprintf(id, sizeof id, "P%019d", i);
        writer.BeginRow();
        writer.AddText(id);
        writer.AddText(std::string(u8"蘋果汁第") + std::to_string(i) + u8"號");
        writer.AddInteger(i);
    }
    return writer.Finish();
}

template <typename F>
double Milliseconds(F&& action) {
    // A steady clock cannot jump when the system time is changed, so the difference is never
    // negative.
    auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* dataSet = TComponent::Create<TClientDataSet>(owner.get());
    std::vector<uint8_t> packet = BuildRows(rows);
    // The packet is built beforehand, so only SetData is timed.
    double load = Milliseconds([&] { dataSet->SetData(packet); });
    std::printf("rows %d, packet %zu bytes, load %.1f ms\n", rows, packet.size(), load);

    const TLocateOptions search{TLocateOption::loCaseInsensitive, TLocateOption::loPartialKey};
    char last[32];
    // The lower-case p against stored ids that begin with P makes the match depend on the
    // case-insensitive option.
    std::snprintf(last, sizeof last, "p%019d", rows - 1);
    // The closing character of the stored name is left off, so only a prefix search can match.
    // With 1000000 rows the key ends in 999999, which no earlier row contains.
    const std::string lastName = AnsiFromUtf8(std::string(u8"蘋果汁第") + std::to_string(rows - 1));
    struct Probe {
        const char* what;
        const char* field;
        std::string text;
    } probes[] = {
        {"text prefix, last row", "PROD_ID", last},
        {"text prefix, no match", "PROD_ID", "q"},
        {"Chinese prefix, last row", "PROD_NAME", lastName},
        {"number, last row", "SAFE_DAY", std::to_string(rows - 1)},
    };
    // Three probes match only the last row and "q" matches none, so a scan from the top has to
    // pass over all the rows.
    for (const Probe& probe : probes) {
        double best = 1e9;
        bool found = false;
        // The fastest of five runs is reported, which keeps interruptions by other work out of the
        // figure.
        for (int run = 0; run < 5; ++run) {
            // Rewinding stays outside the timed action, and each run starts from the same current
            // row.
            dataSet->First();
            double ms = Milliseconds([&] { found = dataSet->Locate(probe.field, probe.text, search); });
            if (ms < best) best = ms;
        }
        std::printf("%-26s %s  best of 5: %.2f ms\n", probe.what, found ? "found    " : "not found", best);
    }
    return 0;
}
