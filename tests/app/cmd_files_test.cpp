// What every command writes and reads, as a user meets it: an output is never written through
// a link or over what is no plain file (a device stays a device, also as root), never over one
// of the command's own inputs, and is owner-only where it holds keys, certificates, logs, PDFs
// or payers' data; an input that is no plain file (a device, a FIFO, a folder) is refused at
// once instead of read forever or waited on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "loopback/pix_loopback_bank.h"
#include "platform/crypto.h"
#include "platform/db/db.h"
#include "platform/files.h"
#include "support/child_run.h"
#include "support/kemto_bank_bin.h"

namespace {

namespace fs = std::filesystem;
using kb::testing::KemtoBankProcess;
using kb::testing::ProgramOutcome;
using ::testing::HasSubstr;

// The Itaú example's title.
constexpr const char* kTitulo =
    "[itau]\n"
    "Cedente.ContaBancaria.Banco.Codigo=341\n"
    "Cedente.ContaBancaria.CodigoAgencia=0057\n"
    "Cedente.ContaBancaria.NumeroConta=12345\n"
    "Cedente.CodigoCedente=98765\n"
    "Cedente.DigitoCodigoCedente=4\n"
    "Sacado.Nome=José Conceição\n"
    "Carteira=110\n"
    "NossoNumero=12345678\n"
    "DataVencimento=22/02/2025\n"
    "ValorDocumento=1,00\n";

// A demo database in work/erp; the printer's files in work/print; the title, return and key
// files in work; the settings in work/kb.ini. Commands run from work.
class CmdFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!kb::testing::HaveKemtoBankBin()) return;
    work_ = new fs::path(fs::temp_directory_path() / ("kb_cmd_files_" + std::to_string(::getpid())));
    fs::remove_all(*work_);
    fs::create_directories(*work_ / "print");
    fs::create_directories(*work_ / "remessa");
    kb::db::Connection::CreateFolder(In("erp"), true);
    // A payment whose checks fail: its validation log is shown as a report PDF.
    kb::db::Connection::OpenFolder(In("erp"))
        ->ExecScript("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO SET MODALIDADE_PAGAMENTO = 'C' "
                     "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 14301;");
    std::ofstream(In("titulos.ini")) << kTitulo;
    std::ofstream(In("key.pem")) << kb::crypto::PrivateKey::GenerateRsa(2048).ToPem();
    ::chmod(In("key.pem").c_str(), 0600);  // a key others may read is refused
    std::ofstream(In("token.txt")) << "token\n";
    std::ofstream(In("kb.ini")) << "[printer]\noutput_dir = " << In("print")
                                << "\nmodel = text\n"
                                   "[pix_itau]\nenvironment = producao\n"
                                   "token_host = https://127.0.0.1:9\n"
                                   "client_id = kemto\nreceiver_name = Kemto\nreceiver_city = Sao Paulo\n"
                                   "receiver_uf = SP\n"
                                   "private_key_file = " << In("key.pem") << "\n";
  }
  static void TearDownTestSuite() {
    if (!work_) return;
    fs::remove_all(*work_);
    delete work_;
    work_ = nullptr;
  }
  void SetUp() override {
    if (!kb::testing::HaveKemtoBankBin()) GTEST_SKIP() << "KB_TEST_BIN not set (run through ctest)";
  }

  static std::string In(const std::string& name) { return (*work_ / name).string(); }
  static std::string Data(const std::string& name) {
    return kb::db::Connection::DataDir() + "/demo/" + name;
  }
  // Runs kemto-bank from work with the test's settings; one that runs past the time limit
  // (reading forever, waiting on a FIFO) is killed and fails.
  static ProgramOutcome Run(const std::vector<std::string>& args,
                            const std::string& stdin_path = "/dev/null") {
    KemtoBankProcess p(args, work_->string(), {"KEMTO_BANK_CONFIG=" + In("kb.ini")}, stdin_path);
    return p.Wait(30);
  }
  static unsigned Mode(const std::string& path) {
    struct stat st{};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }

  static fs::path* work_;
};

