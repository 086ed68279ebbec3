/*
 * Holds either a T or an error E in one variant, index 0 for the value and 1 for the error.
 * Calling value() or error() on the other alternative throws std::bad_variant_access. Failures are
 * built with fail(e), or from a bare E when T and E differ. Status is a Result that carries only
 * Unit.
 */
#pragma once
// A value or an error, the return type of every fallible core function.

#include <type_traits>
#include <utility>
#include <variant>

#include "dispatch/app_error.hpp"

namespace ostrel {

struct Unit {};

template <class E>
struct Failure {
  E error;
};
template <class E>
Failure<std::decay_t<E>> fail(E&& e) {
  return {std::forward<E>(e)};
}

template <class T, class E = AppError>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure<E> f) : v_(std::in_place_index<1>, std::move(f.error)) {}
  // Disabled when T and E are the same type, where a bare value would be ambiguous; fail() marks
  // the error then.
  template <class U = E, std::enable_if_t<!std::is_same_v<U, T>, int> = 0>
  Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  E& error() & { return std::get<1>(v_); }
  const E& error() const& { return std::get<1>(v_); }
  E&& error() && { return std::get<1>(std::move(v_)); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, E> v_;
};

using Status = Result<Unit>;
inline Status ok_status() {
  return Unit{};
}

}  // namespace ostrel
