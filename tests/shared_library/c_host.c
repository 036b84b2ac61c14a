/* A host program written in C that uses the library as the ERP's host does, through the
   installed header kemtobank.h alone: it loads libkemtobank.so with dlopen (nothing of the
   library is linked into it), finds every entry point of the export list by name, makes its
   own objects with the library's kbh_ functions, and reads how each call ended with
   LibLastResult:

   0. it loads and unloads the library with nothing called;
   1. an operation called before DBSync fails (the library is not connected);
   2. it leaves a session parameter and hands its connection over with DBSync;
   3. the Itaú generator with the account's remittance folder missing is cancelled after
      naming the folder: the payment is not marked sent;
   4. the generator on payment 2, whose items the checks refuse, is cancelled: not sent either;
   5. the generator on payment 1 writes its file: the payment is marked sent;
   6. the Itaú return reader fills the return form;
   7. LibExit; the host's connection still works; the host frees its objects and closes its
      connection, then unloads the library;
   8. it loads the library again, opens its connection, calls DBSync, reads the return file once
      more, calls LibExit and unloads it;
   9. it loads the library once more and runs the table of what a host may get wrong (refusals):
      each call with its return, its LibLastResult and its message, and, for a failure shown to
      the user, what the library said on standard error and never on standard output: NULL
      pointers, an empty folder's path, a folder without a database, a form or a database freed
      twice, a database closed while a form made on it lives or before LibExit (the library lets
      go of it: LibExit and a later generator never reach it), then LibExit and the unload.

   The program ends (exit status 0) with nothing of the library left to run.

   Usage: kb_c_host LIBRARY EXPORT_LIST WORK_DIR RETURN_FILE
     LIBRARY      the shared library (libkemtobank.so.0)
     EXPORT_LIST  its version script: the names between "global:" and "local:"
     WORK_DIR     made (or emptied, when an earlier run made it), then the database folder
                  WORK_DIR/erp and the remittance folder WORK_DIR/remessa (the demo
                  account's, relative to where the run is)
     RETURN_FILE  an Itaú return file for the demo database
   Exit status 0 when every step did what a host expects; each fault is printed. */
#define _XOPEN_SOURCE 700

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <kemtobank.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* The demo payments of the Itaú account (CNAB 240): one sound, one whose items are refused. */
#define SOUND_PAYMENT 1.0
#define REFUSED_PAYMENT 2.0
/* Where the account's files go, relative to the run's folder. */
#define REMITTANCE_DIR "remessa"
/* Sent: the state a payment has once its file is written. */
#define SENT "E"
/* A CNAB 240 record and its line end. */
#define CNAB240_LINE 242

static int faults = 0;

