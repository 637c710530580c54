#pragma once
// What PostgreSQL's statistics of a column (the view pg_stats, which ANALYZE fills) tell of how
// many rows a group of its values has, without asking the database: whether the group may be
// large enough to be worth reading in parts (the database then counts it exactly). Only an
// estimate, never a row more or less.
//
// The histogram's bounds split the column's values that are not among its most common ones
// into buckets of equal size; the most common values come with their share of the rows.
// No platform here: builds natively too.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PostgresColumnStatistics {
public:
    // From the texts PostgreSQL gives: histogram_bounds::text and most_common_vals::text (array
    // literals: {a,"b c"}; either may be empty, a column of few values has no histogram),
    // most_common_freqs::text, null_frac and the table's reltuples. Nothing when they cannot
    // be read or the table was never analysed (reltuples -1).
    static std::optional<PostgresColumnStatistics> From(std::string_view bounds, std::string_view commonValues,
                                                        std::string_view commonFrequencies, std::string_view nullFraction,
                                                        std::string_view tableRows);

    // About how many rows hold a value that starts with key (bytes): a bucket for each bound
    // that does, and each most common value's share. A group with no bound or common value of
    // its own, smaller than a bucket, gives 0.
    double RowsStartingWith(const std::string& key) const;

    // The first length characters (UTF-8) of the least value the statistics know, in byte
    // order (the histogram's first bound or a common value below it), or nothing. The table
    // may hold a lesser one the sample missed.
    std::optional<std::string> LeastPrefix(long length) const;

    // An array literal's elements, or nothing when it is not one (a null element: nothing).
    static std::optional<std::vector<std::string>> ArrayElements(std::string_view literal);

private:
    std::vector<std::string> bounds_;
    std::vector<std::pair<std::string, double>> common_;  // value, estimated rows
    double bucketRows_ = 0;                               // rows between two bounds
};
