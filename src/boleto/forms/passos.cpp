// The shared filling steps.
#include "boleto/forms/passos.h"

#include "boleto/registro.h"
#include "boleto/texto.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::boleto::forms {

Trabalho TextosIniciais(const TkbTitulo& t, bool com_digito) {
  // Step 2 before anything: a number that does not parse raises the parser's own error.
  if (t.NossoNumero.empty() || StrToFloat(t.NossoNumero) == 0)
    throw Exception("Nosso Número em branco ou Inválido (" + t.NossoNumero + ")!");
  const TkbContaBancaria& conta = t.Cedente.ContaBancaria;
  Trabalho w;
  w.AgenciaCodigoCedente = conta.Banco.Codigo() == "399"
                               ? t.Cedente.CodigoCedente
                               : conta.CodigoAgencia + "/" + t.Cedente.CodigoCedente;
  if (com_digito && conta.ImprimirDigitoBoleto == 1) {
    const NumerosCortados impresso;  // a printed digit, as the bank's printed texts make it
    w.NossoNumero = t.NossoNumero + "-" + t.DigitoNossoNumero();
  } else {
    w.NossoNumero = t.NossoNumero;
  }
  w.Carteira = t.Carteira;
  w.CIP = conta.CIP;
  return w;
}

void FormatarTextos(const TkbTitulo& t, Trabalho& w, bool trocar_229) {
  CamposBoleto campos;
  campos.AgenciaCodigoCedente = w.AgenciaCodigoCedente;
  campos.NossoNumero = w.NossoNumero;
  campos.Carteira = w.Carteira;
  campos.EspecieDocumento = w.EspecieDocumento;
  campos.UsoBanco = w.UsoBanco;
  if (!FormatarBoleto(t, campos, trocar_229)) return;
  w.AgenciaCodigoCedente = *campos.AgenciaCodigoCedente;
  w.NossoNumero = *campos.NossoNumero;
  w.Carteira = *campos.Carteira;
  w.EspecieDocumento = *campos.EspecieDocumento;
  w.UsoBanco = *campos.UsoBanco;
}

namespace {

std::string Reais(Currency v) { return FormatFloat("R$ #,##0.00", v.ToDouble()); }

void Padrao(const TkbTitulo& t, StringList& out) {
  if (t.GeraObsevacaoPadraoVariaveis != 1) return;
  if (t.DataProtesto != 0) out.Add("Protestar em " + Data(t.DataProtesto));
  if (t.ValorAbatimento != Currency()) {
    const TDateTime ate = t.DataAbatimento != 0 ? t.DataAbatimento : t.DataVencimento;
    out.Add("Conceder abatimento de " + Reais(t.ValorAbatimento) + " para pagamento até " +
            Data(ate));
  }
  if (t.ValorDesconto != Currency()) {
    std::string linha = "Conceder desconto de " + Reais(t.ValorDesconto);
    if (t.DataDesconto != 0) linha += " para pagamento até " + Data(t.DataDesconto);
    out.Add(linha);
  }
  if (t.ValorMoraJuros != Currency()) {
    std::string linha = "Cobrar juros de " + Reais(t.ValorMoraJuros);
    linha += t.DataMoraJuros != 0
                 ? " por dia de atraso para pagamento a partir de " + Data(t.DataMoraJuros)
                 : std::string(" por dia de atraso");
    out.Add(linha);
  }
}

void DoTitulo(const TkbTitulo& t, StringList& out) {
  for (const std::string& linha : t.Instrucoes) out.Add(linha);
}

}  // namespace

StringList LinhasInstrucao(const TkbTitulo& t, bool ordem_329, int linhas_320) {
  StringList out;
  const bool antes = ordem_329 && t.Cedente.ContaBancaria.Banco.Codigo() == "329";
  if (antes) DoTitulo(t, out);
  Padrao(t, out);
  if (!antes) DoTitulo(t, out);
  if (linhas_320 > 0 && t.Cedente.ContaBancaria.BancoCorrespondente == "320") {
    const TkbCedente& c = t.Cedente;
    const TkbEndereco& e = c.Endereco;
    if (linhas_320 >= 3)
      out.Add("Titulo cedido fiduciariamente, não pagar diretamente a " + c.RazaoSocial);
    out.Add(c.RazaoSocial + " CNPJ: " + c.NumeroCPFCGC);
    out.Add(e.Rua + ", " + e.Numero + " - " + e.CEP.str() + " " + e.Bairro + " " + e.Cidade + " " +
            e.Estado.str());
  }
  return out;
}

std::string TituloRelatorio(const TkbTitulo& t) {
  return " Cobrança - " + t.NumeroDocumento + "  " + t.Cedente.ContaBancaria.Banco.Nome() +
         " - Sacado: " + t.Sacado.Nome;
}

