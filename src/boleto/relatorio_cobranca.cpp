// The text report of a collection file: a block about the file, then a block per title with its
// occurrence in words, identifiers, dates, amounts, beneficiary and payer. Numbers and dates
// are written with the library's Brazilian settings, never the machine's locale.
#include <algorithm>
#include <array>
#include <string>
#include <type_traits>

#include "boleto/arquivo_cobranca.h"
#include "boleto/combinadores.h"
#include "boleto/cobranca.h"
#include "boleto/texto.h"
#include "platform/datetime.h"
#include "platform/format.h"

namespace kb::boleto {

namespace {

// Each occurrence kind gets its phrase. A value not listed, including any future enumerator, falls
// to the default text instead of leaving the line empty.
const char* TextoOcorrencia(TTipoOcorrencia o) {
  switch (o) {
    case toRemessaRegistrar: return "Registrar o título no banco";
    case toRemessaBaixar: return "Baixar o título no banco";
    case toRemessaDebitarEmConta: return "Debitar em conta";
    case toRemessaConcederAbatimento: return "Conceder abatimento";
    case toRemessaCancelarAbatimento: return "Cancelar abatimento";
    case toRemessaConcederDesconto: return "Conceder desconto";
    case toRemessaCancelarDesconto: return "Cancelar desconto";
    case toRemessaAlterarVencimento: return "Alterar vencimento";
    case toRemessaProtestar: return "Protestar o título";
    case toRemessaCancelarInstrucaoProtesto: return "Cancelar instrução de protesto";
    case toRemessaDispensarJuros: return "Dispensar juros";
    case toRemessaAlterarNomeEnderecoSacado: return "Alterar nome e endereço do sacado";
    case toRemessaOutrasOcorrencias: return "Outras ocorrências de remessa";
    case toRetornoRegistroConfirmado: return "Registro do título foi confirmado";
    case toRetornoRegistroRecusado: return "Registro do título foi recusado";
    case toRetornoComandoRecusado: return "Comando recusado";
    case toRetornoLiquidado: return "O título foi liquidado";
    case toRetornoBaixado: return "O título foi baixado";
    case toRetornoRecebimentoInstrucaoBaixar: return "Recebimento de instrução para baixar título";
    case toRetornoBaixaOuLiquidacaoEstornada: return "Baixa / liquidação estornada";
    case toRetornoTituloEmSer: return "Título em ser";
    case toRetornoRecebimentoInstrucaoConcederAbatimento:
      return "Recebimento de instrução para conceder abatimento";
    case toRetornoAbatimentoConcedido: return "Abatimento concedido";
    case toRetornoRecebimentoInstrucaoCancelarAbatimento:
      return "Recebimento de instrução para cancelar abatimento";
    case toRetornoAbatimentoCancelado: return "Abatimento cancelado";
    case toRetornoRecebimentoInstrucaoConcederDesconto:
      return "Recebimento de instrução para conceder desconto";
    case toRetornoDescontoConcedido: return "Desconto concedido";
    case toRetornoRecebimentoInstrucaoCancelarDesconto:
      return "Recebimento de instrução para cancelar desconto";
    case toRetornoDescontoCancelado: return "Desconto cancelado";
    case toRetornoRecebimentoInstrucaoAlterarDados:
      return "Recebimento de instrução para alterar dados";
    case toRetornoDadosAlterados: return "Dados alterados";
    case toRetornoRecebimentoInstrucaoAlterarVencimento:
      return "Recebimento de instrução para alterar vencimento";
    case toRetornoVencimentoAlterado: return "Vencimento alterado";
    case toRetornoRecebimentoInstrucaoProtestar:
      return "Recebimento de instrução para protestar título";
    case toRetornoProtestado: return "Título protestado";
    case toRetornoRecebimentoInstrucaoSustarProtesto:
      return "Recebimento de instrução para sustar protesto";
    case toRetornoProtestoSustado: return "Protesto sustado";
    case toRetornoDebitoEmConta: return "Debitado em conta";
    case toRetornoRecebimentoInstrucaoAlterarNomeSacado:
      return "Recebimento de instrução para alterar nome do sacado";
    case toRetornoNomeSacadoAlterado: return "Nome do sacado alterado";
    case toRetornoRecebimentoInstrucaoAlterarEnderecoSacado:
      return "Recebimento instrução para alterar endereço do sacado";
    case toRetornoEnderecoSacadoAlterado: return "Endereço do sacado alterado";
    case toRetornoEncaminhadoACartorio: return "Título encaminhado para cartório";
    case toRetornoRetiradoDeCartorio: return "Título retirado do cartório";
    case toRetornoRecebimentoInstrucaoDispensarJuros:
      return "Recebimento de instrucão para dispensar juros";
    case toRetornoJurosDispensados: return "Juros dispensados";
    case toRetornoManutencaoTituloVencido: return "Manutenção de título vencido";
    case toRetornoRecebimentoInstrucaoAlterarTipoCobranca:
      return "Recebimento de instrução para alterar tipo de cobrança";
    case toRetornoTipoCobrancaAlterado: return "Tipo de cobrança alterado";
    case toRetornoDespesasProtesto: return "Despesas com protesto";
    case toRetornoDespesasSustacaoProtesto: return "Despesas com sustação de protesto";
    case toRetornoProtestoOuSustacaoEstornado: return "Protesto ou sustação estornado";
    case toRetornoDebitoTarifas: return "Débito de tarifas";
    case toRetornoOutrasOcorrencias: return "Outra ocorrência de retorno";
    default: return "Outra ocorrência não identificada";
  }
}

// The masks of the document numbers and the postal code: a CPF of 11 digits, a CNPJ of 14, a
// postal code of 8.
constexpr const char* kMascaraCPF = "!000\\.000\\.000\\-00;0; ";
constexpr const char* kMascaraCNPJ = "!##\\.###\\.###\\/####\\-##;0; ";
constexpr const char* kMascaraCEP = "00000-000;0; ";
// The 80-character rules: "=" frames the file's block and "-" closes each title's block.
const std::string kIgual(80, '=');
const std::string kTraco(80, '-');

// "#,##0.00" with the Brazilian separators, rounded to the cent with a half cent to the even.
// Appended where it is written.
auto Valor(Currency v) {
  // The cents are rounded once, when Valor is called, so the returned callable carries only an
  // integer. With a half cent going to the even cent, 10.125 prints "10,12" and 10.135 prints
  // "10,14".
  return [cents = v.CentsHalfEven()](std::string& out) { AppendCentsAsAmount(out, cents); };
}

// A text that is empty or holds only spaces and control bytes counts as empty. The unsigned cast
// makes bytes from 0x80 up, such as UTF-8 accented letters, count as content.
bool Vazio(std::string_view texto) {
  for (char ch : texto)
    if (static_cast<unsigned char>(ch) > ' ') return false;
  return true;
}

// The lines of a block: appended to a text, each followed by "\n" (the instructions' entry of
// lines ended by CR LF as lines ended by "\n", as the console shows the report), or added to a
// list as its entries.
class Bloco {
 public:
  // Text mode writes each line straight into the caller's string.
  explicit Bloco(std::string& texto) : texto_(texto) {}
  // List mode points texto_ at the entry buffer, so the same append code builds one list entry per
  // line. rascunho_ is declared before texto_ and is therefore constructed first.
  explicit Bloco(StringList& lista) : texto_(rascunho_), lista_(&lista) {}
  // A line of a label and its value(s): texts, or what appends its text to the line.
  template <class... Partes>
  void operator()(std::string_view rotulo, const Partes&... partes) {
    // Every line is framed by Inicio and Fim. In list mode this empties the buffer before the line
    // and adds it as an entry afterwards.
    Inicio();
    texto_.append(rotulo);
    (Anexar(partes), ...);
    Fim();
  }
  void Data(std::string_view rotulo, TDateTime d) {
    // A zero date means no date, so the whole line is left out rather than printing an empty
    // value.
    if (d == 0) return;
    Inicio();
    texto_.append(rotulo);
    AppendDateStr(texto_, d);
    Fim();
  }
  void Valor(std::string_view rotulo, Currency v) {
    // Only a positive amount prints its line; zero or a negative amount prints nothing.
    if (v > Currency()) (*this)(rotulo, boleto::Valor(v));
  }
  // One entry of several lines, each ended by CR LF.
  void Linhas(const StringList& linhas) {
    Inicio();
    // In list mode all the lines go into a single entry, each ended by CR LF. In text mode each
    // ends with "\n".
    for (const std::string& l : linhas) (texto_ += l) += lista_ ? "\r\n" : "\n";
    Fim();
  }

