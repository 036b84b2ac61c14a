// The Unibanco writer: the demo payment's file compared byte for byte with the golden file derived
// from the record tables, the control number against an independent computation, the amounts
// where the details write them, the share of modality 05, the item checks and the run's stops.
#include "remittance/unibanco.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "remittance/item_amounts.h"
#include "remittance/remittance.h"
#include "sequential_fixture.h"
#include "support/golden.h"
#include "support/sequential_items.h"
#include "support/test_ui.h"

namespace kb::remittance {
namespace {

using namespace kbtest;
using record::MemoryRow;

// CheckRecordTable returns an empty string when a table fills all 320 positions, so each failure
// shows the table's name and its complaint.
TEST(UnibancoRecords, EveryRecordTableCoversTheWholeLine) {
  for (const auto& [name, record] : UnibancoRecords()) {
    SCOPED_TRACE(name);
    EXPECT_EQ("", record::CheckRecordTable(*record, 320));
  }
}

// ---------------------------------------------------------------------------------------------
// Control number.

TEST(UnibancoControlNumber, WorkedExamplesAndEdges) {
  struct Case {
    const char* dados;
    const char* valor;
    const char* operacao;
    const char* want;
  };
  // Trace of the first case: 40912340000123456 + 123456 = 40912340000246912, and times 5 that is
  // 204561700001234560. The third case gives 999912340000246912 × 9 = 8999211060002222208, which
  // has 19 digits, so the final 8 is dropped. The negative case gives -12345 × 7 = -86415; padded,
  // that is "-000000000000086415" (19 characters), and dropping the last character leaves
  // "-00000000000008641".
  const Case kCases[] = {
      // Bank 409, agency 1234, account 123456, 1234.56: a product of 18 digits, taken whole.
      {"040912340000123456", "0000000123456", "5", "204561700001234560"},
      {"040912340000123456", "0000000123456", "0", "000000000000000000"},
      // Bank 9999 and operation 9: 19 digits, the last one dropped.
      {"999912340000123456", "0000000123456", "9", "899921106000222220"},
      // Modality 07: zeros as the payee's data, the amount times the operation.
      {"000000000000000000", "0000000010000", "7", "000000000000070000"},
      // A value longer than its field (an uncut bank code of 5 digits in 31): 20 digits, the
      // 18 before the last.
      {"12345" "00000000000000", "0000000000100", "9", "111050000000000090"},
      // A negative amount: its sign counts in L, so the 18 characters before the last start
      // with it.
      {"000000000000000000", "-0000000012345", "7", "-00000000000008641"},
      {"000000000000000100", "-0000000012345", "1", "-00000000000001224"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.dados) + " " + c.valor + " " + c.operacao);
    EXPECT_EQ(c.want, UnibancoControlNumber(c.dados, c.valor, c.operacao));
  }
}

TEST(UnibancoControlNumber, TextThatIsNoWholeNumberNamesItsField) {
  struct Case {
    const char* dados;
    const char* valor;
    const char* operacao;
    const char* campo;
  };
  // Each case breaks exactly one argument: a letter, an empty text, a space or a decimal point.
  // The error message must quote the field's name and say the text is not a whole number.
  const Case kCases[] = {
      {"04091234000012345A", "0000000123456", "5", "\"dadosFavorecido\""},  // a letter in an account
      {"040912340000123456", "", "5", "\"valor\""},
      {"040912340000123456", "0000000123456", "T", "\"tipoOperacao\""},
      {"0409 1234", "0000000123456", "5", "\"dadosFavorecido\""},
      {"040912340000123456", "12.5", "5", "\"valor\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.campo);
    // The call must throw. Reaching the next line means it returned, and that counts as a failure.
    try {
      UnibancoControlNumber(c.dados, c.valor, c.operacao);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_TRUE(Contains(e.what(), c.campo)) << e.what();
      EXPECT_TRUE(Contains(e.what(), "não é um número inteiro")) << e.what();
    }
  }
  // More than 30 digits would not fit the bank's 18 to 30.
  EXPECT_THROW(UnibancoControlNumber(std::string(31, '9'), "0", "1"), Exception);
}

// The rule written again on 128-bit integers: (d + v) x o, 18 digits at least, sign in front,
// the 18 characters before the last.
std::string Independente(__int128 d, __int128 v, int o) {
  // The highest magnitude the random test builds is (10^19 + 10^13) × 9, which is below 10^20 and
  // fits easily in 128 bits.
  __int128 p = (d + v) * o;
  const bool negativo = p < 0;
  // The sign is set aside so the digits come from the magnitude. It is put back in front of the
  // padding, which is how the sign comes to count in the length.
  if (negativo) p = -p;
  std::string digits;
  // A do-while loop, so a product of 0 still yields the single digit "0", which is then padded to
  // eighteen zeros.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(p % 10)));
    p /= 10;
  } while (p > 0);
  if (digits.size() < 18) digits.insert(0, 18 - digits.size(), '0');
  const std::string t = (negativo ? "-" : "") + digits;
  // Eighteen characters are returned whole. Longer text loses its last character and keeps the 18
  // before it: 19 characters drop only the last, and 20 drop the first and the last, as in the
  // uncut bank-code case.
  return t.size() == 18 ? t : t.substr(t.size() - 19, 18);
}

// The sign goes in front of the padded digits, so -12345 at width 13 gives "-0000000012345", which
// is 14 characters, as in the negative cases above.
std::string Texto(__int128 n, size_t width) {
  const bool negativo = n < 0;
  if (negativo) n = -n;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    n /= 10;
  } while (n > 0);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return (negativo ? "-" : "") + digits;
}

