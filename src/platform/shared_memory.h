#pragma once
// Named shared memory with the lifetime of a Windows paging-file mapping: the first
// opener creates it zero-filled, later openers see the same bytes, and the content is
// gone when the last holder closes it (also when holders ended without closing).
// Windows: a paging-file mapping (CreateFileMappingA / MapViewOfFile).
// POSIX: a file in a folder that only its user can write; every holder keeps a shared flock on it, so
// the last closer (or the next opener, when all holders died) sees that nobody holds it
// and removes it; a second named object serialises opening and closing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/unique_handle.h"

namespace vlm::platform {

// The platform's "already exists" last-error value, reported by CreateSharedMapping
// on both builds when the block existed before the call.
inline constexpr uint32_t kErrorAlreadyExists = 183;

struct mapping_handle_traits {
  using type = std::intptr_t;
  static type invalid() noexcept;
  static void close(type h) noexcept;
};
using unique_mapping = unique_handle<mapping_handle_traits>;

struct view_traits {
  using type = void*;
  static type invalid() noexcept { return nullptr; }
  static void close(type address) noexcept;
};
using unique_view = unique_handle<view_traits>;

// Creates or opens the block `name` of `size` bytes. On failure the result is invalid
// and `lastError` holds the platform's error; on success `lastError` is
// kErrorAlreadyExists when the block existed already, otherwise 0.
[[nodiscard]] unique_mapping CreateSharedMapping(const std::string& name, uint32_t size,
                                                 uint32_t& lastError);

// Maps the whole block for reading and writing. On failure the result is invalid and
// `lastError` holds the platform's error. A view stays usable after its mapping handle is
// closed, but the name goes with the last handle: a later opener gets a new block.
[[nodiscard]] unique_view MapWholeView(const unique_mapping& mapping, uint32_t& lastError);

// How many bytes of a view may be used: at least the size of the block (Windows rounds
// it up to whole pages). 0 for an invalid view.
[[nodiscard]] std::size_t ViewSize(const unique_view& view);

}  // namespace vlm::platform
