// The Safra writer: the demo payment's file compared byte for byte with the golden file derived
// from the record tables, the modalities it accepts, and the fields whose rules are its own.
#include "remittance/safra.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "remittance/remittance.h"
#include "sequential_fixture.h"
#include "support/golden.h"
#include "support/sequential_items.h"
#include "support/test_ui.h"

namespace kb::remittance {
namespace {

using namespace kbtest;
using record::MemoryRow;

TEST(SafraRecords, EveryRecordTableCoversTheWholeLine) {
  for (const auto& [name, record] : SafraRecords()) {
    SCOPED_TRACE(name);
    EXPECT_EQ("", record::CheckRecordTable(*record, 400));
  }
}

class SafraRunTest : public SequentialRunTest {};

TEST_F(SafraRunTest, DemoPaymentOfEachFormIsWrittenAsTheGoldenFile) {
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  Run(GeraPagamentoEletronicoSafra, 143);
  EXPECT_TRUE(testing::MatchesGolden("safra.rem", testing::ReadBytes(Path())));
  EXPECT_EQ("E", Pagamento(143, "SITUACAO"));
  EXPECT_EQ("PG140300", Pagamento(143, "NOME_ARQUIVO"));
  EXPECT_EQ(1, Contador(143));
}

TEST(SafraItemChecks, OnlyTheSixModalitiesOfItsFormsPass) {
  const std::vector<std::string> kRecusada = {"Modalidade de pagamento inválida ou não preenchida!"};
  struct Case {
    const char* tipo;
    const char* modalidade;
    bool aceita;
  };
  const Case kCases[] = {
      {"D", "CC", true},   {"D", "DOC", true}, {"T", "TED", true}, {"D", "CHQ", true},
      {"D", "COB", true},  {"D", "CAB", true},
      // Within "CC, DOC, TED" or "CHQ" as text, but none of them.
      {"D", "C", false},   {"T", "HQ", false}, {"D", " CC", false}, {"D", "cob", false},
      // Blank: logged once for a title; a transfer's too, which would go as a boleto.
      {"D", " ", false},   {"T", "", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.tipo) + " '" + c.modalidade + "'");
    MemoryRow item = ItemSequencial(101, c.modalidade, 10);
    item.Set("tipo", c.tipo);
    EXPECT_EQ(c.aceita ? std::vector<std::string>{} : kRecusada, SafraItemFaults(item));
  }
}

TEST(SafraFields, PayeeInscriptionNossoNumeroAndWhatIsNotCut) {
  // 063-076: the digits of the number the run checks; a CPF right-aligned in 14.
  MemoryRow pessoa = ItemSequencial(101, "TED", 10);
  pessoa.Set("tipo_pessoa", "F").Set("cgc_fornecedor", "390.533.447-05")
      .Set("cpf_fornecedor", "390533447000005");
  MemoryRow favorecido = ItemSequencial(102, "CHQ", 10);
  favorecido.Set("favorecido_informado", 1).Set("cnpj_favorecido", "111.444.777-35")
      .Set("razao_social_favorecido", "Maria Aparecida Souza");
  // 193-208 of the collection form: the nosso número from its 16th character on.
  MemoryRow curto = ItemSequencial(103, "COB", 10);
  curto.Set("nosso_numero", "123456789012345");
  MemoryRow longo = ItemSequencial(104, "COB", 10);
  longo.Set("nosso_numero", "12345678901234567");
  const auto lines = Write(SafraLayout(), {pessoa, favorecido, curto, longo});
  EXPECT_EQ("00039053344705", At(lines[1], 63, 76));
  EXPECT_EQ("00011144477735", At(lines[2], 63, 76));
  EXPECT_EQ("MARIA APARECIDA SOUZA         ", At(lines[2], 264, 293));
  EXPECT_EQ(std::string(16, '0'), At(lines[3], 193, 208));
  EXPECT_EQ(std::string(14, '0') + "67", At(lines[4], 193, 208));
  // The company's reference: its kind and key, the key in 24.
  EXPECT_EQ("D000000000000000000000101", At(lines[1], 38, 62));

  // Values longer than their fields lengthen the record (the written-file check refuses it): a
  // document kind of four, an amount of 14 digits, which is not cut to 13.
  MemoryRow tipo = ItemSequencial(105, "TED", 10);
  tipo.Set("TIPO_DOCUMENTO", "DUPL");
  MemoryRow valor = ItemSequencial(106, "CHQ", 123456789012.34);
  const auto longas = Write(SafraLayout(), {tipo, valor});
  EXPECT_EQ(401u, Utf8Length(longas[1]));
  EXPECT_EQ(402u, Utf8Length(longas[2]));
  EXPECT_EQ("12345678901234", Utf8Copy(longas[2], 127, 14));
}

}  // namespace
}  // namespace kb::remittance
