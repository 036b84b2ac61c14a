// The return reader tests' database, form, files and rows.
#include "returns/return_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "frame/data_module.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "returns/return_run.h"

namespace kb::returns::testing {

namespace {

// The payment items the fixtures answer: key, title, modality key, RETORNO. Item 105 was already
// answered; item 107 carries another mark, which does not keep it from being matched.
struct ItemRow {
  int key, titulo, modalidade;
  const char* retorno;
};
const ItemRow kItems[] = {
    {0, 5000, 7000, nullptr},      {101, 5101, 7101, nullptr}, {102, 5102, 7102, nullptr},
    {103, 5103, 7103, nullptr},    {104, 5104, 7104, nullptr}, {105, 5105, 7105, "O"},
    {106, 5106, 7106, nullptr},    {107, 5107, 7107, "P"},     {108, 5108, 7108, nullptr},
    {109, 5109, 7109, nullptr},    {12345, 5345, 7345, nullptr},
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const Row& r) {
  const std::pair<const char*, const std::string*> columns[] = {
      {"ID", &r.id}, {"SITUACAO", &r.situacao}, {"CGC", &r.cgc}, {"FORNECEDOR", &r.fornecedor},
      {"BANCO", &r.banco}, {"AGENCIA", &r.agencia}, {"DIGITO_AGENCIA", &r.digito_agencia},
      {"CONTA_CORRENTE", &r.conta_corrente}, {"DIGITO_CONTA_CORRENTE", &r.digito_conta_corrente},
      {"CAMPO_TOTAL", &r.campo_total}, {"NUMERO_PAGAMENTO", &r.numero_pagamento},
      {"VALOR_DOCUMENTO", &r.valor_documento}, {"VALOR_PAGAMENTO", &r.valor_pagamento},
      {"TIPO_DOCUMENTO", &r.tipo_documento}, {"FORMA_PAGAMENTO", &r.forma_pagamento},
      {"DATA_VENCIMENTO", &r.data_vencimento}, {"DATA_PAGAMENTO", &r.data_pagamento},
      {"IR1", &r.ir1}, {"IR2", &r.ir2}, {"IR3", &r.ir3}, {"IR4", &r.ir4}, {"IR5", &r.ir5},
      {"NUMERO_TITULO", &r.numero_titulo}, {"TIPO", &r.tipo}, {"CODIGO_BANCO", &r.codigo_banco},
      {"ID_TITULO_PAGAR_MODALIDADE", &r.id_titulo_pagar_modalidade},
      {"PROCESSAR", &r.processar}, {"AGENDAMENTO", &r.agendamento}};
  out << "{";
  for (const auto& [name, value] : columns)
    if (!value->empty()) out << " " << name << "=" << *value;
  return out << " }";
}

std::string Line(std::initializer_list<std::pair<int, std::string>> fields) {
  std::u32string line(240, U' ');
  for (const auto& [pos, text] : fields) {
    const std::u32string t = ToU32(text);
    if (line.size() < pos - 1 + t.size()) line.resize(pos - 1 + t.size(), U' ');
    line.replace(pos - 1, t.size(), t);
  }
  return FromU32(line);
}

std::pair<int, std::string> Codes(std::initializer_list<const char*> codes) {
  std::string text;
  for (const char* c : codes) text += PadRight(c, 2);
  return {231, text};
}

void ReturnReaderTest::SetUp() {
  kbtest::DbTest::SetUp();
  for (const ItemRow& i : kItems) {
    db::Query q(&frame::Data_Base());
    q.SQL = {"insert into KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO",
             "  (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR,",
             "   ID_TITULO_PAGAR_MODALIDADE, RETORNO)",
             "values (:item, 1, :titulo, :modalidade, :retorno)"};
    q.ParamByName("item").SetAsInteger(i.key);
    q.ParamByName("titulo").SetAsInteger(i.titulo);
    q.ParamByName("modalidade").SetAsInteger(i.modalidade);
    q.ParamByName("retorno").SetAsString(i.retorno ? i.retorno : "");
    q.ExecSQL();
  }
  Script("INSERT INTO KEMTO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) "
         "VALUES (1, 0, '0019');"
         "INSERT INTO KEMTO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, "
         "NUMERO_CONTA, DIGITO_CONTA) VALUES (1, 1, '12345', '6');"
         "INSERT INTO KEMTO_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO, "
         "SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (1, '2025-08-15 00:00:00', 1, 'E');");
  form_ = std::make_unique<host::TF_Processar_Retorno>(&frame::Data_Base());
  form_var_ = form_.get();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir_ = (std::filesystem::temp_directory_path() /
          (std::string("kb_returns_") + std::to_string(::getpid()) + "_" +
           info->test_suite_name() + "_" + info->name()))
             .string();
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

void ReturnReaderTest::TearDown() {
  form_.reset();
  std::filesystem::remove_all(dir_);
  kbtest::DbTest::TearDown();
}

std::string ReturnReaderTest::Fixture(const std::string& name) {
  return std::string(KB_GOLDEN_DIR) + "/returns/" + name;
}

std::string ReturnReaderTest::WriteFile(const std::vector<std::string>& lines,
                                        const std::string& name) {
  const std::string path = dir_ + "/" + name;
  TextFileWriter w;
  w.Rewrite(path);
  for (const std::string& line : lines) w.WriteLn(line);
  w.Close();
  return path;
}

namespace {
// The bank whose files a reader reads when the header names none of its own. A CNAB 240 reader
// reads no other header than one that names its bank (Read takes the bank from there), so only
// the readers of the other layouts are here.
int BankOfReader(Reader reader) {
  const std::pair<Reader, int> banks[] = {
      {&ProcessarRetornoBradesco, 237},
      {&ProcessarRetornoUnibanco, 409},
      {&ProcessarRetornoSafra, 422},
  };
  for (const auto& [r, bank] : banks)
    if (r == reader) return bank;
  return 0;
}
}  // namespace

void ReturnReaderTest::Read(Reader reader, const std::string& path) {
  if (!account_set_) {
    int bank = BankOfReader(reader);
    std::ifstream in(path, std::ios::binary);
    std::string first;
    if (in && std::getline(in, first)) {
      Record header;
      header.AssignBytes(first);  // as the file holds it
      if (IsCnab240FileHeader(header)) bank = std::stoi(first.substr(0, 3));
    }
    Script("UPDATE KEMTO_FIN.AGENCIA SET CODIGO_BANCO = " + std::to_string(bank) +
           " WHERE SEQUENCIAL_AGENCIA = 1");
  }
  form_->Edit2->Text = path;
  reader(form_var_);
}

void ReturnReaderTest::PaymentAccount(int bank, const std::string& agencia, const std::string& conta) {
  account_set_ = true;
  Script("UPDATE KEMTO_FIN.AGENCIA SET CODIGO_BANCO = " + std::to_string(bank) +
         ", CODIGO_AGENCIA = '" + agencia + "' WHERE SEQUENCIAL_AGENCIA = 1;"
         "UPDATE KEMTO_FIN.CONTA_CORRENTE SET NUMERO_CONTA = '" + conta +
         "' WHERE SEQUENCIAL_CONTA_CORRENTE = 1");
}

void ReturnReaderTest::ExpectRejectionThenPayment() {
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("REJEITADO", rows[0].situacao);
  EXPECT_EQ("OK", rows[1].situacao);
  EXPECT_EQ(rows[0].numero_pagamento, rows[1].numero_pagamento);
  EXPECT_LT(std::stoi(rows[0].id), std::stoi(rows[1].id));
}

std::vector<Row> ReturnReaderTest::Rows() {
  db::Query& q = *form_->Q_Retorno;
  std::vector<Row> rows;
  const int recno = q.RecNo();
  for (q.First(); !q.Eof(); q.Next()) {
    auto f = [&q](const char* name) { return q.FieldByName(name).AsString(); };
    rows.push_back({f("ID"), f("SITUACAO"), f("CGC"), f("FORNECEDOR"), f("BANCO"), f("AGENCIA"),
                    f("DIGITO_AGENCIA"), f("CONTA_CORRENTE"), f("DIGITO_CONTA_CORRENTE"),
                    f("CAMPO_TOTAL"), f("NUMERO_PAGAMENTO"), f("VALOR_DOCUMENTO"),
                    f("VALOR_PAGAMENTO"), f("TIPO_DOCUMENTO"), f("FORMA_PAGAMENTO"),
                    f("DATA_VENCIMENTO"), f("DATA_PAGAMENTO"), f("IR1"), f("IR2"), f("IR3"),
                    f("IR4"), f("IR5"), f("NUMERO_TITULO"), f("TIPO"), f("CODIGO_BANCO"),
                    f("ID_TITULO_PAGAR_MODALIDADE"), f("PROCESSAR"), f("AGENDAMENTO")});
  }
  if (recno > 0) q.SetRecNo(recno);
  return rows;
}

}  // namespace kb::returns::testing
