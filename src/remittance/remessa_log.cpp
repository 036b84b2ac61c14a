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

// How the file of a bank and layout is checked.
struct Rules {
  int bank;
  std::string layout;

  bool Pagfor() const { return bank == 237 && layout == "CNAB 500"; }
  // The CNAB 240 files whose file and batch headers and trailer are checked.
  bool Cnab240Checked() const {
    return bank == 1 || (bank == 237 && layout == "CNAB 240") || bank == 341 || bank == 356 ||
           bank == 399;
  }
  bool Unibanco() const { return bank == 409; }
  bool Citibank() const { return bank == 745; }

  // The length every line must have, or nothing where lines have no fixed rule (Citibank).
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

  bool LengthOk(const std::string& line) const {
    const size_t len = Utf8Length(line);
    if (Citibank()) {
      if (StartsWith(line, "PAY")) return len == 600;
      if (StartsWith(line, "TRL")) return len == 100;
      return true;
    }
    return len == *Length();
  }
};

void Fault(const std::string& message) {
  ui::MessageDlg(message, ui::MsgDlgType::Information, ui::mbOK);
  ErroValidacao = 1;
}

// The number at positions a to b (1-based, inclusive) of a line; EConvertError when there is none.
int64_t NumberAt(const std::string& line, long a, long b) {
  return StrToInt(Utf8Copy(line, a, b - a + 1));
}

const char* const kTraillerFinal =
    "Problemas com o final do arquivo, faltando o registro Trailler! Tente gerá-lo novamente!";
const char* const kFaltandoLinhas = "Faltando linhas no arquivo, tente gerá-lo novamente!";

std::string TraillerLinha(size_t n) {
  return "Problemas com o registro Trailler(linha " + IntToStr(static_cast<int64_t>(n)) +
         ")! Tente gerá-lo novamente!";
}

// Header checks; false when a header fault ends the validation.
bool CheckHeader(const Rules& r, const std::vector<std::string>& lines) {
  const std::string line1 = lines.empty() ? std::string() : lines[0];
  if (r.Cnab240Checked()) {
    if (NumberAt(line1, 1, 3) != r.bank || NumberAt(line1, 8, 8) != 0) {
      Fault("Problemas com o Header do arquivo, tente gerá-lo novamente!");
      return false;
    }
    const std::string line2 = lines.size() > 1 ? lines[1] : std::string();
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

// Trailer checks on the lines after the header lines; every remaining line gives its numbers,
// the last one read is checked. With no line left the values stay at zero and every rule fails.
void CheckTrailer(const Rules& r, const std::vector<std::string>& lines) {
  const size_t n = lines.size();
  const size_t first = r.Cnab240Checked() ? 2 : 1;
  int64_t kind = 0, count = 0;
  std::string prefix;
  const std::string* last = nullptr;
  for (size_t i = first; i < n; ++i) {
    const std::string& l = lines[i];
    last = &l;
    if (r.Cnab240Checked()) {
      kind = NumberAt(l, 8, 8);
    } else if (r.Pagfor()) {
      kind = NumberAt(l, 1, 1);
      count = NumberAt(l, 495, 500);
    } else if (r.Unibanco()) {
      kind = NumberAt(l, 1, 1);
      count = NumberAt(l, 315, 320);
    } else if (r.Citibank()) {
      prefix = Utf8Left(l, 3);
    }
  }
  const auto lines_n = static_cast<int64_t>(n);
  if (r.bank == 1 || r.bank == 399) {
    if (kind != 9) Fault(kTraillerFinal);
  } else if (r.Cnab240Checked()) {
    if (kind != 9) Fault(TraillerLinha(n));
  } else if (r.Pagfor()) {
    if (kind != 9) Fault(kTraillerFinal);
    if (count != lines_n) Fault(kFaltandoLinhas);
  } else if (r.Unibanco()) {
    if (kind != 9) Fault(TraillerLinha(n));
    if (count != lines_n) Fault(kFaltandoLinhas);
  } else if (r.Citibank()) {
    // The count is read from a "TRL" line only; with no line at all both rules fail.
    if (prefix != "TRL") Fault(TraillerLinha(n));
    if (last == nullptr || (prefix == "TRL" && NumberAt(*last, 4, 18) + 1 != lines_n))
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

void ValidaArquivoRemessa(PasswordDialog& senha, int codigo_banco, const std::string& leiaute) {
  const Rules r{codigo_banco, leiaute};

  const std::vector<std::string> lines = ReadAllLines(ArquivoRemessa);

  for (size_t i = 0; i < lines.size(); ++i) {
    if (!r.LengthOk(lines[i])) {
      Fault("Arquivo com erro na linha " + IntToStr(static_cast<int64_t>(i + 1)) +
            " (Tamanho inválido)." + CR + "Tente gerá-lo novamente!");
      break;
    }
  }

  if (!CheckHeader(r, lines)) return;
  CheckTrailer(r, lines);
  CheckCount(r, senha, lines.size());

  if (FormatFloat("0.00", senha.valor_total_gerado) != FormatFloat("0.00", senha.valor_total))
    Fault(std::string("O Valor Total a Pagar não confere com a soma ") + CR +
          "dos valores de pagamento de cada título!");
}

}  // namespace kb::remittance