fs::path* CmdFilesTest::work_ = nullptr;

// A command that writes, with the path of what it writes: given (OUT) or fixed by the command.
struct Writer {
  const char* what;
  std::function<std::vector<std::string>(const std::string& out)> args;
  std::string fixed_out = {};  // the name the command itself gives its file; empty: OUT is given
  // The command numbers its file after what stands in the folder: over something planted at the
  // name it goes to the next number, and leaves what it found alone.
  bool takes_the_next_name = false;
};

std::vector<Writer> Writers(const std::function<std::string(const std::string&)>& in,
                            const std::function<std::string(const std::string&)>& data) {
  const std::string titulos = in("titulos.ini");
  const std::string retorno = std::string(KB_GOLDEN_DIR) + "/returns/itau.ret";
  return {
      {"run --csv",
       [=](const std::string& out) {
         return std::vector<std::string>{"run", "ex_processar_retorno_itau", "erp", "--arquivo",
                                         retorno, "--csv", out};
       }},
      {"run: raw printer text (Dup.txt)",
       [](const std::string&) {
         return std::vector<std::string>{"run", "ex_impressao_duplicata_marquesina", "erp",
                                         "--notas", "501", "--yes"};
       },
       in("print/Dup.txt")},
      {"run: the matrix printer's pages",
       [](const std::string&) {
         return std::vector<std::string>{"run", "ex_imprime_boletos_nota_saida_banco_do_brasil",
                                         "erp", "--titulos", "101", "--primeiro-boleto", "1000",
                                         "--yes"};
       },
       in("print/RDprint1-001.txt"), true},
      {"run: a report PDF",
       [](const std::string&) {
         return std::vector<std::string>{"run", "ex_gera_pagamento_eletronico_safra", "erp",
                                         "--pagamento", "143"};
       },
       in("erp/F_Relatorio_Log_Remessa_Pagfor.pdf")},
      {"boleto calc --imagem",
       [=](const std::string&) {
         return std::vector<std::string>{"boleto", "calc", titulos, "--imagem", in("print")};
       },
       in("print/itau.png")},
      {"boleto imagem --saida",
       [=](const std::string& out) {
         return std::vector<std::string>{"boleto", "imagem", titulos, "--saida", out};
       }},
      {"cobranca remessa --arquivo",
       [=](const std::string& out) {
         return std::vector<std::string>{"cobranca", "remessa", data("cobranca/remessa_341.ini"),
                                         "--arquivo", out};
       }},
      {"cobranca retorno --csv",
       [=](const std::string& out) {
         return std::vector<std::string>{"cobranca", "retorno", data("cobranca/retorno_341.ret"),
                                         "--csv", out};
       }},
      {"pix csr --saida",
       [](const std::string& out) { return std::vector<std::string>{"pix", "csr", "--saida", out}; }},
      {"pix certificado --saida",
       [=](const std::string& out) {
         return std::vector<std::string>{"pix", "certificado", "solicitar", "--saida", out,
                                         "--token-arquivo", in("token.txt")};
       }},
      {"pix csr --log",
       [](const std::string& out) {
         return std::vector<std::string>{"pix", "csr", "--log", out, "--nivel", "2"};
       }},
      {"pix METHOD --log",
       [=](const std::string& out) {
         return std::vector<std::string>{"pix", "GerarLocationPix", titulos, "--log", out};
       }},
  };
}

// A device to name as an output. For root, a node of its own in the test's folder (the null
// device under another name), so that a writer that failed to refuse it could never replace the
// system's /dev/null; for anyone else /dev/null itself, which they cannot replace. Empty when
// root cannot make one.
std::string Device(const fs::path& dir) {
  if (::geteuid() != 0) return "/dev/null";
  const std::string path = (dir / "dispositivo").string();
  ::unlink(path.c_str());
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? path : std::string();
}

