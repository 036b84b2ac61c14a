// The Bradesco (237) CNAB 240 supplier-payment layout, with PIX transfers, run by
// GeraPagamentoEletronicoBradescoCNAB240; and the generic CNAB 240 writer built on it
// (GeraPagamentoEletronicoCNAB240), which takes the bank code, name and versions from the
// paying account's bank register. Both are one member class over a table of records and rules.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "record/record.h"
#include "record/row.h"
#include "remittance/cnab240.h"

namespace kb::remittance::bradesco {

// The records an item of a batch gets, by the batch's modality.
enum class Kind {
  None,    // the layout has no record for the modality (the item checks refuse it)
  Credit,  // A, B
  Pix,     // A, B, J, J-52 in their PIX forms
  Boleto,  // J, J-52
  Bill,    // O, then W for an FGTS payment (pagamento_fgts = 1)
  Tax,     // N in the form of the modality
};

// A writer of the family as data: its record tables and its rules.
struct Layout {
  record::Record header_arquivo, header_lote, trailer_lote, trailer_arquivo;
  record::Record segmento_a, segmento_b;          // credit to an account
  record::Record segmento_a_pix, segmento_b_pix;  // PIX transfer (by key or QR code)
  record::Record segmento_j, segmento_j_pix;      // boleto; PIX (a bar code of zeros)
  record::Record segmento_j52, segmento_j52_pix_chave, segmento_j52_pix_qrcode;
  record::Record segmento_o, segmento_w;
  // Segment N by batch modality.
  std::vector<std::pair<std::string, record::Record>> segmentos_n;
  // What an item of the batch modality gets, for the account (the row of Q_Parametro).
  Kind (*kind)(const std::string& modalidade, record::Row& parametro) = nullptr;
  // The item's faults, in the order they are logged (the settled title is the run's check).
  std::vector<std::string> (*faults)(record::Row& item, record::Row& parametro) = nullptr;
};

// The member of the CNAB 240 structure for a layout of the family.
class FamilyBank : public cnab240::Bank {
 public:
  explicit FamilyBank(const Layout& layout) : layout_(layout) {}
  cnab240::BatchCondition Condition() const override {
    return cnab240::BatchCondition::ModalityFirst;
  }
  const record::Record& FileHeader() const override { return layout_.header_arquivo; }
  const record::Record& BatchHeader() const override { return layout_.header_lote; }
  const record::Record& FileTrailer() const override { return layout_.trailer_arquivo; }
  const record::Record& BatchTrailer(const cnab240::Context&) const override {
    return layout_.trailer_lote;
  }
  void WorkOutAmounts(cnab240::Context& ctx) const override;
  void WriteItem(cnab240::Writer& writer, cnab240::Context& ctx) const override;
  using cnab240::Bank::ItemFaults;
  std::vector<std::string> ItemFaults(record::Row& item, record::Row& parametro) const override {
    return layout_.faults(item, parametro);
  }
  const Layout& layout() const { return layout_; }

 private:
  const Layout& layout_;
};

// The Bradesco layout and its member.
const Layout& BradescoLayout();
const cnab240::Bank& BradescoCnab240Bank();
// The generic layout (the Bradesco layout with its differences) and its member.
const Layout& GenericLayout();
const cnab240::Bank& GenericCnab240Bank();

// Every record table of a layout, by name (for the tests that check their positions).
std::vector<std::pair<std::string, const record::Record*>> RecordsOf(const Layout& layout);

// The faults of each writer's item checks.
std::vector<std::string> BradescoItemFaults(record::Row& item, record::Row& parametro);
std::vector<std::string> GenericItemFaults(record::Row& item, record::Row& parametro);

// The messages of the item checks.
namespace mensagem {
inline constexpr const char* kModalidade = "Modalidade de pagamento inválida ou não preenchida!";
inline constexpr const char* kFinalidade = "\"Tipo de Serviço\" inválido ou não preenchido!";
inline constexpr const char* kBancoFornecedor = "Código banco fornecedor incorreto!";
inline constexpr const char* kContaCompleta =
    "Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!";
inline constexpr const char* kAgencia = "Verifique a Agencia e dígito da Agência!";
inline constexpr const char* kConta =
    "Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!";
inline constexpr const char* kCarteira =
    "O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!";
inline constexpr const char* kNossoNumero =
    "O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!";
inline constexpr const char* kNumeroTitulo =
    "Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não "
    "é válido!";
inline constexpr const char* kCodigoBarras =
    "A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!";
inline constexpr const char* kFator =
    "O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!";
}  // namespace mensagem

// What the item checks of both writers read, trimmed as they compare it.
struct ItemView {
  explicit ItemView(record::Row& item);
  std::string tipo, modalidade, finalidade, banco, agencia, digito_agencia, conta, digito_conta;
  bool banco_237;  // codigo_banco_fornecedor, trimmed, as a whole number is 237
  // Agency, its digit, account and its digit all filled.
  bool ContaCompleta() const;
  bool ModalidadeVazia() const;  // empty after trimming
  bool ModalidadeEm(std::initializer_list<const char*> modalidades) const;
  record::Row& row;
};
// The bar code of a modality 31 item does not read: its free field (its nosso número for a
// boleto of bank 237) of 4 characters or fewer, or no stored digit, or no currency index.
bool CodigoBarrasIncompleto(const ItemView& item);
// The title number of a title of modality 01 and document type 01 or 03 is no number: its first
// 10 characters, less their first "-" and then their first "/", do not read as a number.
bool NumeroTituloInvalido(const ItemView& item);
// The column is empty after trimming.
bool Vazio(record::Row& item, const char* column);

}  // namespace kb::remittance::bradesco
