// CNAB 400 collection files of banks 341 and 653: the remittance against its golden files, the
// refusals, and the return read into titles.
#include "boleto/arquivo_cobranca.h"
#include "boleto/cobranca_fixture.h"

namespace kb::boleto {
namespace {

using namespace testing;  // NOLINT

// Each bank code builds the same two titles from Cobranca341 and writes them with GerarRemessa
// into the test's own temporary folder. The bytes written must equal the golden file named after
// that bank, so the two plug-ins are compared on the same data, differing only in the bank code.
TEST(Cnab400Itau, TwoTitlesOfEachBankGiveTheirGoldenFile) {
  PastaTemporaria pasta;
  for (const char* banco : {"341", "653"}) {
    SCOPED_TRACE(banco);
    auto c = Cobranca341(banco);
    c->NomeArquivo = pasta / (std::string("cb") + banco + ".rem");
    // ASSERT stops the whole test, both banks included, when the remittance fails, so the golden
    // comparison never reads a file that was not written.
    ASSERT_TRUE(c->GerarRemessa());
    EXPECT_TRUE(kb::testing::MatchesGolden(std::string("cobranca/cnab400_") + banco + ".rem",
                                           kb::testing::ReadBytes(c->NomeArquivo)));
  }
}

TEST(Cnab400Itau, FieldEdges) {
  // `mudar` is a function pointer, so each case's lambda must be captureless. `de` and `ate` are
  // the 1-based inclusive positions given to Pos.
  struct Caso {
    const char* nome;
    void (*mudar)(TkbTitulo&);
    int de, ate;
    const char* esperado;
  };
  // Valor counts ten-thousandths, so Valor(2'350) is 23.5 cents and is written as 24, while
  // Valor(2'250) is 22.5 cents and is written as 22: halves go to the even cent. A ten-digit nosso
  // número loses its two leading zeros to fit the 8 positions 63-70. "São Paulo" keeps two letters
  // with the accent dropped, giving "SA".
  const Caso kCasos[] = {
      {"amount 0", [](TkbTitulo& t) { t.ValorDocumento = {}; }, 127, 139, "0000000000000"},
      {"half cent up to the even", [](TkbTitulo& t) { t.ValorDesconto = Valor(2'350); }, 180,
       192, "0000000000024"},
      {"half cent down to the even", [](TkbTitulo& t) { t.ValorAbatimento = Valor(2'250); },
       206, 218, "0000000000022"},
      {"a discount date", [](TkbTitulo& t) { t.DataDesconto = Dia(5, 3, 2025); }, 174, 179,
       "050325"},
      {"a number longer than its field by leading zeros loses them",
       [](TkbTitulo& t) { t.NossoNumero = "0012345678"; }, 63, 70, "12345678"},
      {"a state cut to two", [](TkbTitulo& t) { t.Sacado.Endereco.Estado = "São Paulo"; }, 350,
       351, "SA"},
      {"an accented first letter of the account digit",
       [](TkbTitulo& t) { t.Cedente.ContaBancaria.DigitoConta = "é"; }, 29, 29, "E"},
      {"another beneficiary kind", [](TkbTitulo& t) { t.Cedente.TipoInscricao = tiOutro; }, 2,
       3, "03"},
  };
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(caso.nome);
    // A fresh collection per case, so one case's change never leaks into the next.
    auto c = Cobranca341("341");
    caso.mudar(c->Titulos[0]);
    // Linhas calls the 341 plug-in directly, so the lines are checked without a file being
    // written.
    const StringList linhas = Linhas(*c, "341");
    // Four lines are expected: the header, one detail for each of the two titles, and the trailer.
    ASSERT_EQ(4u, linhas.Count());
    // The detail must be exactly 400 long before positions are cut from it, or every later field
    // would shift.
    EXPECT_EQ(400u, linhas[1].size());
    EXPECT_EQ(caso.esperado, Pos(linhas[1], caso.de, caso.ate));
  }
}

TEST(Cnab400Itau, TheSixDigitSequenceEndsAtTheMillionthRecord) {
  // Record 999 999 is the last six digits hold: the title after it is refused, not numbered 0.
  auto c = Cobranca341("341");
  // The second entry of the CNAB 400 layout table is built alone here, so the record number can be
  // driven by setting the index directly.
  const record::Record& detalhe = *cnab400_341::RegistrosCnab400()[1].second;
  arquivo::Contexto ctx;
  ctx.cobranca = c.get();
  ctx.titulo = &c->Titulos[0];
  // The header is record 1 and the first title's detail is record 2, so the index plus 2 is
  // written. Index 999 997 gives 999 999, the largest six digits hold.
  ctx.indice = 999'997;
  EXPECT_EQ("999999", Pos(record::BuildRecord(detalhe, ctx), 395, 400));
  // Index 999 998 would give 1 000 000, seven digits, and must throw rather than wrap to 000000.
  ctx.indice = 999'998;
  // try/catch instead of EXPECT_THROW, so the refused field's name, positions and reason can all
  // be checked.
  try {
    record::BuildRecord(detalhe, ctx);
    ADD_FAILURE() << "record 1 000 000 was written";
  } catch (const arquivo::CampoRecusado& e) {
    EXPECT_EQ("número do registro", e.campo);
    // Start 395 and width 6 cover positions 395-400, the same slice read above.
    EXPECT_EQ(395, e.inicio);
    EXPECT_EQ(6, e.largura);
    EXPECT_EQ("1000000 não cabe nos 6 dígitos do campo", e.motivo);
  }
}

// A null code marks an occurrence the 341 remittance has no code for, including a return
// occurrence. Each of these must be refused with the title named.
TEST(Cnab400Itau, RemittanceOccurrenceCodes) {
  // Every remittance occurrence: its code, or the refusal naming the title.
  const std::pair<TTipoOcorrencia, const char*> kCodigos[] = {
      {toRemessaRegistrar, "01"},
      {toRemessaBaixar, "02"},
      {toRemessaDebitarEmConta, nullptr},
      {toRemessaConcederAbatimento, "04"},
      {toRemessaCancelarAbatimento, "05"},
      {toRemessaConcederDesconto, nullptr},
      {toRemessaCancelarDesconto, nullptr},
      {toRemessaAlterarVencimento, "06"},
      {toRemessaProtestar, "09"},
      {toRemessaCancelarInstrucaoProtesto, "18"},
      {toRemessaDispensarJuros, "47"},
      {toRemessaAlterarNomeEnderecoSacado, nullptr},
      {toRemessaAlterarNumeroControle, "08"},
      {toRemessaOutrasOcorrencias, nullptr},
      {toRetornoLiquidado, nullptr},
  };
  for (const auto& [ocorrencia, codigo] : kCodigos) {
    SCOPED_TRACE(NomesEnum<TTipoOcorrencia>()[ocorrencia]);
    auto c = Cobranca341("341");
    c->Titulos[1].TipoOcorrencia = ocorrencia;
    // A seu número is set so the refusal message shows both numbers of the title.
    c->Titulos[1].SeuNumero = "NF 9";
    if (codigo) {
      // The occurrence code sits at positions 109-110 of the detail.
      EXPECT_EQ(codigo, Pos(Linhas(*c, "341")[2], 109, 110));
    } else {
      EXPECT_EQ("Ocorrência inválida em remessa - Nosso número: 87654321 / Seu número: NF 9",
                Erro([&] { Linhas(*c, "341"); }));
    }
  }
}

TEST(Cnab400Itau, ATitleOfAnotherBankIsRefusedWithThePlugInsName) {
  PastaTemporaria pasta;
  auto c = Cobranca341("653");
  // The first title stays with bank 653 while the second is moved to 341, so the refusal must come
  // from the second title.
  c->Titulos[1].Cedente.ContaBancaria.Banco.SetCodigo("341");
  c->NomeArquivo = pasta / "cb.rem";
  // Named by its bank, nosso número and seu número, and its place among the titles given.
  c->Titulos[1].SeuNumero = "NF 9";
  // The message names the plug-in's bank and its name, the title's own bank, and both of the
  // title's numbers.
  EXPECT_EQ("Titulo não pertence ao banco 653 - Banco Indusval S. A. - Voiter (é do banco 341) - "
            "Nosso número: 87654321 / Seu número: NF 9",
            Erro([&] { c->GerarRemessa(); }));
  // The remittance is run a second time only to read the zero-based index carried by the
  // exception; 1 is the second title.
  try {
    c->GerarRemessa();
  } catch (const TituloRecusado& e) {
    EXPECT_EQ(1, e.indice);
  }
  // A refused title leaves neither the named file nor any temporary file behind in the folder.
  EXPECT_FALSE(std::filesystem::exists(c->NomeArquivo));
  EXPECT_TRUE(std::filesystem::is_empty(pasta.path()));  // nor a temporary file
}

// ---- The return ----

std::string Header341(const char* data = "150325", const char* numero = "00007",
                      const char* banco = "341") {
  // A 400-character return header: the record and file type from position 1, the bank at 77, the
  // DDMMYY date at 95, and the five-character file number at 109.
  return Registro(400, {{1, "02RETORNO01COBRANCA"}, {47, "KEMTO"}, {77, banco}, {95, data},
                        {109, numero}});
}

// A detail with occurrence 06 at 109, an amount at 153, species 01 at 174, zeros in the other
// value fields, and a zero credit date at 296. `mudancas` are applied afterwards, so each one
// overrides these defaults.
std::string Detalhe341(std::initializer_list<std::pair<int, std::string>> mudancas = {}) {
  return Mudar(Registro(400, {{1, "1"}, {109, "06"}, {153, "0000000010050"}, {174, "01"},
                              {176, std::string(13, '0')}, {215, std::string(39, '0')},
                              {241, std::string(13, '0')}, {267, std::string(26, '0')},
                              {296, "000000"}}),
               mudancas);
}

TEST(Cnab400Itau, ReturnFixtureGivesItsTitles) {
  // LerRetorno looks the plug-in up by the bank code in the header, so the banks must be
  // registered first.
  RegistrarBancos();
  for (const char* arquivo : {"retorno_341.ret", "retorno_341_utf16.ret"}) {
    SCOPED_TRACE(arquivo);
    TkbCobranca c;
    c.NomeArquivo = Golden(arquivo);
    ASSERT_TRUE(c.LerRetorno());
    EXPECT_EQ(laCNAB400, c.LayoutArquivo);
    EXPECT_EQ(tmRetorno, c.TipoMovimento);
    EXPECT_EQ(Dia(15, 3, 2025), c.DataArquivo);
    EXPECT_EQ(7, c.NumeroArquivo);
    ASSERT_EQ(3, c.Titulos.Count());
    for (int i = 0; i < 3; ++i) {
      const TkbTitulo& t = c.Titulos[i];
      EXPECT_EQ("341", t.Cedente.ContaBancaria.Banco.Codigo());
      EXPECT_EQ("KEMTO INDUSTRIA E COMERCIO", t.Cedente.Nome);
      EXPECT_EQ(tiPessoaJuridica, t.Cedente.TipoInscricao);
      EXPECT_EQ("11222333000181", t.Cedente.NumeroCPFCGC);
      EXPECT_EQ("0057", t.Cedente.ContaBancaria.CodigoAgencia);
      EXPECT_EQ("12345", t.Cedente.ContaBancaria.NumeroConta);
      EXPECT_EQ("12345", t.Cedente.CodigoCedente);
      EXPECT_EQ("6", t.Cedente.DigitoCodigoCedente);
      EXPECT_EQ("109", t.Carteira);
      EXPECT_EQ(tiOutro, t.Sacado.TipoInscricao);
    }
    const TkbTitulo& pago = c.Titulos[0];
    EXPECT_EQ(toRetornoLiquidado, pago.TipoOcorrencia);
    EXPECT_EQ("06", pago.OcorrenciaOriginal);
    // SeuNumero is kept with its field's trailing blanks, 9 characters plus 16 blanks.
    EXPECT_EQ("NF 1234/1" + std::string(16, ' '), pago.SeuNumero);  // as it stands
    EXPECT_EQ("12345678", pago.NossoNumero);
    // Valor(1'005'000) is 100.50 in ten-thousandths.
    EXPECT_EQ(Valor(1'005'000), pago.ValorDocumento);
    EXPECT_EQ(Valor(25'000), pago.ValorDespesaCobranca);
    EXPECT_EQ(Valor(10'000), pago.ValorMoraJuros);
    EXPECT_EQ(edDuplicataMercantil, pago.EspecieDocumento);
    EXPECT_EQ(Dia(17, 3, 2025), pago.DataCredito);
    // The single-byte file holds the name without accents, while the UTF-16 file holds it with
    // them.
    const std::string jose = std::string(arquivo) == "retorno_341.ret" ? "JOSE CONCEICAO"
                                                                       : "JOSÉ CONCEIÇÃO";
    EXPECT_EQ(jose + std::string(16, ' '), pago.Sacado.Nome);

    const TkbTitulo& confirmado = c.Titulos[1];
    EXPECT_EQ(toRetornoRegistroConfirmado, confirmado.TipoOcorrencia);
    EXPECT_EQ(edOutros, confirmado.EspecieDocumento);  // blank species
    // A credit date of all zeros reads as 0, that is no date, rather than as an error.
    EXPECT_EQ(0, confirmado.DataCredito);              // zeros: no credit
    // Every title starts empty, so nothing from the title read before carries over into it.
    EXPECT_EQ(Currency(), confirmado.ValorMoraJuros);  // nothing of the title before

    const TkbTitulo& recusado = c.Titulos[2];
    EXPECT_EQ(toRetornoRegistroRecusado, recusado.TipoOcorrencia);
    EXPECT_EQ(edOutros, recusado.EspecieDocumento);
    EXPECT_EQ(Valor(1'234'500), recusado.ValorOutrosCreditos);  // trimmed first
    EXPECT_EQ(Dia(31, 12, 1999), recusado.DataCredito);
  }
}

// Several codes share one occurrence. Codes outside the table, such as 99 and 00, become
// toRetornoOutrasOcorrencias.
TEST(Cnab400Itau, ReturnOccurrenceAndSpeciesCodes) {
  const std::pair<const char*, TTipoOcorrencia> kOcorrencias[] = {
      {"02", toRetornoRegistroConfirmado}, {"03", toRetornoRegistroRecusado},
      {"06", toRetornoLiquidado},          {"08", toRetornoLiquidado},
      {"09", toRetornoBaixado},            {"11", toRetornoTituloEmSer},
      {"12", toRetornoAbatimentoConcedido}, {"13", toRetornoAbatimentoCancelado},
      {"14", toRetornoVencimentoAlterado}, {"16", toRetornoComandoRecusado},
      {"17", toRetornoComandoRecusado},    {"19", toRetornoRecebimentoInstrucaoProtestar},
      {"20", toRetornoRecebimentoInstrucaoSustarProtesto},
      {"23", toRetornoEncaminhadoACartorio}, {"32", toRetornoProtestado},
      {"34", toRetornoDespesasProtesto},   {"45", toRetornoDespesasProtesto},
      {"35", toRetornoDespesasSustacaoProtesto}, {"46", toRetornoDespesasSustacaoProtesto},
      {"26", toRetornoDebitoTarifas},      {"30", toRetornoDebitoTarifas},
      {"33", toRetornoDebitoTarifas},      {"36", toRetornoDebitoTarifas},
      {"44", toRetornoDebitoTarifas},      {"48", toRetornoDebitoTarifas},
      {"51", toRetornoDebitoTarifas},      {"56", toRetornoDebitoTarifas},
      {"25", toRetornoOutrasOcorrencias},  {"31", toRetornoOutrasOcorrencias},
      {"47", toRetornoOutrasOcorrencias},  {"57", toRetornoOutrasOcorrencias},
      {"99", toRetornoOutrasOcorrencias},  {"00", toRetornoOutrasOcorrencias},
  };
  for (const auto& [codigo, ocorrencia] : kOcorrencias) {
    SCOPED_TRACE(codigo);
    TkbCobranca c;
    // Only the occurrence code at 109 differs from the default detail.
    LerCom("341", c, Lista({Header341(), Detalhe341({{109, codigo}})}));
    ASSERT_EQ(1, c.Titulos.Count());
    EXPECT_EQ(ocorrencia, c.Titulos[0].TipoOcorrencia);
  }
  const std::pair<const char*, TEspecieDocumento> kEspecies[] = {
      {"01", edDuplicataMercantil}, {"02", edNotaPromissoria}, {"03", edNotaSeguro},
      {"04", edMensalidadeEscolar}, {"05", edRecibo},          {"06", edContrato},
      {"07", edCosseguros},         {"08", edDuplicataServico}, {"09", edLetraCambio},
      {"13", edNotaDebito},         {"10", edOutros},          {" 1", edDuplicataMercantil},
  };
  for (const auto& [codigo, especie] : kEspecies) {
    SCOPED_TRACE(codigo);
    TkbCobranca c;
    LerCom("341", c, Lista({Header341(), Detalhe341({{174, codigo}})}));
    ASSERT_EQ(1, c.Titulos.Count());
    EXPECT_EQ(especie, c.Titulos[0].EspecieDocumento);
  }
}

// Two-digit years of 70 and above read as 19yy, and those of 69 and below as 20yy. So 70 gives
// 1970, 69 gives 2069, 99 gives 1999 and 00 gives 2000.
TEST(Cnab400Itau, TwoDigitYearsPivotAt69) {
  const std::pair<const char*, TDateTime> kAnos[] = {
      {"010199", Dia(1, 1, 1999)}, {"010170", Dia(1, 1, 1970)}, {"010169", Dia(1, 1, 2069)},
      {"311200", Dia(31, 12, 2000)}};
  for (const auto& [data, esperada] : kAnos) {
    SCOPED_TRACE(data);
    TkbCobranca c;
    // The same six digits go to both the header date and the detail's credit date, so both date
    // fields are checked for the pivot.
    LerCom("341", c, Lista({Header341(data), Detalhe341({{296, data}})}));
    EXPECT_EQ(esperada, c.DataArquivo);
    EXPECT_EQ(esperada, c.Titulos[0].DataCredito);
  }
}

TEST(Cnab400Itau, EveryLineAfterTheHeaderIsLookedAt) {
  // Without a trailer the last detail is read, and the file said to be cut; a trailer and other
  // lines are passed over.
  TkbCobranca c;
  LerCom("341", c,
         Lista({Header341(), Detalhe341({{63, "00000001"}}), Registro(400, {{1, "4"}}), "",
                Detalhe341({{63, "00000002"}})}));
  ASSERT_EQ(2, c.Titulos.Count());
  EXPECT_EQ("00000002", c.Titulos[1].NossoNumero);
  ASSERT_EQ(1u, c.Avisos.Count());
  EXPECT_EQ(
      "Atenção! O arquivo de retorno não termina com o registro trailer (a última linha, 5, não "
      "é um trailer): o arquivo pode ter sido cortado e faltar títulos. Os títulos das linhas "
      "que ele tem foram lidos.",
      c.Avisos[0]);
  // The same collection is read again. Only one title and no warning remain, so a new read
  // replaces what an earlier read left.
  LerCom("341", c, Lista({Header341(), Detalhe341(), Registro(400, {{1, "9"}, {395, "000003"}})}));
  EXPECT_EQ(1, c.Titulos.Count());
  EXPECT_TRUE(c.Avisos.Empty());
}

TEST(Cnab400Itau, BadReturnsAreRefusedWithTheirMessages) {
  struct Caso {
    const char* nome;
    StringList linhas;
    const char* erro;
    // Titles read before the failing line stay in the collection.
    int titulos;  // those read before the failure
  };
  const Caso kCasos[] = {
      {"no lines", {}, "O retorno está vazio. Não há dados para processar", 0},
      {"a remittance header", Lista({Registro(400, {{1, "01REMESSA01COBRANCA"}, {77, "341"}})}),
       "ret.txt não é um arquivo de retorno de cobrança", 0},
      {"another bank's return", Lista({Header341("150325", "00007", "653"), Detalhe341()}),
       "Este não é um retorno de cobrança do banco 341 - Banco Itaú S.A.", 0},
      // A field that does not convert: named by the file, the line, the field and its
      // positions, with the platform's error.
      {"a blank file number", Lista({Header341("150325", "     ")}),
       "O arquivo ret.txt está danificado: a linha 1, NumeroArquivo (109-113): '' is not a "
       "valid integer value",
       0},
      {"a blank occurrence", Lista({Header341(), Detalhe341(), Detalhe341({{109, "  "}})}),
       "O arquivo ret.txt está danificado: a linha 3, TipoOcorrencia (109-110): '  ' is not a "
       "valid integer value",
       1},
      {"a damaged amount", Lista({Header341(), Detalhe341({{153, "00000000100X0"}})}),
       "O arquivo ret.txt está danificado: a linha 2, ValorDocumento (153-165): "
       "'00000000100X0' is not a valid floating point value",
       0},
      {"a damaged amount trimmed first", Lista({Header341(), Detalhe341({{280, "      1X5    "}})}),
       "O arquivo ret.txt está danificado: a linha 2, ValorOutrosCreditos (280-292): '1X5' is "
       "not a valid floating point value",
       0},
      {"day 32", Lista({Header341(), Detalhe341(), Detalhe341(), Detalhe341({{296, "320325"}})}),
       "O arquivo ret.txt está danificado: a linha 4, DataCredito (296-301): Invalid argument to "
       "date encode",
       2},
      {"month 13", Lista({Header341("011325")}),
       "O arquivo ret.txt está danificado: a linha 1, DataArquivo (095-100): Invalid argument to "
       "date encode",
       0},
      {"a damaged species", Lista({Header341(), Detalhe341({{174, "X1"}})}),
       "O arquivo ret.txt está danificado: a linha 2, EspecieDocumento (174-175): 'X1' is not a "
       "valid integer value",
       0},
      {"a detail cut to 200 characters",
       Lista({Header341(), Detalhe341(), Detalhe341().substr(0, 200), Detalhe341()}),
       "O arquivo ret.txt está danificado: a linha 3, ValorIOF (215-227), além do fim da linha, "
       "que tem 200 caracteres: '' is not a valid floating point value",
       1},
  };
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(caso.nome);
    TkbCobranca c;
    // The file name set here is the one that appears in every message.
    c.NomeArquivo = "ret.txt";
    EXPECT_EQ(caso.erro, Erro([&] { LerCom("341", c, caso.linhas); }));
    EXPECT_EQ(caso.titulos, c.Titulos.Count());
  }
  // A header that does not convert, read from a file: named by the file and line 1 as well.
  CabecalhosIlegiveisDoArquivo(
      {{Header341("011325"), "DataArquivo (095-100): Invalid argument to date encode"},
       {Header341("150325", "     "), "NumeroArquivo (109-113): '' is not a valid integer value"}},
      Detalhe341());
}

}  // namespace
}  // namespace kb::boleto
