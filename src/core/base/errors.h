#pragma once

#include <stdexcept>
#include <string>

namespace kel {

// A value that cannot be read as the type asked for (a text that is not a
// number, a broken enciphered password ...). Callers that expect such data
// catch it, as the exporters' error guards do.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Any failure the server reports, carrying the server's own text.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, unsigned code = 0)
        : std::runtime_error(message), code_(code) {}
    unsigned code() const { return code_; }

private:
    unsigned code_;
};

}  // namespace kel
