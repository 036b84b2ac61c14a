// What the opening of the database finishes of the remittance runs that were stopped: each
// record ends with the payment and its file agreeing (named, kept while its folder is away,
// given up once the payment was given back), only this database's hidden files are removed,
// and the hand-over of the host's connection (DBSync) does it and tells the user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "frame/remessa_pendente.h"
#include "support/child_run.h"
#include "support/db_fixture.h"
#include "support/test_ui.h"

namespace {

namespace fs = std::filesystem;
using kb::frame::FinishPendingRemittances;
using kb::frame::PendingNote;
using kb::ui::MsgDlgType;

const char* const kInteiro = "o arquivo inteiro\r\n";  // 19 bytes
// Its SHA-256 (sha256sum).
const char* const kResumo = "c17d413b37114d76cbf2943f562d45eaf08d76b96550a086975b2a0b7107f488";
const char* const kOutro = "O ARQUIVO INTEIRO\r\n";  // another file of the same size

class PendingSendTest : public kbtest::DbTest {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("kb_pendente_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    dir_ = (base_ / "remessa").string();
    fs::create_directories(dir_);
    Exec("INSERT INTO KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, "
         "SEQUENCIAL_PAGA_ELETRONICO, DIRETORIO_ARQUIVO_REMESSA) VALUES (1, 1, :dir)",
         {{"dir", dir_}});
    Exec("INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO, "
         "SEQUENCIAL_CONTA_CORRENTE, NOME_ARQUIVO, SITUACAO) VALUES (1, DATE '2024-03-14', 1, 'PG140300', 'E')");
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(base_);
  }

