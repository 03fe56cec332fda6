#include "admin/environment.h"

#include "common/channel.h"
#include "common/mapped_file.h"
#include "platform/process.h"

namespace vlm::adm {

namespace {
class MappedChannel final : public ChannelPort {
 public:
  [[nodiscard]] bool Open() { return file_.Create(channel::kName) == 0; }
  [[nodiscard]] std::string Read() override { return file_.Item(); }
  void Write(const std::string& value) override { file_.SetItem(value); }

 private:
  CMappedFile file_;
};
}  // namespace

Environment SystemEnvironment(Terminal& terminal) {
  Environment env;
  env.terminal = &terminal;
  env.clock = &DefaultClock();
  env.openChannel = []() -> std::shared_ptr<ChannelPort> {
    auto channel = std::make_shared<MappedChannel>();
    if (!channel->Open()) return nullptr;
    return channel;
  };
  env.pause = [](int32_t ms) { platform::Sleep(ms); };
  env.programPath = platform::ModulePath();
  return env;
}

}  // namespace vlm::adm
