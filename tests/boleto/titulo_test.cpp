// The title's object model: defaults, the bank code, what Assign copies and what it keeps, and
// the properties by path.
#include "boleto/boleto_fixture.h"
#include "platform/errors.h"

namespace kb::boleto {
namespace {

using testing::Erro;
using testing::Titulo;

TEST(Titulo, Defaults) {
  TkbTitulo t;
  EXPECT_EQ("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO", t.LocalPagamento);
  EXPECT_EQ(toRemessaRegistrar, t.TipoOcorrencia);
  EXPECT_EQ(edRecibo, t.EspecieDocumento);
  EXPECT_EQ(adNao, t.AceiteDocumento);
  EXPECT_EQ(aNao, t.ImprimeComprovanteEntrega);
  EXPECT_EQ(tNao, t.ImprimeFichaRegistro);
  EXPECT_EQ(ebClienteEmite, t.EmissaoBoleto);
  EXPECT_EQ(4, t.TipoIdentificadorBoleto);
  EXPECT_EQ(1, t.CobrancaRegistrada);
  EXPECT_EQ(0, t.TipoImpressaoBoleto);
  EXPECT_EQ(0, t.GeraObsevacaoPadraoVariaveis);
  EXPECT_EQ("", t.Cedente.ContaBancaria.Banco.Codigo());
  EXPECT_EQ(tiPessoaFisica, t.Sacado.TipoInscricao);
  EXPECT_FALSE(t.Cedente.Cedente7posicoes);
  EXPECT_EQ(0, t.Cedente.ContaBancaria.ImprimirDigitoBoleto);
  EXPECT_TRUE(t.Instrucoes.Empty());
  // Every amount and date is 0.
  for (const Propriedade& p : Propriedades()) {
    // A zero amount reads as "0", and a zero date reads as empty text rather than as the
    // 30/12/1899 the report prints.
    if (p.Tipo == TipoPropriedade::Valor) {
      EXPECT_EQ("0", p.Ler(t)) << p.Caminho;
    }
    if (p.Tipo == TipoPropriedade::Data) {
      EXPECT_EQ("", p.Ler(t)) << p.Caminho;
    }
  }
}

// Ordinals are fixed because properties also accept an enumeration as its number (the test below
// writes "14" and reads back edFatura), and NomesEnum is indexed by ordinal.
TEST(Titulo, EnumerationOrdinals) {
  EXPECT_EQ(3u, NomesEnum<TTipoInscricao>().size());
  EXPECT_EQ(31u, NomesEnum<TEspecieDocumento>().size());
  EXPECT_EQ("edRecibo", NomesEnum<TEspecieDocumento>()[edRecibo]);
  EXPECT_EQ(27, edRecibo);
  EXPECT_EQ(30, edWarrant);
  EXPECT_EQ(71u, NomesEnum<TTipoOcorrencia>().size());
  EXPECT_EQ(14, toRetornoRegistroConfirmado);
  EXPECT_EQ(70, toRetornoOutrasOcorrencias);
  EXPECT_EQ("toRetornoOutrasOcorrencias", NomesEnum<TTipoOcorrencia>()[70]);
  EXPECT_EQ(4u, NomesEnum<TEmissaoBoleto>().size());
  EXPECT_EQ(5u, NomesEnum<TTipoMovimento>().size());
}

// SetCodigo trims the text and pads it to three digits; extra leading zeros are dropped ("0341"
// gives 341). A code of only zeros or blanks is stored empty and has an empty digit, while a code
// too long for three digits is kept as it stands.
TEST(Titulo, BankCodeWriterAndDigit) {
  struct Case {
    const char* in;
    const char* stored;
    const char* digito;
  };
  const Case kCases[] = {
      {"1", "001", "9"},     {"341", "341", "7"}, {"237", "237", "2"}, {" 33 ", "033", "7"},
      {"0341", "341", "7"},  {"0", "", ""},       {"00", "", ""},      {"000", "", ""},
      {"", "", ""},          {"0000", "", ""},
      // A code that does not fit three digits is no bank's: kept as it stands.
      {"12345", "12345", "5"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    TkbBanco banco;
    banco.SetCodigo(c.in);
    EXPECT_EQ(c.stored, banco.Codigo());
    EXPECT_EQ(c.digito, banco.Digito());
  }
}

// The fields have fixed widths counted in characters: Estado keeps two ("Sã", with the accented
// letter whole) and CEP keeps eight.
TEST(Titulo, ShortTextsAreCutWhenStored) {
  TkbEndereco e;
  e.Estado = "São Paulo";
  e.CEP = "01310-200 fundos";
  EXPECT_EQ("Sã", e.Estado.str());
  EXPECT_EQ("01310-20", e.CEP.str());
}

// The source sets every field that Assign copies as well as those it keeps. The target gives some
// kept fields values of its own, so each kept field can be seen to keep the target's value rather
// than take the source's.
TEST(Titulo, AssignCopiesItsListAndKeepsTheRest) {
  auto origem = Titulo({{"Cedente.ContaBancaria.Banco.Codigo", "341"},
                        {"Cedente.ContaBancaria.CodigoAgencia", "0057"},
                        {"Cedente.ContaBancaria.BancoCorrespondente", "637"},
                        {"Cedente.ContaBancaria.CIP", "130"},
                        {"Cedente.ContaBancaria.ImprimirDigitoBoleto", "1"},
                        {"Cedente.ContaBancaria.NossoNumeroRegraPadrao", "1"},
                        {"Cedente.ContaBancaria.BoletoResponsabilidade", "b"},
                        {"Cedente.ContaBancaria.TipoContrato", "12"},
                        {"Cedente.CodigoCedente", "98765"},
                        {"Cedente.IdentificacaoEmpresa", "id"},
                        {"Cedente.CodigoEmpresaBanco", "87654321"},
                        {"Cedente.Cedente7posicoes", "True"},
                        {"Cedente.Endereco.Cidade", "São Paulo"},
                        {"Sacado.Nome", "Fulano"},
                        {"Sacado.ContaBancaria.Banco.Codigo", "1"},
                        {"SacadoAvalista.RazaoSocial", "Avalista"},
                        {"NossoNumero", "12345678"},
                        {"EspecieDocumento", "edDuplicataMercantil"},
                        {"DataVencimento", "22/02/2025"},
                        {"ValorDocumento", "10,5"},
                        {"ValorIOF", "0,38"},
                        {"Instrucoes", "Não receber após o vencimento\nMulta de 2%"},
                        {"Parcela", "2"},
                        {"CobrancaRegistrada", "0"},
                        {"DataJuliana", "0535"},
                        {"ChaveASBACE", "chave"},
                        {"TipoImpressaoBoleto", "1"}});
  TkbTitulo destino;
  destino.Name = "kbBoleto";
  destino.Tag = 7;
  destino.Cedente.ContaBancaria.BancoCorrespondente = "422";
  destino.Cedente.IdentificacaoEmpresa = "minha";
  destino.DataJuliana = "0001";
  destino.ChaveASBACE = "minha chave";
  // The source's bank code "1" reaches the payer as 001, stored through the same normalisation as
  // SetCodigo.
  destino.Assign(*origem);

  EXPECT_EQ("341", destino.Cedente.ContaBancaria.Banco.Codigo());
  EXPECT_EQ("0057", destino.Cedente.ContaBancaria.CodigoAgencia);
  EXPECT_EQ("12", destino.Cedente.ContaBancaria.TipoContrato);
  EXPECT_EQ("98765", destino.Cedente.CodigoCedente);
  EXPECT_TRUE(destino.Cedente.Cedente7posicoes);
  EXPECT_EQ("São Paulo", destino.Cedente.Endereco.Cidade);
  EXPECT_EQ("Fulano", destino.Sacado.Nome);
  EXPECT_EQ("001", destino.Sacado.ContaBancaria.Banco.Codigo());
  EXPECT_EQ("Avalista", destino.SacadoAvalista.RazaoSocial);
  EXPECT_EQ("12345678", destino.NossoNumero);
  EXPECT_EQ(edDuplicataMercantil, destino.EspecieDocumento);
  EXPECT_EQ(EncodeDate(2025, 2, 22), destino.DataVencimento);
  EXPECT_EQ(Currency::FromText("10,5"), destino.ValorDocumento);
  EXPECT_EQ(Currency::FromText("0,38"), destino.ValorIOF);
  ASSERT_EQ(2u, destino.Instrucoes.Count());
  EXPECT_EQ("Multa de 2%", destino.Instrucoes[1]);
  EXPECT_EQ("2", destino.Parcela);
  EXPECT_EQ(0, destino.CobrancaRegistrada);
  // Kept: the correspondent's fields, CIP, the two flags, BoletoResponsabilidade, the
  // company's identification and code at the bank, DataJuliana, ChaveASBACE,
  // TipoImpressaoBoleto, and the component's own name and tag.
  EXPECT_EQ("422", destino.Cedente.ContaBancaria.BancoCorrespondente);
  // These were set in the source but show the target's defaults, so Assign did not copy them.
  EXPECT_EQ("", destino.Cedente.ContaBancaria.CIP);
  EXPECT_EQ(0, destino.Cedente.ContaBancaria.ImprimirDigitoBoleto);
  EXPECT_EQ(0, destino.Cedente.ContaBancaria.NossoNumeroRegraPadrao);
  EXPECT_EQ("", destino.Cedente.ContaBancaria.BoletoResponsabilidade);
  EXPECT_EQ("minha", destino.Cedente.IdentificacaoEmpresa);
  EXPECT_EQ("", destino.Cedente.CodigoEmpresaBanco);
  EXPECT_EQ("0001", destino.DataJuliana);
  EXPECT_EQ("minha chave", destino.ChaveASBACE);
  EXPECT_EQ(0, destino.TipoImpressaoBoleto);
  EXPECT_EQ("kbBoleto", destino.Name);
  EXPECT_EQ(7, destino.Tag);
  // The copied lines are the target's own.
  origem->Instrucoes.Clear();
  // Clearing the source leaves the target's two lines, so the target holds its own copy of the
  // instruction list.
  EXPECT_EQ(2u, destino.Instrucoes.Count());
}

// The title is created with the form as owner, so FindComponent finds it under the Name given
// after construction.
TEST(Titulo, OwnedByItsComponentOwner) {
  ui::Component form(nullptr, "F_Boleto");
  auto* t = new TkbTitulo(&form);
  t->Name = "kbBoleto";
  EXPECT_EQ(t, form.FindComponent("kbBoleto"));
  EXPECT_EQ("TkbTitulo", t->ClassName());
}  // the form frees the title

// Every property is written and read as text through its path; writing may normalise (a bank code
// of "1" reads back as 001, "1.234,5" as 1234,5, "true" as True) or cut to the field's width
// ("SPX" reads back as SP).
TEST(Propriedades, PathsReadAndWriteAsText) {
  auto t = Titulo({});
  struct Case {
    const char* caminho;
    const char* escrito;
    const char* lido;
  };
  const Case kCases[] = {
      {"Cedente.ContaBancaria.Banco.Codigo", "1", "001"},
      {"cedente.contabancaria.banco.codigo", "237", "237"},  // paths ignore case
      {"Sacado.Endereco.Estado", "SPX", "SP"},
      {"DataVencimento", "22/02/2025", "22/02/2025"},
      {"DataVencimento", "", ""},
      {"DataVencimento", " 1/3/2025 ", "01/03/2025"},  // the dates of other forms too
      {"DataVencimento", "29/02/2024", "29/02/2024"},
      {"ValorDocumento", "1.234,5", "1234,5"},
      {"EspecieDocumento", "edDuplicataMercantil", "edDuplicataMercantil"},
      {"EspecieDocumento", "eddm", ""},        // refused below
      {"EspecieDocumento", "14", "edFatura"},  // an ordinal
      {"Cedente.Cedente7posicoes", "true", "True"},
      {"CobrancaRegistrada", "0", "0"},
      {"TipoImpressaoBoleto", "1", "1"},
      {"Instrucoes", "um\ndois", "um\ndois"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.caminho) + "=" + c.escrito);
    const Propriedade* p = ProcurarPropriedade(c.caminho);
    ASSERT_NE(nullptr, p);
    // An empty expected reading with a non-empty written text marks a text that must be refused
    // with EConvertError.
    if (*c.lido == '\0' && *c.escrito != '\0') {
      EXPECT_THROW(p->Escrever(*t, c.escrito), EConvertError);
      continue;
    }
    p->Escrever(*t, c.escrito);
    EXPECT_EQ(c.lido, p->Ler(*t));
  }
  // Only full paths to a leaf exist; "Cedente.Banco" skips ContaBancaria and is not found.
  EXPECT_EQ(nullptr, ProcurarPropriedade("Cedente.Banco"));
  EXPECT_NE(nullptr, ProcurarPropriedade("SacadoAvalista.ContaBancaria.DigitoContrato"));
}

// Rejected texts include a dot as the decimal mark, more than four decimals, misplaced thousands
// dots, impossible or malformed dates, an integer out of range and a boolean word other than
// true/false.
TEST(Propriedades, BadTextsAreRefusedAndChangeNothing) {
  auto t = Titulo(
      {{"ValorDocumento", "5"}, {"DataVencimento", "01/03/2025"}, {"CobrancaRegistrada", "1"}});
  const std::pair<const char*, const char*> kRuins[] = {
      {"ValorDocumento", "1.5"},           {"ValorDocumento", "1,23456"},
      {"ValorDocumento", "abc"},           {"ValorDocumento", "12.34,00"},
      {"DataVencimento", "31/02/2025"},    {"DataVencimento", "2025-03-01"},
      {"DataVencimento", "29/02/2025"},    {"DataVencimento", "00/03/2025"},
      {"DataVencimento", "1a/03/2025"},    {"DataVencimento", "01/13/2025"},
      {"CobrancaRegistrada", "um"},        {"CobrancaRegistrada", "99999999999"},
      {"Cedente.Cedente7posicoes", "sim"},
  };
  for (const auto& [caminho, valor] : kRuins) {
    SCOPED_TRACE(std::string(caminho) + "=" + valor);
    EXPECT_THROW(ProcurarPropriedade(caminho)->Escrever(*t, valor), EConvertError);
  }
  // After every rejected write the values given at setup are intact, so a failed conversion
  // assigns nothing.
  EXPECT_EQ(Currency::FromUnits(5), t->ValorDocumento);
  EXPECT_EQ(EncodeDate(2025, 3, 1), t->DataVencimento);
  EXPECT_EQ(1, t->CobrancaRegistrada);
}

}  // namespace
}  // namespace kb::boleto