TEST(UnibancoControlNumber, AgreesWithAnIndependentComputationOverRandomInputs) {
  // A fixed seed makes every failing input reproducible.
  std::mt19937_64 gen(409);
  for (int i = 0; i < 20000; ++i) {
    // Up to 19 digits of payee data (an uncut field), up to 13 of amount, either sign.
    const int dados_digits = 1 + static_cast<int>(gen() % 19);
    const int valor_digits = 1 + static_cast<int>(gen() % 13);
    __int128 d = 0, v = 0;
    for (int k = 0; k < dados_digits; ++k) d = d * 10 + static_cast<int>(gen() % 10);
    for (int k = 0; k < valor_digits; ++k) v = v * 10 + static_cast<int>(gen() % 10);
    // About one amount in eight is negative.
    if (gen() % 8 == 0) v = -v;
    // The operation can be 0, which covers the all-zero result.
    const int o = static_cast<int>(gen() % 10);
    const std::string dados = Texto(d, 18), valor = Texto(v, 13), op = std::to_string(o);
    // ASSERT stops at the first disagreement and prints the three texts that caused it.
    ASSERT_EQ(Independente(d, v, o), UnibancoControlNumber(dados, valor, op))
        << dados << " " << valor << " " << op;
  }
}

// ---------------------------------------------------------------------------------------------
// Writing from items in memory, on 14/03/2024 (the payment on 15/03/2024).

class UnibancoWriteTest : public ::testing::Test {
 protected:
  // This is the same fixed time as the run fixture, so due dates and discount days are counted
  // from 14/03/2024.
  void SetUp() override { Clock::SetFixed(EncodeDateTime({2024, 3, 14, 10, 20, 30})); }
  void TearDown() override { Clock::Reset(); }
};

// An item with every column the Unibanco details read.
MemoryRow ItemUnibanco(int key, const char* modalidade, double valor_bruto) {
  // The chained Set calls overwrite or add columns on the base sequential item, and a test can
  // still override any of them afterwards.
  MemoryRow item = ItemSequencial(key, modalidade, valor_bruto);
  item.Set("codigo_banco_fornecedor", "409").Set("codigo_agencia_fornecedor", "0123")
      .Set("conta_corrente", "0045678").Set("digito_conta_corrente", "3")
      .Set("codigo_compensacao", "5").Set("finalidade_doc", "1")
      .Set("cep_fornecedor", "20040-002").Set("endereco_fornecedor", "Avenida Rio Branco, 120")
      .Set("cidade_fornecedor", "Rio de Janeiro").Set("uf_fornecedor", "RJ")
      .Set("nome_banco_fornecedor", "Unibanco").Set("numero_titulo_banco", "778899")
      .Set("data_vencimento_original", D(15, 3, 2024)).Set("data_vencimento_sem_formato", D(15, 3, 2024))
      .Set("digito_codigo_barra", "6").Set("fator_vencimento", "9666").Set("valor_documento", valor_bruto)
      .Set("campo_livre", "1570001234560350123451000").Set("nosso_numero", "12345678")
      .Set("valor_receita_bruta_acumulada", 20000).Set("id_contribuinte", "11.222.333/0001-81")
      .Set("nome_contribuinte", "Kemto").Set("codigo_receita_tributo", "6106").Set("exercicio", "2024")
      .Set("numero_referencia_tributo", "123").Set("tipo_contribuinte", "1").Set("tipo_documento", "1")
      .Set("descricao_modalidade", "DOC/TED").Set("tipo_pessoa_favorecido", "J");
  return item;
}

