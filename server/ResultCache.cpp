#include "server/ResultCache.h"

#include <new>

const std::vector<uint8_t>* ResultCache::Find(std::string_view text, long count, uint64_t version, long& rows) const {
    if (!held_ || count != count_ || version != version_ || text != text_) return nullptr;
    rows = rows_;
    return &packet_;
}

void ResultCache::Keep(std::string_view text, long count, uint64_t version, const uint8_t* packet, size_t size,
                       long rows) {
    Drop();
    if (size > kLargestPacket) return;
    try {
        packet_.assign(packet, packet + size);
    } catch (const std::bad_alloc&) {
        // Keeping is optional: the request it came from has succeeded all the same.
        std::vector<uint8_t>().swap(packet_);
        return;
    }
    text_.assign(text);
    count_ = count;
    version_ = version;
    rows_ = rows;
    held_ = true;
}

void ResultCache::Drop() { held_ = false; }
