// The selected account: Index, the field properties, the spare record and the texts.
#include <gtest/gtest.h>

#include "users_test_support.h"

namespace vlm::test {
namespace {

// TotStatus is 3. Status_D names the three states and gives empty text for 3 and -1. PrivText
// names only 1 and 2.
TEST(StatusTexts, StatesAndPrivilegesHaveTheirItalianNames) {
  EXPECT_EQ(CStatusUser::TotStatus(), 3);
  const std::vector<std::pair<int32_t, std::string>> states = {
      {CStatusUser::Attivo(), "Attivo"}, {CStatusUser::Sospeso(), "Sospeso"}, {CStatusUser::Eliminato(), "Eliminato"},
      {3, ""}, {-1, ""}};
  for (const auto& [value, text] : states) EXPECT_EQ(CStatusUser::Status_D(value), text) << value;
  const std::vector<std::pair<int32_t, std::string>> privileges = {
      {1, "Amministratore"}, {2, "Utente"}, {0, ""}, {3, ""}};
  for (const auto& [value, text] : privileges) EXPECT_EQ(PrivText(value), text) << value;
}

// With Count 2, Index(2) selects "b". Index(3) raises AppError -1 from CUsers.Index and leaves the
// index at 2. A negative index is accepted, but every field access then raises 9.
TEST_F(StoreTest, IndexAcceptsUpToCountAndRaisesBeyondIt) {
  auto users = NewUsers();
  ASSERT_EQ(users->AddUser("a", "1", 1, 0, 1, 1), 0);
  ASSERT_EQ(users->AddUser("b", "2", 2, 1, 1, 1), 0);
  users->Index(2);
  EXPECT_EQ(users->User(), "b");
  try {
    users->Index(3);
    FAIL() << "Index beyond Count must raise";
  } catch (const AppError& e) {
    EXPECT_EQ(e.Number(), -1);
    EXPECT_EQ(e.Source(), "CUsers.Index");
    EXPECT_EQ(e.Description(), "Indice oltre il valore massimo");
  }
  EXPECT_EQ(users->Index(), 2);
  users->Index(-4);  // accepted; the fields then refuse
  EXPECT_EQ(users->Index(), -4);
  const auto expectSubscriptError = [](const auto& access) {
    try {
      access();
      ADD_FAILURE() << "a negative Index must raise 9";
    } catch (const AppError& e) {
      EXPECT_EQ(e.Number(), 9);
    }
  };
  expectSubscriptError([&] { (void)users->User(); });
  expectSubscriptError([&] { users->DayPass(5); });
  expectSubscriptError([&] { (void)users->CheckPass("1"); });
}

// Index 0 starts selected. Its fields can be read and written, and a fresh one reads as "Attivo"
// with kZeroDate. It never reaches the file: the reader sees Count 1 and DayStop 0 at index 0.
TEST_F(StoreTest, IndexZeroIsASpareRecordThatIsNeverSaved) {
  auto users = NewUsers();
  EXPECT_EQ(users->Index(), 0);
  EXPECT_EQ(users->User(), "");
  EXPECT_EQ(users->Pass(), "");
  EXPECT_EQ(users->Priv(), 0);
  EXPECT_EQ(users->Priv_D(), "");
  EXPECT_EQ(users->Stato_D(), "Attivo");
  EXPECT_EQ(users->LastLogin(), kZeroDate);
  users->DayStop(12);
  users->Stato(2);
  EXPECT_EQ(users->DayStop(), 12);
  EXPECT_EQ(users->Stato_D(), "Eliminato");
  EXPECT_EQ(users->UdtToString(), "");
  ASSERT_EQ(users->AddUser("a", "1", 1, 0, 1, 1), 0);
  ASSERT_EQ(users->SaveData(), 0);
  auto reader = NewUsers();
  ASSERT_EQ(reader->GetData(), 0);
  EXPECT_EQ(reader->Count(), 1);
  EXPECT_EQ(reader->DayStop(), 0);
}

// Setters change only the selected account in memory. The store bytes stay as saved, and account 2
// keeps its own values.
TEST_F(StoreTest, FieldWritesChangeOnlyTheSelectedAccountInMemory) {
  auto users = NewUsers();
  ASSERT_EQ(users->AddUser("a", "1", 1, 0, 1, 1), 0);
  ASSERT_EQ(users->AddUser("b", "2", 2, 0, 1, 1), 0);
  ASSERT_EQ(users->SaveData(), 0);
  const std::string saved = StoreBytes();
  users->Index(1);
  users->Pass("nuova");
  users->DayPass(45);
  users->DayStop(9);
  users->Stato(1);
  users->LastLogin(MakeDate(2022, 2, 2, 2, 2, 2));
  users->LastPass(MakeDate(2021, 1, 1));
  EXPECT_TRUE(users->CheckPass("nuova"));
  EXPECT_FALSE(users->CheckPass("1"));
  EXPECT_EQ(users->Stato_D(), "Sospeso");
  EXPECT_EQ(users->Priv_D(), "Amministratore");
  EXPECT_EQ(StoreBytes(), saved);
  users->Index(2);
  EXPECT_EQ(users->DayPass(), 1);
  EXPECT_TRUE(users->CheckPass("2"));
}

TEST_F(StoreTest, BlankAccountsAreDroppedAtTheNextSaveAndTheRestMoveUp) {
  auto users = NewUsers();
  // The blank names are "   " and "", at positions 2 and 4.
  for (const char* name : {"a", "   ", "c", "", "e"}) ASSERT_EQ(users->AddUser(name, "p", 2, 0, 1, 1), 0);
  ASSERT_FALSE(users->AddOld(" ", "x").has_value());
  ASSERT_FALSE(users->AddOld("z", "x").has_value());
  users->Index(5);
  ASSERT_EQ(users->SaveData(), 0);
  // 5 accounts lose the 2 blank ones, leaving 3. History loses " " and keeps "z".
  EXPECT_EQ(users->Count(), 3);
  EXPECT_EQ(users->OldCount(), 1);
  EXPECT_EQ(users->Index(), 5);  // not adjusted: it now addresses an empty place
  EXPECT_EQ(users->User(), "");
  const std::vector<std::string> expected = {"a", "c", "e"};
  for (int32_t i = 1; i <= 3; ++i) {
    users->Index(i);
    EXPECT_EQ(users->User(), expected[static_cast<size_t>(i - 1)]);
  }
  EXPECT_EQ(users->FindOld("z", "x"), 1);
}

// 201 records cross two growth steps of 100, so indexes 100/101 and 200/201 test both edges.
TEST_F(StoreTest, TablesGrowByAHundredAndKeepEveryRecord) {
  auto users = NewUsers();
  for (int32_t i = 1; i <= 201; ++i) {
    ASSERT_EQ(users->AddUser("u" + std::to_string(i), "p", 2, 0, i, 1), 0);
    ASSERT_FALSE(users->AddOld("u" + std::to_string(i), "p").has_value());
  }
  EXPECT_EQ(users->Count(), 201);
  EXPECT_EQ(users->OldCount(), 201);
  for (const int32_t i : {1, 100, 101, 200, 201}) {
    users->Index(i);
    EXPECT_EQ(users->User(), "u" + std::to_string(i));
    EXPECT_EQ(users->DayPass(), i);
  }
}

TEST_F(StoreTest, TextsListTheRecordsInTableOrder) {
  auto users = NewUsers();
  EXPECT_EQ(users->UdtToString(), "");
  EXPECT_EQ(users->UdtToString2(), "");
  // The name has surrounding spaces, and the numbers include a negative value.
  ASSERT_EQ(users->AddUser(" x ", "p", 1, 2, -3, 4), 0);
  users->Index(1);
  users->LastLogin(MakeDate(2024, 1, 2, 3, 4, 5));
  users->LastPass(MakeDate(2024, 6, 7));
  const std::string fields = users->UdtToString();
  // The literal is split because a hex escape takes every hex digit that follows it: "\x012" would
  // be the single byte 0x12.
  EXPECT_EQ(fields, AccountLine("x", users->Pass(), "1\x01" "2\x01" "-3\x01" "4",
                                FormatGeneralDate(MakeDate(2024, 1, 2, 3, 4, 5)),
                                FormatGeneralDate(MakeDate(2024, 6, 7))));
  ASSERT_FALSE(users->AddOld("y", "q").has_value());
  const std::string history = users->UdtToString2();
  EXPECT_EQ(history.substr(0, 2), "y\x01");
  // The 2 counts the \x01 before the date and the closing \r; the history entry is stamped with
  // the fixed clock's time.
  EXPECT_EQ(history.substr(history.size() - FormatGeneralDate(clock_.Now()).size() - 2),
            "\x01" + FormatGeneralDate(clock_.Now()) + "\r");
}

}  // namespace
}  // namespace vlm::test
