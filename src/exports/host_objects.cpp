// The host's own objects for a host written in C (the kbh_ functions of kemtobank.h): the
// connection to a database folder, the payment form with its password dialog and the return
// form, as the ERP's host owns them and hands them to the entry points, made by the library's
// own host code (src/host). No exception leaves a function: a failure returns NULL or -1 and
// LibLastResult gives its message.
#include <kemtobank.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "exports/resultado.h"
#include "host/payment_form.h"
#include "host/return_form.h"
#include "platform/db/db.h"
#include "platform/errors.h"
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

// The object a call was given: a null one is refused.
template <class T>
T& Objeto(T* objeto) {
  if (!objeto) throw kb::Exception("NULL given for the host's object");
  return *objeto;
}

// A call that cannot fail.
void Feito() { Resultado(KB_RESULT_DONE); }

void Copy(const std::string& text, char* out, size_t size) {
  if (!out || size == 0) return;
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

extern "C" {

int kbh_reset_demo_database(const char* dir) {
  return Guarded(-1, [&] {
    kb::db::Connection::RemoveFolder(dir);
    kb::db::Connection::CreateFolder(dir, true);
    return 0;
  });
}

KbhDatabase* kbh_open(const char* dir) {
  return Guarded<KbhDatabase*>(nullptr, [&] {
    auto db = std::make_unique<KbhDatabase>();
    db->connection = kb::db::Connection::OpenFolder(dir);
    db->database.AttachHandle(db->connection.get());
    return db.release();
  });
}

KbConnection* kbh_connection(KbhDatabase* db) {
  Feito();
  return db ? db->connection.get() : nullptr;
}

void kbh_close(KbhDatabase* db) {
  Feito();
  if (!db) return;
  db->database.DetachHandle();
  delete db;
}

int kbh_hand_over(KbhDatabase* db, const char* parameter, const char* value, int order) {
  return Guarded(-1, [&] {
    kb::db::Query q(&Objeto(db).database);
    q.SQL = {"insert into kemto.kemto_session (name, c_value, n_value) values (:n, :c, :o)"};
    q.ParamByName("n").SetAsString(std::string("*BDE*") + parameter);
    q.ParamByName("c").SetAsString(value);
    q.ParamByName("o").SetAsInteger(order);
    q.ExecSQL();
    return 0;
  });
}

int kbh_hand_over_rows(KbhDatabase* db) {
  return Guarded(-1, [&] {
    kb::db::Query q(&Objeto(db).database);
    q.SQL = {"select count(*) n from kemto.kemto_session where name like '*BDE*%'"};
    q.Open();
    return q.FieldByName("n").AsInteger();
  });
}

KbPaymentForm* kbh_payment_form(KbhDatabase* db, double payment) {
  return Guarded<KbPaymentForm*>(nullptr, [&] {
    auto form = std::make_unique<kb::host::TF_Enviar_Pagamento_Banco>(&Objeto(db).database);
    form->LoadPayment(payment);
    return form.release();
  });
}

void kbh_free_payment_form(KbPaymentForm* form) {
  Feito();
  delete form;
}

KbPasswordDialog* kbh_password_dialog(void) {
  return Guarded<KbPasswordDialog*>(nullptr,
                                    [] { return new kb::host::TF_Enviar_Pagamento_Banco_Senha; });
}

void kbh_free_password_dialog(KbPasswordDialog* dialog) {
  Feito();
  delete dialog;
}

int kbh_payment_state(KbhDatabase* db, double payment, char* state, size_t state_size, char* file,
                      size_t file_size) {
  return Guarded(-1, [&] {
    kb::db::Query q(&Objeto(db).database);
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
  return Guarded<KbReturnForm*>(nullptr, [&] {
    auto form = std::make_unique<kb::host::TF_Processar_Retorno>(&Objeto(db).database);
    form->Edit2->SetText(file);
    return form.release();
  });
}

void kbh_free_return_form(KbReturnForm* form) {
  Feito();
  delete form;
}

int kbh_return_rows(KbReturnForm* form) {
  return Guarded(-1, [&] {
    kb::db::DataSet& q = *Objeto(form).Q_Retorno;
    return q.Active() ? q.RecordCount() : 0;
  });
}

int kbh_return_processable(KbReturnForm* form) {
  return Guarded(-1, [&] { return Objeto(form).b_processa->Enabled ? 1 : 0; });
}

}  // extern "C"
