// The collection-instruction tests' world: the library loaded with its search dialogs, the
// data module on a database (in memory, or a folder when a second connection must look) with
// the schema and a small receivable side, the clock at 2024-03-15 10:30, and helpers that
// drive the form as the user does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/library.h"
#include "instructions/instrucao_titulo.h"
#include "platform/db/db.h"
#include "platform/variant.h"
#include "support/frame_globals.h"
#include "support/test_ui.h"

namespace kbtest {

// Companies 1 (with its branch 2) and 5, of which the user may work for 1 and 5. Payers 1-3.
// Title kinds 1 "DM" (sent to the bank) and 2 "NP". Species 1 "CA" (no bank), 2 Itaú "CO"
// (0,033 % a day, fine 2), 3 Bradesco "CO" (0,05, 2,5), 4 "CO" without a bank, 5 Bradesco "CO"
// (0,033, 2). Bradesco accounts 3 (company 1) and 4 (company 2), both numbered 54321.
// Instructions 1 (no complement), 2 ("N"), 6 ("D"), 10 ("V"), 20 ("C"), 31 (changes the
// species), 50 (permission answer 2) and 99 (not permitted). Open titles:
//   101 T-101 company 1, branch 1, DM, payer 1, due 01/04/2024, 1000,00, Itaú, origin D,
//       in closed shipment folder 1;
//   102 T-102 company 1, branch 1, DM, payer 2, due 15/04/2024, 250,10, Itaú, origin D;
//   103 T-103 company 1, branch 2, DM, payer 3, due 01/04/2024, 99,99, Itaú, origin D;
//   104 T-104 company 5, branch 5, NP, no payer, due 02/05/2024, 10,00, carteira, origin M;
// and 105, settled.
extern const char* const kInstrucaoFixture;

class InstrucaoTest : public ::testing::Test {
 protected:
  // `pasta`: a database folder (a second connection can open it) instead of memory.
  explicit InstrucaoTest(bool pasta = false);
  ~InstrucaoTest() override;

  kb::db::Connection& connection() { return *connection_; }
  // A second connection to the folder (pasta only).
  std::unique_ptr<kb::db::Connection> OutraConexao() const;
  // A statement through the layer on Data_Base.
  void Exec(const std::string& sql);
  std::vector<std::vector<kb::Variant>> Rows(const std::string& sql);
  kb::Variant Value(const std::string& sql);

  // The form, created and shown (without waiting); the form goes with the test.
  kb::instructions::TF_Instrucao_Titulo& Form();
  // Frees the form: the next Form() creates and shows a new one.
  void NovoForm() { form_.reset(); }
  // Runs a handler as the form's message loop does: the silent abort is dropped, any other
  // error is shown in an error dialog.
  void Guard(const std::function<void()>& handler);
  // The keys ("Chave") of the title list, in its order.
  std::vector<int> Chaves();
  // The search fields set and B_Pesquisa clicked.
  void Pesquisa(const std::string& campo, const std::string& operador, const std::string& valor);
  // The user goes into the edit (the control left runs its exit), types, and leaves it.
  void Digita(kb::ui::Edit* edit, const std::string& texto);
  // The instruction typed and left.
  void Instrucao(const std::string& codigo);
  // A species change: instruction 31, the species, the local company and the account, each
  // typed and left.
  void TrocaEspecie(const std::string& especie, const std::string& local, const std::string& conta);

  kb::testing::TestUi ui_;

 private:
  FrameGlobalsGuard globals_;
  std::filesystem::path dir_;
  std::unique_ptr<kb::db::Connection> connection_;
  std::unique_ptr<kb::frame::Library> library_;
  std::unique_ptr<kb::instructions::TF_Instrucao_Titulo> form_;
};

class InstrucaoPastaTest : public InstrucaoTest {
 protected:
  InstrucaoPastaTest() : InstrucaoTest(true) {}
};

}  // namespace kbtest
