#pragma once
// Entries that the running program carries inside its own file, found by a number: texts
// of its string table and blocks of bytes of a named type.
//
// Windows: the resource section of the program file (LoadString; FindResourceA,
// LoadResource, LockResource, SizeofResource), as the resource compiler put it there.
// POSIX: the program links its entries in. The build (cmake/Payload.cmake) generates a
// source that holds the bytes of each block with the assembler's .incbin and registers the
// program's table with RegisterEmbeddedResources before main runs.
//
// Results are the platform's error numbers, 0 for success. A missing entry is an error:
// ERROR_RESOURCE_NAME_NOT_FOUND or ERROR_RESOURCE_TYPE_NOT_FOUND on Windows, ENOENT on POSIX.
#include <cstdint>
#include <span>
#include <string>

namespace vlm::platform {

// The string-table entry `id`, in the ANSI code page. An empty entry counts as missing.
[[nodiscard]] int32_t LoadResourceString(uint32_t id, std::string& text);

// The block `id` of the type named `type` (compared without regard to case). The bytes
// belong to the program's image and stay valid while it runs.
[[nodiscard]] int32_t LoadResourceData(uint32_t id, const std::string& type, std::span<const uint8_t>& bytes);

#ifndef _WIN32
struct EmbeddedString {
  uint32_t id;
  const char* text;
};

struct EmbeddedData {
  uint32_t id;
  const char* type;
  const uint8_t* begin;
  const uint8_t* end;
};

// Adds entries to the program's table; the arrays must live as long as the program. Where
// an identifier is registered twice, the first registration is found.
void RegisterEmbeddedResources(std::span<const EmbeddedString> strings, std::span<const EmbeddedData> data);
#endif

}  // namespace vlm::platform
