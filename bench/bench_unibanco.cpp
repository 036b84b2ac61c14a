// The Unibanco (CNAB 320) remittance of one payment of 100 000 items (credits in account, DOCs,
// credit orders at Unibanco, boletos of other banks; some late) on a database in a temporary
// folder: the whole run through the export (reload, checks, file, validation, updates) and the
// writing alone (the records of the same items held in memory, written to a file), each measured
// in the same iteration as its floor: SQLite stepping the host's item query, and 320-character
// records formatted from plain structs by straightforward code, the control number on 128-bit
// integers, written to a file. Reports items per second and the ratios against the floors; the
// control number (a database query per record where the ERP ran it) must not dominate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "exports/exports.h"
#include "platform/datetime.h"
#include "platform/textfile.h"
#include "record/record.h"
#include "remittance/unibanco.h"
#include "processor.h"
#include "remittance_bench.h"
#include "sizes.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const int kItens = kbbench::Size(100000, 400);

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

const char* Modalidade(int i) {
  switch (i % 4) {
    case 0: return "01";
    case 1: return "02";
    case 2: return "03";
    default: return "31";
  }
}

// A Unibanco account, 500 suppliers at Unibanco (valid CNPJs, checked) and 100 000 titles and
// items in turns: a credit in account (01), a DOC (02), a credit order (03), an Itaú boleto (31);
// every eleventh title two days late.
struct Payment : kbbench::PaymentFolder {
  Payment() : PaymentFolder("unibanco") {
    const std::string n = std::to_string(kItens);
    connection->ExecScript(
        "INSERT INTO KEMTO.CONFIG_KEMTO (VALIDAR_CNPJ_CPF) VALUES (1);\n"
        "INSERT INTO KEMTO_FIN.BANCO (CODIGO_BANCO, NOME, LEIAUTE_PAGFOR) VALUES "
        "(409, 'UNIBANCO', 'CNAB 320'), (341, 'ITAU UNIBANCO S.A.', 'CNAB 240');\n"
        "INSERT INTO KEMTO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA) "
        "VALUES (1, 409, '0456', '1');\n"
        "INSERT INTO KEMTO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO_CONTA) "
        "VALUES (1, 1, '123456', '7');\n"
        "INSERT INTO KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, DIRETORIO_ARQUIVO_REMESSA, "
        "TIPO_INSCRICAO_EMPRESA, CNPJ_EMPRESA, RAZAO_SOCIAL_EMPRESA) VALUES (1, '" + (dir / "remessa").string() +
        "', 2, '11.222.333/0001-81', 'Kemto Indústria e Comércio Ltda');\n"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 500) "
        "INSERT INTO KEMTO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, TIPO_PESSOA, RAZAO_SOCIAL, CGC, ENDERECO, "
        "NUMERO_ENDERECO, BAIRRO, CIDADE, CEP, UF, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, CONTA_CORRENTE, "
        "DIGITO_CONTA_CORRENTE) SELECT I, 'J', 'Fornecedor São João de Ávila ' || I, '45.321.876/0001-78', "
        "'Rua Voluntários da Pátria', '1200', 'Santana', 'São Paulo', '02011-000', 'SP', 409, '0123', '4', "
        "'0045678', '3' FROM N;\n"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " + n + ") "
        "INSERT INTO KEMTO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, NUMERO_TITULO, "
        "DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, MULTA, MORA_DIARIA, NOSSO_NUMERO, "
        "NUMERO_TITULO_BANCO) SELECT I, 1 + I % 500, 'NF ' || I, '2024-02-15 00:00:00', "
        "CASE WHEN I % 11 = 0 THEN '2024-03-13 00:00:00' ELSE '2024-03-15 00:00:00' END, "
        "'2024-03-15 00:00:00', 100 + I % 9000, 2.00, 0.25, '157/00012345-6', 'OC ' || I FROM N;\n"
        "INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, DATA_PAGAMENTO, "
        "SEQUENCIAL_CONTA_CORRENTE) VALUES (1, 1, '2024-03-15 00:00:00', 1);\n"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " + n + ") "
        "INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
        "SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO, CODIGO_COMPENSACAO, "
        "CODIGO_BARRA_BOLETO) SELECT I, 1, I, CASE I % 4 WHEN 0 THEN '01' WHEN 1 THEN '02' WHEN 2 THEN '03' "
        "ELSE '31' END, '1', 100 + I % 9000, CASE I % 2 WHEN 0 THEN '7' ELSE '5' END, "
        "CASE I % 4 WHEN 3 THEN '34196966600000480001570001234560350123451000' END FROM N;\n");
  }
};

Payment& ThePayment() {
  static Payment payment;
  return payment;
}

// Floor of the writing: the records formatted from plain structs into a line of blanks, the
// control number on 128-bit integers, written to a file with CR LF.
struct Plain {
  std::string nome, titulo;
  int64_t banco, agencia, conta, bruto, key, cnpj;
  int operacao;
};

void Put(std::string& line, int at, const std::string& text, size_t width) {
  std::memcpy(&line[at - 1], text.data(), std::min(width, text.size()));
}

