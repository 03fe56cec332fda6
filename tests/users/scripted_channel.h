#pragma once
// A command channel in memory whose other end a test plays: it keeps what the program
// under test wrote, in order.
#include <string>
#include <vector>

#include "users/store_hand_over.h"

namespace vlm::test {

class ScriptedChannel final : public ChannelPort {
 public:
  explicit ScriptedChannel(std::string value) : value_(std::move(value)) {}
  std::string Read() override { return value_; }
  void Write(const std::string& value) override {
    value_ = value;
    written.push_back(value);
  }
  // The other end's writing.
  void Set(const std::string& value) { value_ = value; }

  std::vector<std::string> written;  // what the program wrote, in order

 private:
  std::string value_;
};

}  // namespace vlm::test
