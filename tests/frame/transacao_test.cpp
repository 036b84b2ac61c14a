// Work done whole or not at all on Data_Base: in a transaction of its own, or under a savepoint
// of the host's open transaction; the failure that reaches the caller is the work's own.
#include "frame/transacao.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "support/db_fixture.h"

namespace kb::frame {
namespace {

class TudoOuNadaTest : public kbtest::DbTest {
 protected:
  int64_t Sessions() { return QueryValue("SELECT COUNT(*) FROM KEMTO.KEMTO_SESSION").AsInteger(); }
  void Insert(int n) {
    Exec("INSERT INTO KEMTO.KEMTO_SESSION (NAME, N_VALUE) VALUES ('x', :n)", {{"n", n}});
  }
};

TEST_F(TudoOuNadaTest, InTheHostsTransactionAFailureUndoesOnlyTheWork) {
  db::Connection& c = Data_Base().connection();
  c.StartTransaction();
  Insert(1);
  EXPECT_THROW(TudoOuNada("KB_TESTE", [&] {
                 Insert(2);
                 throw EConvertError("falhou");
               }),
               EConvertError);
  ASSERT_TRUE(c.InTransaction());
  EXPECT_EQ(1, Sessions());
  c.Commit();
  EXPECT_EQ(1, Sessions());
}

TEST_F(TudoOuNadaTest, TheEnginesOwnRollbackLeavesTheFailureItsReason) {
  // The engine rolls the whole transaction back (as on a full disk): the savepoint went with
  // it, and the caller hears of the failure, not of a savepoint that is no longer there.
  Script("CREATE TRIGGER KEMTO.CHEIO BEFORE INSERT ON KEMTO_SESSION WHEN NEW.N_VALUE = 2 "
         "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END");
  db::Connection& c = Data_Base().connection();
  bool after_rollback = false;
  c.StartTransaction();
  c.AtTransactionEnd({.before_commit = {}, .after = [&](bool committed) { after_rollback = !committed; }});
  Insert(1);
  try {
    TudoOuNada("KB_TESTE", [&] { Insert(2); });
    ADD_FAILURE() << "no exception";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("database or disk is full")) << e.what();
    EXPECT_EQ(std::string::npos, std::string(e.what()).find("savepoint")) << e.what();
  }
  EXPECT_FALSE(c.InTransaction());
  EXPECT_TRUE(after_rollback);  // the transaction's work knows it ended
  EXPECT_EQ(0, Sessions());
}

}  // namespace
}  // namespace kb::frame
