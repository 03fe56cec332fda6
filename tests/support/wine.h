#pragma once
// Wine is the one environment whose known limits a test of the Windows build may skip
// for; it is told apart by the export only its ntdll has, never by a test's outcome.

namespace vlm::test {

// Whether this Windows program runs under Wine (ntdll exports wine_get_version). Always
// false in the POSIX build, and
// false under Wine too when VLM_TEST_ON_WINE_ALL is 1 (to see whether those limits still hold).
[[nodiscard]] bool RunsOnWine();

}  // namespace vlm::test
