// Titles for the boleto form tests: a complete title of bank 341 changed by property paths, the
// clock fixed at 14/12/2026 09:05:07, and the filled form of each kind.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "boleto/boleto.h"
#include "boleto/boleto_fixture.h"
#include "boleto/forms/formularios.h"
#include "platform/datetime.h"
#include "platform/report/form_report.h"

namespace kb::boleto::testing {

using Mudancas = std::vector<std::pair<std::string, std::string>>;

// Bank 341's example (agency 0057, account 12345, code 98765-4, carteira 110, nosso número
// 12345678, due 22/02/2025, 1,00) with a payer, then the changes.
inline std::unique_ptr<TkbTitulo> Boleto(const Mudancas& mudancas = {}) {
  RegistrarBancos();
  auto t = std::make_unique<TkbTitulo>();
  Mudancas todas = {
      {"Cedente.Nome", "Kemto Indústria Ltda"},
      {"Cedente.ContaBancaria.Banco.Codigo", "341"},
      {"Cedente.ContaBancaria.CodigoAgencia", "0057"},
      {"Cedente.ContaBancaria.NumeroConta", "12345"},
      {"Cedente.CodigoCedente", "98765"},
      {"Cedente.DigitoCodigoCedente", "4"},
      {"Sacado.Nome", "Comercial São Jorge"},
      {"Sacado.TipoInscricao", "tiPessoaJuridica"},
      {"Sacado.NumeroCPFCGC", "12345678000190"},
      {"Sacado.Endereco.Rua", "Rua Ipê"},
      {"Sacado.Endereco.Numero", "15"},
      {"Sacado.Endereco.Complemento", "sala 2"},
      {"Sacado.Endereco.Bairro", "Centro"},
      {"Sacado.Endereco.Cidade", "Jundiaí"},
      {"Sacado.Endereco.Estado", "SP"},
      {"Sacado.Endereco.CEP", "13201000"},
      {"NossoNumero", "12345678"},
      {"NumeroDocumento", "NF10"},
      {"Carteira", "110"},
      {"EspecieDocumento", "edDuplicataMercantil"},
      {"DataDocumento", "02/02/2025"},
      {"DataVencimento", "22/02/2025"},
      {"ValorDocumento", "1,00"},
      {"Instrucoes", "Não receber após o vencimento"},
  };
  todas.insert(todas.end(), mudancas.begin(), mudancas.end());
  for (const auto& [caminho, valor] : todas) {
    const Propriedade* p = ProcurarPropriedade(caminho);
    if (!p) {
      ADD_FAILURE() << "no property " << caminho;
      continue;
    }
    p->Escrever(*t, valor);
  }
  return t;
}

// The fixed clock of the form tests.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock::SetFixed(EncodeDateTime({2026, 12, 14, 9, 5, 7, 0})); }
  void TearDown() override { Clock::Reset(); }
};

// The title's form, created and filled.
inline std::unique_ptr<report::FormReport> Preenchido(TkbTitulo& t) {
  return forms::FormularioPreenchido(t);
}

inline std::string Texto(const report::FormReport& f, const std::string& nome) {
  return f.Label(nome).Caption;
}

inline std::string Linhas(const report::FormMemo& m) {
  std::string s;
  for (const std::string& l : m.Lines) s += l + "\n";
  return s;
}

}  // namespace kb::boleto::testing
