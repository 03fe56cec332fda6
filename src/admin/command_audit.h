#pragma once
// Every run of the administration program that names a command goes into the audit
// trail: who, what, on which account, and how it ended.
#include <string>
#include <vector>

namespace vlm::adm {

// Records the run of `args` that ended with `exitCode`. Operands are names and settings,
// never passwords (those are asked on the terminal). Never throws.
void RecordCommand(const std::vector<std::string>& args, int exitCode) noexcept;

}  // namespace vlm::adm
