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
      t.DataVencimento = Dia(10, 4, 2025);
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

// Every title a layout cannot write as the bank reads it is refused before its record is
// written, naming the title and the field (or the file, for the collection's own fields); no
// file is left. The collections are those of the golden files, the last title changed.
TEST(Cobranca, TitlesThatCannotBeWrittenAreRefusedNamingTheField) {
  PastaTemporaria pasta;
  enum Layout { k341, k104Cnab240, k104Cnab400 };
  struct Caso {
    const char* nome;
    Layout layout;
    void (*mudar)(TkbCobranca&, TkbTitulo&);
    const char* erro;
    int repetir = 0;  // times the last title is sent again after the list
  };
  const Caso kCasos[] = {
      // Numbers that would wrap.
      {"50 000 titles in a CNAB 240 batch", k104Cnab240, [](TkbCobranca&, TkbTitulo&) {},
       "Título recusado na remessa - Nosso número: 87654321 / Seu número: NF5678 - número do "
       "registro no lote (009-013): 100000 não cabe nos 5 dígitos do campo",
       49'998},
      {"a protest 100 days after the due date", k104Cnab240,
       [](TkbCobranca&, TkbTitulo& t) { t.DataProtesto = t.DataVencimento + 100; },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número: NF5678 - DataProtesto "
       "(222-223): 100 dias depois do vencimento não cabem nos 2 dígitos do campo"},
      {"a write-off 1 601 days after the due date", k104Cnab240,
       [](TkbCobranca&, TkbTitulo& t) { t.DataBaixa = t.DataVencimento + 1601; },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número: NF5678 - DataBaixa "
       "(225-227): 1601 dias depois do vencimento não cabem nos 3 dígitos do campo"},
      {"file number 100 000 in five digits", k104Cnab400,
       [](TkbCobranca& c, TkbTitulo&) { c.NumeroArquivo = 100'000; },
       "Remessa recusada - NumeroArquivo (390-394): 100000 não cabe nos 5 dígitos do campo"},
      {"file number 1 000 000 in six digits", k104Cnab240,
       [](TkbCobranca& c, TkbTitulo&) { c.NumeroArquivo = 1'000'000; },
       "Remessa recusada - NumeroArquivo (158-163): 1000000 não cabe nos 6 dígitos do campo"},
      // No due date.
      {"no due date (341)", k341, [](TkbCobranca&, TkbTitulo& t) { t.DataVencimento = 0; },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número:  - DataVencimento "
       "(121-126): título sem data de vencimento"},
      {"no due date (104, CNAB 240)", k104Cnab240,
       [](TkbCobranca&, TkbTitulo& t) { t.DataVencimento = 0; },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número: NF5678 - "
       "DataVencimento (078-085): título sem data de vencimento"},
      {"no due date (104, CNAB 400)", k104Cnab400,
       [](TkbCobranca&, TkbTitulo& t) { t.DataVencimento = 0; },
       "Título recusado na remessa - Nosso número: 1 / Seu número:  - DataVencimento (121-126): "
       "título sem data de vencimento"},
      // Amounts that do not fit.
      {"100.000.000.000,00", k341,
       [](TkbCobranca&, TkbTitulo& t) { t.ValorDocumento = Currency::FromUnits(100'000'000'000); },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número:  - ValorDocumento "
       "(127-139): 100.000.000.000,00 passa do maior valor do campo, 99.999.999,99"},
      {"100.000.000,00, past the barcode's amount", k104Cnab400,
       [](TkbCobranca&, TkbTitulo& t) { t.ValorDocumento = Currency::FromUnits(100'000'000); },
       "Título recusado na remessa - Nosso número: 1 / Seu número:  - ValorDocumento (127-139): "
       "100.000.000,00 passa do maior valor do campo, 99.999.999,99"},
      {"a document of 100.000.000,00 in CNAB 240", k104Cnab240,
       [](TkbCobranca&, TkbTitulo& t) { t.ValorDocumento = Currency::FromUnits(100'000'000); },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número: NF5678 - "
       "ValorDocumento (086-100): 100.000.000,00 passa do maior valor do campo, 99.999.999,99"},
      {"a negative amount", k341,
       [](TkbCobranca&, TkbTitulo& t) { t.ValorDocumento = Currency::FromUnits(-1); },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número:  - ValorDocumento "
       "(127-139): valor negativo (-1,00)"},
      {"IOF of 13 digits and more", k341,
       [](TkbCobranca&, TkbTitulo& t) { t.ValorIOF = Currency::FromUnits(100'000'000'000); },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número:  - ValorIOF (193-205): "
       "100.000.000.000,00 passa do maior valor do campo, 99.999.999.999,99"},
      {"IOF of 16 digits in CNAB 240", k104Cnab240,
       [](TkbCobranca&, TkbTitulo& t) {
         t.ValorIOF = Currency::FromUnits(10'000'000'000'000);
       },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número: NF5678 - ValorIOF "
       "(166-180): 10.000.000.000.000,00 passa do maior valor do campo, 9.999.999.999.999,99"},
      {"a negative abatement in CNAB 240", k104Cnab240,
       [](TkbCobranca&, TkbTitulo& t) { t.ValorAbatimento = Currency::FromCents(-1); },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número: NF5678 - "
       "ValorAbatimento (181-195): valor negativo (-0,01)"},
      {"a negative interest (341)", k341,
       [](TkbCobranca&, TkbTitulo& t) { t.ValorMoraJuros = Currency::FromCents(-150); },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número:  - ValorMoraJuros "
       "(161-173): valor negativo (-1,50)"},
      // Numbers past their fields by a digit other than a leading zero.
      {"a nosso número one digit past its field", k341,
       [](TkbCobranca&, TkbTitulo& t) { t.NossoNumero = "912345678"; },
       "Título recusado na remessa - Nosso número: 912345678 / Seu número:  - NossoNumero "
       "(063-070): '912345678' não cabe nos 8 dígitos do campo"},
      {"a nosso número of 18 digits in CNAB 400 (104)", k104Cnab400,
       [](TkbCobranca&, TkbTitulo& t) { t.NossoNumero = "114000000000000001"; },
       "Título recusado na remessa - Nosso número: 114000000000000001 / Seu número:  - "
       "NossoNumero (056-072): '114000000000000001' não cabe nos 17 dígitos do campo"},
      {"a nosso número of 18 digits in CNAB 240 (104)", k104Cnab240,
       [](TkbCobranca&, TkbTitulo& t) { t.NossoNumero = "114000000000000001"; },
       "Título recusado na remessa - Nosso número: 114000000000000001 / Seu número: NF5678 - "
       "NossoNumero (041-057): '114000000000000001' não cabe nos 17 dígitos do campo"},
      {"an agency of six digits in CNAB 240", k104Cnab240,
       [](TkbCobranca&, TkbTitulo& t) { t.Cedente.ContaBancaria.CodigoAgencia = "101234"; },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número: NF5678 - "
       "Cedente.ContaBancaria.CodigoAgencia (018-022): '101234' não cabe nos 5 dígitos do "
       "campo"},
      {"an account of six digits (341)", k341,
       [](TkbCobranca&, TkbTitulo& t) { t.Cedente.ContaBancaria.NumeroConta = "112345"; },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número:  - "
       "Cedente.ContaBancaria.NumeroConta (024-028): '112345' não cabe nos 5 dígitos do campo"},
      {"a seu número past its eleven characters in CNAB 240", k104Cnab240,
       [](TkbCobranca&, TkbTitulo& t) { t.SeuNumero = "NF 5678/2025"; },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número: NF 5678/2025 - "
       "SeuNumero (063-073): 'NF 5678/2025' não cabe nos 11 dígitos do campo"},
      {"a CPF past its field by a digit (104, CNAB 400)", k104Cnab400,
       [](TkbCobranca&, TkbTitulo& t) { t.Sacado.NumeroCPFCGC = "100012345678909"; },
       "Título recusado na remessa - Nosso número: 1 / Seu número:  - Sacado.NumeroCPFCGC "
       "(221-234): '100012345678909' tem mais de 14 dígitos"},
      // Numeric fields with other characters than digits.
      {"a CNPJ with a letter", k341,
       [](TkbCobranca&, TkbTitulo& t) { t.Cedente.NumeroCPFCGC = "11.222.333/0001-8X"; },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número:  - "
       "Cedente.NumeroCPFCGC (004-017): '11.222.333/0001-8X' não é um CPF ou CNPJ (só dígitos, "
       "com pontos, barras e traços se for o caso)"},
      {"a CPF of twelve digits in CNAB 240", k104Cnab240,
       [](TkbCobranca&, TkbTitulo& t) { t.Sacado.NumeroCPFCGC = "1234567890123456"; },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número: NF5678 - "
       "Sacado.NumeroCPFCGC (019-033): '1234567890123456' tem mais de 15 dígitos"},
      {"an account with its digit", k341,
       [](TkbCobranca&, TkbTitulo& t) { t.Cedente.ContaBancaria.NumeroConta = "12345-6"; },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número:  - "
       "Cedente.ContaBancaria.NumeroConta (024-028): '12345-6' deve ter só dígitos"},
      {"the first title's account, in the header", k104Cnab400,
       [](TkbCobranca& c, TkbTitulo&) {
         c.Titulos[0].Cedente.ContaBancaria.NumeroConta = "1234.5678";
       },
       "Título recusado na remessa - Nosso número: 14000000000000151 / Seu número: NF 5678 - "
       "Cedente.ContaBancaria.NumeroConta (031-041): '1234.5678' deve ter só dígitos"},
      {"an agency with a dash in CNAB 240", k104Cnab240,
       [](TkbCobranca&, TkbTitulo& t) { t.Cedente.ContaBancaria.CodigoAgencia = "1234-5"; },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número: NF5678 - "
       "Cedente.ContaBancaria.CodigoAgencia (018-022): '1234-5' deve ter só dígitos"},
      {"a nosso número with its digit", k104Cnab240,
       [](TkbCobranca&, TkbTitulo& t) { t.NossoNumero = "8765432-1"; },
       "Título recusado na remessa - Nosso número: 8765432-1 / Seu número: NF5678 - NossoNumero "
       "(041-057): '8765432-1' deve ter só dígitos"},
      {"a wallet with a letter", k104Cnab400,
       [](TkbCobranca&, TkbTitulo& t) { t.Carteira = "R1"; },
       "Título recusado na remessa - Nosso número: 1 / Seu número:  - Carteira (107-108): 'R1' "
       "deve ter só dígitos"},
      {"a postal code with its dash", k341,
       [](TkbCobranca&, TkbTitulo& t) { t.Sacado.Endereco.CEP = "04538-132"; },
       "Título recusado na remessa - Nosso número: 87654321 / Seu número:  - Sacado.Endereco.CEP "
       "(327-334): '04538-13' deve ter só dígitos"},
  };
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(caso.nome);
    std::unique_ptr<TkbCobranca> c;
    switch (caso.layout) {
      case k341:
        c = Cobranca341("341");
        break;
      case k104Cnab240: {
        c = Cobranca104Cnab240();
        TkbTitulo segundo;
        Titulo104Cnab240(segundo);
        segundo.NossoNumero = "87654321";
        segundo.SeuNumero = "NF5678";
        c->Titulos.Add(segundo);
        break;
      }
      case k104Cnab400:
        c = Cobranca104Cnab400();
        break;
    }
    c->NomeArquivo = pasta / "cb.rem";
    TkbTitulo& ultimo = c->Titulos[c->Titulos.Count() - 1];
    caso.mudar(*c, ultimo);
    int i = 0, repetidos = 0;
    const auto proximo = [&]() -> const TkbTitulo* {
      if (i < c->Titulos.Count()) return &c->Titulos[i++];
      return repetidos++ < caso.repetir ? &ultimo : nullptr;
    };
    EXPECT_EQ(caso.erro, Erro([&] { c->GerarRemessa(proximo, {}, {}); }));
    EXPECT_TRUE(std::filesystem::is_empty(pasta.path()));  // no file, nor a temporary one
  }
}

// Where a digit-only value can be made it is: document numbers lose their punctuation, and
// every value at the end of its field's range is written.
TEST(Cobranca, NumericFieldsTakeTheDigitsOfDocumentNumbers) {
  auto c = Cobranca341("341");
  TkbTitulo& t = c->Titulos[1];
  t.Cedente.NumeroCPFCGC = "11.222.333/0001-81";
  t.Sacado.NumeroCPFCGC = " 123.456.789-09 ";
  t.ValorDocumento = Currency::FromCents(9'999'999'999);
  t.ValorIOF = Currency::FromCents(9'999'999'999'999);
  StringList l = Linhas(*c, "341");
  EXPECT_EQ("11222333000181", Pos(l[2], 4, 17));
  EXPECT_EQ("00012345678909", Pos(l[2], 221, 234));
  EXPECT_EQ("0009999999999", Pos(l[2], 127, 139));
  EXPECT_EQ("9999999999999", Pos(l[2], 193, 205));

  c = Cobranca104Cnab240();
  c->Titulos[0].Cedente.NumeroCPFCGC = "11.222.333/0001-81";
  c->Titulos[0].Sacado.NumeroCPFCGC = "123.456.789-09";
  c->NumeroArquivo = 999'999;
  l = Linhas(*c, "104");
  EXPECT_EQ("11222333000181", Pos(l[0], 19, 32));
  EXPECT_EQ("999999", Pos(l[0], 158, 163));
  EXPECT_EQ("011222333000181", Pos(l[1], 19, 33));
  EXPECT_EQ("000012345678909", Pos(l[3], 19, 33));
}

// A number longer than its field by leading zeros only is the same number: the zeros go, in
// every CNAB 400 layout (341 and 653 share theirs, 104 has its own).
TEST(Cobranca, LeadingZerosPastTheFieldAreDropped) {
  for (const char* banco : {"341", "653", "104"}) {
    SCOPED_TRACE(banco);
    auto c = std::string_view(banco) == "104" ? Cobranca104Cnab400() : Cobranca341(banco);
    TkbTitulo& t = c->Titulos[1];
    t.Sacado.NumeroCPFCGC = "000012345678909";  // a CPF in 15 digits
    t.Cedente.ContaBancaria.CodigoAgencia = "001234";
    const StringList l = Linhas(*c, banco);
    EXPECT_EQ("00012345678909", Pos(l[2], 221, 234));
    EXPECT_EQ("1234", Pos(l[2], 18, 21));
  }
  auto c = Cobranca341("341");
  c->Titulos[1].NossoNumero = "012345678";
  EXPECT_EQ("12345678", Pos(Linhas(*c, "341")[2], 63, 70));
}

// The written file is read back before it takes its name: a record of another width (a writer
// at fault) leaves no file.
class EscritorDeLinhaLonga : public EscritorRemessa {
 public:
  int Largura() const override { return 400; }
  void Inicio(const TkbTitulo&, record::LineSink& saida) override {
    saida.Line(std::string(400, 'H'));
  }
  void Titulo(const TkbTitulo&, record::LineSink& saida) override {
    saida.Line(std::string(401, 'D'));
  }
  void Fim(record::LineSink& saida) override { saida.Line(std::string(400, 'T')); }
};

const PluginBanco kLinhaLonga{
    "992",   "LINHA LONGA", nullptr, nullptr,
    nullptr, nullptr,       nullptr, ArquivosCobranca::Proprios,
    [](const PluginBanco&, const TkbCobranca&) -> std::unique_ptr<EscritorRemessa> {
      return std::make_unique<EscritorDeLinhaLonga>();
    }};

TEST(Cobranca, EveryWrittenRecordIsCheckedBeforeTheFileTakesItsName) {
  RegistrarPlugin(kLinhaLonga);
  PastaTemporaria pasta;
  TkbCobranca c;
  c.NomeArquivo = pasta / "cb.rem";
  TkbTitulo t;
  t.Cedente.ContaBancaria.Banco.SetCodigo("992");
  c.Titulos.Add(t);
  EXPECT_EQ(
      "Arquivo remessa com erro na linha 2 (tamanho 401 em vez de 400): o arquivo não foi "
      "gravado. Tente gerá-lo novamente!",
      Erro([&] { c.GerarRemessa(); }));
  EXPECT_TRUE(std::filesystem::is_empty(pasta.path()));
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
