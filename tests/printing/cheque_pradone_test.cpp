// The Pradone cheque form: the words scan, the lookups and proposed number, the print run with
// its fronts, backs and copies ("Cheque.txt" byte for byte), the numbers recorded on the
// movements and the work table, the dialogs and the second form refused.
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/data_module.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/print/rdprint.h"
#include "platform/text.h"
#include "printing/cheque_pradone.h"
#include "printing/printing_fixture.h"
#include "support/golden.h"
#include "support/pdf_fixtures.h"
#include "support/test_ui.h"

namespace kb::printing {
namespace {

namespace fs = std::filesystem;
using kbtest::TestDatabase;
using ui::ModalResult;
using ui::MsgDlgType;

// ---- The words scan ----

TEST(ChequeExtenso, ScanFillsAndClosesTheLines) {
  struct Caso {
    int tamanho;     // characters of the words
    bool valor;      // the amount in figures opens line 1
    int n;           // length of the amount in figures
  };
  const Caso casos[] = {{9, false, 4},   {53, false, 4},  {54, false, 4},  {55, false, 4},
                        {56, false, 4},  {108, false, 4}, {109, false, 4}, {110, false, 4},
                        {53, true, 4},   {54, true, 8},   {55, true, 14},  {56, true, 10},
                        {96, true, 14},  {100, true, 4},  {106, true, 4},  {110, true, 14}};
  for (const Caso& c : casos) {
    SCOPED_TRACE("tamanho " + std::to_string(c.tamanho) + " valor " + std::to_string(c.valor) +
                 " n " + std::to_string(c.n));
    std::string palavras;
    for (int i = 0; i < c.tamanho; ++i) palavras += static_cast<char>('a' + i % 26);
    const std::string upper = UpperCaseAscii(palavras);
    const std::string fig(static_cast<size_t>(c.n), '9');
    auto linhas = MontaLinhasExtenso(palavras, fig, c.valor);
    ASSERT_TRUE(linhas.has_value());
    // Line 1 takes positions 1 to E1; the words then close with "*" up to F and ")".
    const int e1 = c.valor ? 52 - c.n : 55;
    const std::string pre = c.valor ? "(" + fig + ")(" : "(";
    std::string l1, l2;
    const int ultima = c.valor ? 110 - c.n : 110;  // last position of line 2's closing
    const int f2 = c.valor ? 107 - c.n : 110;
    if (c.tamanho + 2 <= e1) {
      // The second miss is on line 1: "*" from there to F, ")"; line 2 is all "*".
      l1 = pre + upper + std::string(static_cast<size_t>(e1 - c.tamanho - 2), '*') + ")";
      const int q = c.tamanho + 3 > e1 ? c.tamanho + 3 : e1 + 2;
      l2 = "(" + std::string(static_cast<size_t>(std::max(0, ultima - q + 1)), '*') + ")";
    } else {
      const size_t corte = static_cast<size_t>(std::min(e1, c.tamanho));
      l1 = pre + upper.substr(0, corte);
      const int segunda_falta = std::max(c.tamanho + 2, e1 + 2);
      l2 = upper.substr(corte);
      if (segunda_falta <= 110)
        l2 += std::string(static_cast<size_t>(std::max(0, f2 - segunda_falta)), '*') + ")";
    }
    EXPECT_EQ(linhas->linha1, l1);
    EXPECT_EQ(linhas->linha2, l2);
  }
}

TEST(ChequeExtenso, CemReaisAsTheLayoutShowsIt) {
  auto l = MontaLinhasExtenso("cem reais", "100,00", false);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->linha1, "(CEM REAIS" + std::string(44, '*') + ")");
  EXPECT_EQ(Utf8Length(l->linha1), 55u);
  EXPECT_EQ(l->linha2, "(" + std::string(54, '*') + ")");
}

TEST(ChequeExtenso, WordsThatDoNotFitAreRefused) {
  EXPECT_FALSE(MontaLinhasExtenso(std::string(111, 'a'), "1,00", false));
  EXPECT_FALSE(MontaLinhasExtenso("", "0,00", false));  // 10^12 and more has no words
  EXPECT_TRUE(MontaLinhasExtenso(std::string(110, 'a'), "1,00", false));
}

// ---- The form ----

// Bank 341 with a layout of three cheques a sheet, 80 columns each, 8 lpi; agency 0001, account
// 12345 (the bank's default) and account 999 without cheques; company in Campinas.
void Cadastro(TestDatabase& db) {
  db.Script(R"(
INSERT INTO KEMTO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CIDADE) VALUES (1, 'Kemto Ltda', 'Campinas');
INSERT INTO KEMTO.CONFIG_KEMTO (OBRIGATORIO_BANCO_PAGAR) VALUES (0);
INSERT INTO KEMTO_FIN.BANCO (CODIGO_BANCO, NOME, SEQUENCIAL_CONTA_CORRENTE, QUANTIDADE_LINHAS,
  LARGURA, QUANTIDADE_CHEQUES, IMPRESSAO_OITAVOS, LINHA_VALOR, COLUNA_VALOR, LINHA_EXTENSO1,
  COLUNA_EXTENSO1, LINHA_EXTENSO2, COLUNA_EXTENSO2, LINHA_NOMINAL, COLUNA_NOMINAL, LINHA_DATA,
  COLUNA_DATA, LINHA_ANO, COLUNA_ANO)
  VALUES (341, 'ITAU', 10, 24, 80, 3, 1, 2, 60, 4, 5, 6, 2, 8, 5, 10, 30, 10, 60);
INSERT INTO KEMTO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, NOME)
  VALUES (1, 341, '0001', 'Centro');
INSERT INTO KEMTO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, NOME)
  VALUES (10, 1, '12345', 'Movimento'), (11, 1, '999', 'Reserva');
INSERT INTO KEMTO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (1, 'Alfa Ltda'), (2, 'Beta ME');
INSERT INTO KEMTO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, NUMERO_TITULO,
  NUMERO_TITULO_BANCO, CODIGO_ESPECIE, VALOR, DATA_VENCIMENTO) VALUES
  (1, 1, 'NF100', '555', 'DUP', 60, '2024-03-10 00:00:00'),
  (2, 1, 'NF101', '-', 'DUP', 40, '2024-03-11 00:00:00'),
  (3, 2, 'NF7', '.', 'BOL', 250.5, '2024-03-12 00:00:00');
)");
}

// Movements of account 10: 101 pays titles 1 and 2 (100,00), 102 pays nothing (33,00),
// 103 pays title 3 (250,50).
void Cheques(TestDatabase& db) {
  db.Script(R"(
INSERT INTO KEMTO_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE,
  CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, NOMINAL, VALOR, DATA) VALUES
  (101, 10, 'CHE', '-', 'Alfa Ltda', 100, '2024-03-05 00:00:00'),
  (102, 10, 'CHE', '-', 'Bela Vista', 33, '2024-03-05 00:00:00'),
  (103, 10, 'CHE', '-', 'Beta ME', 250.5, '2024-03-05 00:00:00');
INSERT INTO KEMTO_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_MOVIMENTO_BANCARIO,
  SEQUENCIAL_TITULO_PAGAR, VALOR_BRUTO, VALOR_LIQUIDO) VALUES
  (1, 101, 1, 60, 60), (2, 101, 2, 40, 40), (3, 103, 3, 250.5, 250.5);
)");
}

