// What the clerk is told is what happened: each case of the command line with its exit code,
// the stream its message goes to (an error or a warning on standard error, everything else on
// standard output) and the message. A selection that finds nothing, another bank's return
// file, a layout the bank does not write, an option given twice or where it does not belong,
// are refused; what succeeds says what it did.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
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

// Which of the child's two output streams a case's message must appear on. The loop below also
// requires that the message be absent from the other stream, so a message printed on both fails
// the case.
enum class Stream { Out, Err };

// One row of the outcome table. The loop runs the rows in order in one shared work folder and one
// shared demo database, so a row may rely on what earlier rows left behind: files written,
// payments marked as sent, rows changed by SQL.
struct Case {
  // Label passed to SCOPED_TRACE, so a failed expectation names the row it came from.
  const char* what;
  // The arguments after the program name, given exactly as listed; relative paths in them resolve
  // against the work folder, which is the command's working directory.
  std::vector<std::string> args;
  // Exit code compared exactly. In the table, 2 goes with a malformed command line (unknown
  // option, option twice, missing value) and 1 with a well-formed command whose work was refused
  // or failed.
  int status;
  // Out or Err, as the loop checks it.
  Stream stream;        // where the message is said
  // Compared with find, so any part of the output that holds this text matches; an empty message
  // would match anything.
  std::string message;  // a part of it
  // Run before the command (a folder made or removed, a script written); nothing when empty.
  std::function<void()> before = {};
  // More of the command's environment ("NAME=value"), over the fixture's.
  std::vector<std::string> env = {};
};

// A demo database in work/erp whose accounts write into work/remessa (made by the cases that
// need it), the settings in work/kb.ini; commands run from work, in the table's order.
class CmdOutcomesTest : public ::testing::Test {
 protected:
  // Skips the test when the binary's location is not known. Otherwise it builds the fixture from
  // scratch: an empty work folder, its print folder, the demo database and a settings file whose
  // PDF folder and PDF spooler both name paths that are never created.
  void SetUp() override {
    if (!kb::testing::HaveKemtoBankBin()) GTEST_SKIP() << "KB_TEST_BIN not set (run through ctest)";
    // The process id in the name keeps two test processes on one machine from sharing a folder.
    work_ = fs::temp_directory_path() / ("kb_cmd_outcomes_" + std::to_string(::getpid()));
    // Clears a folder left behind by an earlier process that had the same id, so no row starts
    // from stale files.
    fs::remove_all(work_);
    // create_directories also makes work_ itself, which the database folder and kb.ini need.
    fs::create_directories(work_ / "print");
    // The demo database every "erp" argument names. Commands run from work_, so "erp" there is
    // this folder.
    kb::db::Connection::CreateFolder(In("erp"), true);
    // The boleto forms' PDFs into a folder that is not there; the spooler a program that is none.
    std::ofstream(In("kb.ini")) << "[printer]\noutput_dir = " << In("print")
                                << "\nmodel = text\npdf_spooler = " << In("sem-spooler")
                                << "\nprinters = PDF\n[boleto]\npasta_pdf = " << In("sem-pasta")
                                << "\n";
  }
  // Removes the work folder together with everything the rows wrote into it: print jobs, CSVs,
  // reports and scripts.
  void TearDown() override { fs::remove_all(work_); }

  // Absolute path of a name inside the work folder. It is used wherever a path goes into a
  // settings file, an environment variable or an expected message, where the command's working
  // directory would not resolve it.
  std::string In(const std::string& name) const { return (work_ / name).string(); }
  // Path of a demo input under the program's data folder. Rows only read these; when a row needs a
  // damaged variant, `copy` writes it into the work folder instead.
  static std::string Data(const std::string& name) {
    return kb::db::Connection::DataDir() + "/demo/" + name;
  }
  // Runs the binary with the work folder as its working directory and 60 as its time limit. It
  // returns exit status, standard output and standard error separately. env is taken by value so
  // appending the default config does not touch the caller's vector.
  StreamsOutcome Run(const std::vector<std::string>& args,
                     std::vector<std::string> env = {}) const {
    // Because the first entry for a name is the one read, a row's own KEMTO_BANK_CONFIG, placed
    // earlier in env, overrides this default kb.ini.
    env.push_back("KEMTO_BANK_CONFIG=" + In("kb.ini"));  // (the first of a name is the one read)
    // StreamsOutcome keeps out and err apart, which the stream checks in the loop depend on.
    return kb::testing::RunKemtoBankApart(args, work_.string(), env, 60);
  }
  // Writes a file of text into the work folder, replacing any earlier one. It is used both for
  // form scripts (.roteiro) and for the shell scripts that stand in as spoolers.
  void Script(const std::string& name, const std::string& lines) const {
    std::ofstream(In(name)) << lines;
  }

  // Per-process work folder. Every relative path in a row's arguments, and every file the checks
  // at the end look for, lives under it.
  fs::path work_;
};

