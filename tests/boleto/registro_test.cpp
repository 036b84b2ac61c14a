// The plug-in registry: each call site's message for a bank without a plug-in and for a
// plug-in without the operation; 229 computed by 237 at the boleto sites only.
#include "boleto/boleto_fixture.h"

namespace kb::boleto {
namespace {

using testing::Erro;
using testing::Titulo;

// A plug-in that has none of the operations.
const PluginBanco kVazio{"990",   nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, ArquivosCobranca::Falso};

std::unique_ptr<TkbTitulo> DoBanco(const char* codigo) {
  auto t = Titulo({{"NossoNumero", "1"}, {"DataVencimento", "22/02/2025"}});
  t->Cedente.ContaBancaria.Banco.SetCodigo(codigo);
  return t;
}

TEST(Registro, TheThirtyTwoPlugIns) {
  RegistrarBancos();
  RegistrarBancos();  // a second call changes nothing
  const auto bancos = Bancos();
  ASSERT_EQ(32u, bancos.size());
  std::string anterior;
  for (const PluginBanco& p : bancos) {
    EXPECT_LT(anterior, p.codigo);
    anterior = p.codigo;
    EXPECT_EQ(&p, ProcurarClasse("TkbBanco" + std::string(p.codigo)));
    EXPECT_NE(nullptr, p.nome);
    EXPECT_NE(nullptr, p.CalcularDigitoNossoNumero);
    EXPECT_NE(nullptr, p.GetCampoLivreCodigoBarra);
    EXPECT_NE(nullptr, p.FormatarBoleto);
  }
  EXPECT_EQ(nullptr, ProcurarClasse("TkbBanco229"));
  EXPECT_EQ(nullptr, ProcurarClasse("TkbBanco000"));
  EXPECT_EQ(nullptr, ProcurarClasse("TkbBanco"));
}

TEST(Registro, MessagesPerSite) {
  // No bank code: looked up as 000 (the plug-in's message comes before what the title lacks).
  RegistrarBancos();
  TkbTitulo novo;
  EXPECT_EQ("Os boletos para o banco 000 não estão disponíveis", Erro([&] { novo.CodigoBarra(); }));
  auto t = DoBanco("");
  EXPECT_EQ("Os boletos para o banco 000 não estão disponíveis", Erro([&] { t->CodigoBarra(); }));
  EXPECT_EQ("Os boletos para o banco 000 não estão disponíveis",
            Erro([&] { t->CalcularDigitoNossoNumero(); }));
  EXPECT_EQ("O banco 000 não está disponível",
            Erro([&] { t->Cedente.ContaBancaria.Banco.Nome(); }));

  t = DoBanco("999");
  EXPECT_EQ("Os boletos para o banco 999 não estão disponíveis", Erro([&] { t->CodigoBarra(); }));
  EXPECT_EQ("Os boletos para o banco 999 não estão disponíveis",
            Erro([&] { t->DigitoNossoNumero(); }));
  EXPECT_EQ("O banco 999 não está disponível",
            Erro([&] { t->Cedente.ContaBancaria.Banco.Nome(); }));

  // 229 has no plug-in of its own: its name is not available, its boletos are 237's.
  t = DoBanco("229");
  EXPECT_EQ("O banco 229 não está disponível",
            Erro([&] { t->Cedente.ContaBancaria.Banco.Nome(); }));
  EXPECT_EQ("", Erro([&] { t->CodigoBarra(); }));
  EXPECT_EQ(DoBanco("237")->CalcularDigitoNossoNumero(), t->CalcularDigitoNossoNumero());

  // A plug-in without the operation.
  RegistrarPlugin(kVazio);
  t = DoBanco("990");
  EXPECT_EQ("O nome do banco 990 não está disponível",
            Erro([&] { t->Cedente.ContaBancaria.Banco.Nome(); }));
  EXPECT_EQ("O cálculo do dígito do nosso número para o banco 990 não está disponível",
            Erro([&] { t->CalcularDigitoNossoNumero(); }));
  EXPECT_EQ("A geração de código de barras para títulos do banco 990 não está disponível",
            Erro([&] { t->CodigoBarra(); }));
}

TEST(Registro, FormFillersSkipSilently) {
  RegistrarPlugin(kVazio);
  CamposBoleto campos;
  campos.Carteira = "caller's";
  for (const char* codigo : {"", "999", "990"}) {
    SCOPED_TRACE(codigo);
    EXPECT_FALSE(FormatarBoleto(*DoBanco(codigo), campos));
    EXPECT_EQ("caller's", campos.Carteira);
    EXPECT_FALSE(campos.NossoNumero.has_value());
  }
  // The standard form computes 229 with 237's texts; a form of its own bank does not.
  EXPECT_TRUE(FormatarBoleto(*DoBanco("229"), campos));
  EXPECT_EQ("DM", campos.EspecieDocumento);
  CamposBoleto outro;
  EXPECT_FALSE(FormatarBoleto(*DoBanco("229"), outro, false));
}

TEST(Registro, CollectionFileStubs) {
  RegistrarBancos();
  StringList linhas;
  auto cobranca = std::make_unique<TkbCobranca>();
  auto plugin = [](const char* codigo) -> const PluginBanco& { return *ProcurarBanco(codigo); };
  EXPECT_EQ("Processamento de arquivo retorno não está disponível para o banco 347 - SUDAMERIS",
            Erro([&] { plugin("347").LerRetorno(plugin("347"), *cobranca, linhas); }));
  EXPECT_EQ(
      "Processamento de arquivo retorno não está disponível para o banco 604 - BANCO INDUSTRIAL DO "
      "BRASIL",
      Erro([&] { plugin("604").LerRetorno(plugin("604"), *cobranca, linhas); }));
  EXPECT_EQ("Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA",
            Erro([&] { plugin("001").GerarRemessa(plugin("001"), *cobranca, linhas); }));
  // 275 names itself as the Banco Real of code 356.
  EXPECT_EQ("Geração de arquivo remessa não está disponível para o banco 356 - Banco Real S.A.",
            Erro([&] { plugin("275").GerarRemessa(plugin("275"), *cobranca, linhas); }));
  EXPECT_EQ(
      "Processamento de arquivo retorno não está disponível para o banco 356 - Banco Real S.A.",
      Erro([&] { plugin("275").LerRetorno(plugin("275"), *cobranca, linhas); }));
  // The banks whose files do nothing answer False, touching nothing.
  for (const char* codigo :
       {"094", "133", "224", "237", "274", "329", "336", "457", "707", "748", "756"}) {
    SCOPED_TRACE(codigo);
    linhas.Clear();
    EXPECT_FALSE(plugin(codigo).GerarRemessa(plugin(codigo), *cobranca, linhas));
    EXPECT_FALSE(plugin(codigo).LerRetorno(plugin(codigo), *cobranca, linhas));
    EXPECT_TRUE(linhas.Empty());
  }
}

TEST(Registro, PrintedTextsBeforeAFailureKeepTheirValues) {
  // Bank 347's first text needs a digit of the nosso número: nothing is assigned.
  auto t = Titulo({{"Cedente.ContaBancaria.Banco.Codigo", "347"}, {"NossoNumero", "12A"}});
  CamposBoleto campos;
  EXPECT_EQ("'A' is not a valid integer value", Erro([&] { FormatarBoleto(*t, campos); }));
  EXPECT_FALSE(campos.AgenciaCodigoCedente.has_value());
  // Bank 341 writes its first text, then fails on the digit of the second.
  t = Titulo({{"Cedente.ContaBancaria.Banco.Codigo", "341"},
              {"NossoNumero", "12A"},
              {"Cedente.CodigoCedente", "1"}});
  EXPECT_EQ("'A' is not a valid integer value", Erro([&] { FormatarBoleto(*t, campos); }));
  EXPECT_EQ("0000/00001-", campos.AgenciaCodigoCedente);
  EXPECT_FALSE(campos.NossoNumero.has_value());
}

}  // namespace
}  // namespace kb::boleto
