// Bank text files written and read back, file-name helpers, and the INI settings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/textfile.h"

namespace kb {
namespace {

class RuntimeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kb_runtime_files_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir_;
};

TEST_F(RuntimeFiles, WriterEncodesWindows1252AndEndsLinesWithCrLf) {
  TextFileWriter w;
  w.Rewrite(Path("PG1403.REM"));
  w.Write("João ");
  w.WriteLn("€1,00");
  w.WriteLn("Erdős");
  w.Close();
  EXPECT_FALSE(w.IsOpen());
  EXPECT_EQ("Jo\xE3o \x80" "1,00\r\nErd?s\r\n", ReadBytes("PG1403.REM"));
}

TEST_F(RuntimeFiles, WriterErrorsNameThePath) {
  TextFileWriter w;
  const std::string missing = Path("no/such/dir/A.REM");
  try {
    w.Rewrite(missing);
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
  }
  EXPECT_THROW(w.WriteLn("x"), EInOutError);
}

TEST_F(RuntimeFiles, CloseRaisesWhenTheDataCouldNotBeWritten) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TextFileWriter w;
  w.Rewrite("/dev/full");
  w.WriteLn("a record that the disk cannot take");
  try {
    w.Close();
    FAIL() << "a failed write was taken as complete";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos);
  }
  EXPECT_FALSE(w.IsOpen());
}

TEST_F(RuntimeFiles, ReaderAcceptsEveryLineEndAndALastLineWithoutOne) {
  WriteBytes("RET.TXT", "S\xE3o\r\nsecond\nthird\rfourth\r\n\r\nlast");
  EXPECT_EQ((std::vector<std::string>{"São", "second", "third", "fourth", "", "last"}),
            ReadAllLines(Path("RET.TXT")));
  WriteBytes("EMPTY.TXT", "");
  EXPECT_TRUE(ReadAllLines(Path("EMPTY.TXT")).empty());
  WriteBytes("ONE.TXT", "only\r\n");
  TextFileReader r;
  r.Reset(Path("ONE.TXT"));
  std::string line;
  EXPECT_FALSE(r.Eof());
  EXPECT_TRUE(r.ReadLn(line));
  EXPECT_EQ("only", line);
  EXPECT_TRUE(r.Eof());
  EXPECT_FALSE(r.ReadLn(line));
  EXPECT_THROW(ReadAllLines(Path("MISSING.TXT")), EInOutError);
}

TEST_F(RuntimeFiles, AReaderReadsTheFileToItsEndAsItIsWhenRead) {
  // A small file is read in one go of its size; one that grew after it was opened, past a
  // whole block, is read on to its new end.
  WriteBytes("GROWS.TXT", "first\r\n");
  TextFileReader r;
  r.Reset(Path("GROWS.TXT"));
  std::vector<std::string> expected{"first", "second"};
  std::string more = "second\r\n";
  for (int i = 0; i < 30; ++i) {
    expected.push_back(std::string(3000, static_cast<char>('a' + i % 26)));
    more += expected.back() + "\r\n";
  }
  expected.push_back("last");
  more += "last";
  std::ofstream(Path("GROWS.TXT"), std::ios::binary | std::ios::app) << more;
  std::vector<std::string> lines;
  std::string line;
  while (r.ReadLn(line)) lines.push_back(line);
  EXPECT_EQ(expected, lines);
  EXPECT_TRUE(r.Eof());
}

TEST_F(RuntimeFiles, LinesAreFoundWhereverTheReadsOfTheFileEnd) {
  // The file is read in blocks of 64 KiB: a CR LF split by the first block's end, a CR alone
  // there, a line longer than a block, control characters inside lines, and every line end.
  std::string bytes(65535, 'a');
  bytes += "\r\nb\tc\x0B\x01\xE7";
  bytes.resize(2 * 65536 - 1, 'd');
  bytes += "\r";
  bytes += std::string(200000, 'e') + "\n\r\n";
  for (int i = 0; i < 3000; ++i)
    bytes += std::string(i % 250, static_cast<char>('f' + i % 3)) + (i % 2 ? "\n" : "\r\n");
  bytes += "\xC3\xA3 last";
  WriteBytes("BLOCKS.TXT", bytes);

  TextFileReader r;
  r.Reset(Path("BLOCKS.TXT"), UINT64_MAX, 300000);
  std::vector<std::string> raw;
  std::string_view line;
  while (r.ReadBytes(line)) raw.emplace_back(line);
  EXPECT_EQ(SplitLines(bytes), raw);
  EXPECT_TRUE(r.Eof());
}

