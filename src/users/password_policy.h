#pragma once
// The rules every program of the product applies to a password a person chooses.
#include <cstddef>
#include <cstdint>

namespace vlm {

// The shortest password the product accepts.
inline constexpr std::size_t kMinPasswordLength = 8;

// How many of a user's latest passwords are remembered, and so refused when chosen again:
// the setting "PassHistory" beside the checker's settings (the current user's
// "Software\VB and VBA Program Settings\Velmoran\Gen"), within the range of the system's
// own password-history policy. A missing or unreadable value counts as the default; one
// outside the range as the nearest end of it.
inline constexpr char kHistoryDepthSetting[] = "PassHistory";
inline constexpr int32_t kDefaultHistoryDepth = 10;
inline constexpr int32_t kMinHistoryDepth = 0;
inline constexpr int32_t kMaxHistoryDepth = 24;

}  // namespace vlm