  std::string Named() const { return dir_ + "/PG140300.REM"; }
  static std::string Hidden(const std::string& mark) { return ".PG140300.REM.remessa-" + mark; }
  std::string Origin() { return kb::frame::MarkOrigin(Data_Base()); }
  // The mark of a run's hidden name, recorded with `origin`.
  void InsertMark(const std::string& mark, const std::string& origin) {
    Exec("INSERT INTO KEMTO_FIN.KB_REMESSA_OCULTO (MARCA, ORIGEM) VALUES (:m, :o)", {{"m", mark}, {"o", origin}});
  }
  // The record of payment 1's file PG140300 (its payment before the run unsent), with the
  // `tamanho` and `resumo` given (NULL for a record that does not say them).
  void InsertPending(const std::string& temporary, const std::string& path, const kb::Variant& tamanho,
                     const kb::Variant& resumo) {
    Exec("INSERT INTO KEMTO_FIN.KB_REMESSA_PENDENTE (ARQUIVO_TEMPORARIO, ARQUIVO, SEQUENCIAL_PAGAMENTO, "
         "SEQUENCIAL_CONTA_CORRENTE, NOME_ARQUIVO, SITUACAO_ANTERIOR, NOME_ARQUIVO_ANTERIOR, TAMANHO, "
         "RESUMO_SHA256) VALUES (:t, :a, 1, 1, 'PG140300', 'A', NULL, :tamanho, :r)",
         {{"t", temporary}, {"a", path}, {"tamanho", tamanho}, {"r", resumo}});
  }
  // A hidden file of a run stopped before its commit, its mark recorded here with the origin of
  // the database that made it (this one unless said: another origin is the original of a copy).
  void LeftBeforeCommit(const std::string& mark, std::string origin = {}) {
    std::ofstream(dir_ + "/" + Hidden(mark), std::ios::binary) << "parte";
    InsertMark(mark, origin.empty() ? Origin() : origin);
  }
  // What a run stopped after its commit left: the record of the payment's whole file (19 bytes
  // of kInteiro; its content too unless `resumo` is false, as a record made before it was kept)
  // and its mark, and `hidden` under its hidden name unless null.
  void StoppedAfterCommit(const char* hidden = kInteiro, bool resumo = true) {
    const std::string mark = "a1b2c3";
    if (hidden) std::ofstream(dir_ + "/" + Hidden(mark), std::ios::binary) << hidden;
    InsertMark(mark, Origin());
    InsertPending(dir_ + "/" + Hidden(mark), Named(), kb::Variant(int64_t{19}),
                  resumo ? kb::Variant(kResumo) : kb::Variant());
  }
  std::vector<std::string> Notes() {
    std::vector<std::string> texts;
    for (const PendingNote& n : FinishPendingRemittances(Data_Base()))
      texts.push_back(std::string(n.waiting ? "aguarda: " : "") + n.text);
    return texts;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Contents(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int64_t Count(const char* table) {
    return QueryValue(std::string("SELECT COUNT(*) FROM KEMTO_FIN.") + table).AsInteger();
  }
  std::string Situacao() {
    return QueryValue("SELECT SITUACAO FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 1").AsString();
  }
  std::string Missing() const {
    return "aguarda: O pagamento 1 está registrado como enviado, mas o seu arquivo " + Named() +
           " não está inteiro na pasta " + dir_ + ", nem com o seu nome nem com o nome oculto " +
           Hidden("a1b2c3") +
           ": confira se o banco recebeu o arquivo; se não o recebeu, volte o pagamento a não "
           "enviado e gere o arquivo de novo.";
  }
  // Another file than the run's stands under the name, the hidden one is not in the folder.
  std::string NotTheRunsFile(const std::string& why) const {
    return "aguarda: O pagamento 1 está registrado como enviado e aguarda o seu arquivo " + Named() +
           ", gravado com o nome oculto " + Hidden("a1b2c3") + ", que não está na pasta " + dir_ +
           ": o arquivo que está com o nome PG140300.REM não confere com o que a execução gravou (" + why +
           "): confira se o banco recebeu o arquivo; se não o recebeu, volte o pagamento a não enviado e "
           "gere o arquivo de novo.";
  }
  // The hidden file is there, no longer the run's whole file.
  std::string Damaged(const std::string& why) const {
    return "aguarda: O pagamento 1 está registrado como enviado e aguarda o seu arquivo " + Named() +
           ", mas o arquivo gravado com o nome oculto " + Hidden("a1b2c3") + " na pasta " + dir_ +
           " está danificado ou incompleto (" + why +
           ") e não recebe o nome: confira se o banco recebeu o arquivo; se não o recebeu, volte o "
           "pagamento a não enviado e gere o arquivo de novo.";
  }

  fs::path base_;
  std::string dir_;
};

TEST_F(PendingSendTest, EachRecordEndsWithThePaymentAndItsFileAgreeing) {
  struct Case {
    const char* name;
    std::function<void()> make;
    std::vector<std::string> told;
    std::vector<std::string> files;  // in the folder afterwards
    int64_t records;                 // left
    const char* situacao;
    const char* under_name = kInteiro;  // what stands under the name, when it is there
    int64_t marks = -1;                 // left, when not as many as the records
  };
  const std::string gerado = "Arquivo " + Named() +
                             " do pagamento 1 gerado ! (a execução que registrou o pagamento como "
                             "enviado não chegou a dar ao arquivo o seu nome)";
  const Case kCases[] = {
      {"whole under its hidden name: named", [&] { StoppedAfterCommit(); }, {gerado}, {"PG140300.REM"}, 0, "E"},
      {"whole under its hidden name and a copy of it under its name (the clerk's): the payment stays sent",
       [&] {
         StoppedAfterCommit();
         std::ofstream(Named(), std::ios::binary) << kInteiro;
       },
       {"O arquivo " + Named() + " do pagamento 1 já está com o seu nome, inteiro (o arquivo com esse nome é o "
        "que a execução gravou): o pagamento continua enviado e o arquivo oculto " + Hidden("a1b2c3") +
        " foi removido."},
       {"PG140300.REM"}, 0, "E"},
      {"whole under its hidden name, another content under its name: the payment given back",
       [&] {
         StoppedAfterCommit();
         std::ofstream(Named(), std::ios::binary) << kOutro;
       },
       {"O arquivo " + Named() + " do pagamento 1 não pôde receber o seu nome (Cannot rename file \"" + dir_ + "/" +
        Hidden("a1b2c3") + "\" to \"" + Named() +
        "\": File exists): o pagamento voltou a não enviado e o arquivo foi removido."},
       {"PG140300.REM"}, 0, "A", kOutro},
      {"hidden, cut since: never named, the record stays",
       [&] { StoppedAfterCommit("o arq"); },
       {Damaged("tem 5 bytes, e a execução gravou 19")}, {Hidden("a1b2c3")}, 1, "E"},
      {"hidden, changed since to as many bytes: never named, the record stays",
       [&] { StoppedAfterCommit(kOutro); },
       {Damaged("o seu conteúdo não é o que a execução gravou")}, {Hidden("a1b2c3")}, 1, "E"},
      {"named already, whole: the record goes",
       [&] {
         StoppedAfterCommit(nullptr);
         std::ofstream(Named(), std::ios::binary) << kInteiro;
       },
       {}, {"PG140300.REM"}, 0, "E"},
      {"under its name but cut: the record stays",
       [&] {
         StoppedAfterCommit(nullptr);
         std::ofstream(Named(), std::ios::binary) << "o arq";
       },
       {NotTheRunsFile("tem 5 bytes, e a execução gravou 19")}, {"PG140300.REM"}, 1, "E", "o arq"},
      {"under its name another file of its size (another database's): the record stays",
       [&] {
         StoppedAfterCommit(nullptr);
         std::ofstream(Named(), std::ios::binary) << kOutro;
       },
       {NotTheRunsFile("o seu conteúdo não é o que a execução gravou")}, {"PG140300.REM"}, 1, "E", kOutro},
      {"a record made before the content was kept: a file of its size under the name clears it",
       [&] {
         StoppedAfterCommit(nullptr, false);
         std::ofstream(Named(), std::ios::binary) << kOutro;
       },
       {}, {"PG140300.REM"}, 0, "E", kOutro},
      {"in neither name: the record stays", [&] { StoppedAfterCommit(nullptr); }, {Missing()}, {}, 1, "E"},
      {"the payment given back: the hidden file is never named",
       [&] {
         StoppedAfterCommit();
         Exec("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL");
       },
       {"O arquivo oculto " + Hidden("a1b2c3") + " do pagamento 1 foi removido da pasta " + dir_ +
        " sem receber o nome " + Named() + ": o pagamento não está mais registrado como enviado nesse arquivo."},
       {}, 0, "A"},
      {"stopped before its commit: only this database's hidden file goes",
       [&] {
         LeftBeforeCommit("x9y8z7");
         std::ofstream(dir_ + "/" + Hidden("zzzzzz"), std::ios::binary) << "de outro banco de dados";
       },
       {}, {Hidden("zzzzzz")}, 0, "E"},
      {"stopped before its commit in the original of this copy: its hidden file stays",
       [&] { LeftBeforeCommit("x9y8z7", "123456@1700000000.5"); }, {}, {Hidden("x9y8z7")}, 0, "E", kInteiro, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    Exec("DELETE FROM KEMTO_FIN.KB_REMESSA_PENDENTE");
    Exec("DELETE FROM KEMTO_FIN.KB_REMESSA_OCULTO");
    Exec("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E', NOME_ARQUIVO = 'PG140300'");
    c.make();
    EXPECT_EQ(c.told, Notes());
    EXPECT_EQ(c.files, Files());
    EXPECT_EQ(c.records, Count("KB_REMESSA_PENDENTE"));
    EXPECT_EQ(c.marks < 0 ? c.records : c.marks, Count("KB_REMESSA_OCULTO"));  // a mark lives as long as its file
    EXPECT_EQ(c.situacao, Situacao());
    if (fs::exists(Named())) {
      EXPECT_EQ(c.under_name, Contents(Named()));
    }
    // What stays is told again, and nothing more is done, at every opening.
    EXPECT_EQ(c.records ? c.told : std::vector<std::string>{}, Notes());
  }
}

TEST_F(PendingSendTest, TableMadeBeforeTheFileWasDescribedGetsItsColumnsAtTheNextRecord) {
  Exec("DROP TABLE KEMTO_FIN.KB_REMESSA_PENDENTE");
  Exec("CREATE TABLE KEMTO_FIN.KB_REMESSA_PENDENTE (ARQUIVO_TEMPORARIO TEXT PRIMARY KEY, ARQUIVO TEXT NOT NULL, "
       "SEQUENCIAL_PAGAMENTO NUMBER NOT NULL, SEQUENCIAL_CONTA_CORRENTE NUMBER, NOME_ARQUIVO TEXT, "
       "SITUACAO_ANTERIOR TEXT, NOME_ARQUIVO_ANTERIOR TEXT)");
  kb::frame::PendingRemittance p;
  p.temporary = dir_ + "/" + Hidden("a1b2c3");
  p.path = Named();
  p.pagamento = p.conta = 1;
  p.nome_arquivo = "PG140300";
  p.situacao_anterior = "A";
  p.tamanho = 19;
  p.resumo = kResumo;
  kb::frame::RecordPending(Data_Base(), p, "");
  Exec("INSERT INTO KEMTO_FIN.KB_REMESSA_OCULTO (MARCA) VALUES ('a1b2c3')");
  EXPECT_EQ(19, QueryValue("SELECT TAMANHO FROM KEMTO_FIN.KB_REMESSA_PENDENTE").AsInteger());
  EXPECT_EQ(kResumo, QueryValue("SELECT RESUMO_SHA256 FROM KEMTO_FIN.KB_REMESSA_PENDENTE").AsString());
  // The record tells another file of its size under the name from the run's.
  std::ofstream(Named(), std::ios::binary) << kOutro;
  EXPECT_EQ(std::vector<std::string>{NotTheRunsFile("o seu conteúdo não é o que a execução gravou")}, Notes());
  EXPECT_EQ(1, Count("KB_REMESSA_PENDENTE"));
}

TEST_F(PendingSendTest, FolderAwayKeepsTheRecordUntilItIsBack) {
  StoppedAfterCommit();
  const std::string away = dir_ + ".fora";
  fs::rename(dir_, away);
  const std::string waiting =
      "aguarda: O pagamento 1 está registrado como enviado e aguarda o seu arquivo " + Named() +
      ", gravado inteiro com o nome oculto " + Hidden("a1b2c3") + " na pasta " + dir_ +
      ": a pasta ou o arquivo não pôde ser acessado agora (No such file or directory). O próximo "
      "comando que abrir o banco de dados com acesso à pasta dá ao arquivo o seu nome.";
  EXPECT_EQ(std::vector<std::string>{waiting}, Notes());
  EXPECT_EQ(1, Count("KB_REMESSA_PENDENTE"));
  EXPECT_EQ("E", Situacao());

  fs::rename(away, dir_);
  ASSERT_EQ(1u, Notes().size());
  EXPECT_EQ(std::vector<std::string>{"PG140300.REM"}, Files());
  EXPECT_EQ(kInteiro, Contents(Named()));
  EXPECT_EQ(0, Count("KB_REMESSA_PENDENTE"));
  EXPECT_EQ(0, Count("KB_REMESSA_OCULTO"));
}

TEST_F(PendingSendTest, FolderTheUserMayNotEnterKeepsTheRecord) {
  // Seen by a user who may not enter the folder (as root too: the opening runs in a child that
  // drops to an unprivileged user), the record stays and says why; with the folder open again,
  // the file takes its name.
  StoppedAfterCommit();
  fs::permissions(dir_, fs::perms::none);
  const std::optional<std::string> seen = kbtest::AsUnprivilegedUser([this] {
    std::string out;
    for (const std::string& note : Notes()) out += note + "\n";
    return out + "registros " + std::to_string(Count("KB_REMESSA_PENDENTE")) + ", situação " + Situacao();
  });
  fs::permissions(dir_, fs::perms::owner_all);
  ASSERT_TRUE(seen.has_value());
  EXPECT_NE(std::string::npos, seen->find("(Permission denied). O próximo comando")) << *seen;
  EXPECT_NE(std::string::npos, seen->find("\nregistros 1, situação E")) << *seen;
  EXPECT_EQ(std::vector<std::string>{Hidden("a1b2c3")}, Files());
  EXPECT_EQ(1u, Notes().size());
  EXPECT_EQ(std::vector<std::string>{"PG140300.REM"}, Files());
  EXPECT_EQ(0, Count("KB_REMESSA_PENDENTE"));
}

// A run's left file that the clerk copied into another account's folder: the opening removes the
// one in the first account's folder with its mark, and the copy, whose mark is then no longer this
// database's, stays in the other (as a fresh look at the marks shows it).
TEST_F(PendingSendTest, LeftFileCopiedToAnotherAccountsFolderGoesOnceWithItsMark) {
  const std::string other = (base_ / "outra").string();
  fs::create_directories(other);
  Exec("INSERT INTO KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, "
       "SEQUENCIAL_PAGA_ELETRONICO, DIRETORIO_ARQUIVO_REMESSA) VALUES (2, 0, :dir)",
       {{"dir", other}});
  LeftBeforeCommit("x9y8z7");
  fs::copy_file(dir_ + "/" + Hidden("x9y8z7"), other + "/" + Hidden("x9y8z7"));
  EXPECT_TRUE(Notes().empty());
  EXPECT_TRUE(Files().empty());
  EXPECT_TRUE(fs::exists(other + "/" + Hidden("x9y8z7")));
  EXPECT_EQ(0, Count("KB_REMESSA_OCULTO"));
}

TEST_F(PendingSendTest, FolderTheUserMayNotWriteKeepsTheFilesItCannotRemoveWithTheirMarks) {
  // Seen by a user who may read the folder but not write it (as root too: a child that drops to
  // an unprivileged user), the hidden file of a payment given back and one of a run stopped
  // before its commit cannot be removed: neither is said removed, both keep their marks, and the
  // next opening that may write the folder removes them.
  StoppedAfterCommit();
  Exec("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL");
  LeftBeforeCommit("x9y8z7");
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const std::optional<std::string> seen = kbtest::AsUnprivilegedUser([this] {
    std::string out;
    for (const std::string& note : Notes()) out += note + "\n";
    return out + "registros " + std::to_string(Count("KB_REMESSA_PENDENTE")) + ", marcas " +
           std::to_string(Count("KB_REMESSA_OCULTO"));
  });
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ("O arquivo oculto " + Hidden("a1b2c3") + " do pagamento 1 não pôde ser removido da pasta " + dir_ +
                " agora (Permission denied) e nunca recebe o nome " + Named() +
                ": o pagamento não está mais registrado como enviado nesse arquivo. O próximo comando que abrir o "
                "banco de dados com acesso à pasta o remove.\nregistros 0, marcas 2",
            *seen);
  EXPECT_EQ((std::vector<std::string>{Hidden("a1b2c3"), Hidden("x9y8z7")}), Files());
  // The opening of a user who may write the folder (the record is still here: the child's
  // database was its own copy in memory).
  Exec("DELETE FROM KEMTO_FIN.KB_REMESSA_PENDENTE");
  EXPECT_TRUE(Notes().empty());
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(0, Count("KB_REMESSA_OCULTO"));
}

TEST_F(PendingSendTest, RecordThatIsNotThisDatabasesRunsIsLeftAloneAndSaid) {
  // A row that some other hand wrote, or that came with a copy of the database, names a file:
  // nothing is removed or renamed by it, whatever the payment holds, and every opening says so;
  // a row of another database's mark whose payment is no longer sent in its file (given back, or
  // sent again since by the copy, or by a database moved to another disk) waits for nothing, and
  // goes, said once.
  const std::string keys = (base_ / "chaves").string();
  fs::create_directories(keys);
  const std::string key = keys + "/x";
  const std::string beside = keys + "/" + Hidden("a1b2c3");  // of the run's form, in another folder
  struct Case {
    const char* name;
    std::string temporary, path;
    const char* mark_origin;  // the mark a1b2c3 recorded with this origin ("" this database's; null none)
    bool tamanho;
    bool holds;  // the payment recorded as sent in the row's file
    std::string cause;
  };
  const std::string form = "o nome oculto não é o de um arquivo de remessa gravado ao lado do seu arquivo "
                           "(.NOME.remessa-MARCA)";
  const std::string mark = "a marca a1b2c3 do arquivo não foi registrada por este banco de dados (o registro veio "
                           "com uma cópia do banco de dados, ou do banco de dados de que este é uma cópia)";
  const Case kCases[] = {
      {"any file, the payment not holding it", key, Named(), "", true, false, form},
      {"any file, the payment holding the name", key, Named(), "", true, true, form},
      {"a hidden name of the run's form beside another file", beside, Named(), "", true, false, form},
      {"a mark this database never recorded", dir_ + "/" + Hidden("a1b2c3"), Named(), nullptr, true, false, mark},
      {"the mark of the original of this copy", dir_ + "/" + Hidden("a1b2c3"), Named(), "654321@1700000000.5", true,
       true, mark},
      {"the mark of the original, the payment sent again since", dir_ + "/" + Hidden("a1b2c3"), Named(),
       "654321@1700000000.5", true, false, mark},
      {"no size", dir_ + "/" + Hidden("a1b2c3"), Named(), "", false, true, "o registro não diz o tamanho do arquivo"},
      {"a folder that is no account's", beside, keys + "/PG140300.REM", "", true, true,
       "a pasta " + keys + " não é a pasta de remessa de nenhuma conta (DIRETORIO_ARQUIVO_REMESSA), e o arquivo "
       "oculto " + Hidden("a1b2c3") + " não está na pasta de remessa de nenhuma conta"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& dir : {dir_, keys})
      for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    Exec("DELETE FROM KEMTO_FIN.KB_REMESSA_PENDENTE");
    Exec("DELETE FROM KEMTO_FIN.KB_REMESSA_OCULTO");
    Exec(c.holds ? "UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E', NOME_ARQUIVO = 'PG140300'"
                 : "UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL");
    for (const std::string& file : {key, beside, c.temporary}) std::ofstream(file, std::ios::binary) << kInteiro;
    if (c.mark_origin) InsertMark("a1b2c3", *c.mark_origin ? std::string(c.mark_origin) : Origin());
    InsertPending(c.temporary, c.path, c.tamanho ? kb::Variant(19.0) : kb::Variant(),
                  c.tamanho ? kb::Variant(kResumo) : kb::Variant());
    const bool dropped = c.cause == mark && !c.holds;
    const std::vector<std::string> told{
        dropped ? "O registro de arquivo pendente " + c.temporary + " (pagamento 1, arquivo " + c.path +
                      ") foi apagado: " + c.cause +
                      ", e o pagamento 1 não está mais registrado como enviado nesse arquivo. Nenhum arquivo foi "
                      "removido nem renomeado por ele."
                : "aguarda: O registro de arquivo pendente " + c.temporary + " (pagamento 1, arquivo " + c.path +
                      ") não é seguido: " + c.cause + ". Nenhum arquivo foi removido nem renomeado por ele" +
                      (c.holds ? "; o pagamento 1 está registrado como enviado nesse arquivo: confira se o banco "
                                 "recebeu o arquivo; se não o recebeu, volte o pagamento a não enviado e gere o "
                                 "arquivo de novo."
                               : ".")};
    for (int opening = 0; opening < 2; ++opening) {
      EXPECT_EQ(dropped && opening > 0 ? std::vector<std::string>{} : told, Notes());
      for (const std::string& file : {key, beside, c.temporary}) EXPECT_EQ(kInteiro, Contents(file)) << file;
      EXPECT_FALSE(fs::exists(c.path));
      EXPECT_EQ(dropped ? 0 : 1, Count("KB_REMESSA_PENDENTE"));
      EXPECT_EQ(c.holds ? "E" : "A", Situacao());
    }
  }
}

TEST_F(PendingSendTest, ClerksCopyUnderItsNameInAnotherAccountsFolderIsTheOneSent) {
  // The hidden file waits in its folder, and the clerk has put a copy of it, byte for byte, under
  // its name in another account's folder: that is the payment's file; the hidden one is removed,
  // never named, so that the bank never gets the file twice. A copy of another content there is
  // no copy of the run's file: the hidden one takes its name in its folder.
  const std::string outra = (base_ / "outra").string();
  fs::create_directories(outra);
  Exec("INSERT INTO KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, "
       "DIRETORIO_ARQUIVO_REMESSA) VALUES (2, :dir)", {{"dir", outra}});
  StoppedAfterCommit();
  std::ofstream(outra + "/PG140300.REM", std::ios::binary) << kInteiro;
  EXPECT_EQ(std::vector<std::string>{"O arquivo " + outra + "/PG140300.REM do pagamento 1 já está com o seu nome, "
                                     "inteiro, na pasta " + outra + " (o arquivo com esse nome é o que a execução "
                                     "gravou): o pagamento continua enviado e o arquivo oculto " + Hidden("a1b2c3") +
                                     " da pasta " + dir_ + " foi removido, sem receber o nome."},
            Notes());
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(0, Count("KB_REMESSA_PENDENTE"));
  EXPECT_EQ(0, Count("KB_REMESSA_OCULTO"));
  EXPECT_EQ("E", Situacao());

  std::ofstream(outra + "/PG140300.REM", std::ios::binary) << kOutro;
  StoppedAfterCommit();
  ASSERT_EQ(1u, Notes().size());
  EXPECT_EQ(std::vector<std::string>{"PG140300.REM"}, Files());
  EXPECT_EQ(kInteiro, Contents(Named()));
  EXPECT_EQ(0, Count("KB_REMESSA_PENDENTE"));
}

TEST_F(PendingSendTest, RecordFollowsItsFileToWhereItNowStands) {
  // The run's file is known by its mark, whatever path reaches it: the folder mounted at a new
  // path (the parameter changed), or the second path through which the run wrote (a link, which
  // another account's parameter does not take) gone. The file is kept, the record follows it
  // there, and it takes its name.
  const std::string moved = (base_ / "nova").string();
  const std::string link = (base_ / "atalho").string();
  auto move = [&] {
    fs::rename(dir_, moved);
    Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :d", {{"d", moved}});
  };
  struct Case {
    const char* name;
    bool through_link;            // the run wrote through the link, the first account's folder
    bool named_already;           // the run was stopped after it named its file
    std::function<void()> after;  // what changes after the run was stopped
    std::string where;            // where the file stands afterwards
  };
  const Case kCases[] = {
      {"the folder mounted at a new path", false, false, move, moved},
      {"the folder mounted at a new path, the file named already", false, true, move, moved},
      {"written through a link that is gone", true, false, [&] { fs::remove(link); }, dir_},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    Exec("DELETE FROM KEMTO_FIN.KB_REMESSA_PENDENTE");
    Exec("DELETE FROM KEMTO_FIN.KB_REMESSA_OCULTO");
    Exec("DELETE FROM KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_CONTA_CORRENTE = 2");
    std::string by = dir_;
    if (c.through_link) {
      by = link;
      fs::create_directory_symlink(dir_, link);
      Exec("INSERT INTO KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, "
           "SEQUENCIAL_PAGA_ELETRONICO, DIRETORIO_ARQUIVO_REMESSA) VALUES (2, 0, :d)",
           {{"d", dir_}});
    }
    Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :d "
         "WHERE SEQUENCIAL_CONTA_CORRENTE = 1",
         {{"d", by}});
    InsertMark("a1b2c3", Origin());
    InsertPending(by + "/" + Hidden("a1b2c3"), by + "/PG140300.REM", kb::Variant(int64_t{19}), kb::Variant(kResumo));
    const std::string file = c.named_already ? "PG140300.REM" : Hidden("a1b2c3");
    std::ofstream(dir_ + "/" + file, std::ios::binary) << kInteiro;
    c.after();
    // The folder's left files cleared as a run clears them before it writes: the file a record
    // waits for stays, under whatever path.
    kb::frame::RemoveLeftFiles(Data_Base(), c.where);
    ASSERT_TRUE(fs::exists(c.where + "/" + file));
    EXPECT_EQ(c.named_already ? std::vector<std::string>{}
                              : std::vector<std::string>{"Arquivo " + c.where + "/PG140300.REM do pagamento 1 gerado "
                                                         "! (a execução que registrou o pagamento como enviado não "
                                                         "chegou a dar ao arquivo o seu nome)"},
              Notes());
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(c.where)) files.push_back(e.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"PG140300.REM"}, files);
    EXPECT_EQ(kInteiro, Contents(c.where + "/PG140300.REM"));
    EXPECT_EQ(0, Count("KB_REMESSA_PENDENTE"));
    EXPECT_EQ(0, Count("KB_REMESSA_OCULTO"));
    EXPECT_EQ("E", Situacao());
    if (fs::exists(moved)) fs::rename(moved, dir_);
    fs::remove(link);
  }
}

TEST_F(PendingSendTest, HandOverOfTheHostsConnectionFinishesThePendingSend) {
  StoppedAfterCommit();
  {
    kb::testing::TestUi ui;
    ui.ExpectMessage(MsgDlgType::Information,
                     "Arquivo " + Named() +
                         " do pagamento 1 gerado ! (a execução que registrou o pagamento como enviado "
                         "não chegou a dar ao arquivo o seu nome)");
    db_.data_module().Sync(&db_.connection());
  }
  EXPECT_EQ(std::vector<std::string>{"PG140300.REM"}, Files());
  EXPECT_EQ(0, Count("KB_REMESSA_PENDENTE"));
  // A send that still waits is said as a warning, once: a generator that starts on the connection
  // handed over does not say it again; the next hand-over does.
  Exec("DELETE FROM KEMTO_FIN.KB_REMESSA_OCULTO");
  fs::remove(Named());
  StoppedAfterCommit(nullptr);
  for (int hand_over = 0; hand_over < 2; ++hand_over) {
    kb::testing::TestUi ui;
    ui.ExpectMessage(MsgDlgType::Warning, Missing().substr(std::string("aguarda: ").size()));
    db_.data_module().Sync(&db_.connection());
    kb::frame::FinishPendingRemittancesAndTell(Data_Base());
  }
  EXPECT_EQ(1, Count("KB_REMESSA_PENDENTE"));
}

}  // namespace
