// The commands of the kemto-bank command-line host; each lives in its own source.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kb::db {
class DataSet;
class Database;
}
namespace kb::host {
class TF_Processar_Retorno;
}
namespace kb::pix {
class TPixCDLoc;
class TPixCDPSPItau;
enum class TPixCDAmbienteLoc;
}
namespace kb::boleto {
class TkbTitulo;
class TkbCobranca;
struct Propriedade;
}
namespace kb::ui {
class ConsoleUi;
}
namespace kb {
class TextLineReader;
}

namespace kb::app {

using Args = std::vector<std::string>;  // the words after the command's name

// Whether the words ask for the command's usage ("--help" or "-h"): each command then prints
// its usage on standard output and exits 0.
inline bool WantsHelp(const Args& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

// The first option ("--word") the words give more than once, or "": a command refuses it as a
// usage error rather than take one of the two.
inline std::string RepeatedOption(const Args& args) {
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i].rfind("--", 0) == 0)
      for (size_t j = 0; j < i; ++j)
        if (args[j] == args[i]) return args[i];
  return {};
}

// What is wrong with a word a command did not take: an option it knows (`with_value`) given
// last, without its value; another option; a word where none was expected.
inline std::string UntakenWord(const std::string& word,
                               std::initializer_list<const char*> with_value) {
  for (const char* o : with_value)
    if (word == o) return word + " needs a value";
  if (word.rfind("--", 0) == 0) return "unknown option '" + word + "'";
  return "unexpected word '" + word + "'";
}

int CmdDemo(const Args& args);  // kemto-bank demo [DIR]
int CmdDb(const Args& args);    // kemto-bank db init DIR [--demo]
int CmdSql(const Args& args);   // kemto-bank sql DIR "SELECT ..."
int CmdRun(const Args& args);   // kemto-bank run EXPORT DIR [options]
int CmdPix(const Args& args);   // kemto-bank pix csr | certificado solicitar|renovar

// The PIX component and Itaú PSP as the settings ([pix_itau]) describe them: environment
// ("teste", "producao", "preproducao" or 0/1/2), receiver, key, credentials and files.
void ConfigurarPixDasConfiguracoes(pix::TPixCDLoc& pix, pix::TPixCDPSPItau& psp);
pix::TPixCDAmbienteLoc PixAmbienteDeTexto(const std::string& text);
// A title's PIX settings from [pix_itau]: the key, receiver, client id and key and certificate
// files the title leaves empty, the client secret always; the environment when the title's is 0;
// the bank code, when 0, from the beneficiary account's bank.
void PixDoTituloDasConfiguracoes(boleto::TkbTitulo& titulo);
int CmdBoleto(const Args& args);  // kemto-bank boleto calc FILE [--imagem DIR] | bancos
int CmdCobranca(const Args& args);  // kemto-bank cobranca remessa FILE ... | retorno RET ...

// The file names of the paths, separated by ", ".
std::string FileNames(const std::vector<std::string>& paths);

// Shared by `run` and `sql`: what keeps a folder from being opened as a database, in the words
// the user reads ("DIR holds no database (see 'kemto-bank db init')"), or "" when nothing does.
std::string FolderProblem(const std::string& dir);

// Shared by `run` and the demo. The rows of a dataset as CSV: a line of field names, then one
// line per row (raises EInOutError). A return run's result: rows by SITUACAO, Label8's caption,
// whether b_processa is enabled.
void WriteCsv(db::DataSet& ds, const std::string& path);
void PrintReturnSummary(host::TF_Processar_Retorno& form, std::ostream& out);
// Shared by `run` and the demo: the rows of the validation log of a generator run that its log
// report cancelled, each row's title, supplier and message (a row without a title refuses the
// whole payment), after a line naming the report's PDF; nothing when the log is empty.
void PrintValidationLog(db::Database& db, const std::string& report, std::ostream& out);
// Shared by `run` and the demo: each title's number, boleto state and number, duplicata state.
void PrintTitles(db::Database& db, const std::vector<double>& titulos, std::ostream& out);

// Shared by `boleto` and the demo. A title of a title file: its section's name and the title.
struct BoletoTitle {
  std::string secao;
  std::unique_ptr<boleto::TkbTitulo> titulo;
  uint64_t linha = 0;  // the line of its section's name in the file
};
// Reads a title file (an INI section per title, a Propriedade=valor line per property path);
// raises kb::Exception naming the file and line of a line it cannot take.
std::vector<BoletoTitle> ReadTitleFile(const std::string& path);
// The same a title at a time, for files of any number of titles: Next gives the next title,
// complete, and false after the last.
class TitleFileReader {
 public:
  explicit TitleFileReader(const std::string& path);  // raises EInOutError
  ~TitleFileReader();
  bool Next(BoletoTitle& title);
  // The same into the title Next or NextReusing put in `title` last, unchanged since (each
  // property its lines set given its default first): for a caller done with each title before
  // it reads the next, the title's room is used again.
  bool NextReusing(BoletoTitle& title);

 private:
  bool Read(BoletoTitle& title, bool reusar);
  // The next line that is neither empty nor a comment, trimmed; false at the end.
  bool NextLine(std::string_view& line);
  std::string path_;
  std::unique_ptr<TextLineReader> file_;
  int number_ = 0;         // of the line read last
  std::string section_;    // the section read before its title was given
  uint64_t section_line_ = 0;  // the line of its name
  bool has_section_ = false;
  std::vector<const boleto::Propriedade*> previstas_;  // by place in the last title
  // The properties the title being read sets and those the one before set; for each property
  // of the table, the number of the last title that set it; the defaults given back.
  std::vector<const boleto::Propriedade*> escritas_, anteriores_;
  std::vector<uint64_t> escrita_em_;
  uint64_t titulo_ = 0;
  std::unordered_map<const boleto::Propriedade*, std::string> padroes_;
};
// Prints each title's bank, nosso número and DV, free field, barcode, digitable line and printed
// texts, and with an image folder writes each bar image there as PNG; an error is printed in
// place of what it stopped. Returns the number of titles that had an error.
int PrintBoletos(const std::vector<BoletoTitle>& titulos, std::ostream& out, const std::string& imagem_dir,
                 std::vector<std::string>* com_erro = nullptr);  // the sections of the titles in error

// Shared by `cobranca` and the demo. The collection's report as text, one line end ("\n")
// after each line (the instructions' entry keeps its own lines); raises what the report raises.
std::string TextoRelatorio(const boleto::TkbCobranca& cobranca);
// One CSV line per title of the collection, after a line of column names (raises EInOutError).
void WriteTitulosCsv(const boleto::TkbCobranca& cobranca, const std::string& path);

}  // namespace kb::app