// What can stand at an output's name: planted there before the command runs, then checked.
struct Planted {
  const char* what;
  std::function<void(const std::string& at)> plant;
  std::function<bool(const std::string& at)> intact;
};

TEST_F(CmdFilesTest, NoCommandWritesThroughALinkOrOverWhatIsNoPlainFile) {
  const std::string alvo = In("alvo.txt");
  const std::string pasta = In("pasta");
  const std::string device = Device(*work_);
  ASSERT_FALSE(device.empty()) << "no device node could be made";
  const std::vector<Planted> kPlanted = {
      {"a link to a file",
       [&](const std::string& at) {
         std::ofstream(alvo) << "alheio";
         fs::create_symlink(alvo, at);
       },
       [&](const std::string& at) {
         std::ifstream in(alvo);
         std::string text;
         std::getline(in, text);
         return fs::is_symlink(at) && text == "alheio";
       }},
      {"a dangling link", [&](const std::string& at) { fs::create_symlink(In("nada"), at); },
       [&](const std::string& at) { return fs::is_symlink(at) && !fs::exists(In("nada")); }},
      {"a link to a folder",
       [&](const std::string& at) {
         fs::create_directory(pasta);
         fs::create_symlink(pasta, at);
       },
       [&](const std::string& at) { return fs::is_symlink(at) && fs::is_empty(pasta); }},
      {"a link to a device", [&](const std::string& at) { fs::create_symlink(device, at); },
       [&](const std::string& at) { return fs::is_symlink(at) && fs::is_character_file(device); }},
      {"a FIFO", [](const std::string& at) { ::mkfifo(at.c_str(), 0600); },
       [](const std::string& at) { return fs::is_fifo(at); }},
      {"a folder", [](const std::string& at) { fs::create_directory(at); },
       [](const std::string& at) { return fs::is_directory(at) && fs::is_empty(at); }},
      {"a device", nullptr, [](const std::string& at) { return fs::is_character_file(at); }},
  };
  for (const Writer& w : Writers(In, Data)) {
    for (const Planted& p : kPlanted) {
      if (!p.plant && !w.fixed_out.empty()) continue;  // the command names its file itself
      SCOPED_TRACE(std::string(w.what) + " over " + p.what);
      const std::string at = p.plant ? (w.fixed_out.empty() ? In("out") : w.fixed_out)
                                     : device;
      if (p.plant) p.plant(at);
      const ProgramOutcome r = Run(w.args(at));
      if (w.takes_the_next_name) {
        const std::string next = In("print/RDprint1-002.txt");
        EXPECT_EQ(0, r.status) << r.out;
        EXPECT_THAT(r.out, HasSubstr("print: written " + next)) << r.out;
        EXPECT_TRUE(p.intact(at));
        fs::remove(next);
        if (p.plant) fs::remove(at);
        fs::remove_all(pasta);
        fs::remove(alvo);
        continue;
      }
      EXPECT_NE(0, r.status) << r.out;
      EXPECT_THAT(r.out, HasSubstr(fs::path(at).filename().string() + "\" is a")) << r.out;
      EXPECT_THAT(r.out, HasSubstr("not a plain file: refused, nothing written")) << r.out;
      EXPECT_TRUE(p.intact(at));
      if (p.plant) fs::remove(at);
      fs::remove_all(pasta);
      fs::remove(alvo);
    }
  }
  // Nothing was left behind under a temporary name.
  for (const fs::path& dir : {*work_, *work_ / "print", *work_ / "erp"})
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(std::string::npos, e.path().filename().string().find(".parcial-")) << e.path();
}