void PutNumber(std::string& line, int at, int64_t value, int width) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*lld", width, static_cast<long long>(value));
  std::memcpy(&line[at - 1], digits, width);
}

// 18 digits at least; of more, the 18 before the last.
void PutControle(std::string& line, int at, __int128 value) {
  char digits[48];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value > 0);
  while (n < 18) digits[n++] = '0';
  const int first = n > 18 ? 1 : 0;  // digits[0] is the last digit
  for (int k = 0; k < 18; ++k) line[at - 1 + 17 - k] = digits[first + k];
}

double FloorFormatMs(const std::vector<Plain>& items, const std::string& path) {
  const auto start = Clock::now();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::string line(320, ' ');
  int64_t seq = 1, total = 0;
  line[0] = '0';
  Put(line, 3, "REMESSA08CONTAS A PAGAR04561234567", 34);
  PutNumber(line, 315, seq, 6);
  std::fwrite(line.data(), 1, line.size(), f);
  std::fwrite("\r\n", 1, 2, f);
  for (const Plain& p : items) {
    std::fill(line.begin(), line.end(), ' ');
    line[0] = '2';
    Put(line, 2, "04561234567", 11);
    PutNumber(line, 33, p.banco, 4);
    PutNumber(line, 37, p.agencia, 4);
    PutNumber(line, 41, p.conta, 10);
    Put(line, 51, "40", 2);
    line[52] = static_cast<char>('0' + p.operacao);
    line[53] = '1';
    PutNumber(line, 55, p.bruto, 13);
    PutNumber(line, 68, p.key, 15);
    Put(line, 83, "140324150324", 12);
    Put(line, 95, p.nome, 30);
    Put(line, 220, p.titulo, 15);
    Put(line, 235, "14", 2);
    PutNumber(line, 248, 0, 11);
    Put(line, 259, "010", 3);
    const __int128 dados = (static_cast<__int128>(p.banco) * 10000 + p.agencia) * 10000000000LL + p.conta;
    PutControle(line, 263, (dados + p.bruto) * p.operacao);
    Put(line, 281, "02", 2);
    PutNumber(line, 283, p.cnpj, 14);
    PutNumber(line, 315, ++seq, 6);
    total += p.bruto;
    std::fwrite(line.data(), 1, line.size(), f);
    std::fwrite("\r\n", 1, 2, f);
  }
  std::fill(line.begin(), line.end(), ' ');
  line[0] = '9';
  PutNumber(line, 2, static_cast<int64_t>(items.size()), 6);
  PutNumber(line, 8, total, 13);
  PutNumber(line, 21, ++seq, 6);
  PutNumber(line, 315, seq, 6);
  std::fwrite(line.data(), 1, line.size(), f);
  std::fwrite("\r\n", 1, 2, f);
  std::fclose(f);
  kbbench::SyncFileMs(path);  // on the disk, as the run makes its file
  return Ms(start);
}

std::vector<Plain> PlainItems() {
  std::vector<Plain> items;
  items.reserve(kItens);
  for (int i = 1; i <= kItens; ++i)
    items.push_back({"FORNECEDOR SAO JOAO DE AVILA " + std::to_string(1 + i % 500),
                     "NF " + std::to_string(i), 409, 123, 45678, (100 + i % 9000) * 100, i,
                     45321876000178, i % 2 ? 5 : 7});
  return items;
}

// The same items as rows in memory, with every column the details read.
std::vector<kb::record::MemoryRow> MemoryItems() {
  std::vector<kb::record::MemoryRow> rows;
  rows.reserve(kItens);
  kb::record::MemoryRow base{
      {"tipo", "D"}, {"codigo_banco_fornecedor", "409"}, {"codigo_agencia_fornecedor", "0123"},
      {"conta_corrente", "0045678"}, {"digito_conta_corrente", "3"}, {"digito_agencia_fornecedor", "4"},
      {"finalidade_doc", "1"}, {"cep_fornecedor", "02011-000"},
      {"endereco_fornecedor", "Rua Voluntários da Pátria, 1200"}, {"cidade_fornecedor", "São Paulo"},
      {"uf_fornecedor", "SP"}, {"nome_banco_fornecedor", "UNIBANCO"}, {"tipo_pessoa_favorecido", "J"},
      {"cnpj_favorecido", "45.321.876/0001-78"}, {"numero_titulo_banco", "OC 1"},
      {"data_vencimento_original", kb::EncodeDateTime({2024, 3, 15, 0, 0, 0})},
      {"data_vencimento_sem_formato", kb::EncodeDateTime({2024, 3, 15, 0, 0, 0})},
      {"digito_codigo_barra", "6"}, {"fator_vencimento", "9666"}, {"valor_documento", 480.0},
      {"campo_livre", "1570001234560350123451000"}, {"nosso_numero", "157/00012345-6"},
      {"qtd_pagamentos", kItens}, {"DESPESAS", 0}, {"DIAS_ATRASO", 0}, {"MULTA", 0},
      {"MORA_DIARIA", 0}, {"VALOR_MORA", 0}, {"ABATIMENTO", 0}, {"DESCONTO", 0},
      {"TIPO_DESCONTO", ""}, {"DATA_DESCONTO1", kb::Variant()}, {"DESCONTO_DIARIO", 0},
      {"DATA_VENCIMENTO_ORIGINAL", kb::Variant()},
  };
  for (int i = 1; i <= kItens; ++i) {
    kb::record::MemoryRow row = base;
    row.Set("modalidade_pagamento", Modalidade(i)).Set("sequencial_item_pagamento", i)
        .Set("VALOR_BRUTO", 100.0 + i % 9000).Set("codigo_compensacao", i % 2 ? "5" : "7")
        .Set("razao_social_favorecido", "Fornecedor São João de Ávila " + std::to_string(1 + i % 500))
        .Set("numero_titulo", "NF " + std::to_string(i));
    rows.push_back(std::move(row));
  }
  return rows;
}

