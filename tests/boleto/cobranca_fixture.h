// Collections and return lines for the collection-file tests: the titles of the golden files
// (tests/golden/cobranca/make_golden.py lists their fields), a line builder that places texts
// at 1-based positions, and a temporary folder of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "boleto/boleto.h"
#include "boleto/boleto_fixture.h"
#include "platform/datetime.h"
#include "platform/stringlist.h"
#include "platform/text.h"
#include "support/golden.h"

namespace kb::boleto::testing {

// The beneficiary of every golden file: Kemto, a company, of bank `banco`.
inline void Kemto(TkbTitulo& t, const char* banco, const char* agencia, const char* conta,
                  const char* digito) {
  t.Cedente.TipoInscricao = tiPessoaJuridica;
  t.Cedente.NumeroCPFCGC = "11222333000181";
  t.Cedente.Nome = "Kemto Indústria e Comércio Ltda";
  t.Cedente.CodigoCedente = "123456";
  t.Cedente.ContaBancaria.Banco.SetCodigo(banco);
  t.Cedente.ContaBancaria.CodigoAgencia = agencia;
  t.Cedente.ContaBancaria.NumeroConta = conta;
  t.Cedente.ContaBancaria.DigitoConta = digito;
}

// José Conceição, a person, at Rua das Flores 100.
inline void Jose(TkbTitulo& t, const char* cep, const char* estado) {
  t.Sacado.TipoInscricao = tiPessoaFisica;
  t.Sacado.NumeroCPFCGC = "12345678909";
  t.Sacado.Nome = "José Conceição";
  t.Sacado.Endereco.Rua = "Rua das Flores";
  t.Sacado.Endereco.Numero = "100";
  t.Sacado.Endereco.Complemento = "Apto 12";
  t.Sacado.Endereco.Bairro = "Jardim Paulistano Norte";
  t.Sacado.Endereco.CEP = cep;
  t.Sacado.Endereco.Cidade = "São Paulo";
  t.Sacado.Endereco.Estado = estado;
}

inline TDateTime Dia(int d, int m, int y) { return EncodeDate(y, m, d); }
inline Currency Valor(int64_t ten_thousandths) { return Currency::FromRaw(ten_thousandths); }

// The collection of a golden file: file 42 (7 for CNAB 400 of 341 and 653) of 05/03/2025
// 10:20:30, the layout given.
inline std::unique_ptr<TkbCobranca> Colecao(int numero, TLayoutArquivo layout) {
  RegistrarBancos();
  auto c = std::make_unique<TkbCobranca>();
  c->NumeroArquivo = numero;
  c->DataArquivo = Dia(5, 3, 2025) + EncodeTime(10, 20, 30);
  c->LayoutArquivo = layout;
  c->TipoMovimento = tmRemessa;
  return c;
}

// The two titles of CNAB 400 of bank 341 (or 653): a registration and a write-off.
inline std::unique_ptr<TkbCobranca> Cobranca341(const char* banco) {
  auto c = Colecao(7, laCNAB400);
  TkbTitulo t1;
  Kemto(t1, banco, "0057", "12345", "6");
  Jose(t1, "1234", "S");
  t1.SeuNumero = "NF 1234/1";
  t1.NossoNumero = "12345678";
  t1.Carteira = "109";
  t1.NumeroDocumento = "1234/1";
  t1.DataVencimento = Dia(10, 4, 2025);
  t1.ValorDocumento = Valor(12'345'600);
  t1.EspecieDocumento = edDuplicataMercantil;
  t1.AceiteDocumento = adSim;
  t1.DataDocumento = Dia(1, 3, 2025);
  t1.ValorMoraJuros = Valor(12'350);  // 123.5 cents
  t1.ValorIOF = Valor(1'250);         // 12.5 cents
  c->Titulos.Add(t1);

  TkbTitulo t2;
  Kemto(t2, banco, "0057", "12345", "6");
  t2.Sacado.TipoInscricao = tiPessoaJuridica;
  t2.Sacado.NumeroCPFCGC = "12345678000195";
  t2.Sacado.Nome = "Comercial ABC Ltda";
  t2.Sacado.Endereco.Rua = "Avenida Brigadeiro Faria Lima";
  t2.Sacado.Endereco.Numero = "1234";
  t2.Sacado.Endereco.Complemento = "Conjunto 56 Bloco B";
  t2.Sacado.Endereco.Bairro = "Itaim Bibi";
  t2.Sacado.Endereco.Estado = "SP";
  t2.TipoOcorrencia = toRemessaBaixar;
  t2.NossoNumero = "87654321";
  t2.Carteira = "109";
  t2.DataVencimento = Dia(20, 5, 2025);
  t2.ValorDocumento = Valor(1'000'000);
  t2.EspecieDocumento = edCheque;
  t2.DataDesconto = Dia(5, 3, 2025);
  t2.ValorDesconto = Valor(50'000);
  t2.ValorAbatimento = Valor(25'000);
  c->Titulos.Add(t2);
  return c;
}

// The title of bank 104's CNAB 240 file.
inline void Titulo104Cnab240(TkbTitulo& t) {
  Kemto(t, "104", "1234", "12345678", "9");
  t.Cedente.ContaBancaria.DigitoAgencia = "5";
  Jose(t, "01310100", "SP");
  t.Sacado.TipoInscricao = tiOutro;
  t.NossoNumero = "14000000012345678";  // modality 14, then its 15 digits
  t.SeuNumero = "NF1234";
  t.EmissaoBoleto = ebClienteEmite;
  t.DataVencimento = Dia(10, 4, 2025);
  t.ValorDocumento = Valor(32'104'500);
  t.EspecieDocumento = edDuplicataMercantil;
  t.DataDocumento = Dia(1, 3, 2025);
  t.ValorMoraJuros = Valor(15'000);
  t.DataMoraJuros = Dia(10, 4, 2025);
  t.ValorDesconto = Valor(100'000);
  t.ValorAbatimento = Valor(5'000);
  t.DataProtesto = Dia(15, 4, 2025);
  t.DataBaixa = Dia(10, 5, 2025);
}

inline std::unique_ptr<TkbCobranca> Cobranca104Cnab240() {
  auto c = Colecao(42, laCNAB240);
  TkbTitulo t;
  Titulo104Cnab240(t);
  c->Titulos.Add(t);
  return c;
}

// The two titles of bank 104's CNAB 400 file.
inline std::unique_ptr<TkbCobranca> Cobranca104Cnab400() {
  auto c = Colecao(42, laCNAB400);
  TkbTitulo t1;
  Kemto(t1, "104", "1234", "12345678", "9");
  Jose(t1, "1310100", "SP");
  t1.SeuNumero = "NF 5678";
  t1.NossoNumero = "14000000000000151";
  t1.Carteira = "1";
  t1.Instrucoes.Add("Pagar até o vencimento");
  t1.Instrucoes.Add("Não receber após 30 dias");
  t1.DataVencimento = Dia(5, 6, 2025);
  t1.ValorDocumento = Valor(32'104'500);
  t1.DataDocumento = Dia(1, 3, 2025);
  c->Titulos.Add(t1);

  TkbTitulo t2;
  Kemto(t2, "104", "1234", "12345678", "9");
  t2.Sacado.TipoInscricao = tiOutro;
  t2.Sacado.Endereco.Estado = "S";
  t2.NossoNumero = "1";
  t2.DataVencimento = Dia(1, 7, 2025);
  t2.ValorDocumento = Valor(999'950);  // 9 999.5 cents
  c->Titulos.Add(t2);
  return c;
}

// The line with the texts put at their 1-based character positions.
inline std::string Mudar(const std::string& linha,
                         std::initializer_list<std::pair<int, std::string>> campos) {
  std::u32string l = ToU32(linha);
  for (const auto& [pos, texto] : campos) {
    const std::u32string t = ToU32(texto);
    l.replace(static_cast<size_t>(pos - 1), t.size(), t);
  }
  return FromU32(l);
}

// A record of `largura` blanks with the texts at their 1-based character positions.
inline std::string Registro(int largura,
                            std::initializer_list<std::pair<int, std::string>> campos) {
  return Mudar(std::string(static_cast<size_t>(largura), ' '), campos);
}

// Positions a to b (1-based, inclusive) of a line.
inline std::string Pos(const std::string& linha, int a, int b) {
  return Utf8Copy(linha, a, b - a + 1);
}

// The lines the plug-in of `banco` writes for the collection.
inline StringList Linhas(TkbCobranca& c, const char* banco) {
  const PluginBanco& p = *ProcurarBanco(banco);
  StringList linhas;
  p.GerarRemessa(p, c, linhas);
  return linhas;
}

// A list of lines.
inline StringList Lista(std::initializer_list<std::string> linhas) {
  StringList l;
  for (const std::string& s : linhas) l.Add(s);
  return l;
}

// Reads return lines with the plug-in of `banco`.
inline void LerCom(const char* banco, TkbCobranca& c, const StringList& linhas) {
  RegistrarBancos();
  const PluginBanco& p = *ProcurarBanco(banco);
  p.LerRetorno(p, c, linhas);
}

// The bytes of a file as the collection writes it: each line with CR LF.
inline std::string Bytes(const StringList& linhas) {
  std::string s;
  for (const std::string& l : linhas) s += l + "\r\n";
  return s;
}

// A folder of the test's own, removed at the end.
class PastaTemporaria {
 public:
  PastaTemporaria() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("kb_cobranca_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
            info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~PastaTemporaria() { std::filesystem::remove_all(dir_); }
  std::string operator/(const std::string& nome) const { return (dir_ / nome).string(); }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// Each header read as the first line of a return file (CR LF; `detalhe` and a trailer after
// it), the road of a return read from disk: refused as line 1 of the file, then the field's
// error `erro`, with no title read.
inline void CabecalhosIlegiveisDoArquivo(
    std::initializer_list<std::pair<std::string, const char*>> cabecalhos,
    const std::string& detalhe) {
  RegistrarBancos();
  PastaTemporaria pasta;
  for (const auto& [header, erro] : cabecalhos) {
    SCOPED_TRACE(erro);
    TkbCobranca c;
    c.NomeArquivo = pasta / "ret.txt";
    std::ofstream(c.NomeArquivo, std::ios::binary)
        << Bytes(Lista({header, detalhe, Registro(400, {{1, "9"}})}));
    EXPECT_EQ("O arquivo " + c.NomeArquivo + " está danificado: a linha 1, " + erro,
              Erro([&] { c.LerRetorno(); }));
    EXPECT_EQ(0, c.Titulos.Count());
  }
}

// The golden file's path.
inline std::string Golden(const std::string& nome) {
  return std::string(KB_GOLDEN_DIR) + "/cobranca/" + nome;
}

}  // namespace kb::boleto::testing
