#pragma once
// The command channel that the product's programs share: its block name and the values
// that travel through it. An empty value is a block nobody has claimed yet.
namespace vlm::channel {

inline constexpr char kName[] = "Vlmr-Com";

// Another program asks the checker to take the user store back.
inline constexpr char kLockPlease[] = "Lock-Please";
// Another program asks the checker to hand the user store over.
inline constexpr char kUnlockPlease[] = "Unlock-Please";
// Nobody holds the user store.
inline constexpr char kFree[] = "Free";
// The checker runs and holds the user store.
inline constexpr char kGLockCk[] = "GLockCk";
// The upgrade asks the checker to end.
inline constexpr char kShutCk[] = "ShutCk";

// The values under which the product's own programs hold the store: the administration
// program and the logon program. Each program holds its claim's owner name (claim_owner.h)
// while the value stands, so a value whose program died can be told from a live one.
inline constexpr char kAdmInUse[] = "VelmoranAdm";
inline constexpr char kLogonInUse[] = "Velmoran";

}  // namespace vlm::channel
