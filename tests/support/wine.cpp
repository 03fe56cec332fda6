#include "support/wine.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vlm::test {

bool RunsOnWine() {
#ifdef _WIN32
  // Set to see whether the tests kept out of Wine's runs still fail there.
  if (const char* all = std::getenv("VLM_TEST_ON_WINE_ALL"); all != nullptr && *all == '1') return false;
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace vlm::test
