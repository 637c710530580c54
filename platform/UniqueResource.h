#pragma once
// One owner for a handle of any kind: Traits says which value is none (Invalid, IsValid) and
// how one is given back (Close). Platform-free: the modules that build natively use it too.
#include <utility>

template <typename T, typename Traits>
class UniqueResource {
public:
    UniqueResource() = default;
    explicit UniqueResource(T value) : value_(value) {}
    ~UniqueResource() { reset(); }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    T get() const { return value_; }
    explicit operator bool() const { return Traits::IsValid(value_); }
    T release() { return std::exchange(value_, Traits::Invalid()); }
    void reset(T value = Traits::Invalid()) {
        if (Traits::IsValid(value_)) Traits::Close(value_);
        value_ = value;
    }

private:
    T value_ = Traits::Invalid();
};

// The traits of a handle that is a pointer, none when null, given back by close.
template <typename T, void (*close)(T)>
struct PointerHandleTraits {
    static T Invalid() { return nullptr; }
    static bool IsValid(T handle) { return handle != nullptr; }
    static void Close(T handle) { close(handle); }
};
