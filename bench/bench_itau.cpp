// The Itaú CNAB 240 remittance over 100 000 items, credits and boletos mixed: the record writing
// alone over the items held in memory. Items per second and the peak memory of the writing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/textfile.h"
#include "remittance/itau_cnab240_layout.h"

namespace {

using kb::Variant;
using kb::remittance::cnab240::MemoryRow;

constexpr int kItens = 100000;

// Peak resident memory (VmHWM), in kB; ResetPeakMemory starts a new peak from what is in use.
long PeakMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

void ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

MemoryRow NovoItem(int i);

// Credits to Itaú and other banks' accounts, Itaú and other banks' boletos, in turns.
const char* ModalidadeDo(int i) {
  static const char* const kModalidades[] = {"01", "41", "30", "31"};
  return kModalidades[i % 4];
}

// Items are copies of one row with their own values, as the rows of one query share columns.
MemoryRow ItemDe(int i) {
  static const MemoryRow base = NovoItem(0);
  const std::string m = ModalidadeDo(i);
  const bool boleto = m == "30" || m == "31";
  MemoryRow item = base;
  item.Set("sequencial_item_pagamento", 100000 + i)
      .Set("sequencial_titulo_pagar", 500000 + i)
      .Set("modalidade_pagamento", m)
      .Set("VALOR_BRUTO", 100 + (i % 9000) / 7.0)
      .Set("DIAS_ATRASO", i % 11 == 0 ? 2 : 0)
      .Set("razao_social_favorecido", "Fornecedor São João de Ávila Comércio Ltda " + std::to_string(i))
      .Set("codigo_banco_fornecedor", m == "01" || m == "30" ? "341" : "237")
      .Set("conta_corrente", m == "01" ? "56789" : "0012345")
      .Set("DIGITO_CODIGO_BARRA", boleto ? "2" : "")
      .Set("fator_vencimento", boleto ? "9654" : "")
      .Set("campo_livre", boleto ? "1090000432151500678907000" : "");
  return item;
}

MemoryRow NovoItem(int i) {
  const Variant data = Variant::FromDateTime(kb::EncodeDate(2024, 3, 15));
  const std::string m = ModalidadeDo(i);
  const bool boleto = m == "30" || m == "31";
  return MemoryRow{
      {"tipo", "D"}, {"sequencial_item_pagamento", 100000 + i},
      {"sequencial_titulo_pagar", 500000 + i}, {"codigo_fornecedor", i % 500},
      {"finalidade_doc", "20"}, {"modalidade_pagamento", m},
      {"VALOR_BRUTO", 100 + (i % 9000) / 7.0}, {"DESPESAS", 0}, {"DIAS_ATRASO", i % 11 == 0 ? 2 : 0},
      {"MULTA", 2.0}, {"MORA_DIARIA", 0.25}, {"VALOR_MORA", 0.5}, {"ABATIMENTO", 0},
      {"DATA_DESCONTO1", Variant()}, {"DESCONTO", 0}, {"TIPO_DESCONTO", ""},
      {"DATA_VENCIMENTO_ORIGINAL", Variant()}, {"DESCONTO_DIARIO", 0},
      {"data_pagamento_sem_formato", data}, {"data_vencimento_sem_formato", data},
      {"razao_social_favorecido", "Fornecedor São João de Ávila Comércio Ltda " + std::to_string(i)},
      {"cnpj_favorecido", "45.321.876/0001-78"}, {"tipo_pessoa_favorecido", "J"},
      {"codigo_ispb", ""}, {"codigo_banco_fornecedor", m == "01" || m == "30" ? "341" : "237"},
      {"codigo_agencia_fornecedor", "1234"}, {"conta_corrente", m == "01" ? "56789" : "0012345"},
      {"digito_conta_corrente", "7"}, {"tipo_chave", ""}, {"CHAVE_PIX", ""},
      {"EMAIL_FORNECEDOR", "financeiro@fornecedor.com.br"},
      {"endereco_fornecedor", "Rua Voluntários da Pátria, 1200"}, {"BAIRRO_FORNECEDOR", "Santana"},
      {"CIDADE_FORNECEDOR", "São Paulo"}, {"CEP_FORNECEDOR", "02011-000"}, {"UF_FORNECEDOR", "SP"},
      {"DIGITO_CODIGO_BARRA", boleto ? "2" : ""}, {"fator_vencimento", boleto ? "9654" : ""},
      {"VALOR_DOCUMENTO", 97.5}, {"campo_livre", boleto ? "1090000432151500678907000" : ""},
      {"TIPO_PESSOA_PAGADOR", "J"}, {"CNPJ_CPF_PAGADOR", "11.222.333/0001-81"},
      {"RAZAO_SOCIAL_PAGADOR", "Kemto Indústria e Comércio Ltda"}, {"TIPO_PESSOA_SACADOR", ""},
      {"CNPJ_CPF_SACADOR", ""}, {"RAZAO_SOCIAL_SACADOR", ""}, {"PIX_QRCODE", ""}};
}

MemoryRow Pagamento() {
  return MemoryRow{{"sequencial_pagamento", 1},
                   {"data_pagamento", Variant::FromDateTime(kb::EncodeDate(2024, 3, 15))},
                   {"REMESSA_PIX", 0}};
}

MemoryRow Parametro() {
  return MemoryRow{{"tipo_inscricao_empresa", 2}, {"cnpj_empresa", "11.222.333/0001-81"},
                   {"codigo_agencia", "0501"}, {"numero_conta", "12345"}, {"digito_conta", "6"},
                   {"razao_social_empresa", "Kemto Indústria e Comércio Ltda"},
                   {"endereco", "Av. Paulista, 1578"}, {"cidade", "São Paulo"}, {"cep", "01310"},
                   {"complemento_cep", "200"}, {"uf", "SP"}};
}

std::vector<MemoryRow> Lotes() {
  std::vector<MemoryRow> lotes;
  for (const char* m : {"01", "30", "31", "41"}) {
    lotes.push_back(MemoryRow{{"numero_lote", static_cast<int>(lotes.size() + 1)},
                              {"finalidade_doc", "20"},
                              {"modalidade_pagamento", m},
                              {"qtde_lotes", 4}});
  }
  return lotes;
}

class FileLines : public kb::remittance::cnab240::LineSink {
 public:
  explicit FileLines(kb::TextFileWriter& file) : file_(file) {}
  void Line(const std::string& record) override { file_.WriteLn(record); }

 private:
  kb::TextFileWriter& file_;
};

// The record writing alone: the items held in memory, the file written to a temporary folder.
void BM_ItauRecordWritingInMemory(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kb_bench_itau_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<MemoryRow> itens;
  itens.reserve(kItens);
  for (int i = 0; i < kItens; ++i) itens.push_back(ItemDe(i));
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto owned = std::make_unique<kb::remittance::cnab240::MemoryBatchSource>(
        Pagamento(), Parametro(), Lotes(), itens);
    auto& source = *owned;
    ResetPeakMemory();
    const long before = PeakMemoryKb();
    state.ResumeTiming();
    kb::TextFileWriter file;
    file.Rewrite((dir / "PG150300.REM").string());
    FileLines sink(file);
    kb::remittance::cnab240::Writer writer(kb::remittance::ItauCnab240Bank(), source, sink);
    writer.Run();
    file.Close();
    state.PauseTiming();
    peak = std::max(peak, PeakMemoryKb() - before);
    owned.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * kItens);
  state.counters["peak_kB"] = static_cast<double>(peak);
}
BENCHMARK(BM_ItauRecordWritingInMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
