// The boleto engine's object model: a title (one boleto) with its beneficiary, payer and
// guarantor, each a person with an address and a bank account whose bank carries the
// three-digit code that chooses the bank plug-in. Objects own the sub-objects they create and
// fill them in place; the computed properties (check digit, barcode, bank name) are computed
// afresh at every call.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "boleto/codigo_barras.h"
#include "boleto/tipos.h"
#include "platform/currency.h"
#include "platform/datetime.h"
#include "platform/secret.h"
#include "platform/stringlist.h"
#include "platform/text.h"
#include "platform/ui/forms.h"

namespace kb::pix {
class TConsultaImediata;
}

namespace kb::boleto {

// A text of at most N characters; a longer value is cut to its first N when stored.
template <size_t N>
class TextoCurto {
 public:
  TextoCurto() = default;
  TextoCurto(std::string_view value) { *this = value; }  // NOLINT: stored as a text is
  TextoCurto& operator=(std::string_view value) {
    if (value.size() <= N)
      value_.assign(value);  // no more bytes than N: no more characters
    else
      value_ = Utf8Left(value, N);
    return *this;
  }
  const std::string& str() const { return value_; }
  operator std::string_view() const { return value_; }  // NOLINT
  friend bool operator==(const TextoCurto& a, std::string_view b) { return a.value_ == b; }

 private:
  std::string value_;
};

using TEstado = TextoCurto<2>;  // the state
using TCEP = TextoCurto<8>;     // the postal code

class TkbEndereco {
 public:
  std::string Rua;
  std::string Numero;
  std::string Complemento;
  std::string Bairro;
  std::string Cidade;
  TEstado Estado;
  TCEP CEP;
  std::string EMail;

  void Assign(const TkbEndereco& AEndereco);
};

class TkbBanco {
 public:
  const std::string& Codigo() const { return codigo_; }
  // Fitted to three characters ("1" is "001", "12345" is "345"); "000" and "" store "".
  void SetCodigo(std::string_view codigo);
  // DigitoModulo11 of the code with weights 2 to 9; "" for an empty code.
  std::string Digito() const;
  // The name the plug-in of the code gives; raises "O banco %s não está disponível" when no
  // plug-in has the code, "O nome do banco %s não está disponível" when it gives no name.
  std::string Nome() const;

  void Assign(const TkbBanco& ABanco) { SetCodigo(ABanco.codigo_); }

 private:
  std::string codigo_;
};

class TkbContaBancaria {
 public:
  std::string BancoCorrespondente;  // banks 237 and 399
  std::string CodigoAgenciaCorrespondente;
  std::string DigitoAgenciaCorrespondente;
  std::string NumeroContaCorrespondente;
  std::string DigitoContaCorrespondente;
  std::string CIP;
  std::string NomeCliente;
  std::string TipoConta;  // bank 453
  std::string UsoBanco;
  std::string TipoContrato;        // bank 453
  std::string NumeroContrato;      // bank 453
  std::string DigitoContrato;      // bank 453
  int ImprimirDigitoBoleto = 0;    // 1: the printed nosso número carries "-" and its digit
  int NossoNumeroRegraPadrao = 0;  // 1: bank 237 prints carteira/prefix/number
  std::string BoletoResponsabilidade;
  // Last, so that they lie next to the beneficiary's codes (TkbCedente): the fields every
  // barcode reads are held together in a few cache lines of the title.
  TkbBanco Banco;
  std::string CodigoAgencia;
  std::string DigitoAgencia;
  std::string PostoAgencia;  // bank 748
  std::string NumeroConta;
  std::string DigitoConta;

  // Copies the bank and the agency, account, holder, type, bank-use and contract fields; the
  // correspondent's fields, CIP, the two flags and BoletoResponsabilidade keep their values.
  void Assign(const TkbContaBancaria& AContaBancaria);
};

class TkbPessoa {
 public:
  TTipoInscricao TipoInscricao = tiPessoaFisica;
  std::string NumeroCPFCGC;
  std::string Nome;
  std::string EnderecoCedente;  // a one-line address text
  std::string RazaoSocial;
  TkbEndereco Endereco;
  TkbContaBancaria ContaBancaria;

  void Assign(const TkbPessoa& APessoa);
};

class TkbCedente : public TkbPessoa {
 public:
  // First, next to the account that ends the person (what a barcode reads, together).
  std::string CodigoCedente;
  std::string DigitoCodigoCedente;
  std::string CodigoConvenio;
  bool Cedente7posicoes = false;   // bank 104: a 7-digit code without its digit
  std::string CodigoEmpresaBanco;  // bank 653's free field
  std::string IdentificacaoEmpresa;
  std::string LinhaDigitavelRecibPagador;

