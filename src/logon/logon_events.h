#pragma once
// Events of the logon program that an administrator must be able to find afterwards.
#include <string>

#include "common/clock.h"

namespace vlm::logon {

// The single place where the logon program records an event: for now a line of the
// day's activity log (enciphered, beside the checker's), "[name] time text". A line that
// cannot be written is lost; the logon goes on.
void RecordEvent(const Clock& clock, const std::string& user, const std::string& text);

}  // namespace vlm::logon
