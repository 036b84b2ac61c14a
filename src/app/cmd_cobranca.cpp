// kemto-bank cobranca remessa|retorno: the boleto engine's collection files on the command line.
// A remittance is written from a title file (the titles of `boleto calc`), a return is read
// into titles; both print the collection's report.
#include <cstdio>
#include <iostream>
#include <optional>

#include "app/commands.h"
#include "boleto/boleto.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::app {

namespace {

constexpr const char* kUso =
    "usage: kemto-bank cobranca remessa FILE --arquivo OUT [--layout cnab400|cnab240]\n"
    "                                [--numero N] [--data dd/mm/yyyy[ hh:nn:ss]] [--teste]\n"
    "       kemto-bank cobranca retorno RET [--csv OUT]\n";

int Uso(const std::string& motivo) {
  std::cerr << "kemto-bank cobranca: " << motivo << "\n" << kUso;
  return 2;
}

// "dd/mm/yyyy" or "dd/mm/yyyy hh:nn[:ss]", a date of the years 2000 to 2099 (the CNAB 400
// files keep two digits of the year), its year written whole.
std::optional<TDateTime> DataHora(const std::string& texto) {
  const std::string t = Trim(texto);
  const size_t espaco = t.find(' ');
  const std::string dia = t.substr(0, espaco);
  const size_t barra = dia.rfind('/');
  TDateTime data = 0;
  if (barra == std::string::npos || dia.size() - barra - 1 != 4 || !TryStrToDate(dia, data))
    return std::nullopt;
  if (const int ano = DecodeDateTime(data).year; ano < 2000 || ano > 2099) return std::nullopt;
  if (espaco == std::string::npos) return data;
  int h = 0, n = 0, s = 0;
  char resto = 0;
  const std::string hora = Trim(t.substr(espaco + 1));
  const int lidos = std::sscanf(hora.c_str(), "%d:%d:%d%c", &h, &n, &s, &resto);
  if (lidos < 2 || lidos > 3 || h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59)
    return std::nullopt;
  return data + EncodeTime(h, n, s);
}

int Remessa(const Args& args) {
  if (args.size() < 2) return Uso("the title file is missing");
  boleto::TkbCobranca cobranca;
  cobranca.LayoutArquivo = boleto::laCNAB400;
  cobranca.TipoMovimento = boleto::tmRemessa;
  cobranca.NumeroArquivo = 1;
  cobranca.DataArquivo = Clock::Now();
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool com_valor = i + 1 < args.size();
    if (a == "--teste") {
      cobranca.TipoMovimento = boleto::tmRemessaTeste;
    } else if (a == "--arquivo" && com_valor) {
      cobranca.NomeArquivo = args[++i];
    } else if (a == "--layout" && com_valor) {
      const std::string layout = AnsiLowerCase(args[++i]);
      if (layout == "cnab400")
        cobranca.LayoutArquivo = boleto::laCNAB400;
      else if (layout == "cnab240")
        cobranca.LayoutArquivo = boleto::laCNAB240;
      else
        return Uso("--layout takes cnab400 or cnab240");
    } else if (a == "--numero" && com_valor) {
      int64_t n = 0;
      if (!TryStrToInt(args[++i], n) || n < 0 || n > 2147483647)
        return Uso("--numero takes a whole number");
      cobranca.NumeroArquivo = static_cast<int>(n);
    } else if (a == "--data" && com_valor) {
      const auto data = DataHora(args[++i]);
      if (!data)
        return Uso("--data takes a date dd/mm/yyyy (2000 to 2099) or dd/mm/yyyy hh:nn:ss");
      cobranca.DataArquivo = *data;
    } else {
      return Uso("unknown option " + a);
    }
  }
  if (cobranca.NomeArquivo.empty()) return Uso("--arquivo OUT is missing");
  // The title file is never the remittance's OUT, nor OUT a path that is no plain file.
  NoteInput(args[1]);
  CheckOutputPath(cobranca.NomeArquivo);
  // The titles as the file describes them, each put in the collection itself (a copy would
  // leave out the account's printing flags).
  for (BoletoTitle& t : ReadTitleFile(args[1]))
    cobranca.Titulos.Insert(cobranca.Titulos.Count(), std::move(t.titulo));
  if (!cobranca.GerarRemessa()) {
    std::cerr << "kemto-bank cobranca: the bank's plug-in writes no remittance of this layout; "
                 "no file written\n";
    return 1;
  }
  std::cout << TextoRelatorio(cobranca);
  std::cout << "remittance of " << cobranca.Titulos.Count() << " titles written to "
            << cobranca.NomeArquivo << "\n";
  return 0;
}

