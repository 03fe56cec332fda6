#pragma once
// The upgrade's install loop: each payload entry, in order, goes where its manifest line
// says, and is registered, unregistered or deleted as the line asks.
//
// Manifest line: fields split at every comma, blanks kept.
//   1  destination, any letter case: "app" the installation folder, "sys" the system
//      folder, "win" the Windows folder; any other word names no folder
//   2  file name, relative to the destination
//   3  optional action, any letter case: "reg+cp", "reg", "unreg", "del", "keep" (written
//      only where no such file is: an existing one stays as it is); any other word does
//      nothing; with an action, only the action's steps run
//   4+ ignored
#include <set>
#include <string>

#include "upgrade/install_file_ops.h"
#include "upgrade/payload_store.h"

namespace vlm {

// What the loop needs of the component registration (CRegSvr): start the registration
// tool on a name. The started process is not followed.
class ServerRegistration {
 public:
  virtual ~ServerRegistration() = default;
  virtual void RegSvr(const std::string& sCtl) = 0;
  virtual void UnRegSvr(const std::string& sCtl) = 0;
};

// Any object with RegSvr and UnRegSvr (CRegSvr) as the loop's registration.
template <typename Registrar>
class RegistrationBy final : public ServerRegistration {
 public:
  explicit RegistrationBy(const Registrar& registrar) : registrar_(registrar) {}
  void RegSvr(const std::string& sCtl) override { (void)registrar_.RegSvr(sCtl); }
  void UnRegSvr(const std::string& sCtl) override { (void)registrar_.UnRegSvr(sCtl); }

 private:
  const Registrar& registrar_;
};

// Installs the entries kFirstPayloadEntry to kLastPayloadEntry of `store`. `appFolder` is
// the installation folder, ending with a separator. All or nothing: every manifest line
// is read and every new file staged beside its target ("<name>.new") before an original
// is touched; the originals, checked for use and room first, move aside ("<name>.old")
// and go only once all new files are in. A link in a target's place is replaced as a link,
// never written through. A failure (a missing entry, a target in use or that cannot be
// moved, a full disk, a one-field line with a known destination: 9) is raised as AppError
// with its own number; its description ends with a line that tells what was left: nothing
// changed, the previous installation restored, or the originals that could not be put back.
void InstallPayload(const std::string& appFolder, const PayloadStore& store, ServerRegistration& registration);
void InstallPayload(const std::string& appFolder, const PayloadStore& store, ServerRegistration& registration,
                    InstallFileOps& files);

// The names the loop leaves in the installation folder: plain copies and "reg+cp" entries
// to "app", and "keep" entries, written or kept. Reads only the manifest lines; raises as
// the loop does for a missing line.
[[nodiscard]] std::set<std::string> PayloadFilesInApp(const PayloadStore& store);

}  // namespace vlm
