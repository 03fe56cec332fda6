#pragma once
// Programs a test's own processes started from its folder (a lock screen launched by the
// checker, say) outlive a failed check; left running they would hold the test runner's
// output open until its time limit. The fixture ends them.
#include <string>

namespace vlm::test {

// Ends every process whose program file lies in `folder`; the number ended.
int EndProgramsRunningFrom(const std::string& folder);

}  // namespace vlm::test