TEST_F(CmdFilesTest, AnOutputThatIsOneOfTheCommandsInputsIsRefused) {
  const std::string retorno = In("retorno.ret");
  fs::copy_file(std::string(KB_GOLDEN_DIR) + "/returns/itau.ret", retorno,
                fs::copy_options::overwrite_existing);
  const std::string cobranca = In("cobranca.ret");
  fs::copy_file(Data("cobranca/retorno_341.ret"), cobranca, fs::copy_options::overwrite_existing);
  const std::string remessa = In("remessa.ini");
  fs::copy_file(Data("cobranca/remessa_341.ini"), remessa, fs::copy_options::overwrite_existing);
  fs::remove(In("mesmo.ini"));
  fs::create_hard_link(In("titulos.ini"), In("mesmo.ini"));  // another name, the same file
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
  };
  const Case kCases[] = {
      {"run --csv naming the return file",
       {"run", "ex_processar_retorno_itau", "erp", "--arquivo", retorno, "--csv", retorno},
       retorno},
      {"cobranca remessa --arquivo naming the title file",
       {"cobranca", "remessa", remessa, "--arquivo", remessa}, remessa},
      {"cobranca retorno --csv naming the return",
       {"cobranca", "retorno", cobranca, "--csv", cobranca}, cobranca},
      {"boleto imagem --saida naming the title file by another name",
       {"boleto", "imagem", In("titulos.ini"), "--saida", In("mesmo.ini")}, In("titulos.ini")},
      {"pix csr --saida naming the client's key", {"pix", "csr", "--saida", In("key.pem")},
       In("key.pem")},
      {"pix certificado --saida naming the token file",
       {"pix", "certificado", "solicitar", "--saida", In("token.txt"), "--token-arquivo",
        In("token.txt")},
       In("token.txt")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::ifstream before_in(c.input, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(before_in)), {});
    const ProgramOutcome r = Run(c.args);
    EXPECT_EQ(1, r.status) << r.out;
    EXPECT_THAT(r.out, HasSubstr("is one of the files this command reads: refused, nothing written"));
    std::ifstream after_in(c.input, std::ios::binary);
    EXPECT_EQ(before, std::string((std::istreambuf_iterator<char>(after_in)), {}));
  }
}

TEST_F(CmdFilesTest, FilesWithKeysPayersDataLogsAndPdfsAreOwnerOnly) {
  ::umask(022);
  const std::string retorno = std::string(KB_GOLDEN_DIR) + "/returns/itau.ret";
  std::ofstream(In("old.log")) << "antes\r\n";
  ::chmod(In("old.log").c_str(), 0644);
  // The files of the remittance folder a run adds (the generators name their files by the date).
  auto added_remittances = [&](const std::vector<std::string>& before) {
    std::vector<std::string> added;
    for (const auto& e : fs::directory_iterator(*work_ / "remessa"))
      if (std::find(before.begin(), before.end(), e.path().string()) == before.end())
        added.push_back(e.path().string());
    return added;
  };
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;  // none: the files the run adds to the remittance folder
  };
  const Case kCases[] = {
      {{"run", "ex_processar_retorno_itau", "erp", "--arquivo", retorno, "--csv", In("r.csv")},
       {In("r.csv")}},
      {{"cobranca", "retorno", Data("cobranca/retorno_341.ret"), "--csv", In("c.csv")}, {In("c.csv")}},
      {{"boleto", "imagem", In("titulos.ini"), "--saida", In("pagina.png")}, {In("pagina.png")}},
      {{"run", "ex_gera_pagamento_eletronico_safra", "erp", "--pagamento", "143"},
       {In("erp/F_Relatorio_Log_Remessa_Pagfor.pdf")}},
      {{"run", "ex_impressao_duplicata_marquesina", "erp", "--notas", "502", "--yes"},
       {In("print/Dup.txt")}},
      {{"pix", "csr", "--saida", In("pedido.csr"), "--log", In("old.log"), "--nivel", "2"},
       {In("pedido.csr")}},
      // Bank files name the payers or the suppliers; so do their reports and the database.
      {{"cobranca", "remessa", Data("cobranca/remessa_341.ini"), "--arquivo", In("c.rem")},
       {In("c.rem"), In("c.txt")}},
      {{"run", "ex_gera_pagamento_eletronico_itau", "erp", "--pagamento", "1"}, {}},
      {{"db", "init", In("novo"), "--demo"}, {In("novo/main.db"), In("novo/KEMTO_FIN.db")}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args[1]);
    for (const std::string& f : c.files) fs::remove(f);
    std::vector<std::string> before;
    for (const auto& e : fs::directory_iterator(*work_ / "remessa")) before.push_back(e.path().string());
    const ProgramOutcome r = Run(c.args);
    const std::vector<std::string> files = c.files.empty() ? added_remittances(before) : c.files;
    ASSERT_FALSE(files.empty()) << r.out;
    for (const std::string& f : files) {
      SCOPED_TRACE(f);
      ASSERT_TRUE(fs::exists(f)) << r.out;
      EXPECT_EQ(0600u, Mode(f));
    }
  }
  // The log kept from before: appended to, and now owner-only.
  std::ifstream log(In("old.log"));
  std::string first, second;
  std::getline(log, first);
  std::getline(log, second);
  EXPECT_EQ("antes\r", first);
  EXPECT_FALSE(second.empty());
  EXPECT_EQ(0600u, Mode(In("old.log")));
}

