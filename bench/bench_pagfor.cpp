// The Bradesco Pag-For remittance of one payment of 100 000 items (credits, DOCs, Bradesco and
// Itaú boletos; some late, some discounted) on a database in a temporary folder: the whole run
// through the export (reload, checks, file, validation, updates), measured in the same iteration
// as its floor: (a) SQLite alone stepping the host's item query and reading every column with a
// plain prepared statement, and (b) the same number of 500-character records formatted from plain
// structs by straightforward code and written to a file. Reports items per second, the peak
// memory the run adds, and export_vs_floor = export / (a + b).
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

// The payment in a database folder: a Bradesco account paid by Pag-For, 500 suppliers (odd codes
// at Bradesco, even at Itaú, valid CNPJs, checked) and 100 000 titles and items in turns: a credit
// to a Bradesco account (01), a DOC to Itaú (03), a Bradesco boleto and an Itaú boleto (31);
// every eleventh title two days late, every seventh with a discount before its date.
struct Payment : kbbench::PaymentFolder {
  Payment() : PaymentFolder("pagfor") {
    const std::string n = std::to_string(kItens);
    connection->ExecScript(
        "INSERT INTO KEMTO.CONFIG_KEMTO (VALIDAR_CNPJ_CPF) VALUES (1);\n"
        "INSERT INTO KEMTO_FIN.BANCO (CODIGO_BANCO, NOME, CODIGO_ISPB, LEIAUTE_PAGFOR) VALUES "
        "(237, 'BANCO BRADESCO S.A.', '60746948', 'CNAB 240'), (341, 'ITAU UNIBANCO S.A.', '60701190', 'CNAB 240');\n"
        "INSERT INTO KEMTO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA) "
        "VALUES (1, 237, '2345', '6');\n"
        "INSERT INTO KEMTO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO_CONTA) "
        "VALUES (1, 1, '0098123', '4');\n"
        "INSERT INTO KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, DIRETORIO_ARQUIVO_REMESSA, "
        "TIPO_INSCRICAO_EMPRESA, CNPJ_EMPRESA, RAZAO_SOCIAL_EMPRESA, IDENTIFICACAO_EMPRESA, LEIAUTE_PAGFOR, "
        "CONTA_COMPLEMENTAR) VALUES (1, '" + (dir / "remessa").string() + "', 2, '11.222.333/0001-81', "
        "'Kemto Indústria e Comércio Ltda', '00123456', 'CNAB 500', '0098123');\n"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 500) "
        "INSERT INTO KEMTO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, TIPO_PESSOA, RAZAO_SOCIAL, CGC, ENDERECO, "
        "NUMERO_ENDERECO, BAIRRO, CIDADE, CEP, UF, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, CONTA_CORRENTE, "
        "DIGITO_CONTA_CORRENTE, TIPO_CONTA) SELECT I, 'J', 'Fornecedor São João de Ávila ' || I, "
        "'45.321.876/0001-78', 'Rua Voluntários da Pátria', '1200', 'Santana', 'São Paulo', '02011-000', 'SP', "
        "CASE I % 2 WHEN 1 THEN 237 ELSE 341 END, '2345', '6', '0012345', '7', '1' FROM N;\n"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " + n + ") "
        "INSERT INTO KEMTO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, NUMERO_TITULO, "
        "DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, MULTA, MORA_DIARIA, DESCONTO, "
        "TIPO_DESCONTO, DATA_DESCONTO1, NOSSO_NUMERO) SELECT I, 1 + I % 500, 'NF ' || I, '2024-02-15 00:00:00', "
        "CASE WHEN I % 11 = 0 THEN '2024-03-13 00:00:00' ELSE '2024-03-15 00:00:00' END, "
        "'2024-03-15 00:00:00', 100 + I % 9000, 2.00, 0.25, CASE WHEN I % 7 = 0 THEN 5.00 ELSE 0 END, 'V', "
        "CASE WHEN I % 7 = 0 THEN '2024-03-20 00:00:00' END, '00000054321' FROM N;\n"
        "INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, DATA_PAGAMENTO, "
        "SEQUENCIAL_CONTA_CORRENTE) VALUES (1, 1, '2024-03-15 00:00:00', 1);\n"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " + n + ") "
        "INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
        "SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO, LINHA_DIGITAVEL_BOLETO) "
        "SELECT I, 1, I, CASE I % 4 WHEN 0 THEN '01' WHEN 1 THEN '03' ELSE '31' END, "
        "CASE I % 4 WHEN 1 THEN '01' END, 100 + I % 9000, CASE I % 4 "
        "WHEN 2 THEN '23792.34509 90000.005430 21001.234505 5 96660000245000' "
        "WHEN 3 THEN '34191.09008 00432.150357 04567.890001 5 96610000132050' END FROM N;\n");
  }
};

Payment& ThePayment() {
  static Payment payment;
  return payment;
}

// Floor (b): the records formatted from plain structs, straight into a line of blanks, and
// written to a file with CR LF.
struct Plain {
  std::string nome, endereco, referencia, titulo;
  int64_t cnpj, cep, banco, agencia, conta, bruto, documento, desconto, acrescimo;
  int modalidade;
};

void Put(std::string& line, int at, const std::string& text, size_t width) {
  std::memcpy(&line[at - 1], text.data(), std::min(width, text.size()));
}

void PutNumber(std::string& line, int at, int64_t value, int width) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*lld", width, static_cast<long long>(value));
  std::memcpy(&line[at - 1], digits, width);
}