static void fault(const char* what, const char* detail) {
  fprintf(stderr, "c_host: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
  ++faults;
}

/* What the host takes from the library, found by name. */
typedef struct {
  void* handle;
  KbDBSync* DBSync;
  KbLibExit* LibExit;
  KbLibLastResult* LibLastResult;
  KbGeneratorOperation* generator;
  KbReturnOperation* reader;
  __typeof__(&kbh_reset_demo_database) reset_demo_database;
  __typeof__(&kbh_open) open;
  __typeof__(&kbh_connection) connection;
  __typeof__(&kbh_close) close;
  __typeof__(&kbh_hand_over) hand_over;
  __typeof__(&kbh_hand_over_rows) hand_over_rows;
  __typeof__(&kbh_payment_form) payment_form;
  __typeof__(&kbh_free_payment_form) free_payment_form;
  __typeof__(&kbh_password_dialog) password_dialog;
  __typeof__(&kbh_free_password_dialog) free_password_dialog;
  __typeof__(&kbh_payment_state) payment_state;
  __typeof__(&kbh_return_form) return_form;
  __typeof__(&kbh_free_return_form) free_return_form;
  __typeof__(&kbh_return_rows) return_rows;
  __typeof__(&kbh_return_processable) return_processable;
} Library;

#define FIND(lib, field, name) \
  ((lib)->field = (__typeof__((lib)->field))dlsym((lib)->handle, name), (lib)->field != NULL)

/* Loads the library and finds what the host calls; 0, or -1 (said). */
static int load(Library* lib, const char* path) {
  memset(lib, 0, sizeof *lib);
  lib->handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!lib->handle) {
    fault("cannot load the library", dlerror());
    return -1;
  }
  int found = FIND(lib, DBSync, "DBSync") && FIND(lib, LibExit, "LibExit") &&
              FIND(lib, LibLastResult, "LibLastResult") &&
              FIND(lib, generator, "ex_gera_pagamento_eletronico_itau") &&
              FIND(lib, reader, "ex_processar_retorno_itau") &&
              FIND(lib, reset_demo_database, "kbh_reset_demo_database") &&
              FIND(lib, open, "kbh_open") && FIND(lib, connection, "kbh_connection") &&
              FIND(lib, close, "kbh_close") && FIND(lib, hand_over, "kbh_hand_over") &&
              FIND(lib, hand_over_rows, "kbh_hand_over_rows") &&
              FIND(lib, payment_form, "kbh_payment_form") &&
              FIND(lib, free_payment_form, "kbh_free_payment_form") &&
              FIND(lib, password_dialog, "kbh_password_dialog") &&
              FIND(lib, free_password_dialog, "kbh_free_password_dialog") &&
              FIND(lib, payment_state, "kbh_payment_state") &&
              FIND(lib, return_form, "kbh_return_form") &&
              FIND(lib, free_return_form, "kbh_free_return_form") &&
              FIND(lib, return_rows, "kbh_return_rows") &&
              FIND(lib, return_processable, "kbh_return_processable");
  if (!found) {
    fault("a function this host calls is missing", dlerror());
    return -1;
  }
  return 0;
}

static void unload(Library* lib) {
  if (dlclose(lib->handle) != 0) fault("cannot unload the library", dlerror());
  memset(lib, 0, sizeof *lib);
}

static const char* result_name(int result) {
  switch (result) {
    case KB_RESULT_DONE: return "done";
    case KB_RESULT_CANCELLED: return "cancelled";
    case KB_RESULT_FAILED: return "failed";
  }
  return "?";
}

/* Checks how the last call ended, as the library tells it: the outcome, and a part of the
   message (NULL: none asked for; a call that did not fail has an empty message). */
static void expect_result(const Library* lib, const char* call, int want, const char* part) {
  const char* message = NULL;
  const int got = lib->LibLastResult(&message);
  if (!message) {
    fault("LibLastResult gave no message", call);
    return;
  }
  printf("c_host: %s: %s%s%s\n", call, result_name(got), *message ? ": " : "", message);
  if (got != want) fault("unexpected outcome", call);
  if (part && !strstr(message, part)) fault("the message does not say", part);
  if (want != KB_RESULT_FAILED && *message) fault("a message for a call that did not fail", call);
}

/* A payment's state and file, read on the host's connection ("" when they cannot be read). */
static void payment_state(const Library* lib, KbhDatabase* db, double payment, char* state,
                          size_t state_size, char* file, size_t file_size) {
  if (lib->payment_state(db, payment, state, state_size, file, file_size) != 0) {
    expect_result(lib, "kbh_payment_state", KB_RESULT_DONE, NULL);
    state[0] = file[0] = '\0';
  }
}

/* Runs the Itaú generator on a payment with the host's payment form and password dialog, and
   checks that the payment is (or is not) marked sent afterwards. */
static void generate(const Library* lib, KbhDatabase* db, double payment, int want,
                     const char* part, int sent) {
  KbPaymentForm* form = lib->payment_form(db, payment);
  KbPasswordDialog* password = lib->password_dialog();
  if (!form || !password) {
    expect_result(lib, "the payment form", KB_RESULT_DONE, NULL);
    return;
  }
  /* The payment form by reference (the location of the host's variable), the password dialog by
     itself. */
  KbPaymentForm* const made = form;
  lib->generator(&form, password);
  char call[64];
  snprintf(call, sizeof call, "generator on payment %g", payment);
  expect_result(lib, call, want, part);
  if (form != made) fault("the generator changed the host's variable", NULL);
  lib->free_payment_form(form);
  lib->free_password_dialog(password);

  char state[8], file[512];
  payment_state(lib, db, payment, state, sizeof state, file, sizeof file);
  if (!sent) {
    if (strcmp(state, SENT) == 0) fault("a payment not sent is marked sent", call);
    return;
  }
  if (strcmp(state, SENT) != 0) fault("the payment is not marked sent, SITUACAO", state);
  /* The payment records the file's name; the file is in the account's folder. */
  char path[600];
  snprintf(path, sizeof path, "%s/%s.REM", REMITTANCE_DIR, file);
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0 ||
      st.st_size % CNAB240_LINE != 0)
    fault("the remittance file is missing or not whole CNAB 240 lines", path);
  else
    printf("c_host: %s written (%ld lines), payment marked %s\n", path,
           (long)(st.st_size / CNAB240_LINE), state);
}