  // The person's part, then CodigoConvenio, CodigoCedente, DigitoCodigoCedente,
  // LinhaDigitavelRecibPagador and Cedente7posicoes; IdentificacaoEmpresa and
  // CodigoEmpresaBanco keep their values.
  void Assign(const TkbCedente& ACedente);
};

// The title's PIX settings and the data of its charge. Gerar 1 means the title has a PIX
// charge; any other value disables every PIX operation. TXID, idLocation and Location are the
// stored charge, as the caller keeps them between sessions (from QRCodePix of the last call).
class TEmissaoQrCode {
 public:
  int Gerar = 0;
  std::string ChavePIX;
  std::string RecebedorNome, RecebedorCEP, RecebedorCidade, RecebedorUF;
  int Ambiente = 0;  // 0 sandbox, 1 production, 2 pre-production
  int TimeOut = 0;   // milliseconds; 0 leaves the HTTP client's own
  double CodigoBanco = 0;  // only 341 is served
  std::string ClientID;
  SecretString ClientSecret;
  std::string ArqChavePrivada, ArqCertificado;
  std::string ArqPFX;    // or key and certificate in one PKCS#12 file
  SecretString SenhaPFX;  // of the PFX, or of an encrypted key file
  std::string CompradorDocumento, CompradorNome;
  TDateTime Vencimento = 0;
  int DiasPagarAposVenc = 0;
  double ValorOriginal = 0;
  double ValorAbatimento = 0;  // not sent
  int MultaModaliade = 0;      // 0 none, 1 fixed amount, 2 percentage
  double MultaValorPerc = 0;
  int JurosModaliade = 0;  // the PIX API's interest modalities, 0 none to 8
  double JurosValorPerc = 0;
  int DescontoModaliade = 0;  // 0 none to 6; 1 and 2 give one discount dated on Vencimento
  double DescontoValorPerc = 0;
  int TempoExpiracao = 0;  // seconds an immediate charge stays valid; 0 the bank's default
  bool AlterarValor = false;
  std::string TXID, idLocation, Location;
  // The log of the PIX calls ("" none) and its level.
  std::string ArqLOG;
  int NivelLog = 1;
};

// The title's last PIX result: the BR Code to print (QrCode) and the charge it belongs to.
class TQrCodePIX {
 public:
  std::string idLocation;
  std::string Location;
  std::string QrCode;
  std::string IdTX;
  bool Empty() const {
    return idLocation.empty() && Location.empty() && QrCode.empty() && IdTX.empty();
  }
};

// What the title's last consultation of the bank (ConsultarLocation,
// ConsultarCobrancaImediataTXId) came to. The consultations never raise: here the caller reads
// whether the bank answered, answered that it has no such location or charge (HTTP 404), or
// could not be consulted (no whole reply, an error status, a reply that cannot serve, a setting
// or the stored id refused), and why.
class TConsultaPix {
 public:
  enum TResultado {
    crNenhuma,        // nothing was asked of the bank (no stored location, another bank)
    crLida,           // the bank answered with what was asked
    crNaoEncontrada,  // the bank has no such location or charge
    crFalha           // the bank could not be consulted
  };
  TResultado Resultado = crNenhuma;
  std::string Motivo;  // with crNaoEncontrada and crFalha, in the system's words
};

class TkbTitulo : public ui::Component {
 public:
  explicit TkbTitulo(ui::Component* AOwner = nullptr);
  std::string ClassName() const override { return "TkbTitulo"; }

  TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
  std::string OcorrenciaOriginal;
  std::string MotivoRejeicaoComando;
  std::string LocalPagamento = "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO";
  TkbCedente Cedente;
  // What a barcode reads of the title itself, right after the beneficiary's codes.
  std::string NossoNumero;  // without its check digit
  std::string Carteira;
  TDateTime DataVencimento = 0;
  Currency ValorDocumento;  // the amount in the barcode
  std::string ChaveASBACE;  // rewritten by every barcode: bank 021's free field, else empty
  std::string SeuNumero;
  std::string NumeroDocumento;
  TAceiteDocumento AceiteDocumento = adNao;
  TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
  TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
  TEspecieDocumento EspecieDocumento = edRecibo;
  TDateTime DataProcessamento = 0;
  TDateTime DataDocumento = 0;
  TDateTime DataOcorrencia = 0;
  TDateTime DataCredito = 0;
  TDateTime DataAbatimento = 0;
  TDateTime DataDesconto = 0;
  TDateTime DataMoraJuros = 0;
  TDateTime DataProtesto = 0;
  TDateTime DataBaixa = 0;
  Currency ValorDespesaCobranca;
  Currency ValorAbatimento;
  Currency ValorDesconto;
  Currency ValorMoraJuros;
  Currency ValorIOF;
  Currency ValorOutrasDespesas;
  Currency ValorOutrosCreditos;
  StringList Instrucoes;  // assigning copies the lines
  TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
  Currency DescontoAbatimento;
  Currency ValorCobrado;
  std::string Parcela;  // bank 756's free field
  int TipoIdentificadorBoleto = 4;
  int CobrancaRegistrada = 1;  // 0: unregistered collection
  std::string DataJuliana;     // bank 399, unregistered titles
  int GeraObsevacaoPadraoVariaveis = 0;