std::string DocumentoPessoa(const TkbPessoa& p) {
  if (p.TipoInscricao == tiOutro) return p.NumeroCPFCGC;
  // A number that cannot be what the type says (a CNPJ has 14 digits, a CPF 11) is printed as
  // its length says: a CNPJ under the CPF mask would lose three digits.
  size_t digitos = 0;
  for (char c : p.NumeroCPFCGC) digitos += c >= '0' && c <= '9';
  bool cnpj = p.TipoInscricao == tiPessoaJuridica;
  if (digitos == 14) cnpj = true;
  if (digitos == 11) cnpj = false;
  return cnpj ? "CNPJ: " + AplicarMascara("!00\\.000\\.000\\/0000\\-00;0; ", p.NumeroCPFCGC)
              : "CPF: " + AplicarMascara("!000\\.000\\.000\\-00;0; ", p.NumeroCPFCGC);
}

std::pair<std::string, std::string> EnderecoPagador(const TkbPessoa& p) {
  const TkbEndereco& e = p.Endereco;
  return {AnsiUpperCase(e.Rua + ", " + e.Numero + "   " + e.Complemento),
          AnsiUpperCase(AplicarMascara("00000-000;0; ", e.CEP) + "    " + e.Bairro + "    " +
                        e.Cidade + "    " + e.Estado.str())};
}

std::string NomeBeneficiario(const TkbTitulo& t, bool regra_707, bool regra_637) {
  std::string nome = AnsiUpperCase(t.Cedente.Nome);
  const std::string& corr = t.Cedente.ContaBancaria.BancoCorrespondente;
  if (regra_707 && corr == "707") nome += " / BANCO DAYCOVAL S.A";
  if (regra_637 && corr == "637" && !t.Cedente.NumeroCPFCGC.empty())
    nome += "      CNPJ: " + t.Cedente.NumeroCPFCGC;
  return nome;
}

void PosicionarEndereco(report::FormReport& f, const std::string& sufixo,
                        const std::string& texto, LugarNome com_endereco,
                        LugarNome sem_endereco) {
  report::FormLabel& nome = f.Label("txtNomeCedente" + sufixo);
  report::FormLabel& endereco = f.Label("txtEnderecoCedente" + sufixo);
  report::FormLabel& legenda = f.Label("lblNomeCedente" + sufixo);
  const bool tem = !texto.empty();
  const LugarNome& lugar = tem ? com_endereco : sem_endereco;
  if (tem) {
    endereco.Caption = texto;
    endereco.Visible = true;
  } else {
    endereco.Caption.clear();
    endereco.Visible = false;
    endereco.SendToBack();
  }
  nome.Top = lugar.nome_top;
  nome.Left = lugar.nome_left;
  endereco.Top = lugar.endereco_top;
  legenda.Top = lugar.legenda_top;
}

std::string CabecalhoInstrucoes(const TkbTitulo& t) {
  return t.Cedente.ContaBancaria.BoletoResponsabilidade == "S"
             ? "Instruções (Todas as informações deste bloqueto são de exclusiva "
               "responsabilidade do Sacador/Avalista.)"
             : "Instruções (Todas as informações deste bloqueto são de exclusiva "
               "responsabilidade do beneficiário.)";
}

std::string Data(TDateTime d) {
  // 0 is no date: the cell stays blank instead of showing 30/12/1899.
  return d == 0 ? std::string() : FormatDateTime("dd/mm/yyyy", d);
}

std::string Valor(Currency v) { return FormatFloat("#,##0.00", v.ToDouble()); }

std::string ValorPositivo(Currency v) { return v > Currency() ? Valor(v) : std::string(); }

void Instrucoes(report::FormMemo& memo, const StringList& linhas) {
  memo.Lines.Clear();
  for (const std::string& linha : linhas) memo.Lines.Add(linha);
}