/* Runs the Itaú return reader on the return file with the host's return form. */
static void read_return(const Library* lib, KbhDatabase* db, const char* return_file) {
  KbReturnForm* form = lib->return_form(db, return_file);
  if (!form) {
    expect_result(lib, "the return form", KB_RESULT_DONE, NULL);
    return;
  }
  lib->reader(&form);
  expect_result(lib, "return reader", KB_RESULT_DONE, NULL);
  const int rows = lib->return_rows(form);
  if (rows <= 0) fault("the reader left no result rows", NULL);
  if (lib->return_processable(form) != 1) fault("the process button is not enabled", NULL);
  printf("c_host: %d result rows read\n", rows);
  lib->free_return_form(form);
}

/* Opens the host's database folder; NULL on failure (said). */
static KbhDatabase* open_database(const Library* lib) {
  KbhDatabase* db = lib->open("erp");
  if (!db) expect_result(lib, "kbh_open", KB_RESULT_DONE, NULL);
  return db;
}

/* Leaves a session parameter and hands the connection over with DBSync, which takes the
   parameter over. */
static void hand_over(const Library* lib, KbhDatabase* db) {
  if (lib->hand_over(db, "LANGUAGE", "1", 1) != 0)
    expect_result(lib, "kbh_hand_over", KB_RESULT_DONE, NULL);
  lib->DBSync(NULL, lib->connection(db), NULL);
  expect_result(lib, "DBSync", KB_RESULT_DONE, NULL);
  if (lib->hand_over_rows(db) != 0) fault("DBSync left the session parameters", NULL);
}

static int remove_entry(const char* path, const struct stat* st, int kind, struct FTW* ftw) {
  (void)st;
  (void)kind;
  (void)ftw;
  return remove(path);
}

/* Marks a work folder as this program's: only such a folder is emptied. */
#define WORK_MARK ".kb_c_host"

/* Empties (or makes) the work folder, goes into it and makes its remittance folder. A folder
   that is there but was not made by this program is left alone. */
static int prepare_work_dir(const char* dir) {
  struct stat st;
  if (stat(dir, &st) == 0) {
    char mark[4096];
    snprintf(mark, sizeof mark, "%s/%s", dir, WORK_MARK);
    if (stat(mark, &st) != 0) return -1;
    if (nftw(dir, remove_entry, 16, FTW_DEPTH | FTW_PHYS) != 0) return -1;
  } else if (errno != ENOENT) {
    return -1;
  }
  if (mkdir(dir, 0700) != 0 || chdir(dir) != 0) return -1;
  FILE* f = fopen(WORK_MARK, "w");
  if (!f || fclose(f) != 0) return -1;
  return mkdir(REMITTANCE_DIR, 0700);
}

/* The names of the export list, in its order: every "name;" between "global:" and "local:",
   comments left out. Returns their number (at most max), or -1. */
static int read_export_list(const char* path, char names[][64], int max) {
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  char text[16384];
  const size_t n = fread(text, 1, sizeof text - 1, f);
  fclose(f);
  text[n] = '\0';
  for (char* c = strstr(text, "/*"); c; c = strstr(c, "/*")) {
    char* end = strstr(c + 2, "*/");
    if (!end) return -1;
    memset(c, ' ', (size_t)(end + 2 - c));
  }
  char* p = strstr(text, "global:");
  char* local = strstr(text, "local:");
  if (!p || !local || local < p) return -1;
  *local = '\0';
  int count = 0;
  for (char* word = strtok(p + strlen("global:"), " \t\r\n;"); word;
       word = strtok(NULL, " \t\r\n;")) {
    if (count == max || strlen(word) >= 64) return -1;
    strcpy(names[count++], word);
  }
  return count;
}

