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
      more, calls LibExit and unloads it.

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

  free(library_path);
  free(return_file);
  if (faults) fprintf(stderr, "c_host: %d fault(s)\n", faults);
  return faults ? 1 : 0;
}
