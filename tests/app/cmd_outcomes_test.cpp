// What the clerk is told is what happened: each case of the command line with its exit code,
// the stream its message goes to (an error or a warning on standard error, everything else on
// standard output) and the message. A selection that finds nothing, another bank's return
// file, a layout the bank does not write, an option given twice or where it does not belong,
// are refused; what succeeds says what it did.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "support/golden.h"
#include "support/kemto_bank_bin.h"

namespace {

namespace fs = std::filesystem;
using kb::testing::StreamsOutcome;

enum class Stream { Out, Err };

struct Case {
  const char* what;
  std::vector<std::string> args;
  int status;
  Stream stream;        // where the message is said
  std::string message;  // a part of it
  // Run before the command (a folder made or removed, a script written); nothing when empty.
  std::function<void()> before = {};
};

// A demo database in work/erp whose accounts write into work/remessa (made by the cases that
// need it), the settings in work/kb.ini; commands run from work, in the table's order.
class CmdOutcomesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kb::testing::HaveKemtoBankBin()) GTEST_SKIP() << "KB_TEST_BIN not set (run through ctest)";
    work_ = fs::temp_directory_path() / ("kb_cmd_outcomes_" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_ / "print");
    kb::db::Connection::CreateFolder(In("erp"), true);
    // The boleto forms' PDFs into a folder that is not there; the spooler a program that is none.
    std::ofstream(In("kb.ini")) << "[printer]\noutput_dir = " << In("print")
                                << "\nmodel = text\npdf_spooler = " << In("sem-spooler")
                                << "\nprinters = PDF\n[boleto]\npasta_pdf = " << In("sem-pasta")
                                << "\n";
  }
  void TearDown() override { fs::remove_all(work_); }

  std::string In(const std::string& name) const { return (work_ / name).string(); }
  static std::string Data(const std::string& name) {
    return kb::db::Connection::DataDir() + "/demo/" + name;
  }
  StreamsOutcome Run(const std::vector<std::string>& args) const {
    return kb::testing::RunKemtoBankApart(args, work_.string(), {"KEMTO_BANK_CONFIG=" + In("kb.ini")},
                                          60);
  }
  void Script(const std::string& name, const std::string& lines) const {
    std::ofstream(In(name)) << lines;
  }

  fs::path work_;
};

