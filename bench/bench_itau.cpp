// The Itaú CNAB 240 remittance on a database in a temporary folder with three payments of
// 100 000, 10 000 and 1 000 items (credits, TEDs, Itaú and other banks' boletos in turns):
// - BM_ItauExportVsFloor: the export of each payment as the host calls it, against two floors
//   measured in the same run on the same 100 000 items: (a) SQLite stepping the item query and
//   reading every column on a plain prepared statement, (b) the same records formatted from
//   plain structs by straightforward code and written to a file, put on the disk with its
//   folder's entry as the run makes its file durable. Reports export_vs_floor = export ÷ (a + b),
//   open_vs_floor = the host's opening of the payment ÷ (a), the time per item of each payment
//   against the 100 000 (scale_1k, scale_10k; each less its floor of writing and syncing its own
//   file's bytes), the bytes each held item row takes (row_bytes) and the page faults of the
//   1 000-item export (page_faults_1k);
// - BM_ItauAutocommitVsFloor: the 100 000-item export with the connection in autocommit, as
//   "kemto-bank run" calls it (the host's opening outside any transaction too), against the same
//   floors (autocommit_vs_floor);
// - the record writing alone over the items held in memory, its floor of plain lines, and the
//   check of the written file alone.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/rotinas.h"
#include "exports/exports.h"
#include "frame/data_module.h"
#include "frame/library.h"
#include "frame/remessa_pendente.h"
#include "host/payment_form.h"
#include "platform/datetime.h"
#include "platform/db/db.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "platform/ui/scripted_ui.h"
#include "remittance/itau_cnab240.h"
#include "remittance/remessa_log.h"
#include "processor.h"
#include "remittance_bench.h"
#include "sizes.h"

namespace {

namespace fs = std::filesystem;
using kb::record::MemoryRow;

const int kItens = kbbench::Size(100000, 400);
// The three payments: number and items.
struct PaymentSize {
  int pagamento;
  int itens;
};
const PaymentSize kSizes[] = {{1, kItens}, {2, kbbench::Size(10000, 200)}, {3, kbbench::Size(1000, 100)}};

using kbbench::PeakMemoryKb;
using kbbench::ResetPeakMemory;

// The items of one payment, from item key `first` on: credits to Itaú accounts (01), TEDs (41),
// Itaú boletos (30) and other banks' boletos (31) in turns, every eleventh title two days late.
std::string PaymentSql(int pagamento, int first, int count) {
  const std::string last = std::to_string(first + count - 1);
  const std::string from = std::to_string(first);
  return "INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, "
         "DATA_PAGAMENTO, SEQUENCIAL_CONTA_CORRENTE) VALUES (" +
         std::to_string(pagamento) + ", " + std::to_string(pagamento) +
         ", '2024-03-15 00:00:00', 1);\n"
         "WITH RECURSIVE N(I) AS (SELECT " + from + " UNION ALL SELECT I + 1 FROM N WHERE I < " + last + ") "
         "INSERT INTO KEMTO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, NUMERO_TITULO, "
         "DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, MULTA, MORA_DIARIA) SELECT I, 1 + I % 500, 'NF ' || I, "
         "CASE WHEN I % 11 = 0 THEN '2024-03-13 00:00:00' ELSE '2024-03-15 00:00:00' END, "
         "'2024-03-15 00:00:00', 100 + I % 9000, 2.00, 0.25 FROM N;\n"
         "WITH RECURSIVE N(I) AS (SELECT " + from + " UNION ALL SELECT I + 1 FROM N WHERE I < " + last + ") "
         "INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
         "SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO, LINHA_DIGITAVEL_BOLETO) "
         "SELECT I, " + std::to_string(pagamento) + ", I, "
         "CASE I % 4 WHEN 0 THEN '01' WHEN 1 THEN '41' WHEN 2 THEN '30' ELSE '31' END, '20', "
         "100 + I % 9000, CASE I % 4 "
         "WHEN 2 THEN '34191.09008 00432.151504 06789.070007 2 96540000009750' "
         "WHEN 3 THEN '23793.45602 90000.001231 45001.234504 5 96660000050000' END FROM N;\n";
}

// The payments in a database folder: an Itaú account and 500 suppliers (with valid CNPJs, checked).
struct Payment {
  fs::path dir = fs::temp_directory_path() / ("kb_bench_itau_" + std::to_string(::getpid()));
  std::unique_ptr<kb::db::Connection> connection;