TEST_F(RuntimeFiles, ARewoundReaderReadsTheSameFileAgain) {
  // A file in one buffer, one of several buffers, and one cut by the reader's byte limit: read
  // to the end, to the middle, or not at all, each is read again line for line from its start,
  // also after its path was given to another file.
  std::string big;
  for (int i = 0; i < 3000; ++i) big += std::string(40 + i % 90, static_cast<char>('a' + i % 26)) + "\r\n";
  const std::pair<const char*, std::string> kFiles[] = {{"SMALL.TXT", "first\r\nsecond\nlast"}, {"BIG.TXT", big}};
  for (const auto& [name, bytes] : kFiles) {
    for (const uint64_t limit : {UINT64_MAX, uint64_t{70000}}) {
      for (const int before : {-1, 1, 0}) {  // lines read before rewinding (-1: all)
        WriteBytes(name, bytes);
        TextFileReader r;
        r.Reset(Path(name), limit);
        std::vector<std::string> first;
        std::string line;
        for (int i = 0; (before < 0 || i < before) && r.ReadLn(line); ++i) first.push_back(line);
        std::filesystem::rename(Path(name), Path("OLD.TXT"));
        WriteBytes(name, "another file\r\n");
        r.Rewind();
        std::vector<std::string> again;
        while (r.ReadLn(line)) again.push_back(line);
        std::vector<std::string> expected = SplitLines(bytes.substr(0, std::min<uint64_t>(limit, bytes.size())));
        EXPECT_EQ(expected.size(), again.size()) << name << " " << limit << " " << before;
        EXPECT_EQ(expected, again) << name << " " << limit << " " << before;
        if (before < 0) {
          EXPECT_EQ(expected, first) << name << " " << limit;
        }
        std::filesystem::remove(Path("OLD.TXT"));
      }
    }
  }
  TextFileReader closed;
  EXPECT_THROW(closed.Rewind(), EInOutError);
}

TEST_F(RuntimeFiles, ReadersTakeNoLineLongerThanTheLimitNorMoreThanTheirBytes) {
  // A line of the limit passes, one byte more is refused by its number, also with no end at all
  // (a device gives no line ends: memory stays bounded).
  const std::string limit(TextFileReader::kMaxLineLength, 'x');
  WriteBytes("LIMIT.TXT", "a\r\n" + limit + "\r\n" + limit + "y");
  TextFileReader r;
  r.Reset(Path("LIMIT.TXT"));
  std::string line;
  ASSERT_TRUE(r.ReadLn(line));
  ASSERT_TRUE(r.ReadLn(line));
  EXPECT_EQ(limit, line);
  try {
    r.ReadLn(line);
    ADD_FAILURE() << "no exception";
  } catch (const ELineTooLong& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("Line 3 of file")) << e.what();
  }
  // A device that never ends is no plain file: refused before anything is read.
  EXPECT_THROW(r.Reset("/dev/zero"), EInOutError);
  EXPECT_THROW(ReadAllLines("/dev/zero"), EInOutError);
  // A byte budget: what lies past it is not read.
  r.Reset(Path("LIMIT.TXT"), 5);
  std::vector<std::string> lines;
  while (r.ReadLn(line)) lines.push_back(line);
  EXPECT_EQ((std::vector<std::string>{"a", "xx"}), lines);
}

TEST_F(RuntimeFiles, LargeFileIsWrittenWhole) {
  std::vector<std::string> lines;
  std::string want;
  for (int i = 0; i < 2000; ++i) {
    lines.push_back(std::to_string(i) + " Razão Social " + std::string(i % 300, 'x'));
    want += EncodeCp1252(lines.back()) + "\r\n";
  }
  TextFileWriter w;
  w.Rewrite(Path("BIG.REM"));
  for (const auto& l : lines) w.WriteLn(l);
  w.Close();
  EXPECT_EQ(want, ReadBytes("BIG.REM"));
  EXPECT_EQ(lines, ReadAllLines(Path("BIG.REM")));
}

TEST_F(RuntimeFiles, WrittenFileReadsBackTheSameText) {
  const std::vector<std::string> lines = {"Razão Social Ltda", "R$ 1.234,56 – “pago”", ""};
  TextFileWriter w;
  w.Rewrite(Path("ROUND.TXT"));
  for (const auto& l : lines) w.WriteLn(l);
  w.Close();
  EXPECT_EQ(lines, ReadAllLines(Path("ROUND.TXT")));
  EXPECT_TRUE(FileExists(Path("ROUND.TXT")));
  EXPECT_FALSE(FileExists(dir_.string()));  // a folder is not a file
}

