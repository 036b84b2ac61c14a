// The title list and the collection object: ownership and identity in the list; what the
// collection does before and after the plug-in (movement, file written whole or not at all,
// layout and bank of a return, the plug-in lookup messages).
#include <fstream>

#include "boleto/arquivo_cobranca.h"
#include "boleto/cobranca_fixture.h"
#include "platform/errors.h"

namespace kb::boleto {
namespace {

using namespace testing;  // NOLINT

TEST(Cobranca, EveryRecordTableCoversTheWholeLine) {
  const std::pair<Registros, int> kLayouts[] = {{cnab400_341::RegistrosCnab400(), 400},
                                                {banco104::RegistrosCnab240(), 240},
                                                {banco104::RegistrosCnab400(), 400}};
  for (const auto& [registros, largura] : kLayouts)
    for (const auto& [nome, registro] : registros) {
      SCOPED_TRACE(nome + " of " + std::to_string(largura));
      EXPECT_EQ("", record::CheckRecordTable(*registro, largura));
    }
}

TEST(TituloList, AddStoresCopiesInsertAndSetItemTheObjectItself) {
  TkbTituloList lista;
  TkbTitulo original;
  original.NossoNumero = "1";
  EXPECT_EQ(0, lista.Add(original));
  EXPECT_EQ(1, lista.Add(original));
  EXPECT_NE(&lista[0], &lista[1]);
  EXPECT_EQ("1", lista[1].NossoNumero);
  EXPECT_EQ(-1, lista.IndexOf(&original));
  EXPECT_EQ(-1, lista.Remove(&original));

  auto proprio = std::make_unique<TkbTitulo>();
  TkbTitulo* inserido = proprio.get();
  lista.Insert(1, std::move(proprio));
  EXPECT_EQ(1, lista.IndexOf(inserido));
  EXPECT_EQ(3, lista.Count());
  EXPECT_EQ(1, lista.Remove(inserido));
  EXPECT_EQ(2, lista.Count());

  auto outro = std::make_unique<TkbTitulo>();
  TkbTitulo* posto = outro.get();
  lista.SetItem(0, std::move(outro));
  EXPECT_EQ(0, lista.IndexOf(posto));
  EXPECT_EQ(2, lista.Count());

  // A title with an owner leaves it when the list takes it: only the list frees it.
  auto dono = std::make_unique<ui::Component>();
  auto filho = std::make_unique<TkbTitulo>(dono.get());
  TkbTitulo* filho_ptr = filho.get();
  lista.Insert(2, std::move(filho));
  EXPECT_EQ(nullptr, filho_ptr->Owner());
  dono.reset();
  EXPECT_EQ(2, lista.IndexOf(filho_ptr));
}

struct TituloDerivado : TkbTitulo {};

TEST(TituloList, FindInstanceOfAndBounds) {
  TkbTituloList lista;
  lista.Add(TkbTitulo());
  lista.Insert(1, std::make_unique<TituloDerivado>());
  lista.Add(TkbTitulo());
  EXPECT_EQ(1, lista.FindInstanceOf<TituloDerivado>());
  EXPECT_EQ(0, lista.FindInstanceOf<TkbTitulo>(true));
  EXPECT_EQ(2, lista.FindInstanceOf<TkbTitulo>(true, 1));
  EXPECT_EQ(1, lista.FindInstanceOf<TkbTitulo>(false, 1));
  EXPECT_EQ(-1, lista.FindInstanceOf<TituloDerivado>(true, 2));
  EXPECT_EQ(-1, lista.FindInstanceOf<TkbTitulo>(false, 3));

  EXPECT_EQ("List index out of bounds (3)", Erro([&] { lista[3]; }));
  EXPECT_EQ("List index out of bounds (-1)", Erro([&] { lista.GetItem(-1); }));
  EXPECT_EQ("List index out of bounds (4)",
            Erro([&] { lista.Insert(4, std::make_unique<TkbTitulo>()); }));
  EXPECT_EQ("List index out of bounds (3)",
            Erro([&] { lista.SetItem(3, std::make_unique<TkbTitulo>()); }));
  lista.Clear();
  EXPECT_EQ("List index out of bounds (0)", Erro([&] { lista[0]; }));
}

TEST(Cobranca, NewCollection) {
  TkbCobranca c;
  EXPECT_EQ(laCNAB400, c.LayoutArquivo);
  EXPECT_EQ(tmRetorno, c.TipoMovimento);
  EXPECT_EQ(0, c.NumeroArquivo);
  EXPECT_EQ(0, c.DataArquivo);
  EXPECT_EQ(0, c.Titulos.Count());
}

// A plug-in with the collection operations missing.
const PluginBanco kSemArquivos{"991",   "SEM ARQUIVOS", nullptr, nullptr,
                               nullptr, nullptr,        nullptr, ArquivosCobranca::Falso};

TEST(Cobranca, RemittanceRefusalsAndMovements) {
  RegistrarBancos();
  RegistrarPlugin(kSemArquivos);
  PastaTemporaria pasta;
  const std::string arquivo = pasta / "remessa.rem";
  auto de = [&](const char* banco, TTipoMovimento movimento) {
    auto c = std::make_unique<TkbCobranca>();
    c->NomeArquivo = arquivo;
    c->TipoMovimento = movimento;
    if (banco) {
      TkbTitulo t;
      Kemto(t, banco, "0057", "12345", "6");
      c->Titulos.Add(t);
    }
    return c;
  };
  struct Caso {
    const char* nome;
    const char* banco;
    TTipoMovimento movimento;
    const char* erro;  // "" when it runs
    bool escreve;
    TTipoMovimento depois;
  };
  const Caso kCasos[] = {
      {"no titles", nullptr, tmRetorno,
       "Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia", false,
       tmRetorno},
      {"a remittance from a return", "341", tmRetorno, "", true, tmRemessa},
      {"a test return", "341", tmRetornoTeste, "", true, tmRemessa},
      {"another movement", "341", tmOutro, "", true, tmRemessa},
      {"a test remittance", "341", tmRemessaTeste, "", true, tmRemessaTeste},
      {"a plug-in answering False", "237", tmRemessa, "", false, tmRemessa},
      {"bank 999", "999", tmRetorno,
       "Processamento de arquivos remessa / retorno para o banco 999 não está disponível", false,
       tmRemessa},
      {"no bank code", "", tmRemessa,
       "Processamento de arquivos remessa / retorno para o banco 000 não está disponível", false,
       tmRemessa},
      {"a plug-in without the operation", "991", tmRemessa,
       "A geração de arquivo remessa para o banco 991 não está disponível", false, tmRemessa},
      {"a bank that refuses", "001", tmRemessa,
       "Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA",
       false, tmRemessa},
  };
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(caso.nome);
    std::filesystem::remove(arquivo);
    auto c = de(caso.banco, caso.movimento);
    bool resposta = false;
    EXPECT_EQ(caso.erro, Erro([&] { resposta = c->GerarRemessa(); }));
    EXPECT_EQ(caso.escreve, resposta);
    EXPECT_EQ(caso.escreve, std::filesystem::exists(arquivo));
    EXPECT_EQ(caso.depois, c->TipoMovimento);
  }
}

TEST(Cobranca, AFailedRemittanceLeavesTheFileThatWasThere) {
  PastaTemporaria pasta;
  auto c = Cobranca341("341");
  c->NomeArquivo = pasta / "CB0503.REM";
  { std::ofstream(c->NomeArquivo) << "remessa de ontem\r\n"; }
  c->Titulos[1].TipoOcorrencia = toRemessaConcederDesconto;
  EXPECT_NE("", Erro([&] { c->GerarRemessa(); }));
  EXPECT_EQ("remessa de ontem\r\n", kb::testing::ReadBytes(c->NomeArquivo));
  int arquivos = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(pasta.path()))
    ++arquivos;
  EXPECT_EQ(1, arquivos);  // no temporary file left behind

