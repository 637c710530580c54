/*
 * Builds shared views of packet bytes and compares them by content, whoever owns the memory.
 */
#include "data/PacketBytes.h"

#include <cstring>
#include <utility>

PacketBytes::PacketBytes(std::vector<uint8_t> bytes) {
    if (bytes.empty()) return;
    auto owned = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
    // Taken after the move to the heap, so it stays valid while owner_ lives.
    data_ = owned->data();
    size_ = owned->size();
    owner_ = std::move(owned);
}

PacketBytes::PacketBytes(const uint8_t* data, size_t size, std::shared_ptr<const void> owner)
    : owner_(std::move(owner)), data_(size ? data : nullptr), size_(data ? size : 0) {}

bool operator==(const PacketBytes& a, const PacketBytes& b) {
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
}

bool operator==(const PacketBytes& a, const std::vector<uint8_t>& b) {
    return a.size_ == b.size() && (a.size_ == 0 || std::memcmp(a.data_, b.data(), a.size_) == 0);
}