TEST_F(RuntimeFiles, TextLoadingHonoursItsSignature) {
  struct Caso {
    const char* nome;
    std::string bytes;
    std::vector<std::string> linhas;
  };
  const Caso kCasos[] = {
      {"Windows-1252", "S\xE3o\r\nPaulo\rfim", {"São", "Paulo", "fim"}},
      {"UTF-8", "\xEF\xBB\xBFS\xC3\xA3o\n\nfim\r\n", {"São", "", "fim"}},
      {"UTF-16 little-endian", std::string("\xFF\xFEO\0=\xD8\x00\xDF\n\0\xE3\0", 12),
       {"O\xF0\x9F\x9C\x80", "ã"}},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0a\xDC\0\0\r\0\n\0b", 12),
       {"a\xEF\xBF\xBD", "b"}},
      {"empty", "", {}},
  };
  // The line reader gives the lines LoadTextLines gives, a line at a time, in either reading of
  // a file without a signature (in UTF-8, text that is no UTF-8 in its shortest form, such as an
  // overlong or cut sequence or a surrogate, is read as Windows-1252).
  auto linhas_lidas = [&](Unsigned como) {
    std::vector<std::string> linhas;
    TextLineReader leitor(Path("t.txt"), como);
    while (const std::string* l = leitor.Next()) {
      linhas.push_back(*l);
      EXPECT_EQ(linhas.size(), leitor.number());
    }
    return linhas;
  };
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(caso.nome);
    WriteBytes("t.txt", caso.bytes);
    EXPECT_EQ(caso.linhas, LoadTextLines(Path("t.txt")));
    EXPECT_EQ(caso.linhas, linhas_lidas(Unsigned::Windows1252));
  }
  for (const std::string bytes :
       {"S\xC3\xA3o \xF0\x9F\x9C\x80\r\nJo\xE3o\n", "\xC0\xAF|\xE0\x80\xAF|\xED\xA0\x80\n",
        "\xF4\x90\x80\x80|\xC3\rfim \xE2\x82",
        // line ends at every place of an eight-byte word
        "\r\n\n\r1234567\r12345678\n123456789\r\n1234567890123456\n12\r\r123\n\n12345"}) {
    SCOPED_TRACE(bytes);
    WriteBytes("t.txt", bytes);
    for (const Unsigned como : {Unsigned::Windows1252, Unsigned::Utf8})
      EXPECT_EQ(LoadTextLines(Path("t.txt"), como), linhas_lidas(como));
  }
  EXPECT_THROW(LoadTextLines(Path("none.txt")), EInOutError);
  EXPECT_THROW(TextLineReader(Path("none.txt")), EInOutError);
}

TEST_F(RuntimeFiles, LineReaderSaysWhichLinesHoldNulBytes) {
  // A NUL byte at every place of a short line, of one of several words and of a long one, in
  // ASCII text and beside bytes that are no ASCII.
  std::string bytes;
  std::vector<bool> nul;
  for (const size_t tamanho : {1, 7, 8, 9, 31, 63, 64, 400}) {
    for (size_t at = 0; at < tamanho; ++at) {
      std::string linha(tamanho, 'x');
      linha[at] = '\0';
      if (at % 2) linha[(at + 1) % tamanho] = '\xE3';
      bytes += linha + "\n";
      nul.push_back(true);
    }
    bytes += std::string(tamanho, '\x7F') + "\xE3\xC3\xA3\n";
    nul.push_back(false);
  }
  WriteBytes("t.txt", bytes);
  for (const Unsigned como : {Unsigned::Windows1252, Unsigned::Utf8}) {
    TextLineReader leitor(Path("t.txt"), como);
    std::vector<bool> lidos;
    std::string_view linha;
    while (leitor.Next(linha)) {
      lidos.push_back(leitor.nul());
      EXPECT_EQ(leitor.nul(), linha.find('\0') != std::string_view::npos);
    }
    EXPECT_EQ(nul, lidos);
  }
}