TEST_F(CmdFilesTest, ARunKilledWhileWritingLeavesNothingTheNextRunKeeps) {
  // A run killed while it wrote its files left their partial files (owner-only, the payers' or
  // the suppliers' data in them). The next run of the command into that folder removes them;
  // the partial file of another name stays, as do one a live run is writing and another user's.
  const std::string retorno = std::string(KB_GOLDEN_DIR) + "/returns/itau.ret";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> outputs;  // in the folder out/, the first written live meanwhile
  };
  const Case kCases[] = {
      {"a return reader's --csv",
       {"run", "ex_processar_retorno_itau", "erp", "--arquivo", retorno, "--csv", In("out/rows.csv")},
       {"rows.csv"}},
      {"cobranca retorno --csv, its report beside it",
       {"cobranca", "retorno", Data("cobranca/retorno_341.ret"), "--csv", In("out/t.csv")},
       {"t.csv", "t.txt"}},
      {"cobranca remessa, its report beside it",
       {"cobranca", "remessa", Data("cobranca/remessa_341.ini"), "--arquivo", In("out/big.rem")},
       {"big.rem", "big.txt"}},
  };
  auto names = [&] {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(In("out"))) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(In("out"));
    fs::create_directories(In("out"));
    for (const std::string& output : c.outputs)
      ASSERT_TRUE(kbtest::WriteKilledMidway(In("out/" + output)));
    ASSERT_EQ(c.outputs.size(), names().size());
    for (const std::string& partial : names()) EXPECT_EQ(0600u, Mode(In("out/" + partial)));
    std::ofstream(In("out/.outro.csv.parcial-abc123")) << "de outro arquivo";
    kb::OutputFile live(In("out/" + c.outputs[0]), kb::FileAccess::OwnerOnly);
    live.Flush();
    const std::string writing = fs::path(live.temporary_path()).filename().string();
    std::vector<std::string> left{".outro.csv.parcial-abc123", writing};
    // The folder is shared: another user's run of the same file, stopped, left its own, which
    // root's run leaves to them.
    if (::geteuid() == 0) {
      const std::string alheio = "." + c.outputs[0] + ".parcial-alheio";
      std::ofstream(In("out/" + alheio)) << "de outro usuário";
      ASSERT_EQ(0, ::chown(In("out/" + alheio).c_str(), 65534, 65534));
      left.push_back(alheio);
    }

    const ProgramOutcome r = Run(c.args);
    EXPECT_EQ(0, r.status) << r.out;
    left.insert(left.end(), c.outputs.begin(), c.outputs.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, names());
    for (const std::string& output : c.outputs) EXPECT_EQ(0600u, Mode(In("out/" + output)));
  }
}