// Each movement's key and document ("101 -": no number yet).
std::vector<std::string> MovimentosDe(TestDatabase& db) {
  std::vector<std::string> out;
  for (const auto& r : db.QueryRows(
           "SELECT SEQUENCIAL_MOVIMENTO_BANCARIO, DOCUMENTO FROM KEMTO_FIN.MOVIMENTO_BANCARIO ORDER BY 1"))
    out.push_back(r[0].AsString() + " " + r[1].AsString());
  return out;
}

// The run's questions: the fronts printed (the print dialog confirmed), nothing else but the
// list of issued cheques when `relacao` is Yes.
ui::ScriptedUi& SoFrentes(ui::ScriptedUi& ui, ModalResult relacao = ModalResult::No) {
  return ui
      .ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir o(s) cheque(s) ?", ModalResult::Yes)
      .ExpectPrintDialog(true)
      .ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir o(s) verso(s) do(s) cheque(s) ?",
                     ModalResult::No)
      .ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir a(s) cópia(s) de cheque(s) ?",
                     ModalResult::No)
      .ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir a relação de cheques emitidos ?",
                     relacao);
}

class ChequeForm : public ::testing::Test {
 protected:
  kbtest::TempFolder folder_{"cheque"};
  TestDatabase db_;
  print::PrintRecorder recorder_;
  std::unique_ptr<TF_Impressao_Cheque_Pradone> form_;

  void SetUp() override {
    Cadastro(db_);
    Cheques(db_);
  }
  // The form, its printer's jobs recorded (or, with `impressora`, given to the printer itself).
  TF_Impressao_Cheque_Pradone& Abre(bool impressora = false) {
    form_ = ui::CreateForm<TF_Impressao_Cheque_Pradone>(nullptr);
    F_Impressao_Cheque_Pradone = form_.get();
    if (!impressora) form_->RDprint1->SetSaida(&recorder_);
    return *form_;
  }
  // Bank 341: its default account is filled and looked up; then the pending list is shown.
  TF_Impressao_Cheque_Pradone& AbreConta(bool impressora = false) {
    TF_Impressao_Cheque_Pradone& f = Abre(impressora);
    f.AdrockSpinEdit1->Text = "341";
    f.AdrockSpinEdit1Exit();
    f.b_executaClick();
    return f;
  }
  std::vector<std::string> Movimentos() { return MovimentosDe(db_); }
  std::vector<std::string> Trabalho() {
    std::vector<std::string> out;
    for (const auto& r : db_.QueryRows(
             "SELECT sequencial_movimento_bancario, documento, imprime FROM WORK_CHEQUE ORDER BY 1"))
      out.push_back(r[0].AsString() + " " + r[1].AsString() + " " + r[2].AsString());
    return out;
  }
};

TEST_F(ChequeForm, BankLookupFillsTheAccountAndProposesTheNextNumber) {
  db_.Exec("INSERT INTO KEMTO_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, "
           "SEQUENCIAL_CONTA_CORRENTE, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, VALOR) VALUES "
           "(90, 10, 'CHE', '999', 1), (91, 10, 'CHE', '1000', 1), (92, 10, 'DEP', '5000', 1)");
  kb::testing::TestUi ui;
  TF_Impressao_Cheque_Pradone& f = Abre();
  f.AdrockSpinEdit1->Text = "341";
  f.AdrockSpinEdit1Exit();
  EXPECT_EQ(f.Edit2->Text, "ITAU");
  EXPECT_EQ(f.Edit1->Text, "0001");
  EXPECT_EQ(f.Edit3->Text, "Centro");
  EXPECT_EQ(f.Edit4->Text, "Movimento");
  EXPECT_EQ(f.conta_selecionada, 10);
  EXPECT_EQ(f.AdrockSpinEdit3->Text, "1001");  // "999" and "1000" read as numbers
  EXPECT_EQ(f.AdrockSpinEdit4->Text, "999999");

  // A number already typed stays; an account without numbered cheques proposes 1.
  f.AdrockSpinEdit3->Text = "77";
  f.AdrockSpinEdit2Exit();
  EXPECT_EQ(f.AdrockSpinEdit3->Text, "77");
  f.AdrockSpinEdit3->Text = "0";
  f.AdrockSpinEdit2->Text = "999";
  f.AdrockSpinEdit2Exit();
  EXPECT_EQ(f.AdrockSpinEdit3->Text, "1");
}

TEST_F(ChequeForm, LookupsThatFindNothingSayWhy) {
  struct Caso {
    const char *banco, *agencia, *conta, *mensagem;
  };
  const Caso casos[] = {{"1", nullptr, nullptr, "Banco Inexistente !"},
                        {"341", "9999", nullptr, "Agência Inexistente !"},
                        {"341", "0001", "4242", "Conta Inexistente !"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mensagem);
    form_.reset();
    kb::testing::TestUi ui;
    ui.ExpectMessage(MsgDlgType::Error, c.mensagem);
    TF_Impressao_Cheque_Pradone& f = Abre();
    f.AdrockSpinEdit3->Text = "5";
    f.AdrockSpinEdit1->Text = c.banco;
    if (!c.agencia) {
      f.AdrockSpinEdit1Exit();
      EXPECT_EQ(f.AdrockSpinEdit3->Text, "0");  // the range is reset first
      EXPECT_TRUE(f.AdrockSpinEdit1->Focused());
      continue;
    }
    f.Edit1->Text = c.agencia;
    f.Edit1Exit();
    if (!c.conta) {
      EXPECT_EQ(f.agencia_selecionada, 0);
      EXPECT_TRUE(f.Edit1->Focused());
      continue;
    }
    f.AdrockSpinEdit2->Text = c.conta;
    f.AdrockSpinEdit2Exit();
    EXPECT_EQ(f.conta_selecionada, 0);
    EXPECT_EQ(f.AdrockSpinEdit2->Text, "4242");
    EXPECT_TRUE(f.AdrockSpinEdit2->Focused());
  }
}

TEST_F(ChequeForm, ButtonsFollowTheFilteredList) {
  kb::testing::TestUi ui;
  TF_Impressao_Cheque_Pradone& f = Abre();
  EXPECT_FALSE(f.B_Print->Enabled);
  EXPECT_EQ(db_.QueryValue("SELECT COUNT(*) FROM WORK_CHEQUE").AsInteger(), 3);
  f.AdrockSpinEdit1->Text = "341";
  f.AdrockSpinEdit1Exit();
  f.b_executaClick();
  EXPECT_TRUE(f.B_Print->Enabled && f.b_relacao->Enabled && f.B_selecionar->Enabled);
  EXPECT_EQ(f.DBEdit1->Text, "383,50");
  f.AdrockSpinEdit2->Text = "999";
  f.b_executaClick();
  EXPECT_FALSE(f.B_Print->Enabled || f.b_verso->Enabled || f.SpeedButton2->Enabled);
}

