// kemto-bank run: usage errors, an export not built yet, and a return reader run end to end on a
// database folder, with its CSV and summary.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "support/pdf_fixtures.h"
#include "support/run_bin.h"

namespace {

struct Saida {
  int rc;
  std::string texto;  // stdout and stderr together
};

// Runs the kemto-bank binary with the arguments (each quoted for the shell of the test only).
Saida Roda(const std::string& argumentos, const std::string& ambiente = "") {
  const auto r = kbtest::RunKemtoBank(argumentos, ambiente);
  return {r.rc, r.text};
}

class CmdRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kb_cmd_run_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    kb::db::Connection::CreateFolder(dir_.string(), false);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
  }
  std::string Dir() const {
    return "'" + dir_.string() + "'";
  }
  // Settings whose printer hands its files, in dir/print, to a spooler that says it is out of
  // paper and ends with `status`: the environment that names them.
  std::string FailingSpooler(int status) const {
    const std::filesystem::path spooler = dir_ / "fake-lp";
    std::ofstream(spooler) << "#!/bin/sh\necho 'lp: printer is out of paper'\nexit " << status << "\n";
    std::filesystem::permissions(spooler, std::filesystem::perms::owner_all);
    const std::filesystem::path ini = dir_ / "kemto-bank.ini";
    std::ofstream(ini) << "[printer]\noutput_dir = " << (dir_ / "print").string()
                       << "\ntarget = spooler\nspooler = " << spooler.string() << "\n";
    return "KEMTO_BANK_CONFIG='" + ini.string() + "'";
  }
  std::filesystem::path dir_;
};

TEST_F(CmdRunTest, UsageErrorsAreClear) {
  struct Caso {
    std::string args;
    const char* mensagem;
  };
  const Caso kCasos[] = {
      {"run", "EXPORT and DIR are required"},
      {"run ex_nao_existe " + Dir(), "unknown export 'ex_nao_existe'"},
      {"run ex_processar_retorno_itau " + Dir(), "needs --arquivo FILE"},
      {"run ex_gera_pagamento_eletronico_itau " + Dir(), "needs --pagamento N"},
      {"run ex_instrucao " + Dir() + " --sem-sentido", "unknown option '--sem-sentido'"},
      {"run ex_impressao_boleto_morelho " + Dir() + " --titulos 1",
       "needs --titulos K,K and --primeiro-boleto N"},
      {"run ex_impressao_boleto_morelho " + Dir() + " --titulos 1,x --primeiro-boleto 1",
       "--titulos needs keys K,K, not '1,x'"},
      {"run ex_impressao_duplicata_marquesina " + Dir() + " --titulos 1", "needs --notas K,K"},
      // The first boleto's number: a positive whole number whose run of titles fits the column.
      {"run ex_impressao_boleto_morelho " + Dir() + " --titulos 1 --primeiro-boleto 1e300",
       "--primeiro-boleto takes a whole number from 1 to 999999999999999"},
      {"run ex_impressao_boleto_morelho " + Dir() + " --titulos 1 --primeiro-boleto -5",
       "--primeiro-boleto takes a whole number from 1 to 999999999999999"},
      {"run ex_impressao_boleto_morelho " + Dir() + " --titulos 1 --primeiro-boleto 1,5",
       "--primeiro-boleto takes a whole number from 1 to 999999999999999"},
      {"run ex_impressao_boleto_morelho " + Dir() + " --titulos 1 --primeiro-boleto 0",
       "--primeiro-boleto takes a whole number from 1 to 999999999999999"},
      {"run ex_impressao_boleto_morelho " + Dir() + " --titulos 1 --primeiro-boleto 1000000000000000",
       "--primeiro-boleto takes a whole number from 1 to 999999999999999"},
      {"run ex_impressao_boleto_morelho " + Dir() + " --titulos 1,2 --primeiro-boleto 999999999999999",
       "leaves no number for the 2 titles up to 999999999999999"},
      {"run ex_impressao_duplicata_durvalese " + Dir(), "needs --titulos K,K"},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.args);
    const Saida s = Roda(c.args);
    EXPECT_EQ(2, s.rc);
    EXPECT_NE(std::string::npos, s.texto.find(c.mensagem)) << s.texto;
  }
}

