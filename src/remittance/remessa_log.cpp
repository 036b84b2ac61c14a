// The validation log, the check of a written remittance file and the padding routines.
#include "remittance/remessa_log.h"

#include <optional>
#include <vector>

#include "frame/data_module.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "platform/ui/ui_driver.h"

namespace kb::remittance {

std::string ArquivoRemessa;
double QtdeRegistrosDetalhe = 0;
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

// How the file of a bank and layout is checked. The file is read as its bytes: in Windows-1252
// every byte is one character, so positions and lengths are byte counts.
struct Rules {
  Rules(int bank_code, const std::string& layout_name)
      : bank(bank_code), layout(layout_name), length(Length()) {}

  int bank;
  std::string layout;
  std::optional<size_t> length;  // of every line (none for Citibank, whose lines have their own)

  bool Pagfor() const { return bank == 237 && layout == "CNAB 500"; }
  // The CNAB 240 files whose file and batch headers and trailer are checked.
  bool Cnab240Checked() const {
    return bank == 1 || (bank == 237 && layout == "CNAB 240") || bank == 341 || bank == 356 ||
           bank == 399;
  }
  bool Unibanco() const { return bank == 409; }
  bool Citibank() const { return bank == 745; }

  bool LengthOk(std::string_view line) const {
    if (Citibank()) {
      if (StartsWith(line, "PAY")) return line.size() == 600;
      if (StartsWith(line, "TRL")) return line.size() == 100;
      return true;
    }
    return line.size() == *length;
  }

 private:
  std::optional<size_t> Length() const {
    if (bank == 1) return 240;
    if (bank == 237 && layout == "CNAB 500") return 500;
    if (bank == 237 && layout == "CNAB 240") return 240;
    if (bank == 341 || bank == 356 || bank == 399 || bank == 33 || bank == 756) return 240;
    if (bank == 409) return 320;
    if (bank == 745) return std::nullopt;
    if (layout == "CNAB 240") return 240;
    if (layout == "CNAB 320") return 320;
    if (layout == "CNAB 400") return 400;
    if (layout == "CNAB 500") return 500;
    if (layout == "CNAB 600") return 600;
    return 0;
  }
};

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

// The length scan: the first line of another length is reported and ends the scan.
void CheckLengths(const Rules& r) {
  TextFileReader file;
  file.Reset(ArquivoRemessa);
  std::string_view line;
  for (int64_t n = 1; file.ReadBytes(line); ++n) {
    if (!r.LengthOk(line)) {
      Fault("Arquivo com erro na linha " + IntToStr(n) + " (Tamanho inválido)." + CR +
            "Tente gerá-lo novamente!");
      return;
    }
  }
}

// Header checks on line 1 (and line 2, the batch header, where it is checked); an absent line
// reads as empty. False when a header fault ends the validation.
bool CheckHeader(const Rules& r, const std::string& line1, const std::string& line2) {
  if (r.Cnab240Checked()) {
    if (NumberAt(line1, 1, 3) != r.bank || NumberAt(line1, 8, 8) != 0) {
      Fault("Problemas com o Header do arquivo, tente gerá-lo novamente!");
      return false;
    }
    if (NumberAt(line2, 1, 3) != r.bank || NumberAt(line2, 8, 8) != 1) {
      Fault("Problemas com o Header do Lote, tente gerá-lo novamente!");
      return false;
    }
  } else if (r.Pagfor()) {
    if (NumberAt(line1, 1, 1) != 0 || NumberAt(line1, 495, 500) != 1) {
      Fault("Problemas com o Header do arquivo, tente gerá-lo novamente!");
      return false;
    }
  } else if (r.Unibanco()) {
    if (NumberAt(line1, 1, 1) != 0 || NumberAt(line1, 315, 320) != 1) {
      Fault("Problemas com o Header do arquivo(linha 1). Tente gerá-lo novamente!");
      return false;
    }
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

void ReadTrailer(const Rules& r, TextFileReader& file, size_t& n, TrailerValues& t) {
  std::string_view l;
  while (file.ReadBytes(l)) {
    ++n;
    t.any = true;
    if (r.Cnab240Checked()) {
      t.kind = NumberAt(l, 8, 8);
    } else if (r.Pagfor()) {
      t.kind = NumberAt(l, 1, 1);
      t.count = NumberAt(l, 495, 500);
    } else if (r.Unibanco()) {
      t.kind = NumberAt(l, 1, 1);
      t.count = NumberAt(l, 315, 320);
    } else if (r.Citibank()) {
      t.prefix.assign(l.substr(0, 3));
      t.last.assign(l);
    }
  }
}

void CheckTrailer(const Rules& r, const TrailerValues& t, size_t n) {
  const auto lines_n = static_cast<int64_t>(n);
  if (r.bank == 1 || r.bank == 399) {
    if (t.kind != 9) Fault(kTraillerFinal);
  } else if (r.Cnab240Checked()) {
    if (t.kind != 9) Fault(TraillerLinha(n));
  } else if (r.Pagfor()) {
    if (t.kind != 9) Fault(kTraillerFinal);
    if (t.count != lines_n) Fault(kFaltandoLinhas);
  } else if (r.Unibanco()) {
    if (t.kind != 9) Fault(TraillerLinha(n));
    if (t.count != lines_n) Fault(kFaltandoLinhas);
  } else if (r.Citibank()) {
    // The count is read from a "TRL" line only; with no line at all both rules fail.
    if (t.prefix != "TRL") Fault(TraillerLinha(n));
    if (!t.any || (t.prefix == "TRL" && NumberAt(t.last, 4, 18) + 1 != lines_n))
      Fault(kFaltandoLinhas);
  }
}

void CheckCount(const Rules& r, const PasswordDialog& senha, size_t n) {
  const std::string tail = std::string(1, CR) + "não confere com a quantidade gerada!";
  const std::string titulos = "A quantidade de títulos que deveriam ser enviados ao banco," + tail;
  if (r.bank == 1) {
    if (senha.qtde_registros_arquivo - senha.qtde_registros_controle != QtdeRegistrosDetalhe)
      Fault("A quantidade de títulos/lançamentos que deveriam ser enviados ao banco," + tail);
  } else if (r.Pagfor()) {
    if (static_cast<double>(n) - 2 != QtdeRegistrosDetalhe) Fault(titulos);
  } else if (r.Cnab240Checked()) {
    if (senha.qtde_registros_arquivo - senha.qtde_registros_controle != QtdeRegistrosDetalhe)
      Fault(titulos);
  } else if (r.Unibanco()) {
    if (senha.qtde_registros_arquivo + senha.qtde_registros_controle != QtdeRegistrosDetalhe)
      Fault(titulos);
  }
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
  const Rules r(codigo_banco, leiaute);

  CheckLengths(r);

  TextFileReader file;
  file.Reset(ArquivoRemessa);
  size_t n = 0;
  std::string_view line;
  std::string line1, line2;
  if (file.ReadBytes(line)) {
    line1.assign(line);
    ++n;
  }
  if (r.Cnab240Checked() && file.ReadBytes(line)) {
    line2.assign(line);
    ++n;
  }
  if (!CheckHeader(r, line1, line2)) return;

  TrailerValues trailer;
  ReadTrailer(r, file, n, trailer);
  file.Close();
  CheckTrailer(r, trailer, n);
  CheckCount(r, senha, n);

  if (FormatFloat("0.00", senha.valor_total_gerado) != FormatFloat("0.00", senha.valor_total))
    Fault(std::string("O Valor Total a Pagar não confere com a soma ") + CR +
          "dos valores de pagamento de cada título!");
}

}  // namespace kb::remittance
