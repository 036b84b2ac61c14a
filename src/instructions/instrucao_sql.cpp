// The collection-instruction form's SQL texts and their editing (see instrucao_sql.h).
#include "instructions/instrucao_sql.h"

#include "frame/pesquisa_sql.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::instructions {

namespace {

// The columns every text of the list gives, in this order; the quoted aliases are the names
// the grid and the search use. `especie` and `favorecido` differ between the view and the
// closed-folder text.
StringList Colunas(const std::string& select, const std::string& especie,
                   const std::string& favorecido) {
  // The first line takes the select keyword so the closed-folder text can use SELECT DISTINCT;
  // VALOR_ABERTO is computed per row by the package function.
  return StringList{
      select + " T.SEQUENCIAL_TITULO_RECEBER \"Chave\",",
      "       T.NUMERO_TITULO \"Numero\",",
      "       T.CODIGO_EMPRESA \"Codigo Empresa\",",
      "       " + especie + " \"Especie\",",
      "       " + favorecido + " \"Favorecido\",",
      "       T.DATA_VENCIMENTO \"Vencimento\",",
      "       T.VALOR \"Valor\",",
      "       T.CODIGO_CLIENTE \"Codigo Cliente\",",
      "       T.DATA_EMISSAO \"Data Emissão\",",
      "       T.ORIGEM \"Origem\",",
      "       T.CODIGO_BANCO \"Codigo Banco\",",
      "       T.ABATIMENTO,",
      "       T.NUMERO_TITULO_BANCO,",
      "       T.SEQUENCIAL_BORDERO \"Borderô\",",
      "       KEMTO_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO",
  };
}

// Appends the lines in their order to the end of the list.
void Acrescenta(StringList& to, const StringList& lines) {
  for (const auto& l : lines) to.Add(l);
}

// DECODE turns a parameter of 0 into the column itself, so 0 lets every company through; empresa =
// 3 keeps only company 3. Both the view text and the closed-folder text use these lines.
const StringList kCondicoesEmpresa{
    "   AND T.CODIGO_EMPRESA = DECODE(:empresa, 0, T.CODIGO_EMPRESA, :empresa)",
    "   AND T.CODIGO_EMPRESA_LOCAL = DECODE(:codigo_empresa_local, 0, T.CODIGO_EMPRESA_LOCAL, "
    ":codigo_empresa_local)",
};

}  // namespace

// The date variants below add their BETWEEN line after the company conditions, so they keep every
// filter of this text.
StringList SqlTitulos() {
  StringList sql = Colunas("SELECT", "T.CODIGO_ESPECIE", "T.DESCRICAO_TITULO");
  sql.Add("  FROM KEMTO_FIN.V_TITULO_RECEBER T");
  sql.Add(" WHERE T.DATA_BAIXA IS NULL");
  Acrescenta(sql, kCondicoesEmpresa);
  return sql;
}

StringList SqlTitulosVencimento() {
  StringList sql = SqlTitulos();
  sql.Add("   AND T.DATA_VENCIMENTO BETWEEN :data_inicial AND :data_final");
  return sql;
}

StringList SqlTitulosEmissao() {
  StringList sql = SqlTitulos();
  sql.Add("   AND T.DATA_EMISSAO BETWEEN :data_inicial AND :data_final");
  return sql;
}

StringList SqlPastasFechadas(bool especie) {
  // DISTINCT is needed because the joins through relationship and shipment items can return a
  // title once per matching item.
  StringList sql = Colunas(
      "SELECT DISTINCT", "E.CODIGO_ESPECIE",
      "SUBSTR(KEMTO_FIN.DESCRICAO_TITULO_RECEBER(T.SEQUENCIAL_TITULO_RECEBER), 1, 40)");
  Acrescenta(sql, {
                      "  FROM KEMTO_FIN.TITULO_RECEBER T,",
                      "       KEMTO_FIN.RELACIONAMENTO_TITULO_RECEBER R,",
                      "       KEMTO_VEN.ITEM_ROMANEIO IR,",
                      "       KEMTO_VEN.ROMANEIO RO,",
                      "       KEMTO_FIN.ESPECIE_TITULO E,",
                      "       KEMTO_FIN.ESPECIE_COBRANCA EC",
                      " WHERE T.DATA_BAIXA IS NULL",
                      "   AND R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER",
                      "   AND IR.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO",
                      "   AND RO.SEQUENCIAL_ROMANEIO = IR.SEQUENCIAL_ROMANEIO",
                      "   AND RO.DATA_BAIXA IS NOT NULL",
                      "   AND E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO",
                      "   AND E.REMESSA_BANCARIA = 1",
                      "   AND EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA",
                      "   AND EC.TIPO = 'CO'",
                  });
  Acrescenta(sql, kCondicoesEmpresa);
  // A title with any instruction whose catalogue entry has GERA_REMESSA = 1 is left out.
  Acrescenta(sql, {
                      "   AND NOT EXISTS (SELECT 1",
                      "                     FROM KEMTO_FIN.INSTRUCAO_TITULO IT,",
                      "                          KEMTO_FIN.INSTRUCAO_COBRANCA IC",
                      "                    WHERE IT.SEQUENCIAL_TITULO_RECEBER = "
                      "T.SEQUENCIAL_TITULO_RECEBER",
                      "                      AND IC.CODIGO_INSTRUCAO_COBRANCA = "
                      "IT.CODIGO_INSTRUCAO_COBRANCA",
                      "                      AND IC.GERA_REMESSA = 1)",
                  });
  if (especie) sql.Add(" AND E.CODIGO_ESPECIE = :CODIGO_ESPECIE");
  return sql;
}

