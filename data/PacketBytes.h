#pragma once
// The bytes of one data packet, immutable, and whoever owns their memory. A packet received
// from the server stays in the memory the server wrote it into (the byte array of the call's
// result): the data set holds that array and frees it when the last holder of the bytes goes,
// so a result is never copied on its way in and gives all its memory back when dropped.
// Copies share the bytes. No Win32 here: the owner is whatever the receiving layer hands in.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class PacketBytes {
public:
    PacketBytes() = default;
    // Takes the vector's memory.
    explicit PacketBytes(std::vector<uint8_t> bytes);
    // `size` bytes at `data`, kept alive by `owner` (released when the last copy goes).
    PacketBytes(const uint8_t* data, size_t size, std::shared_ptr<const void> owner);

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const uint8_t* begin() const { return data_; }
    const uint8_t* end() const { return data_ + size_; }
    std::vector<uint8_t> ToVector() const { return std::vector<uint8_t>(begin(), end()); }

    friend bool operator==(const PacketBytes& a, const PacketBytes& b);
    friend bool operator==(const PacketBytes& a, const std::vector<uint8_t>& b);
    friend bool operator==(const std::vector<uint8_t>& a, const PacketBytes& b) { return b == a; }
    friend bool operator!=(const PacketBytes& a, const PacketBytes& b) { return !(a == b); }
    friend bool operator!=(const PacketBytes& a, const std::vector<uint8_t>& b) { return !(a == b); }
    friend bool operator!=(const std::vector<uint8_t>& a, const PacketBytes& b) { return !(b == a); }

private:
    std::shared_ptr<const void> owner_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};