// The instruction form on the terminal's script: the demo's two instructions confirmed and
// committed by the run; a script line that does not fit the form fails the run.
TEST_F(CmdRunTest, TheInstructionFormFollowsAScript) {
  const std::filesystem::path demo = dir_ / "demo";
  kb::db::Connection::CreateFolder(demo.string(), true);
  const std::string roteiro = kb::db::Connection::DataDir() + "/demo/instrucoes.roteiro";
  Saida s = Roda("run ex_instrucao '" + demo.string() + "' --modal --script '" + roteiro + "'");
  EXPECT_EQ(0, s.rc) << s.texto;
  size_t confirmadas = 0;
  for (size_t at = s.texto.find("Information: Operação confirmada !"); at != std::string::npos;
       at = s.texto.find("Information: Operação confirmada !", at + 1))
    ++confirmadas;
  EXPECT_EQ(2u, confirmadas) << s.texto;
  EXPECT_NE(std::string::npos, s.texto.find("ex_instrucao: done")) << s.texto;
  {
    auto c = kb::db::Connection::OpenFolder(demo.string());
    kb::db::Database d;
    d.AttachHandle(c.get());
    kb::db::Query q(&d);
    // The demo database holds one instruction already: the run's two come after it.
    q.SQL.Add("SELECT COUNT(*), MIN(SEQUENCIAL_INSTRUCAO_RECEBER) FROM KEMTO_FIN.INSTRUCAO_TITULO");
    q.SQL.Add(" WHERE SEQUENCIAL_TITULO_RECEBER IN (1001, 1003)");
    q.Open();
    EXPECT_EQ(2, q.Fields(0).AsInteger());
    EXPECT_EQ(2, q.Fields(1).AsInteger());
  }
  const std::filesystem::path ruim = dir_ / "ruim.roteiro";
  std::ofstream(ruim) << "set Edit_Instrucao 6\nclick b_nada\nclick B_Sair\n";
  s = Roda("run ex_instrucao '" + demo.string() + "' --modal --script '" + ruim.string() + "'");
  EXPECT_EQ(1, s.rc) << s.texto;
  EXPECT_NE(std::string::npos, s.texto.find("script line 2: no control b_nada")) << s.texto;
  EXPECT_NE(std::string::npos, s.texto.find("1 line(s) of the script did not fit")) << s.texto;
}

// The controls of a dialog a form made and is not showing are script faults: the run goes on
// to its end and exits 1, without a crash, an endless close or the dialog's handlers running.
TEST_F(CmdRunTest, ScriptLinesOnADialogThatIsNotShowingAreFaults) {
  const std::filesystem::path demo = dir_ / "demo";
  kb::db::Connection::CreateFolder(demo.string(), true);
  struct Caso {
    const char* exporta;
    const char* roteiro;
    std::vector<std::string> mostra;
    int faltas;
  };
  const Caso kCasos[] = {
      {"ex_impressao_cheque_pradone",
       "click B_OK\nclick B_Cancela\nclick b_cancela\nclick B_Sair\n",
       {"script line 1: B_OK is on F_Impressao_Cheque_Modifica_Pradone, which is not showing",
        "script line 2: B_Cancela is on F_Impressao_Cheque_Modifica_Pradone, which is not showing",
        "script line 3: b_cancela is on F_Impressao_Cheque_Modifica_Pradone, which is not showing"},
       3},
      {"ex_instrucao", "click B_OK\nset DBEdit1 x\nclick B_Sair\n",
       {"script line 1: B_OK is on F_Instrucao_Titulo_Detalhe, which is not showing",
        "script line 2: DBEdit1 is on F_Instrucao_Titulo_Detalhe, which is not showing"},
       2},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.exporta);
    const std::filesystem::path roteiro = dir_ / "roteiro.txt";
    std::ofstream(roteiro) << c.roteiro;
    const Saida s = Roda(std::string("run ") + c.exporta + " '" + demo.string() +
                         "' --modal --script '" + roteiro.string() + "'");
    EXPECT_EQ(1, s.rc) << s.texto;
    for (const auto& m : c.mostra) EXPECT_NE(std::string::npos, s.texto.find(m)) << s.texto;
    EXPECT_NE(std::string::npos,
              s.texto.find(std::to_string(c.faltas) + " line(s) of the script did not fit"))
        << s.texto;
    EXPECT_EQ(std::string::npos, s.texto.find("Error:")) << s.texto;
  }
}

