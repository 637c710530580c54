#pragma once
// The last result of one provider, kept to answer the same request again. A group list's
// opening sends its member query twice in a row, by design; the second is answered from here.
// A result is reused only for the same text with the same row count asked for, on a database
// whose content version is unchanged. The same text means byte for byte, but for the letter case
// of a closing "order by 1": the dialog's group list is asked for with "Order by 1" at one point
// and "ORDER BY 1" at the next, and both spellings are one query. Platform-free.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ResultCache {
public:
    // Packets larger than this are not kept: the memory is worth more to the next result.
    static constexpr size_t kLargestPacket = 64u << 20;

    // The kept result when text, count and version are those it was kept for.
    const std::vector<uint8_t>* Find(std::string_view text, long count, uint64_t version, long& rows) const;

    // Keeps a copy of the packet (or, when it is too large, nothing: the previous one goes too).
    void Keep(std::string_view text, long count, uint64_t version, const uint8_t* packet, size_t size, long rows);

    // Forgets the result; the memory stays for the next one.
    void Drop();

    // What two texts must share to have one answer: the text, its closing "order by 1" (after a
    // blank) in upper case.
    static std::string KeyOf(std::string_view text);

private:
    bool held_ = false;
    std::string key_;
    long count_ = 0;
    uint64_t version_ = 0;
    long rows_ = 0;
    std::vector<uint8_t> packet_;
};