  Payment() {
    fs::remove_all(dir);
    fs::create_directories(dir / "remessa");
    connection = kb::db::Connection::CreateFolder((dir / "erp").string(), false);
    std::string sql =
        "INSERT INTO KEMTO.CONFIG_KEMTO (VALIDAR_CNPJ_CPF) VALUES (1);\n"
        "INSERT INTO KEMTO_FIN.BANCO (CODIGO_BANCO, NOME, CODIGO_ISPB, LEIAUTE_PAGFOR) VALUES "
        "(341, 'ITAU UNIBANCO S.A.', '60701190', 'CNAB 240'), (237, 'BANCO BRADESCO S.A.', '60746948', 'CNAB 240');\n"
        "INSERT INTO KEMTO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) VALUES (1, 341, '0501');\n"
        "INSERT INTO KEMTO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO_CONTA) "
        "VALUES (1, 1, '12345', '6');\n"
        "INSERT INTO KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, DIRETORIO_ARQUIVO_REMESSA, "
        "TIPO_INSCRICAO_EMPRESA, CNPJ_EMPRESA, RAZAO_SOCIAL_EMPRESA, ENDERECO, CIDADE, CEP, COMPLEMENTO_CEP, UF) VALUES "
        "(1, '" + (dir / "remessa").string() + "', 2, '11.222.333/0001-81', 'Kemto Indústria e Comércio Ltda', "
        "'Av. Paulista, 1578', 'São Paulo', '01310', '200', 'SP');\n"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 500) "
        "INSERT INTO KEMTO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, TIPO_PESSOA, RAZAO_SOCIAL, CGC, ENDERECO, "
        "NUMERO_ENDERECO, BAIRRO, CIDADE, CEP, UF, EMAIL, CODIGO_BANCO, CODIGO_AGENCIA, CONTA_CORRENTE, "
        "DIGITO_CONTA_CORRENTE) SELECT I, 'J', 'Fornecedor São João de Ávila ' || I, '45.321.876/0001-78', "
        "'Rua Voluntários da Pátria', '1200', 'Santana', 'São Paulo', '02011-000', 'SP', "
        "'financeiro@fornecedor.com.br', CASE I % 2 WHEN 0 THEN 341 ELSE 237 END, '1234', "
        "CASE I % 2 WHEN 0 THEN '56789' ELSE '0012345' END, '7' FROM N;\n";
    int first = 1;
    for (const PaymentSize& size : kSizes) {
      sql += PaymentSql(size.pagamento, first, size.itens);
      first += size.itens;
    }
    connection->ExecScript(sql);
  }
  ~Payment() {
    connection.reset();
    fs::remove_all(dir);
  }

  // Back to unsent payments without files, for the next run.
  void Reset() {
    connection->ExecScript(
        "UPDATE KEMTO_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL;\n");
    for (const auto& entry : fs::directory_iterator(dir / "remessa")) fs::remove(entry.path());
  }
  std::string FilePath() const { return (dir / "remessa" / "PG140300.REM").string(); }
};

