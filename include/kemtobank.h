/* kemtobank.h: the C interface of libkemtobank, the Kemto ERP's banking library.

   A host loads the library (linked with -lkemtobank, or with dlopen), makes its own objects
   with the kbh_ functions below (its connection to a database folder, the payment form, the
   return form), hands the connection over with DBSync, calls the operations (ex_...) as often
   as it needs, calls LibExit and may then unload the library. After each call LibLastResult
   tells how it ended.

   - Every function runs on the calling thread; make no two calls at the same time.
   - No C++ exception leaves a function of this header. An operation that stops after telling
     the user why returns quietly (KB_RESULT_CANCELLED); any other failure is shown to the user
     through the library's error path and returns (KB_RESULT_FAILED, with its message).
   - The library talks to the user on the process's terminal: errors and warnings, with the
     lines that introduce them ("Form: F_Erro (Mensagem)", "Error: ...", "Warning: ..."), on
     standard error; every other message, and the questions, on standard output (the answers
     are read from standard input); a previewed or printed report is written as PDF into the
     current folder. Standard output is flushed when each operation returns.
   - The host's objects are made by the library's code: free them (the forms, then the
     connection) before the library is unloaded. Closing a connection that DBSync was given
     detaches the library from it first (LibExit and later operations then never reach it).
   - An operation works on the database DBSync was given: a form made on another database (a
     second KbhDatabase of another folder) fails the operation (KB_RESULT_FAILED, its message
     naming both), and neither database changes.
   - An operation works on the payment in whatever state the host hands it: a generator run on
     a payment already sent (SITUACAO "E") writes its file once more. A host that must not send
     a payment twice checks its state first (kbh_payment_state). */
#ifndef KEMTOBANK_H
#define KEMTOBANK_H

#include <stddef.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#if defined(__GNUC__)
#define KEMTOBANK_API __attribute__((visibility("default")))
#else
#define KEMTOBANK_API
#endif

