// The host's own objects for a host written in C (the kbh_ functions of kemtobank.h): the
// connection to a database folder, the payment form with its password dialog and the return
// form, as the ERP's host owns them and hands them to the entry points, made by the library's
// own host code (src/host). No exception leaves a function: a failure returns NULL or -1 and
// LibLastResult gives its message.
#include <kemtobank.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "exports/resultado.h"
#include "frame/data_module.h"
#include "host/payment_form.h"
#include "host/return_form.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/format.h"

struct KbhDatabase {
  std::unique_ptr<kb::db::Connection> connection;
  kb::db::Database database{"HostDatabase"};
};

namespace {

using kb::exports::Resultado;

// Runs fn; what it raises becomes the call's failure (its value `falha`, its message for
// LibLastResult).
template <class T, class Fn>
T Guarded(T falha, Fn&& fn) {
  try {
    T valor = fn();
    Resultado(KB_RESULT_DONE);
    return valor;
  } catch (const std::exception& e) {
    Resultado(KB_RESULT_FAILED, e.what());
  } catch (...) {
    Resultado(KB_RESULT_FAILED, "unknown exception");
  }
  return falha;
}

// What these functions made and have not freed: a database and the forms made on it, the
// password dialogs. A pointer that is none of them (NULL, freed already, never made here) is
// refused by name, never used.
std::set<const KbhDatabase*>& Databases() {
  static std::set<const KbhDatabase*> abertos;
  return abertos;
}
struct FormFeito {
  KbhDatabase* db;              // the database it was made on
  const std::type_info* classe;  // the payment form's or the return form's
};
std::map<const void*, FormFeito>& Forms() {
  static std::map<const void*, FormFeito> formularios;
  return formularios;
}
std::set<const KbPasswordDialog*>& Dialogs() {
  static std::set<const KbPasswordDialog*> dialogos;
  return dialogos;
}

// A refusal names the function (its __func__, taken before the lambda that Guarded runs, whose
// own is "operator()") and the argument.
[[noreturn]] void Recusa(const char* funcao, const char* argumento, const std::string& porque) {
  throw kb::Exception(std::string(funcao) + ": " + argumento + " " + porque);
}

// A text argument: NULL is refused, naming the argument; so is an empty path.
std::string Texto(const char* funcao, const char* argumento, const char* texto) {
  if (!texto) Recusa(funcao, argumento, "is NULL");
  return texto;
}
std::string Pasta(const char* funcao, const char* dir) {
  std::string pasta = Texto(funcao, "dir", dir);
  if (pasta.empty()) Recusa(funcao, "dir", "is empty: it names no database folder");
  return pasta;
}

KbhDatabase& Aberto(const char* funcao, KbhDatabase* db) {
  if (!db) Recusa(funcao, "db", "is NULL");
  if (!Databases().count(db)) Recusa(funcao, "db", "is no database open by kbh_open (closed already?)");
  return *db;
}

template <class Form>
Form& Formulario(const char* funcao, Form* form) {
  if (!form) Recusa(funcao, "form", "is NULL");
  const auto it = Forms().find(form);
  if (it == Forms().end() || *it->second.classe != typeid(Form))
    Recusa(funcao, "form", "is no such form made by this library (freed already?)");
  return *form;
}

// A form made on the database: known as made on it until it is freed.
template <class Form>
Form* Registra(KbhDatabase& db, std::unique_ptr<Form> form) {
  Forms()[form.get()] = {&db, &typeid(Form)};
  return form.release();
}
template <class Form>
int Libera(const char* funcao, Form* form) {
  return Guarded(-1, [&] {
    Formulario(funcao, form);
    Forms().erase(form);
    delete form;
    return 0;
  });
}

// Whether `dir` is the folder that holds the database file `file`: by device and inode, so
// another path to it is the same.
bool MesmaPasta(const std::string& dir, const std::string& file) {
  return !file.empty() && kb::SameFile(dir, std::filesystem::path(file).parent_path().string());
}

void Copy(const std::string& text, char* out, size_t size) {
  if (size == 0) return;
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

extern "C" {

int kbh_reset_demo_database(const char* dir) {
  const char* const f = __func__;
  return Guarded(-1, [&] {
    const std::string pasta = Pasta(f, dir);
    // The files of a database the host has open stay: deleted under its connection, whatever it
    // wrote afterwards (a payment marked sent) would go to files no longer there.
    for (const KbhDatabase* aberto : Databases())
      if (MesmaPasta(pasta, kb::db::MainDatabaseFile(*aberto->connection)))
        Recusa(f, "dir", "is the folder of a database open by kbh_open: close it first (kbh_close)");
    kb::db::Connection::RemoveFolder(pasta);
    kb::db::Connection::CreateFolder(pasta, true);
    return 0;
  });
}

KbhDatabase* kbh_open(const char* dir) {
  const char* const f = __func__;
  return Guarded<KbhDatabase*>(nullptr, [&] {
    auto db = std::make_unique<KbhDatabase>();
    db->connection = kb::db::Connection::OpenFolder(Pasta(f, dir));
    db->database.AttachHandle(db->connection.get());
    Databases().insert(db.get());
    return db.release();
  });
}

KbConnection* kbh_connection(KbhDatabase* db) {
  const char* const f = __func__;
  return Guarded<KbConnection*>(nullptr, [&] { return Aberto(f, db).connection.get(); });
}

int kbh_close(KbhDatabase* db) {
  const char* const f = __func__;
  return Guarded(-1, [&] {
    KbhDatabase& aberto = Aberto(f, db);
    // The forms made on it and not freed yet, which read through its `database`.
    const auto forms = std::count_if(Forms().begin(), Forms().end(),
                                     [&](const auto& feito) { return feito.second.db == &aberto; });
    if (forms > 0)
      Recusa(f, "db",
             "still has " + std::to_string(forms) + " form(s) made on it: free them first");
    // The library lets go of the connection first when DBSync handed it over: LibExit and the
    // operations called after this never reach a connection that is gone (they fail as before
    // DBSync).
    if (kb::frame::DataModule_Library)
      kb::frame::DataModule_Library->DetachHost(aberto.connection.get());
    Databases().erase(db);
    aberto.database.DetachHandle();
    delete db;
    return 0;
  });
}

int kbh_hand_over(KbhDatabase* db, const char* parameter, const char* value, int order) {
  const char* const f = __func__;
  return Guarded(-1, [&] {
    KbhDatabase& aberto = Aberto(f, db);
    const std::string nome = Texto(f, "parameter", parameter);
    const std::string valor = Texto(f, "value", value);
    kb::db::Query q(&aberto.database);
    q.SQL = {"insert into kemto.kemto_session (name, c_value, n_value) values (:n, :c, :o)"};
    q.ParamByName("n").SetAsString("*BDE*" + nome);
    q.ParamByName("c").SetAsString(valor);
    q.ParamByName("o").SetAsInteger(order);
    q.ExecSQL();
    return 0;
  });
}

int kbh_hand_over_rows(KbhDatabase* db) {
  const char* const f = __func__;
  return Guarded(-1, [&] {
    kb::db::Query q(&Aberto(f, db).database);
    q.SQL = {"select count(*) n from kemto.kemto_session where name like '*BDE*%'"};
    q.Open();
    return static_cast<int>(q.FieldByName("n").AsInteger());
  });
}

KbPaymentForm* kbh_payment_form(KbhDatabase* db, double payment) {
  const char* const f = __func__;
  return Guarded<KbPaymentForm*>(nullptr, [&] {
    KbhDatabase& aberto = Aberto(f, db);
    auto form = std::make_unique<kb::host::TF_Enviar_Pagamento_Banco>(&aberto.database);
    form->LoadPayment(payment);
    return Registra(aberto, std::move(form));
  });
}

int kbh_free_payment_form(KbPaymentForm* form) { return Libera(__func__, form); }

KbPasswordDialog* kbh_password_dialog(void) {
  return Guarded<KbPasswordDialog*>(nullptr, [] {
    auto dialog = std::make_unique<kb::host::TF_Enviar_Pagamento_Banco_Senha>();
    Dialogs().insert(dialog.get());
    return dialog.release();
  });
}

int kbh_free_password_dialog(KbPasswordDialog* dialog) {
  const char* const f = __func__;
  return Guarded(-1, [&] {
    if (!dialog) Recusa(f, "dialog", "is NULL");
    if (!Dialogs().erase(dialog))
      Recusa(f, "dialog", "is no password dialog made by this library (freed already?)");
    delete dialog;
    return 0;
  });
}

int kbh_payment_state(KbhDatabase* db, double payment, char* state, size_t state_size, char* file,
                      size_t file_size) {
  const char* const f = __func__;
  return Guarded(-1, [&] {
    KbhDatabase& aberto = Aberto(f, db);
    // A buffer of size 0 is not asked for and may be NULL; one with a size may not.
    if (!state && state_size > 0) Recusa(f, "state", "is NULL (its size is not 0)");
    if (!file && file_size > 0) Recusa(f, "file", "is NULL (its size is not 0)");
    kb::db::Query q(&aberto.database);
    q.SQL = {"select situacao, nome_arquivo from KEMTO_FIN.PAGAMENTO_ELETRONICO",
             " where sequencial_pagamento = :p"};
    q.ParamByName("p").SetAsFloat(payment);
    q.Open();
    if (q.IsEmpty())
      throw kb::Exception("Pagamento " + kb::FloatToStr(payment) + " não encontrado");
    Copy(q.FieldByName("situacao").AsString(), state, state_size);
    Copy(q.FieldByName("nome_arquivo").AsString(), file, file_size);
    return 0;
  });
}

KbReturnForm* kbh_return_form(KbhDatabase* db, const char* file) {
  const char* const f = __func__;
  return Guarded<KbReturnForm*>(nullptr, [&] {
    KbhDatabase& aberto = Aberto(f, db);
    const std::string caminho = Texto(f, "file", file);
    auto form = std::make_unique<kb::host::TF_Processar_Retorno>(&aberto.database);
    form->Edit2->SetText(caminho);
    return Registra(aberto, std::move(form));
  });
}

int kbh_free_return_form(KbReturnForm* form) { return Libera(__func__, form); }

int kbh_return_rows(KbReturnForm* form) {
  const char* const f = __func__;
  return Guarded(-1, [&] {
    kb::db::DataSet& q = *Formulario(f, form).Q_Retorno;
    return q.Active() ? q.RecordCount() : 0;
  });
}

int kbh_return_processable(KbReturnForm* form) {
  const char* const f = __func__;
  return Guarded(-1, [&] { return Formulario(f, form).b_processa->Enabled ? 1 : 0; });
}

}  // extern "C"
