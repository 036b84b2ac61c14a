// The collection-instruction tests' world (see instrucao_fixture.h).
#include "instructions/instrucao_fixture.h"

#include <unistd.h>

#include "frame/data_module.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/ui/forms.h"
#include "support/db_fixture.h"

namespace kbtest {

using kb::Variant;

const char* const kInstrucaoFixture = R"SQL(
INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES
  (1, 'Kemto Matriz'), (2, 'Kemto Filial'), (5, 'Cinco Comércio');
INSERT INTO KEMTO_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (1, 2);
INSERT INTO KEMTO_FIN.PARAMETROS (CODIGO_EMPRESA, CODIGO_INSTRUCAO_COBRANCA) VALUES (1, NULL);
INSERT INTO KEMTO.CONFIG_KEMTO (CALCULO_MORA, CALCULO_MULTA) VALUES ('METODO_C', 'METODO_C');
INSERT INTO KEMTO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES
  (1, 'ANA COMÉRCIO'), (2, 'BETO LTDA'), (3, 'CASA DO PÃO');
INSERT INTO KEMTO_FIN.ESPECIE_TITULO VALUES (1, 'DM', 'DUPLICATA MERCANTIL', 1), (2, 'NP', 'NOTA PROMISSÓRIA', 0);
INSERT INTO KEMTO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, CODIGO_BANCO,
    PERCENTUAL_MORA_DIARIA, MULTA) VALUES
  (1, 'CARTEIRA', 'CA', NULL, 0, 0),
  (2, 'COBRANÇA ITAÚ', 'CO', 341, 0.033, 2),
  (3, 'COBRANÇA BRADESCO', 'CO', 237, 0.05, 2.5),
  (4, 'COBRANÇA SEM BANCO', 'CO', NULL, 0.01, 1),
  (5, 'BRADESCO ESPECIAL', 'CO', 237, 0.033, 2);
INSERT INTO KEMTO_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (237, 'BRADESCO'), (341, 'ITAÚ');
INSERT INTO KEMTO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, NOME) VALUES
  (30, 237, '1234', 'CENTRO');
INSERT INTO KEMTO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, NOME, CODIGO_EMPRESA) VALUES
  (3, 30, '54321', 'COBRANÇA MATRIZ', 1),
  (4, 30, '54321', 'COBRANÇA FILIAL', 2);
INSERT INTO KEMTO_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, TIPO_COMPLEMENTO,
    COMPLEMENTO, CAMPO_MODIFICACAO, GERA_REMESSA) VALUES
  (1, 'PEDIDO DE BAIXA', NULL, 0, NULL, 1),
  (2, 'ABATIMENTO', 'N', 1, NULL, 1),
  (6, 'NOVO VENCIMENTO', 'D', 1, NULL, 1),
  (10, 'NÃO PROTESTAR', 'V', 1, NULL, 1),
  (20, 'OBSERVAÇÃO', 'C', 1, NULL, 0),
  (31, 'TROCA DE ESPÉCIE', NULL, 0, 'I', 0),
  (50, 'LEMBRETE', 'C', 1, NULL, 0),
  (99, 'CANCELAMENTO', NULL, 0, NULL, 1);
INSERT INTO KEMTO.KB_PERMISSAO (FUNCAO, USUARIO, CHAVE, RESPOSTA)
  SELECT 'KEMTO_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO', 'KEMTO$ADMIN', CODIGO_INSTRUCAO_COBRANCA,
         CASE CODIGO_INSTRUCAO_COBRANCA WHEN 50 THEN 2 ELSE 1 END
    FROM KEMTO_FIN.INSTRUCAO_COBRANCA WHERE CODIGO_INSTRUCAO_COBRANCA <> 99;
INSERT INTO KEMTO.KB_PERMISSAO (FUNCAO, USUARIO, CHAVE, RESPOSTA) VALUES
  ('KEMTO.PERMISSAO_EMPRESA', 'KEMTO$ADMIN', 1, 1), ('KEMTO.PERMISSAO_EMPRESA', 'KEMTO$ADMIN', 5, 1);
