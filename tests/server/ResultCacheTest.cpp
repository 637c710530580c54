// The last result of a provider: which requests it answers and which it must not.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "server/ResultCache.h"

namespace {

const std::string kGroup = "SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,1)";

TEST(ResultCache, AnswersOnlyTheSameQueryOnTheSameDatabase) {
    const std::vector<uint8_t> packet = {1, 2, 3, 4};
    const std::string kept = kGroup + " Order by 1";
    struct Case {
        const char* how;
        std::string text;
        long count;
        uint64_t version;
        bool answered;
    };
    const Case cases[] = {
        {"the same text", kept, -1, 7, true},
        {"the other spelling of its ending", kGroup + " ORDER BY 1", -1, 7, true},
        {"the ending in any letter case", kGroup + " oRDer bY 1", -1, 7, true},
        {"another row count asked for", kept, 10, 7, false},
        {"a changed database", kept, -1, 8, false},
        {"no ending (another order)", kGroup, -1, 7, false},
        {"another column to order by", kGroup + " Order by 2", -1, 7, false},
        {"an ending not after a blank", kGroup + "\tOrder by 1", -1, 7, false},
        {"a literal in another case", "SELECT * FROM PRODUCT WHERE PROD_ID = 'a' Order by 1", -1, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ResultCache cache;
        cache.Keep(kept, -1, 7, packet.data(), packet.size(), 33);
        long rows = 0;
        const std::vector<uint8_t>* found = cache.Find(c.text, c.count, c.version, rows);
        EXPECT_EQ(found != nullptr, c.answered);
        if (found) {
            EXPECT_EQ(*found, packet);
            EXPECT_EQ(rows, 33);
        }
    }
}

TEST(ResultCache, KeepsNothingOnceDroppedOrTooLarge) {
    const std::vector<uint8_t> packet = {9};
    long rows = 0;
    ResultCache cache;
    cache.Keep(kGroup, -1, 1, packet.data(), packet.size(), 1);
    cache.Drop();
    EXPECT_EQ(cache.Find(kGroup, -1, 1, rows), nullptr);

    cache.Keep(kGroup, -1, 1, packet.data(), packet.size(), 1);
    const std::vector<uint8_t> large(ResultCache::kLargestPacket + 1);
    cache.Keep("SELECT * FROM PRODUCT", -1, 1, large.data(), large.size(), 1);
    EXPECT_EQ(cache.Find("SELECT * FROM PRODUCT", -1, 1, rows), nullptr);
    EXPECT_EQ(cache.Find(kGroup, -1, 1, rows), nullptr);  // the previous one went too
}

}  // namespace