// The issued-cheque list of the cheque form, as the run writes it: the company's logo, the
// bank line, the column titles, the group headers and the rows stand apart on the page.
TEST_F(CmdRunTest, TheIssuedChequeListsBandsStandApart) {
  const std::filesystem::path demo = dir_ / "demo";
  kb::db::Connection::CreateFolder(demo.string(), true);
  {
    auto c = kb::db::Connection::OpenFolder(demo.string());
    kb::db::Database d;
    d.AttachHandle(c.get());
    kb::db::Query q(&d);
    q.SQL.Add("UPDATE KEMTO_FIS.EMPRESA SET LOGOTIPO = :logo");
    q.ParamByName("logo").SetValue(kb::Variant::FromBlob(kb::testing::TinyJpeg(80, 36)));
    q.ExecSQL();
  }
  const std::filesystem::path roteiro = dir_ / "roteiro.txt";
  std::ofstream(roteiro) << "set AdrockSpinEdit1 341\nleave AdrockSpinEdit1\nclick b_executa\n"
                            "click b_relacao\nclick B_Sair\n";
  const Saida s = Roda("run ex_impressao_cheque_pradone '" + demo.string() +
                       "' --modal --script '" + roteiro.string() + "'");
  EXPECT_EQ(0, s.rc) << s.texto;
  std::ifstream in(demo / "F_Rel_Cheque_Emitido.pdf", std::ios::binary);
  ASSERT_TRUE(in) << s.texto;
  std::ostringstream pdf;
  pdf << in.rdbuf();
  std::vector<kb::testing::PdfBox> caixas =
      kb::testing::WordBoxes(kb::testing::PdfWords(pdf.str()), 1);
  // The logo's box of the base report's header: 40 x 18 mm at the page's margins (10 mm).
  const double mm = 72 / 25.4;
  caixas.push_back({"the logo", 10 * mm, 10 * mm, 50 * mm, 28 * mm});
  bool banco = false, fornecedor = false;
  for (const auto& c : caixas) {
    banco = banco || c.what == "Banco:";
    fornecedor = fornecedor || c.what == "Fornecedor";
  }
  EXPECT_TRUE(banco && fornecedor) << s.texto;
  EXPECT_TRUE(kb::testing::Overlaps(caixas).empty()) << kb::testing::Overlaps(caixas).front();
}

TEST_F(CmdRunTest, ReturnReaderWritesTheResultRowsAndASummary) {
  const std::string csv = (dir_ / "retorno.csv").string();
  const Saida s = Roda("run ex_processar_retorno_itau " + Dir() +
                       " --arquivo '" KB_GOLDEN_DIR "/returns/itau.ret' --csv '" + csv + "'");
  EXPECT_EQ(0, s.rc) << s.texto;
  EXPECT_NE(std::string::npos, s.texto.find("b_processa: enabled")) << s.texto;
  EXPECT_NE(std::string::npos, s.texto.find("Label8: ")) << s.texto;
  std::ifstream in(csv);
  std::string cabecalho;
  std::getline(in, cabecalho);
  EXPECT_EQ(0u, cabecalho.find("ID,SITUACAO,")) << cabecalho;
}

TEST_F(CmdRunTest, GeneratorsWithoutBatchesWriteTheirFileAndSaySo) {
  std::filesystem::remove_all(dir_);
  ASSERT_EQ(0, Roda("db init " + Dir() + " --demo").rc);
  const std::string remessa = (dir_ / "remessa").string();
  std::filesystem::create_directories(remessa);
  {
    auto c = kb::db::Connection::OpenFolder(dir_.string());
    c->ExecScript("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = '" +
                  remessa + "';");
  }
  struct Caso {
    const char* exporta;
    const char* pagamento;
  };
  const Caso kCasos[] = {{"ex_gera_pagamento_eletronico_bradesco", "141"},
                         {"ex_gera_pagamento_eletronico_bradesco_v2", "142"},
                         {"ex_gera_pagamento_eletronico_safra", "143"},
                         {"ex_gera_pagamento_eletronico_citibank", "144"}};
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.exporta);
    const Saida s = Roda(std::string("run ") + c.exporta + " " + Dir() + " --pagamento " + c.pagamento);
    EXPECT_EQ(0, s.rc) << s.texto;
    EXPECT_NE(std::string::npos, s.texto.find("Information: Arquivo " + remessa + "/PG")) << s.texto;
    EXPECT_NE(std::string::npos, s.texto.find(".REM gerado !")) << s.texto;
    EXPECT_NE(std::string::npos, s.texto.find(std::string(c.exporta) + ": done")) << s.texto;
  }
  // A payment the checks refuse: the log's rows and the cancel message, and the run fails.
  {
    auto c = kb::db::Connection::OpenFolder(dir_.string());
    c->ExecScript("UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A' WHERE SEQUENCIAL_PAGAMENTO = 143;"
                  "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET MODALIDADE_PAGAMENTO = 'C' "
                  "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 14301;");
  }
  const Saida s = Roda("run ex_gera_pagamento_eletronico_safra " + Dir() + " --pagamento 143");
  EXPECT_EQ(1, s.rc) << s.texto;
  EXPECT_NE(std::string::npos, s.texto.find("Envio do arquivo cancelado !")) << s.texto;
}

