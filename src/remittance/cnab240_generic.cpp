// The generic CNAB 240 supplier-payment writer (GeraPagamentoEletronicoCNAB240): the Bradesco
// layout for the bank of the paying account, whatever it is. The bank code, its name and the
// layout versions and density come from the bank register (through Q_Parametro); banks 748 and
// 41 have rules of their own; there are no PIX segments and the W is the reduced one. Each
// difference from the Bradesco tables is one line below.
//
//   Modalities and their details (batch layout version; at bank 748 the register's always):
//     01 03 05 41 43 (and 10 at bank 748)  A, B   (045; bank 41: the register's file version)
//     30 31                                J, J-52 (040)
//     11                                   O [, reduced W] (012)
//     16 17 18                             N      (012)
#include "platform/errors.h"
#include "platform/text.h"
#include "remittance/bradesco_cnab240.h"
#include "remittance/cnab240_febraban.h"

namespace kb::remittance::bradesco {

using namespace record;
using cnab240::Context;

namespace {

bool In(const std::string& m, std::initializer_list<const char*> list) {
  for (const char* c : list)
    if (m == c) return true;
  return false;
}

// The account's bank (Q_Parametro.CODIGO_BANCO as a number).
bool Banco(Row& parametro, double codigo) { return parametro.Float("CODIGO_BANCO") == codigo; }
bool Banco748(Context& ctx) { return Banco(*ctx.parametro, 748); }

std::string ModalidadeLote(Context& ctx) { return ctx.lote->Text("modalidade_pagamento"); }
std::string Modalidade(Context& ctx) { return ctx.arquivo->Text("modalidade_pagamento"); }

// The modalities of the credit batches' headers (layout version and 223-224).
bool LoteDeCredito(const std::string& m) {
  return In(m, {"01", "02", "03", "05", "41", "43", "44", "45", "47"});
}

std::string VersaoLote(Context& ctx) {
  Row& parametro = *ctx.parametro;
  const std::string m = ModalidadeLote(ctx);
  if (Banco(parametro, 748)) return PadLeft(parametro.Text("VERSAO_LEIAUTE_LOTE_PAGFOR"), 3, U'0');
  if (LoteDeCredito(m))
    return Banco(parametro, 41) ? PadLeft(parametro.Text("VERSAO_LEIAUTE_ARQUIVO_PAGFOR"), 3, U'0')
                                : "045";
  if (In(m, {"30", "31"})) return "040";
  if (In(m, {"11", "16", "17", "18", "21", "22", "23", "24"})) return "012";
  throw Exception("Modalidade de pagamento \"" + m + "\" sem registro no arquivo CNAB 240");
}

Kind KindOf(const std::string& m, Row& parametro) {
  if (In(m, {"01", "03", "05", "41", "43"})) return Kind::Credit;
  if (m == "10" && Banco(parametro, 748)) return Kind::Credit;
  if (In(m, {"30", "31"})) return Kind::Boleto;
  if (m == "11") return Kind::Bill;
  if (In(m, {"16", "17", "18"})) return Kind::Tax;
  return Kind::None;
}

// The account's bank at 001-003.
const Value kBanco = Q_Parametro("codigo_banco") | Z(3);
Record ComBanco(const Record& record) { return Override(record, {{"001-003", kBanco}}); }

Layout MakeGeneric() {
  const Layout& b = BradescoLayout();
  Layout l;
  l.header_arquivo = Override(b.header_arquivo, {
      {"001-003", kBanco},
      {"103-132", Q_Parametro("BANCO") | Cut(30) | Upper | S(30) | Folded},
      {"164-166", Q_Parametro("VERSAO_LEIAUTE_ARQUIVO_PAGFOR") | Z(3)},
      {"167-171", Q_Parametro("DENSIDADE_GRAVACAO_PAGFOR") | Z(5)},
  });
  l.header_lote = Override(b.header_lote, {
      {"001-003", kBanco},
      {"014-016", Fn(VersaoLote)},
      {"033-052", Q_Parametro("codigo_convenio_pagamento") | Cut(9) | Z(9) | S(20)},
      {"223-224", When([](Context& ctx) { return LoteDeCredito(ModalidadeLote(ctx)); }, "01",
                       Blanks())},
  });
  l.trailer_lote = ComBanco(b.trailer_lote);
  l.trailer_arquivo = ComBanco(b.trailer_arquivo);
  l.segmento_a = Override(b.segmento_a, {
      {"001-003", kBanco},
      {"018-020", Q_Arquivo("CODIGO_COMPENSACAO") | Z(3)},
      {"218-219", Q_Arquivo("COMP_TIPO_SERVICO") | Z(2)},
      {"220-224", Q_Arquivo("finalidade_doc") | Z(5)},
      {"225-226", When([](Context& ctx) { return !Banco748(ctx) && In(Modalidade(ctx), {"41", "43"}); },
                       Fn([](Context& ctx) {
                         const std::string tipo = ctx.arquivo->Text("tipo_conta_titulo_pagar");
                         return std::string(tipo == "02" || tipo == "12" ? "PP" : "CC");
                       }),
                       Blanks())},
  });
  l.segmento_b = Override(b.segmento_b, {
      {"001-003", kBanco},
      {"196-210", When(Banco748, Amount(15, Num(Q_Arquivo("MULTA"))), Zeros())},
      {"227-232", Zeros()},
      {"233-240", When(Banco748, Q_Arquivo("CODIGO_ISPB") | Z(8), Blanks())},
  });
  l.segmento_j = ComBanco(b.segmento_j);
  l.segmento_j52 = Override(b.segmento_j52, {
      {"001-003", kBanco},
      {"016-017", When(Banco748, "01", "00")},
  });
  l.segmento_o = ComBanco(b.segmento_o);
  l.segmento_w = febraban::SegmentoWReduzido(Q_Pagamento("codigo_banco") | Cut(3) | Z(3));
  for (const char* m : {"16", "17", "18"}) l.segmentos_n.emplace_back(m, febraban::SegmentoN(kBanco, m));
  l.kind = KindOf;
  l.faults = GenericItemFaults;
  return l;
}

}  // namespace

const Layout& GenericLayout() {
  static const Layout layout = MakeGeneric();
  return layout;
}

const cnab240::Bank& GenericCnab240Bank() {
  static const FamilyBank bank(GenericLayout());
  return bank;
}

std::vector<std::string> GenericItemFaults(Row& row, Row& parametro) {
  using namespace mensagem;
  const ItemView item(row);
  std::vector<std::string> faults;
  auto fault = [&faults](bool failed, const std::string& message) {
    if (failed) faults.push_back(message);
  };
  const bool banco_748 = Banco(parametro, 748);
  const std::string banco_conta = parametro.Text("codigo_banco");
  // A modality the file has no records for, or an item without a purpose, would be left out.
  fault(item.ModalidadeVazia() || KindOf(item.modalidade, parametro) == Kind::None, kModalidade);
  fault(item.finalidade.empty(), kFinalidade);
  fault(item.ModalidadeEm({"01", "03", "05", "41", "43", "30", "31"}) && item.banco.empty(),
        kBancoFornecedor);
  fault(item.modalidade == "02" && (item.agencia.empty() || item.digito_agencia.empty()),
        kAgencia);
  fault(item.ModalidadeEm({"01", "03", "05", "41", "43"}) && !item.ContaCompleta(),
        kContaCompleta);
  fault(item.modalidade == "31" && item.banco_237 && Vazio(row, "carteira"), kCarteira);
  fault(item.modalidade == "31" && CodigoBarrasIncompleto(item), kCodigoBarras);
  fault(item.modalidade == "31" && Vazio(row, "fator_vencimento"), kFator);
  fault(banco_748 && item.modalidade == "41" && Vazio(row, "CODIGO_ISPB"),
        "O campo \"Código ISPB\" Identificação do Banco no SPB  não pode ser zero, para títulos "
        "com modalidade pagamento 41!");
  fault(NumeroTituloInvalido(item), kNumeroTitulo);
  // The account's register: logged for every item.
  fault(Vazio(parametro, "VERSAO_LEIAUTE_ARQUIVO_PAGFOR") ||
            Vazio(parametro, "DENSIDADE_GRAVACAO_PAGFOR"),
        "Os campos \"Versão Layout Arquivo\" e \"Densidade Gravação Remessa\" não estão "
        "preenchidos corretamente no Cadastro do Banco " + banco_conta);
  fault(banco_748 && Vazio(parametro, "VERSAO_LEIAUTE_LOTE_PAGFOR"),
        "O campo \"Versão Layout Lote\" não está preenchido corretamente no Cadastro do Banco " +
            banco_conta);
  return faults;
}

}  // namespace kb::remittance::bradesco