void CelulasComuns(const Celulas& c, const TkbTitulo& t, const Trabalho& w, const Comuns& regras,
                   const StringList& instrucoes) {
  c.Texto("txtDataVencimento", Data(t.DataVencimento));
  c.Texto("txtDataDocumento", Data(t.DataDocumento));
  c.Texto("txtNumeroDocumento", t.NumeroDocumento);
  c.Texto("txtNossoNumero", w.NossoNumero);
  c.Texto("txtAgenciaCodigoCedente", w.AgenciaCodigoCedente);
  if (regras.aceite_especie_processamento) {
    c.Texto("txtDataProcessamento", Data(Clock::Today()));
    c.Texto("txtEspecieDocumento", regras.especie_documento);
    c.Texto("txtAceite", t.AceiteDocumento == adNao ? "N" : "S");
  } else {
    c.Texto("txtDataProcessamento", "");
    c.Texto("txtEspecieDocumento", "");
    c.Texto("txtAceite", "");
  }
  c.Texto("txtUsoBanco", w.UsoBanco);
  if (c.Form().Find("txtCIP" + c.Sufixo())) c.Texto("txtCIP", w.CIP);
  c.Texto("txtEspecieMoeda", regras.especie_moeda);
  c.Texto("txtQuantidadeMoeda", "");
  c.Texto("txtValorMoeda", "");
  c.Texto("txtValorDocumento", Valor(t.ValorDocumento));
  Instrucoes(c.M("txtInstrucoes"), instrucoes);
  c.Texto("txtSacadoNome", AnsiUpperCase(t.Sacado.Nome));
  c.Texto("txtSacadoCPFCGC", DocumentoPessoa(t.Sacado));
  auto [rua, cep] = EnderecoPagador(t.Sacado);
  c.Texto("txtSacadoRuaNumeroComplemento", std::move(rua));
  c.Texto("txtSacadoCEPBairroCidadeEstado", std::move(cep));
  c.Texto("txtCodigoBaixa", regras.codigo_baixa ? w.NossoNumero : std::string());
}

void ColunaValores(const Celulas& c, const TkbTitulo& t) {
  c.Texto("txtValorDescontoAbatimento", ValorPositivo(t.DescontoAbatimento));
  c.Texto("txtValorCobrado", ValorPositivo(t.ValorCobrado));
  c.Texto("txtValorMoraMultaB", ValorPositivo(t.ValorOutrosCreditos));
  c.Texto("txtValorDescontoAbatimentoB", "");
  c.Texto("txtValorMoraMulta", "");
}

void CabecalhoRecibo(const Celulas& c, TkbTitulo& t) {
  report::FormLabel& linha = c.L("txtLinhaDigitavel");
  report::FormLabel& sacado = c.L("lblReciboSacado");
  report::FormLabel& pagador = c.L("lblReciboPagador");
  if (t.Cedente.LinhaDigitavelRecibPagador == "1") {
    linha.Caption = t.CodigoBarra().LinhaDigitavel();
    linha.Visible = true;
    linha.BringToFront();
    sacado.Visible = false;
    sacado.SendToBack();
    pagador.Visible = true;
    pagador.Caption = "Recibo Pagador";
  } else {
    linha.Caption.clear();
    linha.Visible = false;
    linha.SendToBack();
    sacado.Visible = true;
    sacado.BringToFront();
    pagador.Visible = false;
    pagador.Caption.clear();
  }
}

void Avalista(const Celulas& c, const TkbTitulo& t) {
  if (!t.SacadoAvalista.Nome.empty()) {
    c.Texto("txtSacadoAvalistaNome", AnsiUpperCase(t.SacadoAvalista.Nome));
    // Written as the payer's document is, so a CPF reads "CPF:" under its own mask.
    c.Texto("txtSacadoAvalistaCPFCGC", DocumentoPessoa(t.SacadoAvalista));
  } else {
    c.Texto("txtSacadoAvalistaNome", "");
    c.Texto("txtSacadoAvalistaCPFCGC", "");
    c.Texto("lblSacadoAvalista", "");
  }
}

void CelulasEntrega(report::FormReport& f, const TkbTitulo& t, const Trabalho& w,
                    const TextosEntrega& textos) {
  const Celulas c(f, "Entrega");
  c.Texto("txtCodigoBanco", textos.codigo_banco);
  c.Texto("txtLocalPagamento", textos.local_pagamento);
  c.Texto("txtDataVencimento", Data(t.DataVencimento));
  c.Texto("txtNomeCedente", textos.nome_beneficiario);
  c.Texto("txtAgenciaCodigoCedente", w.AgenciaCodigoCedente);
  c.Texto("txtNumeroDocumento", t.NumeroDocumento);
  c.Texto("txtDataProcessamento", Data(Clock::Today()));
  c.Texto("txtNossoNumero", w.NossoNumero);
  c.Texto("txtEspecieMoeda", textos.especie_moeda);
  c.Texto("txtValorDocumento", Valor(t.ValorDocumento));
  c.Texto("txtSacadoNome", AnsiUpperCase(t.Sacado.Nome));
}

void LinhaEBarras(TkbTitulo& t, report::FormLabel& linha, report::FormImage& barras) {
  const TkbCobCodBar barra = t.CodigoBarra();
  linha.Caption = barra.LinhaDigitavel();
  barras.Picture = report::Picture::FromPixels(barra.Imagem().Bitmap);
  barras.Stretch = true;
}

}  // namespace kb::boleto::forms