TEST_F(UnibancoWriteTest, AmountToPayIsValorBrutoInEveryDetailTheControlNumberAndTheTrailer) {
  struct Case {
    const char* nome;
    double valor_bruto;
    std::function<void(MemoryRow&)> title;
    double additions, discounts, nominal;
  };
  // In every case the expected nominal value is the gross value minus the additions plus the
  // discounts: 111.50 - 11.50 = 100, 103.50 - 3.50 = 100, and 200 + 25 = 225. The third case has
  // no DIAS_ATRASO, so only the 10 of expenses counts, not the fine or the interest.
  const Case kCases[] = {
      {"expenses and interest", 111.50,
       [](MemoryRow& i) {
         i.Set("DESPESAS", 10).Set("DIAS_ATRASO", 3).Set("MULTA", 0).Set("MORA_DIARIA", 0.5)
             .Set("VALOR_MORA", 1.5);
       },
       11.50, 0, 100},
      {"fine and interest", 103.50,
       [](MemoryRow& i) {
         i.Set("DIAS_ATRASO", 3).Set("MULTA", 2).Set("MORA_DIARIA", 0.5).Set("VALOR_MORA", 1.5);
       },
       3.50, 0, 100},
      {"only the expenses on time", 110,
       [](MemoryRow& i) { i.Set("DESPESAS", 10).Set("MULTA", 2).Set("VALOR_MORA", 1.5); }, 10, 0, 100},
      // 10 % of 200 before its date and 1.00 a day for the five days to the first due date.
      {"percentage and daily discount", 200,
       [](MemoryRow& i) {
         i.Set("TIPO_DESCONTO", "P").Set("DESCONTO", 10).Set("DATA_DESCONTO1", D(15, 3, 2024))
             .Set("DESCONTO_DIARIO", 1).Set("DATA_VENCIMENTO_ORIGINAL", D(19, 3, 2024));
       },
       0, 25, 225},
      // The first due date behind today: no daily discount.
      {"daily discount past due", 200,
       [](MemoryRow& i) {
         i.Set("DESCONTO_DIARIO", 1).Set("DATA_VENCIMENTO_ORIGINAL", D(13, 3, 2024));
       },
       0, 0, 200},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.nome);
    std::vector<MemoryRow> itens;
    // One item per modality gives a header, nine details in this order and a trailer. Detail 8 is
    // modality 30, and detail 9 is modality 31.
    for (const char* m : {"01", "02", "03", "04", "05", "06", "07", "30", "31"}) {
      MemoryRow item = ItemUnibanco(static_cast<int>(itens.size()) + 1, m, c.valor_bruto);
      c.title(item);
      itens.push_back(item);
    }
    FileTotals totals;
    const auto lines = Write(UnibancoLayout(), itens, &totals);
    ASSERT_EQ(11u, lines.size());
    for (size_t k = 1; k <= 9; ++k) {
      const std::string& l = lines[k];
      SCOPED_TRACE(At(l, 1, 1) + " " + std::to_string(k));
      EXPECT_EQ(320u, Utf8Length(l));
      // Modality 30 writes no gross value at 55-67, so its three amounts are checked here and the
      // rest of the loop is skipped.
      if (k == 8) {  // 30: discounts, document value, additions
        EXPECT_DOUBLE_EQ(c.discounts, Cents(l, 129, 141));
        EXPECT_DOUBLE_EQ(c.nominal, Cents(l, 142, 154));
        EXPECT_DOUBLE_EQ(c.additions, Cents(l, 155, 167));
        continue;
      }
      // The payee data follow ItemUnibanco. For 01 to 03 they are bank 0409, agency 0123 and
      // account 0045678 widened to ten digits. For 04 they are the bank and agency only, and for
      // 31 the bank only. For 05 and 07 they are all zeros. The amount passed is the text actually
      // written at 55-67.
      EXPECT_DOUBLE_EQ(c.valor_bruto, Cents(l, 55, 67));
      // Operation 5 on the control number: (dados + VALOR_BRUTO in cents) x 5.
      EXPECT_EQ(UnibancoControlNumber(k == 1 || k == 2 || k == 3 ? "040901230000045678"
                                      : k == 4                   ? "040901230000000000"
                                      : k == 6                   ? "000000000000001230"
                                      : k == 9                   ? "040900000000000000"
                                                                 : "000000000000000000",
                                      At(l, 55, 67), "5"),
                At(l, 263, 280));
    }
    // 05 and 06 keep the document value, 07 the gross value with its discounts and additions.
    EXPECT_DOUBLE_EQ(c.nominal, Cents(lines[5], 137, 149));
    EXPECT_DOUBLE_EQ(c.nominal, Cents(lines[6], 137, 149));
    EXPECT_DOUBLE_EQ(c.valor_bruto, Cents(lines[7], 135, 147));
    EXPECT_DOUBLE_EQ(c.discounts, Cents(lines[7], 148, 160));
    EXPECT_DOUBLE_EQ(c.additions, Cents(lines[7], 161, 173));
    // Eight details pay the gross value and modality 30 pays its nominal value. For the first case
    // that is 8 × 111.50 + 100 = 992. The tolerance absorbs the rounding of the doubles.
    const double total = 8 * c.valor_bruto + c.nominal;
    EXPECT_NEAR(total, Cents(lines[10], 8, 20), 0.001);
    EXPECT_NEAR(total, totals.valor_total_gerado.ToDouble(), 0.001);
    EXPECT_NEAR(total, totals.valor_total.ToDouble(), 0.001);
  }
}

