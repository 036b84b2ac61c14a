// The pending instructions through the detail dialog, the fine and interest of a species
// change, and the confirmation: what another connection reads, a failure that leaves nothing,
// the host's open transaction left to the host.
#include <gmock/gmock.h>

#include "exports/exports.h"
#include "frame/data_module.h"
#include "frame/kemto.h"
#include "instructions/instrucao_fixture.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/ui/scripted_ui.h"

namespace kbtest {
namespace {

using kb::ui::FormScript;
using kb::ui::MsgDlgType;

const char kDetalhe[] = "F_Instrucao_Titulo_Detalhe";

// The pending rows as "key|date|complement|notes|species|account".
std::vector<std::string> Pendentes(kb::instructions::TF_Instrucao_Titulo& f) {
  std::vector<std::string> rows;
  kb::db::DataSet& p = *f.Q_Instrucao;
  for (p.First(); !p.Eof(); p.Next()) {
    auto s = [&](const char* c) { return p.FieldByName(c).AsString(); };
    rows.push_back(s("SEQUENCIAL_TITULO_RECEBER") + "|" + s("DATA") + "|" + s("COMPLEMENTO") + "|" +
                   s("OBSERVACAO") + "|" + s("ID_ESPECIE_COBRANCA") + "|" + s("SEQUENCIAL_CONTA_CORRENTE"));
  }
  return rows;
}

TEST_F(InstrucaoTest, TheDialogsChecksKeepItOpenUntilTheComplementFits) {
  auto& f = Form();
  // "D": a text that is no date keeps the dialog open; the server's date is shown, disabled.
  Instrucao("6");
  f.Q_Titulo->SetRecNo(1);
  ui_.ExpectModal(kDetalhe, FormScript()
                                .Do([](kb::ui::Form& d) {
                                  auto* data = d.Find<kb::ui::DBDateEdit>("AdrockDBDateTimeEdit1");
                                  EXPECT_EQ(data->Date, kb::Clock::Today());
                                  EXPECT_FALSE(data->Enabled);
                                  EXPECT_EQ(d.Find<kb::ui::DBEdit>("DBEdit1")->EditMask, "99/99/0000");
                                })
                                .SetText("DBEdit1", "31/02/2024")
                                .Click("B_OK")
                                .SetText("DBEdit1", "30/04/2024")
                                .SetText("DBMemo1", "pedido do cliente")
                                .Click("B_OK"));
  ui_.ExpectMessage(MsgDlgType::Error, "Data inválida. Por favor, verifique!");
  f.b_adiciona->Click();
  // "N": a negative number, no value, a text that is no number, then a number.
  Instrucao("2");
  ui_.ExpectModal(kDetalhe, FormScript()
                                .SetText("DBEdit1", "-5")
                                .Click("B_OK")
                                .SetText("DBEdit1", "")
                                .Click("B_OK")
                                .SetText("DBEdit1", "cinco")
                                .Click("B_OK")
                                .SetText("DBEdit1", "5")
                                .Click("B_OK"));
  ui_.ExpectMessage(MsgDlgType::Error, "Não são permitidos valores negativos!");
  ui_.ExpectMessage(MsgDlgType::Error, "Informe um número no campo Complemento!");
  ui_.ExpectMessage(MsgDlgType::Error, "O Complemento \"cinco\" não é um número válido!");
  f.b_adiciona->Click();
  // A cancelled dialog discards the row.
  Instrucao("20");
  ui_.ExpectModal(kDetalhe, FormScript().SetText("DBEdit1", "x").Click("B_Cancela"));
  f.b_adiciona->Click();
  // No complement: "."; the edit disabled. "V": "." and read-only.
  Instrucao("1");
  ui_.ExpectModal(kDetalhe, FormScript()
                                .Do([](kb::ui::Form& d) {
                                  EXPECT_FALSE(d.Find<kb::ui::DBEdit>("DBEdit1")->Enabled);
                                })
                                .Click("B_OK"));
  f.b_adiciona->Click();
  Instrucao("10");
  ui_.ExpectModal(kDetalhe, FormScript()
                                .Do([](kb::ui::Form& d) {
                                  EXPECT_TRUE(d.Find<kb::ui::DBEdit>("DBEdit1")->ReadOnly);
                                })
                                .Click("B_OK"));
  f.b_adiciona->Click();
  EXPECT_EQ(Pendentes(f), (std::vector<std::string>{"101|15/03/2024|30/04/2024|pedido do cliente||",
                                                    "102|15/03/2024|5|||", "103|15/03/2024|.|||",
                                                    "104|15/03/2024|.|||"}));
  EXPECT_EQ(f.Label6->Caption, "1360,09");
  EXPECT_TRUE(f.b_confirmar->Enabled);
}

TEST_F(InstrucaoTest, ThreeSelectedTitlesShareOneDialogAndItsValues) {
  auto& f = Form();
  Instrucao("20");
  for (int row : {0, 2, 3}) f.DBGrid1->SelectRow(row);
  ui_.ExpectModal(kDetalhe,
                  FormScript().SetText("DBEdit1", "ver contrato").SetText("DBMemo1", "linha 1\nlinha 2").Click("B_OK"));
  f.b_adiciona->Click();
  EXPECT_EQ(Pendentes(f), (std::vector<std::string>{"101|15/03/2024|ver contrato|linha 1\r\nlinha 2||",
                                                    "103|15/03/2024|ver contrato|linha 1\r\nlinha 2||",
                                                    "104|15/03/2024|ver contrato|linha 1\r\nlinha 2||"}));
  EXPECT_EQ(f.Label6->Caption, "1109,99");
  EXPECT_EQ(Chaves(), (std::vector<int>{102}));
  // Removing every row brings the total back to nothing exactly.
  while (f.b_remove->Enabled) f.b_remove->Click();
  EXPECT_EQ(f.Label6->Caption, "0,00");
  EXPECT_EQ(f.valor_total, kb::Currency());
}

TEST_F(InstrucaoTest, ASpeciesChangeNeedsNoDialog) {
  auto& f = Form();
  TrocaEspecie("3", "1", "54321");
  f.Q_Titulo->SetRecNo(2);  // T-102
  for (int row : {0, 1}) f.DBGrid1->SelectRow(row);  // two titles: still no dialog
  f.b_adiciona->Click();
  EXPECT_EQ(Pendentes(f), (std::vector<std::string>{"101|15/03/2024|3|.|3|3", "102|15/03/2024|3|.|3|3"}));
}

// The fine and daily interest a species change writes on the title, by the configuration's
// methods: interest "METODO_C" keeps the species' percentage, else takes it of the value; fine
// "METODO_C" takes the percentage of the value, else keeps the species' fine. Other titles and
// species keep what they had.
TEST_F(InstrucaoTest, FineAndInterestOfASpeciesChangeFollowTheConfiguredMethods) {
  struct Case {
    const char* mora;  // CALCULO_MORA
    const char* multa;  // CALCULO_MULTA
    const char* especie;
    int titulo;
    const char* origem;
    const char* esperado;  // "multa|mora_diaria"
  };
  const Case kCases[] = {
      {"'METODO_C'", "'METODO_C'", "5", 101, "D", "20|0,033"},   // 1000 × 2 % = 20; 0,033 kept
      {"'OUTRO'", "'OUTRO'", "5", 101, "D", "2|0,33"},           // 2 kept; 1000 × 0,033 % = 0,33
      {"'metodo_c'", "'metodo_c'", "3", 102, "D", "6,2525|0,05"},  // compared in capitals
      {"NULL", "NULL", "3", 102, "D", "2,5|0,12505"},
      {"'METODO_C'", "'METODO_C'", "2", 102, "D", "7|0,001"},  // the title's own bank: unchanged
      {"'METODO_C'", "'METODO_C'", "3", 102, "M", "7|0,001"},  // not from an invoice: unchanged
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.mora) + " " + c.especie + " " + std::to_string(c.titulo) + c.origem);
    Exec(std::string("UPDATE KEMTO.CONFIG_KEMTO SET CALCULO_MORA = ") + c.mora + ", CALCULO_MULTA = " + c.multa);
    Exec("UPDATE KEMTO_FIN.TITULO_RECEBER SET MULTA = 7, MORA_DIARIA = 0.001");
    Exec(std::string("UPDATE KEMTO_FIN.TITULO_RECEBER SET ORIGEM = '") + c.origem +
         "' WHERE SEQUENCIAL_TITULO_RECEBER = " + std::to_string(c.titulo));
    NovoForm();
    auto& f = Form();
    if (std::string(c.especie) == "2") {
      // Itaú's species needs an Itaú account of the company.
      Exec("INSERT INTO KEMTO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) "
           "SELECT 40, 341, '0350' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM KEMTO_FIN.AGENCIA WHERE SEQUENCIAL_AGENCIA = 40)");
      Exec("INSERT INTO KEMTO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, CODIGO_EMPRESA) "
           "SELECT 9, 40, '777', 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM KEMTO_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 9)");
      TrocaEspecie("2", "1", "777");
    } else {
      TrocaEspecie(c.especie, "1", "54321");
    }
    ASSERT_TRUE(f.Q_Titulo->Locate("Chave", kb::Variant(c.titulo)));
    f.b_adiciona->Click();
    ui_.ExpectMessage(MsgDlgType::Information, "Operação confirmada !");
    f.b_confirmar->Click();
    const auto t = Rows("SELECT MULTA, MORA_DIARIA FROM KEMTO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = " +
                        std::to_string(c.titulo));
    EXPECT_EQ(kb::FloatToStr(t[0][0].AsFloat()) + "|" + kb::FloatToStr(t[0][1].AsFloat()), c.esperado);
  }
}