TEST_F(CmdFilesTest, AnInputThatIsNoPlainFileIsRefusedAtOnce) {
  fs::remove(In("fifo"));
  ASSERT_EQ(0, ::mkfifo(In("fifo").c_str(), 0600));
  fs::create_directories(In("uma_pasta"));
  std::vector<std::vector<std::string>> cases;
  for (const std::string& input : {std::string("/dev/zero"), In("fifo"), In("uma_pasta")}) {
    cases.push_back({"boleto", "calc", input});
    cases.push_back({"cobranca", "remessa", input, "--arquivo", In("x.rem")});
    cases.push_back({"cobranca", "retorno", input});
    cases.push_back({"pix", "GerarCobrancaPix", input});
    cases.push_back({"run", "ex_instrucao", "erp", "--modal", "--script", input});
  }
  // Every return reader, the four newer among them, given a device that never ends and a FIFO
  // without a writer.
  for (const char* reader :
       {"ex_processar_retorno_itau", "ex_processar_retorno_bradesco", "ex_processar_retorno_safra",
        "ex_processar_retorno_hsbc", "ex_processar_retorno_unibanco",
        "ex_processar_retorno_cnab240", "ex_processar_retorno_santander"})
    for (const std::string& input : {std::string("/dev/urandom"), In("fifo")})
      cases.push_back({"run", reader, "erp", "--arquivo", input});
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args[1] + " " + args[args.size() > 3 ? 3 : 2] + " " + args.back());
    const ProgramOutcome r = Run(args);
    EXPECT_EQ(1, r.status) << r.out;
    EXPECT_THAT(r.out, HasSubstr(", not a plain file: refused")) << r.out;
  }
  // The terminal of a form run on its own (--modal without --script): a device that is no
  // terminal is refused; the same lines from a plain file are read.
  ProgramOutcome r = Run({"run", "ex_instrucao", "erp", "--modal"}, "/dev/zero");
  EXPECT_EQ(1, r.status) << r.out;
  EXPECT_THAT(r.out, HasSubstr("The standard input is a device, neither a terminal, a plain file "
                               "nor a pipe: refused"));
  std::ofstream(In("roteiro.txt")) << "close\n";
  r = Run({"run", "ex_instrucao", "erp", "--modal"}, In("roteiro.txt"));
  EXPECT_EQ(0, r.status) << r.out;
  // A line past the bound, on the terminal or in a script, is said and ends the run.
  std::ofstream(In("longo.txt")) << std::string(70000, 'x') << "\n";
  for (const bool script : {false, true}) {
    SCOPED_TRACE(script);
    r = script ? Run({"run", "ex_instrucao", "erp", "--modal", "--script", In("longo.txt")})
               : Run({"run", "ex_instrucao", "erp", "--modal"}, In("longo.txt"));
    EXPECT_EQ(1, r.status) << r.out;
    EXPECT_THAT(r.out, HasSubstr(script ? "A line of the script is longer than 65536 characters"
                                        : "A line of the standard input is longer than 65536"));
  }
}

TEST_F(CmdFilesTest, TheChequeFormsPrinterWritesWhereThePrinterSettingsSay) {
  std::ofstream(In("cheque.roteiro")) << "set AdrockSpinEdit1 341\n"
                                         "leave AdrockSpinEdit1\n"
                                         "click b_executa\n"
                                         "click B_selecionar\n"
                                         "click B_Print\n"
                                         "answer Yes\n"
                                         "answer OK\n"
                                         "answer No\n"
                                         "answer No\n"
                                         "answer No\n"
                                         "close\n";
  fs::remove(In("print/RDprint1-001.txt"));
  const ProgramOutcome r = Run({"run", "ex_impressao_cheque_pradone", "erp", "--modal",
                                "--script", In("cheque.roteiro")});
  EXPECT_EQ(0, r.status) << r.out;
  // The model of the settings (text pages), in the printer's folder, not the current one.
  EXPECT_THAT(r.out, HasSubstr("print: written " + In("print/RDprint1-001.txt")));
  EXPECT_TRUE(fs::exists(In("print/RDprint1-001.txt")));
  EXPECT_FALSE(fs::exists(In("RDprint1-001.prn")));
  EXPECT_FALSE(fs::exists(In("RDprint1-001.txt")));
}

}  // namespace
