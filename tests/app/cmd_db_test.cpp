// The database commands of kemto-bank, run as the program: db init/reset and sql.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Outcome {
  int status;
  std::string out;  // stdout and stderr
};

// Runs kemto-bank with arguments given as separate words (each single-quoted for the shell).
Outcome KemtoBank(const std::vector<std::string>& args) {
  const char* bin = std::getenv("KB_TEST_BIN");
  std::string cmd = bin ? bin : "kemto-bank";
  for (const auto& a : args) {
    std::string quoted;
    for (char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    cmd += " '" + quoted + "'";
  }
  cmd += " 2>&1";
  Outcome r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class CmdDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("KB_TEST_BIN")) GTEST_SKIP() << "KB_TEST_BIN not set (run through ctest)";
    dir_ = (std::filesystem::temp_directory_path() / ("kb_cmd_" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(CmdDbTest, InitOnceThenResetWithTheDemoData) {
  EXPECT_EQ(0, KemtoBank({"db", "init", dir_}).status);
  Outcome again = KemtoBank({"db", "init", dir_});
  EXPECT_EQ(1, again.status);
  EXPECT_NE(std::string::npos, again.out.find("already holds database files (main.db, KEMTO.db, "));
  EXPECT_EQ("N\n0\n", KemtoBank({"sql", dir_, "select count(*) n from kemto_fis.empresa"}).out);
  const Outcome reset = KemtoBank({"db", "reset", dir_, "--demo"});
  EXPECT_EQ(0, reset.status);
  EXPECT_NE(std::string::npos, reset.out.find("deleted from " + dir_ + ": main.db, KEMTO.db, KEMTO_FIN.db, "))
      << reset.out;
  EXPECT_EQ("N\n1\n", KemtoBank({"sql", dir_, "select count(*) n from kemto_fis.empresa"}).out);
}

TEST_F(CmdDbTest, InitNeverDestroysTheFilesOfADatabase) {
  // A folder whose main.db is lost: refused as incomplete, not as empty; init refuses it too,
  // names what is there, points to reset and keeps every payment.
  ASSERT_EQ(0, KemtoBank({"db", "init", dir_, "--demo"}).status);
  std::filesystem::remove(dir_ + "/main.db");
  const auto fin = std::filesystem::file_size(dir_ + "/KEMTO_FIN.db");
  const Outcome sql = KemtoBank({"sql", dir_, "select 1 from dual"});
  EXPECT_EQ(1, sql.status);
  EXPECT_NE(std::string::npos,
            sql.out.find(dir_ + " holds no complete database: " + dir_ + "/main.db is missing beside KEMTO.db, "))
      << sql.out;
  EXPECT_EQ(std::string::npos, sql.out.find("holds no database")) << sql.out;
  const Outcome init = KemtoBank({"db", "init", dir_});
  EXPECT_EQ(1, init.status);
  EXPECT_NE(std::string::npos, init.out.find("already holds database files (KEMTO.db, KEMTO_FIN.db, KEMTO_MAT.db"))
      << init.out;
  EXPECT_NE(std::string::npos, init.out.find("'kemto-bank db reset " + dir_ + "'")) << init.out;
  EXPECT_EQ(fin, std::filesystem::file_size(dir_ + "/KEMTO_FIN.db"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/main.db"));
  // With main.db back (it holds no table of its own) the payments are all there.
  { std::ofstream main(dir_ + "/main.db"); }
  EXPECT_EQ("N\n13\n", KemtoBank({"sql", dir_, "select count(*) n from kemto_fin.pagamento_eletronico"}).out);
}

TEST_F(CmdDbTest, SqlPrintsCsvInANeutralForm) {
  ASSERT_EQ(0, KemtoBank({"db", "init", dir_, "--demo"}).status);
  Outcome r = KemtoBank({"sql", dir_,
                     "select razao_social || ', \"SP\"' texto, 2.5 valor, to_date('01/02/2024') data, null nada "
                     "from kemto_fis.empresa"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("TEXTO,VALOR,DATA,NADA\n\"Kemto Indústria e Comércio Ltda, \"\"SP\"\"\",2.5,2024-02-01 00:00:00,\n", r.out);
}

// The command's queries are the system's dialect, with Oracle's results: NULL in || counts as
// empty, NULLs sort last; a function Oracle lacks is refused by name.
TEST_F(CmdDbTest, SqlGivesOraclesResultsOrRefusesByName) {
  ASSERT_EQ(0, KemtoBank({"db", "init", dir_, "--demo"}).status);
  EXPECT_EQ("A,B\nx,3.5\n", KemtoBank({"sql", dir_, "select 'x' || null a, 7 / 2 b from dual"}).out);
  EXPECT_EQ("N\n1\n\n",
            KemtoBank({"sql", dir_, "select n from (select 1 n from dual union all select null from dual) order by n"}).out);
  // DECODE evaluates its searches only until one matches; NVL2 gives the type of its second value.
  EXPECT_EQ("D,N\num,\"1,5\"\n", KemtoBank({"sql", dir_, "select decode(1, 1, 'um', 1/0, 'x') d, nvl2(null, 'tem', 1.5) n from dual"}).out);
  Outcome refused = KemtoBank({"sql", dir_, "select julianday('2024-01-01') from dual"});
  EXPECT_NE(0, refused.status);
  EXPECT_NE(std::string::npos, refused.out.find("função não suportada: JULIANDAY")) << refused.out;
  // The first three titles as they are read, then sorted: not the last three of the table.
  EXPECT_EQ("X\n1503\n1502\n1501\n",
            KemtoBank({"sql", dir_,
                       "select x from (select sequencial_titulo_pagar x from kemto_fin.titulo_pagar where rownum <= 3) "
                       "order by x desc"}).out);
}

TEST_F(CmdDbTest, SqlRunsQueriesOnlyAndNeedsADatabase) {
  Outcome none = KemtoBank({"sql", dir_, "select 1 from dual"});
  EXPECT_EQ(1, none.status);
  ASSERT_EQ(0, KemtoBank({"db", "init", dir_, "--demo"}).status);
  for (const char* sql : {"delete kemto_fis.empresa", "select 1 from dual; delete kemto_fis.empresa",
                          "BEGIN KEMTO.PKG_KEMTO.SET_EMPRESA(2); END;"}) {
    SCOPED_TRACE(sql);
    EXPECT_NE(0, KemtoBank({"sql", dir_, sql}).status);
  }
  EXPECT_EQ("N\n1\n", KemtoBank({"sql", dir_, "select count(*) n from kemto_fis.empresa"}).out);
}

}  // namespace
