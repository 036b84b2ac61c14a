// The Banco do Brasil (001) CNAB 240 supplier-payment layout, run by
// GeraPagamentoEletronicoBrasil: a writer of the Bradesco family, written as the Bradesco tables
// with Banco do Brasil's differences, with its clearing code, its DARF Simples rate and its item
// checks. Banco Real's writer (real_cnab240.h) is written as its differences from this one.
#pragma once

#include <string>
#include <vector>

#include "record/record.h"
#include "record/row.h"
#include "remittance/bradesco_cnab240.h"
#include "remittance/cnab240.h"

namespace kb::remittance::brasil {

// The layout and its member.
const bradesco::Layout& BrasilLayout();
const cnab240::Bank& BrasilCnab240Bank();

// The clearing code of segment A (018-020), the first rule that applies: "000" for a favoured
// account at Banco do Brasil (the bank, trimmed, is the whole number 1) or an item of modality
// "02", "04" or "05"; the item's codigo_compensacao (cut to 3, upper case, zeros on the left,
// accents folded) when it is not exactly "018"; for "018", "700" (a DOC) when both the document
// value and VALOR_BRUTO are below 5000, else "018".
std::string CodigoCompensacao(const std::string& banco_favorecido, const std::string& modalidade,
                              const std::string& codigo_compensacao, double valor_documento,
                              double valor_bruto);

// The DARF Simples rate of segment N (158-164): the amount over the accumulated gross revenue
// times 10000, rounded to a whole number (a half to the even one), with the mask "0000000" (a
// rate of 8 digits is written whole). Raises Exception when there is no revenue (0), so that no
// infinite or undefined rate is ever written.
std::string AliquotaSimples(double valor, double receita_bruta_acumulada);

// The company reference of segments J, O and N: the item key cut to 20, upper case, blanks to 20,
// accents folded.
record::Value ChaveItem();

// The faults of one item, in the order they are logged (the settled title is the run's check).
std::vector<std::string> BrasilItemFaults(record::Row& item, record::Row& parametro);

// The messages of the item checks of both writers.
namespace mensagem {
inline constexpr const char* kCartaoSalario =
    "Modalidade (cartão salário) deve ser utilizada apenas com o seviço (pagamento de salários)!";
inline constexpr const char* kPoupanca =
    "Modalidade (credito em conta poupança) não deve ser utilizada com o seviço (pagamento de "
    "fornecedor)!";
inline constexpr const char* kTituloDiversos =
    "Modalidade (pagamento título BB/Outros) deve ser utilizada com o seviço (pagamento "
    "diversos)!";
inline constexpr const char* kCampoLivre =
    "Na Modalidade (pagamento título BB/Outros) deve ser informado os dados do Boleto (Campo "
    "Livre)!";
inline constexpr const char* kReceitaBruta =
    "É necessário informar o \"Valor Receita Bruta Acumulada\" na modalidade de pagamento!";
}  // namespace mensagem

}  // namespace kb::remittance::brasil
