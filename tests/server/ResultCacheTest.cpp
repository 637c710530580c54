// The kept results: which requests they answer, which they must not, and what goes when.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "server/request/ResultCache.h"

namespace {

// Each test fills a ResultCache through Keep and probes it with Find, directly or through Holds. A
// result is looked up by source, version, query text and requested row count together. The lookups
// are themselves part of what is tested: one with a new version drops the source's older results,
// and one that hits renews that result's place in the order of dropping. The order of the calls
// within a test therefore matters.
const std::string kGroup = "SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,1)";
const std::string kFile = "file C:\\shop\\products.db";

// Reduces Find to a yes or no and discards the row count it reports. It is no passive peek: it has
// the same effects on the cache as Find, so adding or moving a call can change what later lines
// see. The default count of -1 matches the one most Keep calls here use.
bool Holds(ResultCache& cache, const std::string& source, const std::string& version, const std::string& text,
           long count = -1) {
    long rows = 0;
    return cache.Find(source, version, text, count, rows) != nullptr;
}

TEST(ResultCache, AnswersOnlyTheSameQueryOnTheSameDatabase) {
    const std::vector<uint8_t> packet = {1, 2, 3, 4};
    const std::string kept = kGroup + " Order by 1";
    struct Case {
        const char* how;
        std::string source;
        std::string text;
        long count;
        std::string version;
        bool answered;
    };
    // Apart from the last row, which asks for a different query, a row departs from the kept
    // request in one respect at most, so a wrong answer points to the part of the comparison that
    // failed.
    const Case cases[] = {
        {"the same text", kFile, kept, -1, "v7", true},
        {"the other spelling of its ending", kFile, kGroup + " ORDER BY 1", -1, "v7", true},
        {"the ending in any letter case", kFile, kGroup + " oRDer bY 1", -1, "v7", true},
        {"another row count asked for", kFile, kept, 10, "v7", false},
        {"a changed database", kFile, kept, -1, "v8", false},
        {"another database", "file C:\\shop\\other.db", kept, -1, "v7", false},
        {"a server object's own view", "server object 1", kept, -1, "v7", false},
        {"no ending (another order)", kFile, kGroup, -1, "v7", false},
        {"another column to order by", kFile, kGroup + " Order by 2", -1, "v7", false},
        {"an ending not after a blank", kFile, kGroup + "\tOrder by 1", -1, "v7", false},
        {"a literal in another case", kFile, "SELECT * FROM PRODUCT WHERE PROD_ID = 'a' Order by 1", -1, "v7", false},
    };
    // A fresh cache for each case keeps them independent: the lookup with "v8" would otherwise
    // drop the result kept under "v7" for the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ResultCache cache;
        cache.Keep(kFile, "v7", kept, -1, packet.data(), packet.size(), 33);
        // Starts at a value other than the 33 kept, so the check below shows that Find filled it
        // in.
        long rows = 0;
        const ResultCache::Bytes* found = cache.Find(c.source, c.version, c.text, c.count, rows);
        EXPECT_EQ(found != nullptr, c.answered);
        if (found) {
            EXPECT_EQ(std::vector<uint8_t>(found->begin(), found->end()), packet);
            EXPECT_EQ(rows, 33);
        }
    }
}

TEST(ResultCache, KeepsSeveralResultsOfOneVersionAndDropsThemWhenTheViewMovesOn) {
    const std::vector<uint8_t> packet = {9};
    ResultCache cache;
    cache.Keep(kFile, "v1", kGroup, -1, packet.data(), packet.size(), 1);
    cache.Keep(kFile, "v1", "SELECT * FROM PRODUCT", 10, packet.data(), packet.size(), 1);
    cache.Keep("server object 3", "5", kGroup, -1, packet.data(), packet.size(), 1);
    EXPECT_TRUE(Holds(cache, kFile, "v1", kGroup));
    EXPECT_TRUE(Holds(cache, kFile, "v1", "SELECT * FROM PRODUCT", 10));

    // The file changed: nothing of before answers, even when asked with the old version.
    EXPECT_FALSE(Holds(cache, kFile, "v2", kGroup));
    // Depends on the "v2" lookup just before it, which found nothing yet moved the source on;
    // asked first, this request would still be answered.
    EXPECT_FALSE(Holds(cache, kFile, "v1", "SELECT * FROM PRODUCT", 10));
    EXPECT_TRUE(Holds(cache, "server object 3", "5", kGroup));  // another source is untouched

    cache.Keep(kFile, "v2", kGroup, -1, packet.data(), packet.size(), 1);
    cache.Forget("server object 3");
    EXPECT_FALSE(Holds(cache, "server object 3", "5", kGroup));
    EXPECT_TRUE(Holds(cache, kFile, "v2", kGroup));
    cache.Clear();
    EXPECT_FALSE(Holds(cache, kFile, "v2", kGroup));
    EXPECT_EQ(cache.HeldBytes(), 0u);
}

TEST(ResultCache, StaysWithinItsBudgetDroppingWhatWasUsedLongestAgo) {
    // Rounded down, so three of these fit the budget together and a fourth forces one out.
    const std::vector<uint8_t> third(ResultCache::kBudget / 3);
    ResultCache cache;
    cache.Keep(kFile, "v1", "a", -1, third.data(), third.size(), 1);
    cache.Keep(kFile, "v1", "b", -1, third.data(), third.size(), 1);
    cache.Keep(kFile, "v1", "c", -1, third.data(), third.size(), 1);
    EXPECT_TRUE(Holds(cache, kFile, "v1", "a"));  // used: "b" is now the oldest
    cache.Keep(kFile, "v1", "d", -1, third.data(), third.size(), 1);
    EXPECT_LE(cache.HeldBytes(), ResultCache::kBudget);
    EXPECT_TRUE(Holds(cache, kFile, "v1", "a"));
    EXPECT_FALSE(Holds(cache, kFile, "v1", "b"));
    EXPECT_TRUE(Holds(cache, kFile, "v1", "c"));
    EXPECT_TRUE(Holds(cache, kFile, "v1", "d"));

    // Too large to keep: nothing of it, and the request's earlier result of the source goes.
    const std::vector<uint8_t> large(ResultCache::kLargestPacket + 1);
    // One byte over the limit, under the text and version of a result still held. The version is
    // unchanged, so "d" has no reason to go.
    cache.Keep(kFile, "v1", "a", -1, large.data(), large.size(), 1);
    EXPECT_FALSE(Holds(cache, kFile, "v1", "a"));
    EXPECT_TRUE(Holds(cache, kFile, "v1", "d"));
    EXPECT_LE(cache.HeldBytes(), ResultCache::kBudget);
}

}  // namespace
