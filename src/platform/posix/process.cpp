// Processes on POSIX: /proc for the program's own file and arguments, flock'ed named
// objects for the single instance, posix_spawn for the programs it starts. Every child
// is reaped: by the owner of its unique_process, or by a background waiter once the
// owner lets it go.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/posix/named_object.h"
#include "platform/process.h"
#include "platform/process_detail.h"
#include "platform/window.h"

extern char** environ;

namespace vlm::platform {

namespace {

// What a unique_process holds on POSIX.
struct Child {
  pid_t pid;
  bool reaped = false;
  int status = 0;
};

Child* AsChild(std::intptr_t h) { return reinterpret_cast<Child*>(h); }

uint32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<uint32_t>(WTERMSIG(status));  // as the shells report it
  return 0;
}

enum class ReapState { Running, Ended, Failed };

// Collects the child's status if it has ended (waiting for it when `block`).
ReapState Reap(Child& child, bool block = false) {
  if (child.reaped) return ReapState::Ended;
  int status = 0;
  pid_t rc;
  do {
    rc = ::waitpid(child.pid, &status, block ? 0 : WNOHANG);
  } while (rc < 0 && errno == EINTR);
  if (rc == 0) return ReapState::Running;
  if (rc != child.pid) return ReapState::Failed;
  child.reaped = true;
  child.status = status;
  return ReapState::Ended;
}

void ReapBlocking(pid_t pid) noexcept {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Lets a child that nobody waits for any more end without leaving a zombie.
void ReapInBackground(pid_t pid) noexcept {
  try {
    std::thread(ReapBlocking, pid).detach();
  } catch (...) {
    // No thread to spare: the child stays a zombie until this process ends.
  }
}

std::vector<std::string>& RecordedArguments() {
  static std::vector<std::string> args;
  return args;
}
bool& ArgumentsRecorded() {
  static bool recorded = false;
  return recorded;
}

std::vector<std::string> ArgumentsFromProc() {
  // The C stream, not a C++ one, which would build the C++ locale in every program.
  std::string all;
  if (std::FILE* in = std::fopen("/proc/self/cmdline", "rb")) {
    char chunk[4096];
    for (std::size_t got = 0; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) all.append(chunk, got);
    (void)std::fclose(in);
  }
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());  // the program itself
  return args;
}

struct SpawnOptions {
  bool searchPath = false;    // look the program up in PATH
  bool newSession = false;    // detached from the caller's terminal and signals
  std::string workingFolder;  // empty: the caller's
};

// Starts `program` with `args` (argv[0] is the program); the platform's error or 0.
int Spawn(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& options,
          unique_process& process) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_init(&actions);
  // Children start with the default signal handling, whatever this process changed.
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (options.newSession) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attr, flags);
  if (!options.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());

  pid_t pid = 0;
  const int rc = options.searchPath ? ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                                    : ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return rc;
  process.reset(reinterpret_cast<std::intptr_t>(new Child{pid}));
  return 0;
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The shell's failure value (at or below 32) for the error of ShellStart.
std::intptr_t ShellFailure(int error) {
  switch (error) {
    case ENOENT: return kShellFileNotFound;
    case ENOEXEC: return kShellNoAssociation;
    case EACCES:
    case EPERM: return 5;  // access denied
    case ENOMEM: return 8;  // out of memory
    default: return 0;
  }
}

// Opens `path` the way the shell does; 0, ENOENT for a missing file, ENOEXEC when
// nothing can open it, or the error of the start.
int ShellStart(const std::string& verb, const std::string& path, const std::string& folder,
               unique_process& process) {
  if (!verb.empty() && ::strcasecmp(verb.c_str(), "open") != 0) return ENOEXEC;
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return ENOENT;
  SpawnOptions options;
  options.newSession = true;
  if (IsFolder(folder)) options.workingFolder = folder;
  if (IsExecutableFile(path)) return Spawn(path, {}, options, process);
  options.searchPath = true;
  const int rc = Spawn("xdg-open", {path}, options, process);
  return rc == ENOENT ? ENOEXEC : rc;  // no program for documents
}

}  // namespace

namespace {
// What a unique_instance holds on POSIX: the locked object and its name.
struct InstanceHolding {
  named_object::unique_fd lock;
  std::string name;
  bool shared = false;  // one of several holders: the name stays for the others
};
}  // namespace

std::intptr_t instance_traits::invalid() noexcept { return 0; }
void instance_traits::close(type h) noexcept {
  auto* claim = reinterpret_cast<InstanceHolding*>(h);
  const int saved = errno;
  // Removed while still locked: a waiting claimer then finds the name gone and takes a
  // fresh object instead of the released one.
  if (!claim->shared) named_object::Remove(claim->name);
  delete claim;
  errno = saved;
}

std::intptr_t process_traits::invalid() noexcept { return 0; }
void process_traits::close(type h) noexcept {
  Child* child = AsChild(h);
  if (Reap(*child) == ReapState::Running) ReapInBackground(child->pid);
  delete child;
}

std::string ExecutableFileName(const std::string& baseName) { return baseName; }

std::string ModulePath() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return {};
  path.resize(static_cast<std::size_t>(n));
  return path;
}

void SetArguments(int argc, char** argv) {
  RecordedArguments().assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  ArgumentsRecorded() = true;
}

