// Stand-ins for the ERP's packages, procedures, sequences and role, written against the schema
// of data/schema. Adding one is one line in kErpObjects below (and its routine beside it).
#include "platform/db/erp_objects.h"

#include <algorithm>
#include <cstdio>

#include "platform/crypto.h"
#include "platform/currency.h"
#include "platform/db/dialect.h"
#include "platform/db/sqlite_impl.h"
#include "platform/text.h"

namespace kb::db {
namespace {

std::string Upper(std::string_view s) { return UpperCaseAscii(s); }

[[noreturn]] void Raise(const std::string& msg) { throw EDatabaseError(msg); }

// ---- KEMTO.PKG_KEMTO: the session's company.

const char kEmpresa[] = "KEMTO.PKG_KEMTO.EMPRESA";

Variant GetEmpresa(ErpSession& s, const std::vector<Variant>&) {
  const Variant& v = s.State(kEmpresa);
  return v.IsNull() ? Variant(int64_t{1}) : v;  // the ERP's default company until one is set
}

Variant SetEmpresa(ErpSession& s, const std::vector<Variant>& a) {
  if (a.empty() || a[0].IsNull()) Raise("ORA-20001: PKG_KEMTO.SET_EMPRESA: empresa não informada");
  double code = a[0].AsFloat();
  s.State(kEmpresa) = static_cast<int64_t>(code) == code ? Variant(static_cast<int64_t>(code)) : Variant(code);
  return {};
}

// ---- KEMTO.SET_NLS_PARAMETERS: the session's national settings are always the ERP's (decimal
// comma, "DD/MM/YYYY"); the call is recorded so that a caller can see it ran.

Variant SetNlsParameters(ErpSession& s, const std::vector<Variant>&) {
  s.State("KEMTO.NLS") = Variant("BRAZILIAN PORTUGUESE");
  return {};
}

// ---- kemto.pkg_erro.mensagem_erro: the readable text for a technical message, from the
// table of known fragments KEMTO.MENSAGEM_ERRO (the longest fragment found wins); an
// application error "ORA-20nnn: text" gives its text; anything else the message itself.

Variant MensagemErro(ErpSession& s, const std::vector<Variant>& a) {
  std::string msg = a.empty() ? "" : a[0].AsString();
  if (msg.empty()) return {};
  Variant found = s.SelectValue(
      "SELECT MENSAGEM FROM KEMTO.MENSAGEM_ERRO WHERE instr(?1, FRAGMENTO) > 0 "
      "ORDER BY length(FRAGMENTO) DESC LIMIT 1",
      {Variant(msg)});
  if (!found.IsNull()) return found;
  auto p = msg.find("ORA-20");
  if (p != std::string::npos && p + 11 <= msg.size() && msg[p + 9] == ':') {
    std::string text = Trim(msg.substr(p + 10));
    auto end = text.find("\nORA-");
    return Variant(end == std::string::npos ? text : text.substr(0, end));
  }
  return Variant(msg);
}

// ---- KEMTO_FIS.PKG_INCONSISTENCIA_CONTABIL: the accounting posts leave their inconsistencies
// in KEMTO_FIS.INCONSISTENCIA_PENDENTE; recording moves the session's pending rows into
// INCONSISTENCIA_CONTABILIZACAO for the viewer, clearing forgets the pending ones.

Variant GravaInconsistencia(ErpSession& s, const std::vector<Variant>&) {
  s.Exec(
      "INSERT INTO KEMTO_FIS.INCONSISTENCIA_CONTABILIZACAO "
      "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
      "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO "
      "FROM KEMTO_FIS.INCONSISTENCIA_PENDENTE WHERE USUARIO = ?1 ORDER BY SEQUENCIAL",
      {Variant(s.connection().user())});
  s.Exec("DELETE FROM KEMTO_FIS.INCONSISTENCIA_PENDENTE WHERE USUARIO = ?1", {Variant(s.connection().user())});
  return {};
}

Variant ZeraInconsistencia(ErpSession& s, const std::vector<Variant>&) {
  s.Exec("DELETE FROM KEMTO_FIS.INCONSISTENCIA_PENDENTE WHERE USUARIO = ?1", {Variant(s.connection().user())});
  return {};
}

// ---- Roles: SET ROLE name IDENTIFIED BY password. The role must exist in KEMTO.KB_ROLE; a role
// kept with a password hash needs that password.

Variant SetRole(ErpSession& s, const std::vector<Variant>& a) {
  std::string role = Upper(a.at(0).AsString());
  std::string password = a.at(1).AsString();
  auto rows = s.Select("SELECT PASSWORD_HASH FROM KEMTO.KB_ROLE WHERE ROLE_NAME = ?1", {Variant(role)});
  if (rows.empty()) Raise("ORA-01924: role '" + role + "' not granted or does not exist");
  const Variant& hash = rows[0][0];
  if (!hash.IsNull() && (password.empty() || PasswordHash(password) != hash.AsString()))
    Raise("ORA-01979: missing or invalid password for role '" + role + "'");
  s.EnableRole(role);
  return {};
}

// ---- Sequences: KEMTO.KB_SEQUENCE holds each sequence's last number and increment.

std::string SequenceName(ErpSession& s, const std::string& name) {
  std::string up = Upper(name);
  auto rows = s.Select(
      "SELECT SEQUENCE_NAME FROM KEMTO.KB_SEQUENCE WHERE SEQUENCE_NAME = ?1 "
      "OR (instr(?1, '.') = 0 AND SEQUENCE_NAME LIKE '%.' || ?1)",
      {Variant(up)});
  if (rows.size() != 1) Raise("ORA-02289: sequence does not exist: " + up);
  return rows[0][0].AsString();
}

// A number taken is written (the sequence keeps its last one): on a database open read-only the
// engine would refuse the write in its own words, so the reference is refused by name here.
Variant TakeNumber(ErpSession& s, const std::string& name) {
  if (sqlite3_db_readonly(s.connection().impl().db, "main") == 1)
    throw EReadOnlyWrite(name + ".NEXTVAL takes the sequence's next number, a write, and the database is open read-only");
  s.Exec("UPDATE KEMTO.KB_SEQUENCE SET LAST_NUMBER = LAST_NUMBER + INCREMENT_BY WHERE SEQUENCE_NAME = ?1",
         {Variant(name)});
  Variant v = s.SelectValue("SELECT LAST_NUMBER FROM KEMTO.KB_SEQUENCE WHERE SEQUENCE_NAME = ?1", {Variant(name)});
  s.State("SEQUENCE." + name) = v;
  s.NoteSequenceNumber(name, v.AsInteger());
  return v;
}

Variant NextVal(ErpSession& s, const std::vector<Variant>& a) { return TakeNumber(s, SequenceName(s, a.at(0).AsString())); }

// KB_NEXTVAL(name, key): NEXTVAL (or CURRVAL) in a row that refers to the sequence more than
// once: the first of the row's references to run takes the number, the others give it again.
Variant NextValOfRow(ErpSession& s, const std::vector<Variant>& a) {
  const std::string name = SequenceName(s, a.at(0).AsString());
  const int64_t key = a.at(1).AsInteger();
  auto& [row, number] = s.SequenceRow(name);
  if (number.IsNull() || row != key) {
    number = TakeNumber(s, name);
    row = key;
  }
  return number;
}

Variant CurrVal(ErpSession& s, const std::vector<Variant>& a) {
  std::string name = SequenceName(s, a.at(0).AsString());
  const Variant& v = s.State("SEQUENCE." + name);
  if (v.IsNull()) Raise("ORA-08002: sequence " + name + ".CURRVAL is not yet defined in this session");
  return v;
}

// ---- Rights the ERP keeps per database user: KEMTO_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO
// (may the user give the instruction of that code?) and KEMTO.PERMISSAO_EMPRESA (may the user
// work for the company of that code?) answer what KEMTO.KB_PERMISSAO stores for the function,
// the session's user and the key. Without a row the answer is 0: a right nobody granted is
// refused.

Variant Permissao(ErpSession& s, const char* funcao, const Variant& chave) {
  if (chave.IsNull()) return Variant(int64_t{0});
  Variant r = s.SelectValue(
      "SELECT RESPOSTA FROM KEMTO.KB_PERMISSAO WHERE FUNCAO = ?1 AND USUARIO = ?2 AND CHAVE = ?3",
      {Variant(funcao), Variant(s.connection().user()), chave});
  return r.IsNull() ? Variant(int64_t{0}) : r;
}

const char kPermissaoInstrucao[] = "KEMTO_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO";
const char kPermissaoEmpresa[] = "KEMTO.PERMISSAO_EMPRESA";

Variant PermissaoInstrucao(ErpSession& s, const std::vector<Variant>& a) {
  return Permissao(s, kPermissaoInstrucao, a.at(0));
}

Variant PermissaoEmpresa(ErpSession& s, const std::vector<Variant>& a) {
  return Permissao(s, kPermissaoEmpresa, a.at(0));
}

// ---- KEMTO_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO: what is still to receive of a title: its value
// less its rebate and the amounts received (KEMTO_FIN.RECEBIMENTO_TITULO), never below 0, summed
// exactly to the ten-thousandth; 0 for a settled title; null when there is no such title.

Variant ValorAberto(ErpSession& s, const std::vector<Variant>& a) {
  auto titulo = s.Select(
      "SELECT VALOR, ABATIMENTO, DATA_BAIXA FROM KEMTO_FIN.TITULO_RECEBER "
      "WHERE SEQUENCIAL_TITULO_RECEBER = ?1",
      {a.at(0)});
  if (titulo.empty()) return {};
  if (!titulo[0][2].IsNull()) return Variant(0.0);
  Currency aberto = Currency::FromDouble(titulo[0][0].AsFloat()) -
                    Currency::FromDouble(titulo[0][1].AsFloat());
  for (const auto& r : s.Select("SELECT VALOR FROM KEMTO_FIN.RECEBIMENTO_TITULO "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = ?1",
                                {a.at(0)}))
    aberto -= Currency::FromDouble(r[0].AsFloat());
  return Variant(aberto < Currency() ? 0.0 : aberto.ToDouble());
}

// ---- KEMTO_FIN.DESCRICAO_TITULO_RECEBER: the name a title is known by, its payer's RAZAO_SOCIAL
// (KEMTO_FIN.CLIENTE); null when the title or its payer is missing.

Variant DescricaoTituloReceber(ErpSession& s, const std::vector<Variant>& a) {
  return s.SelectValue(
      "SELECT C.RAZAO_SOCIAL FROM KEMTO_FIN.TITULO_RECEBER T "
      "JOIN KEMTO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE "
      "WHERE T.SEQUENCIAL_TITULO_RECEBER = ?1",
      {a.at(0)});
}

// ---- Cheque printing: KEMTO_FIN.Descricao_Titulo gives the name a payable title is paid to
// (its customer's when it has one, else its supplier's); KEMTO_FIN.F_TITULOS_PAGOS_CHEQUE the
// titles a bank movement pays, as "number (due date)" separated by ", ".

Variant DescricaoTitulo(ErpSession& s, const std::vector<Variant>& a) {
  if (a.empty() || a[0].IsNull()) return {};
  return s.SelectValue(
      "SELECT COALESCE(C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) FROM KEMTO_FIN.TITULO_PAGAR T "
      "LEFT JOIN KEMTO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE "
      "LEFT JOIN KEMTO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR "
      "WHERE T.SEQUENCIAL_TITULO_PAGAR = ?1",
      {a[0]});
}

Variant TitulosPagosCheque(ErpSession& s, const std::vector<Variant>& a) {
  if (a.empty() || a[0].IsNull()) return {};
  auto rows = s.Select(
      "SELECT T.NUMERO_TITULO, substr(T.DATA_VENCIMENTO, 9, 2) || '/' || "
      "substr(T.DATA_VENCIMENTO, 6, 2) || '/' || substr(T.DATA_VENCIMENTO, 1, 4) "
      "FROM KEMTO_FIN.PAGAMENTO_TITULO P JOIN KEMTO_FIN.TITULO_PAGAR T "
      "ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR "
      "WHERE P.SEQUENCIAL_MOVIMENTO_BANCARIO = ?1 ORDER BY P.SEQUENCIAL_PAGAMENTO_TITULO",
      {a[0]});
  std::string out;
  for (const auto& r : rows) {
    if (!out.empty()) out += ", ";
    out += r[0].AsString();
    if (!r[1].IsNull()) out += " (" + r[1].AsString() + ")";
  }
  return out.empty() ? Variant() : Variant(out);
}

using K = ErpObject::Kind;

// Every stand-in, by the name the SQL texts call it.
const std::vector<ErpObject> kErpObjects = {
    {"KEMTO.PKG_KEMTO.GET_EMPRESA", K::Function, 0, GetEmpresa},
    {"KEMTO.PKG_KEMTO.SET_EMPRESA", K::Procedure, 1, SetEmpresa},
    {"KEMTO.SET_NLS_PARAMETERS", K::Procedure, 0, SetNlsParameters},
    {"KEMTO.PKG_ERRO.MENSAGEM_ERRO", K::Function, 1, MensagemErro},
    {"KEMTO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", K::Procedure, 0, GravaInconsistencia},
    {"KEMTO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", K::Procedure, 0, ZeraInconsistencia},
    {kPermissaoInstrucao, K::Function, 1, PermissaoInstrucao},
    {kPermissaoEmpresa, K::Function, 1, PermissaoEmpresa},
    {"KEMTO_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO", K::Function, 1, ValorAberto},
    {"KEMTO_FIN.DESCRICAO_TITULO_RECEBER", K::Function, 1, DescricaoTituloReceber},
    {"SET ROLE", K::Procedure, 2, SetRole},
    {"KB_NEXTVAL", K::Function, 1, NextVal},
    {"KB_NEXTVAL", K::Function, 2, NextValOfRow},
    {"KEMTO_FIN.DESCRICAO_TITULO", K::Function, 1, DescricaoTitulo},
    {"KEMTO_FIN.F_TITULOS_PAGOS_CHEQUE", K::Function, 1, TitulosPagosCheque},
    {"KB_CURRVAL", K::Function, 1, CurrVal},
};

struct Bound {
  Connection::Impl* impl;
  const ErpObject* object;
};

void CallFunction(sqlite3_context* ctx, int n, sqlite3_value** argv) {
  auto* b = static_cast<Bound*>(sqlite3_user_data(ctx));
  std::vector<Variant> args;
  args.reserve(n);
  try {
    for (int i = 0; i < n; ++i) args.push_back(ReadValue(argv[i]));
    ErpSession session(*b->impl->self);
    ResultValue(ctx, b->object->routine(session, args));
  } catch (const EReadOnlyWrite& e) {
    sqlite3_result_error(ctx, e.what(), -1);
    sqlite3_result_error_code(ctx, SQLITE_READONLY);  // the statement fails as a write refused
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

}  // namespace

std::vector<std::vector<Variant>> ErpSession::Select(const std::string& sql, const std::vector<Variant>& binds) {
  ResultRows r;
  c_.impl().RunRaw(sql, binds, &r);
  std::vector<std::vector<Variant>> rows;
  const RowStore& read = r.Rows();
  rows.reserve(read.size());
  for (int i = 0; i < read.size(); ++i) rows.push_back(read.Row(i, static_cast<int>(r.Defs().size())));
  return rows;
}

Variant ErpSession::SelectValue(const std::string& sql, const std::vector<Variant>& binds) {
  auto rows = Select(sql, binds);
  return rows.empty() || rows[0].empty() ? Variant() : rows[0][0];
}

int ErpSession::Exec(const std::string& sql, const std::vector<Variant>& binds) {
  ResultRows r;
  c_.impl().RunRaw(sql, binds, &r);
  return r.changes;
}

Variant& ErpSession::State(const std::string& key) { return c_.impl().package_state[key]; }
bool ErpSession::RoleEnabled(const std::string& role) const { return c_.impl().roles.count(Upper(role)) > 0; }
void ErpSession::EnableRole(const std::string& role) { c_.impl().roles.insert(Upper(role)); }
void ErpSession::NoteSequenceNumber(const std::string& sequence, int64_t number) {
  if (!c_.InTransaction()) return;
  int64_t& last = c_.impl().sequences_used[sequence];
  last = std::max(last, number);
}

std::pair<int64_t, Variant>& ErpSession::SequenceRow(const std::string& sequence) {
  return c_.impl().sequence_rows[sequence];
}

const std::vector<ErpObject>& ErpObjects() { return kErpObjects; }

std::string PasswordHash(const std::string& password) { return crypto::Sha256Hex(password); }

void RegisterErpObjects(Connection::Impl& impl) {
  for (const ErpObject& o : kErpObjects) {
    if (o.kind != ErpObject::Kind::Function) continue;
    const std::string name = o.name;
    // SQLite frees the binding with the connection (also when registering fails).
    auto* bound = new Bound{&impl, &o};
    if (sqlite3_create_function_v2(impl.db, dialect::FunctionSqlName(name).c_str(), o.args, SQLITE_UTF8,
                                   bound, CallFunction, nullptr, nullptr,
                                   [](void* p) { delete static_cast<Bound*>(p); }) != SQLITE_OK)
      impl.Fail("registering " + name);
  }
}

void CallErpProcedure(Connection::Impl& impl, const std::string& name, const std::vector<Variant>& args) {
  for (const ErpObject& o : kErpObjects) {
    if (o.kind != ErpObject::Kind::Procedure || name != o.name) continue;
    if (o.args >= 0 && static_cast<int>(args.size()) != o.args)
      Raise("PLS-00306: wrong number or types of arguments in call to '" + name + "'");
    ErpSession session(*impl.self);
    o.routine(session, args);
    return;
  }
  Raise("PLS-00201: identifier '" + name + "' must be declared");
}

}  // namespace kb::db
