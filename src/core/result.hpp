// Errors as values: the error is the sentence the user reads.
#pragma once
#include <expected>
#include <string>
#include <utility>

namespace nolt {

template <class T>
using Result = std::expected<T, std::string>;

// An error result carrying the user-facing message.
inline std::unexpected<std::string> fail(std::string message) { return std::unexpected<std::string>(std::move(message)); }

}  // namespace nolt

// Early return of an error: `NOLT_TRY(auto x, f());` or `NOLT_TRY_VOID(g());`.
#define NOLT_CONCAT_INNER(a, b) a##b
#define NOLT_CONCAT(a, b) NOLT_CONCAT_INNER(a, b)
#define NOLT_TRY_IMPL(tmp, decl, expr)            \
    auto tmp = (expr);                            \
    if (!tmp) return ::nolt::fail(std::move(tmp).error()); \
    decl = std::move(*tmp)
#define NOLT_TRY(decl, expr) NOLT_TRY_IMPL(NOLT_CONCAT(nolt_try_, __LINE__), decl, expr)
#define NOLT_TRY_VOID(expr)                                              \
    do {                                                                 \
        auto nolt_try_void = (expr);                                     \
        if (!nolt_try_void) return ::nolt::fail(std::move(nolt_try_void).error()); \
    } while (false)