Payment& ThePayment() {
  static Payment payment;
  return payment;
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// ---------------------------------------------------------------------------------------------
// The export as the host calls it, with the library started and the payment form's datasets
// opened by the host (timed apart): inside a transaction of the host's, or with the connection in
// autocommit, as "kemto-bank run" calls it (the run then holds transactions of its own: its
// checks, and from its write lock to the commit that records the payment as sent).

struct ExportTimes {
  double host_open_ms = 0;
  double export_ms = 0;
  double row_bytes = 0;  // of each item row the host's Q_Arquivo holds
  long page_faults = 0;  // the process's minor page faults during the export
  std::chrono::steady_clock::time_point export_start, export_end;
  bool sent = false;
};

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

ExportTimes RunExport(Payment& payment, const PaymentSize& size, bool host_transaction = true) {
  payment.Reset();
  ExportTimes times;
  kb::ui::ScriptedUi ui;
  kb::ui::ScopedUi scope(ui);
  ui.ExpectMessageContaining(kb::ui::MsgDlgType::Information, " gerado !");
  if (host_transaction) payment.connection->StartTransaction();
  {
    kb::frame::Library library;
    DBSync(nullptr, payment.connection.get(), nullptr);
    kb::host::TF_Enviar_Pagamento_Banco form(&kb::frame::Data_Base());
    kb::host::TF_Enviar_Pagamento_Banco_Senha senha;
    auto start = std::chrono::steady_clock::now();
    form.LoadPayment(size.pagamento);
    times.host_open_ms = MsSince(start);
    times.row_bytes = static_cast<double>(form.Q_Arquivo->RowMemory()) / size.itens;
    kb::host::TF_Enviar_Pagamento_Banco* ref = &form;
    const long faults = MinorFaults();
    start = times.export_start = std::chrono::steady_clock::now();
    ex_gera_pagamento_eletronico_itau(&ref, &senha);
    times.export_end = std::chrono::steady_clock::now();
    times.export_ms = MsSince(start);
    times.page_faults = MinorFaults() - faults;
    LibExit();
  }
  if (host_transaction) payment.connection->Commit();
  times.sent = ui.Failures().empty() && ui.Pending().empty();
  return times;
}

// ---------------------------------------------------------------------------------------------
// Floor (b): the payment's records formatted from plain structs by straightforward code.

// The columns of an item the records of credits and boletos use.
struct PlainItem {
  std::string modalidade, sequencial, razao_favorecido, banco, agencia, conta, digito, cnpj,
      tipo_pessoa, endereco, bairro, cidade, cep, uf, email, digito_barra, fator, campo_livre,
      tipo_pagador, cnpj_pagador, razao_pagador, tipo_sacador, cnpj_sacador, razao_sacador;
  double valor_bruto = 0, valor_documento = 0, multa = 0, mora = 0, despesas = 0;
  int dias_atraso = 0;
  kb::TDateTime pagamento = 0, vencimento = 0;
};

struct PlainBatch {
  std::string finalidade, modalidade;
  std::vector<PlainItem> itens;
};

struct PlainPayment {
  std::string tipo_inscricao, cnpj, agencia, conta, digito, razao, endereco, cidade, cep,
      complemento_cep, uf;
  kb::TDateTime data_pagamento = 0;
  std::vector<PlainBatch> lotes;
};

PlainPayment ReadPlainPayment(Payment& payment) {
  kb::frame::Library library;
  DBSync(nullptr, payment.connection.get(), nullptr);
  PlainPayment plain;
  {
    kb::host::TF_Enviar_Pagamento_Banco form(&kb::frame::Data_Base());
    form.LoadPayment(1);
    kb::db::Query& p = *form.Q_Parametro;
    auto text = [](kb::db::Query& q, const char* name) { return q.FieldByName(name).AsString(); };
    plain.tipo_inscricao = text(p, "tipo_inscricao_empresa");
    plain.cnpj = text(p, "cnpj_empresa");
    plain.agencia = text(p, "codigo_agencia");
    plain.conta = text(p, "numero_conta");
    plain.digito = text(p, "digito_conta");
    plain.razao = text(p, "razao_social_empresa");
    plain.endereco = text(p, "endereco");
    plain.cidade = text(p, "cidade");
    plain.cep = text(p, "cep");
    plain.complemento_cep = text(p, "complemento_cep");
    plain.uf = text(p, "uf");
    plain.data_pagamento = form.Q_Pagamento->FieldByName("data_pagamento").AsDateTime();
    // The batches in the order of Q_Lote: by purpose, then modality.
    for (const char* m : {"01", "30", "31", "41"}) plain.lotes.push_back({"20", m, {}});
    kb::db::Query& a = *form.Q_Arquivo;
    for (a.First(); !a.Eof(); a.Next()) {
      PlainItem i;
      i.modalidade = text(a, "modalidade_pagamento");
      i.sequencial = text(a, "sequencial_item_pagamento");
      i.razao_favorecido = text(a, "razao_social_favorecido");
      i.banco = text(a, "codigo_banco_fornecedor");
      i.agencia = text(a, "codigo_agencia_fornecedor");
      i.conta = text(a, "conta_corrente");
      i.digito = text(a, "digito_conta_corrente");
      i.cnpj = text(a, "cnpj_favorecido");
      i.tipo_pessoa = text(a, "tipo_pessoa_favorecido");
      i.endereco = text(a, "endereco_fornecedor");
      i.bairro = text(a, "bairro_fornecedor");
      i.cidade = text(a, "cidade_fornecedor");
      i.cep = text(a, "cep_fornecedor");
      i.uf = text(a, "uf_fornecedor");
      i.email = text(a, "email_fornecedor");
      i.digito_barra = text(a, "digito_codigo_barra");
      i.fator = text(a, "fator_vencimento");
      i.campo_livre = text(a, "campo_livre");
      i.tipo_pagador = text(a, "tipo_pessoa_pagador");
      i.cnpj_pagador = text(a, "cnpj_cpf_pagador");
      i.razao_pagador = text(a, "razao_social_pagador");
      i.tipo_sacador = text(a, "tipo_pessoa_sacador");
      i.cnpj_sacador = text(a, "cnpj_cpf_sacador");
      i.razao_sacador = text(a, "razao_social_sacador");
      i.valor_bruto = a.FieldByName("valor_bruto").AsFloat();
      i.valor_documento = a.FieldByName("valor_documento").AsFloat();
      i.multa = a.FieldByName("multa").AsFloat();
      i.mora = a.FieldByName("valor_mora").AsFloat();
      i.despesas = a.FieldByName("despesas").AsFloat();
      i.dias_atraso = static_cast<int>(a.FieldByName("dias_atraso").AsInteger());
      i.pagamento = a.FieldByName("data_pagamento_sem_formato").AsDateTime();
      i.vencimento = a.FieldByName("data_vencimento_sem_formato").AsDateTime();
      for (PlainBatch& lote : plain.lotes)
        if (lote.modalidade == i.modalidade) lote.itens.push_back(std::move(i));
    }
  }
  LibExit();
  return plain;
}

// A record built by straightforward code: each field appended in turn, zeros on the left or
// blanks on the right up to its width, texts cut, upper-cased and folded with the text helpers.
class Line {
 public:
  Line() { text_.reserve(256); }
  const std::string& Text() const { return text_; }
  Line& Start(std::string_view s) {
    text_.assign(s);
    return *this;
  }
  Line& Put(std::string_view s) {
    text_.append(s);
    return *this;
  }
  Line& Fill(char c, size_t n) {
    text_.append(n, c);
    return *this;
  }
  Line& Z(std::string_view s, size_t n) {
    const size_t length = kb::Utf8Length(s);
    if (length < n) text_.append(n - length, '0');
    return Put(s);
  }
  Line& S(std::string_view s, size_t n) {
    const size_t length = kb::Utf8Length(s);
    Put(s);
    return length < n ? Fill(' ', n - length) : *this;
  }
  // Cut to n, upper case, accents folded, blanks to n.
  Line& Name(const std::string& s, size_t n) {
    return S(kb::common::TiraAcentos(kb::AnsiUpperCase(kb::Utf8Left(s, n))), n);
  }
  Line& Digits(const std::string& s, size_t n) { return Z(kb::Utf8Left(kb::common::SomenteNumeros(s), n), n); }
  Line& Number(long long value, size_t n) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return Z(std::string_view(digits, end - digits), n);
  }
  Line& Money(double value, size_t n) { return Number(std::llround(value * 100), n); }
  Line& Date(kb::TDateTime value) {
    const kb::DateParts d = kb::DecodeDateTime(value);
    return Number(d.day, 2).Number(d.month, 2).Number(d.year, 4);
  }
  Line& Time(kb::TDateTime value) {
    const kb::DateParts d = kb::DecodeDateTime(value);
    return Number(d.hour, 2).Number(d.minute, 2).Number(d.second, 2);
  }
  Line& Kind(const std::string& tipo) { return Put(tipo == "F" ? "1" : "2"); }

 private:
  std::string text_;
};

