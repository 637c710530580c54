#include "server/request/ResultCache.h"

#include <cctype>
#include <new>
#include <utility>

#include "platform/FreshMemory.h"

const ResultCache::Bytes* ResultCache::Find(const std::string& source, const std::string& version,
                                              std::string_view text, long count, long& rows) {
    Bytes unused;
    const std::string key = KeyOf(text);
    for (auto at = entries_.begin(); at != entries_.end();) {
        if (at->source != source) {
            ++at;
        } else if (at->version != version) {
            at = Remove(at, unused);
        } else if (at->key == key && at->count == count) {
            entries_.splice(entries_.begin(), entries_, at);
            rows = at->rows;
            return &at->packet;
        } else {
            ++at;
        }
    }
    return nullptr;
}

bool ResultCache::Holds(const std::string& source, std::string_view text, long count) const {
    const std::string key = KeyOf(text);
    for (const Entry& entry : entries_)
        if (entry.source == source && entry.key == key && entry.count == count) return true;
    return false;
}

void ResultCache::Keep(const std::string& source, const std::string& version, std::string_view text, long count,
                       const uint8_t* packet, size_t size, long rows) {
    // Memory of a result that goes anyway serves the new one: memory touched for the first time
    // costs a page fault per 4 KB, a good part of copying a large packet.
    Bytes memory;
    const std::string key = KeyOf(text);
    for (auto at = entries_.begin(); at != entries_.end();) {
        const bool replaced = at->source == source && (at->version != version || (at->key == key && at->count == count));
        at = replaced ? Remove(at, memory) : std::next(at);
    }
    if (size > kLargestPacket) return;
    while (!entries_.empty() && held_ + size > kBudget) Remove(std::prev(entries_.end()), memory);
    // A block much larger than the packet would hold its difference idle until it goes.
    if (memory.capacity() > 2 * size + 4096) Bytes().swap(memory);
    try {
        memory.clear();
        memory.resize(size);
        FreshMemory::Copy(memory.data(), packet, size);
        entries_.push_front(Entry{source, version, key, count, rows, std::move(memory)});
    } catch (const std::bad_alloc&) {
        return;  // keeping is optional: the request it came from has succeeded all the same
    }
    held_ += entries_.front().packet.capacity();
}

void ResultCache::Forget(const std::string& source) {
    Bytes unused;
    for (auto at = entries_.begin(); at != entries_.end();) at = at->source == source ? Remove(at, unused) : std::next(at);
}

void ResultCache::Clear() {
    entries_.clear();
    held_ = 0;
}

std::list<ResultCache::Entry>::iterator ResultCache::Remove(std::list<Entry>::iterator at, Bytes& spare) {
    held_ -= at->packet.capacity();
    if (at->packet.capacity() > spare.capacity()) spare.swap(at->packet);
    return entries_.erase(at);
}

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
