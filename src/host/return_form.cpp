// The host's return form: the members the return readers use, with the host's result query
// (one template row over DUAL, typed and sized fields) and its payment lookup query.
#include "host/return_form.h"

#include <iterator>

namespace kb::host {

namespace {

// The result columns of Q_Retorno, in order, as the host's query types them.
struct Column {
  const char* name;
  db::FieldType type;
  int size;
};

constexpr db::FieldType kText = db::FieldType::String;
constexpr db::FieldType kNumber = db::FieldType::Float;
constexpr db::FieldType kDate = db::FieldType::DateTime;

const Column kColumns[] = {
    {"ID", kNumber, 0},
    {"SITUACAO", kText, 26},
    {"CGC", kText, 26},
    {"FORNECEDOR", kText, 26},
    {"BANCO", kNumber, 0},
    {"AGENCIA", kText, 26},
    {"DIGITO_AGENCIA", kText, 26},
    {"CONTA_CORRENTE", kNumber, 0},
    {"DIGITO_CONTA_CORRENTE", kText, 26},
    {"CAMPO_TOTAL", kText, 51},
    {"NUMERO_PAGAMENTO", kText, 26},
    {"VALOR_DOCUMENTO", kNumber, 0},
    {"VALOR_PAGAMENTO", kNumber, 0},
    {"TIPO_DOCUMENTO", kNumber, 0},
    {"FORMA_PAGAMENTO", kNumber, 0},
    {"DATA_VENCIMENTO", kDate, 0},
    {"DATA_PAGAMENTO", kDate, 0},
    {"IR1", kText, 26},
    {"IR2", kText, 26},
    {"IR3", kText, 26},
    {"IR4", kText, 26},
    {"IR5", kText, 26},
    {"NUMERO_TITULO", kText, 26},
    {"TIPO", kText, 1},
    {"CODIGO_BANCO", kNumber, 0},
    {"ID_TITULO_PAGAR_MODALIDADE", kNumber, 0},
    {"PROCESSAR", kNumber, 0},
    {"AGENDAMENTO", kNumber, 0},
};

// The template row: every column empty but PROCESSAR and AGENDAMENTO, which are 0.
StringList TemplateSql() {
  StringList sql;
  sql.Add("Select /*PRG# 3756*/");
  const size_t count = std::size(kColumns);
  for (size_t i = 0; i < count; ++i) {
    const Column& c = kColumns[i];
    const std::string name = c.name;
    const std::string value = (name == "PROCESSAR" || name == "AGENDAMENTO") ? "0" : "null";
    sql.Add("       " + value + " " + name + (i + 1 < count ? "," : ""));
  }
  sql.Add("  from dual");
  return sql;
}

}  // namespace

TF_Processar_Retorno::TF_Processar_Retorno(db::Database* db, ui::Component* owner)
    : ui::Form(owner, "F_Processar_Retorno") {
  Caption = "Processar Arquivo Retorno";

  edit2_ = std::make_unique<ui::Edit>(this, "Edit2");
  Edit2 = edit2_.get();

  label8_ = std::make_unique<ui::Label>(this, "Label8");
  Label8 = label8_.get();
  Label8->Caption = "Confirmação de Agendamento";

  b_processa_ = std::make_unique<ui::Button>(this, "b_processa");
  b_processa = b_processa_.get();
  b_processa->Caption = "&Processa Retorno";
  b_processa->Enabled = false;

  q_retorno_ = std::make_unique<db::Query>(db);
  Q_Retorno = q_retorno_.get();
  Q_Retorno->Name = "Q_Retorno";
  Q_Retorno->SQL = TemplateSql();
  for (const Column& c : kColumns) Q_Retorno->DefineField(c.name, c.type, c.size);

  q_localiza_ = std::make_unique<db::Query>(db);
  Q_LocalizaPagamento = q_localiza_.get();
  Q_LocalizaPagamento->Name = "Q_LocalizaPagamento";
  Q_LocalizaPagamento->SQL = {
      "select /*PRG# 3756*/ sequencial_item_pagamento",
      "  from KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO",
      " where id_titulo_pagar_modalidade = :id_titulo_pagar_modalidade"};
  Q_LocalizaPagamento->ParamByName("id_titulo_pagar_modalidade").SetAsFloat(0);

  Created();
}

TF_Processar_Retorno::~TF_Processar_Retorno() = default;

}  // namespace kb::host