 private:
  template <class Parte>
  void Anexar(const Parte& parte) {
    // Callables such as Valor and Mascarado write themselves into the line; any other part is
    // appended as text.
    if constexpr (std::is_invocable_v<const Parte&, std::string&>)
      parte(texto_);
    else
      texto_.append(parte);
  }
  void Inicio() {
    // Only list mode has a buffer to empty, because text mode keeps appending to the caller's
    // string.
    if (lista_) rascunho_.clear();
  }
  // In list mode the finished buffer becomes one entry; in text mode the line gets its newline.
  void Fim() {
    if (lista_)
      lista_->Add(rascunho_);
    else
      texto_ += '\n';
  }
  // The buffer of the current list entry; it is unused in text mode.
  std::string rascunho_;
  // Where every line is written: either the caller's string or rascunho_.
  std::string& texto_;
  StringList* lista_ = nullptr;
};

// A value laid out with a mask, appended where it is written.
auto Mascarado(const char* mascara, std::string_view valor) {
  // valor is captured as a view, so the callable must run before the text it views goes away. The
  // call sites use it within the same line call.
  return [mascara, valor](std::string& out) { AplicarMascaraEm(out, mascara, valor); };
}

using regras::Aparar;  // trimmed of blanks and control characters, where it stands

// The person lines of the beneficiary or the payer.
void Pessoa(const TkbPessoa& p, Bloco& b) {
  // A natural person gets the CPF mask, a legal entity the CNPJ mask, and tiOutro the raw number.
  // Any other value writes no name line.
  switch (p.TipoInscricao) {
    case tiPessoaFisica:
      b(" Nome / CPF      : ", p.Nome, " / ", Mascarado(kMascaraCPF, p.NumeroCPFCGC));
      break;
    case tiPessoaJuridica:
      b(" Nome / CNPJ     : ", p.Nome, " / ", Mascarado(kMascaraCNPJ, p.NumeroCPFCGC));
      break;
    case tiOutro:
      b(" Nome / Inscrição: ", p.Nome, " / ", p.NumeroCPFCGC);
      break;
  }
  const TkbEndereco& e = p.Endereco;
  const std::string_view estado = e.Estado, cep = e.CEP;
  // The address line appears when any part has content. Parts that are empty still leave their
  // separators, such as " - ".
  if (!Vazio(e.Rua) || !Vazio(e.Numero) || !Vazio(e.Complemento) || !Vazio(e.Bairro) ||
      !Vazio(e.Cidade) || !Vazio(estado) || !Vazio(cep))
    b(" Endereço        : ", e.Rua, " ", e.Numero, " ", e.Complemento, " - ", e.Bairro, " - ",
      e.Cidade, " - ", estado, " - ", Mascarado(kMascaraCEP, cep));
  const TkbContaBancaria& c = p.ContaBancaria;
  // The bank line appears only when the bank code is not blank.
  if (!Vazio(c.Banco.Codigo()))
    b(" Banco/Ag./Conta : ", c.Banco.Codigo(), "-", c.Banco.Digito(), " - ", c.Banco.Nome(),
      " / ", Aparar(c.CodigoAgencia), " / ", Aparar(c.NumeroConta), "-",
      Aparar(c.DigitoConta));
}

// The beneficiary's lines: its person lines and its code at the bank.
void Cedente(const TkbCedente& c, Bloco& b) {
  Pessoa(c, b);
  // The code line appears when either the code or its digit has content; a blank part stays empty
  // beside the "-".
  if (!Vazio(c.CodigoCedente) || !Vazio(c.DigitoCodigoCedente))
    b(" Código cedente  : ", Aparar(c.CodigoCedente), "-", Aparar(c.DigitoCodigoCedente));
}

// What the beneficiary's lines are made of.
std::array<std::string_view, kCamposCedente> CamposDoCedente(const TkbCedente& c) {
  // These fields decide whether RelatorioEmTexto::Titulo may reuse the beneficiary lines it kept.
  // A field that changes those lines but is missing here would let lines from a different
  // beneficiary be printed. The inscription type enters by the name at its ordinal.
  const TkbEndereco& e = c.Endereco;
  const TkbContaBancaria& conta = c.ContaBancaria;
  return {NomesEnum<TTipoInscricao>()[static_cast<size_t>(c.TipoInscricao)], c.Nome, c.NumeroCPFCGC, e.Rua, e.Numero,
          e.Complemento, e.Bairro, e.Cidade, e.Estado, e.CEP, conta.Banco.Codigo(),
          conta.CodigoAgencia, conta.NumeroConta, conta.DigitoConta, c.CodigoCedente,
          c.DigitoCodigoCedente};
}

// A title's block, its beneficiary's lines made by `cedente`.
template <class Saida, class LinhasDoCedente>
void Titulo(const TkbTitulo& t, Saida& saida, LinhasDoCedente&& cedente) {
  // Saida is either a std::string or a StringList, and the Bloco constructor chosen by that type
  // picks the mode.
  Bloco b(saida);
  const Currency zero;
  // The leading empty line separates this block from whatever precedes it.
  b("");
  b("Tipo ocorrência  : ", std::string_view(TextoOcorrencia(t.TipoOcorrencia)));
  if (!Vazio(t.MotivoRejeicaoComando)) b("Motivo rejeição  : ", t.MotivoRejeicaoComando);
  if (!Vazio(t.SeuNumero)) b("Seu número       : ", t.SeuNumero);
  if (!Vazio(t.NossoNumero)) {
    // The digit is printed only when the account's ImprimirDigitoBoleto is 1; any other value
    // prints the number alone.
    if (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1) {
      const NumerosCortados impresso;  // a printed digit, as the boleto prints it
      b("Nosso número     : ", t.NossoNumero, "-", t.CalcularDigitoNossoNumero());
    } else {
      b("Nosso número     : ", t.NossoNumero);
    }
  }
  if (!Vazio(t.Carteira)) b("Carteira         : ", t.Carteira);
  if (!Vazio(t.NumeroDocumento)) b("Número documento : ", t.NumeroDocumento);
  b.Data("Data documento   : ", t.DataDocumento);
  b.Data("Data vencimento  : ", t.DataVencimento);
  b.Data("Data ocorrência  : ", t.DataOcorrencia);
  b.Data("Data crédito     : ", t.DataCredito);
  // The document amount is always printed, even when it is zero, unlike the optional amounts below
  // it.
  b("Valor documento  : ", Valor(t.ValorDocumento));
  b.Valor("Despesa cobrança : ", t.ValorDespesaCobranca);
  b.Data("Abatimento até   : ", t.DataAbatimento);
  b.Valor("Valor abatimento : ", t.ValorAbatimento);
  // A discount with a date prints its limit date and a per-day amount; without a date it prints a
  // plain discount.
  if (t.ValorDesconto > zero) {
    if (t.DataDesconto != 0) {
      b.Data("Desconto até     : ", t.DataDesconto);
      b("Vr. desconto/dia : ", Valor(t.ValorDesconto));
    } else {
      b("Valor desconto   : ", Valor(t.ValorDesconto));
    }
  }
  // Interest follows the same rule as the discount: with a date it prints a start date and a
  // per-day amount, otherwise one plain amount.
  if (t.ValorMoraJuros > zero) {
    if (t.DataMoraJuros != 0) {
      b.Data("Juros a partir de: ", t.DataMoraJuros);
      b("Valor juros/dia  : ", Valor(t.ValorMoraJuros));
    } else {
      b("Valor mora/juros : ", Valor(t.ValorMoraJuros));
    }
  }
  b.Valor("Outros acréscimos: ", t.ValorOutrosCreditos);
  b.Valor("Valor IOF        : ", t.ValorIOF);
  // The credited amount is printed only once a credit date is set. For example, 100,00 less 2,50
  // of expenses plus 1,00 of interest gives "98,50". The IOF is not part of this sum.
  if (t.DataCredito != 0)
    b("Valor do crédito : ",
      Valor(t.ValorDocumento - t.ValorDespesaCobranca - t.ValorAbatimento - t.ValorDesconto +
            t.ValorMoraJuros + t.ValorOutrosCreditos - t.ValorOutrasDespesas));
  b.Data("Protestar em     : ", t.DataProtesto);
  b.Data("Baixar em        : ", t.DataBaixa);
  b("CEDENTE");
  cedente(t.Cedente, b);
  b("SACADO");
  Pessoa(t.Sacado, b);
  bool instrucoes = false;
  // The heading appears only if at least one line has content. All lines are then written, blank
  // ones included.
  for (const std::string& l : t.Instrucoes) instrucoes |= !Vazio(l);
  if (instrucoes) {
    b("<INSTRUÇÕES>     :");
    b.Linhas(t.Instrucoes);
  }
  b("");
  // The closing dashed rule separates this title from the next block.
  b(std::string_view(kTraco));
}

// The file's block is framed by "=" rules. A layout or movement kind not listed in the switches
// writes no line for it.
template <class Saida>
void Arquivo(const TkbCobranca& c, Saida& saida) {
  Bloco b(saida);
  b(std::string_view(kIgual));
  b("");
  b("Nome do arquivo  : ", c.NomeArquivo);
  b("Número do arquivo: ", std::to_string(c.NumeroArquivo));
  b("Data do arquivo  : ", DateTimeToStr(c.DataArquivo));
  switch (c.LayoutArquivo) {
    case laCNAB240: b("Layout do arquivo: CNAB240"); break;
    case laCNAB400: b("Layout do arquivo: CNAB400"); break;
    case laOutro: b("Layout do arquivo: Outro"); break;
  }
  switch (c.TipoMovimento) {
    case tmRemessa: b("Tipo de movimento: Remessa"); break;
    case tmRetorno: b("Tipo de movimento: Retorno"); break;
    case tmRemessaTeste: b("Tipo de movimento: Remessa - Teste"); break;
    case tmRetornoTeste: b("Tipo de movimento: Retorno - Teste"); break;
    case tmOutro: b("Tipo de movimento: Outro"); break;
  }
  b("");
  b(std::string_view(kIgual));
}

}  // namespace

// Writes the file's block into the text.
void RelatorioEmTexto::Arquivo(const TkbCobranca& cobranca, std::string& texto) {
  boleto::Arquivo(cobranca, texto);
}

// Only the first title of a run of titles sharing the same beneficiary fields builds that
// beneficiary's lines; the following titles copy the text kept from it.
void RelatorioEmTexto::Titulo(const TkbTitulo& titulo, std::string& texto) {
  boleto::Titulo(titulo, texto, [&](const TkbCedente& c, Bloco& b) {
    const auto campos = CamposDoCedente(c);
    // The cache applies only when a complete earlier set of lines exists and all the fields
    // compare equal, one by one.
    if (tem_cedente_ && std::equal(campos.begin(), campos.end(), cedente_.begin())) {
      texto += linhas_cedente_;
      return;
    }
    // Recording where the beneficiary's lines start lets exactly those lines be kept.
    const size_t inicio = texto.size();
    tem_cedente_ = false;  // until its lines are made (the bank's name may fail)
    Cedente(c, b);
    // Copies the text from inicio to the end, which is just the lines Cedente wrote.
    linhas_cedente_.assign(texto, inicio);
    std::copy(campos.begin(), campos.end(), cedente_.begin());
    // This is set only after the lines and fields are both stored, so a failure inside Cedente
    // leaves the cache off and the next title rebuilds.
    tem_cedente_ = true;
  });
}

// Each line of the report becomes one list entry: first the file's block, then one block per title
// in list order.
StringList TkbCobranca::GerarRelatorio() const {
  StringList r;
  Arquivo(*this, r);
  for (int i = 0; i < Titulos.Count(); ++i) Titulo(Titulos[i], r, Cedente);
  return r;
}

}  // namespace kb::boleto