  // A folder that cannot be written to: the platform's file error, nothing under the name.
  c->Titulos[1].TipoOcorrencia = toRemessaRegistrar;
  c->NomeArquivo = pasta / "nao_existe/CB0503.REM";
  EXPECT_THROW(c->GerarRemessa(), EInOutError);
  EXPECT_FALSE(std::filesystem::exists(c->NomeArquivo));
}

// A return file of the given lines (CR LF).
std::string Arquivo(const PastaTemporaria& pasta, std::initializer_list<std::string> linhas) {
  const std::string nome = pasta / "retorno.ret";
  std::ofstream out(nome, std::ios::binary);
  for (const std::string& l : linhas) out << l << "\r\n";
  return nome;
}

TEST(Cobranca, ReturnLayoutAndBankRecognition) {
  RegistrarBancos();
  PastaTemporaria pasta;
  const std::string detalhe400 = Registro(400, {{1, "1"}});
  const std::string trailer400 = Registro(400, {{1, "9"}});
  struct Caso {
    const char* nome;
    std::initializer_list<std::string> linhas;
    const char* erro;  // after the file name, or the whole message
    TLayoutArquivo layout;
    TTipoMovimento movimento;
    bool resposta;
  };
  const Caso kCasos[] = {
      {"two lines", {Registro(400, {{1, "02RETORNO01COBRANCA"}, {77, "341"}}), detalhe400}, "",
       laCNAB240, tmRemessa, false},
      {"a CNAB 240 remittance", {Registro(240, {{1, "104"}, {143, "1"}}), "", ""},
       " não é um arquivo de retorno de cobrança com layout CNAB240", laCNAB240, tmRemessa,
       false},
      {"a CNAB 400 remittance",
       {Registro(400, {{1, "01REMESSA01COBRANCA"}, {77, "341"}}), detalhe400, trailer400},
       " não é um arquivo de retorno de cobrança com layout CNAB400", laCNAB400, tmRemessa, false},
      {"399 characters", {std::string(399, ' '), "", ""},
       " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400", laOutro,
       tmRemessa, false},
      {"bank 999",
       {Registro(400, {{1, "02RETORNO01COBRANCA"}, {77, "999"}}), detalhe400, trailer400},
       "Processamento de arquivos remessa / retorno para o banco 999 não está disponível",
       laCNAB400, tmRetorno, false},
      {"a plug-in without the operation",
       {Registro(240, {{1, "991"}, {143, "2"}}), "", ""},
       "O processamento de arquivo retorno do banco 991 não está disponível", laCNAB240,
       tmRetorno, false},
      {"a plug-in answering False",
       {Registro(400, {{1, "02RETORNO01COBRANCA"}, {77, "237"}}), detalhe400, trailer400}, "",
       laCNAB400, tmRetorno, true},
  };
  RegistrarPlugin(kSemArquivos);
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(caso.nome);
    TkbCobranca c;
    c.LayoutArquivo = laCNAB240;
    c.TipoMovimento = tmRemessa;
    TkbTitulo antigo;
    c.Titulos.Add(antigo);
    c.NomeArquivo = Arquivo(pasta, caso.linhas);
    bool resposta = !caso.resposta;
    const std::string erro = Erro([&] { resposta = c.LerRetorno(); });
    if (std::string(caso.erro).starts_with(" "))
      EXPECT_EQ(c.NomeArquivo + caso.erro, erro);
    else
      EXPECT_EQ(caso.erro, erro);
    if (erro.empty()) {
      EXPECT_EQ(caso.resposta, resposta);
    }
    EXPECT_EQ(caso.layout, c.LayoutArquivo);
    EXPECT_EQ(caso.movimento, c.TipoMovimento);
    EXPECT_EQ(0, c.Titulos.Count());  // the titles of before are gone on every path
  }
  TkbCobranca c;
  c.NomeArquivo = pasta / "nenhum.ret";
  EXPECT_EQ("O arquivo " + c.NomeArquivo + " não foi localizado", Erro([&] { c.LerRetorno(); }));
}