StringList EnvolveModelo(const StringList& modelo) {
  StringList sql{"SELECT * FROM ("};
  Acrescenta(sql, modelo);
  sql.Add(")");
  return sql;
}

StringList MontaPesquisa(const StringList& modelo, const std::string& condicao) {
  StringList sql = EnvolveModelo(modelo);
  sql.Add(frame::kClausulaWhere);
  sql.Add(frame::kClausulaOrderBy);
  frame::InsereCondicao(sql, condicao);
  return sql;
}

// The WHERE produced by LinhaChaves follows the closing parenthesis, so it filters the wrapped
// select as a whole.
StringList MontaLista(const StringList& base, bool com_pendentes) {
  StringList sql{"SELECT * FROM ( "};
  Acrescenta(sql, base);
  sql.Add(" ) ");
  if (com_pendentes) sql.Add(LinhaChaves(kChavePendentes, false));
  return sql;
}

// LinhaChaves(6, false) gives: WHERE "Chave" NOT IN (SELECT NUMERO FROM KEMTO.CLAUSULA_IN WHERE
// CHAVE = 6).
std::string LinhaChaves(int chave, bool entre) {
  return std::string("WHERE \"Chave\" ") + (entre ? "IN" : "NOT IN") +
         " (SELECT NUMERO FROM KEMTO.CLAUSULA_IN WHERE CHAVE = " + std::to_string(chave) + ")";
}

TCondicao CondicaoPesquisa(const std::string& campo, db::FieldType tipo,
                           const std::string& operador, const std::string& valor) {
  const frame::TPredicado p = frame::Predicado(operador, valor);
  // A field of unknown type is treated as text, so its value is bound as the typed string.
  const bool texto = tipo == db::FieldType::String || tipo == db::FieldType::Unknown;
  std::string coluna = frame::ColunaEntreAspas(campo);
  TCondicao c;
  if (p.comparacao == "LIKE") {
    // The database compares the field's text with the pattern.
    if (!texto) coluna = "TO_CHAR(" + coluna + ")";
    c.valor = Variant(p.valor);
  } else if (p.valor.empty()) {
    c.valor = Variant();  // an empty text is null, as the database takes it: nothing equals it
  } else if (texto) {
    c.valor = Variant(p.valor);
  } else if (tipo == db::FieldType::DateTime) {
    // StrToDate raises EConvertError on text that is not a date, before any SQL is built.
    c.valor = Variant::FromDateTime(StrToDate(p.valor));
  } else {
    c.valor = Variant(StrToFloat(p.valor));
  }
  // The text only names the parameter; the compared value travels in c.valor.
  c.linha = "WHERE " + coluna + " " + p.comparacao + " :" + frame::kParametroPesquisa;
  return c;
}

// Copies lines up to the first one holding the sort marker, keeping whatever precedes the marker
// on that line and dropping everything after it, including an earlier ORDER BY. A first sort
// therefore wraps the text, and a second one cuts at the marker, so only one ORDER BY remains.
void OrdenaPor(StringList& sql, const std::string& campo) {
  StringList novo;
  bool tinha = false;
  for (const auto& linha : sql) {
    const size_t at = linha.find(kClausulaOrderByT);
    if (at != std::string::npos) {
      if (at > 0) novo.Add(linha.substr(0, at));
      tinha = true;
      break;
    }
    novo.Add(linha);
  }
  if (!tinha) {
    novo.Insert(0, "SELECT * FROM (");
    novo.Add(") X");
  }
  novo.Add(kClausulaOrderByT);
  novo.Add("ORDER BY " + frame::ColunaEntreAspas(campo));
  sql = novo;
}

std::string SqlContas(int64_t codigo_banco, int64_t codigo_empresa_local) {
  // Quoted as the search dialog takes a finished text; the codes are numbers by now.
  const std::string banco = "'" + std::to_string(codigo_banco) + "'";
  const std::string empresa = "'" + std::to_string(codigo_empresa_local) + "'";
  return "SELECT CC.NUMERO_CONTA \"Número\", CC.NOME \"Descrição\", A.CODIGO_BANCO \"Banco\", "
         "B.NOME \"Nome Banco\", A.CODIGO_AGENCIA \"Agência\", A.NOME \"Nome Agência\", "
         "CC.SEQUENCIAL_CONTA_CORRENTE \"Chave\" "
         "FROM KEMTO_FIN.CONTA_CORRENTE CC, KEMTO_FIN.AGENCIA A, KEMTO_FIN.BANCO B "
         "WHERE A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA "
         "AND B.CODIGO_BANCO = A.CODIGO_BANCO "
         "AND A.CODIGO_BANCO = " + banco + " "
         "AND (CC.CODIGO_EMPRESA = " + empresa + " "
         "OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KEMTO_FIS.FILIAL F "
         "WHERE F.CODIGO_EMPRESA_FILIAL = " + empresa + ")) "
         "ORDER BY A.CODIGO_BANCO, CC.NUMERO_CONTA";
}

}  // namespace kb::instructions