// Runs every row of the table in order against one database and folder, then checks what the run
// as a whole left behind. Order matters: "the payment sent already" expects payment 1 to have been
// sent by "a remittance sent". The Bradesco boleto expects RDprint1-002 because the Banco do
// Brasil run wrote 001. The collection-return row checks that earlier refused rows wrote nothing.
TEST_F(CmdOutcomesTest, EachCaseSaysWhatHappenedOnItsStreamWithItsExitCode) {
  // Demo return and remittance inputs, read in place by many rows. The rows that damage them work
  // on copies.
  const std::string itau_ret = Data("itau_retorno.ret");
  const std::string pagfor_ret = Data("pagfor_retorno.ret");
  const std::string remessa_341 = Data("cobranca/remessa_341.ini");
  const std::string retorno_341 = Data("cobranca/retorno_341.ret");
  const std::string retorno_104 = Data("cobranca/retorno_104_cnab240.ret");
  // A copy of a demo file with one change, in work/NAME.
  auto copy = [this](const std::string& from, const std::string& name,
                     const std::function<void(std::string&)>& change) {
    // Reads the whole file, applies the row's edit and writes the result under the work folder.
    std::string bytes = kb::testing::ReadBytes(from);
    change(bytes);
    // Binary mode writes the changed bytes exactly as they are, which matters for fixed-width bank
    // files whose fields sit at byte offsets.
    std::ofstream(In(name), std::ios::binary) << bytes;
  };
  // The title file of the boleto commands (calc, pdf, imprimir).
  const std::string titulos = Data("formularios/titulos.ini");
  // The collection-instruction form up to the detail dialog of title 000101/1's instruction.
  auto instruction = [](const char* code) {
    // Builds the start of a form script: it sets the instruction code, searches by number for
    // 000101/1 and adds it, which opens the detail dialog. Each caller appends the lines that act
    // in that dialog and close the forms.
    return std::string("set Edit_Instrucao ") + code +
           "\nset ComboBox1 Numero\nset ComboBox2 =\nset Word_Search 000101/1\n"
           "click B_Pesquisa\nclick b_adiciona\n";
  };
  // Filled by the before of "duplicatas of an invoice without titles", after "duplicatas printed"
  // has written Dup.txt. The end of the test compares Dup.txt against it, to show that the later
  // refused runs left the printed file alone.
  std::string impresso;  // Dup.txt as the duplicatas printed left it
  // Today's remittance names, as a run names them: "PG" + DDMM, then the day's number.
  const std::string hoje = [] {
    // Computed once, before any row runs, from local time.
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills the caller's tm, so the result does not depend on a shared static buffer.
    localtime_r(&t, &tm);
    char buf[16];
    // tm_mon counts months from 0, hence +1. On 5 March, tm_mday is 5 and tm_mon is 2, so buf
    // holds "PG0503". Rows append the day's two-digit number and ".REM".
    std::snprintf(buf, sizeof buf, "PG%02d%02d", tm.tm_mday, tm.tm_mon + 1);
    return std::string(buf);
  }();
  // A case's `before` that runs `script` in the demo database, after `first` when given.
  auto run_sql = [this](std::string script, std::function<void()> first = {}) {
    // The returned function owns its own moved copies of script and first, so it stays valid after
    // run_sql returns and can be stored in a Case and run later.
    return std::function<void()>([this, script = std::move(script), first = std::move(first)] {
      // Runs first, before the SQL, for rows that must also move or link files, such as sending a
      // remittance file away.
      if (first) first();
      // Opens erp's database only when the row runs, so the change applies on top of whatever
      // earlier rows did to it. ExecScript takes the whole script, and some scripts hold several
      // ';'-separated statements.
      kb::db::Connection::OpenFolder(In("erp"))->ExecScript(script);
    });
  };
  // The table proper, run in this order. Settings-file rows are appended after it because they
  // overwrite kb.ini, which every row here reads.
  const std::vector<Case> kCases = {
      // The command line itself.
      {"no command", {}, 2, Stream::Err, "Usage:"},
      {"--help", {"--help"}, 0, Stream::Out, "Usage:"},
      {"--version", {"--version"}, 0, Stream::Out, "kemto-bank "},
      {"an unknown command", {"frob"}, 2, Stream::Err, "unknown command 'frob'"},
      {"demo with an option", {"demo", "--frob"}, 2, Stream::Err, "unknown option '--frob'"},
      {"demo with two folders", {"demo", "a", "b"}, 2, Stream::Err, "one folder at most"},
      {"demo in a file", {"demo", "arquivo"}, 1, Stream::Err,
       "kemto-bank demo: arquivo is a file, not a folder: the demo needs a folder of its own "
       "(give another DIR)",
       [this] { std::ofstream(In("arquivo")) << "x"; }},
      // The database and its queries.
      {"db with an unknown sub-command", {"db", "frob", "x"}, 2, Stream::Err,
       "unknown sub-command 'frob'"},
      {"db init over a database", {"db", "init", "erp"}, 1, Stream::Err,
       "erp already holds database files"},
      {"db init whose schema cannot be read", {"db", "init", "novo/erp"}, 1, Stream::Err,
       "kemto-bank: Cannot read " + In("sem-dados") + "/schema",
       [this] { fs::create_directories(work_ / "sem-dados"); },
       {"KEMTO_BANK_DATA=" + In("sem-dados")}},
      {"db reset of a folder without a database", {"db", "reset", "erp_digitado"}, 1, Stream::Err,
       "kemto-bank: erp_digitado holds no database: 'db reset' resets only a folder that holds "
       "one, and changes nothing here ('kemto-bank db init erp_digitado' creates one)"},
      {"db reset of an empty DIR", {"db", "reset", ""}, 2, Stream::Err,
       "kemto-bank db: DIR may not be empty"},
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
      {"pix alone", {"pix"}, 2, Stream::Err,
       "kemto-bank pix: a METHOD, csr or certificado is required\nusage: kemto-bank pix"},
      {"an unknown PIX method", {"pix", "Frob", "x.ini"}, 2, Stream::Err, "unknown method 'Frob'"},
      {"a certificate request without the PIX settings", {"pix", "csr"}, 1, Stream::Err,
       "kemto-bank pix: Propriedade ClientID não atribuida; informe [pix_itau] client_id no arquivo "
       "de configurações " + In("kb.ini") + "\n"},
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
       run_sql(
             "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET LINHA_DIGITAVEL_BOLETO = "
             "'856400000068512802391122223330001817202403000070' WHERE SEQUENCIAL_ITEM_PAGAMENTO = 115")},
      {"a remittance sent", {"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "1"},
       0, Stream::Out, ".REM, 15 itens, total 13.252,87\nex_gera_pagamento_eletronico_itau: done",
       run_sql(
             "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET LINHA_DIGITAVEL_BOLETO = "
             "'856700000065128002391125223330001817202403000070' WHERE SEQUENCIAL_ITEM_PAGAMENTO = 115")},
      {"a remittance past 10^13 sent to the cent",
       {"run", "ex_gera_pagamento_eletronico_bradesco", "erp", "--pagamento", "141"}, 0, Stream::Out,
       ".REM, 11 itens, total 10.000.000.016.546,24\nex_gera_pagamento_eletronico_bradesco: done",
       run_sql(
             "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET VALOR_BRUTO = 9999999999999.99 "
             "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 14110")},
      {"a remittance past the digits of its trailer",
       {"run", "ex_gera_pagamento_eletronico_bradesco_v2", "erp", "--pagamento", "142"}, 1, Stream::Err,
       ": O total do pagamento 142, 1.000.000.000.012.865,75, não cabe nas posições 008-024 do "
       "trailer do arquivo, de 17 dígitos (até 999.999.999.999.999,99): divida o pagamento\n",
       run_sql(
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
             "KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA WHERE ID_ITEM_PAGAMENTO_TRANSF = 14211")},
      {"the payment sent already",
       {"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "1"}, 1, Stream::Err,
       "Error: O pagamento 1 já foi enviado"},
      {"another date's payment of the account sent the same day, the first file gone to the bank",
       {"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "9001"}, 0, Stream::Out,
       "remessa: remessa/" + hoje + "02.REM, 15 itens",  // after the Itaú and Pag-For files
       run_sql(
             "INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, CODIGO_EMPRESA, "
             "NUMERO_PAGAMENTO, DATA_PAGAMENTO, SEQUENCIAL_CONTA_CORRENTE, SITUACAO, REMESSA_PIX) "
             "VALUES (9001, 1, 9001, '2024-03-16 00:00:00', 1, 'A', 0);\n"
             "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGAMENTO = 9001 "
             "WHERE SEQUENCIAL_PAGAMENTO = 1;\n"
             "UPDATE KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET SEQUENCIAL_PAGAMENTO = 9001 "
             "WHERE SEQUENCIAL_PAGAMENTO = 1;",
             [&] {
               // Moves the day's first Itaú file out of the remittance folder, as if it had been
               // sent. The expected name still ends in 02, so a file gone from the folder does not
               // free its number.
               fs::rename(In("remessa/" + hoje + "00.REM"), In("enviado.REM"));
             })},
      {"another account writing into the folder through a link, both files gone to the bank",
       {"run", "ex_gera_pagamento_eletronico_bradescocnab240", "erp", "--pagamento", "16"}, 0, Stream::Out,
       "remessa: atalho/" + hoje + "03.REM, ",
       run_sql(
             "UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = 'atalho' "
             "WHERE SEQUENCIAL_CONTA_CORRENTE = 16;",
             [&] {
               // Moves the 02 file away too; the next file is still expected to be number 03.
               fs::rename(In("remessa/" + hoje + "02.REM"), In("enviado-02.REM"));
               // The link's target is relative, so it resolves inside the work folder. Account 16,
               // pointed at "atalho" by the SQL, writes through the link into remessa, and the
               // expected 03 shows the day's numbering follows the folder it reaches.
               fs::create_directory_symlink("remessa", In("atalho"));
             })},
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
      // No output takes a file of the open database or a journal's name, by any path: the
      // database reads on.
      {"--csv naming a file of the open database",
       {"run", "ex_processar_retorno_itau", "erp", "--arquivo", itau_ret, "--csv", "erp/KEMTO_FIN.db"},
       1, Stream::Err, "\"erp/KEMTO_FIN.db\" is a database file: refused, nothing written"},
      {"--csv naming a journal of it by another path",
       {"run", "ex_processar_retorno_itau", "erp", "--arquivo", itau_ret, "--csv",
        "print/../erp/main.db-journal"},
       1, Stream::Err,
       "\"print/../erp/main.db-journal\" is the name of a journal of the open database's file "
       "erp/main.db: refused, nothing written"},
      {"the bank's own return", {"run", "ex_processar_retorno_itau", "erp", "--arquivo", itau_ret}, 0,
       Stream::Out, "rows: 15"},
      {"a supplier named as a formula: its CSV cell is text",
       {"run", "ex_processar_retorno_itau", "erp", "--arquivo", "formula.ret", "--csv", "formula.csv"},
       0, Stream::Out, "result rows written to formula.csv",
       [&] {
         // Puts a spreadsheet formula where the supplier's name was, in a copy of the Itaú return.
         copy(itau_ret, "formula.ret", [](std::string& b) {
           // Both strings are 30 characters long: the name padded with spaces and the formula with
           // four trailing spaces. Every later field of the fixed-width line therefore stays at
           // its offset.
           b.replace(b.find("PAPELARIA CONCEICAO LTDA      "), 30, "=HYPERLINK(\"http://x\",\"y\")    ");
         });
       }},
      // Its first segment A naming item 1501 (payment 15, of the Unibanco account, never sent):
      // that line answers nothing, and the other rows keep their IDs.
      {"a return line naming an item not of a sent payment of the file's account",
       {"run", "ex_processar_retorno_itau", "erp", "--arquivo", In("alheio.ret"), "--csv",
        In("alheio.csv")},
       0, Stream::Out, "rows: 14\n",
       [&] {
         // Builds a return whose first item names one the account never sent.
         std::string text = kb::testing::ReadBytes(itau_ret);
         // Offset of the third line's first byte: the first '\n', then the next one after it, plus
         // one. With 240-character lines, the newlines sit at 240 and 481, so third is 482.
         const size_t third = text.find('\n', text.find('\n') + 1) + 1;
         // Checks that the four bytes at offset 73 of that line, line positions 74 to 77, hold
         // item 101. If they do not, ASSERT_EQ fails the test and leaves this lambda before
         // alheio.ret is written.
         ASSERT_EQ("101 ", text.substr(third + 73, 4));
         // Same width, "101 " to "1501", so the line's length and later fields are unchanged.
         text.replace(third + 73, 4, "1501");
         std::ofstream(In("alheio.ret"), std::ios::binary) << text;
       }},
      {"the generic reader leaves a bank's file to the bank's own reader",
       {"run", "ex_processar_retorno_cnab240", "erp", "--arquivo", itau_ret}, 1, Stream::Err,
       "Warning: Atenção! Este arquivo de retorno é do banco 341, que tem o seu próprio retorno "
       "(ex_processar_retorno_itau)! Nenhum registro foi lido."},
      {"an empty return file",
       {"run", "ex_processar_retorno_itau", "erp", "--arquivo", In("vazio.ret"), "--csv",
        In("vazio.csv")},
       1, Stream::Err,
       "Warning: Atenção! O arquivo de retorno " + In("vazio.ret") +
           " está vazio! Nenhum registro foi lido.",
       [this] { std::ofstream(In("vazio.ret")).close(); }},
      {"another layout's return whose header names no bank",
       {"run", "ex_processar_retorno_bradesco", "erp", "--arquivo", Data("unibanco_retorno.ret"),
        "--csv", In("unibanco.csv")},
       1, Stream::Err,
       "Warning: Atenção! O arquivo de retorno " + Data("unibanco_retorno.ret") +
           " não traz nenhum registro de pagamento do leiaute Pag-For (tipo 1, com a modalidade "
           "de pagamento nas posições 264-265)! Nenhum registro foi lido."},
      // Printing.
      {"boletos of a title not found",
       {"run", "ex_imprime_boletos_nota_saida_banco_do_brasil", "erp", "--titulos", "999",
        "--primeiro-boleto", "1", "--yes"},
       1, Stream::Err, "Error: Título 999 não encontrado! Nada foi impresso."},
      {"boletos of one bank", {"run", "ex_imprime_boletos_nota_saida_banco_do_brasil", "erp", "--titulos",
        "101", "--primeiro-boleto", "1", "--yes"}, 0, Stream::Out,
       "print: written " + In("print/RDprint1-001.txt")},
      {"boletos of another bank after them: the first file stays",
       {"run", "ex_imprime_boletos_nota_saida_bradesco", "erp", "--titulos", "102", "--primeiro-boleto",
        "2", "--yes"},
       0, Stream::Out, "print: written " + In("print/RDprint1-002.txt")},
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
       run_sql(
             "INSERT INTO KEMTO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_CLIENTE, "
             "DATA_EMISSAO, DATA_SAIDA, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, VALOR_TOTAL) VALUES "
             "(504, 126, 1, '2024-03-15 00:00:00', '2024-03-16 00:00:00', 31, NULL, 10);",
             [&] {
               // Snapshot of Dup.txt as "duplicatas printed" left it, taken before any of the
               // refused duplicatas rows run.
               impresso = kb::testing::ReadBytes(In("print/Dup.txt"));
             })},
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
      {"a cheque run whose spooler fails: the error form and its line",
       {"run", "ex_impressao_cheque_pradone", "erp", "--modal", "--script", "cheque.roteiro"}, 1,
       Stream::Err,
       "Form: F_Erro (Mensagem)\nError: Os cheques não foram impressos e nenhum número de cheque "
       "foi registrado: The spooler \"false\"",
       [this] {
         // Picks account 341, runs the query and presses print. It answers the confirmations, then
         // closes the form.
         Script("cheque.roteiro",
                "set AdrockSpinEdit1 341\nleave AdrockSpinEdit1\nclick b_executa\n"
                "click B_Print\nanswer Yes\nanswer OK\nclose\n");
         // A separate settings file for this row, passed through its own env entry, whose spooler
         // is the `false` command. `false` exits with a nonzero status, which gives the error form
         // the row expects.
         std::ofstream(In("spooler.ini")) << "[printer]\noutput_dir = " << In("print")
                                          << "\ntarget = spooler\nspooler = false\n";
       },
       {"KEMTO_BANK_CONFIG=" + In("spooler.ini")}},
      {"a cheque run whose spooler hands the job on and ends: printed as it ends",
       {"run", "ex_impressao_cheque_pradone", "erp", "--modal", "--script", "cheque-ok.roteiro"}, 0,
       Stream::Out, ") ended: na fila",
       [this] {
         // Same cheque run as before, with three more "No" answers for the questions asked after a
         // successful print.
         Script("cheque-ok.roteiro",
                "set AdrockSpinEdit1 341\nleave AdrockSpinEdit1\nclick b_executa\n"
                "click B_Print\nanswer Yes\nanswer OK\nanswer No\nanswer No\nanswer No\nclose\n");
         // What it starts keeps its output open while the job's file is there (past the case's
         // time limit, were the job held until it ended).
         Script("lp-repassa", "#!/bin/sh\n(while [ -e \"$1\" ]; do sleep 1; done) &\necho na fila\nexit 0\n");
         // Makes the script executable by its owner, so the program can start it as a spooler.
         fs::permissions(In("lp-repassa"), fs::perms::owner_all);
         // The spooler prints "na fila", exits 0 and leaves a background loop holding its output
         // open. The expected ") ended: na fila" shows the program reports at the spooler's exit
         // rather than waiting for its output to close.
         std::ofstream(In("repassa.ini")) << "[printer]\noutput_dir = " << In("print")
                                          << "\ntarget = spooler\nspooler = " << In("lp-repassa") << "\n";
       },
       {"KEMTO_BANK_CONFIG=" + In("repassa.ini")}},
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
      {"a title of another bank: by its numbers and its place in the title file",
       {"cobranca", "remessa", "misto.ini", "--arquivo", "m.rem"}, 1, Stream::Err,
       "Titulo não pertence ao banco 341 - Banco Itaú S.A. (é do banco 104) - Nosso número: "
       "87654321 / Seu número: NF 1200/2 - título 2 de misto.ini: [nf_1200_2], linha 33",
       [&] {
         // A remittance whose second title names another bank, so the refusal can be traced back
         // to a place in the title file.
         copy(remessa_341, "misto.ini", [](std::string& b) {
           // Starts the search at the second title's section, so the first Banco.Codigo=341, which
           // belongs to the first title, is left as it was.
           const size_t segundo = b.find("[nf_1200_2]");
           // Both strings are 16 characters, so the file's line numbering is unchanged and the
           // message can name "linha 33".
           b.replace(b.find("Banco.Codigo=341", segundo), 16, "Banco.Codigo=104");
         });
       }},
      {"a damaged collection return: the file, the line and the field",
       {"cobranca", "retorno", "danificado.ret", "--csv", "d.csv"}, 1, Stream::Err,
       "O arquivo danificado.ret está danificado: a linha 3, ValorIOF (215-227), além do fim da "
       "linha, que tem 200 caracteres: '' is not a valid floating point value",
       [&] {
         // A return whose third line is cut short.
         copy(retorno_341, "danificado.ret", [](std::string& b) {
           // Start of the third line, found the same way as the third line of alheio.ret.
           const size_t terceira = b.find('\n', b.find('\n') + 1) + 1;
           // Drops the 200 characters after offset 200. The line becomes 200 characters long, and
           // ValorIOF at 215-227 then lies past its end, as the expected message states.
           b.erase(terceira + 200, 200);
         });
       }},
      {"a collection return whose header's date is none: the file, line 1 and the field",
       {"cobranca", "retorno", "cabecalho.ret", "--csv", "h.csv"}, 1, Stream::Err,
       "O arquivo cabecalho.ret está danificado: a linha 1, DataArquivo (095-100): Invalid "
       "argument to date encode",
       [&] {
         // Offset 94 and 6 bytes cover positions 095 to 100, the DataArquivo field the expected
         // message names. The six digits written there are a value its date encoding rejects.
         copy(retorno_341, "cabecalho.ret", [](std::string& b) { b.replace(94, 6, "311325"); });
       }},
      {"a damaged Caixa return: its batch header's file number named",
       {"cobranca", "retorno", "caixa.ret", "--csv", "k.csv"}, 1, Stream::Err,
       "O arquivo caixa.ret está danificado: a linha 2, NumeroArquivo (184-191): '0000004X' is "
       "not a valid integer value",
       [&] {
         // A Caixa return with a non-digit in its batch header's file number.
         copy(retorno_104, "caixa.ret", [](std::string& b) {
           // Skips to the second line and then 183 bytes into it, which is position 184. The 8
           // bytes replaced are positions 184 to 191, matching the field the message names.
           b.replace(b.find('\n') + 1 + 183, 8, "0000004X");
         });
       }},
      // cobranca opens no database, and the ERP's database is still no output of it.
      {"a collection return's --csv naming a database file",
       {"cobranca", "retorno", retorno_341, "--csv", "erp/KEMTO_FIN.db"}, 1, Stream::Err,
       "\"erp/KEMTO_FIN.db\" is a database file: refused, nothing written"},
      {"a collection return: its summary, the report beside its CSV",
       {"cobranca", "retorno", retorno_341, "--csv", "r.csv"}, 0, Stream::Out,
       "return of 3 titles read from " + retorno_341 + ", CSV written to r.csv\nreport: r.txt\n",
       [this] {
         // Run as this row's before, so the outputs the refused rows above would have written are
         // checked before this successful run writes its own.
         EXPECT_FALSE(fs::exists(work_ / "m.rem")) << "written by a refused run";
         EXPECT_FALSE(fs::exists(work_ / "d.csv")) << "written by a refused run";
         EXPECT_FALSE(fs::exists(work_ / "d.txt")) << "written by a refused run";
         EXPECT_FALSE(fs::exists(work_ / "h.csv")) << "written by a refused run";
         EXPECT_FALSE(fs::exists(work_ / "k.csv")) << "written by a refused run";
       }},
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
      {"a spooler that hangs: ended at the printer's time-out, the boleto not printed",
       {"boleto", "imprimir", titulos}, 1, Stream::Err, "did not end within 0.5 seconds and was stopped",
       [this] {
         // A spooler that never ends on its own.
         Script("lp-pendura", "#!/bin/sh\nsleep 3600\n");
         // Owner-only execute permission, enough for the program to start the script.
         fs::permissions(In("lp-pendura"), fs::perms::owner_all);
         // spooler_timeout = 0.5 makes the program stop the script long before the row's time
         // limit; the expected message names the same 0.5 seconds.
         std::ofstream(In("pendura.ini")) << "[printer]\noutput_dir = " << In("print")
                                          << "\nmodel = text\npdf_spooler = " << In("lp-pendura")
                                          << "\nspooler_timeout = 0.5\nprinters = PDF\n";
       },
       {"KEMTO_BANK_CONFIG=" + In("pendura.ini")}},
  };
  // The settings file last (its rows change it): one that others may change or read, holding a
  // spooler that would run a command, stops every command before anything runs.
  const std::string settings = "Settings file \"" + In("kb.ini") + "\" (named by KEMTO_BANK_CONFIG) ";
  // The command every settings-file row runs. When the settings are accepted, it prints through
  // the spooler, which touches "ran".
  const std::vector<std::string> duplicatas = {"run", "ex_impressao_duplicata_marquesina", "erp",
                                               "--notas", "501"};
  // Writes kb.ini with a spooler that runs spool.sh through /bin/sh, plus the extra text a row
  // supplies, then sets its mode. The file "ran" therefore exists only if some accepted run
  // started the spooler.
  const auto settings_file = [this](const std::string& extra, unsigned mode) {
    // Opening kb.ini truncates a file already there and keeps its owner. The rows after a chown
    // remove it first so that the new file is this process's own.
    std::ofstream(In("kb.ini")) << "[printer]\noutput_dir = " << In("print")
                                << "\ntarget = spooler\nspooler = /bin/sh\nspooler_args = "
                                << In("spool.sh") << "\n" << extra;
    // The spool script only creates "ran"; its existence is the proof checked at the end.
    std::ofstream(In("spool.sh")) << "touch " << In("ran") << "\n";
    ::chmod(In("kb.ini").c_str(), mode);
  };
  // The table is copied so the rows below, some added only when running as root, can be appended.
  std::vector<Case> cases = kCases;
  // Mode 0666 lets any user write the file.
  cases.push_back({"a settings file others may write", duplicatas, 1, Stream::Err,
                   settings + "cannot be used: it may be written by other users (mode 0666): refused",
                   [&] { settings_file("", 0666); }});
  // Giving a file to another uid needs root, so the row is added only when the test runs as root.
  if (::geteuid() == 0)  // only root gives a file away (CI runs as root)
    cases.push_back({"a settings file of another user", duplicatas, 1, Stream::Err,
                     settings + "cannot be used: it belongs to another user (uid 65534): refused",
                     [&] {
                       // Mode 0644, so the only thing wrong with the file is its owner.
                       settings_file("", 0644);
                       // 65534 is the uid the expected message names.
                       ASSERT_EQ(0, ::chown(In("kb.ini").c_str(), 65534, 65534));
                     }});
  // Also needs root: lchown to another uid.
  if (::geteuid() == 0) {
    // Named through a link another user may replace (theirs, in a folder open to all but sticky).
    const std::string link = In("fixa/kb.ini");
    // kb.ini itself is this process's own and 0600. Only the link through which it is named
    // belongs to another user.
    cases.push_back({"a settings file named by another user's link", duplicatas, 1, Stream::Err,
                     "Settings file \"" + link + "\" (named by KEMTO_BANK_CONFIG) cannot be used: "
                     "its link " + link + " belongs to another user (uid 65534): refused",
                     [&, link] {
                       // Removes the file the previous row gave to uid 65534, so settings_file
                       // creates a new one owned by this process.
                       fs::remove(In("kb.ini"));
                       settings_file("", 0600);
                       // The link lives in a folder any user may write to, with the sticky bit set
                       // (01777).
                       fs::create_directories(In("fixa"));
                       ::chmod(In("fixa").c_str(), 01777);
                       // The link points at kb.ini by its absolute path.
                       fs::create_symlink(In("kb.ini"), link);
                       // lchown changes the link's own owner, not the owner of kb.ini it points
                       // to.
                       ASSERT_EQ(0, ::lchown(link.c_str(), 65534, 65534));
                     },
                     {"KEMTO_BANK_CONFIG=" + link}});
  }
  // Added in every run, root or not. It is the last row, and it is the one that leaves kb.ini
  // holding a secret at 0644.
  cases.push_back({"a settings file with a secret others may read", duplicatas, 1, Stream::Err,
                   settings + "holds a credential ([pix_itau] client_secret) and may be read by other "
                              "users (mode 0644): refused; make it its owner's only (chmod 600)",
                   [&] {
                     // Removed so the file is recreated by this process rather than kept with an
                     // owner an earlier row gave it.
                     fs::remove(In("kb.ini"));
                     // Mode 0644 lets others read a file that holds client_secret, which the
                     // expected message names as the reason for the refusal.
                     settings_file("[pix_itau]\nclient_secret = segredo\n", 0644);
                   }});
  // Runs each row in table order: its before first, then the command, then the checks of status
  // and streams.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Runs just before this row's command and after every earlier row, so it sees the files and
    // database those rows left.
    if (c.before) c.before();
    // The row's env entries come before the fixture's KEMTO_BANK_CONFIG, so a row that names its
    // own settings file gets that file.
    const StreamsOutcome r = Run(c.args, c.env);
    // On failure, both streams are printed, so the row's actual output can be read.
    EXPECT_EQ(c.status, r.status) << "out:\n" << r.out << "\nerr:\n" << r.err;
    // Picks the stream the message must be on and the one it must not be on.
    const std::string& said = c.stream == Stream::Out ? r.out : r.err;
    const std::string& other = c.stream == Stream::Out ? r.err : r.out;
    EXPECT_NE(std::string::npos, said.find(c.message)) << "out:\n" << r.out << "\nerr:\n" << r.err;
    // The message must not appear on the other stream as well; a message printed on both fails
    // here.
    EXPECT_EQ(std::string::npos, other.find(c.message)) << "out:\n" << r.out << "\nerr:\n" << r.err;
    // A refusal says nothing of a success; a success says no error.
    if (c.status != 0) {
      // Any refused or failed run, whichever stream its message uses, must not announce a finished
      // run.
      EXPECT_EQ(std::string::npos, r.out.find(": done")) << r.out;
    }
    // Successful rows whose message is on standard output must leave standard error empty. Rows
    // with exit 0 whose message is an error on Err are exempt, such as the form-script rows "ok"
    // and "an empty number".
    if (c.status == 0 && c.stream == Stream::Out) {
      EXPECT_EQ("", r.err);
    }
  }
  // Nothing was made of what was refused: no folder named after an option; no CSV of a return
  // file refused; the duplicatas refused left the printed ones alone and printed no job of
  // their own; the collection's report is in its file, not on the terminal.
  EXPECT_FALSE(fs::exists(work_ / "--frob"));
  // A db init that failed left no folder of its own; a reset of a mistyped name made none.
  EXPECT_FALSE(fs::exists(work_ / "novo"));
  // The "db reset" of erp_digitado, a folder without a database, created no folder of that name.
  EXPECT_FALSE(fs::exists(work_ / "erp_digitado"));
  // The empty return and the Unibanco return given to Pag-For were refused, so neither wrote its
  // CSV.
  EXPECT_FALSE(fs::exists(In("vazio.csv")));
  EXPECT_FALSE(fs::exists(In("unibanco.csv")));
  // ReadBytes of alheio.csv: the run with the foreign item succeeded with 14 rows.
  const std::string alheio = kb::testing::ReadBytes(In("alheio.csv"));
  // No row numbered 1, the line naming the foreign item, appears at the start of a line.
  EXPECT_EQ(std::string::npos, alheio.find("\n1,")) << alheio;
  // Item 1501 appears in no cell.
  EXPECT_EQ(std::string::npos, alheio.find(",1501,")) << alheio;
  // The next line keeps its own number 2 and status OK, instead of being renumbered into the gap.
  EXPECT_NE(std::string::npos, alheio.find("\n2,OK,")) << alheio;
  // No settings file refused ran its spooler; the same file, the owner's own, does.
  EXPECT_FALSE(fs::exists(work_ / "ran"));
  // Removes whatever kb.ini the last settings row left, which may be 0644 or owned by another
  // user, before the positive check.
  fs::remove(In("kb.ini"));
  // The same spooler settings, now 0600 and owned by this process.
  settings_file("", 0600);
  // The one settings case the program must accept: the same duplicatas command as the refused
  // rows.
  const StreamsOutcome r = Run(duplicatas);
  EXPECT_EQ(0, r.status) << r.out << r.err;
  // The spooler ran only on this accepted run, since "ran" was absent before it.
  EXPECT_TRUE(fs::exists(work_ / "ran"));
  // More than 100 bytes, so the equality below compares a real print job rather than two empty
  // files.
  EXPECT_LT(100u, impresso.size());
  // Dup.txt is byte for byte what "duplicatas printed" wrote, after every later duplicatas run,
  // refused or not.
  EXPECT_EQ(impresso, kb::testing::ReadBytes(In("print/Dup.txt")));
  // No print job of that name exists in the print folder after all the duplicatas runs.
  EXPECT_FALSE(fs::exists(work_ / "print" / "RDPrintDup-001.prn"));
  // Each boleto run's file is its own: the Banco do Brasil title's stays beside the Bradesco one's.
  EXPECT_NE(std::string::npos, kb::testing::ReadBytes(In("print/RDprint1-001.txt")).find("Banco do Brasil"));
  // The Bradesco run wrote its own 002 file, beside the Banco do Brasil 001 file checked above.
  EXPECT_TRUE(fs::exists(work_ / "print" / "RDprint1-002.txt"));
  // The collection remittance's report went to c.txt beside c.rem, and names c.rem as its file.
  std::ifstream relatorio(work_ / "c.txt");
  EXPECT_NE(std::string::npos,
            std::string(std::istreambuf_iterator<char>(relatorio), {}).find("Nome do arquivo  : c.rem"));
  // The collection return's report went to r.txt beside r.csv, and holds a title's number.
  EXPECT_NE(std::string::npos, kb::testing::ReadBytes(In("r.txt")).find("Nosso número     : 12345678"));
  // The supplier's formula is a text cell a spreadsheet shows as it stands.
  EXPECT_NE(std::string::npos,
            kb::testing::ReadBytes(In("formula.csv")).find(",\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\","))
      << kb::testing::ReadBytes(In("formula.csv"));
}