TEST_F(CmdRunTest, PrintingExportsBuildTheHostsObjectsAndShowWhatTheyWrote) {
  const std::filesystem::path erp = dir_ / "demo";
  kb::db::Connection::CreateFolder(erp.string(), true);
  const std::filesystem::path ini = dir_ / "kemto-bank.ini";
  std::ofstream(ini) << "[printer]\noutput_dir = " << (dir_ / "print").string() << "\n";
  const std::string env = "KEMTO_BANK_CONFIG='" + ini.string() + "'";
  const std::string db = " '" + erp.string() + "'";
  const std::string print = (dir_ / "print").string();
  struct Caso {
    std::string args;
    int rc;
    std::vector<std::string> mostra;
  };
  const Caso kCasos[] = {
      {"run ex_imprime_boletos_nota_saida_banco_do_brasil" + db +
           " --titulos 101,102 --primeiro-boleto 1000 --yes",
       0,
       {"print: written " + print + "/RDprint1-001.prn",
        "titulo 101 (000123-1): SITUACAO I, NUMERO_TITULO_BANCO 1000",
        "titulo 102 (000125-1): SITUACAO I, NUMERO_TITULO_BANCO 1001"}},
      // Cancelled: the input box keeps its default, the dialog abandons the job, and the run
      // says nothing was printed.
      {"run ex_impressao_duplicata_durvalese" + db + " --titulos 101 --no",
       1,
       {"Input (Condições Especiais):  [5,00%] -> cancelled (--no)",
        "titulo 101 (000123-1): SITUACAO I, NUMERO_TITULO_BANCO 1000, SITUACAO_DUPLICATA G",
        "1 print dialog(s) cancelled: what they were for was not printed"}},
      {"run ex_imprime_boletos_nota_saida_bradesco" + db + " --titulos 102 --primeiro-boleto 2000 --no",
       1,
       {"1 print dialog(s) cancelled: what they were for was not printed"}},
      {"run ex_impressao_duplicata_marquesina" + db + " --notas 501 --yes",
       0,
       {"print: written " + print + "/Dup.txt",
        "titulo 101 (000123-1): SITUACAO I, NUMERO_TITULO_BANCO 1000, SITUACAO_DUPLICATA I"}},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.args);
    const Saida s = Roda(c.args, env);
    EXPECT_EQ(c.rc, s.rc) << s.texto;
    EXPECT_EQ(c.rc == 0, s.texto.find(": done") != std::string::npos) << s.texto;
    for (const auto& m : c.mostra) EXPECT_NE(std::string::npos, s.texto.find(m)) << s.texto;
  }
  EXPECT_TRUE(std::filesystem::exists(print + "/Dup.txt"));
}

// A spooler that takes the job and then fails: the run says so and exits 1, and no title is
// numbered or set printed.
TEST_F(CmdRunTest, ASpoolerThatFailsLeavesTheTitlesUnprintedAndFailsTheRun) {
  const std::filesystem::path erp = dir_ / "demo";
  kb::db::Connection::CreateFolder(erp.string(), true);
  const Saida s = Roda("run ex_imprime_boletos_nota_saida_banco_do_brasil '" + erp.string() +
                           "' --titulos 101,102 --primeiro-boleto 1000 --yes",
                       FailingSpooler(3));
  EXPECT_EQ(1, s.rc) << s.texto;
  EXPECT_NE(std::string::npos, s.texto.find("failed with status 3: lp: printer is out of paper"))
      << s.texto;
  EXPECT_EQ(std::string::npos, s.texto.find(": done")) << s.texto;
  auto c = kb::db::Connection::OpenFolder(erp.string());
  kb::db::Database d;
  d.AttachHandle(c.get());
  kb::db::Query q(&d);
  q.SQL.Add("SELECT COUNT(*) FROM KEMTO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN");
  q.SQL.Add(" (101, 102) AND (SITUACAO = 'I' OR NUMERO_TITULO_BANCO IS NOT NULL)");
  q.Open();
  EXPECT_EQ(0, q.Fields(0).AsInteger());
}

