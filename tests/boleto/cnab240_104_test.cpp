// CNAB 240 collection files of bank 104: the six-line remittance and its test form against
// their golden files, the fields of segment P that follow the title's data, the refusals, and
// the return's T/U pairs read into titles.
#include "boleto/arquivo_cobranca.h"
#include "boleto/cobranca_fixture.h"

namespace kb::boleto {
namespace {

using namespace testing;  // NOLINT

TEST(Cnab240Caixa, OneTitleGivesSixLinesAndTheTestFormItsMark) {
  PastaTemporaria pasta;
  for (const bool teste : {false, true}) {
    SCOPED_TRACE(teste);
    auto c = Cobranca104Cnab240();
    c->TipoMovimento = teste ? tmRemessaTeste : tmRemessa;
    c->NomeArquivo = pasta / "cb.rem";
    ASSERT_TRUE(c->GerarRemessa());
    EXPECT_TRUE(kb::testing::MatchesGolden(
        teste ? "cobranca/cnab240_104_teste.rem" : "cobranca/cnab240_104.rem",
        kb::testing::ReadBytes(c->NomeArquivo)));
  }
}

TEST(Cnab240Caixa, CountersFollowTheTitles) {
  auto c = Cobranca104Cnab240();
  TkbTitulo t;
  Titulo104Cnab240(t);
  c->Titulos.Add(t);
  c->Titulos.Add(t);
  const StringList l = Linhas(*c, "104");
  ASSERT_EQ(10u, l.Count());
  EXPECT_EQ("00005", Pos(l[6], 9, 13));
  EXPECT_EQ("P", Pos(l[6], 14, 14));
  EXPECT_EQ("00006", Pos(l[7], 9, 13));
  EXPECT_EQ("000008", Pos(l[8], 18, 23));
  EXPECT_EQ("000010", Pos(l[9], 24, 29));
}

TEST(Cnab240Caixa, SegmentPFollowsTheTitlesData) {
  struct Caso {
    const char* nome;
    void (*mudar)(TkbTitulo&);
    int de, ate;
    const char* esperado;
  };
  const Caso kCasos[] = {
      {"no interest", [](TkbTitulo& t) { t.ValorMoraJuros = {}; }, 118, 141,
       "4" "00000000" "000000000000000"},
      {"interest without its date", [](TkbTitulo& t) { t.DataMoraJuros = 0; }, 118, 141,
       "1" "00000000" "000000000000150"},
      {"no discount, its date ignored",
       [](TkbTitulo& t) {
         t.ValorDesconto = {};
         t.DataDesconto = Dia(1, 4, 2025);
       },
       142, 165, "0" "00000000" "000000000000000"},
      {"a discount with its date", [](TkbTitulo& t) { t.DataDesconto = Dia(1, 4, 2025); }, 142,
       165, "1" "01042025" "000000000001000"},
      {"a half cent to the even", [](TkbTitulo& t) { t.ValorIOF = Valor(50); }, 166, 180,
       "000000000000000"},
      {"no protest date", [](TkbTitulo& t) { t.DataProtesto = 0; }, 221, 223, "300"},
      {"protest on the due date", [](TkbTitulo& t) { t.DataProtesto = t.DataVencimento; }, 221,
       223, "300"},
      {"protest 99 days on, the most two digits hold",
       [](TkbTitulo& t) { t.DataProtesto = t.DataVencimento + 99; }, 221, 223, "199"},
      {"a write-off 999 days on, the most three digits hold",
       [](TkbTitulo& t) { t.DataBaixa = t.DataVencimento + 999; }, 224, 227, "1999"},
      {"protest half a day on", [](TkbTitulo& t) { t.DataProtesto = t.DataVencimento + 0.5; },
       221, 223, "100"},
      {"a time of day counts",
       [](TkbTitulo& t) { t.DataProtesto = t.DataVencimento + 2 - EncodeTime(0, 0, 1); }, 221,
       223, "101"},
      {"no write-off date", [](TkbTitulo& t) { t.DataBaixa = 0; }, 224, 227, "2000"},
      {"a write-off before the due date",
       [](TkbTitulo& t) { t.DataBaixa = t.DataVencimento - 5; }, 224, 227, "2000"},
      {"the bank prints", [](TkbTitulo& t) { t.EmissaoBoleto = ebBancoEmite; }, 61, 62, "11"},
      {"the bank reprints", [](TkbTitulo& t) { t.EmissaoBoleto = ebBancoReemite; }, 61, 62,
       "41"},
      {"the bank does not reprint", [](TkbTitulo& t) { t.EmissaoBoleto = ebBancoNaoReemite; },
       61, 62, "52"},
      {"accepted", [](TkbTitulo& t) { t.AceiteDocumento = adSim; }, 109, 109, "A"},
      {"a species without a code", [](TkbTitulo& t) { t.EspecieDocumento = edWarrant; }, 107,
       108, "99"},
  };
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(caso.nome);
    auto c = Cobranca104Cnab240();
    caso.mudar(c->Titulos[0]);
    const StringList l = Linhas(*c, "104");
    ASSERT_EQ(6u, l.Count());
    EXPECT_EQ(caso.esperado, Pos(l[2], caso.de, caso.ate));
  }
}

TEST(Cnab240Caixa, KindsOfInscriptionAndMovementCodes) {
  auto c = Cobranca104Cnab240();
  c->Titulos[0].Cedente.TipoInscricao = tiOutro;
  StringList l = Linhas(*c, "104");
  EXPECT_EQ("3", Pos(l[0], 18, 18));
  EXPECT_EQ("3", Pos(l[1], 18, 18));
  EXPECT_EQ("9", Pos(l[3], 18, 18));  // the payer of kind tiOutro
  c->Titulos[0].Sacado.TipoInscricao = tiPessoaJuridica;
  EXPECT_EQ("2", Pos(Linhas(*c, "104")[3], 18, 18));

  const std::pair<TTipoOcorrencia, const char*> kCodigos[] = {
      {toRemessaRegistrar, "01"},
      {toRemessaBaixar, "02"},
      {toRemessaDebitarEmConta, nullptr},
      {toRemessaConcederAbatimento, "04"},
      {toRemessaCancelarAbatimento, "05"},
      {toRemessaConcederDesconto, "07"},
      {toRemessaCancelarDesconto, "08"},
      {toRemessaAlterarVencimento, "06"},
      {toRemessaProtestar, "09"},
      {toRemessaCancelarInstrucaoProtesto, "10"},
      {toRemessaDispensarJuros, "31"},
      {toRemessaAlterarNomeEnderecoSacado, "31"},
      {toRemessaAlterarNumeroControle, nullptr},
      {toRemessaOutrasOcorrencias, nullptr},
      {toRetornoRegistroConfirmado, nullptr},
  };
  for (const auto& [ocorrencia, codigo] : kCodigos) {
    SCOPED_TRACE(NomesEnum<TTipoOcorrencia>()[ocorrencia]);
    c->Titulos[0].TipoOcorrencia = ocorrencia;
    if (codigo) {
      l = Linhas(*c, "104");
      EXPECT_EQ(codigo, Pos(l[2], 16, 17));
      EXPECT_EQ(codigo, Pos(l[3], 16, 17));
    } else {
      EXPECT_EQ("Ocorrência inválida em remessa - Nosso número: 14000000012345678 / Seu número: "
                "NF1234",
                Erro([&] { Linhas(*c, "104"); }));
    }
  }
}

TEST(Cnab240Caixa, RemittanceRefusals) {
  PastaTemporaria pasta;
  auto c = Cobranca104Cnab240();
  c->NomeArquivo = pasta / "cb.rem";
  TkbTitulo outro;
  Titulo104Cnab240(outro);
  outro.Cedente.ContaBancaria.Banco.SetCodigo("341");
  outro.NossoNumero = "555";
  c->Titulos.Add(outro);
  EXPECT_EQ("O título (Nosso Número: 555) não pertence ao banco 104 (Caixa Econ. Federal)",
            Erro([&] { c->GerarRemessa(); }));
  EXPECT_FALSE(std::filesystem::exists(c->NomeArquivo));

  // Through the plug-in itself: the first title is checked too, and an empty collection.
  StringList l;
  c->Titulos.Delete(0);
  EXPECT_EQ("O título (Nosso Número: 555) não pertence ao banco 104 (Caixa Econ. Federal)",
            Erro([&] { banco104::GerarRemessaCNAB240(*c, l); }));
  c->Titulos.Clear();
  EXPECT_EQ("Não há títulos para gerar remessa",
            Erro([&] { banco104::GerarRemessaCNAB240(*c, l); }));

  // Another layout: False, and no file.
  c = Cobranca104Cnab240();
  c->NomeArquivo = pasta / "cb.rem";
  c->LayoutArquivo = laOutro;
  EXPECT_FALSE(c->GerarRemessa());
  EXPECT_TRUE(std::filesystem::is_empty(pasta.path()));
}

// ---- The return ----

const std::string kHeader =
    Registro(240, {{1, "104"}, {8, "0"}, {18, "1"}, {19, "00012345678909"},
                   {33, "0000000000654321"},
                   {53, "04321"}, {58, "X"}, {59, "000087654321"}, {71, "0"},
                   {73, "EMPRESA INDIVIDUAL  "}, {143, "2"}});
const std::string kLote = Registro(240, {{9, "T01"}, {184, "00000009"}, {192, "28022024"}});

std::string T(std::initializer_list<std::pair<int, std::string>> campos = {}) {
  return Mudar(Registro(240, {{14, "T"}, {16, "06"}, {74, "10042025"}, {82, std::string(15, '0')},
                              {199, std::string(15, '0')}}),
               campos);
}

std::string U(std::initializer_list<std::pair<int, std::string>> campos = {}) {
  return Mudar(Registro(240, {{14, "U"}, {18, std::string(60, '0')}, {108, std::string(30, '0')},
                              {146, "00000000"}}),
               campos);
}

// The demo's return: its first two titles answer the demo's two Caixa titles.
TEST(Cnab240Caixa, ReturnFixtureGivesOneTitlePerTOrLoneU) {
  RegistrarBancos();
  TkbCobranca c;
  c.NomeArquivo = Golden("retorno_104_cnab240.ret");
  ASSERT_TRUE(c.LerRetorno());
  EXPECT_EQ(laCNAB240, c.LayoutArquivo);
  EXPECT_EQ(Dia(15, 3, 2025), c.DataArquivo);
  EXPECT_EQ(42, c.NumeroArquivo);
  ASSERT_EQ(4, c.Titulos.Count());
  for (int i = 0; i < 4; ++i) {
    const TkbCedente& ced = c.Titulos[i].Cedente;
    EXPECT_EQ("104", ced.ContaBancaria.Banco.Codigo());
    EXPECT_EQ(tiPessoaJuridica, ced.TipoInscricao);
    EXPECT_EQ("11222333000181", ced.NumeroCPFCGC);
    EXPECT_EQ("0000000000123456", ced.CodigoCedente);
    EXPECT_EQ("01234", ced.ContaBancaria.CodigoAgencia);
    EXPECT_EQ("5", ced.ContaBancaria.DigitoAgencia);
    EXPECT_EQ("000012345678", ced.ContaBancaria.NumeroConta);
    EXPECT_EQ("9", ced.ContaBancaria.DigitoConta);
    EXPECT_EQ("KEMTO INDUSTRIA E COMERCIO", ced.Nome);
  }
  const TkbTitulo& pago = c.Titulos[0];
  EXPECT_EQ(toRetornoLiquidado, pago.TipoOcorrencia);
  EXPECT_EQ("14000000000000151", pago.NossoNumero);  // as segment P registered it
  EXPECT_EQ("NF 5678    ", pago.SeuNumero);
  EXPECT_EQ(Dia(5, 6, 2025), pago.DataVencimento);
  EXPECT_EQ(Valor(32'104'500), pago.ValorDocumento);
  EXPECT_EQ(tiPessoaFisica, pago.Sacado.TipoInscricao);
  EXPECT_EQ("000012345678909", pago.Sacado.NumeroCPFCGC);
  EXPECT_EQ("JOSE CONCEICAO", pago.Sacado.Nome);
  EXPECT_EQ(Valor(25'000), pago.ValorDespesaCobranca);
  EXPECT_EQ(Valor(10'000), pago.ValorMoraJuros);
  EXPECT_EQ(Valor(5'000), pago.ValorDesconto);
  EXPECT_EQ(Valor(30'000), pago.ValorOutrasDespesas);
  EXPECT_EQ(Dia(17, 3, 2025), pago.DataCredito);

  // A T without its U keeps nothing of the title before it.
  const TkbTitulo& recusado = c.Titulos[1];
  EXPECT_EQ(toRetornoRegistroRecusado, recusado.TipoOcorrencia);
  EXPECT_EQ("14000000000000001", recusado.NossoNumero);
  EXPECT_EQ(Valor(999'900), recusado.ValorDocumento);
  EXPECT_EQ("0A0B0C0D0E", recusado.MotivoRejeicaoComando);
  EXPECT_EQ(tiPessoaJuridica, recusado.Sacado.TipoInscricao);
  EXPECT_EQ(Currency(), recusado.ValorMoraJuros);
  EXPECT_EQ(Currency(), recusado.ValorDesconto);
  EXPECT_EQ(0, recusado.DataCredito);

  // The U after the unknown segment: a title of its own.
  const TkbTitulo& so_u = c.Titulos[2];
  EXPECT_EQ("", so_u.NossoNumero);
  EXPECT_EQ(toRemessaRegistrar, so_u.TipoOcorrencia);
  EXPECT_EQ(Valor(100'000), so_u.ValorAbatimento);
  EXPECT_EQ(0, so_u.DataCredito);

  // The second batch.
  const TkbTitulo& segundo = c.Titulos[3];
  EXPECT_EQ(toRetornoRegistroConfirmado, segundo.TipoOcorrencia);
  EXPECT_EQ("54321", segundo.NossoNumero);  // without the zeros in front
  EXPECT_EQ(tiOutro, segundo.Sacado.TipoInscricao);
  EXPECT_EQ(Valor(3'800), segundo.ValorIOF);
  EXPECT_EQ(Valor(2'000), segundo.ValorOutrosCreditos);
}

TEST(Cnab240Caixa, TheLastLinesAreReadByTheSegmentRule) {
  // A file cut before its trailers loses no title, and is said to be cut.
  TkbCobranca c;
  LerCom("104", c, Lista({kHeader, kLote, T({{41, "14000000000000001"}}), U(),
                          T({{41, "14000000000000002"}}), U({{18, "000000000000777"}})}));
  ASSERT_EQ(2, c.Titulos.Count());
  ASSERT_EQ(1u, c.Avisos.Count());
  EXPECT_NE(std::string::npos, c.Avisos[0].find("a última linha, 6, não é um trailer"));
  EXPECT_EQ("14000000000000002", c.Titulos[1].NossoNumero);
  EXPECT_EQ(Valor(77'700), c.Titulos[1].ValorMoraJuros);
  // The header's own beneficiary fields, as they stand (a person; the name trimmed).
  EXPECT_EQ(tiPessoaFisica, c.Titulos[0].Cedente.TipoInscricao);
  EXPECT_EQ("EMPRESA INDIVIDUAL", c.Titulos[0].Cedente.Nome);
  EXPECT_EQ("X", c.Titulos[0].Cedente.ContaBancaria.DigitoAgencia);
  EXPECT_EQ(9, c.NumeroArquivo);
  EXPECT_EQ(Dia(28, 2, 2024), c.DataArquivo);
  // Header and batch only: no titles. With its trailers the file is whole.
  LerCom("104", c, Lista({kHeader, kLote}));
  EXPECT_EQ(0, c.Titulos.Count());
  LerCom("104", c, Lista({kHeader, kLote, T(), U(), Registro(240, {{8, "5"}}),
                          Registro(240, {{8, "9"}})}));
  EXPECT_EQ(1, c.Titulos.Count());
  EXPECT_TRUE(c.Avisos.Empty());
}

// Segment T gives the nosso número back where segment P registers it, all 17 digits at 041-057
// of the bank's "Identificação do Título no Banco" (038-057); a number registered with fewer
// digits comes back without the zeros or blanks in front of it.
TEST(Cnab240Caixa, SegmentTGivesTheNossoNumeroSegmentPRegistered) {
  // The remittance's own field, as a return carries it back.
  auto remessa = Cobranca104Cnab240();
  const std::string p = Linhas(*remessa, "104")[2];
  TkbCobranca c;
  LerCom("104", c, Lista({kHeader, kLote, T({{38, Pos(p, 38, 57)}})}));
  ASSERT_EQ(1, c.Titulos.Count());
  EXPECT_EQ(remessa->Titulos[0].NossoNumero, c.Titulos[0].NossoNumero);

  const std::pair<std::string, const char*> kCampos[] = {
      {"   14000000000000151", "14000000000000151"},
      {"99914000000000000151", "14000000000000151"},  // 038-040 are not the number's
      {"   00000000000000151", "151"},                // a short number, zeros in front
      {"          0000000151", "151"},                // the ten digits of 048-057
      {"         0000000151 ", "151"},                // or of 047-056, a blank after them
      {"   00000000000000000", "0"},
      {"                    ", ""},
      {"   140000000000001X1", "140000000000001X1"},  // no number: as it stands
  };
  for (const auto& [campo, numero] : kCampos) {
    SCOPED_TRACE(campo);
    LerCom("104", c, Lista({kHeader, kLote, T({{38, campo}})}));
    ASSERT_EQ(1, c.Titulos.Count());
    EXPECT_EQ(numero, c.Titulos[0].NossoNumero);
  }
}

TEST(Cnab240Caixa, ReturnOccurrenceCodes) {
  const std::pair<const char*, TTipoOcorrencia> kCodigos[] = {
      {"02", toRetornoRegistroConfirmado},
      {"03", toRetornoRegistroRecusado},
      {"30", toRetornoRegistroRecusado},
      {"06", toRetornoLiquidado},
      {"17", toRetornoLiquidado},
      {"09", toRetornoBaixado},
      {"12", toRetornoRecebimentoInstrucaoConcederAbatimento},
      {"13", toRetornoRecebimentoInstrucaoCancelarAbatimento},
      {"14", toRetornoRecebimentoInstrucaoAlterarVencimento},
      {"19", toRetornoRecebimentoInstrucaoProtestar},
      {"20", toRetornoRecebimentoInstrucaoSustarProtesto},
      {"23", toRetornoEncaminhadoACartorio},
      {"24", toRetornoRetiradoDeCartorio},
      {"25", toRetornoProtestado},
      {"26", toRetornoComandoRecusado},
      {"27", toRetornoRecebimentoInstrucaoAlterarDados},
      {"28", toRetornoDebitoTarifas},
      {"36", toRetornoRecebimentoInstrucaoConcederDesconto},
      {"37", toRetornoRecebimentoInstrucaoCancelarDesconto},
      {"43", toRetornoProtestoOuSustacaoEstornado},
      {"44", toRetornoBaixaOuLiquidacaoEstornada},
      {"45", toRetornoDadosAlterados},
      {"01", toRetornoOutrasOcorrencias},
      {"99", toRetornoOutrasOcorrencias},
  };
  for (const auto& [codigo, ocorrencia] : kCodigos) {
    SCOPED_TRACE(codigo);
    TkbCobranca c;
    LerCom("104", c, Lista({kHeader, kLote, T({{16, codigo}})}));
    ASSERT_EQ(1, c.Titulos.Count());
    EXPECT_EQ(ocorrencia, c.Titulos[0].TipoOcorrencia);
    EXPECT_EQ(codigo, c.Titulos[0].OcorrenciaOriginal);
  }
}

TEST(Cnab240Caixa, BadReturnsAreRefusedWithTheirMessages) {
  const std::string k240 = std::string(240, ' ');
  struct Caso {
    const char* nome;
    StringList linhas;
    const char* erro;
    TLayoutArquivo layout;
    int titulos;
  };
  const Caso kCasos[] = {
      {"no lines", {}, "O retorno está vazio. Não há dados para processar", laCNAB400, 0},
      {"239 characters", Lista({std::string(239, ' ')}), "Tamanho de registro inválido: 239",
       laOutro, 0},
      {"a remittance header", Lista({Mudar(kHeader, {{143, "1"}}), kLote}),
       "ret.txt não é um arquivo de retorno de cobrança com layout CNAB240", laCNAB240, 0},
      {"another bank", Lista({Mudar(kHeader, {{1, "341"}}), kLote}),
       "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal", laCNAB240, 0},
      {"no file header", Lista({Mudar(kHeader, {{8, "1"}}), kLote}),
       "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout "
       "CNAB240",
       laCNAB240, 0},
      {"a batch of another kind", Lista({kHeader, Mudar(kLote, {{9, "T02"}})}),
       "Este não é um lote de retorno de cobrança", laCNAB240, 0},
      {"no batch header", Lista({kHeader}), "Este não é um lote de retorno de cobrança",
       laCNAB240, 0},
      // A field that does not convert: named by the file, the line, the field and its
      // positions, with the platform's error.
      {"a blank file number", Lista({kHeader, Mudar(kLote, {{184, "        "}})}),
       "O arquivo ret.txt está danificado: a linha 2, NumeroArquivo (184-191): '' is not a "
       "valid integer value",
       laCNAB240, 0},
      {"a damaged file number", Lista({kHeader, Mudar(kLote, {{184, "0000004X"}})}),
       "O arquivo ret.txt está danificado: a linha 2, NumeroArquivo (184-191): '0000004X' is "
       "not a valid integer value",
       laCNAB240, 0},
      {"an impossible file date", Lista({kHeader, Mudar(kLote, {{192, "30022024"}})}),
       "O arquivo ret.txt está danificado: a linha 2, DataArquivo (192-199): Invalid argument "
       "to date encode",
       laCNAB240, 0},
      {"a damaged occurrence", Lista({kHeader, kLote, T(), U(), T({{16, "0X"}})}),
       "O arquivo ret.txt está danificado: a linha 5, TipoOcorrencia (016-017): '0X' is not a "
       "valid integer value",
       laCNAB240, 1},
      {"a damaged amount", Lista({kHeader, kLote, T(), U({{33, "00000000000,,,5"}})}),
       "O arquivo ret.txt está danificado: a linha 4, ValorDesconto (033-047): "
       "'00000000000,,,5' is not a valid floating point value",
       laCNAB240, 0},
      {"a damaged amount trimmed first", Lista({kHeader, kLote, T(), U({{108, "     3,0,0     "}})}),
       "O arquivo ret.txt está danificado: a linha 4, ValorOutrasDespesas (108-122): '3,0,0' is "
       "not a valid floating point value",
       laCNAB240, 0},
      {"an impossible due date", Lista({kHeader, kLote, T({{74, "31022025"}})}),
       "O arquivo ret.txt está danificado: a linha 3, DataVencimento (074-081): Invalid "
       "argument to date encode",
       laCNAB240, 0},
      // A line cut short, in a field of each kind: a number the end cuts is not its number, and
      // one wholly past the end is none; a date wholly past it is the blanks the end lost.
      {"a T cut in its occurrence", Lista({kHeader, kLote, T().substr(0, 16)}),
       "O arquivo ret.txt está danificado: a linha 3, TipoOcorrencia (016-017), além do fim da "
       "linha, que tem 16 caracteres: '0' is not a valid integer value",
       laCNAB240, 0},
      {"a T cut in its amount", Lista({kHeader, kLote, T(), U(), T().substr(0, 90)}),
       "O arquivo ret.txt está danificado: a linha 5, ValorDocumento (082-096), além do fim da "
       "linha, que tem 90 caracteres: '000000000' is not a valid floating point value",
       laCNAB240, 1},
      {"a T cut before its expenses", Lista({kHeader, kLote, T().substr(0, 198)}),
       "O arquivo ret.txt está danificado: a linha 3, ValorDespesaCobranca (199-213), além do "
       "fim da linha, que tem 198 caracteres: '' is not a valid floating point value",
       laCNAB240, 0},
      {"a T cut in its due date", Lista({kHeader, kLote, T().substr(0, 79)}),
       "O arquivo ret.txt está danificado: a linha 3, DataVencimento (074-081), além do fim da "
       "linha, que tem 79 caracteres: '100420' is not a valid date",
       laCNAB240, 0},
      {"a U cut in its credit date", Lista({kHeader, kLote, T(), U({{146, "17032025"}}).substr(0, 151)}),
       "O arquivo ret.txt está danificado: a linha 4, DataCredito (146-153), além do fim da "
       "linha, que tem 151 caracteres: '170320' is not a valid date",
       laCNAB240, 0},
      {"a batch header cut in its file number", Lista({kHeader, kLote.substr(0, 188)}),
       "O arquivo ret.txt está danificado: a linha 2, NumeroArquivo (184-191), além do fim da "
       "linha, que tem 188 caracteres: '00000' is not a valid integer value",
       laCNAB240, 0},
  };
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(caso.nome);
    TkbCobranca c;
    c.NomeArquivo = "ret.txt";
    EXPECT_EQ(caso.erro, Erro([&] { LerCom("104", c, caso.linhas); }));
    EXPECT_EQ(caso.layout, c.LayoutArquivo);
    EXPECT_EQ(caso.titulos, c.Titulos.Count());
  }
  // A U whose blanks after its amounts were lost (no credit date, nothing after it) is whole.
  TkbCobranca c;
  c.NomeArquivo = "ret.txt";
  LerCom("104", c, Lista({kHeader, kLote, T(), U().substr(0, 145)}));
  ASSERT_EQ(1, c.Titulos.Count());
  EXPECT_EQ(0, c.Titulos[0].DataCredito);
  // The CNAB 240 reader itself, given a line of another length.
  EXPECT_EQ("Tamanho de registro diferente de 240 bytes. Tamanho = 400 bytes",
            Erro([&] { banco104::LerRetornoCNAB240(c, Lista({std::string(400, ' ')})); }));
  EXPECT_EQ(laOutro, c.LayoutArquivo);
}

}  // namespace
}  // namespace kb::boleto