// Asked for, every command's usage is its output: exit 0, on standard output, nothing on
// standard error.
TEST_F(CmdOutcomesTest, EveryCommandsHelpIsOnStandardOutput) {
  // Every command and sub-command asked for its usage, including a run export given with its DIR.
  const std::vector<std::vector<std::string>> kHelps = {
      {"--help"}, {"demo", "--help"}, {"db", "--help"}, {"sql", "--help"}, {"run", "--help"},
      {"run", "ex_instrucao", "erp", "--help"}, {"pix", "--help"}, {"boleto", "--help"},
      {"cobranca", "--help"}, {"cobranca", "remessa", "--help"},
  };
  // Each request must exit 0, print its usage on standard output and leave standard error empty.
  for (const auto& args : kHelps) {
    // The label shows only the first two words, so "run ex_instrucao erp --help" is traced as "run
    // ex_instrucao".
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    // Run uses the fixture's kb.ini, the same for every request.
    const StreamsOutcome r = Run(args);
    EXPECT_EQ(0, r.status);
    // "sage" matches both "Usage:" and "usage:", so either capitalisation passes.
    EXPECT_NE(std::string::npos, r.out.find("sage")) << r.out;
    // Nothing at all on standard error, not even a warning.
    EXPECT_EQ("", r.err);
  }
}

}  // namespace
