/* A host program written in C that uses the library as the ERP's host does: it loads
   libkemtobank.so with dlopen, finds every entry point of the export list by name, leaves its
   session parameters for the library and hands it its connection with DBSync, runs the Itaú
   remittance generator on a demo payment and the Itaú return reader on a return file, calls
   LibExit and unloads the library. The connection and the forms are the host's own
   (host_objects.h), made by the host's own code.

   Usage: kb_c_host LIBRARY EXPORT_LIST WORK_DIR RETURN_FILE
     LIBRARY      the shared library (libkemtobank.so)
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
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shared_library/host_objects.h"

/* The demo payment of the Itaú account (CNAB 240), and where the account's files go. */
#define ITAU_PAYMENT 1.0
#define REMITTANCE_DIR "remessa"
/* Sent: the state a payment has once its file is written. */
#define SENT "E"
/* A CNAB 240 record and its line end. */
#define CNAB240_LINE 242

typedef void (*DBSyncFn)(void*, void*, void*);
typedef void (*LibExitFn)(void);
typedef void (*GeneratorFn)(void**, void*);
typedef void (*ReaderFn)(void**);

static int faults = 0;

static void fault(const char* what, const char* detail) {
  fprintf(stderr, "c_host: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
  ++faults;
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

/* The size of a file, or -1. */
static long file_size(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) ? (long)st.st_size : -1;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: kb_c_host LIBRARY EXPORT_LIST WORK_DIR RETURN_FILE\n");
    return 2;
  }
  /* Paths taken before the run moves into the work folder. */
  char* library_path = realpath(argv[1], NULL);
  char* return_file = realpath(argv[4], NULL);
  static char names[64][64];
  const int name_count = read_export_list(argv[2], names, 64);
  if (!library_path || !return_file || name_count <= 0) {
    fault("cannot read the library, the export list or the return file", argv[2]);
    return 1;
  }
  if (prepare_work_dir(argv[3]) != 0) {
    fault("cannot prepare the work folder (one this program did not make is left alone)",
          argv[3]);
    return 1;
  }

  /* The host's database, before the library is loaded. */
  if (kbh_reset_demo_database("erp") != 0) {
    fault("cannot create the demo database", kbh_error());
    return 1;
  }
  KbhDatabase* db = kbh_open("erp");
  if (!db) {
    fault("cannot open the demo database", kbh_error());
    return 1;
  }

  void* library = dlopen(library_path, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    fault("cannot load the library", dlerror());
    return 1;
  }
  /* Every entry point of the list, by name; nothing of the library's own code by its name. */
  for (int i = 0; i < name_count; ++i)
    if (!dlsym(library, names[i])) fault("the library does not export", names[i]);
  static const char* const internal[] = {
      "_ZN2kb7exports13TabelaExportsEv", /* kb::exports::TabelaExports() */
      "_ZN2kb2ui5SetUiEPNS0_8UiDriverE", /* kb::ui::SetUi(kb::ui::UiDriver*) */
  };
  for (size_t i = 0; i < sizeof internal / sizeof internal[0]; ++i)
    if (dlsym(library, internal[i])) fault("the library exports its own code", internal[i]);
  printf("c_host: %d entry points found by name in %s\n", name_count, argv[1]);

  DBSyncFn db_sync = (DBSyncFn)dlsym(library, "DBSync");
  LibExitFn lib_exit = (LibExitFn)dlsym(library, "LibExit");
  GeneratorFn generator = (GeneratorFn)dlsym(library, "ex_gera_pagamento_eletronico_itau");
  ReaderFn reader = (ReaderFn)dlsym(library, "ex_processar_retorno_itau");
  if (!db_sync || !lib_exit || !generator || !reader) {
    fault("the entry points this host calls are missing", NULL);
    return 1;
  }

  /* The session parameters the host leaves for the library, then the hand-over. */
  if (kbh_hand_over(db, "LANGUAGE", "1", 1) != 0) fault("cannot write the session", kbh_error());
  db_sync(NULL, kbh_connection(db), NULL);
  if (kbh_hand_over_rows(db) != 0) fault("DBSync left the session parameters", kbh_error());
  printf("c_host: DBSync done, the session parameters taken over\n");

  /* The generator: the payment form by reference (the location of the host's variable), the
     password dialog by itself. */
  void* payment_form = kbh_payment_form(db, ITAU_PAYMENT);
  void* password = kbh_password_dialog();
  if (!payment_form || !password) {
    fault("cannot make the payment form", kbh_error());
    return 1;
  }
  void* const payment_form_made = payment_form;
  generator(&payment_form, password);
  if (payment_form != payment_form_made) fault("the generator changed the host's variable", NULL);
  char state[8], file[512];
  if (kbh_payment_state(db, ITAU_PAYMENT, state, sizeof state, file, sizeof file) != 0) {
    fault("cannot read the payment", kbh_error());
  } else {
    /* The payment records the file's name; the file is in the account's folder. */
    char path[600];
    snprintf(path, sizeof path, "%s/%s.REM", REMITTANCE_DIR, file);
    const long size = file_size(path);
    if (strcmp(state, SENT) != 0) fault("the payment is not marked sent, SITUACAO", state);
    if (size <= 0 || size % CNAB240_LINE != 0)
      fault("the remittance file is missing or not whole CNAB 240 lines", path);
    else
      printf("c_host: %s written (%ld lines), payment marked %s\n", path, size / CNAB240_LINE,
             state);
  }
  kbh_free_payment_form(payment_form);
  kbh_free_password_dialog(password);

  /* The reader: the return form by reference. */
  void* return_form = kbh_return_form(db, return_file);
  if (!return_form) {
    fault("cannot make the return form", kbh_error());
    return 1;
  }
  reader(&return_form);
  const int rows = kbh_return_rows(return_form);
  if (rows <= 0) fault("the reader left no result rows", kbh_error());
  if (kbh_return_processable(return_form) != 1) fault("the process button is not enabled", NULL);
  printf("c_host: %d result rows read from %s\n", rows, argv[4]);
  kbh_free_return_form(return_form);

  lib_exit();
  /* The loader may keep the library mapped until the thread ends (its thread-local caches have
     destructors); for the host it is gone. */
  if (dlclose(library) != 0) fault("cannot unload the library", dlerror());
  printf("c_host: LibExit done, library unloaded\n");

  /* The host keeps its connection after the library is gone. */
  if (kbh_payment_state(db, ITAU_PAYMENT, state, sizeof state, file, sizeof file) != 0)
    fault("the connection does not work after the library is unloaded", kbh_error());
  kbh_close(db);
  free(library_path);
  free(return_file);
  if (faults) fprintf(stderr, "c_host: %d fault(s)\n", faults);
  return faults ? 1 : 0;
}