TEST_F(ChequeForm, RemoveTakesOnlyTheWorkRow) {
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Confirmation, "Deseja excluir o registro ?", ModalResult::No)
      .ExpectMessage(MsgDlgType::Confirmation, "Deseja excluir o registro ?", ModalResult::Yes);
  TF_Impressao_Cheque_Pradone& f = AbreConta();
  f.b_excluiClick();
  EXPECT_EQ(f.TB_Work_Cheque.RecordCount(), 3);
  f.b_excluiClick();
  EXPECT_EQ(f.TB_Work_Cheque.RecordCount(), 2);
  EXPECT_EQ(db_.QueryValue("SELECT COUNT(*) FROM KEMTO_FIN.MOVIMENTO_BANCARIO WHERE DOCUMENTO = '-'")
                .AsInteger(),
            3);
}

TEST_F(ChequeForm, ASecondFormOfTheSameUserIsRefused) {
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Error,
                   "Já existe uma impressão de cheques aberta para este usuário !");
  TF_Impressao_Cheque_Pradone& f = AbreConta();
  db_.Exec("UPDATE WORK_CHEQUE SET NOMINAL = 'marcado' WHERE sequencial_movimento_bancario = 101");
  EXPECT_THROW(ui::CreateForm<TF_Impressao_Cheque_Pradone>(nullptr), EAbort);
  // The first form's table is untouched.
  EXPECT_EQ(db_.QueryValue("SELECT NOMINAL FROM WORK_CHEQUE WHERE sequencial_movimento_bancario = 101")
                .AsString(),
            "marcado");
  EXPECT_EQ(f.TB_Work_Cheque.RecordCount(), 3);
  // Closing the first form releases the table for the next one.
  form_.reset();
  F_Impressao_Cheque_Pradone = nullptr;
  EXPECT_NO_THROW(Abre());
}

TEST_F(ChequeForm, RangeMessages) {
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Error, "Número inicial e/ou final não pode ser ZERO !")
      .ExpectMessage(MsgDlgType::Error, "Número inicial não pode ser maior que o final !");
  TF_Impressao_Cheque_Pradone& f = AbreConta();
  f.AdrockSpinEdit3->Text = "0";
  f.AdrockSpinEdit4->Text = "5";
  f.B_PrintClick();
  f.AdrockSpinEdit3->Text = "10";
  f.B_PrintClick();
  EXPECT_THAT(Movimentos(), ::testing::Each(::testing::EndsWith(" -")));
}

// Three fronts on one sheet at 8 lpi, offsets 0, 80 and 160: numbers recorded on the movements
// and the work table; only the printed cheques leave the list.
TEST_F(ChequeForm, ThreeFrontsOnASheetAndTheirNumbers) {
  // A database made before the record of the cheques going to the printer existed: the form
  // makes it.
  db_.Script("DROP TABLE KEMTO_FIN.KB_CHEQUE_IMPRESSAO");
  kb::testing::TestUi ui;
  SoFrentes(ui);
  TF_Impressao_Cheque_Pradone& f = AbreConta();
  f.AdrockSpinEdit3->Text = "1";
  f.B_PrintClick();
  auto ast = [](int n) { return std::string(static_cast<size_t>(n), '*'); };
  // Order: the documents are all "-", then payee: Alfa Ltda (101), Bela Vista (102), Beta ME (103).
  const std::string esperado =
      "Trabalho 1: S10cpp, 240 colunas, 24 linhas, Oito\n"
      "Pagina 1\n"
      "2,60 [(100,00)]\n"
      "4,5 [(CEM REAIS" + ast(44) + ")]\n"
      "6,2 [(" + ast(54) + ")]\n"
      "8,5 [Alfa Ltda" + ast(46) + "]\n"
      "10,30 [Campinas, 05    Março]\n"
      "10,60 [2024]\n"
      "2,140 [(33,00)]\n"
      "4,85 [(TRINTA E TRêS REAIS" + ast(34) + ")]\n"
      "6,82 [(" + ast(54) + ")]\n"
      "8,85 [Bela Vista" + ast(45) + "]\n"
      "10,110 [Campinas, 05    Março]\n"
      "10,140 [2024]\n"
      "2,220 [(250,50)]\n"
      "4,165 [(DUZENTOS E CINQUENTA REAIS E CINQUENTA CENTAVOS" + ast(6) + ")]\n"
      "6,162 [(" + ast(54) + ")]\n"
      "8,165 [Beta ME" + ast(48) + "]\n"
      "10,190 [Campinas, 05    Março]\n"
      "10,220 [2024]\n"
      "Eventos: Abrir; Setup: confirmado; Fechar: entregue\n";
  EXPECT_EQ(print::PrintRecorder::Dump(recorder_.Jobs()), esperado);
  EXPECT_THAT(Movimentos(), ::testing::ElementsAre("101 1", "102 2", "103 3"));
  EXPECT_THAT(Trabalho(), ::testing::ElementsAre("101 1 0", "102 2 0", "103 3 0"));
  EXPECT_FALSE(f.B_Print->Enabled);
  EXPECT_EQ(0, db_.QueryValue("SELECT COUNT(*) FROM KEMTO_FIN.KB_CHEQUE_IMPRESSAO").AsInteger());
}

// The fronts' job fails: a spooler that ends with status 1, one killed by a signal. The clerk
// hears the printer's error, the movements and the work rows stay as they were before the run,
// nothing is left recorded as on its way to the printer, the next form proposes the same first
// number, and once the printer works the cheques take those numbers (a link standing at the
// failed job's page file name is passed over: the job takes the next name).
TEST_F(ChequeForm, AFrontsJobThatFailsRecordsNoNumber) {
  const std::string fora = (folder_.path() / "fora.prn").string();
  const std::string morto = (folder_.path() / "lp-morto").string();
  std::ofstream(morto) << "#!/bin/sh\nkill -9 $$\n";
  fs::permissions(morto, fs::perms::owner_all);
  struct Caso {
    const char* nome;
    std::string spooler;
    std::string dito;
  };
  const std::string pagina = (folder_.path() / "RDprint1-001.prn").string();
  fs::create_directories(folder_.path() / "falha");
  const Caso kCasos[] = {
      {"status 1", kbtest::FakeSpooler(folder_.path() / "falha", (folder_.path() / "lp.txt").string(), 1),
       "\" for \"" + pagina + "\" failed with status 1"},
      {"a signal", morto, "\" for \"" + pagina + "\" was stopped by signal 9"},
  };
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.nome);
    fs::remove(pagina);
    form_.reset();
    kb::testing::TestUi ui;
    ui.ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir o(s) cheque(s) ?", ModalResult::Yes)
        .ExpectPrintDialog(true);
    TF_Impressao_Cheque_Pradone& f = AbreConta(/*impressora=*/true);
    EXPECT_EQ("1", f.AdrockSpinEdit3->Text);
    f.RDprint1->Destino = {folder_.str(), print::RawPrinterTarget::Kind::Spooler, c.spooler, {}};
    try {
      f.B_PrintClick();
      ADD_FAILURE() << "the run did not fail";
    } catch (const kb::Exception& e) {
      EXPECT_THAT(e.what(), ::testing::StartsWith("Os cheques não foram impressos e nenhum número de "
                                                  "cheque foi registrado: "));
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.dito));
    }
    EXPECT_THAT(Movimentos(), ::testing::ElementsAre("101 -", "102 -", "103 -"));
    EXPECT_THAT(Trabalho(), ::testing::ElementsAre("101 - 1", "102 - 1", "103 - 1"));
    EXPECT_EQ(0, db_.QueryValue("SELECT COUNT(*) FROM KEMTO_FIN.KB_CHEQUE_IMPRESSAO").AsInteger());
  }
  // The printer works again: the next form proposes the same first number, which the cheques take.
  fs::remove(pagina);
  fs::create_symlink(fora, pagina);
  form_.reset();
  kb::testing::TestUi ui;
  SoFrentes(ui);
  TF_Impressao_Cheque_Pradone& f = AbreConta(/*impressora=*/true);
  EXPECT_EQ("1", f.AdrockSpinEdit3->Text);
  f.RDprint1->Destino = {folder_.str(), print::RawPrinterTarget::Kind::Spooler,
                         kbtest::FakeSpooler(folder_.path(), (folder_.path() / "lp.txt").string()), {}};
  f.B_PrintClick();
  EXPECT_TRUE(fs::exists(folder_.path() / "RDprint1-002.prn"));
  EXPECT_FALSE(fs::exists(fora));
  EXPECT_THAT(Movimentos(), ::testing::ElementsAre("101 1", "102 2", "103 3"));
  EXPECT_THAT(Trabalho(), ::testing::ElementsAre("101 1 0", "102 2 0", "103 3 0"));
}

