#pragma once
// The error of data and I/O: a file that cannot be read or says something wrong (a scene, the settings store,
// a config, an input script) or a bad command-line value. It names the file, the place in it and what is
// wrong, so one line tells a player or a maintainer where to look. Programmer bugs assert instead, and
// runtime misuse logs and returns empty.
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

struct Error {
  std::string file;     // the file it is about; empty when it is about none (a flag)
  std::string place;    // where in it: a JSON pointer ("/objects/3/name"), a flag name; empty for the whole
  std::string message;  // what is wrong there

  // "file: place: message", leaving out what is empty, as one line whatever the parts hold.
  std::string text() const;
  friend bool operator==(const Error&, const Error&) = default;
};

// A value, or the errors that kept it from being made (at least one; the first is the one to show).
template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::vector<Error>{std::move(error)}) {}
  // `errors` must not be empty.
  Result(std::vector<Error> errors) : state_(std::move(errors)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const std::vector<Error>& errors() const {
    static const std::vector<Error> kNone;
    return ok() ? kNone : std::get<1>(state_);
  }
  const Error& error() const { return errors().front(); }

 private:
  std::variant<T, std::vector<Error>> state_;
};

// The value of a Result that makes nothing but succeeds or fails (opening a store, writing a file).
struct Ok {
  friend bool operator==(Ok, Ok) = default;
};
using Status = Result<Ok>;

// The texts of `errors`, one line each.
std::vector<std::string> error_lines(const std::vector<Error>& errors);

}  // namespace engine
