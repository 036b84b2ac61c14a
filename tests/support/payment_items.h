// Supplier-payment items held in memory for every bank's writer tests: the payment and account
// rows, an item with every column the writers read (a payable title with nothing of its own yet),
// setters for its payee, account, boleto, tax and address, the items of the demo payment 1 and
// the batches the host's Q_Lote gives for a list of items.
#pragma once

#include <string>
#include <vector>

#include "platform/datetime.h"
#include "record/row.h"

namespace kbtest {

using kb::record::MemoryRow;

// The date d/m/y.
kb::TDateTime D(int d, int m, int y);

// Q_Pagamento of payment 1 (paid on 15/03/2024, not PIX) and Q_Parametro of its account.
MemoryRow Pagamento();
MemoryRow Parametro();

// A payable-title item of the payment with nothing of its own yet: every column a writer reads,
// empty or zero, the dates on the payment date.
MemoryRow Item(int key, const char* finalidade, const char* modalidade, double valor_bruto);

// The payee: name, CNPJ or CPF, address and e-mail.
MemoryRow& Favorecido(MemoryRow& item, const char* nome, const char* cnpj, const char* endereco,
                      const char* bairro, const char* cidade, const char* cep, const char* uf,
                      const char* email);
// The payee's bank account.
MemoryRow& Conta(MemoryRow& item, const char* banco, const char* agencia, const char* conta,
                 const char* digito);
// The parts of a boleto's bar code and its due date.
MemoryRow& Boleto(MemoryRow& item, const char* banco, const char* digito, const char* fator,
                  double valor, const char* campo_livre, kb::TDateTime vencimento);
// A tax of the company: revenue code, period, due date.
MemoryRow& Tributo(MemoryRow& item, const char* codigo, const char* exercicio,
                   kb::TDateTime vencimento);
// The supplier's address.
MemoryRow& Endereco(MemoryRow& item, const char* endereco, const char* bairro, const char* cidade,
                    const char* cep, const char* uf);

// Two credits to Itaú accounts (items 101 and 102 of the demo payment).
std::vector<MemoryRow> ItensCredito();
// The demo payment 1: one item of every modality group (items 101 to 115).
std::vector<MemoryRow> ItensPagamento();

// The batches as the host's Q_Lote gives them: by purpose, then modality; items without a
// purpose fall in none.
std::vector<MemoryRow> LotesDe(const std::vector<MemoryRow>& itens);

// Positions a-b (1-based, inclusive) of a written record, and the amount in cents there.
std::string At(const std::string& line, int a, int b);
double Cents(const std::string& line, int a, int b);

}  // namespace kbtest