/* The host's objects, opaque to the host. */
#ifdef __cplusplus
namespace kb {
namespace db {
class Connection;
class DataSet;
}  // namespace db
namespace print {
class TRDprint;
}  // namespace print
namespace host {
class TF_Enviar_Pagamento_Banco;
class TF_Enviar_Pagamento_Banco_Senha;
class TF_Processar_Retorno;
class TF_Nota_Faturada;
}  // namespace host
}  // namespace kb
typedef kb::db::Connection KbConnection;
typedef kb::host::TF_Enviar_Pagamento_Banco KbPaymentForm;
typedef kb::host::TF_Enviar_Pagamento_Banco_Senha KbPasswordDialog;
typedef kb::host::TF_Processar_Retorno KbReturnForm;
typedef kb::host::TF_Nota_Faturada KbInvoicedNotesForm;
typedef kb::db::DataSet KbDataSet;
typedef kb::print::TRDprint KbPrinter;
extern "C" {
#else
/* The connection DBSync takes (of a KbhDatabase). */
typedef struct KbConnection KbConnection;
/* The payment form TF_Enviar_Pagamento_Banco and its password dialog. */
typedef struct KbPaymentForm KbPaymentForm;
typedef struct KbPasswordDialog KbPasswordDialog;
/* The return form TF_Processar_Retorno. */
typedef struct KbReturnForm KbReturnForm;
/* The invoiced-notes form TF_Nota_Faturada, the boleto dataset and the matrix printer. */
typedef struct KbInvoicedNotesForm KbInvoicedNotesForm;
typedef struct KbDataSet KbDataSet;
typedef struct KbPrinter KbPrinter;
#endif
/* An open database folder: the host's connection and its own database object on it. */
typedef struct KbhDatabase KbhDatabase;

/* ---- How the last call ended ---- */

enum {
  KB_RESULT_DONE = 0,      /* it did its work */
  KB_RESULT_CANCELLED = 1, /* it stopped after telling the user why (the run was cancelled) */
  KB_RESULT_FAILED = 2     /* it failed: the message says why */
};

/* The outcome of the last call of a function of this header (but this one). When `message` is
   not NULL it receives the failure's message (UTF-8; "" unless the call failed), valid until
   the next call. */
KEMTOBANK_API int LibLastResult(const char** message);

/* ---- The operations: the export table, ordinals 4 to 36 ----
   An object "by reference" is passed as the location of the host's variable that holds it. */

/* The form operations (4 and 20): the first argument is ignored; `modal` asks for a modal form,
   shown only when the database server's clock and the local clock differ by three hours or
   less. */
typedef void KbFormOperation(void* ignored, bool modal);
/* The return readers: the return form by reference. */
typedef void KbReturnOperation(KbReturnForm** form);
/* The boletos: the boleto dataset and the matrix printer by reference. */
typedef void KbBoletoOperation(KbDataSet** boletos, KbPrinter** printer);
/* The duplicatas: the invoiced-notes form by reference. */
typedef void KbDuplicataOperation(KbInvoicedNotesForm** form);
/* The remittance generators: the payment form by reference, its password dialog by itself. */
typedef void KbGeneratorOperation(KbPaymentForm** form, KbPasswordDialog* password);
/* DBSync: the host's open connection as the second argument; the first and third are ignored. */
typedef void KbDBSync(void* ignored1, KbConnection* connection, void* ignored3);
/* LibExit: frees the library's dialogs, error form and data module; the host keeps its
   connection. */
typedef void KbLibExit(void);
typedef int KbLibLastResult(const char** message);

KEMTOBANK_API KbFormOperation ex_instrucao;
KEMTOBANK_API KbReturnOperation ex_processar_retorno_santander;
KEMTOBANK_API KbReturnOperation ex_processar_retorno_unibanco;
KEMTOBANK_API KbReturnOperation ex_processar_retorno_real;
KEMTOBANK_API KbReturnOperation ex_processar_retorno_itau;
KEMTOBANK_API KbReturnOperation ex_processar_retorno_hsbc;
KEMTOBANK_API KbReturnOperation ex_processar_retorno_brasil;
KEMTOBANK_API KbReturnOperation ex_processar_retorno_cnab240;
KEMTOBANK_API KbReturnOperation ex_processar_retorno_bradescocnab240;
KEMTOBANK_API KbReturnOperation ex_processar_retorno_bradesco;
KEMTOBANK_API KbBoletoOperation ex_imprime_boletos_nota_saida_real;
KEMTOBANK_API KbBoletoOperation ex_imprime_boletos_nota_saida_credinosp;
KEMTOBANK_API KbBoletoOperation ex_imprime_boletos_nota_saida_bradesco;
KEMTOBANK_API KbBoletoOperation ex_imprime_boletos_nota_saida_banco_do_brasil;
KEMTOBANK_API KbDuplicataOperation ex_impressao_duplicata_durvalese;
KEMTOBANK_API KbDuplicataOperation ex_impressao_duplicata_marquesina;
KEMTOBANK_API KbFormOperation ex_impressao_cheque_pradone;
KEMTOBANK_API KbBoletoOperation ex_impressao_boleto_morelho;
KEMTOBANK_API KbReturnOperation ex_processar_retorno_safra;
KEMTOBANK_API KbGeneratorOperation ex_gera_pagamento_eletronico_safra;
KEMTOBANK_API KbGeneratorOperation ex_gera_pagamento_eletronico_santander;
KEMTOBANK_API KbGeneratorOperation ex_gera_pagamento_eletronico_unibanco;
KEMTOBANK_API KbGeneratorOperation ex_gera_pagamento_eletronico_real;
KEMTOBANK_API KbGeneratorOperation ex_gera_pagamento_eletronico_itau;
KEMTOBANK_API KbGeneratorOperation ex_gera_pagamento_eletronico_hsbc;
KEMTOBANK_API KbGeneratorOperation ex_gera_pagamento_eletronico_citibank;
KEMTOBANK_API KbGeneratorOperation ex_gera_pagamento_eletronico_brasil;
KEMTOBANK_API KbGeneratorOperation ex_gera_pagamento_eletronico_cnab240;
KEMTOBANK_API KbGeneratorOperation ex_gera_pagamento_eletronico_bradescocnab240;
KEMTOBANK_API KbGeneratorOperation ex_gera_pagamento_eletronico_bradesco_v2;
KEMTOBANK_API KbGeneratorOperation ex_gera_pagamento_eletronico_bradesco;
KEMTOBANK_API KbDBSync DBSync;
KEMTOBANK_API KbLibExit LibExit;

/* ---- The host's objects ----
   Each function returns NULL or -1 on a failure, which LibLastResult then names; what it makes
   the host frees with the matching kbh_free_ or kbh_close. A NULL pointer, or an object these
   functions did not make or have freed already, is refused (NULL or -1, the message naming the
   argument: "kbh_open: dir is NULL"), never used. */

/* Deletes the database files of the folder, if any (nothing else), and creates a new database
   in it with the demo data. Refused (-1) while a database of that folder is open (kbh_open),
   by whatever path. 0, or -1. */
KEMTOBANK_API int kbh_reset_demo_database(const char* dir);
/* Opens a database folder as the host does (it must hold a whole database; "" names none);
   NULL on failure. */
KEMTOBANK_API KbhDatabase* kbh_open(const char* dir);
/* The connection DBSync takes; NULL on failure. */
KEMTOBANK_API KbConnection* kbh_connection(KbhDatabase* db);
/* Closes the database. When DBSync was given its connection, the library lets go of it first
   (as LibExit does): operations called afterwards fail as before DBSync. Refused (-1) while a
   form made on it is not freed. 0, or -1. */
KEMTOBANK_API int kbh_close(KbhDatabase* db);

/* Leaves a session parameter for the library in the hand-over table kemto.kemto_session, as the
   host does before it calls DBSync (which reads and deletes these rows). 0, or -1. */
KEMTOBANK_API int kbh_hand_over(KbhDatabase* db, const char* parameter, const char* value,
                                int order);
/* The hand-over rows still in the table, or -1. */
KEMTOBANK_API int kbh_hand_over_rows(KbhDatabase* db);

/* The payment form with the payment opened, as the host opens it before a generator runs. */
KEMTOBANK_API KbPaymentForm* kbh_payment_form(KbhDatabase* db, double payment);
/* Frees the form; 0, or -1. */
KEMTOBANK_API int kbh_free_payment_form(KbPaymentForm* form);
/* The payment form's password dialog. */
KEMTOBANK_API KbPasswordDialog* kbh_password_dialog(void);
/* Frees the dialog; 0, or -1. */
KEMTOBANK_API int kbh_free_password_dialog(KbPasswordDialog* dialog);
/* A payment's state (SITUACAO: "E" once sent) and file name (NOME_ARQUIVO), each cut to its
   buffer's size (a buffer of size 0 is not written and may be NULL). 0, or -1 (also when there
   is no such payment). */
KEMTOBANK_API int kbh_payment_state(KbhDatabase* db, double payment, char* state,
                                    size_t state_size, char* file, size_t file_size);

/* The return form with the return file's path in its file name edit. */
KEMTOBANK_API KbReturnForm* kbh_return_form(KbhDatabase* db, const char* file);
/* Frees the form; 0, or -1. */
KEMTOBANK_API int kbh_free_return_form(KbReturnForm* form);
/* The rows the reader left in the return form's result dataset, or -1. */
KEMTOBANK_API int kbh_return_rows(KbReturnForm* form);
/* Whether the return form's process button is enabled: 1 or 0, or -1. */
KEMTOBANK_API int kbh_return_processable(KbReturnForm* form);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
