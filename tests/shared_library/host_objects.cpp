// The host's own objects for the C test host (host_objects.h): what the ERP's host program owns
// and hands to the library, made by this library's own copy of the host code.
#include "shared_library/host_objects.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "host/payment_form.h"
#include "host/return_form.h"
#include "platform/db/db.h"

struct KbhDatabase {
  std::unique_ptr<kb::db::Connection> connection;
  kb::db::Database database{"HostDatabase"};
};

namespace {

thread_local std::string last_error;

// Runs fn; what it throws becomes kbh_error() and the call's failure value.
template <class T, class Fn>
T Guarded(T failure, Fn&& fn) {
  try {
    return fn();
  } catch (const std::exception& e) {
    last_error = e.what();
  } catch (...) {
    last_error = "unknown exception";
  }
  return failure;
}

void Copy(const std::string& text, char* out, size_t size) {
  if (size == 0) return;
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

extern "C" {

const char* kbh_error(void) { return last_error.c_str(); }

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

void* kbh_connection(KbhDatabase* db) { return db->connection.get(); }

void kbh_close(KbhDatabase* db) {
  if (!db) return;
  db->database.DetachHandle();
  delete db;
}

int kbh_hand_over(KbhDatabase* db, const char* parameter, const char* value, int order) {
  return Guarded(-1, [&] {
    kb::db::Query q(&db->database);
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
    kb::db::Query q(&db->database);
    q.SQL = {"select count(*) n from kemto.kemto_session where name like '*BDE*%'"};
    q.Open();
    return q.FieldByName("n").AsInteger();
  });
}

void* kbh_payment_form(KbhDatabase* db, double payment) {
  return Guarded<void*>(nullptr, [&] {
    auto form = std::make_unique<kb::host::TF_Enviar_Pagamento_Banco>(&db->database);
    form->LoadPayment(payment);
    return form.release();
  });
}

void kbh_free_payment_form(void* form) {
  delete static_cast<kb::host::TF_Enviar_Pagamento_Banco*>(form);
}

void* kbh_password_dialog(void) {
  return Guarded<void*>(nullptr, [] { return new kb::host::TF_Enviar_Pagamento_Banco_Senha; });
}

void kbh_free_password_dialog(void* dialog) {
  delete static_cast<kb::host::TF_Enviar_Pagamento_Banco_Senha*>(dialog);
}

int kbh_payment_state(KbhDatabase* db, double payment, char* state, size_t state_size, char* file,
                      size_t file_size) {
  return Guarded(-1, [&] {
    kb::db::Query q(&db->database);
    q.SQL = {"select situacao, nome_arquivo from KEMTO_FIN.PAGAMENTO_ELETRONICO",
             " where sequencial_pagamento = :p"};
    q.ParamByName("p").SetAsFloat(payment);
    q.Open();
    if (q.IsEmpty()) throw kb::Exception("no payment " + std::to_string(payment));
    Copy(q.FieldByName("situacao").AsString(), state, state_size);
    Copy(q.FieldByName("nome_arquivo").AsString(), file, file_size);
    return 0;
  });
}

void* kbh_return_form(KbhDatabase* db, const char* file) {
  return Guarded<void*>(nullptr, [&] {
    auto form = std::make_unique<kb::host::TF_Processar_Retorno>(&db->database);
    form->Edit2->SetText(file);
    return form.release();
  });
}

void kbh_free_return_form(void* form) { delete static_cast<kb::host::TF_Processar_Retorno*>(form); }

int kbh_return_rows(void* form) {
  return Guarded(-1, [&] {
    kb::db::DataSet& q = *static_cast<kb::host::TF_Processar_Retorno*>(form)->Q_Retorno;
    return q.Active() ? q.RecordCount() : 0;
  });
}

int kbh_return_processable(void* form) {
  return static_cast<kb::host::TF_Processar_Retorno*>(form)->b_processa->Enabled ? 1 : 0;
}

}  // extern "C"
