/* The host's own objects for a host program written in C (the C test host): its connection,
   its payment form with the password dialog and its return form, as the ERP's host owns them
   and hands them to the library's entry points. This is a shared library of the host's side,
   with its own copy of the host code (src/host and the layers under it); it exports these
   functions alone. Every function catches what it meets: it returns NULL or -1 and kbh_error()
   says why. The objects are the host's: the host frees each one, the forms before it unloads
   the library that worked on them, the connection when it no longer needs it. */
#ifndef KB_TESTS_SHARED_LIBRARY_HOST_OBJECTS_H
#define KB_TESTS_SHARED_LIBRARY_HOST_OBJECTS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library is built with hidden visibility; these are its exports. */
#pragma GCC visibility push(default)

/* An open database folder: the host's connection and the host's own database object on it. */
typedef struct KbhDatabase KbhDatabase;

/* The error of the last call that failed. */
const char* kbh_error(void);

/* Deletes the database files of the folder, if any, and creates a new database in it with the
   demo data. 0, or -1. */
int kbh_reset_demo_database(const char* dir);
/* Opens a database folder as the host does; NULL on failure. */
KbhDatabase* kbh_open(const char* dir);
/* The connection handle DBSync takes. */
void* kbh_connection(KbhDatabase* db);
/* Closes the connection; the library must have let go of it (LibExit). */
void kbh_close(KbhDatabase* db);

/* Leaves a session parameter for the library in the hand-over table kemto.kemto_session, as the
   host does before it calls DBSync (the library reads and deletes these rows). 0, or -1. */
int kbh_hand_over(KbhDatabase* db, const char* parameter, const char* value, int order);
/* The hand-over rows still in the table, or -1. */
int kbh_hand_over_rows(KbhDatabase* db);

/* The payment form with the payment opened, as the host opens it before a generator runs. */
void* kbh_payment_form(KbhDatabase* db, double payment);
void kbh_free_payment_form(void* form);
/* The payment form's password dialog. */
void* kbh_password_dialog(void);
void kbh_free_password_dialog(void* dialog);
/* A payment's state (SITUACAO) and file name (NOME_ARQUIVO), read on the host's connection,
   each cut to its buffer's size. 0, or -1 (also when there is no such payment). */
int kbh_payment_state(KbhDatabase* db, double payment, char* state, size_t state_size,
                      char* file, size_t file_size);

/* The return form with the return file's path in its file name edit. */
void* kbh_return_form(KbhDatabase* db, const char* file);
void kbh_free_return_form(void* form);
/* The rows the reader left in the return form's result dataset, or -1. */
int kbh_return_rows(void* form);
/* Whether the return form's process button is enabled: 1 or 0. */
int kbh_return_processable(void* form);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif
