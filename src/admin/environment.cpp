/*
 * Fills an Environment from the running process: the given terminal, the default clock, the
 * channel opener, a real sleep as pause, and this program's path.
 */
#include "admin/environment.h"

#include "platform/process.h"

namespace vlm::adm {

Environment SystemEnvironment(Terminal& terminal) {
  Environment env;
  env.terminal = &terminal;
  env.clock = &DefaultClock();
  env.openChannel = OpenCommandChannel;
  env.pause = [](int32_t ms) { platform::Sleep(ms); };
  env.programPath = platform::ModulePath();
  return env;
}

}  // namespace vlm::adm
