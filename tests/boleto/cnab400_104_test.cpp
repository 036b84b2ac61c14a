// CNAB 400 collection files of bank 104: the two-title remittance against its golden file, the
// registration it always writes (and so the refusal of any other occurrence), and the return.
#include "boleto/arquivo_cobranca.h"
#include "boleto/cobranca_fixture.h"

namespace kb::boleto {
namespace {

using namespace testing;  // NOLINT

TEST(Cnab400Caixa, TwoTitlesGiveTheGoldenFile) {
  PastaTemporaria pasta;
  auto c = Cobranca104Cnab400();
  c->NomeArquivo = pasta / "cb.rem";
  ASSERT_TRUE(c->GerarRemessa());
  EXPECT_TRUE(kb::testing::MatchesGolden("cobranca/cnab400_104.rem",
                                         kb::testing::ReadBytes(c->NomeArquivo)));
}

TEST(Cnab400Caixa, OnlyRegistrationsAreWritten) {
  // The record says "01" (registration) whatever the title asks: a write-off or any other
  // occurrence is refused, naming the title, and no file is written.
  PastaTemporaria pasta;
  for (const TTipoOcorrencia o :
       {toRemessaBaixar, toRemessaProtestar, toRemessaAlterarVencimento, toRetornoLiquidado}) {
    SCOPED_TRACE(NomesEnum<TTipoOcorrencia>()[o]);
    auto c = Cobranca104Cnab400();
    c->NomeArquivo = pasta / "cb.rem";
    c->Titulos[1].TipoOcorrencia = o;
    c->Titulos[1].SeuNumero = "NF 9";
    EXPECT_EQ("Ocorrência inválida em remessa - Nosso número: 1 / Seu número: NF 9",
              Erro([&] { c->GerarRemessa(); }));
    EXPECT_TRUE(std::filesystem::is_empty(pasta.path()));
  }
  auto c = Cobranca104Cnab400();
  c->NomeArquivo = pasta / "cb.rem";
  c->Titulos[1].Cedente.ContaBancaria.Banco.SetCodigo("1041");  // fitted: 041
  EXPECT_EQ("Titulo não pertence ao banco 104 - Caixa Econ. Federal",
            Erro([&] { c->GerarRemessa(); }));
  EXPECT_TRUE(std::filesystem::is_empty(pasta.path()));
}

TEST(Cnab400Caixa, ATitleItsBarcodeCannotCarryIsRefusedAsThatTitle) {
  // The digit at 073 is the barcode's: a beneficiary code past its six digits in the code,
  // which no field of the record carries, refuses the title the digit is asked for, by its
  // index and in the barcode's words.
  PastaTemporaria pasta;
  auto c = Cobranca104Cnab400();
  c->NomeArquivo = pasta / "cb.rem";
  c->Titulos[1].Cedente.CodigoCedente = "12345678";
  try {
    c->GerarRemessa();
    ADD_FAILURE() << "written";
  } catch (const TituloRecusado& e) {
    EXPECT_EQ(1, e.indice);
    EXPECT_STREQ(
        "Título recusado no código de barras - Nosso número: 1 / Seu número:  - "
        "Cedente.CodigoCedente (020-025): '12345678' não cabe nos 6 dígitos do campo",
        e.what());
  }
  EXPECT_TRUE(std::filesystem::is_empty(pasta.path()));
}

TEST(Cnab400Caixa, InstructionLinesShareThirtyPositions) {
  struct Caso {
    std::initializer_list<std::string> linhas;
    const char* esperado;
  };
  const Caso kCasos[] = {
      {{"Não protestar"}, "NAO PROTESTAR                 "},
      {{"  curta", "b"}, "CURTA  B                      "},
      {{"Uma instrução com mais de trinta caracteres"}, "UMA INSTRUCAO COM MAIS DE TRIN"},
  };
  for (const Caso& caso : kCasos) {
    auto c = Cobranca104Cnab400();
    c->Titulos[0].Instrucoes.Clear();
    for (const std::string& l : caso.linhas) c->Titulos[0].Instrucoes.Add(l);
    EXPECT_EQ(caso.esperado, Pos(Linhas(*c, "104")[1], 77, 106));
  }
}

// ---- The return ----

std::string Header(const char* data = "150325", const char* numero = "00042") {
  return Registro(400, {{1, "02RETORNO01COBRANCA"}, {47, "KEMTO  "}, {77, "104"}, {95, data},
                        {390, numero}});
}

std::string Detalhe(std::initializer_list<std::pair<int, std::string>> mudancas = {}) {
  return Mudar(Registro(400, {{1, "1"}, {80, "021"}, {153, std::string(13, '0')},
                              {176, std::string(13, '0')}, {215, std::string(39, '0')},
                              {241, std::string(13, '0')}, {267, std::string(26, '0')},
                              {294, "000000"}}),
               mudancas);
}

// The demo's return: its two titles answer the demo's two Caixa titles.
TEST(Cnab400Caixa, ReturnFixtureGivesItsTitles) {
  RegistrarBancos();
  TkbCobranca c;
  c.NomeArquivo = Golden("retorno_104_cnab400.ret");
  ASSERT_TRUE(c.LerRetorno());
  EXPECT_EQ(laCNAB400, c.LayoutArquivo);
  EXPECT_EQ(Dia(15, 3, 2025), c.DataArquivo);
  EXPECT_EQ(42, c.NumeroArquivo);
  ASSERT_EQ(2, c.Titulos.Count());
  const TkbTitulo& pago = c.Titulos[0];
  EXPECT_EQ("104", pago.Cedente.ContaBancaria.Banco.Codigo());
  EXPECT_EQ("KEMTO INDUSTRIA E COMERCIO", pago.Cedente.Nome);
  EXPECT_EQ(tiPessoaJuridica, pago.Cedente.TipoInscricao);
  EXPECT_EQ("11222333000181", pago.Cedente.NumeroCPFCGC);
  EXPECT_EQ("1234", pago.Cedente.ContaBancaria.CodigoAgencia);
  EXPECT_EQ("00012345678", pago.Cedente.ContaBancaria.NumeroConta);
  EXPECT_EQ("9", pago.Cedente.ContaBancaria.DigitoConta);
  EXPECT_EQ("NF 5678" + std::string(11, ' '), pago.SeuNumero);
  EXPECT_EQ("14000000000000151", pago.NossoNumero);  // as the remittance registered it
  EXPECT_EQ(toRetornoLiquidado, pago.TipoOcorrencia);
  EXPECT_EQ("021", pago.MotivoRejeicaoComando);
  EXPECT_EQ("01", pago.Carteira);
  EXPECT_EQ(Valor(32'104'500), pago.ValorDocumento);
  EXPECT_EQ(Valor(12'000), pago.ValorDespesaCobranca);
  EXPECT_EQ(Dia(17, 3, 2025), pago.DataCredito);
  EXPECT_EQ("JOSE CONCEICAO" + std::string(16, ' '), pago.Sacado.Nome);
  EXPECT_EQ(tiPessoaFisica, pago.Sacado.TipoInscricao);  // not in the record

  const TkbTitulo& recusado = c.Titulos[1];
  EXPECT_EQ(toRetornoRegistroRecusado, recusado.TipoOcorrencia);
  EXPECT_EQ("14000000000000001", recusado.NossoNumero);
  EXPECT_EQ(std::string(18, ' '), recusado.SeuNumero);
  EXPECT_EQ("099", recusado.MotivoRejeicaoComando);
  EXPECT_EQ(tiOutro, recusado.Cedente.TipoInscricao);
  EXPECT_EQ(0, recusado.DataCredito);
}

// A detail gives the nosso número back where the remittance's detail registers it, 056-072, and
// the seu número before it (038-055); a number registered with fewer digits comes back without
// the zeros or blanks in front of it, and a title registered when the seu número ran to 062 and
// the nosso número had 10 digits (063-072) is read in those places.
TEST(Cnab400Caixa, TheDetailGivesTheNossoNumeroTheRemittanceRegistered) {
  // The remittance's own fields, as a return carries them back.
  auto remessa = Cobranca104Cnab400();
  const std::string d = Linhas(*remessa, "104")[1];
  TkbCobranca c;
  LerCom("104", c, Lista({Header(), Detalhe({{38, Pos(d, 38, 73)}})}));
  ASSERT_EQ(1, c.Titulos.Count());
  EXPECT_EQ(remessa->Titulos[0].NossoNumero, c.Titulos[0].NossoNumero);
  EXPECT_EQ("NF 5678" + std::string(11, ' '), c.Titulos[0].SeuNumero);

  struct Caso {
    std::string campos;  // 038-072
    const char* seu;
    const char* nosso;
  };
  const Caso kCasos[] = {
      {"NF 5678           14000000000000151", "NF 5678           ", "14000000000000151"},
      {"PEDIDO 2025/00012314000000000000151", "PEDIDO 2025/000123", "14000000000000151"},
      {"NF 5678           00000000000000151", "NF 5678           ", "151"},
      {"NF 5678                  0000000151", "NF 5678           ", "151"},
      {"NF 5678           00000000000000000", "NF 5678           ", "0"},
      {"                                   ", "                  ", ""},
      // Registered with a seu número of more than 18 characters, before the number had 17.
      {"PEDIDO 2025/000123-ABC   0000000151", "PEDIDO 2025/000123-ABC   ", "151"},
      {"NF 5678           1400000000000X151", "NF 5678           ", "1400000000000X151"},
  };
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(caso.campos);
    LerCom("104", c, Lista({Header(), Detalhe({{38, caso.campos}})}));
    ASSERT_EQ(1, c.Titulos.Count());
    EXPECT_EQ(caso.seu, c.Titulos[0].SeuNumero);
    EXPECT_EQ(caso.nosso, c.Titulos[0].NossoNumero);
  }
}

TEST(Cnab400Caixa, ReturnOccurrenceCodes) {
  const std::pair<const char*, TTipoOcorrencia> kCodigos[] = {
      {"001", toRetornoRegistroConfirmado}, {"002", toRetornoBaixado},
      {"023", toRetornoBaixado},            {"024", toRetornoBaixado},
      {"003", toRetornoAbatimentoConcedido}, {"004", toRetornoAbatimentoCancelado},
      {"005", toRetornoVencimentoAlterado}, {"006", toRetornoDadosAlterados},
      {"012", toRetornoDadosAlterados},     {"030", toRetornoDadosAlterados},
      {"020", toRetornoTituloEmSer},        {"021", toRetornoLiquidado},
      {"022", toRetornoLiquidado},          {"025", toRetornoProtestado},
      {"026", toRetornoEncaminhadoACartorio}, {"027", toRetornoProtestoSustado},
      {"028", toRetornoProtestoOuSustacaoEstornado},
      {"029", toRetornoProtestoOuSustacaoEstornado},
      {"031", toRetornoDebitoTarifas},      {"032", toRetornoDebitoTarifas},
      {"033", toRetornoBaixaOuLiquidacaoEstornada},
      {"099", toRetornoRegistroRecusado},   {"013", toRetornoOutrasOcorrencias},
      {"000", toRetornoOutrasOcorrencias},  {"199", toRetornoOutrasOcorrencias},
  };
  for (const auto& [codigo, ocorrencia] : kCodigos) {
    SCOPED_TRACE(codigo);
    TkbCobranca c;
    LerCom("104", c, Lista({Header(), Detalhe({{80, codigo}})}));
    ASSERT_EQ(1, c.Titulos.Count());
    EXPECT_EQ(ocorrencia, c.Titulos[0].TipoOcorrencia);
    EXPECT_EQ(codigo, c.Titulos[0].MotivoRejeicaoComando);
  }
}

TEST(Cnab400Caixa, YearPivotAndEveryLineLookedAt) {
  TkbCobranca c;
  LerCom("104", c, Lista({Header("010170"), Detalhe({{294, "020269"}})}));  // no trailer
  EXPECT_EQ(Dia(1, 1, 1970), c.DataArquivo);
  ASSERT_EQ(1, c.Titulos.Count());
  EXPECT_EQ(Dia(2, 2, 2069), c.Titulos[0].DataCredito);
  EXPECT_EQ("KEMTO", c.Titulos[0].Cedente.Nome);
  ASSERT_EQ(1u, c.Avisos.Count());  // said to be cut
  EXPECT_NE(std::string::npos, c.Avisos[0].find("a última linha, 2, não é um trailer"));
  LerCom("104", c, Lista({Header("010170"), Detalhe(), Registro(400, {{1, "9"}})}));
  EXPECT_TRUE(c.Avisos.Empty());
}

TEST(Cnab400Caixa, BadReturnsAreRefusedWithTheirMessages) {
  struct Caso {
    const char* nome;
    StringList linhas;
    const char* erro;
    TLayoutArquivo layout;
    int titulos;
  };
  const Caso kCasos[] = {
      {"a remittance header", Lista({Registro(400, {{1, "01REMESSA01COBRANCA"}, {77, "104"}})}),
       "ret.txt não é um arquivo de retorno de cobrança com layout CNAB400", laCNAB400, 0},
      {"another bank", Lista({Mudar(Header(), {{77, "001"}})}),
       "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal", laCNAB400, 0},
      // A field that does not convert: named by the file, the line, the field and its
      // positions, with the platform's error.
      {"a blank file number", Lista({Header("150325", "     ")}),
       "O arquivo ret.txt está danificado: a linha 1, NumeroArquivo (390-394): '' is not a "
       "valid integer value",
       laCNAB400, 0},
      {"a damaged file number", Lista({Header("150325", "4 2  ")}),
       "O arquivo ret.txt está danificado: a linha 1, NumeroArquivo (390-394): '4 2' is not a "
       "valid integer value",
       laCNAB400, 0},
      {"an impossible file date", Lista({Header("311325")}),
       "O arquivo ret.txt está danificado: a linha 1, DataArquivo (095-100): Invalid argument "
       "to date encode",
       laCNAB400, 0},
      {"a damaged occurrence", Lista({Header(), Detalhe(), Detalhe({{80, "0 1"}})}),
       "O arquivo ret.txt está danificado: a linha 3, TipoOcorrencia (080-082): '0 1' is not a "
       "valid integer value",
       laCNAB400, 1},
      {"a damaged amount", Lista({Header(), Detalhe({{228, "-----"}})}),
       "O arquivo ret.txt está danificado: a linha 2, ValorAbatimento (228-240): '-----00000000' "
       "is not a valid floating point value",
       laCNAB400, 0},
      {"an impossible credit date", Lista({Header(), Detalhe({{294, "290225"}})}),
       "O arquivo ret.txt está danificado: a linha 2, DataCredito (294-299): Invalid argument "
       "to date encode",
       laCNAB400, 0},
      // A line cut short, in a field of each kind: a number the end cuts is not its number, and
      // one wholly past the end is none; a date wholly past it is the blanks the end lost.
      {"a detail cut in its occurrence", Lista({Header(), Detalhe().substr(0, 81)}),
       "O arquivo ret.txt está danificado: a linha 2, TipoOcorrencia (080-082), além do fim da "
       "linha, que tem 81 caracteres: '02' is not a valid integer value",
       laCNAB400, 0},
      {"a detail cut in its amount",
       Lista({Header(), Detalhe(), Detalhe({{153, "0000000321045"}}).substr(0, 160)}),
       "O arquivo ret.txt está danificado: a linha 3, ValorDocumento (153-165), além do fim da "
       "linha, que tem 160 caracteres: '00000003' is not a valid floating point value",
       laCNAB400, 1},
      {"a detail cut before its amounts", Lista({Header(), Detalhe().substr(0, 120)}),
       "O arquivo ret.txt está danificado: a linha 2, ValorDocumento (153-165), além do fim da "
       "linha, que tem 120 caracteres: '' is not a valid floating point value",
       laCNAB400, 0},
      {"a detail cut in its credit date",
       Lista({Header(), Detalhe({{294, "170325"}}).substr(0, 297)}),
       "O arquivo ret.txt está danificado: a linha 2, DataCredito (294-299), além do fim da "
       "linha, que tem 297 caracteres: '1703' is not a valid date",
       laCNAB400, 0},
  };
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(caso.nome);
    TkbCobranca c;
    c.NomeArquivo = "ret.txt";
    EXPECT_EQ(caso.erro, Erro([&] { LerCom("104", c, caso.linhas); }));
    EXPECT_EQ(caso.layout, c.LayoutArquivo);
    EXPECT_EQ(caso.titulos, c.Titulos.Count());
  }
  // A header that does not convert, read from a file: named by the file and line 1 as well.
  CabecalhosIlegiveisDoArquivo(
      {{Header("311325"), "DataArquivo (095-100): Invalid argument to date encode"},
       {Header("150325", "4 2  "), "NumeroArquivo (390-394): '4 2' is not a valid integer value"}},
      Detalhe());
  TkbCobranca c;
  EXPECT_EQ("Tamanho de registro diferente de 400 bytes. Tamanho = 240 bytes",
            Erro([&] { banco104::LerRetornoCNAB400(c, Lista({std::string(240, ' ')})); }));
  EXPECT_EQ(laOutro, c.LayoutArquivo);
}

}  // namespace
}  // namespace kb::boleto
