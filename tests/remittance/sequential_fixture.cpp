// The shared helpers of the tests of the layouts without batches.
#include "sequential_fixture.h"

#include "platform/format.h"
#include "platform/text.h"
#include "support/sequential_items.h"

namespace kb::remittance {

std::string At(const std::string& line, int a, int b) { return Utf8Copy(line, a, b - a + 1); }

double Cents(const std::string& line, int a, int b) { return StrToInt(At(line, a, b)) / 100.0; }

std::vector<std::string> Write(const SequentialLayout& layout, std::vector<record::MemoryRow> itens,
                               FileTotals* totals) {
  MemoryItemSource source(kbtest::PagamentoSequencial(), kbtest::ParametroSequencial(),
                          std::move(itens));
  record::LineList sink;
  FileTotals written;
  layout.Write(source, sink, written);
  if (totals) *totals = written;
  return sink.lines;
}

std::string SequentialRunTest::Pagamento(double pagamento, const char* column) {
  return db_.QueryValue(std::string("SELECT ") + column +
                            " FROM KEMTO_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = :p",
                        {{"p", pagamento}})
      .AsString();
}

int64_t SequentialRunTest::Contador(double conta) {
  return db_.QueryValue("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO "
                        "WHERE SEQUENCIAL_CONTA_CORRENTE = :c",
                        {{"c", conta}})
      .AsInteger();
}

void SequentialRunTest::ExpectPaymentUnchanged(double pagamento) {
  EXPECT_EQ("A", Pagamento(pagamento, "SITUACAO"));
  EXPECT_EQ("", Pagamento(pagamento, "NOME_ARQUIVO"));
  EXPECT_EQ(0, Contador(StrToInt(Pagamento(pagamento, "SEQUENCIAL_CONTA_CORRENTE"))));
}

}  // namespace kb::remittance