void WritePlainFile(const PlainPayment& p, const std::string& path) {
  kb::TextFileWriter file;
  file.Rewrite(path);
  Line l;
  auto company = [&] {
    l.Put(p.tipo_inscricao).Digits(p.cnpj, 14).Fill(' ', 20).Z(kb::Utf8Left(p.agencia, 5), 5).Put(" ");
    l.Z(kb::Utf8Left(p.conta, 12), 12).Put(" ").Z(kb::AnsiUpperCase(kb::Utf8Left(p.digito, 1)), 1);
    l.Name(p.razao, 30);
  };
  const kb::TDateTime now = kb::Clock::Now();
  l.Start("34100000      080");
  company();
  l.S("BANCO ITAU SA", 30).Fill(' ', 10).Put("1").Date(now).Time(now).Fill('0', 14).Fill(' ', 69);
  file.WriteLn(l.Text());
  int records = 1;
  int numero = 0;
  for (const PlainBatch& lote : p.lotes) {
    ++numero;
    l.Start("341").Number(numero, 4).Put("1C").Put(lote.finalidade).Put(lote.modalidade).Put("040 ");
    company();
    l.Fill(' ', 40).Name(p.endereco, 30).Fill('0', 5).Fill(' ', 15).Name(p.cidade, 20);
    l.Z(p.cep, 5).Z(p.complemento_cep, 3).Name(p.uf, 2).Fill(' ', 18);
    file.WriteLn(l.Text());
    int sequence = 0;
    double sum = 0;
    auto detail = [&](const char* segment) -> Line& {
      return l.Start("341").Number(numero, 4).Put("3").Number(++sequence, 5).Put(segment);
    };
    for (const PlainItem& i : lote.itens) {
      const double additions = i.despesas + (i.dias_atraso > 0 ? i.multa + i.mora : 0);
      auto segment_b = [&] {
        detail("B").Put("   ").Kind(i.tipo_pessoa).Digits(i.cnpj, 14).Name(i.endereco, 30).Fill(' ', 20);
        l.Name(i.bairro, 15).Name(i.cidade, 20).Z(kb::Utf8Left(kb::common::CEPNumerico(i.cep), 8), 8);
        l.S(kb::AnsiUpperCase(i.uf), 2).Name(i.email, 100).Fill(' ', 13);
        file.WriteLn(l.Text());
      };
      if (lote.modalidade == "01" || lote.modalidade == "41") {
        detail("A").Put("000000").Z(i.banco, 3);
        if (i.banco == "341") {
          l.Put("0").Z(kb::Utf8Left(i.agencia, 4), 4).Put(" 0000000").Z(i.conta, 5).Put(" ");
        } else {
          l.Z(kb::Utf8Left(i.agencia, 5), 5).Put(" ").Z(kb::Utf8Left(i.conta, 12), 12).Put(" ");
        }
        l.S(kb::Utf8Left(i.digito, 1), 1).Name(i.razao_favorecido, 30).S(i.sequencial, 20);
        l.Date(i.pagamento).Put("009").Fill('0', 15).Money(i.valor_bruto, 15).Fill(' ', 20);
        l.Fill('0', 23).Fill(' ', 20).Fill('0', 6).Digits(i.cnpj, 14).Fill(' ', 12).Put("0").Fill(' ', 10);
        file.WriteLn(l.Text());
        segment_b();
      } else {
        detail("J").Put("000").Z(i.banco, 3).Put("9").Z(kb::Utf8Left(i.digito_barra, 1), 1).Z(i.fator, 4);
        l.Money(i.valor_documento, 10).Name(i.campo_livre, 25).Name(i.razao_favorecido, 30);
        l.Date(i.vencimento).Money(i.valor_bruto - additions, 15).Money(0, 15).Money(additions, 15);
        l.Date(p.data_pagamento).Money(i.valor_bruto, 15).Fill('0', 15).Name(i.sequencial, 20).Fill(' ', 38);
        file.WriteLn(l.Text());
        detail("J").Put("00052").Kind(i.tipo_pagador).Digits(i.cnpj_pagador, 15).Name(i.razao_pagador, 40);
        l.Kind(i.tipo_pessoa).Digits(i.cnpj, 15).Name(i.razao_favorecido, 40);
        l.Kind(i.tipo_sacador).Digits(i.cnpj_sacador, 15).Name(i.razao_sacador, 40).Fill(' ', 53);
        file.WriteLn(l.Text());
        segment_b();
      }
      sum += i.valor_bruto;
    }
    l.Start("341").Number(numero, 4).Put("5").Fill(' ', 9).Number(sequence + 2, 6).Money(sum, 18);
    l.Fill('0', 18).Fill(' ', 181);
    file.WriteLn(l.Text());
    records += sequence + 2;
  }
  l.Start("34199999").Fill(' ', 9).Number(static_cast<long long>(p.lotes.size()), 6).Number(records + 1, 6);
  l.Fill(' ', 211);
  file.WriteLn(l.Text());
  file.Close();
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---------------------------------------------------------------------------------------------

constexpr double kNone = 1e300;

// The two floors of the 100 000-item payment, measured once a round: the best time of each.
struct Floors {
  explicit Floors(Payment& p) : payment(p), plain(ReadPlainPayment(p)) {}
  Payment& payment;
  const PlainPayment plain;
  const std::string plain_path = (payment.dir / "PISO.REM").string();
  const std::string items_sql = kb::host::TF_Enviar_Pagamento_Banco(nullptr).sql_arquivo;
  const std::vector<std::pair<std::string, kb::Variant>> binds = {
      {"SEQUENCIAL_PAGAMENTO", kb::Variant(1.0)},
      {"DATA_PAGAMENTO", kb::Variant::FromDateTime(kb::EncodeDate(2024, 3, 15))}};
  double read = kNone, format = kNone;
  // One round of both; false when floor (a) read another count of rows.
  bool Round() {
    auto start = std::chrono::steady_clock::now();
    const kb::db::RawResult raw = kb::db::RawRun(*payment.connection, items_sql, binds);
    read = std::min(read, MsSince(start));
    if (raw.rows != static_cast<uint64_t>(kItens)) return false;
    start = std::chrono::steady_clock::now();
    WritePlainFile(plain, plain_path);
    kbbench::SyncFileMs(plain_path);  // on the disk, as the run makes its file
    format = std::min(format, MsSince(start));
    return true;
  }
  ~Floors() { fs::remove(plain_path); }
};

// The floor of what every export pays whatever its work: its own file's bytes written with one
// call and put on the disk with its folder's entry, as the run makes its file durable.
double DurableBytesMs(const std::string& bytes, const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return -1;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  kbbench::SyncFileMs(path);
  const double ms = MsSince(start);
  fs::remove(path);
  return ms;
}

// The export of the three payments and the two floors in turns, five rounds; the best time of
// each (the machine is shared: the best round is the one least disturbed), and their ratios.
// scale_1k and scale_10k compare the time per item of each payment with the 100 000's, each
// export less the floor of writing and syncing its own file's bytes (durable_1k_ms, ...): the
// syncs a crash-safe run needs cost the same for any size of file, and are no fixed cost of the
// export's own work.
void BM_ItauExportVsFloor(benchmark::State& state) {
  Payment& payment = ThePayment();
  kbbench::OnThisProcessor pinned;
  kb::Clock::SetFixed(kb::EncodeDateTime({2024, 3, 14, 10, 20, 30}));
  Floors floors(payment);
  const PlainPayment& plain = floors.plain;
  const std::string& plain_path = floors.plain_path;

  // The floor's file is the export's, byte for byte.
  if (!RunExport(payment, kSizes[0]).sent) return state.SkipWithError("the export did not end with its message");
  WritePlainFile(plain, plain_path);
  if (ReadBytes(plain_path) != ReadBytes(payment.FilePath()))
    return state.SkipWithError("the floor's records differ from the export's");

  // Each payment's file, whose bytes the durable floor writes.
  std::string files[3];
  for (int s = 0; s < 3; ++s) {
    if (!RunExport(payment, kSizes[s]).sent) return state.SkipWithError("the export did not end with its message");
    files[s] = ReadBytes(payment.FilePath());
  }
  const std::string durable_path = (payment.dir / "DURAVEL.REM").string();

  for (auto _ : state) {
    double open = kNone, row_bytes = 0;
    double exports[3] = {kNone, kNone, kNone};
    double durable[3] = {kNone, kNone, kNone};
    long faults_1k = LONG_MAX;
    for (int round = 0; round < 5; ++round) {
      if (!floors.Round()) return state.SkipWithError("floor (a) read another count");
      for (int s = 0; s < 3; ++s) {
        // The smaller payments run a few times a round, as their times are short.
        for (int again = 0; again < (s == 0 ? 1 : 3); ++again) {
          const ExportTimes t = RunExport(payment, kSizes[s]);
          if (!t.sent) return state.SkipWithError("the export did not end with its message");
          exports[s] = std::min(exports[s], t.export_ms);
          if (s == 0) open = std::min(open, t.host_open_ms), row_bytes = t.row_bytes;
          durable[s] = std::min(durable[s], DurableBytesMs(files[s], durable_path));
          if (s == 2) faults_1k = std::min(faults_1k, t.page_faults);
        }
      }
    }
    auto per_item = [&](int s) { return (exports[s] - durable[s]) / kSizes[s].itens; };
    const double read = floors.read, format = floors.format;
    state.counters["export_ms"] = exports[0];
    state.counters["floor_read_ms"] = read;
    state.counters["floor_format_ms"] = format;
    state.counters["host_open_ms"] = open;
    state.counters["export_vs_floor"] = exports[0] / (read + format);
    state.counters["open_vs_floor"] = open / read;
    state.counters["us_per_item_100k"] = per_item(0) * 1000;
    state.counters["us_per_item_10k"] = per_item(1) * 1000;
    state.counters["us_per_item_1k"] = per_item(2) * 1000;
    state.counters["scale_10k"] = per_item(1) / per_item(0);
    state.counters["scale_1k"] = per_item(2) / per_item(0);
    state.counters["durable_100k_ms"] = durable[0];
    state.counters["durable_1k_ms"] = durable[2];
    state.counters["export_1k_ms"] = exports[2];
    state.counters["page_faults_1k"] = static_cast<double>(faults_1k);
    state.counters["row_bytes"] = row_bytes;
  }
  kb::Clock::Reset();
}
BENCHMARK(BM_ItauExportVsFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole run of the 100 000-item payment as "kemto-bank run" calls it, the connection in
// autocommit, against the same floors measured in turns with it: autocommit_vs_floor = the
// export ÷ (a + b), the best of five rounds of each.
void BM_ItauAutocommitVsFloor(benchmark::State& state) {
  Payment& payment = ThePayment();
  kbbench::OnThisProcessor pinned;
  kb::Clock::SetFixed(kb::EncodeDateTime({2024, 3, 14, 10, 20, 30}));
  Floors floors(payment);
  for (auto _ : state) {
    double run = kNone, open = kNone;
    for (int round = 0; round < 5; ++round) {
      if (!floors.Round()) return state.SkipWithError("floor (a) read another count");
      const ExportTimes t = RunExport(payment, kSizes[0], false);
      if (!t.sent) return state.SkipWithError("the export did not end with its message");
      if (ReadBytes(floors.plain_path) != ReadBytes(payment.FilePath()))
        return state.SkipWithError("the autocommit run wrote other records than the floor's");
      run = std::min(run, t.export_ms);
      open = std::min(open, t.host_open_ms);
    }
    state.counters["autocommit_export_ms"] = run;
    state.counters["autocommit_host_open_ms"] = open;
    state.counters["floor_read_ms"] = floors.read;
    state.counters["floor_format_ms"] = floors.format;
    state.counters["autocommit_vs_floor"] = run / (floors.read + floors.format);
  }
  kb::Clock::Reset();
}
BENCHMARK(BM_ItauAutocommitVsFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

// Where the time of a 1 000-item export goes, step by step of its file (the best of 30 runs of
// each step, in the host's transaction): before the file is made (the checks, the write lock,
// the name), the records, closing the file and syncing it and its folder (sync_ms, against the
// floor of syncing the same bytes: durable_ms), the check of the written file with the closing
// updates, and what follows them.
void BM_Itau1kExportSteps(benchmark::State& state) {
  Payment& payment = ThePayment();
  kbbench::OnThisProcessor pinned;
  kb::Clock::SetFixed(kb::EncodeDateTime({2024, 3, 14, 10, 20, 30}));
  using Clock = std::chrono::steady_clock;
  const char* const kSteps[] = {"before_file_ms", "records_ms", "sync_ms", "check_and_updates_ms", "after_ms"};
  const std::string durable_path = (payment.dir / "DURAVEL.REM").string();
  for (auto _ : state) {
    double best[5] = {kNone, kNone, kNone, kNone, kNone};
    double durable = kNone;
    std::string bytes;
    for (int run = 0; run < 30; ++run) {
      std::vector<Clock::time_point> marks;
      kb::frame::SetRunStepHook([&](kb::frame::RunStep step, kb::TextFileWriter*) {
        if (step <= kb::frame::RunStep::Recorded) marks.push_back(Clock::now());
      });
      const ExportTimes t = RunExport(payment, kSizes[2]);
      kb::frame::SetRunStepHook({});
      if (!t.sent || marks.size() != 4) return state.SkipWithError("the export did not end with its message");
      marks.insert(marks.begin(), t.export_start);
      marks.push_back(t.export_end);
      for (int s = 0; s < 5; ++s)
        best[s] = std::min(best[s], std::chrono::duration<double, std::milli>(marks[s + 1] - marks[s]).count());
      if (bytes.empty()) bytes = ReadBytes(payment.FilePath());
      durable = std::min(durable, DurableBytesMs(bytes, durable_path));
    }
    for (int s = 0; s < 5; ++s) state.counters[kSteps[s]] = best[s];
    state.counters["durable_ms"] = durable;
  }
  kb::Clock::Reset();
}
BENCHMARK(BM_Itau1kExportSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

// The rows of a dataset held in memory, sharing one column list.
std::vector<MemoryRow> Rows(kb::db::DataSet& ds) {
  std::vector<MemoryRow> rows;
  MemoryRow model;
  for (int f = 0; f < ds.FieldCount(); ++f) model.Set(ds.Fields(f).FieldName(), kb::Variant());
  for (ds.First(); !ds.Eof(); ds.Next()) {
    MemoryRow row = model;
    for (int f = 0; f < ds.FieldCount(); ++f) row.Set(ds.Fields(f).FieldName(), ds.Fields(f).Value());
    rows.push_back(std::move(row));
  }
  return rows;
}

// The payment's items, batches and rows held in memory.
struct RowsInMemory {
  std::vector<MemoryRow> itens, lotes;
  MemoryRow pagamento, parametro;
};

RowsInMemory ReadRows(Payment& payment) {
  kb::frame::Library library;
  DBSync(nullptr, payment.connection.get(), nullptr);
  RowsInMemory rows;
  {
    kb::host::TF_Enviar_Pagamento_Banco form(&kb::frame::Data_Base());
    form.LoadPayment(1);
    form.Q_Lote->ParamByName("SEQUENCIAL_PAGAMENTO").SetAsFloat(1);
    form.Q_Lote->Open();
    rows.itens = Rows(*form.Q_Arquivo);
    rows.lotes = Rows(*form.Q_Lote);
    rows.pagamento = Rows(*form.Q_Pagamento).at(0);
    rows.parametro = Rows(*form.Q_Parametro).at(0);
  }
  LibExit();
  return rows;
}

// Writes the payment's file from the rows in memory; the totals of the writing.
kb::remittance::FileTotals WriteFile(const RowsInMemory& rows, const std::string& path) {
  kb::remittance::cnab240::MemoryBatchSource source(rows.pagamento, rows.parametro, rows.lotes,
                                                    rows.itens);
  kb::TextFileWriter file;
  file.Rewrite(path);
  kb::record::FileSink sink(file);
  kb::remittance::FileTotals totals;
  kb::remittance::cnab240::Writer writer(kb::remittance::ItauCnab240Bank(), source, sink, totals);
  writer.Run();
  file.Close();
  return totals;
}

// The record writing alone: the same payment's items, batches and rows held in memory, the file
// written to the temporary folder.
void BM_ItauRecordWritingInMemory(benchmark::State& state) {
  Payment& payment = ThePayment();
  kb::Clock::SetFixed(kb::EncodeDateTime({2024, 3, 14, 10, 20, 30}));
  const RowsInMemory rows = ReadRows(payment);
  const std::string path = (payment.dir / "remessa" / "MEMORIA.REM").string();
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto source = std::make_unique<kb::remittance::cnab240::MemoryBatchSource>(
        rows.pagamento, rows.parametro, rows.lotes, rows.itens);
    ResetPeakMemory();
    const long before = PeakMemoryKb();
    state.ResumeTiming();
    kb::TextFileWriter file;
    file.Rewrite(path);
    kb::record::FileSink sink(file);
    kb::remittance::FileTotals totals;
    kb::remittance::cnab240::Writer writer(kb::remittance::ItauCnab240Bank(), *source, sink,
                                           totals);
    writer.Run();
    file.Close();
    state.PauseTiming();
    peak = std::max(peak, PeakMemoryKb() - before);
    source.reset();
    state.ResumeTiming();
  }
  kb::Clock::Reset();
  state.SetItemsProcessed(state.iterations() * kItens);
  state.counters["peak_kB"] = static_cast<double>(peak);
}
BENCHMARK(BM_ItauRecordWritingInMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor of the record writing: as many lines of 240 characters as the payment's file has,
// one text written again and again through the same file writer.
void BM_ItauFloorPlainLines(benchmark::State& state) {
  Payment& payment = ThePayment();
  const std::string path = (payment.dir / "remessa" / "PISO.REM").string();
  // Credits and TEDs have two records, boletos three; four batches make ten control records.
  const int lines = kItens / 2 * 2 + kItens / 2 * 3 + 10;
  const std::string line = "34100013" + std::string(232, 'X');
  for (auto _ : state) {
    kb::TextFileWriter file;
    file.Rewrite(path);
    for (int i = 0; i < lines; ++i) file.WriteLn(line);
    file.Close();
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kItens);
}
BENCHMARK(BM_ItauFloorPlainLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// The check of the written file alone (ValidaArquivoRemessa), on the payment's file of 250 000
// records with the totals of its writing: a file that passes, so no dialog is shown.
void BM_ItauFileCheck(benchmark::State& state) {
  Payment& payment = ThePayment();
  kb::Clock::SetFixed(kb::EncodeDateTime({2024, 3, 14, 10, 20, 30}));
  const std::string path = (payment.dir / "remessa" / "VALIDA.REM").string();
  const kb::remittance::FileTotals c = WriteFile(ReadRows(payment), path);
  kb::host::TF_Enviar_Pagamento_Banco_Senha senha;
  senha.qtde_registros_arquivo = c.qtde_registros_arquivo;
  senha.qtde_registros_controle = c.qtde_registros_controle;
  senha.valor_total_gerado = c.valor_total_gerado.ToDouble();
  senha.valor_total = c.valor_total_gerado.ToDouble();
  kb::remittance::QtdeRegistrosDetalhe = c.qtde_registros_detalhe;
  kb::remittance::ArquivoRemessa = path;
  // The whole file: the bytes of an earlier run's file are no bound of this one.
  kb::remittance::BytesArquivoRemessa = UINT64_MAX;
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kb::ui::ScriptedUi ui;
    kb::ui::ScopedUi scope(ui);
    kb::remittance::ErroValidacao = 0;
    ResetPeakMemory();
    const long before = PeakMemoryKb();
    state.ResumeTiming();
    kb::remittance::ValidaArquivoRemessa(senha, 341, "CNAB 240");
    state.PauseTiming();
    peak = std::max(peak, PeakMemoryKb() - before);
    if (kb::remittance::ErroValidacao != 0 || !ui.Failures().empty()) {
      const std::string why = "the written file did not pass its check: " +
                              std::to_string(kb::remittance::ErroValidacao) +
                              (ui.Failures().empty() ? std::string() : " " + ui.Failures().front());
      state.SkipWithError(why.c_str());
      break;
    }
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
  kb::Clock::Reset();
  state.SetItemsProcessed(state.iterations() * kItens);
  state.counters["peak_kB"] = static_cast<double>(peak);
}
BENCHMARK(BM_ItauFileCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