INSERT INTO KEMTO_VEN.ROMANEIO VALUES (1, '2024-03-01 00:00:00', '2024-03-02 00:00:00'), (2, '2024-03-05 00:00:00', NULL);
INSERT INTO KEMTO_VEN.ITEM_ROMANEIO VALUES (1, 501), (2, 502);
INSERT INTO KEMTO_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES (101, 501), (102, 502);
INSERT INTO KEMTO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, NUMERO_TITULO,
    SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR,
    MULTA, MORA_DIARIA, ORIGEM, CODIGO_BANCO, NUMERO_TITULO_BANCO, DATA_BAIXA) VALUES
  (101, 1, 1, 'T-101', 1, 2, 1, '2024-03-01 00:00:00', '2024-04-01 00:00:00', 1000, 20, 0.033, 'D', 341, 'B101', NULL),
  (102, 1, 1, 'T-102', 1, 2, 2, '2024-03-02 00:00:00', '2024-04-15 00:00:00', 250.10, 5.002, 0.033, 'D', 341, '00012345', NULL),
  (103, 1, 2, 'T-103', 1, 2, 3, '2024-03-03 00:00:00', '2024-04-01 00:00:00', 99.99, 2, 0.033, 'D', 341, 'B103', NULL),
  (104, 5, 5, 'T-104', 2, 1, NULL, '2024-03-04 00:00:00', '2024-05-02 00:00:00', 10, 0, 0, 'M', NULL, NULL, NULL),
  (105, 1, 1, 'T-105', 1, 2, 1, '2024-01-04 00:00:00', '2024-02-02 00:00:00', 70, 0, 0, 'D', 341, 'B105', '2024-02-01 00:00:00');
)SQL";

InstrucaoTest::InstrucaoTest(bool pasta) {
  kb::Clock::SetFixed(TestDatabase::Now());
  if (pasta) {
    dir_ = std::filesystem::temp_directory_path() /
           ("kb_instrucao_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    connection_ = kb::db::Connection::CreateFolder(dir_.string(), false);
  } else {
    connection_ = kb::db::Connection::OpenMemory();
    connection_->CreateSchema();
  }
  connection_->ExecScript(kInstrucaoFixture);
  library_ = std::make_unique<kb::frame::Library>();
  kb::frame::DataModule_Library->Database1.AttachHandle(connection_.get());
}

InstrucaoTest::~InstrucaoTest() {
  form_.reset();
  library_.reset();
  connection_.reset();
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
  kb::Clock::Reset();
}

std::unique_ptr<kb::db::Connection> InstrucaoTest::OutraConexao() const {
  return kb::db::Connection::OpenFolder(dir_.string());
}

void InstrucaoTest::Exec(const std::string& sql) {
  kb::db::Query q(&kb::frame::Data_Base());
  q.SQL.SetText(sql);
  q.ExecSQL();
}

std::vector<std::vector<Variant>> InstrucaoTest::Rows(const std::string& sql) {
  kb::db::Query q(&kb::frame::Data_Base());
  q.SQL.SetText(sql);
  q.Open();
  std::vector<std::vector<Variant>> rows;
  for (; !q.Eof(); q.Next()) {
    rows.emplace_back();
    for (int i = 0; i < q.FieldCount(); ++i) rows.back().push_back(q.Fields(i).Value());
  }
  return rows;
}

Variant InstrucaoTest::Value(const std::string& sql) {
  auto rows = Rows(sql);
  return rows.empty() ? Variant() : rows[0][0];
}

kb::instructions::TF_Instrucao_Titulo& InstrucaoTest::Form() {
  if (!form_) {
    form_ = std::make_unique<kb::instructions::TF_Instrucao_Titulo>(nullptr);
    form_->Show();
  }
  return *form_;
}

void InstrucaoTest::Guard(const std::function<void()>& handler) {
  kb::ui::App().Guard(&Form(), handler);
}

std::vector<int> InstrucaoTest::Chaves() {
  kb::db::Query& q = *Form().Q_Titulo;
  std::vector<int> keys;
  if (!q.Active()) return keys;
  const int at = q.RecNo();
  for (q.First(); !q.Eof(); q.Next()) keys.push_back(static_cast<int>(q.FieldByName("Chave").AsInteger()));
  if (at > 0) q.SetRecNo(at);
  return keys;
}

void InstrucaoTest::Pesquisa(const std::string& campo, const std::string& operador,
                             const std::string& valor) {
  auto& f = Form();
  f.ComboBox1->SetText(campo);
  f.ComboBox2->SetText(operador);
  f.Word_Search->SetText(valor);
  f.B_Pesquisa->Click();
}

void InstrucaoTest::Digita(kb::ui::Edit* edit, const std::string& texto) {
  auto& f = Form();
  Guard([&] { edit->SetFocus(); });
  edit->SetText(texto);
  Guard([&] {
    if (f.ActiveControl == edit) f.SetActiveControl(nullptr);
  });
}

void InstrucaoTest::Instrucao(const std::string& codigo) { Digita(Form().Edit_Instrucao, codigo); }

void InstrucaoTest::TrocaEspecie(const std::string& especie, const std::string& local,
                                 const std::string& conta) {
  auto& f = Form();
  Instrucao("31");
  Digita(f.Edit_Especie, especie);
  Digita(f.EdtEmpresaLocal, local);
  Digita(f.EdtContaCorrente, conta);
}

}  // namespace kbtest
