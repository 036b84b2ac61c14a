// Reads of the instruction catalogue and of the collection species (see catalogo.h).
#include "instructions/catalogo.h"

#include "frame/data_module.h"
#include "platform/db/db.h"

namespace kb::instructions {

Instrucao LeInstrucao(const std::string& codigo) {
  db::Query q(&frame::Data_Base());
  q.SQL = StringList{
      "SELECT CAMPO_MODIFICACAO, DESCRICAO, TIPO_COMPLEMENTO, COMPLEMENTO,",
      "       KEMTO_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(CODIGO_INSTRUCAO_COBRANCA) "
      "PERMISSAO_USUARIO",
      "  FROM KEMTO_FIN.INSTRUCAO_COBRANCA",
      " WHERE CODIGO_INSTRUCAO_COBRANCA = :codigo"};
  q.ParamByName("codigo").SetAsString(codigo);
  q.Open();
  Instrucao i;
  if (q.IsEmpty()) return i;
  i.existe = true;
  i.campo_modificacao = q.FieldByName("CAMPO_MODIFICACAO").AsString();
  i.descricao = q.FieldByName("DESCRICAO").AsString();
  i.tipo_complemento = q.FieldByName("TIPO_COMPLEMENTO").AsString();
  i.complemento = q.FieldByName("COMPLEMENTO").AsInteger();
  i.permissao_usuario = q.FieldByName("PERMISSAO_USUARIO").AsFloat();
  return i;
}

Especie LeEspecie(const Variant& id) {
  db::Query q(&frame::Data_Base());
  q.SQL = StringList{
      "SELECT DESCRICAO, TIPO, CODIGO_BANCO, PERCENTUAL_MORA_DIARIA, MULTA",
      "  FROM KEMTO_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = :id"};
  q.ParamByName("id").SetValue(id);
  q.Open();
  Especie e;
  if (q.IsEmpty()) return e;
  e.existe = true;
  e.descricao = q.FieldByName("DESCRICAO").AsString();
  e.tipo = q.FieldByName("TIPO").AsString();
  e.codigo_banco = q.FieldByName("CODIGO_BANCO").Value();
  e.percentual_mora_diaria = q.FieldByName("PERCENTUAL_MORA_DIARIA").AsFloat();
  e.multa = q.FieldByName("MULTA").AsFloat();
  return e;
}

}  // namespace kb::instructions