int Retorno(const Args& args) {
  if (args.size() < 2) return Uso("the return file is missing");
  std::string csv;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--csv" && i + 1 < args.size())
      csv = args[++i];
    else
      return Uso("unknown option " + args[i]);
  }
  NoteInput(args[1]);
  if (!csv.empty()) CheckOutputPath(csv);
  boleto::RegistrarBancos();
  boleto::TkbCobranca cobranca;
  cobranca.NomeArquivo = args[1];
  if (!cobranca.LerRetorno()) {
    std::cerr << "kemto-bank cobranca: " << cobranca.NomeArquivo
              << " has fewer than three lines: nothing read\n";
    return 1;
  }
  std::cout << TextoRelatorio(cobranca);
  if (!csv.empty()) {
    WriteTitulosCsv(cobranca, csv);
    std::cout << cobranca.Titulos.Count() << " titles written to " << csv << "\n";
  }
  return 0;
}

std::string Data(TDateTime d) { return d == 0 ? std::string() : DateToStr(d); }
// An amount with the decimal comma and two decimals, without thousands ("1234,50").
std::string Valor(Currency v) { return FloatToStrF2(v.ToDouble(), 2); }

}  // namespace

std::string TextoRelatorio(const boleto::TkbCobranca& cobranca) {
  std::string texto;
  for (const std::string& linha : cobranca.Relatorio()) {
    texto += ReplaceAll(linha, "\r\n", "\n");
    texto += "\n";
  }
  return texto;
}

void WriteTitulosCsv(const boleto::TkbCobranca& cobranca, const std::string& path) {
  // Owner-only: the lines name the payers with their documents.
  OutputFile out(path, FileAccess::OwnerOnly);
  out.Write("banco,nosso_numero,seu_numero,carteira,ocorrencia,ocorrencia_banco,motivo,"
         "vencimento,credito,valor_documento,despesa_cobranca,abatimento,desconto,juros,iof,"
         "outros_creditos,outras_despesas,sacado_documento,sacado_nome\n");
  const auto ocorrencias = boleto::NomesEnum<boleto::TTipoOcorrencia>();
  for (int i = 0; i < cobranca.Titulos.Count(); ++i) {
    const boleto::TkbTitulo& t = cobranca.Titulos[i];
    const std::string campos[] = {
        t.Cedente.ContaBancaria.Banco.Codigo(),
        Trim(t.NossoNumero),
        Trim(t.SeuNumero),
        Trim(t.Carteira),
        std::string(ocorrencias[static_cast<size_t>(t.TipoOcorrencia)]),
        t.OcorrenciaOriginal,
        Trim(t.MotivoRejeicaoComando),
        Data(t.DataVencimento),
        Data(t.DataCredito),
        Valor(t.ValorDocumento),
        Valor(t.ValorDespesaCobranca),
        Valor(t.ValorAbatimento),
        Valor(t.ValorDesconto),
        Valor(t.ValorMoraJuros),
        Valor(t.ValorIOF),
        Valor(t.ValorOutrosCreditos),
        Valor(t.ValorOutrasDespesas),
        Trim(t.Sacado.NumeroCPFCGC),
        Trim(t.Sacado.Nome),
    };
    std::string linha;
    for (const std::string& c : campos) linha += CsvField(c) + ",";
    linha.back() = '\n';
    out.Write(linha);
  }
  out.Commit();
}

int CmdCobranca(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << kUso;
    return 0;
  }
  if (!args.empty() && args[0] == "remessa") return Remessa(args);
  if (!args.empty() && args[0] == "retorno") return Retorno(args);
  std::cerr << kUso;
  return 2;
}

}  // namespace kb::app
