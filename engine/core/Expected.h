#pragma once
#include <cassert>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace wp {

// The error side of an Expected, spelled apart so that `return Unexpected("no video stream");`
// reads as a failure at the return.
template <class E>
class Unexpected {
public:
    explicit Unexpected(E error) : _error(std::move(error)) { }
    const E& error() const& { return _error; }
    E&& error() && { return std::move(_error); }

private:
    E _error;
};

Unexpected(const char*) -> Unexpected<std::string>;

// A value, or why there is none: what engine media and platform calls return instead of a bool
// with an error text on the side. The error is a sentence fragment in the app's words ("no video
// stream"), the same text the logs carry. The names are std::expected's (C++23), so the type can
// give way to it without touching callers.
//
// Reading the value of an Expected that holds an error (or the error of one that holds a value)
// is a programming error: it asserts in debug builds and throws std::logic_error otherwise.
template <class T, class E = std::string>
class [[nodiscard]] Expected {
public:
    using value_type = T;
    using error_type = E;

    template <class U = T>
        requires std::is_constructible_v<T, U&&> && (!std::is_same_v<std::remove_cvref_t<U>, Expected>)
    Expected(U&& value) : _state(std::in_place_index<0>, std::forward<U>(value)) { }
    template <class G>
        requires std::is_constructible_v<E, const G&>
    Expected(const Unexpected<G>& error) : _state(std::in_place_index<1>, error.error()) { }
    template <class G>
        requires std::is_constructible_v<E, G&&>
    Expected(Unexpected<G>&& error) : _state(std::in_place_index<1>, std::move(error).error()) { }

    bool has_value() const { return _state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(Checked(true)); }
    const T& value() const& { return std::get<0>(Checked(true)); }
    T&& value() && { return std::get<0>(std::move(Checked(true))); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const& { return std::get<1>(Checked(false)); }
    E&& error() && { return std::get<1>(std::move(Checked(false))); }

    template <class U>
    T value_or(U&& fallback) const& { return has_value() ? std::get<0>(_state) : static_cast<T>(std::forward<U>(fallback)); }
    template <class U>
    T value_or(U&& fallback) && { return has_value() ? std::get<0>(std::move(_state)) : static_cast<T>(std::forward<U>(fallback)); }

private:
    std::variant<T, E>& Checked(bool wantValue)
    {
        Check(wantValue);
        return _state;
    }
    const std::variant<T, E>& Checked(bool wantValue) const
    {
        Check(wantValue);
        return _state;
    }
    void Check(bool wantValue) const
    {
        assert(has_value() == wantValue);
        if (has_value() != wantValue)
            throw std::logic_error(wantValue ? "Expected: no value, it holds an error" : "Expected: no error, it holds a value");
    }

    std::variant<T, E> _state;
};

// Success without a value, or why it failed.
template <class E>
class [[nodiscard]] Expected<void, E> {
public:
    using value_type = void;
    using error_type = E;

    Expected() = default;
    template <class G>
        requires std::is_constructible_v<E, const G&>
    Expected(const Unexpected<G>& error) : _failed(true), _error(error.error()) { }
    template <class G>
        requires std::is_constructible_v<E, G&&>
    Expected(Unexpected<G>&& error) : _failed(true), _error(std::move(error).error()) { }

    bool has_value() const { return !_failed; }
    explicit operator bool() const { return has_value(); }
    void value() const
    {
        assert(!_failed);
        if (_failed)
            throw std::logic_error("Expected: no value, it holds an error");
    }

    const E& error() const&
    {
        CheckFailed();
        return _error;
    }
    E&& error() &&
    {
        CheckFailed();
        return std::move(_error);
    }

private:
    void CheckFailed() const
    {
        assert(_failed);
        if (!_failed)
            throw std::logic_error("Expected: no error, it holds a value");
    }

    bool _failed { false };
    E _error {};
};

} // namespace wp

// Evaluates an Expected; on an error, returns it from the enclosing function (which returns an
// Expected of any value type with the same error type); otherwise the expression is its value.
//     auto decoder = WP_TRY(VideoDecoder::Open(path));
//     WP_TRY(decoder->Rewind());
// A GNU statement expression (GCC and Clang), as the usual TRY macros are.
#define WP_TRY(...)                                                                                                    \
    ({                                                                                                                 \
        auto&& wpTryResult_ = (__VA_ARGS__);                                                                           \
        if (!wpTryResult_.has_value())                                                                                 \
            return ::wp::Unexpected(std::move(wpTryResult_).error());                                                  \
        std::move(wpTryResult_).value();                                                                               \
    })
