// The CNAB 240 payment return reader: the run every CNAB 240 member shares, and the generic,
// Banco do Brasil, Bradesco and Banco Real members, which differ only in a few points.
#include "returns/cnab240.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "common/rotinas.h"
#include "platform/errors.h"
#include "platform/format.h"

namespace kb::returns::cnab240 {

namespace {

[[gnu::hot]] const Segment* FindSegment(const Member& m, const Record& r) {
  const std::string_view code = r.FieldView(14, 1);
  if (code.size() != 1) return nullptr;
  for (const Segment& s : m.segments)
    if (s.code == code[0] && (!s.form || r.Is(18, s.form))) return &s;
  return nullptr;
}

[[gnu::hot]] bool IsJ52(J52 rule, const Record& r) {
  if (r.FieldView(18, 2) != "52") return false;
  switch (rule) {
    case J52::BlankMovement: return r.FieldView(15, 1).empty();
    case J52::Any: return true;
    case J52::None: return false;
  }
  return false;
}

// The number looked up for the reference; false when the member finds no item for it.
[[gnu::hot]] bool ReferenceNumber(Reference rule, std::string_view reference, double& out) {
  switch (rule) {
    case Reference::Digits:
      return convert::Reference(common::SomenteNumeros(reference), out);
    case Reference::DigitsValue:
      if (!convert::Reference(common::SomenteNumeros(reference), out)) out = 0;
      return true;
    case Reference::Plain:
      return convert::Reference(reference, out);
  }
  return false;
}

[[gnu::hot]] std::string NumeroPagamento(Reference rule, std::string_view reference, double number) {
  switch (rule) {
    case Reference::Digits: return common::SomenteNumeros(reference);
    case Reference::DigitsValue: return FloatToStr(number);
    case Reference::Plain: return std::string(reference);
  }
  return std::string(reference);
}

[[gnu::hot]] bool AnyCode(const std::array<std::string, 5>& ir, const char* code) {
  return std::find(ir.begin(), ir.end(), code) != ir.end();
}

// The status of a matched row from its payment date and codes.
[[gnu::hot]] void SetStatus(const Member& m, const Record& r, const Segment& s, ResultRow& row) {
  const std::string_view pagamento = r.FieldView(s.pagamento.at, s.pagamento.len);
  if (pagamento == "00000000") return;
  bool ok = false;
  switch (m.status) {
    case Status::FirstCode:
      if (pagamento.empty()) return;
      ok = row.ir[0] == "00" || row.ir[0] == "BD";
      row.agendamento = row.ir[0] == "BD" ? 1 : 0;
      break;
    case Status::FirstCodeNoAgenda:
      ok = row.ir[0] == "00" || row.ir[0] == "BD";
      break;
    case Status::AnyCode:
      ok = AnyCode(row.ir, "00") || AnyCode(row.ir, "BD");
      break;
  }
  if (ok) {
    row.situacao = kStatusOk;
    row.data_pagamento = convert::Date("DATA_PAGAMENTO", pagamento);
  } else {
    row.situacao = kStatusRejeitado;
  }
}

// The result row of a matched detail, into a row cleared but for its codes (ir). Raises
// EConvertError when a field does not convert.
[[gnu::hot]] void BuildRow(const Member& m, const Record& r, const Segment& s, int k,
              std::string_view reference, double number, const std::string& forma_pagamento,
              const Item& item, ResultRow& row) {
  auto view = [&r](Pos p) { return r.FieldView(p.at, p.len); };
  row.id = k;
  row.fornecedor = view(s.fornecedor);
  row.banco = convert::Number("BANCO", view(s.banco));
  row.account_form = s.destination == Destination::Account ||
                     (s.destination == Destination::AccountOfBank && row.banco &&
                      *row.banco == s.account_bank);
  if (row.account_form) {
    row.agencia = view(s.agencia);
    row.digito_agencia = view(s.digito_agencia);
    row.conta_corrente = convert::Number("CONTA_CORRENTE", view(s.conta_corrente));
    row.digito_conta_corrente = view(s.digito_conta_corrente);
  }
  row.numero_pagamento = NumeroPagamento(m.reference, reference, number);
  row.tipo = "D";
  row.tipo_documento = 0;
  row.forma_pagamento = convert::Number("FORMA_PAGAMENTO", forma_pagamento);
  row.valor_documento = convert::Amount("VALOR_DOCUMENTO", view(s.valor_documento));
  row.valor_pagamento = convert::Amount("VALOR_PAGAMENTO", view(s.valor_pagamento));
  row.numero_titulo = item.sequencial_titulo_pagar.AsString();
  if (!item.id_titulo_pagar_modalidade.IsNull())
    row.id_titulo_pagar_modalidade = item.id_titulo_pagar_modalidade.AsFloat();
  row.data_vencimento = convert::DateOrEmpty(view(s.vencimento));
  SetStatus(m, r, s, row);
  row.codigo_banco = convert::Number("CODIGO_BANCO", r.FieldView(1, 3));
}

// The segment of a detail (record type "3") whose item is looked up; none for any other record
// and for a J-52 the member passes over.
[[gnu::hot]] const Segment* DetailSegment(const Member& m, const Record& r) {
  if (!r.Is(8, "3")) return nullptr;
  const Segment* segment = FindSegment(m, r);
  if (!segment || (segment->code == 'J' && IsJ52(m.j52, r))) return nullptr;
  return segment;
}

// The reference numbers of the file's details, for the items looked up ahead: taken from the
// lines as they are counted (as the file holds them; a reference that is no number there is
// none in the decoded line either).
[[gnu::hot]] void AddAheadKey(const Member& m, const Record& record, std::vector<double>& keys) {
  const Segment* segment = DetailSegment(m, record);
  if (!segment) return;
  double number = 0;
  if (ReferenceNumber(m.reference, record.FieldView(segment->reference.at, segment->reference.len), number))
    keys.push_back(number);
}

// A member's item lookup as the run gives it to the database, and the same items over a range
// (ItemRangeSql): made once a process for each lookup text, as every run of the member asks
// for the same.
struct Statements {
  StringList lookup, range;
};
const Statements& StatementsOf(const std::vector<std::string>& lookup) {
  static std::mutex mutex;
  static std::map<std::vector<std::string>, Statements> made;
  const std::lock_guard<std::mutex> lock(mutex);
  auto it = made.find(lookup);
  if (it == made.end()) {
    Statements s;
    for (const std::string& line : lookup) s.lookup.Add(line);
    s.range = ItemRangeSql(lookup);
    it = made.emplace(lookup, std::move(s)).first;
  }
  return it->second;
}

}  // namespace

Layout LayoutOfSegments(std::string_view segment_codes, std::function<bool(const Record&)> is_record) {
  std::string codes;  // each once, in the order given
  for (const char c : segment_codes)
    if (codes.find(c) == std::string::npos) codes += c;
  std::string list = "segmento" + std::string(codes.size() > 1 ? "s " : " ");
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) list += i + 1 == codes.size() ? " ou " : ", ";
    list += codes[i];
  }
  return {"CNAB 240", list, std::move(is_record)};
}