std::string CommandLineArgs() {
  const std::vector<std::string> args = ArgumentsRecorded() ? RecordedArguments() : ArgumentsFromProc();
  std::string joined;
  for (const std::string& arg : args) joined += (joined.empty() ? "" : " ") + arg;
  return joined;
}

void SetEnvironment(const std::string& name, const std::string& value) {
  if (value.empty()) {
    ::unsetenv(name.c_str());
  } else {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
}

InstanceClaim ClaimSingleInstance(const std::string& name, unique_instance& guard, int32_t& error) {
  error = 0;
  auto claim = std::make_unique<InstanceHolding>();
  claim->name = named_object::ObjectName("i", name);
  claim->lock = named_object::OpenLocked(claim->name, LOCK_EX | LOCK_NB);
  if (!claim->lock) {
    // Only a held lock means a running instance; anything else is told, never taken for one.
    if (errno == EWOULDBLOCK) return InstanceClaim::Running;
    error = errno;
    return InstanceClaim::Failed;
  }
  guard.reset(reinterpret_cast<std::intptr_t>(claim.release()));
  return InstanceClaim::Claimed;
}

bool HoldInstance(const std::string& name, unique_instance& guard) {
  auto claim = std::make_unique<InstanceHolding>();
  claim->name = named_object::ObjectName("i", name);
  claim->shared = true;
  // Blocks only for the moment an InstanceRunning elsewhere holds the name exclusively.
  claim->lock = named_object::OpenLocked(claim->name, LOCK_SH);
  if (!claim->lock) return false;
  guard.reset(reinterpret_cast<std::intptr_t>(claim.release()));
  return true;
}

bool InstanceRunning(const std::string& name) {
  const std::string objectName = named_object::ObjectName("i", name);
  const named_object::unique_fd fd = named_object::Open(objectName, O_RDWR);
  if (!fd) return false;  // never claimed, or given up by its last claimer
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK || errno == EINTR;
  // Nobody holds it: the claimers ended without giving it up (killed). The name goes, as a
  // claimer's own end would remove it.
  if (named_object::StillNamed(fd.get(), objectName)) named_object::Remove(objectName);
  return false;
}

void AllowStartedProgramForeground() {}

std::intptr_t DesktopWindow() { return 0; }

int32_t ShellOpen(std::intptr_t /*owner*/, const std::string& verb, const std::string& path,
                  const std::string& /*parameters*/, const std::string& folder, std::intptr_t& shellResult) {
  unique_process process;  // detached: closing it leaves the program running
  const int error = ShellStart(verb, path, folder, process);
  shellResult = error == 0 ? 42 : ShellFailure(error);  // any value above 32 means started
  return error == 0 ? 0 : static_cast<int32_t>(shellResult);
}

int32_t ShellOpenProcess(std::intptr_t /*owner*/, const std::string& verb, const std::string& path,
                         std::intptr_t& result, unique_process& process) {
  const int error = ShellStart(verb, path, {}, process);
  result = error == 0 ? 1 : 0;
  return error;
}

int32_t ProcessExitCode(const unique_process& process, uint32_t& exitCode) {
  exitCode = 0;
  if (!process) return EBADF;
  switch (Reap(*AsChild(process.get()))) {
    case ReapState::Running: exitCode = kStillActive; return 0;
    case ReapState::Ended: exitCode = ExitCodeOf(AsChild(process.get())->status); return 0;
    case ReapState::Failed: break;
  }
  return errno;
}

int32_t StartHidden(const std::string& program, const std::vector<std::string>& args, unique_process& process) {
  return Spawn(program, args, {}, process);
}

int32_t StartMinimized(const std::string& program, unique_process& process) {
  SpawnOptions options;
  options.newSession = true;
  return Spawn(program, {}, options, process);
}

uint32_t ProcessId(const unique_process& process) {
  return process ? static_cast<uint32_t>(AsChild(process.get())->pid) : 0;
}

bool WaitProcess(const unique_process& process, uint32_t timeoutMs, uint32_t& exitCode) {
  if (!process) return false;
  Child& child = *AsChild(process.get());
  if (timeoutMs == kWaitForever && Reap(child, true) == ReapState::Failed) return false;
  if (!child.reaped) {
    // A pidfd becomes readable when the child ends: no polling loop.
    const named_object::unique_fd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, child.pid, 0)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (ReapState state; (state = Reap(child)) != ReapState::Ended;) {
      if (state == ReapState::Failed) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      const int slice = static_cast<int>(std::min<long long>(left.count(), pidfd ? INT_MAX : 5));
      if (pidfd) {
        pollfd entry{pidfd.get(), POLLIN, 0};
        (void)::poll(&entry, 1, slice);
      } else {
        Sleep(slice);  // kernel without pidfd: look again shortly
      }
    }
  }
  exitCode = ExitCodeOf(child.status);
  return true;
}

bool KillProcess(const unique_process& process) {
  if (!process) return false;
  const Child& child = *AsChild(process.get());
  return !child.reaped && ::kill(child.pid, SIGKILL) == 0;
}

void Sleep(int32_t milliseconds) {
  if (milliseconds <= 0) return;
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void PumpEvents() {
  PumpMessages();
  detail::RunInstalledEventPump();
}

}  // namespace vlm::platform
