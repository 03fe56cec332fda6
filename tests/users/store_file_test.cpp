// The store file: where it lives, its exact bytes, and loading and saving whole stores.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "common/kor_common.h"
#include "platform/file_system.h"
#include "support/scoped_env.h"
#include "platform/crypto.h"
#include "users_test_support.h"

namespace vlm::test {
namespace {

// The file name is deciphered from the configuration with its key, and only its length is checked.
// Outside Windows, VELMORAN_SYSTEM_DIR points the system folder at a temporary one, so StorePath
// is that folder, a slash and the name.
TEST(StoreLocation, IsTheSystemFolderAndTheNameRecoveredFromTheConfiguration) {
  const ProductConfig& config = ProductConfiguration();
  const CGenCrypt crypt(config);
  const std::string name = crypt.DecStoS(CGenCrypt::DeHexString(config.storeNameHex), config.storeNameKey);
  ASSERT_EQ(name.size(), 11u);
#ifdef _WIN32
  // The real system folder is never written here: only the path is looked at.
  const CUsers users;
  EXPECT_EQ(users.StorePath(), KorCommon::SystemDir() + name);
#else
  TempDir system;
  const ScopedEnv systemDir("VELMORAN_SYSTEM_DIR", system.Path());
  const CUsers users;
  EXPECT_EQ(users.StorePath(), system.Path() + "/" + name);
#endif
}

// The date texts of the regional formats the exact bytes are pinned for, and the bytes.
struct PinnedFormat {
  const char* midday;          // 15 March 2024 10:30:00
  const char* twoYearsBefore;  // 730 days earlier
  const char* midnight;        // 2 January 2024 00:00:00
  const char* zero;            // the zero date
  size_t size;
  const char* sha256;
};

const PinnedFormat kPinnedFormats[] = {
    {"15/03/2024 10:30:00", "16/03/2022 10:30:00", "02/01/2024", "00:00:00", 1330,
     "4fdcee524af907b37d6d73d5e70cbfdf22f627e6efd6acb2d1d27c45d3759067"},
    {"3/15/2024 10:30:00 AM", "3/16/2022 10:30:00 AM", "1/2/2024", "12:00:00 AM", 1344,
     "22a310c8694bb93ff5810703113472183d2c664e7cf77079abca784d7a06cc0c"},
};

// The exact bytes of a small store: fixed clock, fixed random values, fixed salts.
TEST_F(StoreTest, KnownAnswerStoreBytes) {
  const std::string midday = FormatGeneralDate(MakeDate(2024, 3, 15, 10, 30, 0));
  const PinnedFormat* format = nullptr;
  for (const PinnedFormat& f : kPinnedFormats) {
    if (midday == f.midday) format = &f;
  }
  if (format == nullptr) GTEST_SKIP() << "no bytes pinned for the regional format of " << midday;

  // A fixed random source, counting salts and 10 rounds make every byte of the file repeatable.
  CUsers::Setup setup = MakeSetup();
  setup.random = std::make_shared<CountingRandomSource>();
  setup.salt = CountingSalt();
  setup.passwordIterations = 10;
  CUsers users(setup);
  // The expected account text shows the name trimmed to "Mario".
  ASSERT_EQ(users.AddUser("  Mario ", "segreto", priv::Amministratore, CStatusUser::Attivo(), 90, 30), 0);
  ASSERT_EQ(users.AddUser("luisa", "pw", priv::Utente, CStatusUser::Sospeso(), -1, 0), 0);
  users.Index(2);
  users.LastLogin(MakeDate(2024, 1, 2));  // midnight: the date alone
  users.LastPass(kZeroDate);              // zero date: the time alone
  // The history record comes back as "luisa", trimmed. Its shorter hash uses a salt of its own.
  ASSERT_FALSE(users.AddOld(" luisa", "vecchia").has_value());
  users.ActiveUsr("Mario");
  ASSERT_EQ(users.SaveData(), 0);

  // Password hashes checked against an independent PBKDF2-HMAC-SHA256 (10 rounds).
  const std::string expectedAccounts =
      AccountLine("Mario", "$p6$10$..20.kE3/UQ60Ec9$CXJmjhjVod6clmam8eTPm.",
                  "1\x01" "0\x01" "90\x01" "30", format->midday, format->twoYearsBefore) +
      AccountLine("luisa", "$p6$10$1.oC1l.F2VAI3FML$S48isXJ2xSdeB5l.4OenZk",
                  "2\x01" "1\x01" "-1\x01" "0", format->midnight, format->zero);
  EXPECT_EQ(users.UdtToString(), expectedAccounts);

  // The file is laid out as follows: account count, length, ciphered accounts; history count,
  // length, ciphered history; length, ciphered active user. Each number takes 4 bytes, so the
  // reads fall at offsets 0, 4, 8, 8+l1, 12+l1, 16+l1, 16+l1+l2 and 20+l1+l2. The whole file is
  // 20+l1+l2+l3 bytes.
  const std::string bytes = StoreBytes();
  StoreCrafter crafter;
  ASSERT_GE(bytes.size(), 20u);
  EXPECT_EQ(StoreCrafter::Int32At(bytes, 0), 2);
  const auto l1 = static_cast<size_t>(StoreCrafter::Int32At(bytes, 4));
  EXPECT_EQ(crafter.Plain(bytes.substr(8, l1)), expectedAccounts);
  EXPECT_EQ(StoreCrafter::Int32At(bytes, 8 + l1), 1);
  const auto l2 = static_cast<size_t>(StoreCrafter::Int32At(bytes, 12 + l1));
  EXPECT_EQ(crafter.Plain(bytes.substr(16 + l1, l2)),
            "luisa\x01$p6$10$4/YO4lkR5VwU6G6X$Zn8psQAGMhkW\x01" +
                std::string(format->midday) + "\r");
  const auto l3 = static_cast<size_t>(StoreCrafter::Int32At(bytes, 16 + l1 + l2));
  EXPECT_EQ(crafter.Plain(bytes.substr(20 + l1 + l2, l3)), "Mario");
  EXPECT_EQ(bytes.size(), 20 + l1 + l2 + l3);

  // The digest covers the file's raw bytes and is compared as lowercase hexadecimal.
  const std::vector<uint8_t> raw(bytes.begin(), bytes.end());
  EXPECT_EQ(bytes.size(), format->size);
  platform::Sha256Digest digest{};
  ASSERT_EQ(platform::Sha256(raw, digest), 0);
  EXPECT_EQ(LowerHex(digest), format->sha256);
}

// Distinct values in every field, including the date forms the text writes specially.
void FillAccounts(CUsers& users, int32_t accounts, int32_t history) {
  for (int32_t i = 1; i <= accounts; ++i) {
    ASSERT_EQ(users.AddUser("utente" + std::to_string(i), "pw" + std::to_string(i), 1 + i % 2, i % 3, i * 7 - 300,
                            i % 11),
              0);
    users.Index(i);
    if (i % 5 == 0) users.LastLogin(MakeDate(2020, 1 + i % 12, 1 + i % 28));         // midnight
    if (i % 7 == 0) users.LastPass(kZeroDate);                                      // absent
    if (i % 9 == 0) users.LastPass(MakeDate(1899, 12, 30, i % 24, i % 60, i % 60));  // time alone
  }
  for (int32_t i = 1; i <= history; ++i) {
    ASSERT_FALSE(users.AddOld("utente" + std::to_string(i % 40), "old" + std::to_string(i)).has_value());
  }
}

TEST_F(StoreTest, ManyAccountsAndHistoryEntriesSurviveSaveAndLoadInOrder) {
  auto writer = NewUsers();
  FillAccounts(*writer, 150, 250);
  writer->ActiveUsr("utente42");
  ASSERT_EQ(writer->SaveData(), 0);

  auto reader = NewUsers();
  ASSERT_EQ(reader->GetData(), 0);
  EXPECT_EQ(reader->Count(), 150);
  EXPECT_EQ(reader->OldCount(), 250);
  EXPECT_EQ(reader->ActiveUsr(), "utente42");
  EXPECT_EQ(reader->UdtToString(), writer->UdtToString());
  EXPECT_EQ(reader->UdtToString2(), writer->UdtToString2());
  // These positions cover the plain case and each special date: 5, 7, 9 and 63 (both 7 and 9).
  for (const int32_t i : {1, 5, 7, 9, 63, 101, 150}) {
    writer->Index(i);
    reader->Index(i);
    EXPECT_EQ(reader->User(), "utente" + std::to_string(i));
    EXPECT_EQ(reader->Priv(), writer->Priv());
    EXPECT_EQ(reader->Stato(), writer->Stato());
    EXPECT_EQ(reader->DayPass(), i * 7 - 300);
    EXPECT_EQ(reader->DayStop(), writer->DayStop());
    EXPECT_EQ(reader->LastLogin(), writer->LastLogin()) << i;
    EXPECT_EQ(reader->LastPass(), writer->LastPass()) << i;
    EXPECT_TRUE(reader->CheckPass("pw" + std::to_string(i)));
  }
  // A user's entries come back together, in their own order.
  EXPECT_NE(reader->FindOld("utente10", "old250"), 0);
  EXPECT_NE(reader->FindOld("utente10", "old10"), 0);
  EXPECT_EQ(reader->FindOld("utente11", "old250"), 0);
}

// A store holding history but no accounts loads with 0 and is then deleted from disk. The history
// read from it stays in memory.
TEST_F(StoreTest, AStoreWithoutAccountsIsDeletedByTheNextLoad) {
  auto users = NewUsers();
  ASSERT_FALSE(users->AddOld("anna", "x").has_value());
  ASSERT_EQ(users->SaveData(), 0);
  ASSERT_TRUE(PathExists(storePath_));
  auto reader = NewUsers();
  EXPECT_EQ(reader->GetData(), 0);
  EXPECT_FALSE(PathExists(storePath_));
  EXPECT_EQ(reader->Count(), 0);
  EXPECT_EQ(reader->OldCount(), 1);
}

// With no file, GetData returns 53 and leaves the accounts, history and active user it already
// held.
TEST_F(StoreTest, LoadingAMissingStoreReturns53AndChangesNothing) {
  auto users = NewUsers();
  FillAccounts(*users, 3, 2);
  users->ActiveUsr("utente1");
  const std::string before = users->UdtToString() + users->UdtToString2();
  EXPECT_EQ(users->GetData(), 53);
  EXPECT_EQ(users->Count(), 3);
  EXPECT_EQ(users->OldCount(), 2);
  EXPECT_EQ(users->ActiveUsr(), "utente1");
  EXPECT_EQ(users->UdtToString() + users->UdtToString2(), before);
}

// The active user's length field marks where reading stops, so the 300 bytes after it are never
// read.
TEST_F(StoreTest, BytesAfterTheActiveUserTextAreIgnored) {
  auto users = NewUsers();
  FillAccounts(*users, 2, 1);
  ASSERT_EQ(users->SaveData(), 0);
  WriteFileBytes(storePath_, StoreBytes() + std::string(300, '7'));
  auto reader = NewUsers();
  ASSERT_EQ(reader->GetData(), 0);
  EXPECT_EQ(reader->UdtToString(), users->UdtToString());
}

TEST_F(StoreTest, AShorterSaveReplacesTheWholeFile) {
  auto users = NewUsers();
  FillAccounts(*users, 20, 10);
  ASSERT_EQ(users->SaveData(), 0);
  const size_t longer = StoreBytes().size();
  ASSERT_EQ(users->DelOldPassList(), 0);
  // The store is written whole into a new file, so no tail of the older content stays.
  EXPECT_LT(StoreBytes().size(), longer);
  auto reader = NewUsers();
  ASSERT_EQ(reader->GetData(), 0);
  EXPECT_EQ(reader->Count(), 20);
  EXPECT_EQ(reader->OldCount(), 0);
}

// Every damaged store fails with the right number, keeps the file as it was and loads
// the accounts that came before the damage.
struct DamagedStore {
  const char* name;
  std::string bytes;
  int32_t error;
  int32_t count;     // Count after the load
  int32_t loaded;    // accounts whose name was loaded
};

// `valid` is a sound store: two accounts, no history, active user "uno". `accounts` is the
// ciphered account text. past(keep) keeps the first `keep` bytes: past(4) leaves only the count 2,
// and past(8 + accounts.size()) ends just after the account text. Layout takes texts already
// ciphered, while Store ciphers plain ones.
std::vector<DamagedStore> DamagedStores() {
  StoreCrafter c;
  const std::string d = FormatGeneralDate(MakeDate(2023, 5, 6, 7, 8, 9));
  const std::string good = AccountLine("uno", "p", "1\x01" "0\x01" "30\x01" "10", d, d) +
                           AccountLine("due", "p", "2\x01" "0\x01" "30\x01" "10", d, d);
  const std::string valid = c.Store(2, good, 0, "", "uno");
  const std::string accounts = c.Stored(good);
  const auto past = [&](size_t keep) { return valid.substr(0, keep); };
  // The limit is 5 × 4 + 3 × 2 × 32767 = 196622 bytes. A file of exactly that size loads and its
  // tail is ignored. One byte more fails with 13 before anything is read, so Count stays 0.
  return {
      {"empty file", "", 62, -99, 0},
      {"half a count", past(2), 62, -99, 0},
      {"no account length", past(4), 62, 2, 0},
      {"account text cut short", past(8 + accounts.size() - 1), 62, 2, 0},
      {"no history fields", past(8 + accounts.size()), 62, 2, 0},
      {"negative length", StoreCrafter::Int32(1) + StoreCrafter::Int32(-5) + "00", 62, 1, 0},
      {"huge length", StoreCrafter::Int32(1) + StoreCrafter::Int32(INT32_MAX) + "00", 62, 1, 0},
      {"huge history length", StoreCrafter::Layout(2, accounts, 1, "", "").substr(0, 8 + accounts.size() + 4) +
                                  StoreCrafter::Int32(0x7FFFFFF0),
       62, 2, 0},
      {"not hexadecimal", StoreCrafter::Layout(2, "ZZ" + accounts, 0, "", ""), 13, 2, 0},
      {"cipher text too short to decipher", StoreCrafter::Layout(2, "41424344", 0, "", ""), -1, 2, 0},
      {"account text of no record", c.Store(2, "garbage without a record end", 0, "", ""), 13, 2, 0},
      {"record of three fields", c.Store(1, "uno\x01p\x01" "1\r", 0, "", ""), 9, 1, 0},
      {"empty record", c.Store(1, "\r", 0, "", ""), 9, 1, 0},
      {"number that does not convert",
       c.Store(3, good + AccountLine("tre", "p", "x\x01" "0\x01" "30\x01" "10", d, d), 0, "", ""), 13, 3, 3},
      {"number beyond 32 bits",
       c.Store(3, good + AccountLine("tre", "p", "1\x01" "0\x01" "99999999999\x01" "10", d, d), 0, "", ""), 6, 3,
       3},
      {"date that does not parse", c.Store(3, good + AccountLine("tre", "p", "1\x01" "0\x01" "3\x01" "1", "ieri", d), 0, "", ""),
       13, 3, 3},
      {"history of two fields", c.Store(2, good, 1, "uno\x01p\r", ""), 9, 2, 2},
      {"history that does not decipher", StoreCrafter::Layout(2, accounts, 1, "41424344", c.Stored("uno")), 13, 2,
       2},
      {"history date that does not parse", c.Store(2, good, 1, "uno\x01p\x01" "32/13/2020\r", ""), 13, 2, 2},
      // A count must be the number of records its text holds.
      {"counts beyond the tables", c.Store(INT32_MAX, good, INT32_MIN, "", ""), 13, INT32_MAX, 2},
      {"account count lowered", c.Store(1, good, 0, "", ""), 13, 1, 1},
      {"account count raised", c.Store(3, good, 0, "", ""), 13, 3, 2},
      {"no account counted", c.Store(0, good, 0, "", ""), 13, 0, 0},
      {"accounts counted in an empty list", c.Store(2, "", 0, "", ""), 13, 2, 0},
      {"history count lowered", c.Store(2, good, 1, "uno\x01p\x01" + d + "\r" + "due\x01q\x01" + d + "\r", ""), 13, 2,
       2},
      {"history count raised", c.Store(2, good, 3, "uno\x01p\x01" + d + "\r", ""), 13, 2, 2},
      // Beyond the largest store the cipher allows (five numbers, three texts of 32767
      // characters as hexadecimal digits): refused before it is read.
      {"as large as a store can be, the tail ignored", valid + std::string(5 * 4 + 3 * 2 * 32767 - valid.size(), 'x'),
       0, 2, 2},
      {"larger than any store", valid + std::string(5 * 4 + 3 * 2 * 32767 + 1 - valid.size(), 'x'), 13, -99, 0},
  };
}

// Each case writes its bytes and loads them with the lock asked for. An expected error of −1
// accepts any nonzero number from the cipher.
TEST_F(StoreTest, DamagedStoresFailWithTheirNumberAndStayOnDisk) {
  for (const DamagedStore& damaged : DamagedStores()) {
    SCOPED_TRACE(damaged.name);
    WriteFileBytes(storePath_, damaged.bytes);
    auto users = NewUsers();
    users->LockOnMe(true);
    const int32_t rc = users->GetData();
    if (damaged.error == -1) {
      EXPECT_NE(rc, 0);  // the cipher's own number
    } else {
      EXPECT_EQ(rc, damaged.error);
    }
    EXPECT_EQ(users->Count(), damaged.count == -99 ? 0 : damaged.count);
    for (int32_t i = 1; i <= damaged.loaded && i <= 2; ++i) {
      users->Index(i);
      EXPECT_EQ(users->User(), i == 1 ? "uno" : "due");
    }
    // Held again after the failure, as after a success.
    EXPECT_EQ(users->HoldsLock(), !damaged.bytes.empty() || PathExists(storePath_));
    // What loaded of a damaged store is never saved over it.
    if (rc != 0) {
      // After a failed load, SaveData refuses with the load's own number and writes nothing.
      EXPECT_EQ(users->SaveData(), rc);
    }
    // The object is destroyed before the file is compared, so nothing it does on destruction can
    // escape the check.
    users.reset();
    EXPECT_EQ(StoreBytes(), damaged.bytes) << "the store must stay as it was";
  }
}

// The count says 1 while the text holds two records, so the load fails with 13. That refusal
// outlasts the later AddUser: every save still writes nothing.
TEST_F(StoreTest, ALoweredCountIsDamageThatNoChangeSavesOver) {
  StoreCrafter c;
  const std::string d = FormatGeneralDate(MakeDate(2023, 5, 6));
  const std::string bytes = c.Store(1,
                                    AccountLine("uno", "p", "1\x01" "0\x01" "1\x01" "1", d, d) +
                                        AccountLine("due", "q", "2\x01" "0\x01" "1\x01" "1", d, d),
                                    0, "", "");
  WriteFileBytes(storePath_, bytes);
  auto users = NewUsers();
  ASSERT_EQ(users->GetData(), 13);
  ASSERT_EQ(users->AddUser("tre", "x", 2, 0, 1, 1), 0);  // would take the place of "due"
  EXPECT_EQ(users->SaveData(), 13);
  EXPECT_EQ(users->DelOldPassList(), 0);  // its save fails unreported
  EXPECT_EQ(StoreBytes(), bytes);
}

// A save that cannot complete leaves the previous store readable and no stray file.
TEST_F(StoreTest, AFailedSaveLeavesThePreviousStore) {
  auto users = NewUsers();
  FillAccounts(*users, 3, 0);
  ASSERT_EQ(users->SaveData(), 0);
  const std::string saved = StoreBytes();

  // An `error` of 0 means any nonzero number is accepted.
  struct Case {
    const char* name;
    std::function<void(CUsers&)> spoil;
    int32_t error;  // 0: any failure number
  };
  const std::vector<Case> cases = {
      {"active user beyond the cipher's limit", [](CUsers& u) { u.ActiveUsr(std::string(32700, 'a')); }, 0},
      {"account text beyond the cipher's limit",
       [](CUsers& u) {
         for (int i = 0; i < 300; ++i) ASSERT_EQ(u.AddUser(std::string(100, 'n') + std::to_string(i), "p", 2, 0, 1, 1), 0);
       },
       0},
      {"name holding a field separator", [](CUsers& u) { ASSERT_EQ(u.AddUser("a\x01" "b", "p", 2, 0, 1, 1), 0); }, 5},
      {"name holding a record end", [](CUsers& u) { ASSERT_FALSE(u.AddOld("a\rb", "p").has_value()); }, 5},
      {"date outside the date type", [](CUsers& u) { u.Index(1); u.LastPass(1e9); }, 0},
  };
  // Each case loads the good store, spoils it and saves. The save must fail, leave the file's
  // bytes unchanged, and leave the folder holding the store file alone.
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto spoilt = NewUsers();
    ASSERT_EQ(spoilt->GetData(), 0);
    tc.spoil(*spoilt);
    const int32_t rc = spoilt->SaveData();
    if (tc.error != 0) {
      EXPECT_EQ(rc, tc.error);
    } else {
      EXPECT_NE(rc, 0);
    }
    EXPECT_EQ(StoreBytes(), saved);
    std::vector<platform::DirEntry> entries;
    ASSERT_EQ(platform::FindEntries(dir_ / "*", 0, entries), 0);
    EXPECT_EQ(entries.size(), 1u) << "no temporary file may stay behind";
  }
  // After every failed save, a fresh object still loads the three accounts.
  auto reader = NewUsers();
  EXPECT_EQ(reader->GetData(), 0);
  EXPECT_EQ(reader->Count(), 3);
}

}  // namespace
}  // namespace vlm::test