TEST_F(CmdOutcomesTest, EachCaseSaysWhatHappenedOnItsStreamWithItsExitCode) {
  const std::string itau_ret = Data("itau_retorno.ret");
  const std::string pagfor_ret = Data("pagfor_retorno.ret");
  const std::string remessa_341 = Data("cobranca/remessa_341.ini");
  const std::string titulos = Data("formularios/titulos.ini");
  // The collection-instruction form up to the detail dialog of title 000101/1's instruction.
  auto instruction = [](const char* code) {
    return std::string("set Edit_Instrucao ") + code +
           "\nset ComboBox1 Numero\nset ComboBox2 =\nset Word_Search 000101/1\n"
           "click B_Pesquisa\nclick b_adiciona\n";
  };
  std::string impresso;  // Dup.txt as the duplicatas printed left it
  const std::vector<Case> kCases = {
      // The command line itself.
      {"no command", {}, 2, Stream::Err, "Usage:"},
      {"--help", {"--help"}, 0, Stream::Out, "Usage:"},
      {"--version", {"--version"}, 0, Stream::Out, "kemto-bank "},
      {"an unknown command", {"frob"}, 2, Stream::Err, "unknown command 'frob'"},
      {"demo with an option", {"demo", "--frob"}, 2, Stream::Err, "unknown option '--frob'"},
      {"demo with two folders", {"demo", "a", "b"}, 2, Stream::Err, "one folder at most"},
      // The database and its queries.
      {"db with an unknown sub-command", {"db", "frob", "x"}, 2, Stream::Err,
       "unknown sub-command 'frob'"},
      {"db init over a database", {"db", "init", "erp"}, 1, Stream::Err,
       "erp already holds database files"},
      {"a query", {"sql", "erp", "select 1 as um from dual"}, 0, Stream::Out, "UM\n1\n"},
      {"a statement that writes", {"sql", "erp", "delete from kemto.empresa"}, 2, Stream::Err,
       "kemto-bank: 'sql' runs queries only (SELECT ...)\n"},
      {"a write behind WITH", {"sql", "erp", "with x as (select 1 a from dual) delete from kemto_fis.empresa"},
       2, Stream::Err, "kemto-bank: 'sql' runs queries only (SELECT ...)\n"},
      {"a number of 38 significant digits as text", {"sql", "erp", "select 100/3 a from dual"}, 0,
       Stream::Out, "A\n33.333333333333333333333333333333333333\n"},
      {"a total past 15 significant digits as text",
       {"sql", "erp", "select 9999999999999.99 + 9999999999999.99 a from dual"}, 0, Stream::Out,
       "A\n19999999999999.98\n"},
      {"a number past 40 characters as text",
       {"sql", "erp", "select substr(1/3000, 1, 6) a, to_char(1e40) b from dual"}, 0, Stream::Out,
       "A,B\n\",00033\",10000000000000000000000000000000000000000\n"},
      {"a sequence's NEXTVAL", {"sql", "erp", "select kemto_fin.sq_instrucao_titulo.nextval from dual"}, 2,
       Stream::Err,
       "kemto-bank: 'sql' runs queries only (SELECT ...)\nkemto-bank: KEMTO_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL "
       "takes the sequence's next number, a write, and the database is open read-only"},
      {"a folder with no database", {"sql", "nada", "select 1 from dual"}, 1, Stream::Err,
       "nada holds no database"},
      {"a query in two words", {"sql", "erp", "select", "1"}, 2, Stream::Err,
       "the query is given as one word: put it in quotes"},
      // PIX.
      {"an unknown PIX method", {"pix", "Frob", "x.ini"}, 2, Stream::Err, "unknown method 'Frob'"},
      {"a log level out of range", {"pix", "csr", "--nivel", "9"}, 2, Stream::Err,
       "--nivel takes 0 to 4"},
      // Options of `run`.
      {"run without DIR", {"run"}, 2, Stream::Err, "EXPORT and DIR are required"},
      {"--yes and --no", {"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "1", "--yes", "--no"},
       2, Stream::Err, "--yes and --no are given together"},
      {"--pagamento twice",
       {"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "1", "--pagamento", "2"}, 2,
       Stream::Err, "--pagamento is given twice"},
      {"--titulos on a generator",
       {"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "1", "--titulos", "3"}, 2,
       Stream::Err,
       "--titulos is not an option of ex_gera_pagamento_eletronico_itau (it takes --pagamento, "
       "--arquivo, --reenviar)"},
      {"--csv on a form", {"run", "ex_instrucao", "erp", "--csv", "x.csv"}, 2, Stream::Err,
       "--csv is not an option of ex_instrucao (it takes --modal, --script)"},
      {"--script on a generator",
       {"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "1", "--script", "x"}, 2,
       Stream::Err, "--script is for the form operations"},
      // Remittance runs.
      {"the account's remittance folder is a file",
       {"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "1"}, 1, Stream::Err,
       "Error: O diretório do arquivo de remessa remessa (DIRETORIO_ARQUIVO_REMESSA dos parâmetros "
       "de pagamento eletrônico da conta) não é um diretório! Crie o diretório ou corrija o "
       "parâmetro e gere o arquivo de novo.",
       [this] { std::ofstream(In("remessa")) << "x"; }},
      {"the account's remittance folder is not there",
       {"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "1"}, 1, Stream::Err,
       "Error: O diretório do arquivo de remessa remessa (DIRETORIO_ARQUIVO_REMESSA dos parâmetros "
       "de pagamento eletrônico da conta) não existe! Crie o diretório ou corrija o parâmetro e "
       "gere o arquivo de novo.",
       [this] { fs::remove(In("remessa")); }},
      {"a run cancelled by its validation log",
       {"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "2"}, 1, Stream::Err,
       "validation log (erp/F_Relatorio_Log_Remessa_Pagfor.pdf):\n"
       "  title NF 4410/1 (key 2001), supplier 1 PAPELARIA CENTRAL LTDA: Título já está liquidado!\n"
       "  title NF 887/1 (key 2002), supplier 90 COMERCIAL IPIRANGA LTDA: CNPJ 11.222.333/0001-00 "
       "está inválido!\n",
       [this] { fs::create_directories(work_ / "remessa"); }},
      {"its report", {"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "2"}, 1,
       Stream::Out, "Report: erp/F_Relatorio_Log_Remessa_Pagfor.pdf"},
      {"a bill whose code carries another amount than the item's",
       {"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "1"}, 1, Stream::Err,
       ": A linha digitável 856400000068512802391122223330001817202403000070 da conta ou tributo "
       "traz o valor 651,28 e o item paga 612,80: o banco pagaria o valor do código; corrija o "
       "código ou o valor do item!\n",
       [this] {
         kb::db::Connection::OpenFolder(In("erp"))->ExecScript(
             "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET LINHA_DIGITAVEL_BOLETO = "
             "'856400000068512802391122223330001817202403000070' WHERE SEQUENCIAL_ITEM_PAGAMENTO = 115");
       }},
      {"a remittance sent", {"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "1"},
       0, Stream::Out, ".REM, 15 itens, total 13.252,87\nex_gera_pagamento_eletronico_itau: done",
       [this] {
         kb::db::Connection::OpenFolder(In("erp"))->ExecScript(
             "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET LINHA_DIGITAVEL_BOLETO = "
             "'856700000065128002391125223330001817202403000070' WHERE SEQUENCIAL_ITEM_PAGAMENTO = 115");
       }},
      {"a remittance past 10^13 sent to the cent",
       {"run", "ex_gera_pagamento_eletronico_bradesco", "erp", "--pagamento", "141"}, 0, Stream::Out,
       ".REM, 11 itens, total 10.000.000.016.546,24\nex_gera_pagamento_eletronico_bradesco: done",
       [this] {
         kb::db::Connection::OpenFolder(In("erp"))->ExecScript(
             "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET VALOR_BRUTO = 9999999999999.99 "
             "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 14110");
       }},
      {"a remittance past the digits of its trailer",
       {"run", "ex_gera_pagamento_eletronico_bradesco_v2", "erp", "--pagamento", "142"}, 1, Stream::Err,
       ": O total do pagamento 142, 1.000.000.000.012.865,75, não cabe nas posições 008-024 do "
       "trailer do arquivo, de 17 dígitos (até 999.999.999.999.999,99): divida o pagamento\n",
       [this] {
         kb::db::Connection::OpenFolder(In("erp"))->ExecScript(
             "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET VALOR = 9999999999999.99 "
             "WHERE ID_ITEM_PAGAMENTO_TRANSF = 14211;"
             "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 99) "
             "INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, "
             "SEQUENCIAL_PAGAMENTO, MODALIDADE_PAGAMENTO, VALOR, TIPO_PESSOA_FAVORECIDO, CNPJ_FAVORECIDO, "
             "RAZAO_SOCIAL_FAVORECIDO, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, CONTA_CORRENTE, "
             "DIGITO_CONTA_CORRENTE, ENDERECO, BAIRRO, CIDADE, CEP, UF) SELECT 20000 + I, "
             "SEQUENCIAL_PAGAMENTO, MODALIDADE_PAGAMENTO, VALOR, TIPO_PESSOA_FAVORECIDO, CNPJ_FAVORECIDO, "
             "RAZAO_SOCIAL_FAVORECIDO, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, CONTA_CORRENTE, "
             "DIGITO_CONTA_CORRENTE, ENDERECO, BAIRRO, CIDADE, CEP, UF FROM N, "
             "KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA WHERE ID_ITEM_PAGAMENTO_TRANSF = 14211");
       }},
      {"the payment sent already",
       {"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "1"}, 1, Stream::Err,
       "Error: O pagamento 1 já foi enviado"},
      // Return readers.
      {"another bank's CNAB 240 return",
       {"run", "ex_processar_retorno_santander", "erp", "--arquivo", itau_ret}, 1, Stream::Err,
       "Warning: Atenção! Este arquivo de retorno é do banco 341 e o retorno escolhido é o do "
       "banco 033! Nenhum registro foi lido."},
      {"the Pag-For return given to Safra",
       {"run", "ex_processar_retorno_safra", "erp", "--arquivo", pagfor_ret}, 1, Stream::Err,
       "Atenção! O arquivo não é um arquivo de retorno do banco 422: o cabeçalho não começa com "
       "\"02RETORNO\"!"},
      {"the Safra return given to Unibanco",
       {"run", "ex_processar_retorno_unibanco", "erp", "--arquivo", Data("safra_retorno.ret")}, 1,
       Stream::Err,
       "o cabeçalho não traz o código do banco nas posições 067-069!"},
      {"a CNAB 240 return given to Pag-For",
       {"run", "ex_processar_retorno_bradesco", "erp", "--arquivo", itau_ret}, 1, Stream::Err,
       "é do banco 341 e o retorno escolhido é o do banco 237!"},
      {"the bank's own return", {"run", "ex_processar_retorno_itau", "erp", "--arquivo", itau_ret}, 0,
       Stream::Out, "rows: 15"},
      {"the generic reader takes every bank",
       {"run", "ex_processar_retorno_cnab240", "erp", "--arquivo", itau_ret}, 0, Stream::Out,
       "ex_processar_retorno_cnab240: done"},
      // Printing.
      {"boletos of a title not found",
       {"run", "ex_imprime_boletos_nota_saida_banco_do_brasil", "erp", "--titulos", "999",
        "--primeiro-boleto", "1", "--yes"},
       1, Stream::Err, "Error: Título 999 não encontrado! Nada foi impresso."},
      {"duplicatas printed", {"run", "ex_impressao_duplicata_marquesina", "erp", "--notas", "501"}, 0,
       Stream::Out, "print: written " + In("print/Dup.txt")},
      {"duplicatas of an invoice not found",
       {"run", "ex_impressao_duplicata_marquesina", "erp", "--notas", "501,9"}, 1, Stream::Err,
       "Error: Nota fiscal 9 não encontrada! Nada foi impresso."},
      {"duplicatas of a title not found",
       {"run", "ex_impressao_duplicata_durvalese", "erp", "--titulos", "8,9"}, 1, Stream::Err,
       "Error: Títulos 8, 9 não encontrados! Nada foi impresso."},
      {"duplicatas of an invoice without titles",
       {"run", "ex_impressao_duplicata_marquesina", "erp", "--notas", "504", "--yes"}, 1,
       Stream::Err, "Nota fiscal 504 sem duplicata em aberto a imprimir! Nada foi impresso.",
       [&] {
         impresso = kb::testing::ReadBytes(In("print/Dup.txt"));
         kb::db::Connection::OpenFolder(In("erp"))->ExecScript(
             "INSERT INTO KEMTO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_CLIENTE, "
             "DATA_EMISSAO, DATA_SAIDA, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, VALOR_TOTAL) VALUES "
             "(504, 126, 1, '2024-03-15 00:00:00', '2024-03-16 00:00:00', 31, NULL, 10);");
       }},
      {"duplicatas of a settled title",
       {"run", "ex_impressao_duplicata_durvalese", "erp", "--titulos", "1006", "--yes"}, 1,
       Stream::Err, "Título 1006 sem duplicata em aberto a imprimir! Nada foi impresso."},
      // The form scripts.
      {"list names the toolbar buttons with their captions",
       {"run", "ex_instrucao", "erp", "--modal", "--script", "list.roteiro"}, 0, Stream::Out,
       "  B_Sair (&Sair)\n  b_confirmar (&Confirmar) (disabled)\n",
       [this] { Script("list.roteiro", "list\nclick B_Sair\n"); }},
      {"ok runs the OK button's checks",
       {"run", "ex_instrucao", "erp", "--modal", "--script", "ok.roteiro"}, 0, Stream::Err,
       "Error: Data inválida. Por favor, verifique!",
       [&] { Script("ok.roteiro", instruction("6") + "ok\nclick B_Cancela\nclick B_Sair\n"); }},
      {"an empty number in the detail dialog",
       {"run", "ex_instrucao", "erp", "--modal", "--script", "n.roteiro"}, 0, Stream::Err,
       "Error: Informe um número no campo Complemento!",
       [&] { Script("n.roteiro", instruction("2") + "click B_OK\nclick B_Cancela\nclick B_Sair\n"); }},
      {"a script line that does not fit",
       {"run", "ex_instrucao", "erp", "--modal", "--script", "x.roteiro"}, 1, Stream::Err,
       "script line 1: no control b_nada", [this] { Script("x.roteiro", "click b_nada\nclick B_Sair\n"); }},
      // Collection files.
      {"a layout the bank does not write",
       {"cobranca", "remessa", remessa_341, "--arquivo", "c.rem", "--layout", "cnab240"}, 2,
       Stream::Err, "--layout cnab240: bank 341 writes its remittance in cnab400 only"},
      {"--arquivo without its value", {"cobranca", "remessa", remessa_341, "--arquivo"}, 2,
       Stream::Err, "--arquivo needs a value"},
      {"--numero twice",
       {"cobranca", "remessa", remessa_341, "--arquivo", "c.rem", "--numero", "1", "--numero", "2"},
       2, Stream::Err, "--numero is given twice"},
      {"a collection remittance: its summary, the report in its file",
       {"cobranca", "remessa", remessa_341, "--arquivo", "c.rem"}, 0, Stream::Out,
       "remittance of 2 titles, total 200,50, written to c.rem\nreport: c.txt\n",
       [this] { EXPECT_FALSE(fs::exists(work_ / "c.rem")) << "written by a refused run"; }},
      // The boleto forms.
      {"--operacao X", {"boleto", "pdf", titulos, "--operacao", "X"}, 2, Stream::Err,
       "--operacao takes V or I"},
      {"--operacao v", {"boleto", "pdf", titulos, "--operacao", "v"}, 2, Stream::Err,
       "--operacao takes V or I"},
      {"--origem X", {"boleto", "pdf", titulos, "--origem", "X"}, 2, Stream::Err, "--origem takes A"},
      {"an option the forms do not take", {"boleto", "pdf", titulos, "--frob"}, 2, Stream::Err,
       "unknown option '--frob' for boleto pdf"},
      {"the boletos of a title file", {"boleto", "calc", titulos}, 0, Stream::Out,
       "[itau_pix]\n  bank                    341 Banco Itaú S.A.\n"},
      {"a PDF that cannot be written", {"boleto", "pdf", titulos}, 1, Stream::Err,
       "kemto-bank boleto: [itau_pix] "},
      {"a spooler that cannot be started", {"boleto", "imprimir", titulos}, 1, Stream::Err,
       "could not be started"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.before) c.before();
    const StreamsOutcome r = Run(c.args);
    EXPECT_EQ(c.status, r.status) << "out:\n" << r.out << "\nerr:\n" << r.err;
    const std::string& said = c.stream == Stream::Out ? r.out : r.err;
    const std::string& other = c.stream == Stream::Out ? r.err : r.out;
    EXPECT_NE(std::string::npos, said.find(c.message)) << "out:\n" << r.out << "\nerr:\n" << r.err;
    EXPECT_EQ(std::string::npos, other.find(c.message)) << "out:\n" << r.out << "\nerr:\n" << r.err;
    // A refusal says nothing of a success; a success says no error.
    if (c.status != 0) {
      EXPECT_EQ(std::string::npos, r.out.find(": done")) << r.out;
    }
    if (c.status == 0 && c.stream == Stream::Out) {
      EXPECT_EQ("", r.err);
    }
  }
  // Nothing was made of what was refused: no folder named after an option; the duplicatas
  // refused left the printed ones alone and printed no job of their own; the collection's report is in its file, not on the
  // terminal.
  EXPECT_FALSE(fs::exists(work_ / "--frob"));
  EXPECT_LT(100u, impresso.size());
  EXPECT_EQ(impresso, kb::testing::ReadBytes(In("print/Dup.txt")));
  EXPECT_FALSE(fs::exists(work_ / "print" / "RDPrintDup-001.prn"));
  std::ifstream relatorio(work_ / "c.txt");
  EXPECT_NE(std::string::npos,
            std::string(std::istreambuf_iterator<char>(relatorio), {}).find("Nome do arquivo  : c.rem"));
}

// Asked for, every command's usage is its output: exit 0, on standard output, nothing on
// standard error.
TEST_F(CmdOutcomesTest, EveryCommandsHelpIsOnStandardOutput) {
  const std::vector<std::vector<std::string>> kHelps = {
      {"--help"}, {"demo", "--help"}, {"db", "--help"}, {"sql", "--help"}, {"run", "--help"},
      {"run", "ex_instrucao", "erp", "--help"}, {"pix", "--help"}, {"boleto", "--help"},
      {"cobranca", "--help"}, {"cobranca", "remessa", "--help"},
  };
  for (const auto& args : kHelps) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    const StreamsOutcome r = Run(args);
    EXPECT_EQ(0, r.status);
    EXPECT_NE(std::string::npos, r.out.find("sage")) << r.out;
    EXPECT_EQ("", r.err);
  }
}

}  // namespace
