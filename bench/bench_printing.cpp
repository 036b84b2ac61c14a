// Printing: the Marquesina duplicatas of 5 000 invoices through the export ("Dup.txt" written
// and kept as a file), against the floor of reading the same duplicata rows (the query opened
// and every column read as text) in the same run; and the ESC/P stream of a 5 000-page job
// against the floor of joining its texts. BM_PrintingComparison reports the rates and the ratios
// run / floor (how many times its floor the work costs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exports/exports.h"
#include "frame/data_module.h"
#include "host/nota_faturada.h"
#include "platform/print/rdprint.h"
#include "platform/settings.h"
#include "sizes.h"

namespace {

const int kNotas = kbbench::Size(5000, 50);

struct Base {
  std::unique_ptr<kb::db::Connection> connection = kb::db::Connection::OpenMemory();
  std::unique_ptr<kb::frame::TDataModule_Library> modulo;
  std::filesystem::path pasta = std::filesystem::temp_directory_path() /
                                ("kb_bench_printing_" + std::to_string(::getpid()));

  Base() {
    connection->CreateSchema();
    std::string sql =
        "INSERT INTO KEMTO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, INSCRICAO_ESTADUAL, "
        "ENDERECO, NUMERO, CEP, CIDADE, UF) VALUES (1, 'Comércio Três Irmãos Ltda', "
        "'11.444.777/0001-61', '407.123.456.789', 'Rua das Acácias', '45', '13010-000', "
        "'Campinas', 'SP');\n";
    for (int i = 1; i <= kNotas; ++i) {
      const std::string n = std::to_string(i);
      sql += "INSERT INTO KEMTO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_CLIENTE, "
             "DATA_EMISSAO) VALUES (" + n + ", " + n + ", 1, '2024-03-10 00:00:00');\n"
             "INSERT INTO KEMTO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_CLIENTE, "
             "NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, SITUACAO_DUPLICATA) VALUES (" +
             n + ", 1, 'D-" + n + "', '2024-03-10 00:00:00', '2024-04-10 00:00:00', " +
             std::to_string(100 + i * 37 % 900000) + ".43, 'G');\n"
             "INSERT INTO KEMTO_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, "
             "SEQUENCIAL_NOTA_SAIDA) VALUES (" + n + ", " + n + ");\n";
    }
    connection->ExecScript(sql);
    modulo = std::make_unique<kb::frame::TDataModule_Library>();
    modulo->Database1.AttachHandle(connection.get());
    kb::frame::DataModule_Library = modulo.get();
    // The invoices chosen, as the host lists them: KEMTO.CLAUSULA_IN is the session's own
    // table, filled through the database layer on this connection.
    std::vector<double> notas;
    for (int i = 1; i <= kNotas; ++i) notas.push_back(i);
    kb::host::PreencheClausulaIn(modulo->Database1, 0, notas);
    std::filesystem::create_directories(pasta);
    kb::Settings::Instance().Set("printer", "output_dir", pasta.string());
  }
  ~Base() {
    kb::frame::DataModule_Library = nullptr;
    std::filesystem::remove_all(pasta);
  }
};

Base& TheBase() {
  static Base base;
  return base;
}

size_t Marquesina(Base& b) {
  kb::host::TF_Nota_Faturada form(&b.modulo->Database1);
  kb::host::TF_Nota_Faturada* ref = &form;
  ex_impressao_duplicata_marquesina(&ref);
  return form.arquivo_duplicata.bytes().size();
}

size_t LeituraDasDuplicatas(Base& b) {
  kb::host::TF_Nota_Faturada form(&b.modulo->Database1);
  kb::db::Query& q = *form.Q_Impressao_Duplicata;
  q.SQL.SetText(form.sql_duplicata);
  q.SQL.Add("and nf.sequencial_nota_saida in ( SELECT NUMERO FROM KEMTO.CLAUSULA_IN WHERE CHAVE = 0) ");
  q.SQL.Add("order by nf.nota_saida");
  q.Open();
  size_t total = 0;
  for (; !q.Eof(); q.Next())
    for (int i = 0; i < q.FieldCount(); ++i) total += q.Fields(i).AsString().size();
  return total;
}

kb::print::PrintJob Trabalho() {
  kb::print::PrintJob job;
  job.fonte = kb::print::TFonteTamanho::S12cpp;
  job.linhas = 36;
  for (int p = 0; p < kNotas; ++p) {
    kb::print::PrintPage page;
    for (int l = 1; l <= 33; l += 2) {
      page.itens.push_back({l, 5, "Comércio Três Irmãos Ltda - Rua das Acácias, 45", kb::print::normal});
      page.itens.push_back({l, 60, "15/04/2024", kb::print::negrito | kb::print::comp12});
      page.itens.push_back({l + 1, 40, "1.234,56", kb::print::comp17});
    }
    job.paginas.push_back(std::move(page));
  }
  return job;
}

size_t Textos(const kb::print::PrintJob& job) {
  std::string out;
  for (const auto& p : job.paginas)
    for (const auto& i : p.itens) out += i.texto;
  return out.size();
}

template <typename F>
double Rate(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(f());
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
  return kNotas / d.count();
}

// Each work and its floor in turns, three rounds, the best rate of each (the machine is shared).
void BM_PrintingComparison(benchmark::State& state) {
  Base& b = TheBase();
  const kb::print::PrintJob job = Trabalho();
  for (auto _ : state) {
    double dup = 0, leitura = 0, escp = 0, textos = 0;
    for (int round = 0; round < 3; ++round) {
      dup = std::max(dup, Rate([&] { return Marquesina(b); }));
      leitura = std::max(leitura, Rate([&] { return LeituraDasDuplicatas(b); }));
      escp = std::max(escp, Rate([&] { return kb::print::RenderEscP(job).size(); }));
      textos = std::max(textos, Rate([&] { return Textos(job); }));
    }
    state.counters["duplicatas_per_s"] = dup;
    state.counters["rows_read_per_s"] = leitura;
    state.counters["duplicatas_vs_rows"] = leitura / dup;
    state.counters["escp_pages_per_s"] = escp;
    state.counters["texts_joined_pages_per_s"] = textos;
    state.counters["escp_vs_texts"] = textos / escp;
  }
}
BENCHMARK(BM_PrintingComparison)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