// The lines a buffer holds are looked at together: a file of several buffers, its characters
// cut by a buffer's end, a NUL and a byte that is no UTF-8 among clean lines, read as the whole
// file is loaded, each line's NUL told.
TEST_F(RuntimeFiles, LineReaderLooksAtEachBufferOfLinesAsItsLines) {
  std::string bytes;
  for (size_t i = 0; bytes.size() < 300 * 1024; ++i) {
    std::string linha = std::string(i % 97, 'a') + "S\xC3\xA3o Jos\xC3\xA9 " + std::to_string(i);
    if (i == 500) linha[5] = '\0';
    if (i == 1500 || i == 1501) linha += "\xE9";
    if (i == 3000) linha += std::string(1, '\0') + "\xE9";
    bytes += linha + (i % 3 ? "\r\n" : "\n");
  }
  WriteBytes("t.txt", bytes);
  for (const Unsigned como : {Unsigned::Windows1252, Unsigned::Utf8}) {
    const std::vector<std::string> todas = LoadTextLines(Path("t.txt"), como);
    TextLineReader leitor(Path("t.txt"), como);
    std::string_view linha;
    size_t n = 0, nuls = 0;
    while (leitor.Next(linha)) {
      ASSERT_LT(n, todas.size());
      EXPECT_EQ(todas[n], linha) << n;
      EXPECT_EQ(leitor.nul(), linha.find('\0') != std::string_view::npos) << n;
      nuls += leitor.nul();
      ++n;
    }
    EXPECT_EQ(todas.size(), n);
    EXPECT_EQ(2u, nuls);
  }
}

TEST_F(RuntimeFiles, ReplacingWriterGivesTheNameOnlyToAWholeFile) {
  WriteBytes("r.txt", "old\r\n");
  WriteLinesReplacing(Path("r.txt"), {"São", "x"});
  EXPECT_EQ("S\xE3o\r\nx\r\n", ReadBytes("r.txt"));
  EXPECT_THROW(WriteLinesReplacing(Path("no/r.txt"), {"a"}), EInOutError);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
  EXPECT_EQ(1u, files);
}

TEST(RuntimePaths, FileNameHelpers) {
  EXPECT_EQ("PG1403.REM", ExtractFileName("/srv/remessa/PG1403.REM"));
  EXPECT_EQ("/srv/remessa", ExtractFileDir("/srv/remessa/PG1403.REM"));
  EXPECT_EQ("/", ExtractFileDir("/PG.REM"));
  EXPECT_EQ("", ExtractFileDir("PG.REM"));
  EXPECT_EQ("/srv/a.b/PG1403.txt", ChangeFileExt("/srv/a.b/PG1403.REM", ".txt"));
  EXPECT_EQ("/srv/a.b/PG.txt", ChangeFileExt("/srv/a.b/PG", ".txt"));
  EXPECT_EQ(".REM", ExtractFileExt("/srv/PG1403.REM"));
  EXPECT_EQ("", ExtractFileExt("/srv/a.b/PG"));
  EXPECT_EQ("/srv/remessa/PG.REM", JoinPath("/srv/remessa", "PG.REM"));
  EXPECT_EQ("/srv/remessa/PG.REM", JoinPath("/srv/remessa/", "PG.REM"));
  EXPECT_EQ("/srv/remessa/PG.REM", JoinPath("/srv/remessa/", "/PG.REM"));
  EXPECT_EQ("PG.REM", JoinPath("", "PG.REM"));
  const std::string exe = ExecutableDir();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ('/', exe.back());
}

