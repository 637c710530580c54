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
#include "server/packet/PacketWriter.h"
#include "server/sqlite/ProductDatabase.h"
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

// A result held in memory, to feed the writer without SQLite: one cell after another, row after
// row, each as its column takes it, and the text of all cells in one block (read in order, as
// SQLite's pages would be, so that reading the cells costs the writer's figure little).
struct Captured {
    struct Cell {
        int family;  // SQLITE_NULL, or the column's: SQLITE_FLOAT, SQLITE_INTEGER, SQLITE_TEXT
        union {
            double real;
            int32_t whole;
            struct {
                uint32_t begin, length;  // in text
            } span;
        };
    };
    std::vector<PacketColumn> columns;
    std::vector<Cell> cells;
    std::string text;
    size_t rows = 0;
};

int CellFamily(FieldType type) {
    return IsFloatType(type) ? SQLITE_FLOAT : IsIntegerType(type) ? SQLITE_INTEGER : SQLITE_TEXT;
}

// The columns are typed by their first non-null value (enough for the product table, whose
// columns hold one storage class each).
Captured Capture(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) throw Exception(sqlite3_errmsg(db));
    Captured c;
    const size_t n = static_cast<size_t>(sqlite3_column_count(s));
    c.columns.resize(n);
    std::vector<bool> typed(n, false);
    for (size_t i = 0; i < n; ++i) c.columns[i].name = sqlite3_column_name(s, static_cast<int>(i));
    std::vector<int> storage;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (size_t i = 0; i < n; ++i) {
            const int column = static_cast<int>(i);
            const int type = sqlite3_column_type(s, column);
            if (type != SQLITE_NULL && !typed[i]) {
                typed[i] = true;
                c.columns[i].type = type == SQLITE_INTEGER ? FieldType::Integer
                                    : type == SQLITE_FLOAT ? FieldType::Float
                                                           : FieldType::String;
            }
            storage.push_back(type);
            Captured::Cell cell{};
            if (type == SQLITE_FLOAT) cell.real = sqlite3_column_double(s, column);
            else if (type == SQLITE_INTEGER) cell.whole = static_cast<int32_t>(sqlite3_column_int64(s, column));
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            const size_t bytes = static_cast<size_t>(sqlite3_column_bytes(s, column));
            cell.span.begin = static_cast<uint32_t>(c.text.size());
            cell.span.length = static_cast<uint32_t>(bytes);
            if (text) c.text.append(text, bytes);
            c.cells.push_back(cell);
        }
        ++c.rows;
    }
    sqlite3_finalize(s);
    // The column's family for each cell, so that writing picks no type; a text column's numbers
    // go as the text SQLite gives for them, kept above.
    for (size_t cell = 0; cell < c.cells.size(); ++cell) {
        Captured::Cell& v = c.cells[cell];
        v.family = storage[cell] == SQLITE_NULL ? SQLITE_NULL : CellFamily(c.columns[cell % n].type);
        if (v.family == SQLITE_FLOAT && storage[cell] == SQLITE_INTEGER) v.real = v.whole;
    }
    return c;
}

size_t WriteCaptured(const Captured& c, std::vector<uint8_t>& out) {
    PacketWriter w(c.columns);
    const size_t n = c.columns.size();
    const Captured::Cell* cell = c.cells.data();
    for (size_t r = 0; r < c.rows; ++r) {
        w.BeginRow();
        for (size_t i = 0; i < n; ++i, ++cell) {
            switch (cell->family) {
                case SQLITE_NULL: w.AddNull(); break;
                case SQLITE_FLOAT: w.AddFloat(cell->real); break;
                case SQLITE_INTEGER: w.AddInteger(cell->whole); break;
                default: w.AddText(std::string_view(c.text.data() + cell->span.begin, cell->span.length));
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
                engine.Run(RequestPlan::Of(sql, -1, engine.Keywords()), [&](size_t size) {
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