// The cheque form's fronts on a printer whose spooler fails: the clerk sees the spooler's
// error, no bank movement takes a number, and the run exits 1.
TEST_F(CmdRunTest, AChequeRunWhosePrinterFailsRecordsNoNumberAndFailsTheRun) {
  const std::filesystem::path erp = dir_ / "demo";
  kb::db::Connection::CreateFolder(erp.string(), true);
  const std::string ambiente = FailingSpooler(1);
  const std::filesystem::path roteiro = dir_ / "roteiro.txt";
  std::ofstream(roteiro) << "set AdrockSpinEdit1 341\nleave AdrockSpinEdit1\nclick b_executa\n"
                            "show AdrockSpinEdit3\nclick B_Print\nanswer Yes\nanswer OK\nclose\n";
  const Saida s = Roda("run ex_impressao_cheque_pradone '" + erp.string() + "' --modal --script '" +
                           roteiro.string() + "'",
                       ambiente);
  EXPECT_EQ(1, s.rc) << s.texto;
  EXPECT_NE(std::string::npos,
            s.texto.find("Error: Os cheques não foram impressos e nenhum número de cheque foi registrado: "
                         "The spooler \"" + (dir_ / "fake-lp").string() + "\" for \"" + (dir_ / "print").string() +
                         "/RDprint1-001.prn\" failed with status 1: lp: printer is out of paper"))
      << s.texto;
  EXPECT_NE(std::string::npos,
            s.texto.find("ex_impressao_cheque_pradone: 1 action(s) of the form failed with an error"))
      << s.texto;
  auto c = kb::db::Connection::OpenFolder(erp.string());
  kb::db::Database d;
  d.AttachHandle(c.get());
  kb::db::Query q(&d);
  q.SQL.Add("SELECT COUNT(*) FROM KEMTO_FIN.MOVIMENTO_BANCARIO WHERE CODIGO_ESPECIE_MOVIMENTO = 'CHE'");
  q.SQL.Add(" AND DOCUMENTO <> '-'");
  q.Open();
  EXPECT_EQ(0, q.Fields(0).AsInteger());

  // The printer works again: the cheques take the numbers proposed before, and the form then
  // proposes the one after them.
  const std::string funciona = FailingSpooler(0);
  std::ofstream(roteiro) << "set AdrockSpinEdit1 341\nleave AdrockSpinEdit1\nclick b_executa\n"
                            "show AdrockSpinEdit3\nclick B_Print\nanswer Yes\nanswer OK\n"
                            "answer No\nanswer No\nanswer No\nshow AdrockSpinEdit3\nclose\n";
  const Saida again = Roda("run ex_impressao_cheque_pradone '" + erp.string() + "' --modal --script '" +
                               roteiro.string() + "'",
                           funciona);
  EXPECT_EQ(0, again.rc) << again.texto;
  const size_t antes = again.texto.find("AdrockSpinEdit3 = 1\n");
  EXPECT_NE(std::string::npos, antes) << again.texto;
  EXPECT_NE(std::string::npos, again.texto.find("AdrockSpinEdit3 = 4\n", antes)) << again.texto;
  q.Close();
  q.Open();
  EXPECT_EQ(3, q.Fields(0).AsInteger());
}

