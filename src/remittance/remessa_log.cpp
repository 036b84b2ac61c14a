// The validation log, the check of a written remittance file and the padding routines.
#include "remittance/remessa_log.h"

#include <span>
#include <string_view>

#include "frame/data_module.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "platform/ui/ui_driver.h"

namespace kb::remittance {

std::string ArquivoRemessa;
uint64_t BytesArquivoRemessa = UINT64_MAX;
double QtdeRegistrosDetalhe = 0;
AmountSum ValorTotalGeradoExato;
AmountSum ValorTotalExato;
int ErroValidacao = 0;

void GravaLogRemessa(const std::string& Mensagem, double Sequencial, double Codigo) {
  db::Query q(&frame::Data_Base());
  q.SQL.Add("Begin ");
  q.SQL.Add("INSERT INTO KEMTO_FIN.LOG_REMESSA_PAGFOR(SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO) ");
  q.SQL.Add(" VALUES (:SEQUENCIAL, :CODIGO, :MENSAGEM); ");
  q.SQL.Add(" COMMIT; ");
  q.SQL.Add("End; ");
  q.ParamByName("sequencial").SetAsFloat(Sequencial);
  q.ParamByName("codigo").SetAsFloat(Codigo);
  q.ParamByName("mensagem").SetAsString(Mensagem);
  q.ExecSQL();
}

std::string ZerosEsquerda(const std::string& S, int N) {
  return PadLeft(S, N < 0 ? 0 : static_cast<size_t>(N), U'0');
}

std::string EspacosDireita(const std::string& S, int N) {
  return PadRight(S, N < 0 ? 0 : static_cast<size_t>(N), U' ');
}

namespace {

constexpr char CR = '\r';

constexpr const char* kHeaderArquivo =
    "Problemas com o Header do arquivo, tente gerá-lo novamente!";
constexpr const char* kHeaderArquivoLinha1 =
    "Problemas com o Header do arquivo(linha 1). Tente gerá-lo novamente!";
constexpr const char* kHeaderLote = "Problemas com o Header do Lote, tente gerá-lo novamente!";
constexpr const char* kTitulos = "A quantidade de títulos que deveriam ser enviados ao banco,";
constexpr const char* kTitulosLancamentos =
    "A quantidade de títulos/lançamentos que deveriam ser enviados ao banco,";

// How the header lines are checked.
enum class HeaderRule {
  None,
  Cnab240,    // line 1: the bank code at 1-3 and 0 at 8; line 2: the bank code and 1 at 8
  Sequenced,  // line 1: 0 at 1 and the record sequence 1 at the layout's sequence positions
};

// How the last line is checked.
enum class TrailerRule {
  None,
  Cnab240,    // 9 at 8
  Sequenced,  // 9 at 1, then the record sequence there = the number of lines
  Citibank,   // "TRL" at 1-3, then the count at 4-18 + 1 = the number of lines
};

// Which message a missing trailer gives.
enum class TrailerMessage {
  EndOfFile,  // "Problemas com o final do arquivo, faltando o registro Trailler! ..."
  Line,       // "Problemas com o registro Trailler(linha n)! ..."
};

// How the detail records written are compared with the dialog's totals.
enum class CountRule {
  None,
  FileLessControl,  // qtde_registros_arquivo - qtde_registros_controle = QtdeRegistrosDetalhe
  FilePlusControl,  // qtde_registros_arquivo + qtde_registros_controle = QtdeRegistrosDetalhe
  LinesLessTwo,     // lines of the file - 2 = QtdeRegistrosDetalhe
};

// The length of the lines that begin with a text (Citibank's records).
struct PrefixedLength {
  std::string_view prefix;
  size_t length;
};
constexpr PrefixedLength kCitibankLengths[] = {{"PAY", 600}, {"TRL", 100}};

// The check of one bank's files, or of a layout's. The file is read as its bytes: in
// Windows-1252 every byte is one character, so positions and lengths are byte counts.
struct FileRules {
  int bank = 0;                // 0: a row of the layout, for any bank without a row of its own
  std::string_view layout = {};  // empty: any layout
  size_t length = 0;           // of every line, unless `prefixed` gives the lengths
  std::span<const PrefixedLength> prefixed = {};  // other lines have no length rule
  HeaderRule header = HeaderRule::None;
  const char* header_message = kHeaderArquivo;
  TrailerRule trailer = TrailerRule::None;
  TrailerMessage trailer_message = TrailerMessage::Line;
  int sequence_from = 0, sequence_to = 0;  // Sequenced: the record sequence's positions
  CountRule count = CountRule::None;
  const char* count_message = kTitulos;
};

// Bank rows first, then the layout rows; a bank with rows for some layouts only (237) takes the
// layout rows for the others. Nothing found: every line not empty fails its length.
constexpr FileRules kFileRules[] = {
    {.bank = 1, .length = 240, .header = HeaderRule::Cnab240, .trailer = TrailerRule::Cnab240,
     .trailer_message = TrailerMessage::EndOfFile, .count = CountRule::FileLessControl,
     .count_message = kTitulosLancamentos},
    {.bank = 237, .layout = "CNAB 500", .length = 500, .header = HeaderRule::Sequenced,
     .trailer = TrailerRule::Sequenced, .trailer_message = TrailerMessage::EndOfFile,
     .sequence_from = 495, .sequence_to = 500, .count = CountRule::LinesLessTwo},
    {.bank = 237, .layout = "CNAB 240", .length = 240, .header = HeaderRule::Cnab240,
     .trailer = TrailerRule::Cnab240, .count = CountRule::FileLessControl},
    {.bank = 341, .length = 240, .header = HeaderRule::Cnab240, .trailer = TrailerRule::Cnab240,
     .count = CountRule::FileLessControl},
    {.bank = 356, .length = 240, .header = HeaderRule::Cnab240, .trailer = TrailerRule::Cnab240,
     .count = CountRule::FileLessControl},
    {.bank = 399, .length = 240, .header = HeaderRule::Cnab240, .trailer = TrailerRule::Cnab240,
     .trailer_message = TrailerMessage::EndOfFile, .count = CountRule::FileLessControl},
    {.bank = 33, .length = 240},
    {.bank = 756, .length = 240},
    {.bank = 409, .length = 320, .header = HeaderRule::Sequenced,
     .header_message = kHeaderArquivoLinha1, .trailer = TrailerRule::Sequenced,
     .sequence_from = 315, .sequence_to = 320, .count = CountRule::FilePlusControl},
    {.bank = 745, .prefixed = kCitibankLengths, .trailer = TrailerRule::Citibank},
    {.layout = "CNAB 240", .length = 240},
    {.layout = "CNAB 320", .length = 320},
    {.layout = "CNAB 400", .length = 400},
    {.layout = "CNAB 500", .length = 500},
    {.layout = "CNAB 600", .length = 600},
};

const FileRules& RulesOf(int bank, std::string_view layout) {
  static constexpr FileRules kNone{};
  const auto fits = [&](const FileRules& r) { return r.layout.empty() || r.layout == layout; };
  for (const FileRules& r : kFileRules)
    if (r.bank != 0 && r.bank == bank && fits(r)) return r;
  for (const FileRules& r : kFileRules)
    if (r.bank == 0 && fits(r)) return r;
  return kNone;
}

bool LengthOk(const FileRules& r, std::string_view line) {
  if (r.prefixed.empty()) return line.size() == r.length;
  for (const PrefixedLength& p : r.prefixed)
    if (StartsWith(line, p.prefix)) return line.size() == p.length;
  return true;
}

void Fault(const std::string& message) {
  ui::MessageDlg(message, ui::MsgDlgType::Information, ui::mbOK);
  ErroValidacao = 1;
}

// The number at positions a to b (1-based, inclusive) of a line's bytes, as StrToInt reads the
// characters there; EConvertError when there is none.
int64_t NumberAt(std::string_view line, size_t a, size_t b) {
  const std::string_view part =
      a <= line.size() ? line.substr(a - 1, b - a + 1) : std::string_view();
  return StrToInt(DecodeCp1252(part));
}

const char* const kTraillerFinal =
    "Problemas com o final do arquivo, faltando o registro Trailler! Tente gerá-lo novamente!";
const char* const kFaltandoLinhas = "Faltando linhas no arquivo, tente gerá-lo novamente!";

std::string TraillerLinha(size_t n) {
  return "Problemas com o registro Trailler(linha " + IntToStr(static_cast<int64_t>(n)) +
         ")! Tente gerá-lo novamente!";
}

std::string TrailerFault(const FileRules& r, size_t n) {
  return r.trailer_message == TrailerMessage::EndOfFile ? kTraillerFinal : TraillerLinha(n);
}

// The length scan: the first line of another length is reported and ends the scan.
void CheckLengths(const FileRules& r) {
  TextFileReader file;
  file.Reset(ArquivoRemessa, BytesArquivoRemessa);
  std::string_view line;
  for (int64_t n = 1;; ++n) {
    bool too_long = false;
    try {
      if (!file.ReadBytes(line)) return;
    } catch (const ELineTooLong&) {
      too_long = true;
    }
    if (too_long || !LengthOk(r, line)) {
      Fault("Arquivo com erro na linha " + IntToStr(n) + " (Tamanho inválido)." + CR +
            "Tente gerá-lo novamente!");
      return;
    }
  }
}

// Header checks on line 1 (and line 2, the batch header, where it is checked); an absent line
// reads as empty. False when a header fault ends the validation.
bool CheckHeader(const FileRules& r, int bank, const std::string& line1,
                 const std::string& line2) {
  switch (r.header) {
    case HeaderRule::None:
      return true;
    case HeaderRule::Cnab240:
      if (NumberAt(line1, 1, 3) != bank || NumberAt(line1, 8, 8) != 0) {
        Fault(r.header_message);
        return false;
      }
      if (NumberAt(line2, 1, 3) != bank || NumberAt(line2, 8, 8) != 1) {
        Fault(kHeaderLote);
        return false;
      }
      return true;
    case HeaderRule::Sequenced:
      if (NumberAt(line1, 1, 1) != 0 || NumberAt(line1, r.sequence_from, r.sequence_to) != 1) {
        Fault(r.header_message);
        return false;
      }
      return true;
  }
  return true;
}

// What the trailer rules read from the lines after the header lines: every line gives its
// numbers, so the values are the last line's. With no line left they stay at zero and every
// rule fails.
struct TrailerValues {
  int64_t kind = 0, count = 0;
  std::string prefix;  // Citibank: the first 3 characters
  std::string last;    // Citibank: the last line
  bool any = false;    // a line was read
};

void ReadTrailer(const FileRules& r, TextFileReader& file, size_t& n, TrailerValues& t) {
  std::string_view l;
  while (file.ReadBytes(l)) {
    ++n;
    t.any = true;
    switch (r.trailer) {
      case TrailerRule::None:
        break;
      case TrailerRule::Cnab240:
        t.kind = NumberAt(l, 8, 8);
        break;
      case TrailerRule::Sequenced:
        t.kind = NumberAt(l, 1, 1);
        t.count = NumberAt(l, r.sequence_from, r.sequence_to);
        break;
      case TrailerRule::Citibank:
        t.prefix.assign(l.substr(0, 3));
        t.last.assign(l);
        break;
    }
  }
}

void CheckTrailer(const FileRules& r, const TrailerValues& t, size_t n) {
  const auto lines_n = static_cast<int64_t>(n);
  switch (r.trailer) {
    case TrailerRule::None:
      break;
    case TrailerRule::Cnab240:
      if (t.kind != 9) Fault(TrailerFault(r, n));
      break;
    case TrailerRule::Sequenced:
      if (t.kind != 9) Fault(TrailerFault(r, n));
      if (t.count != lines_n) Fault(kFaltandoLinhas);
      break;
    case TrailerRule::Citibank:
      // The count is read from a "TRL" line only; with no line at all both rules fail.
      if (t.prefix != "TRL") Fault(TrailerFault(r, n));
      if (!t.any || (t.prefix == "TRL" && NumberAt(t.last, 4, 18) + 1 != lines_n))
        Fault(kFaltandoLinhas);
      break;
  }
}

void CheckCount(const FileRules& r, const PasswordDialog& senha, size_t n) {
  bool ok = true;
  switch (r.count) {
    case CountRule::None:
      return;
    case CountRule::FileLessControl:
      ok = senha.qtde_registros_arquivo - senha.qtde_registros_controle == QtdeRegistrosDetalhe;
      break;
    case CountRule::FilePlusControl:
      ok = senha.qtde_registros_arquivo + senha.qtde_registros_controle == QtdeRegistrosDetalhe;
      break;
    case CountRule::LinesLessTwo:
      ok = static_cast<double>(n) - 2 == QtdeRegistrosDetalhe;
      break;
  }
  if (!ok)
    Fault(std::string(r.count_message) + CR + "não confere com a quantidade gerada!");
}

}  // namespace

void ValidaArquivoRemessa(PasswordDialog& senha, PaymentForm& form) {
  ValidaArquivoRemessa(senha,
                       static_cast<int>(form.Q_Pagamento->FieldByName("codigo_banco").AsInteger()),
                       form.Q_Pagamento->FieldByName("LEIAUTE_PAGFOR").AsString());
}

// The file is read twice, as the checks are made: the length scan, then from the start again
// the header lines and the rest up to the trailer. n counts the lines of the second reading.
void ValidaArquivoRemessa(PasswordDialog& senha, int codigo_banco, const std::string& leiaute) {
  const FileRules& r = RulesOf(codigo_banco, leiaute);

  CheckLengths(r);

  TextFileReader file;
  file.Reset(ArquivoRemessa, BytesArquivoRemessa);
  size_t n = 0;
  std::string_view line;
  std::string line1, line2;
  if (file.ReadBytes(line)) {
    line1.assign(line);
    ++n;
  }
  if (r.header == HeaderRule::Cnab240 && file.ReadBytes(line)) {
    line2.assign(line);
    ++n;
  }
  if (!CheckHeader(r, codigo_banco, line1, line2)) return;

  TrailerValues trailer;
  ReadTrailer(r, file, n, trailer);
  file.Close();
  CheckTrailer(r, trailer, n);
  CheckCount(r, senha, n);

  // Past 10^13 a double no longer tells two amounts a cent apart: the exact totals decide.
  const bool exatos = ValorTotalGeradoExato.ToDouble() == senha.valor_total_gerado &&
                      ValorTotalExato.ToDouble() == senha.valor_total;
  const bool confere = exatos ? ValorTotalGeradoExato.Cents() == ValorTotalExato.Cents()
                              : FormatFloat("0.00", senha.valor_total_gerado) == FormatFloat("0.00", senha.valor_total);
  if (!confere)
    Fault(std::string("O Valor Total a Pagar não confere com a soma ") + CR +
          "dos valores de pagamento de cada título!");
}

}  // namespace kb::remittance
