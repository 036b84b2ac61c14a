// The unit U_Kemto: the ERP's shared database helpers on Data_Base.
#include "frame/kemto.h"

#include "platform/db/dialect.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::frame {

std::string NomeFormAtivo;
bool FormCriado = false;

SqlName SqlName::Checked(std::string_view text) {
  if (!Valid(text)) throw EDatabaseError("Not a table, column or sequence name: \"" + std::string(text) + "\"");
  return SqlName(text, RuntimeTag{});
}

std::string SqlName::str() const { return Trim(text_); }

namespace {

// A condition spliced into a statement: names, numbers and operators only, so no value of the
// caller's can change the statement.
void CheckCondition(std::string_view condition) {
  auto refuse = [&] {
    throw EDatabaseError("BuscaValor: the condition must be fixed text over columns, with no literals: \"" +
                         std::string(condition) + "\"");
  };
  if (condition.find("--") != std::string_view::npos || condition.find("/*") != std::string_view::npos) refuse();
  std::vector<db::dialect::Token> tokens;
  try {
    tokens = db::dialect::Tokenize(condition);
  } catch (const EDatabaseError&) {
    refuse();
  }
  static const char* const kSymbols[] = {"=", "<", ">", "<=", ">=", "<>", "!=", "(", ")", ".", "+", "-", "*", "/", ","};
  for (const auto& t : tokens) {
    using K = db::dialect::TokenKind;
    if (t.kind == K::Word || t.kind == K::Number) continue;
    bool ok = false;
    if (t.kind == K::Symbol)
      for (const char* s : kSymbols) ok = ok || t.text == s;
    if (!ok) refuse();
  }
}

}  // namespace

bool TemPermissao(const std::string& acao, const std::string& formulario) {
  try {
    db::Query q(&Data_Base());
    q.SQL.Add("SELECT COUNT(*) PERMITIDO FROM KEMTO.PERMISSAO_USUARIO");
    q.SQL.Add(" WHERE USUARIO = USER AND ACAO = UPPER(:acao)");
    q.SQL.Add("   AND (FORMULARIO = UPPER(:formulario) OR FORMULARIO = '*')");
    q.ParamByName("acao").SetAsString(acao);
    q.ParamByName("formulario").SetAsString(formulario);
    q.Open();
    return q.FieldByName("PERMITIDO").AsInteger() > 0;
  } catch (const std::exception&) {
    return false;  // cannot tell: not allowed
  }
}

std::string NomeEmpresa(double codigo_empresa) {
  if (codigo_empresa <= 0) return "<Todas>";
  db::Query q(&Data_Base());
  q.SQL.Add("select RAZAO_SOCIAL NOME from KEMTO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
  q.ParamByName("empresa").SetAsFloat(codigo_empresa);
  q.Open();
  return AnsiUpperCase(q.FieldByName("NOME").AsString());
}

std::unique_ptr<TBitmap> LogotipoEmpresa() {
  try {
    db::Query q(&Data_Base());
    q.SQL.Add("SELECT LOGOTIPO FROM KEMTO_FIS.EMPRESA");
    q.SQL.Add(" WHERE CODIGO_EMPRESA = KEMTO.PKG_KEMTO.GET_EMPRESA");
    q.Open();
    if (q.IsEmpty() || q.FieldByName("LOGOTIPO").IsNull()) return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Data = q.FieldByName("LOGOTIPO").AsString();
    return bitmap;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::string UsuarioBanco() {
  db::Query q(&Data_Base());
  q.SQL.Add("select user \"USER\" from dual");
  q.Open();
  return q.FieldByName("USER").AsString();
}

Variant BuscaValor(SqlName tabela, SqlName coluna, SqlName coluna_chave, std::string_view condicao,
                   const Variant& valor_chave) {
  std::string condition = Trim(condicao);
  if (!condition.empty()) CheckCondition(condition);
  db::Query q(&Data_Base());
  q.SQL.Add("SELECT " + coluna.str() + " FROM " + tabela.str() + " WHERE " + coluna_chave.str() + " = :1");
  if (!condition.empty()) q.SQL.Add("AND (" + condition + ")");
  q.ParamByName("1").SetAsString(valor_chave.AsString());
  q.Open();
  if (q.IsEmpty()) return Variant();
  return q.Fields(0).Value();
}

Variant ValorConfiguracao(SqlName coluna) {
  db::Query q(&Data_Base());
  q.SQL.Add("SELECT " + coluna.str() + " FROM KEMTO.CONFIG_KEMTO");
  q.Open();
  if (q.IsEmpty()) return Variant();
  return q.FieldByName(coluna.str()).Value();
}

Variant EmpresaAtual() {
  db::Query q(&Data_Base());
  q.SQL.Add("select KEMTO.PKG_KEMTO.Get_Empresa EMPRESA from dual");
  q.Open();
  return Variant(q.FieldByName("EMPRESA").AsInteger());
}

double ProximoSequencial(SqlName sequencia) {
  std::string name = sequencia.str();
  try {
    db::Query q(&Data_Base());
    q.SQL.Add("SELECT " + name + ".NEXTVAL SEQUENCIAL FROM DUAL");
    q.Open();
    return q.FieldByName("SEQUENCIAL").AsFloat();
  } catch (const std::exception& e) {
    // The database's own reason stays with the message.
    throw Exception("Sequence " + name + " não existe! (" + e.what() + ")");
  }
}

TDateTime DataHoraServidor() {
  db::Query q(&Data_Base());
  q.SQL.Add("SELECT SYSDATE \"Data\" FROM DUAL");
  q.Open();
  return q.FieldByName("Data").AsDateTime();
}

void LimpaClausulaIn(int chave) {
  db::Query q(&Data_Base());
  q.SQL.Add("DELETE KEMTO.CLAUSULA_IN WHERE CHAVE = :Chave");
  q.ParamByName("Chave").SetAsInteger(chave);
  q.ExecSQL();
}

void InsereClausulaIn(int chave, const Variant& valor) {
  std::string column, text;
  switch (valor.type()) {
    case Variant::Type::Int:
    case Variant::Type::Double:
      column = "NUMERO ) ";
      text = valor.AsString();  // decimal comma; the database converts it
      break;
    case Variant::Type::DateTime:
      column = "DATA )";
      text = DateToStr(valor.AsDateTime());
      break;
    case Variant::Type::String:
      column = "CARACTER ) ";
      text = valor.AsString();
      break;
    default:
      throw Exception("Tipo de dado inválido!");
  }
  db::Query q(&Data_Base());
  q.SQL.Add("INSERT INTO KEMTO.CLAUSULA_IN ( CHAVE , ");
  q.SQL.Add(column);
  q.SQL.Add("VALUES ( :CHAVE , :DADOS )");
  q.ParamByName("CHAVE").SetAsInteger(chave);
  q.ParamByName("DADOS").SetAsString(text);
  q.ExecSQL();
}

}  // namespace kb::frame
