#include "server/ResultCache.h"

#include <cctype>
#include <new>

const std::vector<uint8_t>* ResultCache::Find(std::string_view text, long count, uint64_t version, long& rows) const {
    if (!held_ || count != count_ || version != version_ || KeyOf(text) != key_) return nullptr;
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
    key_ = KeyOf(text);
    count_ = count;
    version_ = version;
    rows_ = rows;
    held_ = true;
}

void ResultCache::Drop() { held_ = false; }

std::string ResultCache::KeyOf(std::string_view text) {
    // Whatever the ending is in a text that runs (keywords and a number, or the inside of a
    // comment), its letter case changes nothing: a string or quoted name left open there fails.
    static constexpr std::string_view kEnding = " ORDER BY 1";
    std::string key(text);
    if (key.size() < kEnding.size()) return key;
    const size_t at = key.size() - kEnding.size();
    for (size_t i = 0; i < kEnding.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(key[at + i])) != kEnding[i]) return key;
    key.replace(at, kEnding.size(), kEnding);
    return key;
}