// What another connection reads after a confirmation: the rows with their keys from the
// sequence, the user's number, the date without its time, no account where none was chosen.
// A failure at the last insert leaves no row and keeps the list and the choices.
TEST_F(InstrucaoPastaTest, AConfirmationIsReadByAnotherConnectionAndAFailureLeavesNothing) {
  auto& f = Form();
  TrocaEspecie("3", "1", "54321");
  f.Q_Titulo->SetRecNo(1);
  f.b_adiciona->Click();  // T-101, species 3, account 3
  Instrucao("1");
  f.Q_Titulo->SetRecNo(1);  // T-102 now
  ui_.ExpectModal(kDetalhe, FormScript().Click("B_OK"));
  f.b_adiciona->Click();
  ASSERT_EQ(f.Q_Instrucao->RecordCount(), 2);
  const std::vector<std::string> pendentes = Pendentes(f);

  auto outra = OutraConexao();
  kb::db::Database db2("Outra");
  db2.AttachHandle(outra.get());
  auto le = [&](const std::string& sql) {
    kb::db::Query q(&db2);
    q.SQL.Add(sql);
    q.Open();
    std::vector<std::string> rows;
    for (; !q.Eof(); q.Next()) {
      std::string r;
      for (int i = 0; i < q.FieldCount(); ++i) r += (i ? "|" : "") + q.Fields(i).AsString();
      rows.push_back(r);
    }
    return rows;
  };
  // The pending titles' list is this session's alone.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM KEMTO.CLAUSULA_IN WHERE CHAVE = 6").AsInteger(), 2);
  EXPECT_EQ(le("SELECT COUNT(*) FROM KEMTO.CLAUSULA_IN"), (std::vector<std::string>{"0"}));

  // The last insert fails: nothing of the run stays; the list and the choices stay as they were.
  connection().ExecScript(
      "CREATE TRIGGER KEMTO_FIN.FALHA BEFORE INSERT ON INSTRUCAO_TITULO "
      "WHEN NEW.SEQUENCIAL_TITULO_RECEBER = 102 BEGIN SELECT RAISE(ABORT, 'falha no disco'); END");
  EXPECT_THROW(f.b_confirmarClick(), kb::EDatabaseError);
  EXPECT_EQ(le("SELECT COUNT(*) FROM KEMTO_FIN.INSTRUCAO_TITULO"), (std::vector<std::string>{"0"}));
  EXPECT_EQ(le("SELECT MULTA FROM KEMTO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 101"),
            (std::vector<std::string>{"20"}));
  EXPECT_FALSE(connection().InTransaction());
  EXPECT_EQ(Pendentes(f), pendentes);
  EXPECT_EQ(f.Edit_Instrucao->Text, "1");
  EXPECT_EQ(f.Lb_Instrucao->Caption, "PEDIDO DE BAIXA");
  EXPECT_EQ(f.Label6->Caption, "1250,10");
  EXPECT_TRUE(f.b_confirmar->Enabled);

  connection().ExecScript("DROP TRIGGER KEMTO_FIN.FALHA");
  ui_.ExpectMessage(MsgDlgType::Information, "Operação confirmada !");
  f.b_confirmar->Click();
  const std::string uid = Value("SELECT UID FROM DUAL").AsString();
  EXPECT_EQ(le("SELECT SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, "
               "DATA, USUARIO, COMPLEMENTO, OBSERVACAO, SEQ_CONTA_CORRENTE FROM KEMTO_FIN.INSTRUCAO_TITULO "
               "ORDER BY 1"),
            // The failed run took keys 1 and 2 from the sequence, which never gives them back.
            (std::vector<std::string>{"3|31|101|15/03/2024|" + uid + "|3|.|3",
                                      "4|1|102|15/03/2024|" + uid + "|.||"}));
  EXPECT_EQ(le("SELECT DATA FROM KEMTO_FIN.INSTRUCAO_TITULO WHERE TO_CHAR(DATA, 'HH24:MI:SS') = '00:00:00'").size(), 2u);
  EXPECT_EQ(le("SELECT MULTA, MORA_DIARIA FROM KEMTO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 101"),
            (std::vector<std::string>{"25|0,05"}));
  // The choices and the list are emptied; the total starts again.
  EXPECT_TRUE(f.Q_Instrucao->IsEmpty());
  EXPECT_EQ(f.Label6->Caption, "0,00");
  EXPECT_EQ(f.Edit_Instrucao->Text, "");
  EXPECT_FALSE(f.pnlContaCorrente->Visible);
  EXPECT_FALSE(f.b_confirmar->Enabled);
  EXPECT_EQ(f.ActiveControl, f.Edit_Instrucao);
}