  // Public, not streamed: bank 336 puts it into its free field.
  int TipoImpressaoBoleto = 0;

  // Declared after the fields the barcode reads, which so lie close to the beneficiary's.
  TkbPessoa Sacado;
  TkbPessoa SacadoAvalista;

  TEmissaoQrCode EmissaoQrCode;  // Assign leaves these three as they are
  TQrCodePIX QRCodePix;
  TConsultaPix UltimaConsultaPix;

  // The nosso número's check digit from the plug-in of the beneficiary account's bank (229 is
  // computed by 237's). Raises "Os boletos para o banco %s não estão disponíveis" without a
  // plug-in, the plug-in's own errors otherwise.
  std::string CalcularDigitoNossoNumero() const;
  std::string DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }
  // A new barcode from the bank, due date, amount and the plug-in's free field; sets
  // ChaveASBACE. Raises the plug-in messages; then refuses (naming the nosso número) a code
  // that cannot have 44 digits: a due date whose factor has more than four digits (no due date
  // at all, say), an amount from 100.000.000,00, a free field of other than 25 characters; then
  // the conversion error of a non-digit (a negative amount, a due date shortly before
  // 1997-10-07, a "P" or "." in the free field).
  TkbCobCodBar CodigoBarra();

  // Copies what a title carries but DataJuliana, ChaveASBACE and TipoImpressaoBoleto (and the
  // component's owner, name and tag).
  void Assign(const TkbTitulo& ATitulo);

  // ---- The boleto's output (boleto/forms/saida.cpp) ----
  // The form that suits the title (unregistered 399, 104, 021 or the standard form), filled,
  // shown in the UiDriver's preview.
  void Visualizar();
  // The same, printed through the print system to the form's printer.
  void Imprimir();
  // Writes the boleto as a PDF file and returns its full path: "Tit" + NossoNumero +
  // NumeroDocumento (letters and digits kept, any other character "_") + the digits of the
  // current date and time + ".pdf", in the PDF folder (the setting [boleto] pasta_pdf, else the
  // user's private temporary folder). Operacao starting "I" also prints it, "V" previews it;
  // OrigemGeracao other than "A" first points the form at the first printer whose name holds
  // "PDF". MensagemInstrucao receives the printed instruction lines. Raises the filler's, the
  // folder's and the printer's errors; a file already written stays.
  std::string GerarPDF(const std::string& Operacao, const std::string& OrigemGeracao,
                       StringList& MensagemInstrucao);
  // The first page of the filled standard form as a 1-bit picture of the page's size
  // (794 × 1123), whatever the bank; a new picture at every call.
  image::Bitmap ImagemBoleto();
  // The compensation section of ImagemBoleto: its last 404 rows (from 719), its whole width,
  // 794 × 404, at the page's own scale, so the bars read as on the page.
  image::Bitmap ImagemFichaCompensacao();
  // The three texts read as numbers with the decimal comma, added, and written back as the
  // shortest text of the sum; raises EConvertError for a text that is no number.
  // ---- The PIX charge (boleto/pix/pix_cobranca.cpp) ----
  // Each fills the PIX records from EmissaoQrCode; with Gerar other than 1 the three creating
  // methods empty QRCodePix, the consultations change nothing. The results are QRCodePix.
  // When the bank does not create what a creating method asks (it refuses, does not answer, or
  // answers with nothing that can be paid), QRCodePix is left empty and EPixHttpException
  // "Falha ao criar ...: " + the bank's problem (or what failed) passes to the caller.
  // A charge with a due date; the stored one (TXID) is withdrawn first, and when the bank does
  // not withdraw it no new charge is made (the error says so).
  TQrCodePIX& GerarCobrancaPix();
  // An immediate charge, or the QR of the stored one while the bank has it active.
  TQrCodePIX& GerarCobrancaImediataPix();
  // A location, or the QR of the stored one (idLocation, Location) built here without a request.
  TQrCodePIX& GerarLocationPix();
  // The stored location read from the bank and its QR; never raises (UltimaConsultaPix says
  // what came of it).
  TQrCodePIX& ConsultarLocation();
  // The stored location, then its immediate charge and payment; never raises (as above: the
  // first step that read nothing gives its reason).
  std::unique_ptr<pix::TConsultaImediata> ConsultarCobrancaImediataTXId();

  std::string ModuloHsbc(const std::string& Valor1, const std::string& Valor2,
                         const std::string& Valor3) const;
};

}  // namespace kb::boleto
