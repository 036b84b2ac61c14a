// The Itaú CNAB 240 remittance of one payment of 100 000 items, credits and boletos mixed, on a
// database in a temporary folder: the whole run through the export (reload, checks, file,
// validation, updates), the record writing alone over the same items held in memory, the
// check of the written file alone, and the floor of the writing (plain lines through the same
// file writer). Items per second and the peak memory each adds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame/data_module.h"
#include "exports/exports.h"
#include "frame/library.h"
#include "host/payment_form.h"
#include "platform/datetime.h"
#include "platform/db/db.h"
#include "platform/textfile.h"
#include "platform/ui/scripted_ui.h"
#include "remittance/itau_cnab240.h"
#include "remittance/remessa_log.h"
#include "remittance_bench.h"

namespace {

namespace fs = std::filesystem;
using kb::record::MemoryRow;

constexpr int kItens = 100000;

using kbbench::PeakMemoryKb;
using kbbench::ResetPeakMemory;

// The payment in a database folder: an Itaú account, 500 suppliers (with valid CNPJs, checked),
// 100 000 titles and items: credits to Itaú accounts (01), TEDs (41), Itaú boletos (30) and
// other banks' boletos (31) in turns, every eleventh title two days late.
struct Payment : kbbench::PaymentFolder {
  Payment() : PaymentFolder("itau") {
    connection->ExecScript(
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
        "CASE I % 2 WHEN 0 THEN '56789' ELSE '0012345' END, '7' FROM N;\n"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " +
        std::to_string(kItens) + ") "
        "INSERT INTO KEMTO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, NUMERO_TITULO, "
        "DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, MULTA, MORA_DIARIA) SELECT I, 1 + I % 500, 'NF ' || I, "
        "CASE WHEN I % 11 = 0 THEN '2024-03-13 00:00:00' ELSE '2024-03-15 00:00:00' END, "
        "'2024-03-15 00:00:00', 100 + I % 9000, 2.00, 0.25 FROM N;\n"
        "INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, DATA_PAGAMENTO, "
        "SEQUENCIAL_CONTA_CORRENTE) VALUES (1, 1, '2024-03-15 00:00:00', 1);\n"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " +
        std::to_string(kItens) + ") "
        "INSERT INTO KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
        "SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR_BRUTO, LINHA_DIGITAVEL_BOLETO) "
        "SELECT I, 1, I, CASE I % 4 WHEN 0 THEN '01' WHEN 1 THEN '41' WHEN 2 THEN '30' ELSE '31' END, '20', "
        "100 + I % 9000, CASE I % 4 "
        "WHEN 2 THEN '34191.09008 00432.151504 06789.070007 2 96540000009750' "
        "WHEN 3 THEN '23793.45602 90000.001231 45001.234504 5 96660000050000' END FROM N;\n");
  }
};

Payment& ThePayment() {
  static Payment payment;
  return payment;
}

// The whole run, through the export, as the host calls it: inside the host's transaction (as
// "kemto-bank run" does), with the library started and the payment form's datasets opened. The
// time and peak memory of the host's own opening of the payment are counted apart (host_open_ms).
void BM_ItauWholeRun(benchmark::State& state) {
  Payment& payment = ThePayment();
  kb::Clock::SetFixed(kb::EncodeDateTime({2024, 3, 14, 10, 20, 30}));
  long peak = 0;
  double host_open_ms = 0;
  for (auto _ : state) {
    const kbbench::ExportRun run =
        kbbench::RunExport(state, payment, ex_gera_pagamento_eletronico_itau);
    peak = std::max(peak, run.peak_kb);
    host_open_ms += run.host_open_ms;
    if (!run.sent) state.SkipWithError("the run did not end with its success message");
  }
  kb::Clock::Reset();
  state.SetItemsProcessed(state.iterations() * kItens);
  state.counters["peak_kB"] = static_cast<double>(peak);
  state.counters["host_open_ms"] = host_open_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ItauWholeRun)->Unit(benchmark::kMillisecond)->Iterations(3);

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
// one text written again and again through the same file writer. The record writing above is
// read as a multiple of this floor, measured in the same run on the same machine.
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
  senha.valor_total_gerado = c.valor_total_gerado;
  senha.valor_total = c.valor_total_gerado;
  kb::remittance::QtdeRegistrosDetalhe = c.qtde_registros_detalhe;
  kb::remittance::ArquivoRemessa = path;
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
    if (kb::remittance::ErroValidacao != 0 || !ui.Failures().empty())
      state.SkipWithError("the written file did not pass its check");
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
  kb::Clock::Reset();
  state.SetItemsProcessed(state.iterations() * kItens);
  state.counters["peak_kB"] = static_cast<double>(peak);
}
BENCHMARK(BM_ItauFileCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
