// writerbench DB [N] [writer]: where the server's time for a large 59-column result goes, text by text
//   sqlite  SQLite alone: step every row, read every value (as databench measures it)
//   engine  ProductDatabase::Run into memory that is reused from run to run, so no first touch
//           of fresh pages is in it (databench's engine column has those)
//   writer  the packet writer alone, fed values read from SQLite once beforehand
// best of N rounds (default 9), the three alternating. A program that reports, for comparing
// builds of the writer: the writer column is the one that moves with it and barely with the
// machine's other load. With "writer" only the writer runs (for a profiler).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/DataPacket.h"
#include "platform/Exception.h"
#include "server/QueryEngine.h"
#include "tools/databench/SqliteReadAll.h"

namespace {

const char* const kTexts[] = {
    "SELECT * FROM PRODUCT WHERE HI_ITEMID = '02'",
    "SELECT * FROM PRODUCT WHERE PROD_NAME Like '%\xE8\x8C\xB6%'",  // '%茶%'
    "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,1)='A' ORDER BY PROD_ID",
};

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// A result held in memory, to feed the writer without SQLite: one value per cell, row after row.
struct Captured {
    std::vector<PacketColumn> columns;
    std::vector<int> storage;  // SQLite's storage class of each cell, or what the column takes
    std::vector<double> reals;
    std::vector<int32_t> wholes;
    std::vector<std::string> texts;
    size_t rows = 0;
};

// The columns are typed by their first non-null value (enough for the product table, whose
// columns hold one storage class each).
Captured Capture(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) throw Exception(sqlite3_errmsg(db));
    Captured c;
    const int n = sqlite3_column_count(s);
    c.columns.resize(static_cast<size_t>(n));
    std::vector<bool> typed(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) c.columns[static_cast<size_t>(i)].name = sqlite3_column_name(s, i);
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            const int type = sqlite3_column_type(s, i);
            PacketColumn& column = c.columns[static_cast<size_t>(i)];
            if (type != SQLITE_NULL && !typed[static_cast<size_t>(i)]) {
                typed[static_cast<size_t>(i)] = true;
                column.type = type == SQLITE_INTEGER ? FieldType::Integer
                              : type == SQLITE_FLOAT ? FieldType::Float
                                                     : FieldType::String;
            }
            c.storage.push_back(type);  // the column's family is settled once all rows are in
            c.reals.push_back(sqlite3_column_double(s, i));
            c.wholes.push_back(static_cast<int32_t>(sqlite3_column_int64(s, i)));
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            c.texts.emplace_back(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, i)));
        }
        ++c.rows;
    }
    sqlite3_finalize(s);
    // What the writer is given for each cell: its column's family, so that writing picks no type.
    for (size_t cell = 0; cell < c.storage.size(); ++cell) {
        if (c.storage[cell] == SQLITE_NULL) continue;
        const FieldType type = c.columns[cell % c.columns.size()].type;
        c.storage[cell] = IsFloatType(type) ? SQLITE_FLOAT : IsIntegerType(type) ? SQLITE_INTEGER : SQLITE_TEXT;
    }
    return c;
}

size_t WriteCaptured(const Captured& c, std::vector<uint8_t>& out) {
    PacketWriter w(c.columns);
    const size_t n = c.columns.size();
    size_t cell = 0;
    for (size_t r = 0; r < c.rows; ++r) {
        w.BeginRow();
        for (size_t i = 0; i < n; ++i, ++cell) {
            switch (c.storage[cell]) {
                case SQLITE_NULL: w.AddNull(); break;
                case SQLITE_FLOAT: w.AddFloat(c.reals[cell]); break;
                case SQLITE_INTEGER: w.AddInteger(c.wholes[cell]); break;
                default: w.AddText(c.texts[cell]);
            }
        }
    }
    const size_t size = w.EncodedSize();
    if (out.size() < size) out.resize(size);
    w.FinishInto(out.data());
    return size;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: writerbench DB [N]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const bool writerOnly = argc > 3 && std::string(argv[3]) == "writer";
    try {
        ProductDatabase engine(argv[1]);
        std::vector<uint8_t> packet;
        std::printf("%8s %10s %9s %9s %9s  text (ms, best of %d)\n", "rows", "packet KB", "sqlite", "engine", "writer",
                    rounds);
        for (const char* sql : kTexts) {
            Captured captured = Capture(engine.Handle(), sql);
            double sqlite = 1e300, run = 1e300, writer = 1e300;
            size_t bytes = 0;
            for (int round = 0; round < rounds; ++round) {
                auto t = std::chrono::steady_clock::now();
                if (writerOnly) {
                    bytes = WriteCaptured(captured, packet);
                    writer = std::min(writer, Ms(t));
                    continue;
                }
                sqlite3_stmt* s = nullptr;
                sqlite3_prepare_v2(engine.Handle(), sql, -1, &s, nullptr);
                long rows = 0;
                ReadEveryValue(s, rows);
                sqlite3_finalize(s);
                sqlite = std::min(sqlite, Ms(t));
                t = std::chrono::steady_clock::now();
                engine.Run(sql, -1, [&](size_t size) {
                    if (packet.size() < size) packet.resize(size);
                    return packet.data();
                });
                run = std::min(run, Ms(t));
                t = std::chrono::steady_clock::now();
                bytes = WriteCaptured(captured, packet);
                writer = std::min(writer, Ms(t));
            }
            if (writerOnly) std::printf("%8zu %10zu %9s %9s %9.2f  %s\n", captured.rows, bytes / 1024, "-", "-", writer, sql);
            else std::printf("%8zu %10zu %9.2f %9.2f %9.2f  %s\n", captured.rows, bytes / 1024, sqlite, run, writer, sql);
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "writerbench: %s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