TEST_F(UnibancoWriteTest, ShareOfTheAccumulatedRevenue) {
  struct Case {
    double valor, receita;
    const char* want;
  };
  // The share is in hundredths of a percent. For example, 850 of 20000 is 4.25 %, which is written
  // as 00425. In the next case, 0.01 of 200 is 0.005 %, or 0.5 hundredths.
  const Case kCases[] = {
      {850, 20000, "00425"},
      {0.01, 200, "00000"},  // 0.5: the even neighbour
      {0.03, 200, "00002"},  // 1.5
      {0.05, 200, "00002"},  // 2.5
      {1.2345, 100, "00123"},
      {2000, 200, "100000"},  // 10 or more: a sixth digit, a longer line
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.want);
    MemoryRow item = ItemUnibanco(1, "05", c.valor);
    item.Set("valor_receita_bruta_acumulada", c.receita);
    const auto lines = Write(UnibancoLayout(), {item});
    // The width comes from the expected text. The line's length being 315 plus that width shows
    // that a sixth digit pushes the rest of the line along instead of being cut.
    const size_t width = std::string(c.want).size();
    EXPECT_EQ(c.want, Utf8Copy(lines[1], 46, static_cast<long>(width)));
    EXPECT_EQ(315 + width, Utf8Length(lines[1]));
  }
  // A zero divisor is an error, never digits of inf or NaN.
  MemoryRow item = ItemUnibanco(1, "05", 850);
  item.Set("valor_receita_bruta_acumulada", 0);
  EXPECT_THROW(Write(UnibancoLayout(), {item}), Exception);
  // A direct call with a divisor of 0.001 must also throw.
  EXPECT_THROW(ShareInHundredthsOfPercent(1, 0.001, "x"), Exception);
}