/* ---- 9. What a host may get wrong ---- */

/* What the rows work on, in the table's order: the database DBSync is given and another one that
   it never is, the forms and the password dialog made on them. */
typedef struct {
  const Library* lib;
  KbhDatabase* db;
  KbhDatabase* other;
  KbPaymentForm* form;
  KbPaymentForm* other_form;
  KbPasswordDialog* password;
  KbReturnForm* return_form;
  const char* return_file;
  char sent_file[32]; /* the file the sound payment of `db` was sent in, as the rows begin */
} Refusals;

typedef struct {
  const char* what;
  long (*call)(Refusals* r);
  long want;           /* the call's return (a pointer's: 1 when it is not NULL) */
  int result;          /* LibLastResult's */
  const char* message; /* a part of LibLastResult's message, or NULL */
  const char* said;    /* what the user is shown on standard error (never on standard output) */
} Refusal;

/* Whether the sound payment of each database is as the rows found it: the other's not sent,
   the one of `db` sent in its file (not once more in another): 1 or 0, or -1. */
static long payments_unchanged(Refusals* r) {
  char state[4], file[32];
  if (r->lib->payment_state(r->other, SOUND_PAYMENT, state, sizeof state, NULL, 0) != 0) return -1;
  if (strcmp(state, SENT) == 0) return 0;
  if (r->lib->payment_state(r->db, SOUND_PAYMENT, NULL, 0, file, sizeof file) != 0) return -1;
  return strcmp(file, r->sent_file) == 0;
}

/* A row's call, as an expression of `r` and `lib`: its value, or whether its pointer is not
   NULL, or 0 for a call without one. */
#define VALUE(name, expr)            \
  static long name(Refusals* r) {    \
    const Library* lib = r->lib;     \
    (void)lib;                       \
    return (long)(expr);             \
  }
#define MADE(name, expr) VALUE(name, (expr) != NULL)
#define CALLED(name, stmt) VALUE(name, ((stmt), 0))

MADE(open_null, lib->open(NULL))
MADE(open_empty, lib->open(""))
MADE(open_no_database, lib->open("sem_banco"))
VALUE(reset_null, lib->reset_demo_database(NULL))
VALUE(reset_empty, lib->reset_demo_database(""))
VALUE(reset_open, lib->reset_demo_database("erp/../erp"))
MADE(connection_null, lib->connection(NULL))
VALUE(hand_over_no_db, lib->hand_over(NULL, "LANGUAGE", "1", 1))
VALUE(hand_over_no_parameter, lib->hand_over(r->db, NULL, NULL, 1))
VALUE(hand_over_no_value, lib->hand_over(r->db, "LANGUAGE", NULL, 1))
VALUE(hand_over_rows_null, lib->hand_over_rows(NULL))
MADE(payment_form_null, lib->payment_form(NULL, SOUND_PAYMENT))
VALUE(payment_state_null, lib->payment_state(NULL, SOUND_PAYMENT, NULL, 0, NULL, 0))
VALUE(payment_state_no_buffer, lib->payment_state(r->db, SOUND_PAYMENT, NULL, 8, NULL, 0))
VALUE(payment_state_none_asked, lib->payment_state(r->db, SOUND_PAYMENT, NULL, 0, NULL, 0))
MADE(return_form_no_file, lib->return_form(r->db, NULL))
VALUE(return_rows_null, lib->return_rows(NULL))
VALUE(return_processable_null, lib->return_processable(NULL))
VALUE(free_payment_form_null, lib->free_payment_form(NULL))
VALUE(free_return_form_null, lib->free_return_form(NULL))
VALUE(free_password_dialog_null, lib->free_password_dialog(NULL))
VALUE(close_null, lib->close(NULL))
CALLED(db_sync_null, lib->DBSync(NULL, NULL, NULL))
CALLED(db_sync, lib->DBSync(NULL, lib->connection(r->db), NULL))
MADE(password_dialog, r->password = lib->password_dialog())
CALLED(generator_no_form, lib->generator(NULL, r->password))
MADE(payment_form, r->form = lib->payment_form(r->db, SOUND_PAYMENT))
VALUE(close_db, lib->close(r->db))
VALUE(free_payment_form, lib->free_payment_form(r->form))
MADE(return_form, r->return_form = lib->return_form(r->db, r->return_file))
VALUE(free_return_form, lib->free_return_form(r->return_form))
VALUE(return_rows_freed, lib->return_rows(r->return_form))
MADE(connection_closed, lib->connection(r->db))
MADE(other_payment_form, r->other_form = lib->payment_form(r->other, SOUND_PAYMENT))
CALLED(generator_other_form, lib->generator(&r->other_form, r->password))
MADE(other_return_form, r->return_form = lib->return_form(r->other, r->return_file))
CALLED(reader_other_form, lib->reader(&r->return_form))
VALUE(other_rows, lib->return_rows(r->return_form))
VALUE(free_other_payment_form, lib->free_payment_form(r->other_form))
VALUE(free_password_dialog, lib->free_password_dialog(r->password))
CALLED(lib_exit, lib->LibExit())
VALUE(close_other, lib->close(r->other))