// A NUL byte of a return line never reaches the result rows nor their CSV: the line is left
// out and named.
// A return of many items close together, its payees' names accented, read by the command: the
// items are looked up ahead with one statement, and the CSV holds the rows the same lines give
// in files too short for that (each item looked up alone), in the same order.
TEST_F(CmdRunTest, AReturnOfManyItemsGivesTheRowsItsPartsGive) {
  kb::db::Connection::OpenFolder(dir_.string())
      ->ExecScript("WITH RECURSIVE N(I) AS (SELECT 5000 UNION ALL SELECT I + 1 FROM N WHERE I < 5399) "
                   "INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, "
                   "SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE) "
                   "SELECT I, 1, 700000 + I, CASE WHEN I % 4 = 0 THEN NULL ELSE 900000 + I END FROM N;"
                   // Their payment, sent from an Itaú account.
                   "INSERT INTO KEMTO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) "
                   "VALUES (1, 341, '0501');"
                   "INSERT INTO KEMTO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, "
                   "NUMERO_CONTA) VALUES (1, 1, '12345');"
                   "INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO, "
                   "SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (1, '2025-08-15 00:00:00', 1, 'E')");
  // Itaú's lines as the bank writes them (Windows-1252): a segment A for each item.
  auto line = [](std::vector<std::pair<int, std::string>> fields) {
    std::string l(240, ' ');
    for (const auto& [at, text] : fields) l.replace(static_cast<size_t>(at - 1), text.size(), text);
    return l + "\r\n";
  };
  auto detail = [&](int item) {
    const std::string n = std::to_string(item);
    return line({{1, "3410001300001A000"}, {18, "341"}, {21, "0123450000000123456"},
                 {44, item % 2 ? "JO\xC3O N\xBA 1 \x97 CONCEI\xC7\xC3O" : "MARIA \xAA"}, {74, n},
                 {94, "15082025"}, {120, "000000000010000"}, {155, "15082025"},
                 {163, "000000000010050"}, {231, "00"}});
  };
  auto file = [&](int first, int last, const std::string& name) {
    std::string bytes = line({{1, "34100000"}, {18, "212345678000195"}, {143, "2"}}) +
                        line({{1, "34100011C2001040"}});
    for (int item = first; item <= last; ++item) bytes += detail(item);
    bytes += line({{1, "34100015"}}) + line({{1, "34199999"}});
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  // The CSV's rows without their first column (the detail's place in its own file).
  auto rows = [&](const std::string& ret) {
    const std::string csv = ret + ".csv";
    const Saida s = Roda("run ex_processar_retorno_itau " + Dir() + " --arquivo '" + ret +
                         "' --csv '" + csv + "'");
    EXPECT_EQ(0, s.rc) << s.texto;
    std::ifstream in(csv, std::ios::binary);
    std::vector<std::string> out;
    std::string l;
    std::getline(in, l);  // the header
    while (std::getline(in, l)) out.push_back(l.substr(l.find(',')));
    return out;
  };
  const std::vector<std::string> whole = rows(file(5000, 5399, "todos.ret"));
  ASSERT_EQ(400u, whole.size());
  std::vector<std::string> parts = rows(file(5000, 5199, "parte1.ret"));
  const std::vector<std::string> second = rows(file(5200, 5399, "parte2.ret"));
  parts.insert(parts.end(), second.begin(), second.end());
  EXPECT_EQ(parts, whole);
  EXPECT_NE(std::string::npos, whole[1].find("JOÃO Nº 1 — CONCEIÇÃO")) << whole[1];
  EXPECT_NE(std::string::npos, whole[1].find("705001")) << whole[1];
}

TEST_F(CmdRunTest, AReturnLineWithNulBytesIsLeftOutOfTheCsv) {
  std::ifstream in(KB_GOLDEN_DIR "/returns/itau.ret", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The fourth line (a detail), in its payee's name.
  size_t at = 0;
  for (int i = 0; i < 3; ++i) at = bytes.find('\n', at) + 1;
  bytes[at + 50] = '\0';
  const std::string ret = (dir_ / "nul.ret").string();
  std::ofstream(ret, std::ios::binary) << bytes;
  const std::string csv = (dir_ / "nul.csv").string();
  const Saida s = Roda("run ex_processar_retorno_itau " + Dir() + " --arquivo '" + ret +
                       "' --csv '" + csv + "'");
  EXPECT_NE(std::string::npos, s.texto.find("Linha 4: o registro contém bytes nulos (0x00)"))
      << s.texto;
  std::ifstream out(csv, std::ios::binary);
  const std::string rows((std::istreambuf_iterator<char>(out)), {});
  EXPECT_NE(std::string::npos, rows.find("ID,SITUACAO,")) << rows;
  EXPECT_EQ(std::string::npos, rows.find('\0'));
}

TEST_F(CmdRunTest, MissingReturnFileFails) {
  const Saida s = Roda("run ex_processar_retorno_itau " + Dir() + " --arquivo /nao/existe.ret");
  EXPECT_EQ(1, s.rc);
  EXPECT_NE(std::string::npos, s.texto.find("ex_processar_retorno_itau failed")) << s.texto;
}

}  // namespace