double FloorFormatMs(const std::vector<Plain>& items, const std::string& path) {
  const auto start = Clock::now();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::string line(500, ' ');
  int64_t seq = 1, total = 0;
  line[0] = '0';
  PutNumber(line, 495, seq, 6);
  std::fwrite(line.data(), 1, line.size(), f);
  std::fwrite("\r\n", 1, 2, f);
  for (const Plain& p : items) {
    std::fill(line.begin(), line.end(), ' ');
    line[0] = '1';
    line[1] = '2';
    PutNumber(line, 3, p.cnpj, 15);
    Put(line, 18, p.nome, 30);
    Put(line, 48, p.endereco, 40);
    PutNumber(line, 88, p.cep, 8);
    PutNumber(line, 96, p.banco, 3);
    PutNumber(line, 99, p.agencia, 5);
    PutNumber(line, 105, p.conta, 13);
    Put(line, 120, p.referencia, 16);
    PutNumber(line, 136, 0, 15);
    Put(line, 166, "202403152024021500000000", 24);
    PutNumber(line, 190, 0, 5);
    PutNumber(line, 195, p.documento, 10);
    PutNumber(line, 205, p.bruto, 15);
    PutNumber(line, 220, p.desconto, 15);
    PutNumber(line, 235, p.acrescimo, 15);
    PutNumber(line, 250, 4, 2);
    PutNumber(line, 252, 0, 10);
    PutNumber(line, 264, p.modalidade, 2);
    Put(line, 266, "20240315", 8);
    Put(line, 277, "01", 2);
    Put(line, 289, "000", 3);
    PutNumber(line, 414, 0, 2);
    Put(line, 416, p.titulo, 35);
    PutNumber(line, 473, 0, 5);
    PutNumber(line, 479, 0, 8);
    PutNumber(line, 495, ++seq, 6);
    total += p.bruto;
    std::fwrite(line.data(), 1, line.size(), f);
    std::fwrite("\r\n", 1, 2, f);
  }
  std::fill(line.begin(), line.end(), ' ');
  line[0] = '9';
  PutNumber(line, 2, ++seq, 6);
  PutNumber(line, 8, total, 17);
  PutNumber(line, 495, seq, 6);
  std::fwrite(line.data(), 1, line.size(), f);
  std::fwrite("\r\n", 1, 2, f);
  std::fclose(f);
  kbbench::SyncFileMs(path);  // on the disk, as the run makes its file
  return Ms(start);
}

std::vector<Plain> PlainItems() {
  std::vector<Plain> items;
  items.reserve(kItens);
  for (int i = 1; i <= kItens; ++i) {
    const int64_t bruto = (100 + i % 9000) * 100;
    items.push_back({"FORNECEDOR SAO JOAO DE AVILA " + std::to_string(1 + i % 500),
                     "RUA VOLUNTARIOS DA PATRIA, 1200", "D" + std::to_string(i),
                     "NF " + std::to_string(i), 45321876000178, 2011000, i % 2 ? 237 : 341, 2345,
                     12345, bruto, bruto, 0, 0, i % 4 == 0 ? 1 : i % 4 == 1 ? 3 : 31});
  }
  return items;
}

// The whole run through the export as the host calls it, inside the host's transaction, with
// the library started and the payment form's datasets opened (the host's own opening is counted
// apart as host_open_ms); its floors measured in the same iteration.
void BM_PagForWholeRun(benchmark::State& state) {
  Payment& payment = ThePayment();
  kb::Clock::SetFixed(kb::EncodeDateTime({2024, 3, 14, 10, 20, 30}));
  const std::vector<Plain> plain = PlainItems();
  const std::string floor_path = (payment.dir / "PISO.REM").string();
  long peak = 0;
  double export_ms = 0, open_ms = 0, query_ms = 0, format_ms = 0;
  for (auto _ : state) {
    const kbbench::ExportRun run =
        kbbench::RunExport(state, payment, ex_gera_pagamento_eletronico_bradesco);
    if (!run.sent) state.SkipWithError("the run did not end with its success message");
    peak = std::max(peak, run.peak_kb);
    export_ms += run.export_ms;
    open_ms += run.host_open_ms;
    state.PauseTiming();
    query_ms += kbbench::FloorQueryMs(payment, run.sql_arquivo, kItens);
    format_ms += FloorFormatMs(plain, floor_path);
    state.ResumeTiming();
  }
  fs::remove(floor_path);
  kb::Clock::Reset();
  const double n = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kItens);
  state.counters["peak_kB"] = static_cast<double>(peak);
  state.counters["export_ms"] = export_ms / n;
  state.counters["host_open_ms"] = open_ms / n;
  state.counters["floor_query_ms"] = query_ms / n;
  state.counters["floor_format_ms"] = format_ms / n;
  state.counters["export_vs_floor"] = export_ms / (query_ms + format_ms);
  state.counters["items_per_s"] = kItens * n / (export_ms / 1000);
}
BENCHMARK(BM_PagForWholeRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same run as "kemto-bank run" calls it, the connection in autocommit: autocommit_vs_floor.
void BM_PagForAutocommitVsFloor(benchmark::State& state) {
  Payment& payment = ThePayment();
  kbbench::OnThisProcessor pinned;
  kb::Clock::SetFixed(kb::EncodeDateTime({2024, 3, 14, 10, 20, 30}));
  const std::vector<Plain> plain = PlainItems();
  const std::string floor_path = (payment.dir / "PISO.REM").string();
  kbbench::AutocommitVsFloor(state, payment, ex_gera_pagamento_eletronico_bradesco, kItens,
                             [&] { return FloorFormatMs(plain, floor_path); });
  fs::remove(floor_path);
  kb::Clock::Reset();
}
BENCHMARK(BM_PagForAutocommitVsFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