#define ERROR_FORM "Form: F_Erro (Mensagem)\nError: "

static const Refusal kRefusals[] = {
    /* NULL, an empty path, no database: refused by the argument's name. */
    {"kbh_open(NULL)", open_null, 0, KB_RESULT_FAILED, "kbh_open: dir is NULL", NULL},
    {"kbh_open(\"\")", open_empty, 0, KB_RESULT_FAILED, "kbh_open: dir is empty", NULL},
    {"kbh_open of a folder without a database", open_no_database, 0, KB_RESULT_FAILED,
     "sem_banco/main.db", NULL},
    {"kbh_reset_demo_database(NULL)", reset_null, -1, KB_RESULT_FAILED,
     "kbh_reset_demo_database: dir is NULL", NULL},
    {"kbh_reset_demo_database(\"\")", reset_empty, -1, KB_RESULT_FAILED,
     "kbh_reset_demo_database: dir is empty", NULL},
    {"kbh_reset_demo_database of an open database's folder, by another path", reset_open, -1,
     KB_RESULT_FAILED,
     "kbh_reset_demo_database: dir is the folder of a database open by kbh_open: close it first",
     NULL},
    {"kbh_connection(NULL)", connection_null, 0, KB_RESULT_FAILED, "kbh_connection: db is NULL",
     NULL},
    {"kbh_hand_over(NULL, ...)", hand_over_no_db, -1, KB_RESULT_FAILED,
     "kbh_hand_over: db is NULL", NULL},
    {"kbh_hand_over(db, NULL, NULL, 1)", hand_over_no_parameter, -1, KB_RESULT_FAILED,
     "kbh_hand_over: parameter is NULL", NULL},
    {"kbh_hand_over(db, \"LANGUAGE\", NULL, 1)", hand_over_no_value, -1, KB_RESULT_FAILED,
     "kbh_hand_over: value is NULL", NULL},
    {"kbh_hand_over_rows(NULL)", hand_over_rows_null, -1, KB_RESULT_FAILED,
     "kbh_hand_over_rows: db is NULL", NULL},
    {"kbh_payment_form(NULL, 1)", payment_form_null, 0, KB_RESULT_FAILED,
     "kbh_payment_form: db is NULL", NULL},
    {"kbh_payment_state(NULL, ...)", payment_state_null, -1, KB_RESULT_FAILED,
     "kbh_payment_state: db is NULL", NULL},
    {"kbh_payment_state with a NULL state of size 8", payment_state_no_buffer, -1,
     KB_RESULT_FAILED, "kbh_payment_state: state is NULL", NULL},
    {"kbh_payment_state with no buffer asked for", payment_state_none_asked, 0, KB_RESULT_DONE,
     NULL, NULL},
    {"kbh_return_form(db, NULL)", return_form_no_file, 0, KB_RESULT_FAILED,
     "kbh_return_form: file is NULL", NULL},
    {"kbh_return_rows(NULL)", return_rows_null, -1, KB_RESULT_FAILED,
     "kbh_return_rows: form is NULL", NULL},
    {"kbh_return_processable(NULL)", return_processable_null, -1, KB_RESULT_FAILED,
     "kbh_return_processable: form is NULL", NULL},
    {"kbh_free_payment_form(NULL)", free_payment_form_null, -1, KB_RESULT_FAILED,
     "kbh_free_payment_form: form is NULL", NULL},
    {"kbh_free_return_form(NULL)", free_return_form_null, -1, KB_RESULT_FAILED,
     "kbh_free_return_form: form is NULL", NULL},
    {"kbh_free_password_dialog(NULL)", free_password_dialog_null, -1, KB_RESULT_FAILED,
     "kbh_free_password_dialog: dialog is NULL", NULL},
    {"kbh_close(NULL)", close_null, -1, KB_RESULT_FAILED, "kbh_close: db is NULL", NULL},
    /* The entry points: a failure is shown through the error form, on standard error. */
    {"DBSync(NULL, NULL, NULL)", db_sync_null, 0, KB_RESULT_FAILED, "no database handle given",
     ERROR_FORM "Data_Base: no database handle given"},
    {"DBSync", db_sync, 0, KB_RESULT_DONE, NULL, NULL},
    {"kbh_password_dialog()", password_dialog, 1, KB_RESULT_DONE, NULL, NULL},
    {"the generator given no payment form", generator_no_form, 0, KB_RESULT_FAILED,
     "The host's payment form was not given", ERROR_FORM "The host's payment form was not given"},
    /* The forms of a database DBSync was not given: neither database is touched. */
    {"kbh_payment_form(other, 1)", other_payment_form, 1, KB_RESULT_DONE, NULL, NULL},
    {"the generator given the other database's form", generator_other_form, 0, KB_RESULT_FAILED,
     "The host's payment form was made on another database (",
     ERROR_FORM "The host's payment form was made on another database ("},
    {"neither database's payment changed", payments_unchanged, 1, KB_RESULT_DONE, NULL, NULL},
    {"kbh_free_payment_form(other's form)", free_other_payment_form, 0, KB_RESULT_DONE, NULL,
     NULL},
    {"kbh_return_form(other, file)", other_return_form, 1, KB_RESULT_DONE, NULL, NULL},
    {"the return reader given the other database's form", reader_other_form, 0,
     KB_RESULT_FAILED, "The host's return form was made on another database (",
     ERROR_FORM "The host's return form was made on another database ("},
    {"the other database's return form has no rows", other_rows, 0, KB_RESULT_DONE, NULL, NULL},
    {"kbh_free_return_form(other's form)", free_return_form, 0, KB_RESULT_DONE, NULL, NULL},
    /* Freed twice, closed under a live form. */
    {"kbh_payment_form(db, 1)", payment_form, 1, KB_RESULT_DONE, NULL, NULL},
    {"kbh_close(db) while its payment form lives", close_db, -1, KB_RESULT_FAILED,
     "kbh_close: db still has 1 form(s) made on it: free them first", NULL},
    {"kbh_free_payment_form(form)", free_payment_form, 0, KB_RESULT_DONE, NULL, NULL},
    {"kbh_free_payment_form(form) once more", free_payment_form, -1, KB_RESULT_FAILED,
     "kbh_free_payment_form: form is no such form made by this library (freed already?)", NULL},
    {"kbh_return_form(db, file)", return_form, 1, KB_RESULT_DONE, NULL, NULL},
    {"kbh_free_return_form(form)", free_return_form, 0, KB_RESULT_DONE, NULL, NULL},
    {"kbh_return_rows of the freed form", return_rows_freed, -1, KB_RESULT_FAILED,
     "kbh_return_rows: form is no such form", NULL},
    /* Closed before LibExit: the library lets go of the connection first. */
    {"kbh_close(db) before LibExit", close_db, 0, KB_RESULT_DONE, NULL, NULL},
    {"kbh_close(db) once more", close_db, -1, KB_RESULT_FAILED,
     "kbh_close: db is no database open by kbh_open (closed already?)", NULL},
    {"kbh_connection of the closed database", connection_closed, 0, KB_RESULT_FAILED,
     "kbh_connection: db is no database open by kbh_open", NULL},
    {"kbh_payment_form(other, 1)", other_payment_form, 1, KB_RESULT_DONE, NULL, NULL},
    {"the generator after the close", generator_other_form, 0, KB_RESULT_FAILED,
     "the host's connection is not attached (DBSync)", ERROR_FORM "Data_Base: not connected"},
    {"kbh_free_payment_form(other's form)", free_other_payment_form, 0, KB_RESULT_DONE, NULL,
     NULL},
    {"kbh_free_password_dialog(dialog)", free_password_dialog, 0, KB_RESULT_DONE, NULL, NULL},
    {"kbh_free_password_dialog(dialog) once more", free_password_dialog, -1, KB_RESULT_FAILED,
     "kbh_free_password_dialog: dialog is no password dialog made by this library", NULL},
    {"LibExit after the close", lib_exit, 0, KB_RESULT_DONE, NULL, NULL},
    {"kbh_close(other)", close_other, 0, KB_RESULT_DONE, NULL, NULL},
};

