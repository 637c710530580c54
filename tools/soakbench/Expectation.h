#pragma once
// What one request's result must hold, taken from the file while nobody writes to it. The soak's
// writer deletes products and inserts the same rows again, so at every commit the file holds the
// same products: a result that differs from this was read from a state that was never committed
// (or half of one).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class DataPacket;

class Expectation {
public:
    struct Group {
        bool null = false;
        std::string key;  // UTF-8
        long long count = 0;
    };

    // A reset: no packet, no rows.
    static Expectation NoResult();
    // A group list: these keys and counts, in this order.
    static Expectation GroupList(std::vector<Group> groups);
    // Exactly these products (PROD_IDs, sorted), each once, in any order.
    static Expectation Products(std::vector<std::string> sortedIds);
    // `rows` different products of the catalogue (the sorted PROD_IDs of the whole table): the
    // first rows of the table in its stored order, which the writer's re-inserted rows change.
    static Expectation SomeProducts(size_t rows, std::shared_ptr<const std::vector<std::string>> catalogue);

    bool ExpectsPacket() const { return kind_ != Kind::NoResult; }
    // Empty when the result holds what is expected, else what differs, in a few words.
    std::string Mismatch(const DataPacket& packet, long recsOut) const;
    std::string MismatchWithoutPacket(long recsOut) const;

private:
    enum class Kind { NoResult, GroupList, Products, SomeProducts };
    std::string GroupMismatch(const DataPacket& packet) const;
    std::string ProductMismatch(const DataPacket& packet) const;
    std::string SomeProductsMismatch(const DataPacket& packet) const;

    Kind kind_ = Kind::NoResult;
    std::vector<Group> groups_;
    std::vector<std::string> ids_;
    size_t rows_ = 0;
    std::shared_ptr<const std::vector<std::string>> catalogue_;
};
