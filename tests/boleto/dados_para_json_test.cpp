// The field maps of the boleto-registration API: counts, order, and lookups.
#include "boleto/dados_para_json.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kb::boleto {
namespace {

// Pins the length of each of the five lists and checks chosen entries by index, so inserting,
// removing or reordering an entry in any table fails here. The counts 59, 1, 11, 10 and 15 and the
// indexes 22, 37 and 58 have to change along with the tables.
TEST(DadosParaJSON, FiveMapsInTheirOrder) {
  EXPECT_EQ(59u, ListaCamposTitulo().size());
  EXPECT_EQ(1u, ListaCamposImpressao().size());
  EXPECT_EQ(11u, ListaCamposCedente().size());
  EXPECT_EQ(10u, ListaCamposConta().size());
  EXPECT_EQ(15u, ListaCamposConvenio().size());

  const auto titulo = ListaCamposTitulo();
  EXPECT_EQ("LOCAL_PAGAMENTO", titulo[0].Chave);
  EXPECT_EQ("TituloLocalPagamento", titulo[0].Item.NomeColunaAPI);
  EXPECT_EQ("VALOR", titulo[22].Chave);
  EXPECT_EQ(tpMoney, titulo[22].Item.TipoDoCampoJSON);
  EXPECT_EQ("titulocodprotesto", titulo[37].Item.NomeColunaAPI);  // in lower case, as it is
  EXPECT_EQ("hibrido", titulo[58].Chave);
  EXPECT_EQ(tpBoolean, titulo[58].Item.TipoDoCampoJSON);
  // The key is the column in every entry; seven columns are their API names.
  int iguais = 0;
  for (const EntradaJSON& e : titulo) {
    EXPECT_EQ(e.Chave, e.Item.NomeColunaDataSet);
    // Entries with an empty key are skipped, so a blank key beside a blank API name never counts
    // as one of the seven matches.
    if (!e.Chave.empty() && e.Chave == e.Item.NomeColunaAPI) ++iguais;
  }
  EXPECT_EQ(7, iguais);

  const auto impressao = ListaCamposImpressao();
  EXPECT_EQ("TIPO_IMPRESSAO_PLUGBOLETO", impressao[0].Chave);
  EXPECT_EQ("TipoImpressao", impressao[0].Item.NomeColunaAPI);
  EXPECT_EQ(tpInteger, impressao[0].Item.TipoDoCampoJSON);

  EXPECT_EQ("CedenteRazaoSocial", ListaCamposCedente().front().Chave);
  EXPECT_EQ("CedenteEmail", ListaCamposCedente().back().Chave);
  EXPECT_EQ("ContaImpressaoAtualizada", ListaCamposConta().back().Chave);
  EXPECT_EQ(tpBoolean, ListaCamposConta()[8].Item.TipoDoCampoJSON);
  EXPECT_EQ("Conta", ListaCamposConvenio()[8].Chave);
  EXPECT_EQ(tpInteger, ListaCamposConvenio()[8].Item.TipoDoCampoJSON);
  EXPECT_EQ("ConvenioNossoNumeroBanco", ListaCamposConvenio().back().Chave);
  // The lists for the beneficiary, the account and the agreement hold only keys and JSON types:
  // both column names are empty in each of their entries.
  for (auto lista : {ListaCamposCedente(), ListaCamposConta(), ListaCamposConvenio()})
    for (const EntradaJSON& e : lista) {
      EXPECT_EQ("", e.Item.NomeColunaDataSet);
      EXPECT_EQ("", e.Item.NomeColunaAPI);
    }
}

// Twenty-six title entries share the empty key, so a lookup by "" can match any of them. The test
// pins that the entry returned is the one whose API name is TituloCodDesconto, and that an unknown
// key gives null rather than raising.
TEST(DadosParaJSON, TheEmptyKeyMeetsTwentySixEntries) {
  const auto titulo = ListaCamposTitulo();
  EXPECT_EQ(26, std::count_if(titulo.begin(), titulo.end(),
                              [](const EntradaJSON& e) { return e.Chave.empty(); }));
  const EntradaJSON* primeiro = ProcurarCampo(titulo, "");
  ASSERT_NE(nullptr, primeiro);
  EXPECT_EQ("TituloCodDesconto", primeiro->Item.NomeColunaAPI);
  EXPECT_EQ(nullptr, ProcurarCampo(titulo, "NAO_EXISTE"));
}

}  // namespace
}  // namespace kb::boleto
