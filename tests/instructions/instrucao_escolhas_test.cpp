// The choice of the instruction, the species, the local company and the account: which panels
// show, what the labels say, the messages the user meets and the account check's answer.
#include <gmock/gmock.h>

#include "frame/data_module.h"
#include "frame/pesquisa_global.h"
#include "instructions/instrucao_fixture.h"
#include "platform/text.h"
#include "platform/ui/scripted_ui.h"

namespace kbtest {
namespace {

using kb::ui::FormScript;

// The search dialog's row whose column `coluna` holds the value becomes the chosen one.
FormScript EscolheNaPesquisa(const std::string& coluna, int64_t valor) {
  return FormScript()
      .Do([coluna, valor](kb::ui::Form& f) {
        auto& q = dynamic_cast<kb::frame::TPesquisaForm&>(f).Query();
        ASSERT_TRUE(q.Locate(coluna, kb::Variant(valor)));
      }, "locate")
      .Click("B_OK");
}

TEST_F(InstrucaoTest, ChoicesShowTheirPanelsLabelsAndMessages) {
  const std::string kPermissao =
      "Operação não permitida! Usuário: \"KEMTO$ADMIN\", não tem permissão na instrução de "
      "cobrança: \"CANCELAMENTO\".  Por favor, verifique";
  struct Case {
    const char* instrucao;
    const char* especie;  // nullptr: not typed
    const char* local;
    const char* conta;
    std::vector<std::string> mensagens;
    bool painel_conta;
    bool painel_mora;
    const char* lb_instrucao;
    const char* lb_especie;
    const char* mora;
    const char* multa;
    bool resposta;  // of the account check
    double chave;   // the account chosen
    std::vector<int> lista;  // the title list after the local company (empty: not looked at)
    int64_t escolhida = 0;   // the account taken in the account search, when it opens
  };
  const Case kCases[] = {
      {"1", nullptr, nullptr, nullptr, {}, false, false, "PEDIDO DE BAIXA", "", "", "", false, 0, {}},
      {"77", nullptr, nullptr, nullptr, {"Instrução cobrança inválida !"}, false, false, "< Nenhum >",
       "< Nenhum >", "", "", false, 0, {}},
      {"99", nullptr, nullptr, nullptr, {kPermissao}, false, false, "< Nenhum >", "< Nenhum >", "", "",
       false, 0, {}},
      {"50", nullptr, nullptr, nullptr, {}, false, false, "LEMBRETE", "", "", "", false, 0, {}},
      {"31", "1", nullptr, nullptr, {}, false, true, "TROCA DE ESPÉCIE", "CARTEIRA", "0", "0,00", false, 0, {}},
      {"31", "9", nullptr, "1", {"Espécie de Cobrança não cadastrada!"}, false, true, "TROCA DE ESPÉCIE",
       "", "0,00", "0,00", false, 0, {}},
      {"31", "4", "1", "54321", {"Banco não informado na Epécie de Cobrança!"}, true, true,
       "TROCA DE ESPÉCIE", "COBRANÇA SEM BANCO", "0,01", "1,00", false, 0, {101, 102}},
      {"31", "3", "", "54321", {"Informe a Empresa Local!"}, true, true, "TROCA DE ESPÉCIE",
       "COBRANÇA BRADESCO", "0,05", "2,50", false, 0, {}},
      {"31", "3", "1", "",
       {"Conta Corrente não Informada!\rPreenchimento obrigatório para Instruções de alteração de "
        "Espécie de Cobrança."},
       true, true, "TROCA DE ESPÉCIE", "COBRANÇA BRADESCO", "0,05", "2,50", false, 0, {}},
      {"31", "2", "1", "54321",
       {"Conta Corrente não cadastrada ou não pertence ao banco da Espécie de Cobrança!"}, true, true,
       "TROCA DE ESPÉCIE", "COBRANÇA ITAÚ", "0,033", "2,00", false, 0, {}},
      {"31", "3", "1", "54321", {}, true, true, "TROCA DE ESPÉCIE", "COBRANÇA BRADESCO", "0,05", "2,50",
       true, 3, {101, 102}},
      // Local company 2 is a branch of 1: both accounts numbered 54321 fit, so the search opens.
      {"31", "3", "2", "54321", {}, true, true, "TROCA DE ESPÉCIE", "COBRANÇA BRADESCO", "0,05", "2,50",
       true, 4, {103}, 4},
      {"31", "3", "7", nullptr, {"Empresa Local não cadastrada!"}, true, true, "TROCA DE ESPÉCIE",
       "COBRANÇA BRADESCO", "0,05", "2,50", false, 0, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.instrucao) + " " + (c.especie ? c.especie : "-") + " " +
                 (c.local ? c.local : "-") + " " + (c.conta ? c.conta : "-"));
    NovoForm();
    kb::ui::ScriptedUi ui;  // every dialog is recorded and answered OK
    if (c.escolhida) ui.ExpectModal("F_PesquisaGlobal2", EscolheNaPesquisa("Chave", c.escolhida));
    kb::ui::ScopedUi scope(ui);
    auto& f = Form();
    Instrucao(c.instrucao);
    if (c.especie) {
      f.Edit_Especie->SetText(c.especie);
      Guard([&] { f.Edit_EspecieExit(); });
    }
    if (c.local) {
      f.EdtEmpresaLocal->SetText(c.local);
      Guard([&] { f.EdtEmpresaLocalExit(); });
    }
    bool resposta = false;
    if (c.conta) {
      f.EdtContaCorrente->SetText(c.conta);
      Guard([&] { resposta = f.ValidaContaCorrente(false); });
    }
    EXPECT_EQ(ui.Messages(), c.mensagens);
    EXPECT_TRUE(ui.Pending().empty());
    EXPECT_EQ(f.pnlContaCorrente->Visible, c.painel_conta);
    EXPECT_EQ(f.pnlMoraMulta->Visible, c.painel_mora);
    EXPECT_EQ(f.Edit_Especie->Enabled, c.especie != nullptr);
    EXPECT_EQ(f.Lb_Instrucao->Caption, c.lb_instrucao);
    EXPECT_EQ(f.Lb_Especie->Caption, c.lb_especie);
    EXPECT_EQ(f.lblMoraDiariaValor->Caption, c.mora);
    EXPECT_EQ(f.lblMultaValor->Caption, c.multa);
    EXPECT_EQ(resposta, c.resposta);
    EXPECT_EQ(f.contaCorrenteSelecionada.getSequencialContaCorrente(), c.chave);
    if (!c.lista.empty()) {
      EXPECT_EQ(Chaves(), c.lista);
    }
    if (c.resposta) {
      EXPECT_EQ(f.lblDescricaoBanco->Caption, "237 - BRADESCO");
      EXPECT_EQ(f.lblDescricaoAgencia->Caption, "1234 - CENTRO");
      EXPECT_EQ(f.EdtContaCorrente->Text, "54321");
      EXPECT_EQ(f.lblDescricaoContaCorrente->Caption, c.chave == 3 ? "COBRANÇA MATRIZ" : "COBRANÇA FILIAL");
    }
  }
}

// A code typed as the local company reaches no statement: it must read as a whole number first.
TEST_F(InstrucaoTest, AQuoteTypedAsLocalCompanyIsAConversionErrorAndNeverSql) {
  auto& f = Form();
  Instrucao("31");
  f.Edit_Especie->SetText("3");
  Guard([&] { f.Edit_EspecieExit(); });
  kb::frame::Data_Base().EnableTrace(true);
  for (const char* typed : {"1' OR '1'='1", "1,5"}) {
    SCOPED_TRACE(typed);
    f.EdtEmpresaLocal->SetText(typed);
    ui_.ExpectMessageContaining(kb::ui::MsgDlgType::Error, "is not a valid integer value");
    Guard([&] { f.EdtEmpresaLocalExit(); });
    f.EdtContaCorrente->SetText("54321");
    ui_.ExpectMessageContaining(kb::ui::MsgDlgType::Error, "is not a valid integer value");
    Guard([&] { f.ValidaContaCorrente(false); });
  }
  for (const auto& e : kb::frame::Data_Base().Trace()) EXPECT_FALSE(kb::Contains(e.sql, "'1'='1")) << e.sql;
}

TEST_F(InstrucaoTest, TheInstructionSearchListsThePermittedCodesUpToTheCompanysParameter) {
  struct Case {
    const char* parametro;
    std::vector<int64_t> codigos;
  };
  const Case kCases[] = {
      {"NULL", {1, 2, 6, 10, 20, 31}},  // 50 answers 2 and 99 is refused: only answers of 1 list
      {"6", {1, 2, 6}},
      {"0", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.parametro);
    Exec(std::string("UPDATE KEMTO_FIN.PARAMETROS SET CODIGO_INSTRUCAO_COBRANCA = ") + c.parametro);
    NovoForm();
    auto& f = Form();
    std::vector<int64_t> listados;
    ui_.ExpectModal("F_PesquisaGlobal2", FormScript()
                                             .Do([&](kb::ui::Form& d) {
                                               auto& q = dynamic_cast<kb::frame::TPesquisaForm&>(d).Query();
                                               for (q.First(); !q.Eof(); q.Next())
                                                 listados.push_back(q.FieldByName("Código").AsInteger());
                                               if (!q.IsEmpty()) q.SetRecNo(2);
                                             })
                                             .Click("B_OK"));
    f.Edit_Instrucao->SetFocus();
    f.KeyDown({0, false, 3});  // F3 opens the instruction search
    EXPECT_EQ(listados, c.codigos);
    // The code chosen goes to the edit, whose exit then runs.
    EXPECT_EQ(f.Lb_Instrucao->Caption, c.codigos.empty() ? "< Nenhum >" : "ABATIMENTO");
  }
}

}  // namespace
}  // namespace kbtest
