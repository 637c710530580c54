#pragma once
// Results kept to answer the same request again. A group list's opening sends its member query
// twice in a row, by design, and a host that opens the dialog again and again asks the same
// texts of the same file each time: both are answered from here.
//
// Every result belongs to a source, the view of the data it was read from, and to the version
// of that view. A source is either a database file, shared by every server object of the
// process that reads it while nobody else changes it, or one server object's own connection
// (a connection that changed what its texts return, a database that cannot say across
// connections whether it changed). A result answers only the same text with the same row count
// asked for, from the same source at the same version. The same text means byte for byte, but
// for the letter case of a closing "order by 1": the dialog's group list is asked for with
// "Order by 1" at one point and "ORDER BY 1" at the next, and both spellings are one query.
//
// What is kept is bounded in bytes; the result used longest ago goes first. Platform-free and
// not locked: the server holds its lock around every call.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ResultCache {
public:
    // A kept packet's bytes. Growing leaves new bytes as they are, to be copied over: clearing
    // them first would be one more pass over memory that is touched for the first time.
    template <typename T>
    struct UnclearedAllocator : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = UnclearedAllocator<U>;
        };
        template <typename U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    using Bytes = std::vector<uint8_t, UnclearedAllocator<uint8_t>>;

    // Packets larger than this are not kept: the memory is worth more to the next result.
    static constexpr size_t kLargestPacket = 64u << 20;
    // All kept packets together: the host's 32-bit address space keeps them between dialogs.
    static constexpr size_t kBudget = 64u << 20;

    // The kept packet for text and count from source at version, or nullptr. Valid until the
    // next call that is not a Find. Results of the source at other versions are dropped: a
    // view's versions only move on.
    const Bytes* Find(const std::string& source, const std::string& version, std::string_view text,
                                     long count, long& rows);

    // Whether a packet for text and count from source is kept, at any version (nothing moves).
    bool Holds(const std::string& source, std::string_view text, long count) const;

    // Keeps a copy of the packet (nothing when it is too large), dropping the source's results
    // of other versions and, while the budget is exceeded, those used longest ago.
    void Keep(const std::string& source, const std::string& version, std::string_view text, long count,
              const uint8_t* packet, size_t size, long rows);

    void Forget(const std::string& source);  // every result of the source
    void Clear();
    size_t HeldBytes() const { return held_; }

    // What two texts must share to have one answer: the text, its closing "order by 1" (after a
    // blank) in upper case.
    static std::string KeyOf(std::string_view text);

private:
    struct Entry {
        std::string source, version, key;
        long count = 0;
        long rows = 0;
        Bytes packet;
    };

    // Removes the entry, keeping its memory in spare when that is the larger block.
    std::list<Entry>::iterator Remove(std::list<Entry>::iterator at, Bytes& spare);

    std::list<Entry> entries_;  // the most recently used first
    size_t held_ = 0;           // bytes of memory the entries hold
};
