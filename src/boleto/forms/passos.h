// The steps every boleto filler shares: the working texts (beneficiary code, printed nosso
// número, carteira, species, bank use, CIP) and the plug-in's formatting of them, the
// instruction lines, the report title, the payer's document and address, the beneficiary's
// name, the placement of the beneficiary's address, the instruction header, the cells common to
// every section, the guarantor, and the digitable line with the bars. Each form's filler calls
// them with the rules that are its own.
#pragma once

#include <string>
#include <utility>

#include "boleto/titulo.h"
#include "platform/report/form_report.h"

namespace kb::boleto::forms {

// The texts a fill writes, before and after the plug-in's FormatarBoleto.
struct Trabalho {
  std::string AgenciaCodigoCedente;
  std::string NossoNumero;  // as printed
  std::string Carteira;
  std::string EspecieDocumento;
  std::string UsoBanco;
  std::string CIP;
};

// Steps 1 to 4: the nosso-número check first (raises before anything else), then the working
// texts. `com_digito`: the printed nosso número carries "-" and its digit when the account's
// ImprimirDigitoBoleto is 1 (false on the unregistered form of 399, which never prints it).
Trabalho TextosIniciais(const TkbTitulo& t, bool com_digito = true);
// Step 5: the plug-in of the bank (229 looked up as 237 when `trocar_229`) rewrites the texts
// it defines; without a plug-in or without FormatarBoleto nothing changes.
void FormatarTextos(const TkbTitulo& t, Trabalho& w, bool trocar_229);

// Step 6. `ordem_329`: bank 329 puts the title's instructions before the standard lines;
// `linhas_320`: the lines the correspondent 320 adds (0, 2 without the "Titulo cedido" line,
// or 3).
StringList LinhasInstrucao(const TkbTitulo& t, bool ordem_329, int linhas_320);

// Step 7: " Cobrança - " + NumeroDocumento + "  " + the bank's Nome + " - Sacado: " + the payer.
std::string TituloRelatorio(const TkbTitulo& t);
// Step 8: "CPF: " or "CNPJ: " and the masked number by the person's TipoInscricao, but by the
// number's length when it cannot be what the type says (14 digits: CNPJ, 11: CPF); tiOutro the
// number as stored.
std::string DocumentoPessoa(const TkbPessoa& p);
// Step 9: the payer's two address lines, in upper case.
std::pair<std::string, std::string> EnderecoPagador(const TkbPessoa& p);
// Step 10: the beneficiary's name in upper case with the correspondents' texts: 707 adds
// " / BANCO DAYCOVAL S.A" (when `regra_707`), 637 adds "      CNPJ: " + the number when there is
// one (when `regra_637`).
std::string NomeBeneficiario(const TkbTitulo& t, bool regra_707, bool regra_637);

// Step 11: with a beneficiary address, it is shown in the section's address label and the name
// label moves up beside its caption; without one the address label is emptied, hidden and sent
// behind, and the name label moves below its caption.
struct LugarNome {
  double nome_top, endereco_top, nome_left, legenda_top;
};
void PosicionarEndereco(report::FormReport& f, const std::string& sufixo,
                        const std::string& endereco, LugarNome com_endereco,
                        LugarNome sem_endereco);

// Step 12: the instruction header of the standard form.
std::string CabecalhoInstrucoes(const TkbTitulo& t);

// Texts of the cells: a date as dd/mm/yyyy ("" for no date), an amount as #,##0.00, an amount
// only when it is above zero.
std::string Data(TDateTime d);
std::string Valor(Currency v);
std::string ValorPositivo(Currency v);

// A section's cells by their names without the suffix.
class Celulas {
 public:
  Celulas(report::FormReport& form, std::string sufixo) : f_(form), s_(std::move(sufixo)) {}
  report::FormLabel& L(const char* nome) const { return f_.Label(nome + s_); }
  report::FormMemo& M(const char* nome) const { return f_.Memo(nome + s_); }
  report::FormImage& I(const char* nome) const { return f_.Image(nome + s_); }
  void Texto(const char* nome, std::string texto) const { L(nome).Caption = std::move(texto); }
  const std::string& Sufixo() const { return s_; }
  report::FormReport& Form() const { return f_; }

 private:
  report::FormReport& f_;
  std::string s_;
};

// What differs between the forms in the cells of step 13.
struct Comuns {
  std::string especie_moeda = "R$";
  std::string especie_documento;  // the working EspecieDocumento, or the form's rule
  bool aceite_especie_processamento = true;  // false: those three cells are emptied
  bool codigo_baixa = true;                  // false: the write-off code is emptied
};

// Step 13 for one section (receipt, registration or compensation): dates, numbers, working
// texts, species, quantity and value of money, the document value, the instruction memo, the
// payer's name, document and address, the write-off code.
void CelulasComuns(const Celulas& c, const TkbTitulo& t, const Trabalho& w, const Comuns& regras,
                   const StringList& instrucoes);
// The value cells of the right-hand column when the form prints them plainly: discount and
// rebate, amount charged, other additions (each when above zero), and the two rows the system
// never fills emptied.
void ColunaValores(const Celulas& c, const TkbTitulo& t);
// The payer's receipt's header: with the beneficiary's LinhaDigitavelRecibPagador "1" the
// digitable line in front under "Recibo Pagador", else the caption "Recibo do Pagador" alone.
void CabecalhoRecibo(const Celulas& c, TkbTitulo& t);
// The guarantor's cells (receipt and compensation): its name in upper case and its document as
// the payer's is written; without a guarantor the two cells and their caption are emptied.
void Avalista(const Celulas& c, const TkbTitulo& t);
// The memo's lines replaced.
void Instrucoes(report::FormMemo& memo, const StringList& linhas);
// The delivery receipt's cells: bank code, payment place, due date, beneficiary, agency and
// code, document number, processing date, nosso número, species of money, document value, payer.
struct TextosEntrega {
  std::string codigo_banco;
  std::string local_pagamento;
  std::string nome_beneficiario;
  std::string especie_moeda = "R$";
};
void CelulasEntrega(report::FormReport& f, const TkbTitulo& t, const Trabalho& w,
                    const TextosEntrega& textos);

// Step 14: the digitable line into the label, the bars into the image (stretched).
void LinhaEBarras(TkbTitulo& t, report::FormLabel& linha, report::FormImage& barras);

}  // namespace kb::boleto::forms