// A printer that fails on the backs, after the fronts were printed and numbered: the cheques
// keep their numbers and leave the list all the same, so that no run numbers them again.
TEST_F(ChequeForm, ABacksJobThatFailsLeavesTheFrontsNumbered) {
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir o(s) cheque(s) ?", ModalResult::Yes)
      .ExpectPrintDialog(true)
      .ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir o(s) verso(s) do(s) cheque(s) ?",
                     ModalResult::Yes)
      .ExpectPrintDialog(true);
  TF_Impressao_Cheque_Pradone& f = AbreConta();
  f.AdrockSpinEdit3->Text = "1";
  f.RDprint1->Titulo = "cheque";
  struct Falha : print::PrintOutput {
    int jobs = 0;
    void Deliver(const print::PrintJob&) override {
      if (++jobs == 2) throw kb::EInOutError("The spooler \"lp\" for \"cheque-002.prn\" failed with status 1");
    }
  } falha;
  f.RDprint1->SetSaida(&falha);
  EXPECT_THROW(f.B_PrintClick(), kb::EInOutError);
  EXPECT_THAT(Movimentos(), ::testing::ElementsAre("101 1", "102 2", "103 3"));
  EXPECT_THAT(Trabalho(), ::testing::ElementsAre("101 1 0", "102 2 0", "103 3 0"));
  EXPECT_EQ(0, f.TB_Work_Cheque.RecordCount());
}

// Five pending with a range of three: the first three that entered the table are printed.
TEST_F(ChequeForm, ARangeOfThreeTakesTheFirstThreeRows) {
  db_.Exec("INSERT INTO KEMTO_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, "
           "SEQUENCIAL_CONTA_CORRENTE, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, NOMINAL, VALOR, DATA) "
           "VALUES (104, 10, 'CHE', '-', 'Aaron', 1, DATE '2024-03-05'), "
           "(105, 10, 'CHE', '-', 'Zeca', 2, DATE '2024-03-05')");
  kb::testing::TestUi ui;
  SoFrentes(ui);
  TF_Impressao_Cheque_Pradone& f = AbreConta();
  f.AdrockSpinEdit3->Text = "50";
  f.AdrockSpinEdit4->Text = "52";
  f.B_PrintClick();
  // Entered in the order document, payee, key: Aaron, Alfa, Bela, Beta, Zeca.
  EXPECT_THAT(Movimentos(), ::testing::ElementsAre("101 51", "102 52", "103 -", "104 50", "105 -"));
  EXPECT_EQ(f.TB_Work_Cheque.RecordCount(), 2);

  // The form proposes the next number: the range as it stands is refused, a new one numbers
  // the other two after the three, never again from 50.
  EXPECT_EQ("53", f.AdrockSpinEdit3->Text);
  {
    kb::testing::TestUi again;
    again.ExpectMessage(MsgDlgType::Error, "Número inicial não pode ser maior que o final !");
    f.B_PrintClick();
  }
  kb::testing::TestUi again;
  SoFrentes(again);
  f.AdrockSpinEdit4->Text = "999999";
  f.B_PrintClick();
  EXPECT_THAT(Movimentos(), ::testing::ElementsAre("101 51", "102 52", "103 53", "104 50", "105 54"));
  EXPECT_EQ("55", f.AdrockSpinEdit3->Text);
}

// No to the first question, or a cancelled set-up: nothing is numbered anywhere.
TEST_F(ChequeForm, NoFrontsNoNumbers) {
  for (bool cancela : {false, true}) {
    SCOPED_TRACE(cancela ? "set-up cancelled" : "No");
    form_.reset();
    kb::testing::TestUi ui;
    ui.ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir o(s) cheque(s) ?",
                     cancela ? ModalResult::Yes : ModalResult::No);
    if (cancela) ui.ExpectPrintDialog(false);
    ui.ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir o(s) verso(s) do(s) cheque(s) ?",
                     ModalResult::Yes)
        .ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir a(s) cópia(s) de cheque(s) ?",
                       ModalResult::Yes)
        .ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir a relação de cheques emitidos ?",
                       ModalResult::Yes)
        .ExpectPreview([](report::Report& r) {
          EXPECT_THAT(r.RenderText(), ::testing::Not(::testing::HasSubstr("Alfa")));
        });
    TF_Impressao_Cheque_Pradone& f = AbreConta();
    f.AdrockSpinEdit3->Text = "1";
    f.B_PrintClick();
    EXPECT_THAT(Movimentos(), ::testing::Each(::testing::EndsWith(" -")));
    EXPECT_THAT(Trabalho(), ::testing::ElementsAre("101 - 1", "102 - 1", "103 - 1"));
    EXPECT_EQ(f.TB_Work_Cheque.RecordCount(), 3);
  }
}