TEST(Cobranca, ReturnLinesAsTheTextLoadingReadsThem) {
  // UTF-8 with its signature, LF ends and no end after the last line; one name with accents.
  RegistrarBancos();
  PastaTemporaria pasta;
  const std::string nome = pasta / "retorno.ret";
  {
    std::ofstream out(nome, std::ios::binary);
    out << "\xEF\xBB\xBF" << Registro(400, {{1, "02RETORNO01COBRANCA"}, {77, "341"},
                                          {95, "150325"}, {109, "00001"}})
        << "\n"
        << Registro(400, {{1, "1"}, {109, "02"}, {153, "0000000000100"}, {174, "01"},
                          {176, std::string(13, '0')}, {215, std::string(39, '0')},
                          {241, std::string(13, '0')}, {267, std::string(26, '0')},
                          {296, "000000"}, {325, "JOÃO"}})
        << "\n"
        << Registro(400, {{1, "9"}});
  }
  TkbCobranca c;
  c.NomeArquivo = nome;
  ASSERT_TRUE(c.LerRetorno());
  ASSERT_EQ(1, c.Titulos.Count());
  EXPECT_EQ("JOÃO" + std::string(26, ' '), c.Titulos[0].Sacado.Nome);
}

}  // namespace
}  // namespace kb::boleto
