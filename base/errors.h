#pragma once
// Runtime errors of the VB-style rules; callers that absorb failures catch vb::Error.
#include <stdexcept>
#include <string>

namespace vb {

struct Error : std::runtime_error {
    int number;
    Error(int num, const std::string &what) : std::runtime_error(what), number(num) {}
};
// Error numbers as the language uses them.
struct OverflowError : Error {
    explicit OverflowError(const std::string &w = "Overflow") : Error(6, w) {}
};
struct DivisionByZeroError : Error {
    explicit DivisionByZeroError(const std::string &w = "Division by zero") : Error(11, w) {}
};
struct TypeMismatchError : Error {
    explicit TypeMismatchError(const std::string &w = "Type mismatch") : Error(13, w) {}
};
struct InvalidCallError : Error {
    explicit InvalidCallError(const std::string &w = "Invalid procedure call or argument") : Error(5, w) {}
};
struct PatternError : Error {
    explicit PatternError(const std::string &w = "Invalid pattern string") : Error(93, w) {}
};
struct DuplicateKeyError : Error {
    explicit DuplicateKeyError(const std::string &w = "This key is already associated with an element")
        : Error(457, w) {}
};

} // namespace vb