// Backs follow the fronts: the cheque paying no title (Bela Vista, in the middle) leaves its slot
// blank; copies of the three cheques as "Cheque.txt".
TEST_F(ChequeForm, BacksAndCopiesOfTheChequesJustPrinted) {
  kbtest::PrinterSettings settings({{"output_dir", folder_.str()}});
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir o(s) cheque(s) ?", ModalResult::Yes)
      .ExpectPrintDialog(true)
      .ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir o(s) verso(s) do(s) cheque(s) ?",
                     ModalResult::Yes)
      .ExpectPrintDialog(true)
      .ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir a(s) cópia(s) de cheque(s) ?",
                     ModalResult::Yes)
      .ExpectModal("F_Impressao_Cheque_Pradone_Numero",
                   ui::FormScript().SetText("AdrockSpinEdit1", "7").Click("B_OK"))
      .ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir a relação de cheques emitidos ?",
                     ModalResult::No);
  TF_Impressao_Cheque_Pradone& f = AbreConta();
  f.AdrockSpinEdit3->Text = "1";
  f.B_PrintClick();
  ASSERT_EQ(recorder_.Jobs().size(), 2u);
  EXPECT_EQ(print::PrintRecorder::Dump({recorder_.Jobs()[1]}),
            "Trabalho 2: S10cpp, 240 colunas, 24 linhas, Oito\n"
            "Pagina 1\n"
            "4,5 [Este cheque destina-se ao pagamento de: ]\n"
            "4,46 [DUP-555, DUP-NF101]\n"
            "4,165 [Este cheque destina-se ao pagamento de: ]\n"
            "4,206 [BOL-NF7]\n"
            "Eventos: Abrir; Setup: confirmado; Fechar: entregue\n");

  // The copies, by hand from the copy's line table: copies 7 (Alfa, two payments) and 8 (Beta);
  // Bela Vista pays nothing and has no copy.
  auto b = [](int n) { return std::string(static_cast<size_t>(n), ' '); };
  std::vector<std::string> linhas;
  auto copia = [&](int n, const std::string& doc, const std::string& valor,
                   const std::string& extenso, const std::string& nominal,
                   const std::vector<std::string>& pagamentos) {
    linhas.push_back(b(46) + "Copia: " + std::to_string(n) + "/1");
    linhas.push_back(b(12) + "ITAU");
    linhas.push_back(b(12) + "0001" + b(44) + "05/03/2024");
    linhas.push_back("");
    linhas.push_back("");
    linhas.push_back(b(8) + b(10 - static_cast<int>(doc.size())) + doc + b(30) + valor);
    linhas.push_back("");
    linhas.push_back(b(7) + extenso);
    linhas.push_back(b(7));
    linhas.push_back("");
    linhas.push_back(b(29) + nominal);
    linhas.push_back(b(5) + std::string(69, '='));
    for (const auto& p : pagamentos) linhas.push_back(p);
    while (linhas.size() % 34) linhas.push_back("");
  };
  copia(7, "1", "100,00", "CEM REAIS", "Alfa Ltda",
        {"   " + b(2) + "DUP " + "NF100     " + " " + "Alfa Ltda" + b(31) + " " + b(7) + "60,00",
         "   " + b(2) + "DUP " + "NF101     " + " " + "Alfa Ltda" + b(31) + " " + b(7) + "40,00"});
  copia(8, "3", "250,50", "DUZENTOS E CINQUENTA REAIS E CINQUENTA CENTAVOS", "Beta ME",
        {"   " + b(2) + "BOL " + "NF7       " + " " + "Beta ME" + b(33) + " " + b(6) + "250,50"});
  std::string bytes;
  for (const auto& l : linhas) bytes += l + "\r\n";
  EXPECT_EQ(kb::testing::ReadBytes((folder_.path() / "Cheque.txt").string()), bytes);
}

// A copy of 20 payments takes two sheets: 14 lines on the first, 6 on the second.
TEST_F(ChequeForm, ACopyOfTwentyPaymentsTakesTwoSheets) {
  kbtest::PrinterSettings settings({{"output_dir", folder_.str()}});
  db_.Exec("DELETE FROM KEMTO_FIN.PAGAMENTO_TITULO");
  for (int i = 1; i <= 20; ++i)
    db_.Exec("INSERT INTO KEMTO_FIN.PAGAMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, "
             "SEQUENCIAL_TITULO_PAGAR, VALOR_LIQUIDO) VALUES (101, 1, 5)");
  kb::testing::TestUi ui;
  ui.ExpectModal("F_Impressao_Cheque_Pradone_Numero",
                 ui::FormScript().SetText("AdrockSpinEdit1", "3").Click("B_OK"));
  TF_Impressao_Cheque_Pradone& f = AbreConta();
  f.SpeedButton1Click();
  auto linhas = kbtest::FileLines((folder_.path() / "Cheque.txt").string());
  for (auto& l : linhas)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  ASSERT_EQ(linhas.size(), 68u);
  EXPECT_EQ(linhas[0], std::string(46, ' ') + "Copia: 3/1");
  EXPECT_EQ(linhas[25].substr(0, 8), "     DUP");  // the 14th payment is line 26
  EXPECT_EQ(linhas[26], "");
  EXPECT_EQ(linhas[30], "       CONTINUA NA PROXIMA COPIA");
  EXPECT_EQ(linhas[34], "       CONTINUACAO DA COPIA ANTERIOR         Copia: 3/2");
  EXPECT_EQ(linhas[45], std::string(29, ' ') + "Alfa Ltda");
  EXPECT_EQ(linhas[47].substr(0, 8), "     DUP");
  EXPECT_EQ(linhas[52].substr(0, 8), "     DUP");  // the 20th payment
  EXPECT_EQ(linhas[53], "");
}

TEST_F(ChequeForm, CancelledCopyNumberWritesNoFile) {
  kbtest::PrinterSettings settings({{"output_dir", folder_.str()}});
  kb::testing::TestUi ui;
  ui.ExpectModal("F_Impressao_Cheque_Pradone_Numero", ui::FormScript().Click("B_Cancela"));
  TF_Impressao_Cheque_Pradone& f = AbreConta();
  f.SpeedButton1Click();
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "Cheque.txt"));
}

TEST_F(ChequeForm, AnAmountWithoutWordsIsRefusedBeforeTheJob) {
  // The largest amounts the form's list takes (its NUMBER(12,2)) have words past the two lines.
  db_.Exec("UPDATE KEMTO_FIN.MOVIMENTO_BANCARIO SET VALOR = 7777777777.77 WHERE "
           "SEQUENCIAL_MOVIMENTO_BANCARIO = 103");
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir o(s) cheque(s) ?", ModalResult::Yes)
      .ExpectMessage(MsgDlgType::Error,
                     "Valor por extenso não cabe no cheque !\nBeta ME - 7.777.777.777,77");
  TF_Impressao_Cheque_Pradone& f = AbreConta();
  f.AdrockSpinEdit3->Text = "1";
  EXPECT_THROW(f.B_PrintClick(), EAbort);
  EXPECT_TRUE(recorder_.Jobs().empty());
  EXPECT_THAT(Movimentos(), ::testing::Each(::testing::EndsWith(" -")));
}