TEST_F(UnibancoWriteTest, UnknownModalityWritesNoDetailButIsCountedAndNumbered) {
  // Modality 08 is unknown, so only item b gets a detail line.
  MemoryRow a = ItemUnibanco(1, "08", 50);
  MemoryRow b = ItemUnibanco(2, "01", 20);
  a.Set("qtd_pagamentos", 2);
  b.Set("qtd_pagamentos", 2);
  FileTotals totals;
  const auto lines = Write(UnibancoLayout(), {a, b}, &totals);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("000001", At(lines[0], 315, 320));
  // The detail is numbered 3, not 2: the skipped item still used up a sequence number.
  EXPECT_EQ("000003", At(lines[1], 315, 320));
  EXPECT_EQ("000002", At(lines[2], 2, 7));  // the host's count, not the records written
  // Positions 21-26 and the trailer's own number are both 4, counting the header, the two items
  // and the trailer.
  EXPECT_EQ("000004", At(lines[2], 21, 26));
  EXPECT_EQ("000004", At(lines[2], 315, 320));
  EXPECT_EQ(2, totals.qtde_registros_arquivo);
  EXPECT_EQ(2, totals.qtde_registros_controle);
  EXPECT_EQ(4, totals.qtde_registros_detalhe);
  // The generated total counts only the 20 written. The overall total also counts the 50 of the
  // item that wrote no detail.
  EXPECT_DOUBLE_EQ(20, totals.valor_total_gerado.ToDouble());
  EXPECT_DOUBLE_EQ(70, totals.valor_total.ToDouble());
}

TEST_F(UnibancoWriteTest, PayeeAccountFieldsOfModality01) {
  struct Case {
    const char* conta;
    const char* digito;
    const char* conta_041;
    const char* at_314;
  };
  // The first case pads a short account with zeros. The second has twelve digits and a
  // two-character check digit, and its field holds the first nine digits and then 5, with "X" at
  // 314. With no check digit, position 314 is left blank.
  const Case kCases[] = {
      {"12345", "6", "0000012345", "6"},
      {"123456789012", "5x", "1234567895", "X"},
      {"12345", "", "0000012345", " "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.conta_041);
    MemoryRow item = ItemUnibanco(1, "01", 10);
    item.Set("conta_corrente", c.conta).Set("digito_conta_corrente", c.digito)
        .Set("nome_banco_fornecedor", "Itaú");
    const auto lines = Write(UnibancoLayout(), {item});
    EXPECT_EQ(c.conta_041, At(lines[1], 41, 50));
    EXPECT_EQ(c.at_314, At(lines[1], 314, 314));
    // The bank name "Itaú" comes out in capitals and without its accent, after AGENCIA, and is
    // padded to twenty characters.
    EXPECT_EQ("AGENCIA ITAU        ", At(lines[1], 197, 216));
    // The control number is built from the same ten characters written at 41-50, with the amount
    // of 10 as "0000000001000".
    EXPECT_EQ(UnibancoControlNumber(std::string("04090123") + c.conta_041, "0000000001000", "5"),
              At(lines[1], 263, 280));
  }
}

// ---------------------------------------------------------------------------------------------
// Item checks.