TEST_F(RuntimeFiles, SettingsReadIniAndNeverShowSecrets) {
  WriteBytes("kemto-bank.ini",
             "\xEF\xBB\xBF; library settings\r\n"
             "[Database]\r\n"
             "Alias = KEMTO_PROD \r\n"
             "RolePassword=\"s3cr3t\"\r\n"
             "# a comment\n"
             "[printer]\n"
             "target=lp0\n"
             "api_key=abc\n");
  ::chmod(Path("kemto-bank.ini").c_str(), 0600);  // it holds a password
  Settings s;
  s.LoadFile(Path("kemto-bank.ini"));
  EXPECT_EQ("KEMTO_PROD", s.Get("database", "ALIAS").value_or(""));
  EXPECT_EQ("s3cr3t", s.Get("Database", "RolePassword", "x"));
  EXPECT_EQ("fallback", s.Get("Database", "missing", "fallback"));
  EXPECT_FALSE(s.Get("nosection", "alias").has_value());
  const std::string shown = s.Describe();
  EXPECT_NE(shown.find("database.alias=KEMTO_PROD"), std::string::npos);
  EXPECT_NE(shown.find("printer.target=lp0"), std::string::npos);
  EXPECT_NE(shown.find("database.rolepassword=****"), std::string::npos);
  EXPECT_EQ(shown.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(shown.find("abc"), std::string::npos);
  for (const char* key : {"password", "SenhaPapel", "client_secret", "ApiKey", "temporary_token"}) {
    EXPECT_TRUE(Settings::IsSecret(key)) << key;
  }
  EXPECT_FALSE(Settings::IsSecret("alias"));
  // Of those, credentials make the file the owner's only; a key's file name or a PIX key not.
  for (const char* key : {"role_password", "SenhaPapel", "client_secret", "temporary_token"})
    EXPECT_TRUE(Settings::HoldsCredential(key)) << key;
  for (const char* key : {"private_key_file", "pix_key", "token_host", "alias"})
    EXPECT_FALSE(Settings::HoldsCredential(key)) << key;
  s.Clear();
  EXPECT_EQ("", s.Describe());
  EXPECT_THROW(s.LoadFile(Path("missing.ini")), EInOutError);
}

TEST_F(RuntimeFiles, SettingsFileThatIsNoIniFileIsRefusedByName) {
  struct Case {
    const char* what;
    std::string path;
    const char* said;
  };
  WriteBytes("dados.bin", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10) + "\n\x01\x02");
  WriteBytes("texto.ini", "[database]\nserver = ERP\npassword: segredo\n");
  WriteBytes("secao.ini", "[database\nserver = ERP\n");
  WriteBytes("json.ini", "{\"database\": {\"server\": \"ERP\"}}\n");
  std::filesystem::create_directories(Path("pasta.ini"));
  const Case cases[] = {
      {"missing", Path("nao_existe.ini"), "cannot be opened"},
      {"a folder", Path("pasta.ini"), "is not a file"},
      {"binary", Path("dados.bin"), "is not an INI file: line 1"},
      {"a line without =", Path("texto.ini"), "is not an INI file: line 3"},
      {"an open section", Path("secao.ini"), "is not an INI file: line 1"},
      {"JSON", Path("json.ini"), "is not an INI file: line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings s;
    s.Set("database", "server", "KEPT");
    try {
      s.LoadFile(c.path, "KEMTO_BANK_CONFIG");
      ADD_FAILURE() << "no exception";
    } catch (const EInOutError& e) {
      const std::string what = e.what();
      EXPECT_EQ(0u, what.find("Settings file \"" + c.path + "\" (named by KEMTO_BANK_CONFIG) "))
          << what;
      EXPECT_NE(std::string::npos, what.find(c.said)) << what;
    }
    EXPECT_EQ("KEPT", s.Get("database", "server", ""));  // nothing of a bad file is kept
  }
}

// A settings file names the programs the system starts and the hosts it sends credentials to:
// one that another user may change, or whose name passes through a folder they may change or a
// link of theirs (as given or through any link), is refused by name, and so is one holding a
// credential that others may read; nothing of it is kept.
TEST_F(RuntimeFiles, SettingsFileOthersMayChangeOrReadIsRefusedByName) {
  namespace fs = std::filesystem;
  const std::string spooler = "[printer]\ntarget = spooler\nspooler = /bin/sh\nspooler_args = -c x\n";
  ::chmod(dir_.c_str(), 0700);  // whatever the umask
  fs::create_directories(Path("aberta/funda"));
  fs::create_directories(Path("fixa"));
  ::chmod(Path("aberta").c_str(), 0777);
  ::chmod(Path("aberta/funda").c_str(), 0755);
  ::chmod(Path("fixa").c_str(), 01777);
  const std::string aberta = "its folder " + Path("aberta") +
                             " may be written by other users (mode 0777): refused";
  struct Case {
    const char* what;
    std::string name, text;
    unsigned mode;
    std::string said;            // "" accepted
    std::string link_to = "";    // made a link to this file (of the table) in place of a file
    bool other_user = false;     // chowned to uid 65534 (root only)
  };
  const Case cases[] = {
      {"the owner's own", "ok.ini", spooler + "[pix_itau]\nclient_secret = s3cr3t\n", 0600, ""},
      {"others may read it, no credential in it", "lido.ini", spooler, 0644, ""},
      {"an empty password is no credential", "vazia.ini", spooler + "[database]\npassword =\n", 0644, ""},
      {"others may write it", "aberto.ini", spooler, 0666,
       "cannot be used: it may be written by other users (mode 0666): refused"},
      {"its group may write it", "grupo.ini", spooler, 0620,
       "cannot be used: it may be written by other users (mode 0620): refused"},
      {"another user's", "alheio.ini", spooler, 0644,
       "cannot be used: it belongs to another user (uid 65534): refused", "", true},
      {"a credential others may read", "segredo.ini", "[pix_itau]\nclient_secret = s3cr3t\n", 0644,
       "holds a credential ([pix_itau] client_secret) and may be read by other users (mode 0644): "
       "refused; make it its owner's only (chmod 600)"},
      {"a token its group may read", "token.ini", "[Pix_Itau]\ntemporary_token = t\n", 0640,
       "holds a credential ([Pix_Itau] temporary_token) and may be read by other users (mode 0640)"},
      {"in a folder others may write", "aberta/x.ini", spooler, 0600, "cannot be used: " + aberta},
      {"below such a folder", "aberta/funda/x.ini", spooler, 0600, "cannot be used: " + aberta},
      {"in a sticky folder, as /tmp", "fixa/x.ini", spooler, 0600, ""},
      {"a link there to a file of the owner's", "aberta/link.ini", "", 0, "cannot be used: " + aberta,
       "ok.ini"},
      {"a link to a file there", "link.ini", "", 0, "cannot be used: " + aberta, "aberta/x.ini"},
      {"a link to a link there to a file of the owner's", "elo.ini", "", 0,
       "cannot be used: " + aberta, "aberta/link.ini"},
      // In a folder open to all but sticky, a link is its owner's to replace: another user's
      // chooses the file, the user's own does not.
      {"the owner's link in a sticky folder", "fixa/meu.ini", "", 0, "", "ok.ini"},
      {"another user's link in a sticky folder", "fixa/alheio.ini", "", 0,
       "cannot be used: its link " + Path("fixa/alheio.ini") +
           " belongs to another user (uid 65534): refused",
       "ok.ini", true},
      {"a link of the owner's to that link", "por_alheio.ini", "", 0,
       "cannot be used: its link " + Path("fixa/alheio.ini") + " belongs to another user",
       "fixa/alheio.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.other_user && ::geteuid() != 0) continue;  // only root gives a file away (CI runs so)
    if (c.link_to == "fixa/alheio.ini" && ::geteuid() != 0) continue;  // (not made then)
    const std::string path = Path(c.name);
    if (!c.link_to.empty()) {
      fs::create_symlink(Path(c.link_to), path);
      if (c.other_user) {
        ASSERT_EQ(0, ::lchown(path.c_str(), 65534, 65534));
      }
    } else {
      WriteBytes(c.name, c.text);
      ASSERT_EQ(0, ::chmod(path.c_str(), c.mode));
      if (c.other_user) {
        ASSERT_EQ(0, ::chown(path.c_str(), 65534, 65534));
      }
    }
    Settings s;
    s.Set("database", "server", "KEPT");
    try {
      s.LoadFile(path, "KEMTO_BANK_CONFIG");
      EXPECT_EQ("", c.said) << "accepted";
      EXPECT_EQ("spooler", s.Get("printer", "target", ""));
    } catch (const EInOutError& e) {
      const std::string what = e.what();
      EXPECT_EQ(0u, what.find("Settings file \"" + path + "\" (named by KEMTO_BANK_CONFIG) ")) << what;
      EXPECT_NE("", c.said) << what;
      EXPECT_NE(std::string::npos, what.find(c.said)) << what;
      EXPECT_EQ("", s.Get("printer", "target", ""));  // nothing of it is kept
    }
    EXPECT_EQ("KEPT", s.Get("database", "server", ""));
  }
  ::chmod(Path("aberta").c_str(), 0755);
}

TEST(RuntimeSettings, ConfigFileIsNamedByTheEnvironmentElseBesideTheExecutable) {
  const char* old = std::getenv("KEMTO_BANK_CONFIG");
  const std::string saved = old ? old : "";
  ::setenv("KEMTO_BANK_CONFIG", "/etc/kemto/bank.ini", 1);
  EXPECT_EQ("/etc/kemto/bank.ini", Settings::ConfigPath());
  ::unsetenv("KEMTO_BANK_CONFIG");
  EXPECT_EQ(ExecutableDir() + "kemto-bank.ini", Settings::ConfigPath());
  if (old) ::setenv("KEMTO_BANK_CONFIG", saved.c_str(), 1);
}

}  // namespace
}  // namespace kb
