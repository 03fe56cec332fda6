#pragma once
// A scratch folder in which the tests of the shared procedures lay out files and folders
// with attributes.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "support/test_support.h"

namespace vlm::test {

class FolderFixture : public ::testing::Test {
 protected:
  void Make(const std::string& name, const std::string& content = "x", uint32_t attributes = 0) {
    WriteFileBytes(dir_ / name, content);
    if (attributes != 0) {
      ASSERT_EQ(platform::SetAttributes(dir_ / name, attributes), 0);
    }
  }
  void MakeFolder(const std::string& name, uint32_t attributes = 0) {
    ASSERT_EQ(platform::CreateFolder(dir_ / name), 0);
    if (attributes != 0) {
      ASSERT_EQ(platform::SetAttributes(dir_ / name, attributes), 0);
    }
  }

  TempDir dir_;
};

}  // namespace vlm::test
