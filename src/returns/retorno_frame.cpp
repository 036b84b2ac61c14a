// The return-file run shared by every reader: the host form's result, the file, the item
// lookup, the result rows and the end of the run.
#include "returns/retorno_frame.h"

#include <algorithm>

#include "frame/data_module.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui_driver.h"

namespace kb::returns {

// ---------------------------------------------------------------------------------------------
// Record

void Record::Assign(std::string line) {
  line_ = std::move(line);
  offsets_.clear();
  const bool ascii = std::all_of(line_.begin(), line_.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return;
  for (uint32_t i = 0; i < line_.size(); ++i) {
    // A character starts at every byte that is not a UTF-8 continuation byte.
    if ((static_cast<unsigned char>(line_[i]) & 0xC0) != 0x80) offsets_.push_back(i);
  }
}

size_t Record::Length() const { return offsets_.empty() ? line_.size() : offsets_.size(); }

std::string Record::Raw(int pos, int len) const {
  if (len <= 0) return {};
  const size_t start = static_cast<size_t>(std::max(pos, 1) - 1);
  const size_t length = Length();
  if (start >= length) return {};
  const size_t count = std::min(static_cast<size_t>(len), length - start);
  if (offsets_.empty()) return line_.substr(start, count);
  const size_t from = offsets_[start];
  const size_t to = start + count < length ? offsets_[start + count] : line_.size();
  return line_.substr(from, to - from);
}

std::string Record::Field(int pos, int len) const { return Trim(Raw(pos, len)); }

// ---------------------------------------------------------------------------------------------
// Conversions

namespace convert {

std::optional<double> Number(const char* column, const std::string& text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  if (!TryStrToFloat(text, value))
    throw EConvertError(std::string(column) + ": '" + text + "' não é um número válido");
  return value;
}

double Amount(const char* column, const std::string& text) {
  double value = 0;
  if (!TryStrToFloat(text, value))
    throw EConvertError(std::string(column) + ": '" + text + "' não é um valor válido");
  return value / 100;
}

namespace {
// DDMMYYYY rearranged as the short date text "DD/MM/YYYY".
std::string DateText(const std::string& text) {
  return Utf8Copy(text, 1, 2) + "/" + Utf8Copy(text, 3, 2) + "/" + Utf8Copy(text, 5, 4);
}
}  // namespace

TDateTime Date(const char* column, const std::string& text) {
  TDateTime value = 0;
  if (!TryStrToDate(DateText(text), value))
    throw EConvertError(std::string(column) + ": '" + text + "' não é uma data válida");
  return value;
}

std::optional<TDateTime> DateOrEmpty(const std::string& text) {
  TDateTime value = 0;
  if (text == "00000000" || !TryStrToDate(DateText(text), value)) return std::nullopt;
  return value;
}

bool Reference(const std::string& text, double& out) { return TryStrToFloat(text, out); }

}  // namespace convert

// ---------------------------------------------------------------------------------------------
// ReturnRun

namespace {
constexpr size_t kSkippedShown = 20;  // lines named in the closing warning
}

ReturnRun::ReturnRun(ReturnForm*& form) : form_(form) {}

ReturnRun::~ReturnRun() = default;

void ReturnRun::Begin() {
  ReturnForm& f = form();
  // Until the end rule says otherwise there is nothing to process: a run that ends early never
  // leaves the button of an earlier run enabled over this run's rows.
  f.b_processa->Enabled = false;

  db::Query& q = *f.Q_Retorno;
  q.Close();
  q.Open();
  if (!q.IsEmpty()) q.Delete();  // the template row

  const std::string path = f.Edit2->Text;
  file_.Reset(path);
  std::string line;
  lines_ = 0;
  while (file_.ReadLn(line)) ++lines_;
  file_.Close();
  f.Repaint();
  file_.Reset(path);
  line_number_ = 0;
}

bool ReturnRun::ReadLine(Record& record) {
  std::string line;
  if (!file_.IsOpen() || !file_.ReadLn(line)) {
    record.Assign({});
    return false;
  }
  ++line_number_;
  record.Assign(std::move(line));
  return true;
}

bool ReturnRun::Eof() { return !file_.IsOpen() || file_.Eof(); }

void ReturnRun::Refuse(const std::string& message) {
  ui::MessageDlg(message, ui::MsgDlgType::Warning, ui::mbOK);
  file_.Close();
  throw EAbort();
}

std::optional<Item> ReturnRun::LookUp(const StringList& sql, double sequencial) {
  try {
    db::Query q(&frame::Data_Base());
    q.SQL = sql;
    q.ParamByName("sequencial").SetAsFloat(sequencial);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    Item item;
    if (db::Field* f = q.FindField("sequencial_titulo_pagar")) item.sequencial_titulo_pagar = f->Value();
    if (db::Field* f = q.FindField("id_titulo_pagar_modalidade")) item.id_titulo_pagar_modalidade = f->Value();
    return item;
  } catch (const Exception& e) {
    Skip(std::string("erro ao localizar o item: ") + e.what());
    return std::nullopt;
  }
}

void ReturnRun::WriteRow(const ResultRow& row) {
  db::Query& q = *form().Q_Retorno;
  q.Append();
  try {
    auto number = [&q](const char* name, const std::optional<double>& v) {
      if (v) q.FieldByName(name).SetAsFloat(*v);
    };
    auto text = [&q](const char* name, const std::string& v) {
      if (!v.empty()) q.FieldByName(name).SetAsString(v);
    };
    auto date = [&q](const char* name, const std::optional<TDateTime>& v) {
      if (v) q.FieldByName(name).SetAsDateTime(*v);
    };
    number("ID", row.id);
    text("SITUACAO", row.situacao);
    text("CGC", row.cgc);
    text("FORNECEDOR", row.fornecedor);
    number("BANCO", row.banco);
    text("AGENCIA", row.agencia);
    text("DIGITO_AGENCIA", row.digito_agencia);
    number("CONTA_CORRENTE", row.conta_corrente);
    text("DIGITO_CONTA_CORRENTE", row.digito_conta_corrente);
    text("NUMERO_PAGAMENTO", row.numero_pagamento);
    number("VALOR_DOCUMENTO", row.valor_documento);
    number("VALOR_PAGAMENTO", row.valor_pagamento);
    number("TIPO_DOCUMENTO", row.tipo_documento);
    number("FORMA_PAGAMENTO", row.forma_pagamento);
    date("DATA_VENCIMENTO", row.data_vencimento);
    date("DATA_PAGAMENTO", row.data_pagamento);
    static const char* const kIr[5] = {"IR1", "IR2", "IR3", "IR4", "IR5"};
    for (int i = 0; i < 5; ++i) text(kIr[i], row.ir[i]);
    text("NUMERO_TITULO", row.numero_titulo);
    text("TIPO", row.tipo);
    number("CODIGO_BANCO", row.codigo_banco);
    number("ID_TITULO_PAGAR_MODALIDADE", row.id_titulo_pagar_modalidade);
    number("PROCESSAR", row.processar);
    number("AGENDAMENTO", row.agendamento);

    // The summary of the destination, from the columns as the dataset gives them back.
    auto back = [&q](const char* name) { return q.FieldByName(name).AsString(); };
    std::string total = back("BANCO") + "/";
    if (row.account_form) {
      total += back("AGENCIA") + "-" + back("DIGITO_AGENCIA") + "/" + back("CONTA_CORRENTE") +
               "-" + back("DIGITO_CONTA_CORRENTE");
    } else {
      total += back("FORNECEDOR");
    }
    q.FieldByName("CAMPO_TOTAL").SetAsString(total);
    q.Post();
  } catch (...) {
    q.Cancel();
    throw;
  }
  ++rows_;
  if (row.situacao == kStatusRejeitado) rejected_ = true;
}

void ReturnRun::Skip(const std::string& reason) { skipped_.push_back({line_number_, reason}); }

void ReturnRun::SetKind(int tipo, const char* caption) {
  form().tipo_arquivo_retorno = tipo;
  form().Label8->Caption = caption;
}

void ReturnRun::Finish(bool enable_processa) {
  file_.Close();
  ReturnForm& f = form();
  f.Q_Retorno->First();
  f.b_processa->Enabled = enable_processa;
  if (skipped_.empty()) return;

  std::string text = "Atenção! " + IntToStr(static_cast<int64_t>(skipped_.size())) +
                     " registro(s) do arquivo de retorno não puderam ser lidos e ficaram fora "
                     "do resultado:";
  for (size_t i = 0; i < skipped_.size() && i < kSkippedShown; ++i)
    text += "\nLinha " + IntToStr(skipped_[i].line) + ": " + skipped_[i].reason;
  if (skipped_.size() > kSkippedShown)
    text += "\n... e mais " + IntToStr(static_cast<int64_t>(skipped_.size() - kSkippedShown)) +
            " registro(s).";
  ui::MessageDlg(text, ui::MsgDlgType::Warning, ui::mbOK);
}

}  // namespace kb::returns
