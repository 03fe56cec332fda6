#include "logon/logon_store.h"

#include "common/error_numbers.h"

namespace vlm::logon {

int32_t LogonStore::Load(std::unique_ptr<CUsers>& users) const {
  users = std::make_unique<CUsers>(way_.setup);
  return users->GetData();
}

WriteResult LogonStore::Change(const std::function<bool(CUsers&)>& change) const {
  auto users = std::make_unique<CUsers>(way_.setup);
  HandOverRules rules;
  rules.claim = kLogonClaim;
  rules.pollMs = way_.pollMs;
  rules.timeoutMs = way_.handOverTimeoutMs;
  rules.pause = way_.pause;
  // A claim left by a program that no longer runs does not keep the store.
  rules.claimStale = claims::IsStale;
  const std::string storePath = users->StorePath();
  rules.storeLockedByOthers = [storePath] { return StoreLockedByOthers(storePath); };

  HandOverResult taken = TakeStore(way_.openChannel ? way_.openChannel() : nullptr, rules);
  if (taken.failure == HandOverFailure::OtherProgram) return {WriteOutcome::Busy, 0};
  if (taken.failure == HandOverFailure::NoAnswer) return {WriteOutcome::NoAnswer, 0};

  WriteResult result;
  // The store's lock is held from the load to the save, and released before the channel
  // gives the store back, on every way out.
  try {
    users->LockOnMe(true);
    if (const int32_t rc = users->GetData(); rc != err::Ok) {
      result = {WriteOutcome::LoadFailed, rc};
    } else if (!change(*users)) {
      result = {WriteOutcome::Abandoned, 0};
    } else if (const int32_t saved = users->SaveData(); saved != err::Ok) {
      result = {WriteOutcome::SaveFailed, saved};
    }
  } catch (...) {
    users.reset();
    throw;
  }
  users.reset();
  taken.claim.Release();
  return result;
}

}  // namespace vlm::logon