[[gnu::hot]] void Run(const Member& m, ReturnForm*& form) {
  if (m.kind != Kind::Payments) form->tipo_arquivo_retorno = 1;
  ReturnRun run(form);
  const Statements& statements = StatementsOf(m.sql);
  const StringList& sql = statements.lookup;
  // The items of the file's details looked up ahead, when the lookup is the items' own.
  const StringList& range = statements.range;
  std::vector<double> keys;
  std::string codes;  // of the member's segments
  for (const Segment& s : m.segments) codes += s.code;
  const Layout layout =
      LayoutOfSegments(codes, [&m](const Record& r) { return IsDetail(r) && FindSegment(m, r); });
  if (range.Empty()) {
    run.Begin(layout, kMsgLeiaute);
  } else {
    run.Begin(layout, kMsgLeiaute, [&](const Record& line) { AddAheadKey(m, line, keys); });
  }

  Record record;
  run.ReadLine(record);  // the file header
  if (!IsFileHeader(record)) run.Refuse(kMsgLeiaute);
  if (m.refuses_remittance && record.Is(143, "1")) run.Refuse(kMsgArquivoRemessa);
  run.CheckBank(record, kBancoDoArquivo, m.bank, m.export_name, m.own_readers);
  run.FileAccount(record, kContaDoArquivo);
  run.RequireRecords();
  if (m.kind == Kind::Payments) run.SetKind(0, kCaptionPagamentos);

  if (run.lines() >= static_cast<int>(ReturnRun::kAheadFrom) && !range.Empty())
    run.LookUpAhead(sql, range, keys);

  std::string forma_pagamento;  // of the current batch; empty before the first batch header
  bool payment_seen = false;
  int k = 0;  // details looked up, a damaged one among them in its place
  auto looked_up = [&m](const Record& r) { return DetailSegment(m, r) != nullptr; };
  ResultRow row;  // each chosen detail's, cleared for it: its texts' room kept
  while (k < run.lines() - 2 && run.ReadRecord(record, k, looked_up)) {
    const std::string_view tipo = record.FieldView(8, 1);
    if (tipo == "1") {
      forma_pagamento = record.FieldView(12, 2);
      continue;
    }
    const Segment* segment = DetailSegment(m, record);
    if (!segment) continue;

    row.Clear();
    for (int i = 0; i < 5; ++i) row.ir[i] = record.FieldView(231 + 2 * i, 2);
    const bool paid = AnyCode(row.ir, "00");
    if (m.kind == Kind::PerRecord) {
      run.SetKind(paid ? 0 : 1, paid ? kCaptionPagamentos : kCaptionAgendamento);
    } else if (m.kind == Kind::Sticky && paid) {
      run.SetKind(0, kCaptionPagamentos);
    }
    payment_seen = payment_seen || paid;

    const std::string_view reference = record.FieldView(segment->reference.at, segment->reference.len);
    double number = 0;
    const bool convertible = ReferenceNumber(m.reference, reference, number);
    ++k;
    if (!convertible || run.Answered("D", number)) continue;
    const std::optional<Item> item = run.LookUp(sql, number);
    if (!item) continue;

    try {
      BuildRow(m, record, *segment, k, reference, number, forma_pagamento, *item, row);
    } catch (const EConvertError& e) {
      run.Skip(std::string("segmento ") + segment->code + ", referência " + std::string(reference) +
               ": " + e.what());
      continue;
    }
    run.WriteRow(row, number);
  }

  switch (m.end) {
    case End::Enabled:
      run.Finish(true);
      break;
    case End::PaymentOrRejected:
      // The caption follows the file's final kind, so that it never names a kind the run
      // did not end with.
      if (payment_seen) {
        run.SetKind(0, kCaptionPagamentos);
      } else {
        run.SetKind(1, kCaptionAgendamento);
      }
      run.Finish(payment_seen || run.any_rejected());
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// The members of the generic design.

namespace {

constexpr const char* kItemColumns =
    " sequencial_titulo_pagar, id_titulo_pagar_modalidade, sequencial_pagamento"
    " from kemto_fin.item_pagamento_eletronico ";
constexpr const char* kNotReturned = "   and (retorno <> 'O' or retorno is null) ";

std::vector<std::string> LookupSql(const char* tag) {
  return {std::string("Select ") + tag + " rownum," + kItemColumns,
          " where sequencial_item_pagamento = :sequencial ", kNotReturned};
}

using D = Destination;

// code, reference, fornecedor, banco, agencia, digito agencia, conta, digito conta,
// valor documento, valor pagamento, vencimento, pagamento, destination, account bank
const std::vector<Segment> kSegmentos = {
    {'A', {74, 20}, {44, 30}, {21, 3}, {24, 5}, {29, 1}, {30, 12}, {42, 1},
     {163, 15}, {163, 15}, {94, 8}, {155, 8}, D::Account},
    {'J', {183, 20}, {62, 30}, {18, 3}, {}, {}, {}, {},
     {153, 15}, {153, 15}, {92, 8}, {145, 8}, D::Name},
    {'O', {123, 20}, {62, 30}, {18, 3}, {38, 4}, {}, {42, 7}, {},
     {108, 15}, {108, 15}, {92, 8}, {100, 8}, D::AccountOfBank, 356},
    {'N', {18, 20}, {58, 30}, {1, 3}, {}, {}, {}, {},
     {96, 15}, {96, 15}, {88, 8}, {88, 8}, D::Account},
};

// Banco Real takes segment A's amount from 120 and its scheduled date from 94.
std::vector<Segment> RealSegments() {
  std::vector<Segment> segments = kSegmentos;
  Segment& a = segments[0];
  a.valor_documento = a.valor_pagamento = {120, 15};
  a.pagamento = {94, 8};
  return segments;
}

// The bank and the export of each member of one bank here (below).
constexpr OwnReader kBrasilReader{1, "ex_processar_retorno_brasil"};
constexpr OwnReader kBradescoCnab240Reader{237, "ex_processar_retorno_bradescocnab240"};
constexpr OwnReader kRealReader{356, "ex_processar_retorno_real"};

// The banks whose CNAB 240 payment returns have a reader of their own: the generic reader reads
// none of their files.
const OwnReader* const kOwnReaders[] = {&kBrasilReader, &kSantanderReader,
                                        &kBradescoCnab240Reader, &kItauReader,
                                        &kRealReader, &kHsbcReader};

const Member kCnab240 = {
    .routine = "ProcessarRetornoCNAB240",
    .sql = LookupSql("/*PRG #8027*/"),
    .segments = kSegmentos,
    .j52 = J52::BlankMovement,
    .reference = Reference::Digits,
    .kind = Kind::Payments,
    .status = Status::FirstCode,
    .end = End::Enabled,
    .refuses_remittance = false,
    .export_name = "ex_processar_retorno_cnab240",
    .own_readers = kOwnReaders,
};
// The generic reader's row under another routine and export, for one bank, with the rules
// given changed.
Member Like(const Member& base, const char* routine, const OwnReader& reader, J52 j52,
            Reference reference) {
  Member m = base;
  m.routine = routine;
  m.bank = reader.bank;
  m.export_name = reader.export_name;
  m.own_readers = {};
  m.j52 = j52;
  m.reference = reference;
  return m;
}
// Banco do Brasil reads as the generic reader; Bradesco passes over every J-52 and looks up the
// reference's digits as a number.
const Member kBrasil =
    Like(kCnab240, "ProcessarRetornoBrasil", kBrasilReader, J52::BlankMovement, Reference::Digits);
const Member kBradescoCnab240 = Like(kCnab240, "ProcessarRetornoBradescoCNAB240",
                                     kBradescoCnab240Reader, J52::Any, Reference::DigitsValue);
const Member kReal = {
    .routine = "ProcessarRetornoREAL",
    .sql = LookupSql("/*PRG #7967*/"),
    .segments = RealSegments(),
    .j52 = J52::None,
    .reference = Reference::Plain,
    .kind = Kind::Payments,
    .status = Status::FirstCodeNoAgenda,
    .end = End::Enabled,
    .refuses_remittance = false,
    .bank = kRealReader.bank,
    .export_name = kRealReader.export_name,
};

}  // namespace

std::vector<std::string> ItemLookupSql(const char* tag) { return LookupSql(tag); }

StringList ItemRangeSql(const std::vector<std::string>& lookup) {
  // The tag of a text LookupSql made, between "Select " and " rownum,".
  if (lookup.size() != 3 || lookup[0].rfind("Select ", 0) != 0) return {};
  const size_t end = lookup[0].find(" rownum,");
  if (end == std::string::npos) return {};
  const std::string tag = lookup[0].substr(7, end - 7);
  if (LookupSql(tag.c_str()) != lookup) return {};
  return {"Select " + tag + " sequencial_item_pagamento," + kItemColumns,
          " where sequencial_item_pagamento between :primeiro and :ultimo ", kNotReturned};
}

}  // namespace kb::returns::cnab240

namespace kb::returns {

void ProcessarRetornoCNAB240(ReturnForm*& form) { cnab240::Run(cnab240::kCnab240, form); }
void ProcessarRetornoBrasil(ReturnForm*& form) { cnab240::Run(cnab240::kBrasil, form); }
void ProcessarRetornoBradescoCNAB240(ReturnForm*& form) {
  cnab240::Run(cnab240::kBradescoCnab240, form);
}
void ProcessarRetornoREAL(ReturnForm*& form) { cnab240::Run(cnab240::kReal, form); }

}  // namespace kb::returns
