#include "server/odbc/PostgresColumnStatistics.h"

#include <cmath>
#include <cstdlib>

namespace {

std::optional<double> Number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool StartsWith(const std::string& value, const std::string& key) {
    return value.size() >= key.size() && value.compare(0, key.size(), key) == 0;
}

}  // namespace

std::optional<std::vector<std::string>> PostgresColumnStatistics::ArrayElements(std::string_view literal) {
    std::vector<std::string> elements;
    if (literal.empty()) return elements;  // no list: a null array
    if (literal.size() < 2 || literal.front() != '{' || literal.back() != '}') return std::nullopt;
    const std::string_view body = literal.substr(1, literal.size() - 2);
    if (body.empty()) return elements;
    size_t i = 0;
    for (;;) {
        std::string element;
        if (i < body.size() && body[i] == '"') {
            for (++i;; ++i) {
                if (i >= body.size()) return std::nullopt;
                if (body[i] == '"') break;
                if (body[i] == '\\' && ++i >= body.size()) return std::nullopt;
                element += body[i];
            }
            ++i;
        } else {
            const size_t end = std::min(body.find(',', i), body.size());
            element.assign(body.substr(i, end - i));
            if (element.empty() || element == "NULL" || element.find_first_of("{}\"\\") != std::string::npos)
                return std::nullopt;
            i = end;
        }
        elements.push_back(std::move(element));
        if (i == body.size()) return elements;
        if (body[i] != ',') return std::nullopt;
        ++i;
    }
}

std::optional<PostgresColumnStatistics> PostgresColumnStatistics::From(std::string_view bounds,
                                                                       std::string_view commonValues,
                                                                       std::string_view commonFrequencies,
                                                                       std::string_view nullFraction,
                                                                       std::string_view tableRows) {
    const std::optional<double> rows = Number(tableRows), nulls = Number(nullFraction);
    std::optional<std::vector<std::string>> b = ArrayElements(bounds), common = ArrayElements(commonValues),
                                            frequencies = ArrayElements(commonFrequencies);
    if (!rows || *rows <= 0 || !nulls || !b || !common || !frequencies || common->size() != frequencies->size())
        return std::nullopt;
    PostgresColumnStatistics s;
    double commonShare = 0;
    for (size_t i = 0; i < common->size(); ++i) {
        const std::optional<double> share = Number((*frequencies)[i]);
        if (!share || *share < 0) return std::nullopt;
        commonShare += *share;
        s.common_.emplace_back(std::move((*common)[i]), *share * *rows);
    }
    if (b->size() >= 2)
        s.bucketRows_ = std::max(0.0, 1 - *nulls - commonShare) * *rows / static_cast<double>(b->size() - 1);
    s.bounds_ = std::move(*b);
    return s;
}

std::optional<std::string> PostgresColumnStatistics::LeastPrefix(long length) const {
    std::optional<std::string> least;
    if (!bounds_.empty()) least = bounds_.front();
    for (const auto& [value, rows] : common_)
        if (!least || value < *least) least = value;
    if (!least || length < 1) return std::nullopt;
    size_t end = 0;
    for (long n = 0; n < length && end < least->size(); ++n)
        do ++end;
        while (end < least->size() && (static_cast<unsigned char>((*least)[end]) & 0xC0) == 0x80);
    return least->substr(0, end);
}

double PostgresColumnStatistics::RowsStartingWith(const std::string& key) const {
    double rows = 0;
    for (const std::string& b : bounds_)
        if (StartsWith(b, key)) rows += bucketRows_;
    for (const auto& [value, share] : common_)
        if (StartsWith(value, key)) rows += share;
    return rows;
}