TEST(UnibancoItemChecks, EachCheckFailingAloneLogsItsMessage) {
  const std::string kBanco = "Para esta modalidade DOC/TED o banco do favorecido deve ser 409-Unibanco!";
  const std::string kCompensacao =
      "Para esta modalidade DOC/TED deve ser informado no campo \"Câmaras de Compensação\" a opção DOC ou TED!";
  const std::string kOc =
      "É necessário informar o N° da OC no campo \"N° titulo banco\" no cadastro de titulos à pagar!";
  const std::string kNosso = "É necessário informar o \"Nosso Número\" na modalidade de pagamento!";
  const std::string kLivre25 =
      "É necessário informar o \"Campo Livre\"(25 posições) na modalidade de pagamento!";
  const std::string kOct =
      "Este boleto deve ser pago com a modalidade \"OCT / Cobrança Especial\" pois é uma cobrança sem registro!";
  auto informar = [](const char* nome) {
    return std::string("É necessário informar o \"") + nome + "\" na modalidade de pagamento!";
  };
  const std::string kModalidade = "Modalidade de pagamento inválida ou não preenchida!";
  const std::string kReceita = informar("Valor Receita Bruta Acumulada");

  struct Case {
    const char* nome;
    const char* tipo;
    const char* modalidade;
    std::vector<std::pair<const char*, Variant>> columns;
    std::vector<std::string> want;
  };
  // Each case changes only the listed columns of a valid item. `want` lists the expected messages
  // in their order, and an empty list means the item is accepted. Compensation codes 5 and 7 pass
  // and 3 fails. A transfer ("T") at bank 237 passes for 02. A free field is refused for OCT only
  // when its first character is 5. "1" is not taken for "01".
  const Case kCases[] = {
      {"02 at 409", "D", "02", {}, {}},
      {"02 at 409, TED", "D", "02", {{"codigo_compensacao", "7"}}, {}},
      {"02 at 409, compensation 3", "D", "02", {{"codigo_compensacao", "3"}}, {kCompensacao}},
      {"02 at 237, compensation 5", "D", "02", {{"codigo_banco_fornecedor", "237"}}, {kBanco}},
      {"02 at 237, no compensation", "D", "02",
       {{"codigo_banco_fornecedor", "237"}, {"codigo_compensacao", ""}}, {kBanco, kCompensacao}},
      {"02 transfer at 237", "T", "02", {{"codigo_banco_fornecedor", "237"}}, {}},
      {"03 at 237", "D", "03", {{"codigo_banco_fornecedor", "237"}}, {kBanco}},
      {"03 without OC", "D", "03", {{"numero_titulo_banco", " "}}, {kOc}},
      {"03 OC \".\"", "D", "03", {{"numero_titulo_banco", "."}}, {kOc}},
      {"04 at 341", "D", "04", {{"codigo_banco_fornecedor", "341"}}, {kBanco}},
      {"04 no bank", "D", "04", {{"codigo_banco_fornecedor", ""}}, {kBanco}},
      {"30", "D", "30", {{"campo_livre", "0412345670000000123456789"}}, {}},
      {"30 nosso \".\"", "D", "30", {{"campo_livre", "0412345670000000123456789"}, {"nosso_numero", "."}},
       {kNosso}},
      {"30 free field empty", "D", "30", {{"campo_livre", ""}}, {kLivre25}},
      {"30 free field blank", "D", "30", {{"campo_livre", "   "}}, {kLivre25}},
      {"30 free field 5", "D", "30", {{"campo_livre", "5412345670000000123456789"}}, {kOct}},
      {"30 free field blank then 5", "D", "30", {{"campo_livre", " 512345670000000123456789"}}, {}},
      {"31", "D", "31", {}, {}},
      {"31 all empty", "D", "31",
       {{"codigo_banco_fornecedor", ""}, {"digito_codigo_barra", ""}, {"fator_vencimento", ""},
        {"campo_livre", ""}, {"valor_documento", Variant()}, {"nosso_numero", ""}},
       {kNosso, informar("Código Banco Favorecido"), informar("Dígito do Código de Barra"),
        informar("Fator de Vencimento"), informar("Campo Livre"), informar("Valor Documento")}},
      {"05 without revenue", "D", "05", {{"valor_receita_bruta_acumulada", 0}}, {kReceita}},
      {"05 transfer without revenue", "T", "05", {{"valor_receita_bruta_acumulada", Variant()}},
       {kReceita}},
      {"transfer without modality", "T", "", {}, {kModalidade}},
      {"title blank modality", "D", " ", {}, {kModalidade}},
      {"08", "D", "08", {}, {kModalidade}},
      {"1 for 01", "D", "1", {}, {kModalidade}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.nome);
    MemoryRow item = ItemUnibanco(1, c.modalidade, 10);
    item.Set("tipo", c.tipo);
    // The case's columns are set last, so they override the values that ItemUnibanco set.
    for (const auto& [name, value] : c.columns) item.Set(name, value);
    EXPECT_EQ(c.want, UnibancoItemFaults(item));
  }
}

// ---------------------------------------------------------------------------------------------
// The whole run on the demo database.

class UnibancoRunTest : public SequentialRunTest {
 protected:
  void SetUp() override {
    SequentialRunTest::SetUp();
    // The demo payment's account 15 also writes into the test directory.
    db_.Exec("UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :dir "
             "WHERE SEQUENCIAL_CONTA_CORRENTE = 15",
             {{"dir", dir_.string()}});
  }
};

