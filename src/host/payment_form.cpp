// The host's payment form and password dialog: the SQL with which the ERP's host opens the
// payment, the account's parameters, the items, the day's remittance number and the batches.
#include "host/payment_form.h"

#include <iterator>

#include "platform/format.h"

namespace kb::host {

namespace {

// One column of the item query: its name and its expression for a payable-title item (aliases
// I item, T title, F supplier, P payment, PP account parameters, BF payee's bank) and for a
// transfer item (X transfer, F supplier when named, P, PP, BF).
struct ItemColumn {
  const char* name;
  const char* titulo;
  const char* transferencia;
};

// Whole days from the title's due date to the payment date, when late; else 0. Both as Julian
// day numbers: the payment date's once for the query, the due date's stored with the title.
#define KB_DIA_PAGAMENTO "CAST(TO_CHAR(:DATA_PAGAMENTO, 'J') AS INTEGER)"
#define KB_DIAS_ATRASO                                                        \
  "(CASE WHEN " KB_DIA_PAGAMENTO " > T.DIA_VENCIMENTO THEN " KB_DIA_PAGAMENTO \
  " - T.DIA_VENCIMENTO ELSE 0 END)"

// SQLite runs the two parts as one compound query read in place (no copy of every row) only when
// each column has the same affinity in both: a transfer's column that is NULL, or that fills a
// title's computed column, is cast or wrapped to match the title's.
#define KB_NULL_TEXT "CAST(NULL AS VARCHAR2(4000))"
#define KB_NULL_DATE "CAST(NULL AS DATE)"
#define KB_ANY(column) "COALESCE(" column ", NULL)"
// The favoured party's inscription (digits, 14), its bank's ISPB code (8) and account type (2).
#define KB_INFORMACAO_PIX(inscricao, tipo_conta)                                               \
  "(LPAD(REPLACE(REPLACE(REPLACE(REPLACE(COALESCE(" inscricao ", '0'), '.', ''), '/', ''), "   \
  "'-', ''), ' ', ''), 14, '0') || LPAD(COALESCE(BF.CODIGO_ISPB, '0'), 8, '0') || "             \
  "LPAD(COALESCE(" tipo_conta ", '01'), 2, '0'))"

// The digits of a CPF or CNPJ as typed, and the 15 characters of a CPF in Bradesco's Pag-For
// form: its first nine digits, "0000" and its two check digits. A natural person's CPF is
// given in that form, anyone else's number as its digits, both from the column the run
// checks, so the number checked is the number written.
#define KB_DIGITOS(column) \
  "REPLACE(REPLACE(REPLACE(REPLACE(" column ", '.', ''), '-', ''), '/', ''), ' ', '')"
#define KB_CPF_PAGFOR(tipo, column)                                                      \
  "CASE WHEN " tipo " = 'F' THEN SUBSTR(" KB_DIGITOS(column) ", 1, 9) || '0000' || "      \
  "SUBSTR(" KB_DIGITOS(column) ", 10, 2) ELSE " KB_DIGITOS(column) " END"

#define KB_DESCRICAO_MODALIDADE(item)                                                            \
  "CASE WHEN " item ".MODALIDADE_PAGAMENTO IN ('02', '03', '04') THEN "                            \
  "(SELECT M.DESCRICAO FROM KEMTO_FIN.MODALIDADE_PAGAMENTO_BANCO M "                                \
  "JOIN KEMTO_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = P.SEQUENCIAL_CONTA_CORRENTE "    \
  "JOIN KEMTO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "                        \
  "WHERE M.CODIGO_BANCO = A.CODIGO_BANCO AND M.MODALIDADE_PAGAMENTO = " item ".MODALIDADE_PAGAMENTO) END"

const ItemColumn kItemColumns[] = {
    {"TIPO", "'D'", "'T'"},
    {"SEQUENCIAL_ITEM_PAGAMENTO", "I.SEQUENCIAL_ITEM_PAGAMENTO", "X.ID_ITEM_PAGAMENTO_TRANSF"},
    {"SEQUENCIAL_PAGAMENTO", "I.SEQUENCIAL_PAGAMENTO", "X.SEQUENCIAL_PAGAMENTO"},
    {"SEQUENCIAL_TITULO_PAGAR", "I.SEQUENCIAL_TITULO_PAGAR", "CAST(0 AS INTEGER)"},
    {"ID_TITULO_PAGAR_MODALIDADE", "I.ID_TITULO_PAGAR_MODALIDADE", "CAST(NULL AS INTEGER)"},
    {"CODIGO_FORNECEDOR", "T.CODIGO_FORNECEDOR", "CAST(COALESCE(X.CODIGO_FORNECEDOR, 0) AS INTEGER)"},
    {"MODALIDADE_PAGAMENTO", "I.MODALIDADE_PAGAMENTO", "X.MODALIDADE_PAGAMENTO"},
    {"FINALIDADE_DOC", "I.FINALIDADE_DOC", "X.FINALIDADE_DOC"},
    {"TIPO_DOCUMENTO", "I.TIPO_DOCUMENTO", "X.TIPO_DOCUMENTO"},
    {"INDICATIVO_FORMA_PAGAMENTO", "I.INDICATIVO_FORMA_PAGAMENTO", KB_NULL_TEXT},
    // Dates. The due date of a transfer is the payment date.
    {"DATA_VENCIMENTO_SEM_FORMATO", "T.DATA_VENCIMENTO", "P.DATA_PAGAMENTO"},
    {"DATA_PAGAMENTO_SEM_FORMATO", "P.DATA_PAGAMENTO", "P.DATA_PAGAMENTO"},
    {"DATA_VENCIMENTO_ORIGINAL", "T.DATA_VENCIMENTO_ORIGINAL", KB_NULL_DATE},
    {"DATA_DESCONTO1", "T.DATA_DESCONTO1", KB_NULL_DATE},
    // The supplier.
    {"CGC_FORNECEDOR", "F.CGC", "X.CNPJ_FAVORECIDO"},
    {"CPF_FORNECEDOR", KB_CPF_PAGFOR("F.TIPO_PESSOA", "F.CGC"),
     KB_CPF_PAGFOR("X.TIPO_PESSOA_FAVORECIDO", "X.CNPJ_FAVORECIDO")},
    {"TIPO_PESSOA", "F.TIPO_PESSOA", "X.TIPO_PESSOA_FAVORECIDO"},
    {"RAZAO_SOCIAL_FORNECEDOR", "F.RAZAO_SOCIAL", "X.RAZAO_SOCIAL_FAVORECIDO"},
    {"ENDERECO_FORNECEDOR",
     "F.ENDERECO || CASE WHEN F.NUMERO_ENDERECO IS NOT NULL THEN ', ' || F.NUMERO_ENDERECO ELSE '' END",
     KB_ANY("X.ENDERECO")},
    {"BAIRRO_FORNECEDOR", "F.BAIRRO", "X.BAIRRO"},
    {"CIDADE_FORNECEDOR", "F.CIDADE", "X.CIDADE"},
    {"CEP_FORNECEDOR", "F.CEP", "X.CEP"},
    {"UF_FORNECEDOR", "F.UF", "X.UF"},
    {"FONE_FORNECEDOR", "F.FONE", "F.FONE"},
    {"EMAIL_FORNECEDOR", "F.EMAIL", "CAST(COALESCE(X.EMAIL, F.EMAIL) AS VARCHAR2(4000))"},
    // The favoured party: the supplier unless the item names another payee.
    {"TIPO_PESSOA_FAVORECIDO", "COALESCE(I.TIPO_PESSOA_FAVORECIDO, F.TIPO_PESSOA)", KB_ANY("X.TIPO_PESSOA_FAVORECIDO")},
    {"CNPJ_FAVORECIDO", "COALESCE(I.CNPJ_FAVORECIDO, F.CGC)", KB_ANY("X.CNPJ_FAVORECIDO")},
    {"CPF_FAVORECIDO",
     KB_CPF_PAGFOR("COALESCE(I.TIPO_PESSOA_FAVORECIDO, F.TIPO_PESSOA)", "COALESCE(I.CNPJ_FAVORECIDO, F.CGC)"),
     KB_CPF_PAGFOR("X.TIPO_PESSOA_FAVORECIDO", "X.CNPJ_FAVORECIDO")},
    {"RAZAO_SOCIAL_FAVORECIDO", "COALESCE(I.RAZAO_SOCIAL_FAVORECIDO, F.RAZAO_SOCIAL)", KB_ANY("X.RAZAO_SOCIAL_FAVORECIDO")},
    // The payee's bank account; for a boleto the bank is the one of its bar code.
    {"CODIGO_BANCO_FORNECEDOR",
     "CASE WHEN I.CODIGO_BARRA IS NOT NULL THEN TO_NUMBER(SUBSTR(I.CODIGO_BARRA, 1, 3)) ELSE F.CODIGO_BANCO END",
     KB_ANY("X.CODIGO_BANCO")},
    {"NOME_BANCO_FORNECEDOR", "BF.NOME", "BF.NOME"},
    {"CODIGO_ISPB", "BF.CODIGO_ISPB", "BF.CODIGO_ISPB"},
    {"CODIGO_AGENCIA_FORNECEDOR", "F.CODIGO_AGENCIA", "X.CODIGO_AGENCIA"},
    {"DIGITO_AGENCIA_FORNECEDOR", "F.DIGITO_AGENCIA", "X.DIGITO_AGENCIA"},
    {"CONTA_CORRENTE", "F.CONTA_CORRENTE", "X.CONTA_CORRENTE"},
    {"DIGITO_CONTA_CORRENTE", "F.DIGITO_CONTA_CORRENTE", "X.DIGITO_CONTA_CORRENTE"},
    {"TIPO_CONTA", "F.TIPO_CONTA", KB_NULL_TEXT},
    {"TIPO_CHAVE", "COALESCE(I.TIPO_CHAVE, F.TIPO_CHAVE)", KB_ANY("X.TIPO_CHAVE")},
    {"CHAVE_PIX", "COALESCE(I.CHAVE_PIX, F.CHAVE_PIX)", KB_ANY("X.CHAVE_PIX")},
    {"PIX_QRCODE", "I.PIX_QRCODE", KB_NULL_TEXT},
    // The payer (the company) and the drawer of a boleto.
    {"TIPO_PESSOA_PAGADOR", "CASE WHEN PP.TIPO_INSCRICAO_EMPRESA = 1 THEN 'F' ELSE 'J' END",
     "CASE WHEN PP.TIPO_INSCRICAO_EMPRESA = 1 THEN 'F' ELSE 'J' END"},
    {"CNPJ_CPF_PAGADOR", "PP.CNPJ_EMPRESA", "PP.CNPJ_EMPRESA"},
    {"RAZAO_SOCIAL_PAGADOR", "PP.RAZAO_SOCIAL_EMPRESA", "PP.RAZAO_SOCIAL_EMPRESA"},
    {"TIPO_PESSOA_SACADOR", "I.TIPO_PESSOA_SACADOR", KB_NULL_TEXT},
    {"CNPJ_CPF_SACADOR", "I.CNPJ_CPF_SACADOR", KB_NULL_TEXT},
    {"RAZAO_SOCIAL_SACADOR", "I.RAZAO_SOCIAL_SACADOR", KB_NULL_TEXT},
    // The title.
    {"NUMERO_TITULO", "T.NUMERO_TITULO", KB_NULL_TEXT},
    {"NOSSO_NUMERO", "T.NOSSO_NUMERO", KB_NULL_TEXT},
    {"NUMERO_TITULO_BANCO", "T.NUMERO_TITULO_BANCO", KB_NULL_TEXT},
    // Amounts. DIAS_ATRASO: whole days from the due date to the payment date, when late.
    {"VALOR_BRUTO", "I.VALOR_BRUTO", "X.VALOR"},
    {"VALOR_DOCUMENTO",
     "CASE WHEN I.CODIGO_BARRA IS NOT NULL THEN TO_NUMBER(SUBSTR(I.CODIGO_BARRA, 10, 10)) / 100 ELSE I.VALOR_BRUTO END",
     KB_ANY("X.VALOR")},
    {"DESPESAS", "COALESCE(T.DESPESAS, 0)", "0"},
    {"DIAS_ATRASO", KB_DIAS_ATRASO, "0"},
    {"MULTA", "CASE WHEN " KB_DIAS_ATRASO " > 0 THEN COALESCE(T.MULTA, 0) ELSE 0 END", "0"},
    {"MORA_DIARIA", "COALESCE(T.MORA_DIARIA, 0)", "0"},
    {"VALOR_MORA", "ROUND(" KB_DIAS_ATRASO " * COALESCE(T.MORA_DIARIA, 0), 2)", "0"},
    {"ABATIMENTO", "COALESCE(T.ABATIMENTO, 0)", "0"},
    {"DESCONTO", "COALESCE(T.DESCONTO, 0)", "0"},
    {"TIPO_DESCONTO", "T.TIPO_DESCONTO", KB_NULL_TEXT},
    {"DESCONTO_DIARIO", "COALESCE(T.DESCONTO_DIARIO, 0)", "0"},
    // The boleto (payable by bar code) and its parts.
    {"LINHA_DIGITAVEL_BOLETO", "I.LINHA_DIGITAVEL_BOLETO", KB_NULL_TEXT},
    {"CODIGO_BARRA_BOLETO", "I.CODIGO_BARRA", KB_NULL_TEXT},
    {"DIGITO_CODIGO_BARRA", "SUBSTR(I.CODIGO_BARRA, 5, 1)", "NULL"},
    {"FATOR_VENCIMENTO", "SUBSTR(I.CODIGO_BARRA, 6, 4)", "NULL"},
    {"CAMPO_LIVRE", "SUBSTR(I.CODIGO_BARRA, 20, 25)", "NULL"},
    // Taxes and utility bills.
    {"CODIGO_PARAMETRO_PAG_INSS", "I.CODIGO_PARAMETRO_PAG_INSS", KB_NULL_TEXT},
    {"CODIGO_RECEITA_TRIBUTO", "I.CODIGO_RECEITA_TRIBUTO", KB_NULL_TEXT},
    {"TIPO_CONTRIBUINTE", "I.TIPO_CONTRIBUINTE", KB_NULL_TEXT},
    {"ID_CONTRIBUINTE", "I.ID_CONTRIBUINTE", KB_NULL_TEXT},
    {"NOME_CONTRIBUINTE", "I.NOME_CONTRIBUINTE", KB_NULL_TEXT},
    {"EXERCICIO", "I.EXERCICIO", KB_NULL_TEXT},
    {"NUMERO_REFERENCIA_TRIBUTO", "I.NUMERO_REFERENCIA_TRIBUTO", KB_NULL_TEXT},
    {"VALOR_RECEITA_BRUTA_ACUMULADA", "COALESCE(I.VALOR_RECEITA_BRUTA_ACUMULADA, 0)", "0"},
    {"INSCRICAO_ESTADUAL_TRIBUTO", "I.INSCRICAO_ESTADUAL_TRIBUTO", KB_NULL_TEXT},
    {"CODIGO_DIVIDA_ATIVA", "I.CODIGO_DIVIDA_ATIVA", KB_NULL_TEXT},
    {"NUMERO_PARCELA_NOTIFICACAO", "I.NUMERO_PARCELA_NOTIFICACAO", KB_NULL_TEXT},
    {"RENAVAM", "I.RENAVAM", KB_NULL_TEXT},
    {"UNIDADE_FEDERATIVA", "I.UNIDADE_FEDERATIVA", KB_NULL_TEXT},
    {"CODIGO_MUNICIPIO", "I.CODIGO_MUNICIPIO", KB_NULL_TEXT},
    {"PLACA", "I.PLACA", KB_NULL_TEXT},
    {"VALOR_HONORARIO", "COALESCE(I.VALOR_HONORARIO, 0)", "0"},
    // The Bradesco family's CNAB 240 writers. The boleto's fee; the account type of a title;
    // the wallet of a Bradesco boleto (bar code 24-25) or of an HSBC one (42-43 of a registered
    // boleto, which ends in "1"; "CNR" for the unregistered kind, which ends in "2"), for the
    // checks of the writers that pay them; the currency of a boleto (bar code 4,
    // "9" for reais, which every payment is in); the PIX data of the favoured party (its
    // 14-digit inscription, its bank's ISPB code and its account type, "01" unless the
    // register says otherwise); what the generic writer sends of its own; tax and FGTS
    // complements; the dates of a bill paid by its bar code.
    {"TAXA_BOLETO", "COALESCE(T.TAXA_BOLETO, 0)", "0"},
    {"TIPO_CONTA_TITULO_PAGAR", "COALESCE(T.TIPO_CONTA, F.TIPO_CONTA)", KB_ANY("NULL")},
    {"CARTEIRA",
     "CASE SUBSTR(I.CODIGO_BARRA, 1, 3) WHEN '237' THEN SUBSTR(I.CODIGO_BARRA, 24, 2) "
     "WHEN '399' THEN CASE SUBSTR(I.CODIGO_BARRA, 44, 1) WHEN '2' THEN 'CNR' "
     "ELSE SUBSTR(I.CODIGO_BARRA, 42, 2) END END",
     KB_ANY("NULL")},
    {"CODIGO_INDICE", "COALESCE(SUBSTR(I.CODIGO_BARRA, 4, 1), '9')", "'9'"},
    {"INFORMACAO_PIX", KB_INFORMACAO_PIX("COALESCE(I.CNPJ_FAVORECIDO, F.CGC)", "F.TIPO_CONTA"),
     KB_INFORMACAO_PIX("X.CNPJ_FAVORECIDO", "NULL")},
    {"CODIGO_COMPENSACAO", "I.CODIGO_COMPENSACAO", KB_NULL_TEXT},
    {"COMP_TIPO_SERVICO", "I.COMP_TIPO_SERVICO", KB_NULL_TEXT},
    {"VALOR_OUTRAS_ENTIDADES", "COALESCE(I.VALOR_OUTRAS_ENTIDADES, 0)", "0"},
    {"PAGAMENTO_FGTS", "COALESCE(I.PAGAMENTO_FGTS, 0)", "0"},
    {"ID_FGTS", "I.ID_FGTS", KB_NULL_TEXT},
    {"NUMERO_LACRE_CONECT_SOCIAL", "I.NUMERO_LACRE_CONECT_SOCIAL", KB_NULL_TEXT},
    {"DIGITO_LACRE_CONECT_SOCIAL", "I.DIGITO_LACRE_CONECT_SOCIAL", KB_NULL_TEXT},
    {"DATA_VENCIMENTO_BOLETO", "T.DATA_VENCIMENTO", "P.DATA_PAGAMENTO"},
    {"DATA_PAGAMENTO_BOLETO", "P.DATA_PAGAMENTO", "P.DATA_PAGAMENTO"},
    // Bradesco Pag-For, Safra and Citibank. A favoured party is named by the item itself (the
    // columns above default to the supplier), and always by a transfer. Dates as Pag-For writes
    // them (YYYYMMDD). The currency code of a boleto is at position 4 of its bar code.
    {"FAVORECIDO_INFORMADO", "CASE WHEN I.RAZAO_SOCIAL_FAVORECIDO IS NOT NULL THEN 1 ELSE 0 END", "1"},
    {"DATA_VENCIMENTO", "TO_CHAR(T.DATA_VENCIMENTO, 'YYYYMMDD')", "TO_CHAR(P.DATA_PAGAMENTO, 'YYYYMMDD')"},
    {"DATA_EMISSAO", "TO_CHAR(T.DATA_EMISSAO, 'YYYYMMDD')", "NULL"},
    {"DATA_DESCONTO", "TO_CHAR(T.DATA_DESCONTO1, 'YYYYMMDD')", "NULL"},
    {"CODIGO_RASTREAMENTO", "TM.CODIGO_RASTREAMENTO", KB_NULL_TEXT},
    {"RECONHECIMENTO_DIVIDA", "TM.RECONHECIMENTO_DIVIDA", KB_NULL_TEXT},
    {"CODIGO_MOTIVO_ALEGACAO", "TM.CODIGO_MOTIVO_ALEGACAO", KB_NULL_TEXT},
    {"MOEDA", "SUBSTR(I.CODIGO_BARRA, 4, 1)", "NULL"},
    {"ORIGEM", "T.ORIGEM", KB_NULL_TEXT},
    {"INSTRUCAO", "I.INSTRUCAO", KB_NULL_TEXT},
    {"HORA_CONSULTA_SALDO", "I.HORA_CONSULTA_SALDO", KB_NULL_TEXT},
    {"CODIGO_FILIAL", "I.CODIGO_FILIAL", KB_NULL_TEXT},
    // Unibanco. The name of the item's modality in the register of its payment's bank, for the
    // checks that name it (only those of the modalities they name look it up).
    {"DESCRICAO_MODALIDADE", KB_DESCRICAO_MODALIDADE("I"), KB_DESCRICAO_MODALIDADE("X")},
    // Santander and HSBC. The note segment A carries to the payee and the vehicle's new
    // RENAVAM (Santander); the payee's account as HSBC's segment A writes it, the supplier's
    // registered account and its digit.
    {"OBSERVACAO_PAGFOR", "I.OBSERVACAO_PAGFOR", KB_NULL_TEXT},
    {"NOVO_RENAVAM", "I.NOVO_RENAVAM", KB_NULL_TEXT},
    {"CONTA_CORRENTE_HSBC", "F.CONTA_CORRENTE", "X.CONTA_CORRENTE"},
    {"DIGITO_CONTA_CORRENTE_HSBC", "F.DIGITO_CONTA_CORRENTE", "X.DIGITO_CONTA_CORRENTE"},
};

std::string SelectList(bool titulo) {
  std::string s;
  for (const ItemColumn& c : kItemColumns) {
    if (!s.empty()) s += ",\n         ";
    s += std::string(titulo ? c.titulo : c.transferencia) + " " + c.name;
  }
  return s;
}

// The payment's total and number of items, the same on every row whatever condition follows.
const char* const kTotais =
    "                       (SELECT COALESCE(SUM(I2.VALOR_BRUTO), 0) FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO I2\n"
    "                         WHERE I2.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO) +\n"
    "                       (SELECT COALESCE(SUM(X2.VALOR), 0) FROM KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA X2\n"
    "                         WHERE X2.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO) VALOR_TOTAL,\n"
    "                       (SELECT COUNT(*) FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO I3\n"
    "                         WHERE I3.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO) +\n"
    "                       (SELECT COUNT(*) FROM KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA X3\n"
    "                         WHERE X3.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO) QTD_PAGAMENTOS";

// The items of the payment under the alias V: the payable-title items by key, then the transfers
// by key. The caller may add a condition on V after it; the engine takes it into both parts, so
// a batch reads only its own items.
std::string ItemsSql() {
  return
      "SELECT V.*\n"
      "  FROM (SELECT " + SelectList(true) + ",\n" + kTotais + "\n"
      "          FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO I\n"
      "          JOIN KEMTO_FIN.PAGAMENTO_ELETRONICO P ON P.SEQUENCIAL_PAGAMENTO = I.SEQUENCIAL_PAGAMENTO\n"
      "          LEFT JOIN KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO PP ON PP.SEQUENCIAL_CONTA_CORRENTE = P.SEQUENCIAL_CONTA_CORRENTE\n"
      "          LEFT JOIN KEMTO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_PAGAR\n"
      "          LEFT JOIN KEMTO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
      "          LEFT JOIN KEMTO_FIN.BANCO BF ON BF.CODIGO_BANCO = F.CODIGO_BANCO\n"
      "          LEFT JOIN KEMTO_FIN.TITULO_PAGAR_MODALIDADE TM ON TM.ID_TITULO_PAGAR_MODALIDADE = I.ID_TITULO_PAGAR_MODALIDADE\n"
      "         WHERE I.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO\n"
      "        UNION ALL\n"
      "        SELECT " + SelectList(false) + ",\n" + kTotais + "\n"
      "          FROM KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA X\n"
      "          JOIN KEMTO_FIN.PAGAMENTO_ELETRONICO P ON P.SEQUENCIAL_PAGAMENTO = X.SEQUENCIAL_PAGAMENTO\n"
      "          LEFT JOIN KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO PP ON PP.SEQUENCIAL_CONTA_CORRENTE = P.SEQUENCIAL_CONTA_CORRENTE\n"
      "          LEFT JOIN KEMTO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = X.CODIGO_FORNECEDOR\n"
      "          LEFT JOIN KEMTO_FIN.BANCO BF ON BF.CODIGO_BANCO = X.CODIGO_BANCO\n"
      "         WHERE X.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO) V\n";
}

const char* const kPagamentoSql =
    "SELECT P.SEQUENCIAL_PAGAMENTO, P.DATA_PAGAMENTO, P.NUMERO_PAGAMENTO,\n"
    "       P.SEQUENCIAL_CONTA_CORRENTE, P.NOME_ARQUIVO, P.SITUACAO, P.REMESSA_PIX,\n"
    "       COALESCE(PP.RAZAO_SOCIAL_EMPRESA, E.RAZAO_SOCIAL) RAZAO_SOCIAL_EMPRESA,\n"
    "       B.CODIGO_BANCO, B.NOME NOME_BANCO, COALESCE(PP.LEIAUTE_PAGFOR, B.LEIAUTE_PAGFOR) LEIAUTE_PAGFOR,\n"
    "       TO_CHAR(P.DATA_PAGAMENTO, 'YYYYMMDD') DATA_PAGAMENTO_ARQUIVO\n"
    "  FROM KEMTO_FIN.PAGAMENTO_ELETRONICO P\n"
    "  LEFT JOIN KEMTO_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = P.SEQUENCIAL_CONTA_CORRENTE\n"
    "  LEFT JOIN KEMTO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA\n"
    "  LEFT JOIN KEMTO_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO\n"
    "  LEFT JOIN KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO PP ON PP.SEQUENCIAL_CONTA_CORRENTE = P.SEQUENCIAL_CONTA_CORRENTE\n"
    "  LEFT JOIN KEMTO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    " WHERE P.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO\n";

// The account's parameters; agency and account as the parameters register them for the bank,
// else as the account register holds them.
const char* const kParametroSql =
    "SELECT PP.SEQUENCIAL_CONTA_CORRENTE, PP.SEQUENCIAL_PAGA_ELETRONICO,\n"
    "       PP.DIRETORIO_ARQUIVO_REMESSA, PP.TIPO_INSCRICAO_EMPRESA, PP.CNPJ_EMPRESA,\n"
    "       PP.RAZAO_SOCIAL_EMPRESA, PP.ENDERECO, PP.NUMERO_ENDERECO, PP.COMPLEMENTO, PP.BAIRRO,\n"
    "       PP.CIDADE, PP.CEP, PP.COMPLEMENTO_CEP, PP.UF,\n"
    "       COALESCE(PP.CODIGO_AGENCIA, A.CODIGO_AGENCIA) CODIGO_AGENCIA,\n"
    "       COALESCE(PP.DIGITO_AGENCIA, A.DIGITO_AGENCIA) DIGITO_AGENCIA,\n"
    "       COALESCE(PP.NUMERO_CONTA, C.NUMERO_CONTA) NUMERO_CONTA,\n"
    "       COALESCE(PP.DIGITO_CONTA, C.DIGITO_CONTA) DIGITO_CONTA,\n"
    "       COALESCE(PP.NUMERO_CONTA, C.NUMERO_CONTA) NUMERO_CONTA_HSBC,\n"
    "       COALESCE(PP.DIGITO_CONTA, C.DIGITO_CONTA) DIGITO_CONTA_HSBC,\n"
    "       PP.CODIGO_CONVENIO_PAGAMENTO, PP.CODIGO_CONVENIO_SANTANDER,\n"
    "       PP.IDENTIFICACAO_EMPRESA, PP.CODIGO_FILIAL, PP.CONTA_COMPLEMENTAR,\n"
    "       B.CODIGO_BANCO, B.NOME BANCO, B.VERSAO_LEIAUTE_ARQUIVO_PAGFOR,\n"
    "       B.VERSAO_LEIAUTE_LOTE_PAGFOR, B.DENSIDADE_GRAVACAO_PAGFOR\n"
    "  FROM KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO PP\n"
    "  LEFT JOIN KEMTO_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = PP.SEQUENCIAL_CONTA_CORRENTE\n"
    "  LEFT JOIN KEMTO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA\n"
    "  LEFT JOIN KEMTO_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO\n"
    " WHERE PP.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE\n";

// The day's remittance number of an account: one more than the highest number among the names
// already given on that day and month ("PG" + DDMM + digits, without directory and extension,
// whatever the extension: Santander's ".TXT" as the others' ".REM") to the files of the account
// and of the accounts whose remittance directory is the same, or 0. Names of another form
// (another day, a name the user chose, anything but digits after "PG" + DDMM) do not count. A
// stored name carries no year: the same day of an earlier year counts too, so a name is never
// given twice.
const char* const kRemessaSql =
    "SELECT NVL(MAX(TO_NUMBER(SUBSTR(P.NOME_ARQUIVO, 7))) + 1, 0) REMESSA\n"
    "  FROM KEMTO_FIN.PAGAMENTO_ELETRONICO P\n"
    " WHERE (P.SEQUENCIAL_CONTA_CORRENTE = :CONTA\n"
    "        OR P.SEQUENCIAL_CONTA_CORRENTE IN\n"
    "           (SELECT O.SEQUENCIAL_CONTA_CORRENTE\n"
    "              FROM KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO O,\n"
    "                   KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO C\n"
    "             WHERE C.SEQUENCIAL_CONTA_CORRENTE = :CONTA\n"
    "               AND O.DIRETORIO_ARQUIVO_REMESSA = C.DIRETORIO_ARQUIVO_REMESSA))\n"
    "   AND UPPER(SUBSTR(P.NOME_ARQUIVO, 1, 6)) = 'PG' || TO_CHAR(:DATA, 'DDMM')\n"
    "   AND LENGTH(P.NOME_ARQUIVO) > 6\n"
    "   AND LTRIM(SUBSTR(P.NOME_ARQUIVO, 7), '0123456789') IS NULL\n";

// One batch per distinct purpose and modality of the items that have a purpose.
const char* const kLoteSql =
    "SELECT ROW_NUMBER() OVER (ORDER BY L.FINALIDADE_DOC, L.MODALIDADE_PAGAMENTO) NUMERO_LOTE,\n"
    "       L.FINALIDADE_DOC, L.MODALIDADE_PAGAMENTO, COUNT(*) OVER () QTDE_LOTES\n"
    "  FROM (SELECT I.FINALIDADE_DOC, I.MODALIDADE_PAGAMENTO\n"
    "          FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO I\n"
    "         WHERE I.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO\n"
    "           AND I.FINALIDADE_DOC IS NOT NULL\n"
    "        UNION\n"
    "        SELECT X.FINALIDADE_DOC, X.MODALIDADE_PAGAMENTO\n"
    "          FROM KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA X\n"
    "         WHERE X.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO\n"
    "           AND X.FINALIDADE_DOC IS NOT NULL) L\n"
    " ORDER BY 1\n";

std::unique_ptr<db::Query> MakeQuery(db::Database* db, const char* name, const std::string& sql) {
  auto q = std::make_unique<db::Query>(db);
  q->Name = name;
  q->SQL.SetText(sql);
  return q;
}

}  // namespace

#undef KB_DIA_PAGAMENTO
#undef KB_DIAS_ATRASO
#undef KB_NULL_TEXT
#undef KB_NULL_DATE
#undef KB_ANY
#undef KB_INFORMACAO_PIX
#undef KB_DIGITOS
#undef KB_CPF_PAGFOR
#undef KB_DESCRICAO_MODALIDADE

TF_Enviar_Pagamento_Banco::TF_Enviar_Pagamento_Banco(db::Database* db, ui::Component* owner)
    : ui::Form(owner, "F_Enviar_Pagamento_Banco") {
  Caption = "Enviar Pagamento ao Banco";
  sql_arquivo = ItemsSql();
  q_pagamento_ = MakeQuery(db, "Q_Pagamento", kPagamentoSql);
  q_parametro_ = MakeQuery(db, "Q_Parametro", kParametroSql);
  q_arquivo_ = MakeQuery(db, "Q_Arquivo", sql_arquivo);
  q_remessa_ = MakeQuery(db, "Q_Remessa", kRemessaSql);
  q_lote_ = MakeQuery(db, "Q_Lote", kLoteSql);
  Q_Pagamento = q_pagamento_.get();
  Q_Parametro = q_parametro_.get();
  Q_Arquivo = q_arquivo_.get();
  Q_Remessa = q_remessa_.get();
  Q_Lote = q_lote_.get();
}

TF_Enviar_Pagamento_Banco::~TF_Enviar_Pagamento_Banco() = default;

void TF_Enviar_Pagamento_Banco::LoadPayment(double sequencial_pagamento) {
  Q_Pagamento->Close();
  Q_Pagamento->ParamByName("SEQUENCIAL_PAGAMENTO").SetAsFloat(sequencial_pagamento);
  Q_Pagamento->Open();
  if (Q_Pagamento->IsEmpty())
    throw Exception("Pagamento " + FloatToStr(sequencial_pagamento) + " não encontrado");

  Q_Parametro->Close();
  Q_Parametro->ParamByName("SEQUENCIAL_CONTA_CORRENTE")
      .SetAsFloat(Q_Pagamento->FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat());
  Q_Parametro->Open();

  Q_Arquivo->Close();
  Q_Arquivo->SQL.SetText(sql_arquivo);
  Q_Arquivo->ParamByName("SEQUENCIAL_PAGAMENTO").SetAsFloat(sequencial_pagamento);
  Q_Arquivo->ParamByName("DATA_PAGAMENTO")
      .SetAsDateTime(Q_Pagamento->FieldByName("DATA_PAGAMENTO").AsDateTime());
  Q_Arquivo->Open();
}

TF_Enviar_Pagamento_Banco_Senha::TF_Enviar_Pagamento_Banco_Senha(ui::Component* owner)
    : ui::Form(owner, "F_Enviar_Pagamento_Banco_Senha") {
  Caption = "Senha";
  open_dialog_ = std::make_unique<ui::OpenDialog>(this, "OpenDialog1");
  open_dialog_->DefaultExt = "REM";
  open_dialog_->Filter = "REM|*.REM|TXT|*.TXT";
  check_cgc_ = std::make_unique<common::TCheckCGC>(this, "CheckCGC1");
  check_cpf_ = std::make_unique<common::TCheckCPF>(this, "CheckCPF1");
  OpenDialog1 = open_dialog_.get();
  CheckCGC1 = check_cgc_.get();
  CheckCPF1 = check_cpf_.get();
}

TF_Enviar_Pagamento_Banco_Senha::~TF_Enviar_Pagamento_Banco_Senha() = default;

}  // namespace kb::host