TEST_F(ChequeForm, AddModifyAndTheDialogMessages) {
  db_.Exec("UPDATE KEMTO_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '40' WHERE "
           "SEQUENCIAL_MOVIMENTO_BANCARIO = 103");
  kb::testing::TestUi ui;
  ui.ExpectModal(
      "F_Impressao_Cheque_Adiciona_Pradone",
      ui::FormScript()
          .Click("b_executa")
          .Click("B_Sair")  // nothing pending is outside the list: nothing is added
          .Select("AdrockRadioGroup1", 1)
          .Click("b_executa")
          .SetDate("AdrockDateTimeEdit1", 45356)   // 05/03/2024
          .Click("b_executa")
          .SetDate("AdrockDateTimeEdit2", 45351)
          .Click("b_executa")
          .SetDate("AdrockDateTimeEdit2", 45357)
          .Click("b_executa")
          .Click("B_Sair")
          .Click("b_cancela"));
  ui.ExpectMessage(MsgDlgType::Error, "Período inicial e/ou final não pode ficar em branco !");
  ui.ExpectMessage(MsgDlgType::Error, "Período inicial e/ou final não pode ficar em branco !");
  ui.ExpectMessage(MsgDlgType::Error, "Período inicial não pode ser maior que o final !");
  TF_Impressao_Cheque_Pradone& f = Abre();
  f.AdrockSpinEdit1->Text = "341";
  f.AdrockSpinEdit1Exit();
  f.b_executaClick();
  EXPECT_EQ(f.TB_Work_Cheque.RecordCount(), 2);
  f.b_adicionaClick();
  EXPECT_EQ(f.TB_Work_Cheque.RecordCount(), 3);  // cheque 40 is back to print again

  ui.ExpectModal("F_Impressao_Cheque_Modifica_Pradone",
                 ui::FormScript().SetText("DBEdit_Nominal", "Alfa Comércio").Click("B_OK"));
  f.TB_Work_Cheque.First();
  f.b_modificaClick();
  EXPECT_EQ(db_.QueryValue("SELECT NOMINAL FROM WORK_CHEQUE WHERE sequencial_movimento_bancario = 101")
                .AsString(),
            "Alfa Comércio");
}

}  // namespace
}  // namespace kb::printing

namespace kb::printing {
namespace {

// The list of the cheques just printed: two suppliers' groups with their sums, the cheque that
// pays no title under code 0, and the grand total.
TEST_F(ChequeForm, TheListGroupsBySupplierWithSums) {
  // Cheque 101 also pays a title of supplier 2.
  db_.Exec("INSERT INTO KEMTO_FIN.PAGAMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, "
           "SEQUENCIAL_TITULO_PAGAR, VALOR_LIQUIDO) VALUES (101, 3, 10)");
  std::string texto;
  kb::testing::TestUi ui;
  SoFrentes(ui, ModalResult::Yes).ExpectPreview([&](report::Report& r) { texto = r.RenderText(); });
  TF_Impressao_Cheque_Pradone& f = AbreConta();
  f.AdrockSpinEdit3->Text = "1";
  f.B_PrintClick();
  auto textos = [&](const std::string& item) {
    std::vector<std::string> out;
    for (const auto& l : SplitLines(texto))
      if (Contains(l, "/" + item + " ")) {
        const size_t a = l.find('"');
        out.push_back("[" + l.substr(a + 1, l.size() - a - 2) + "]");
      }
    return out;
  };
  EXPECT_THAT(texto, ::testing::HasSubstr("Relação Cheques Emitidos"));
  EXPECT_THAT(texto, ::testing::HasSubstr("Banco: ITAU"));
  // Groups in the order of supplier code: 0 (Bela Vista), 1 (Alfa), 2 (Beta).
  EXPECT_THAT(textos("QRDBTextRazao"),
              ::testing::ElementsAre("[Bela Vista]", "[Alfa Ltda]", "[Beta ME]"));
  EXPECT_THAT(textos("QRExprGrupo"), ::testing::ElementsAre("[33,00]", "[100,00]", "[260,50]"));
  EXPECT_THAT(textos("QRExprTotal"), ::testing::ElementsAre("[393,50]"));
}

// The list's page as it prints: the header (logo, title, bank line, column titles), the group
// headers and the detail rows stand apart, each below the one before; no word of the PDF
// overlaps another and the company's logo covers none.
TEST_F(ChequeForm, TheListsBandsStandApartOnThePage) {
  db_.Exec("UPDATE KEMTO_FIS.EMPRESA SET LOGOTIPO = :logo",
           {{"logo", Variant::FromBlob(kb::testing::TinyJpeg(80, 36))}});
  std::string pdf;
  report::Layout layout;
  kb::testing::TestUi ui;
  ui.ExpectPreview([&](report::Report& r) {
    layout = r.Render();
    pdf = r.RenderPdf();
  });
  TF_Impressao_Cheque_Pradone& f = AbreConta();
  f.b_relacaoClick();
  std::vector<kb::testing::PdfBox> caixas = kb::testing::WordBoxes(kb::testing::PdfWords(pdf), 1);
  const double pt = 72 / 25.4;
  size_t logos = 0;
  for (const report::Placed& p : layout.pages.at(0).items)
    if (p.kind == report::Placed::Kind::Image) {
      caixas.push_back({"the logo", p.x * pt, p.y * pt, (p.x + p.w) * pt, (p.y + p.h) * pt});
      ++logos;
    }
  ASSERT_EQ(1u, logos);
  for (const char* palavra : {"Banco:", "Favorecido", "Fornecedor", "Bela", "100,00"})
    EXPECT_TRUE(std::any_of(caixas.begin(), caixas.end(),
                            [&](const kb::testing::PdfBox& c) { return c.what == palavra; }))
        << palavra;
  EXPECT_THAT(kb::testing::Overlaps(caixas), ::testing::IsEmpty());
}

// A receipt of a cheque chosen in the grid, dated 05/03/2024 for the company in Campinas; the
// print dialog comes twice with "Imprime", once with "Visualiza".
TEST_F(ChequeForm, ReceiptOfTheChosenCheque) {
  db_.Exec("INSERT INTO KEMTO.PERMISSAO_USUARIO (USUARIO, FORMULARIO, ACAO) "
           "VALUES ('KEMTO$ADMIN', '*', 'PRINT')");
  // The payee has no street number: its address is its street.
  db_.Exec("UPDATE KEMTO_MAT.FORNECEDOR SET ENDERECO = 'Rua das Palmeiras' WHERE CODIGO_FORNECEDOR = 1");
  std::string texto;
  kb::testing::TestUi ui;
  ui.ExpectModal("F_Relatorio_Recibo", ui::FormScript().Click("B_Imprime").Click("B_Visualiza").Close())
      .ExpectPrintDialog(true)
      .ExpectPrintDialog(true)
      .ExpectPrint([&](report::Report& r) { texto = r.RenderText(); })
      .ExpectPrintDialog(true)
      .ExpectPrint();
  TF_Impressao_Cheque_Pradone& f = AbreConta();
  f.DBGrid1->SelectedRows = {1};  // Alfa Ltda, movement 101
  f.SpeedButton2Click();
  EXPECT_THAT(texto, ::testing::HasSubstr("R E C I B O"));
  EXPECT_THAT(texto, ::testing::HasSubstr("CAMPINAS, 05 de MARÇO de 2024"));
  EXPECT_THAT(texto, ::testing::HasSubstr("Recebemos de KEMTO LTDA"));
  EXPECT_THAT(texto, ::testing::HasSubstr("A Importância de :CEM REAIS"));
  EXPECT_THAT(texto, ::testing::HasSubstr("NF100 (10/03/2024), NF101 (11/03/2024)"));
  EXPECT_THAT(texto, ::testing::HasSubstr("Rua das Palmeiras"));
}

TEST_F(ChequeForm, ReceiptsNeedAChosenCheque) {
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Information,
                   "ATENÇÃO: É necessário selecionar os cheques pra emitir o recibo !");
  TF_Impressao_Cheque_Pradone& f = AbreConta();
  EXPECT_THROW(f.SpeedButton2Click(), EAbort);
}

}  // namespace
}  // namespace kb::printing

// ---- A run stopped midway, a printer that hangs ----