TEST_F(UnibancoRunTest, DemoPaymentIsWrittenAsTheGoldenFile) {
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Information, "Arquivo " + Path() + " gerado !");
  // A successful run marks the payment "E", records the file name without its extension and raises
  // account 15's counter from 0 to 1.
  Run(GeraPagamentoEletronicoUnibanco, 15);
  EXPECT_TRUE(testing::MatchesGolden("unibanco.rem", testing::ReadBytes(Path())));
  EXPECT_EQ("E", Pagamento(15, "SITUACAO"));
  EXPECT_EQ("PG140300", Pagamento(15, "NOME_ARQUIVO"));
  EXPECT_EQ(1, Contador(15));
}

TEST_F(UnibancoRunTest, NullValidarCnpjCpfStopsBeforeAnyCheck) {
  db_.Exec("UPDATE KEMTO.CONFIG_KEMTO SET VALIDAR_CNPJ_CPF = NULL");
  // A settled title would normally fail an item check. Because the log stays empty, the
  // configuration stop must come before any item check runs.
  db_.Exec("UPDATE KEMTO_FIN.TITULO_PAGAR SET DATA_BAIXA = DATE '2024-03-01' "
           "WHERE SEQUENCIAL_TITULO_PAGAR = 1501");
  testing::TestUi ui;
  ui.ExpectMessage(ui::MsgDlgType::Error,
                   "A configuração \"validar_cnpj_cpf\" não está preenchida com um número! "
                   "Informe 1 para validar o CPF/CNPJ dos fornecedores ou 0 para não validar.");
  EXPECT_THROW(Run(GeraPagamentoEletronicoUnibanco, 15), EAbort);
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(FileExists(Path()));
  ExpectPaymentUnchanged(15);
}

TEST_F(UnibancoRunTest, RefusedItemsAreLoggedWithTheirModalityNameAndNothingIsWritten) {
  // Supplier 1503 is moved to bank 237 and one transfer loses its modality. The expected log shows
  // the modality names "DOC/TED", "Ordem de Crédito" and "Ordem de Pagamento" in its messages, in
  // this order.
  db_.Exec("UPDATE KEMTO_MAT.FORNECEDOR SET CODIGO_BANCO = 237 WHERE CODIGO_FORNECEDOR = 1503");
  db_.Exec("UPDATE KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET MODALIDADE_PAGAMENTO = NULL "
           "WHERE ID_ITEM_PAGAMENTO_TRANSF = 1511");
  testing::TestUi ui;
  ui.ExpectPreview();
  ui.ExpectMessage(ui::MsgDlgType::Information, "Envio do arquivo cancelado !");
  EXPECT_THROW(Run(GeraPagamentoEletronicoUnibanco, 15), EAbort);
  const std::vector<std::string> want = {
      "Para esta modalidade DOC/TED o banco do favorecido deve ser 409-Unibanco!",
      "Para esta modalidade Ordem de Crédito o banco do favorecido deve ser 409-Unibanco!",
      "Para esta modalidade Ordem de Pagamento o banco do favorecido deve ser 409-Unibanco!",
      "Modalidade de pagamento inválida ou não preenchida!",
  };
  EXPECT_EQ(want, Log());
  EXPECT_FALSE(FileExists(Path()));
  ExpectPaymentUnchanged(15);
}

TEST_F(UnibancoRunTest, ALetterInAnAccountStopsTheWritingAndNothingIsSent) {
  db_.Exec("UPDATE KEMTO_MAT.FORNECEDOR SET CONTA_CORRENTE = '12A45' WHERE CODIGO_FORNECEDOR = 1501");
  // The scripted UI records every message instead of expecting fixed ones, so the test can check
  // afterwards that none of them says "gerado".
  ui::ScriptedUi ui;
  ui::ScopedUi scope(ui);
  try {
    Run(GeraPagamentoEletronicoUnibanco, 15);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    // The error quotes the field's name and its 18-character text, in which the letter still
    // appears.
    EXPECT_TRUE(Contains(e.what(), "\"dadosFavorecido\" (\"034103500000012A45\")")) << e.what();
  }
  // The file holds the header alone: the check says so, and no "gerado" message is shown.
  const auto messages = ui.Messages();
  EXPECT_FALSE(messages.empty());
  for (const auto& m : messages) EXPECT_FALSE(Contains(m, "gerado")) << m;
  ExpectPaymentUnchanged(15);
}

}  // namespace
}  // namespace kb::remittance
