// The routines every remittance generator shares: the validation log, the check of the written
// file against the rules of its bank and layout, the two padding routines, and the globals that
// the generators share with the check. In the ERP they are methods of the host's password
// dialog; here they are free functions that take the dialog where they use it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/amount_sum.h"
#include "remittance/remittance.h"

namespace kb::remittance {

// The remittance file of the current run: the path the run writes it under (a temporary name
// beside the final one, until the file is complete and checked). ValidaArquivoRemessa reopens
// it for reading.
extern std::string ArquivoRemessa;
// The bytes the run wrote into ArquivoRemessa: the check reads no more than that (UINT64_MAX:
// the file as it stands).
extern uint64_t BytesArquivoRemessa;
// Detail records written in the current run, as the writer counts them.
extern double QtdeRegistrosDetalhe;
// 1 after a fault was found (by the log check or by ValidaArquivoRemessa); the run clears it.
extern int ErroValidacao;
// The run's amount written and amount expected exactly, beside the password dialog's doubles
// (valor_total_gerado, valor_total), which lose cents past 10^13: the check compares these
// while the dialog's doubles are still the ones made from them, else the doubles.
extern AmountSum ValorTotalGeradoExato;
extern AmountSum ValorTotalExato;

// Appends one row to KEMTO_FIN.LOG_REMESSA_PAGFOR and commits it (the row survives the abort
// that follows). Raises EDatabaseError.
void GravaLogRemessa(const std::string& Mensagem, double Sequencial, double Codigo);

// Checks the file that ArquivoRemessa names: record lengths, file and batch headers, trailer,
// record count and amount, by the payment's codigo_banco and LEIAUTE_PAGFOR (current row of
// form.Q_Pagamento) and the dialog's totals. Every fault is an information dialog and sets
// ErroValidacao to 1. A line longer than a text file may hold fails the length scan; met again by
// the later checks, it raises ELineTooLong. Raises EInOutError when the file cannot be read,
// EConvertError when a position that must hold a number does not.
void ValidaArquivoRemessa(PasswordDialog& senha, PaymentForm& form);
// The same check with the bank code and layout name given.
void ValidaArquivoRemessa(PasswordDialog& senha, int codigo_banco, const std::string& leiaute);

// "0" in front of S until it has N characters; S unchanged when it has N or more (never cuts).
std::string ZerosEsquerda(const std::string& S, int N);
// Blanks after S until it has N characters; S unchanged when it has N or more (never cuts).
std::string EspacosDireita(const std::string& S, int N);

}  // namespace kb::remittance