namespace kb::printing {
namespace {

// What the next form asks about the three cheques of a run stopped after it recorded them as
// going to the printer.
const char* const kPergunta =
    "A impressão de cheques da conta 12345 parou durante a impressão, antes de registrar os números "
    "dos cheques. Estes cheques podem ter sido impressos:\n"
    "Cheque 1: Alfa Ltda, 100,00 (movimento 101)\n"
    "Cheque 2: Bela Vista, 33,00 (movimento 102)\n"
    "Cheque 3: Beta ME, 250,50 (movimento 103)\n"
    "Confira os formulários na impressora. Registrar estes números nos movimentos? Sim: os cheques "
    "ficam com estes números. Não: os cheques voltam à lista sem número, para serem impressos de novo.";

// The database in a folder, so that a cheque run can be made in a child process and stopped
// there; the fronts go to a spooler, a script of the test.
class ChequeRunStopped : public ::testing::Test {
 protected:
  kbtest::TempFolder folder_{"cheque_parada"};
  std::unique_ptr<TestDatabase> db_;
  std::string papel_;  // what the spooler took: the fronts' file, copied

  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(false, (folder_.path() / "erp").string());
    Cadastro(*db_);
    Cheques(*db_);
    papel_ = (folder_.path() / "papel.prn").string();
  }
  // A spooler that copies what it is given to the paper, then runs `then` (shell), then ends
  // with 0.
  std::string Spooler(const std::string& then = "") {
    const std::string path = (folder_.path() / "lp-teste").string();
    std::ofstream(path) << "#!/bin/sh\ncp \"$1\" '" << papel_ << "'\n" << then << "\nexit 0\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  // The three cheques of account 12345 printed from number 1, in a child process on its own
  // connection, the fronts to `spooler`; the hook kills the child at `passo`. Returns how the
  // child ended: "killed", or "status N".
  std::string RunInAChild(std::optional<ChequeStep> passo, const std::string& spooler) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      int code = 0;
      {
        auto connection = db::Connection::OpenFolder((folder_.path() / "erp").string());
        db::Database& db = frame::Data_Base();
        db.DetachHandle();
        db.AttachHandle(connection.get());
        ui::ScriptedUi ui;
        ui::ScopedUi scope(ui);
        SoFrentes(ui);
        SetChequeStepHook([passo](ChequeStep s) {
          if (passo && s == *passo) ::raise(SIGKILL);
        });
        try {
          auto form = AbreConta();
          form->RDprint1->Destino = {folder_.str(), print::RawPrinterTarget::Kind::Spooler, spooler, {}};
          form->B_PrintClick();
        } catch (const std::exception&) {
          code = 2;
        }
        if (!ui.Failures().empty() || !ui.Pending().empty()) code = 3;
      }
      ::_exit(code);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return "not run";
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return "killed";
    return "status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  std::vector<std::string> Movimentos() { return MovimentosDe(*db_); }
  int64_t Registrados() {
    return db_->QueryValue("SELECT COUNT(*) FROM KEMTO_FIN.KB_CHEQUE_IMPRESSAO").AsInteger();
  }
  // The next form on the account: what it lists and the first number it proposes.
  std::unique_ptr<TF_Impressao_Cheque_Pradone> AbreConta() {
    auto form = ui::CreateForm<TF_Impressao_Cheque_Pradone>(nullptr);
    form->AdrockSpinEdit1->Text = "341";
    form->AdrockSpinEdit1Exit();
    form->b_executaClick();
    return form;
  }
  // The three cheques recorded as on their way to the printer by a form of another database
  // user, OUTRO, under the numbers 1 to 3.
  void RegistradosPeloOutro() {
    db_->Exec("INSERT INTO KEMTO_FIN.KB_CHEQUE_IMPRESSAO (SEQUENCIAL_MOVIMENTO_BANCARIO, "
              "SEQUENCIAL_CONTA_CORRENTE, DOCUMENTO, NOMINAL, VALOR, USUARIO) VALUES "
              "(101, 10, '1', 'Alfa Ltda', 100, 'OUTRO'), (102, 10, '2', 'Bela Vista', 33, 'OUTRO'), "
              "(103, 10, '3', 'Beta ME', 250.5, 'OUTRO')");
  }
};

// Each road a run can be stopped on once it recorded which cheques go out under which numbers:
// before the job reached the printer, while the spooler prints, after the printer took the job
// and before the numbers' commit, and after that commit. The next form shows the clerk the
// cheques and their numbers and asks; the clerk answers by the paper (Yes: printed, No: not),
// and the movements end as the paper has them. After the commit nothing is asked.
TEST_F(ChequeRunStopped, TheNextFormAsksAboutTheChequesOfARunStoppedWhilePrinting) {
  struct Caso {
    const char* nome;
    std::optional<ChequeStep> passo;
    std::string depois;  // of the spooler's copy
    bool impresso;       // the paper has the cheques
    bool pergunta;
  };
  const Caso kCasos[] = {
      {"before the job reached the printer", ChequeStep::Recorded, "", false, true},
      {"while the spooler prints", std::nullopt, "kill -9 $PPID", true, true},
      {"after the printer took the job", ChequeStep::Printed, "", true, true},
      {"after the numbers' commit", ChequeStep::Numbered, "", true, false},
  };
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.nome);
    db_->Exec("UPDATE KEMTO_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '-'");
    fs::remove(papel_);
    EXPECT_EQ("killed", RunInAChild(c.passo, Spooler(c.depois)));
    EXPECT_EQ(c.impresso, fs::exists(papel_));
    EXPECT_EQ(c.pergunta ? 3 : 0, Registrados());
    // No number reaches a movement before the printer took the job and the commit was made.
    EXPECT_THAT(Movimentos(), c.pergunta ? ::testing::ElementsAre("101 -", "102 -", "103 -")
                                         : ::testing::ElementsAre("101 1", "102 2", "103 3"));

    kb::testing::TestUi ui;
    if (c.pergunta) {
      ui.ExpectMessage(MsgDlgType::Confirmation, kPergunta, c.impresso ? ModalResult::Yes : ModalResult::No)
          .ExpectMessage(MsgDlgType::Information,
                         c.impresso ? "Números registrados: os cheques 1 a 3 da conta 12345."
                                    : "Sem número, de volta à lista: os cheques 1 a 3 da conta 12345.");
    }
    auto form = AbreConta();
    EXPECT_EQ(0, Registrados());
    if (c.impresso) {
      EXPECT_THAT(Movimentos(), ::testing::ElementsAre("101 1", "102 2", "103 3"));
      EXPECT_EQ(0, form->TB_Work_Cheque.RecordCount());
      EXPECT_EQ("4", form->AdrockSpinEdit3->Text);
    } else {
      // Nothing was printed: the cheques are listed again and the same numbers are free.
      EXPECT_THAT(Movimentos(), ::testing::ElementsAre("101 -", "102 -", "103 -"));
      EXPECT_EQ(3, form->TB_Work_Cheque.RecordCount());
      EXPECT_EQ("1", form->AdrockSpinEdit3->Text);
    }
  }
}

// Cheques that another database user's form sent to the printer are that form's while it is
// open (its run may be printing them): another form neither asks about them, nor lists them,
// nor proposes their numbers. Once that form is gone, they are a stopped run's, and the next
// form asks.
TEST_F(ChequeRunStopped, ChequesOnTheirWayToThePrinterAreNoOneElsesToNumber) {
  RegistradosPeloOutro();
  // The other user's form holds its work table, as a form in another process does.
  const std::string trava = db::MainDatabaseFile(db_->connection()) + ".work_cheque.OUTRO.lock";
  const int fd = ::open(trava.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, ::flock(fd, LOCK_EX | LOCK_NB));
  {
    kb::testing::TestUi ui;
    auto form = AbreConta();
    EXPECT_EQ(0, form->TB_Work_Cheque.RecordCount());
    EXPECT_EQ("4", form->AdrockSpinEdit3->Text);
  }
  EXPECT_EQ(3, Registrados());
  ::close(fd);
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Confirmation, kPergunta, ModalResult::Yes)
      .ExpectMessage(MsgDlgType::Information, "Números registrados: os cheques 1 a 3 da conta 12345.");
  auto form = AbreConta();
  EXPECT_THAT(Movimentos(), ::testing::ElementsAre("101 1", "102 2", "103 3"));
  EXPECT_EQ(0, Registrados());
}

// Two forms are shown a stopped run's cheques at the same time (two users at their desks, the run's
// own form gone): the first answer stands. This form's answer, given after the other form's,
// changes nothing and says so: cheques given back are not numbered behind the other clerk's
// back, nor numbered ones given back.
TEST_F(ChequeRunStopped, TheFirstAnswerAboutAStoppedRunsChequesStands) {
  class OutroFormularioAntes : public kb::testing::TestUi {
   public:
    explicit OutroFormularioAntes(std::function<void()> outro) : outro_(std::move(outro)) {}
    ModalResult MessageDlg(const std::string& text, MsgDlgType type, ui::MsgDlgButtons buttons) override {
      if (text == kPergunta && outro_) std::exchange(outro_, nullptr)();
      return TestUi::MessageDlg(text, type, buttons);
    }

   private:
    std::function<void()> outro_;
  };
  struct Caso {
    const char* nome;
    bool outro_registra;  // the other form's answer: Yes
    std::vector<std::string> movimentos;
    int listados;
  };
  const Caso kCasos[] = {
      {"the other form answered No, this one Yes", false, {"101 -", "102 -", "103 -"}, 3},
      {"the other form answered Yes, this one No", true, {"101 1", "102 2", "103 3"}, 0},
  };
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.nome);
    db_->Exec("UPDATE KEMTO_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '-'");
    RegistradosPeloOutro();
    OutroFormularioAntes ui([&] {
      if (c.outro_registra)
        db_->Exec("UPDATE KEMTO_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = (SELECT R.DOCUMENTO FROM "
                  "KEMTO_FIN.KB_CHEQUE_IMPRESSAO R WHERE R.SEQUENCIAL_MOVIMENTO_BANCARIO = "
                  "MOVIMENTO_BANCARIO.SEQUENCIAL_MOVIMENTO_BANCARIO)");
      db_->Exec("DELETE FROM KEMTO_FIN.KB_CHEQUE_IMPRESSAO");
    });
    ui.ExpectMessage(MsgDlgType::Confirmation, kPergunta, c.outro_registra ? ModalResult::No : ModalResult::Yes)
        .ExpectMessage(MsgDlgType::Information,
                       "A pergunta sobre os cheques 1 a 3 da conta 12345 já foi respondida em outro formulário "
                       "de impressão de cheques: nada foi alterado.");
    auto form = AbreConta();
    EXPECT_THAT(Movimentos(), ::testing::ElementsAreArray(c.movimentos));
    EXPECT_EQ(0, Registrados());
    EXPECT_EQ(c.listados, form->TB_Work_Cheque.RecordCount());
  }
}

// A spooler that never ends: while it runs the run holds no write lock of the database (a
// payment run meanwhile has it at once), and once the printer's time-out (the setting, here a
// fraction of a second) has passed the spooler is ended and the job counts as failed: no number
// recorded, nothing left recorded as going to the printer, the same first number proposed.
TEST_F(ChequeRunStopped, ASpoolerThatNeverEndsIsStoppedAtTheTimeOutAndHoldsNoLock) {
  const std::string pid = (folder_.path() / "spooler.pid").string();
  const std::string em_uso = (folder_.path() / "em_uso").string();
  const std::string escreveu = (folder_.path() / "escreveu").string();
  const std::string spooler = Spooler("echo $$ > '" + pid + "'\nexec sleep 3600");
  kbtest::PrinterSettings settings({{"output_dir", folder_.str()},
                                    {"target", "spooler"},
                                    {"spooler", spooler},
                                    {"spooler_timeout", "0.8"}});
  // Another run's writer, while the spooler hangs: it takes the write lock of the payments and
  // the movements with a busy timeout of a tenth of a second.
  std::fflush(nullptr);
  const pid_t escritor = ::fork();
  if (escritor == 0) {
    for (int i = 0; i < 400 && !fs::exists(pid); ++i) ::usleep(10000);
    try {
      auto c = db::Connection::OpenFolder((folder_.path() / "erp").string());
      c->SetBusyTimeout(100);
      c->StartTransaction();
      c->LockForWriting({"KEMTO_FIN.PAGAMENTO_ELETRONICO", "KEMTO_FIN.MOVIMENTO_BANCARIO"});
      c->Commit();
      std::ofstream(escreveu) << "sim";
    } catch (const std::exception& e) {
      std::ofstream(em_uso) << e.what();
    }
    ::_exit(0);
  }
  kb::testing::TestUi ui;
  ui.ExpectMessage(MsgDlgType::Confirmation, "Deseja imprimir o(s) cheque(s) ?", ModalResult::Yes)
      .ExpectPrintDialog(true);
  {
    auto form = AbreConta();
    try {
      form->B_PrintClick();
      ADD_FAILURE() << "the run did not fail";
    } catch (const kb::Exception& e) {
      EXPECT_THAT(e.what(), ::testing::StartsWith(
                                "Os cheques não foram impressos e nenhum número de cheque foi registrado: "
                                "The spooler \"" + spooler + "\" for \""));
      EXPECT_THAT(e.what(), ::testing::EndsWith("\" did not end within 0.8 seconds and was stopped"));
    }
  }
  int status = 0;
  ASSERT_EQ(escritor, ::waitpid(escritor, &status, 0));
  EXPECT_TRUE(fs::exists(escreveu)) << kbtest::FileLines(em_uso).at(0);
  // The spooler is gone.
  const std::vector<std::string> linhas = kbtest::FileLines(pid);
  ASSERT_EQ(1u, linhas.size());
  EXPECT_EQ(-1, ::kill(static_cast<pid_t>(std::stol(linhas[0])), 0));
  EXPECT_EQ(ESRCH, errno);
  EXPECT_THAT(Movimentos(), ::testing::ElementsAre("101 -", "102 -", "103 -"));
  EXPECT_EQ(0, Registrados());
  auto form = AbreConta();
  EXPECT_EQ(3, form->TB_Work_Cheque.RecordCount());
  EXPECT_EQ("1", form->AdrockSpinEdit3->Text);
}

}  // namespace
}  // namespace kb::printing