// Inside the host's open transaction the confirmation commits nothing of the host's, and a
// failure takes back only its own rows.
TEST_F(InstrucaoPastaTest, InsideTheHostsTransactionTheHostDecides) {
  auto& f = Form();
  Instrucao("1");
  ui_.ExpectModal(kDetalhe, FormScript().Click("B_OK"));
  f.b_adiciona->Click();
  connection().StartTransaction();
  Exec("INSERT INTO KEMTO.KEMTO_SESSION (NAME) VALUES ('do host')");
  connection().ExecScript(
      "CREATE TEMP TRIGGER FALHA BEFORE INSERT ON KEMTO_FIN.INSTRUCAO_TITULO BEGIN SELECT RAISE(ABORT, 'falha'); END");
  EXPECT_THROW(f.b_confirmarClick(), kb::EDatabaseError);
  EXPECT_TRUE(connection().InTransaction());
  EXPECT_EQ(Value("SELECT COUNT(*) FROM KEMTO.KEMTO_SESSION").AsInteger(), 1);
  connection().ExecScript("DROP TRIGGER temp.FALHA");
  ui_.ExpectMessage(MsgDlgType::Information, "Operação confirmada !");
  f.b_confirmar->Click();
  EXPECT_TRUE(connection().InTransaction());
  auto outra = OutraConexao();
  kb::db::Database db2("Outra");
  db2.AttachHandle(outra.get());
  kb::db::Query q(&db2);
  q.SQL.Add("SELECT COUNT(*) FROM KEMTO_FIN.INSTRUCAO_TITULO");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), 0);  // not committed: the host's transaction holds it
  q.Close();
  connection().Commit();
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), 1);
}

TEST_F(InstrucaoTest, TheExportShowsTheFormModallyAndFreesIt) {
  ui_.ExpectModal("F_Instrucao_Titulo", FormScript()
                                            .Do([](kb::ui::Form& f) {
                                              EXPECT_EQ(f.Caption, "Instruções");
                                              EXPECT_EQ(kb::instructions::F_Instrucao_Titulo, &f);
                                            })
                                            .Click("B_Sair"));
  ex_instrucao(nullptr, true);
  EXPECT_EQ(kb::instructions::F_Instrucao_Titulo, nullptr);
}

// Without a connection the form cannot read its companies: the error reaches the host and no
// form is left behind.
TEST_F(InstrucaoTest, AFormThatCannotBeCreatedLeavesNothing) {
  kb::frame::DataModule_Library->Database1.DetachHandle();
  EXPECT_THROW(ex_instrucao(nullptr, true), kb::EDatabaseError);
  EXPECT_EQ(kb::instructions::F_Instrucao_Titulo, nullptr);
  kb::frame::DataModule_Library->Database1.AttachHandle(&connection());
}

}  // namespace
}  // namespace kbtest
