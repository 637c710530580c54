// sampledb OUT.db [ROWS] [--no-prefix-indexes]: writes the sample product database.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "tools/sampledb/SampleDb.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.db [ROWS] [--no-prefix-indexes]\n", argv[0]);
        return 2;
    }
    SampleDbOptions options;
    // Arguments after the path may come in any order, and a later row count replaces an earlier
    // one.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-prefix-indexes") == 0) {
            options.prefixIndexes = false;
        } else {
            char* end = nullptr;
            long long rows = std::strtoll(argv[i], &end, 10);
            // The whole argument must be a number: "500x" leaves end at the x and is refused, as
            // is "-5". Both exit with 2, like a missing path, before the database is touched.
            if (!end || *end || rows < 0) {
                std::fprintf(stderr, "sampledb: not a row count: %s\n", argv[i]);
                return 2;
            }
            options.rows = rows;
        }
    }
    // steady_clock keeps the measured time right even if the system clock is changed during the
    // run.
    auto start = std::chrono::steady_clock::now();
    try {
        MakeSampleDatabase(argv[1], options);
    } catch (const std::exception& e) {
        // A failed write exits with 1, so scripts can tell it from bad arguments.
        std::fprintf(stderr, "sampledb: %s\n", e.what());
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("sampledb: %s: %lld rows in %.1f s\n", argv[1], static_cast<long long>(options.rows), seconds);
    return 0;
}