/* The whole of a file, at most size - 1 bytes of it ("" when it cannot be read). */
static void read_text(const char* path, char* text, size_t size) {
  text[0] = '\0';
  FILE* f = fopen(path, "r");
  if (!f) return;
  text[fread(text, 1, size - 1, f)] = '\0';
  fclose(f);
}

/* Runs a row's call with standard output and standard error each into a file of the work folder
   (left there when a call brings the program down) and gives what each got. */
static long run_captured(const Refusal* row, Refusals* r, char* out, char* err, size_t size) {
  fflush(stdout);
  fflush(stderr);
  const int saved_out = dup(STDOUT_FILENO), saved_err = dup(STDERR_FILENO);
  const int to_out = open("refusal.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int to_err = open("refusal.err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (saved_out < 0 || saved_err < 0 || to_out < 0 || to_err < 0 ||
      dup2(to_out, STDOUT_FILENO) < 0 || dup2(to_err, STDERR_FILENO) < 0) {
    fault("cannot capture the standard streams", row->what);
    return 0;
  }
  const long got = row->call(r);
  fflush(stdout);
  fflush(stderr);
  dup2(saved_out, STDOUT_FILENO);
  dup2(saved_err, STDERR_FILENO);
  close(saved_out);
  close(saved_err);
  close(to_out);
  close(to_err);
  read_text("refusal.out", out, size);
  read_text("refusal.err", err, size);
  return got;
}

/* Each row of the table in order, on a library loaded for them and unloaded after. */
static void run_refusals(const char* library_path, const char* return_file) {
  Library lib;
  if (load(&lib, library_path) != 0) return;
  Refusals r = {&lib, NULL, NULL, NULL, NULL, NULL, NULL, return_file, ""};
  if (lib.reset_demo_database("erp_outra") != 0) {
    expect_result(&lib, "kbh_reset_demo_database", KB_RESULT_DONE, NULL);
    return;
  }
  r.db = open_database(&lib);
  r.other = lib.open("erp_outra");
  if (!r.db || !r.other ||
      lib.payment_state(r.db, SOUND_PAYMENT, NULL, 0, r.sent_file, sizeof r.sent_file) != 0 ||
      !*r.sent_file) {
    fault("cannot open the databases of the refusals", NULL);
    return;
  }
  static char out[16384], err[16384];
  for (size_t i = 0; i < sizeof kRefusals / sizeof kRefusals[0]; ++i) {
    const Refusal* row = &kRefusals[i];
    printf("c_host: refusal: %s\n", row->what);
    const long got = run_captured(row, &r, out, err, sizeof out);
    if (got != row->want) {
      char detail[64];
      snprintf(detail, sizeof detail, "%ld, not %ld", got, row->want);
      fault(row->what, detail);
    }
    expect_result(&lib, row->what, row->result, row->message);
    if (row->said && !strstr(err, row->said)) fault("standard error does not say", row->said);
    /* Errors, and the lines that introduce them, never go to standard output. */
    if ((row->said && strstr(out, row->said)) || strstr(out, "Error:") ||
        strstr(out, "Form: F_Erro"))
      fault("an error on standard output", row->what);
    if (*err) printf("c_host:   standard error: %s", err);
    if (*out) printf("c_host:   standard output: %s", out);
  }
  unload(&lib);
  printf("c_host: the refusals run, the library unloaded\n");
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: kb_c_host LIBRARY EXPORT_LIST WORK_DIR RETURN_FILE\n");
    return 2;
  }
  /* Paths taken before the run moves into the work folder. */
  char* library_path = realpath(argv[1], NULL);
  char* return_file = realpath(argv[4], NULL);
  static char names[96][64];
  const int name_count = read_export_list(argv[2], names, 96);
  if (!library_path || !return_file || name_count <= 0) {
    fault("cannot read the library, the export list or the return file", argv[2]);
    return 1;
  }
  if (prepare_work_dir(argv[3]) != 0) {
    fault("cannot prepare the work folder (one this program did not make is left alone)",
          argv[3]);
    return 1;
  }

  /* 0. Loaded and unloaded with nothing called: its static objects made and gone. */
  Library lib;
  if (load(&lib, library_path) != 0) return 1;
  unload(&lib);

  if (load(&lib, library_path) != 0) return 1;
  /* Every name of the list, by name; nothing of the library's own code by its name. */
  for (int i = 0; i < name_count; ++i)
    if (!dlsym(lib.handle, names[i])) fault("the library does not export", names[i]);
  static const char* const internal[] = {
      "_ZN2kb7exports13TabelaExportsEv", /* kb::exports::TabelaExports() */
      "_ZN2kb2ui5SetUiEPNS0_8UiDriverE", /* kb::ui::SetUi(kb::ui::UiDriver*) */
  };
  for (size_t i = 0; i < sizeof internal / sizeof internal[0]; ++i)
    if (dlsym(lib.handle, internal[i])) fault("the library exports its own code", internal[i]);
  printf("c_host: %d names of the export list found in %s\n", name_count, argv[1]);

  /* The host's database: made and opened with the library's own host code. */
  if (lib.reset_demo_database("erp") != 0) {
    expect_result(&lib, "kbh_reset_demo_database", KB_RESULT_DONE, NULL);
    return 1;
  }
  KbhDatabase* db = open_database(&lib);
  if (!db) return 1;

  /* 1. Before DBSync the library has no connection to work on. */
  generate(&lib, db, SOUND_PAYMENT, KB_RESULT_FAILED, "DBSync", 0);

  /* 2. The hand-over. */
  hand_over(&lib, db);

  /* 3. The account's remittance folder is missing: the user is told which folder, the run is
     cancelled and the payment stays unsent. */
  if (rmdir(REMITTANCE_DIR) != 0) fault("cannot remove the remittance folder", NULL);
  generate(&lib, db, SOUND_PAYMENT, KB_RESULT_CANCELLED, NULL, 0);
  if (mkdir(REMITTANCE_DIR, 0700) != 0) fault("cannot make the remittance folder", NULL);

  /* 4. The checks refuse the items: the run is cancelled after telling the user. */
  generate(&lib, db, REFUSED_PAYMENT, KB_RESULT_CANCELLED, NULL, 0);

  /* 5. A file written, the payment marked sent. */
  generate(&lib, db, SOUND_PAYMENT, KB_RESULT_DONE, NULL, 1);

  /* 6. The return reader. */
  read_return(&lib, db, return_file);

  /* 7. LibExit: the host keeps its connection; then its objects go, and the library. */
  lib.LibExit();
  expect_result(&lib, "LibExit", KB_RESULT_DONE, NULL);
  char state[8], file[512];
  payment_state(&lib, db, SOUND_PAYMENT, state, sizeof state, file, sizeof file);
  if (strcmp(state, SENT) != 0) fault("the connection does not work after LibExit", NULL);
  lib.close(db);
  unload(&lib);
  printf("c_host: library unloaded\n");

  /* 8. Loaded again: the same steps work once more. */
  if (load(&lib, library_path) != 0) return 1;
  db = open_database(&lib);
  if (!db) return 1;
  hand_over(&lib, db);
  read_return(&lib, db, return_file);
  lib.LibExit();
  expect_result(&lib, "LibExit", KB_RESULT_DONE, NULL);
  lib.close(db);
  unload(&lib);
  printf("c_host: loaded again, used and unloaded\n");

  /* 9. What a host may get wrong. */
  run_refusals(library_path, return_file);

  free(library_path);
  free(return_file);
  if (faults) fprintf(stderr, "c_host: %d fault(s)\n", faults);
  return faults ? 1 : 0;
}