void BM_UnibancoWholeRun(benchmark::State& state) {
  Payment& payment = ThePayment();
  kb::Clock::SetFixed(kb::EncodeDateTime({2024, 3, 14, 10, 20, 30}));
  const std::vector<Plain> plain = PlainItems();
  const std::string floor_path = (payment.dir / "PISO.REM").string();
  double export_ms = 0, query_ms = 0, format_ms = 0;
  for (auto _ : state) {
    const kbbench::ExportRun run =
        kbbench::RunExport(state, payment, ex_gera_pagamento_eletronico_unibanco);
    if (!run.sent) state.SkipWithError("the run did not end with its success message");
    export_ms += run.export_ms;
    state.PauseTiming();
    query_ms += kbbench::FloorQueryMs(payment, run.sql_arquivo, kItens);
    format_ms += FloorFormatMs(plain, floor_path);
    state.ResumeTiming();
  }
  fs::remove(floor_path);
  kb::Clock::Reset();
  const double n = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kItens);
  state.counters["export_ms"] = export_ms / n;
  state.counters["floor_query_ms"] = query_ms / n;
  state.counters["floor_format_ms"] = format_ms / n;
  state.counters["export_vs_floor"] = export_ms / (query_ms + format_ms);
  state.counters["items_per_s"] = kItens * n / (export_ms / 1000);
}
BENCHMARK(BM_UnibancoWholeRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same run as "kemto-bank run" calls it, the connection in autocommit: autocommit_vs_floor.
void BM_UnibancoAutocommitVsFloor(benchmark::State& state) {
  Payment& payment = ThePayment();
  kbbench::OnThisProcessor pinned;
  kb::Clock::SetFixed(kb::EncodeDateTime({2024, 3, 14, 10, 20, 30}));
  const std::vector<Plain> plain = PlainItems();
  const std::string floor_path = (payment.dir / "PISO.REM").string();
  kbbench::AutocommitVsFloor(state, payment, ex_gera_pagamento_eletronico_unibanco, kItens,
                             [&] { return FloorFormatMs(plain, floor_path); });
  fs::remove(floor_path);
  kb::Clock::Reset();
}
BENCHMARK(BM_UnibancoAutocommitVsFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

// The writing alone: the layout's records of the items held in memory, written to a file.
void BM_UnibancoWriting(benchmark::State& state) {
  Payment& payment = ThePayment();
  kb::Clock::SetFixed(kb::EncodeDateTime({2024, 3, 14, 10, 20, 30}));
  const std::vector<Plain> plain = PlainItems();
  const std::vector<kb::record::MemoryRow> rows = MemoryItems();
  const std::string path = (payment.dir / "ESCRITA.REM").string();
  const std::string floor_path = (payment.dir / "PISO.REM").string();
  kb::record::MemoryRow pagamento{{"data_pagamento", kb::EncodeDateTime({2024, 3, 15, 0, 0, 0})}};
  kb::record::MemoryRow parametro{{"codigo_agencia", "0456"}, {"numero_conta", "123456"},
                                  {"digito_conta", "7"}, {"razao_social_empresa", "Kemto"}};
  double write_ms = 0, format_ms = 0;
  for (auto _ : state) {
    kb::remittance::MemoryItemSource source(pagamento, parametro, rows);
    const auto start = Clock::now();
    kb::TextFileWriter file;
    file.Rewrite(path);
    kb::record::FileSink sink(file);
    kb::remittance::FileTotals totals;
    kb::remittance::UnibancoLayout().Write(source, sink, totals);
    file.Close();
    write_ms += Ms(start);
    state.PauseTiming();
    format_ms += FloorFormatMs(plain, floor_path);
    state.ResumeTiming();
  }
  fs::remove(path);
  fs::remove(floor_path);
  kb::Clock::Reset();
  const double n = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kItens);
  state.counters["write_ms"] = write_ms / n;
  state.counters["floor_format_ms"] = format_ms / n;
  state.counters["write_vs_floor"] = write_ms / format_ms;
  state.counters["items_per_s"] = kItens * n / (write_ms / 1000);
}
BENCHMARK(BM_UnibancoWriting)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
